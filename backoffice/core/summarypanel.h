#pragma once
// The main window's "销 售 信 息" panel: valid sales orders this month, last month, today and
// yesterday, this month's income and expense vouchers, and the low-stock button of the status
// area. Counted on every refresh; nothing is stored. It refreshes itself when a service announces
// a committed sale, purchase or stock change (common/notifier.h).
#include <QDate>
#include <QString>
#include <QWidget>

#include "backoffice/core/summarycounts.h"

class QLabel;
class QPushButton;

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
