#pragma once
// The main window's "销 售 信 息" panel: valid sales orders this month, last month, today and
// yesterday, this month's income and expense vouchers, and the low-stock button of the status
// area. Counted on every refresh; nothing is stored.
#include <QDate>
#include <QString>
#include <QWidget>
#include <optional>

class Db;
class QLabel;
class QPushButton;

struct SummaryCounts {
    // In the order they are counted; a failing step leaves it and the later ones empty.
    std::optional<int> thisMonth, lastMonth, today, yesterday, vouchers, lowStock;
};

// Counts the six figures for the day given. On a database error the counting stops there and
// *error (when given) gets the engine's text.
SummaryCounts RefreshSummary(const Db& db, const QDate& today, QString* error = nullptr);

class SummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit SummaryPanel(QWidget* parent = nullptr);

    // Recounts every figure (UpdateLabel). An error shows "读取销售汇总数据出错1，请确认连接状态。";
    // the labels of the steps not reached keep their figures.
    void refresh();

    QPushButton* heading;       // "销 售 信 息": the main window's refresh command
    QLabel *Label1, *Label5, *Label2, *Label6, *Label4;
    QPushButton* SpeedButton1;  // "库存不足商品[n]": the main window puts it in its status area

signals:
    void headingClicked();
    void lowStockClicked();
};
