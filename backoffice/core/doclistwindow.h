#pragma once
// The list window of a document family: a period with its quick ranges (今天, 本月, 上月, 今年,
// 全部), a panel of filter boxes, the headers of the period in a read-only grid with "记录总数：",
// first/last/refresh, print, preview and export of the grid, and the family's reports through the
// date-range dialog. A family's list keeps only what differs: the shape below (captions, filters,
// columns), its query, its 新增 and 删除, and its own buttons.
#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "platform/ui/grid.h"

class MemTable;
class QComboBox;
class QDateEdit;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

// The pieces every document list shares, this window's and the lists that build their own panels
// (进货明细, 销售明细).
namespace DocList {
// The toolbar's quick ranges (今天, 本月, 上月, 今年, 全部), counted from today.
enum class Range { Today, ThisMonth, LastMonth, ThisYear, All };
struct Period {
    QDate from, to;
};
Period period(Range r);
// A period box: yyyy-MM-dd with a calendar.
QDateEdit* dateEdit(QWidget* parent);
// A button of the list's toolbar running `action`.
QToolButton* tool(QToolBar* bar, QWidget* owner, const char* caption, std::function<void()> action);
// Empties the filter boxes (a quick range starts them afresh).
void clearBoxes(const QList<QComboBox*>& boxes);
// 首条 and 末条; nothing on an empty grid.
void firstRow(DataGrid& grid);
void lastRow(DataGrid& grid);
}  // namespace DocList

struct DocListShape {
    QString caption;           // the window's caption
    QString heading;           // the title above the toolbar; empty for none
    QStringList filters;       // the filter boxes' captions, in order
    QStringList filterNames;   // their object names
    bool filtersShown = false;  // the panel at the start
    QString statusHint;        // the status bar's second panel (a progress panel when empty)
    QString printTitle;        // page header of 打印 and 预览
    QString layoutSection;     // data/dbgirdset.ini
    QString exportName;        // 导出's default file name
    // Columns shown in this order, the rest hidden; when empty every column shows but `hidden`.
    QStringList columns;
    QStringList hidden;
    QString totalColumn;  // footer "合计："
    QStringList sums;
    QString flagColumn, dateColumn;
    bool gridKeys = true;  // Enter opens (enterKey) and Delete deletes in the grid
};

class DocListWindow : public QWidget {
    Q_OBJECT
public:
    explicit DocListWindow(const DocListShape& shape);

    void SpeedButton1Click();  // 开始查询
    void ToolButton12Click();  // 今天
    void ToolButton13Click();  // 本月
    void ToolButton17Click();  // 上月
    void ToolButton18Click();  // 今年
    void ToolButton19Click();  // 全部
    void ToolButton1Click();   // 首条
    void ToolButton2Click();   // 末条
    void ToolButton14Click();  // 刷新
    void ToolButton6Click();   // 查 询 (the filter panel)
    void ToolButton7Click();   // 打印
    void ToolButton8Click();   // 预览
    void ToolButton16Click();  // 导出
    virtual void ToolButton3Click() = 0;  // 新增
    virtual void ToolButton5Click() = 0;  // 删除
    virtual void FormShow() = 0;

    // The current row (a whole header row), empty when none.
    QVariantMap currentRow() const;
    // Moves the current row by `by`; false, and nothing moves, past either end. The view windows
    // page through the list with it.
    bool moveCurrent(int by);

    // Tests stand in for the printer of 打印.
    static void setPrintHook(std::function<void(DataGrid&, const DataGrid::PrintOptions&)> hook);

    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    QList<QComboBox*> filterBoxes;
    QFrame* Panel3;
    QPushButton* SpeedButton1;
    QToolButton *ToolButton12, *ToolButton13, *ToolButton17, *ToolButton18, *ToolButton19, *ToolButton1, *ToolButton2,
        *ToolButton14, *ToolButton6, *ToolButton3, *ToolButton5, *ToolButton7, *ToolButton8, *ToolButton16;
    MemTable* ADOQuery1;
    DataGrid* DBGrideh1;
    QLabel *StatusCount, *StatusHint;

protected:
    struct Query {
        QString sql;
        QVariantMap params;
    };
    // The list's statement with the filters as they stand.
    virtual Query listQuery() const = 0;
    // Double-click in the grid; Enter too unless enterKey says otherwise.
    virtual void openSelected() {}
    virtual void enterKey() { openSelected(); }

    // A button in the row under the grid.
    QPushButton* addButton(const QString& caption, std::function<void()> action);
    // An entry of the grid's menu.
    void addMenuItem(const QString& caption, std::function<void()> action);
    // What every showing does after the boxes are filled: the log row, 本月, the saved layout.
    void startList(const QString& logText);
    // The saved column layout; after a query, when the grid has its columns.
    void restoreLayout();
    // A report of the family through the date-range dialog.
    void dateReport(const QString& title, const QString& dateField, const QString& head, const QString& tail,
                    const QString& filterField);
    // "记录总数：" of the status bar.
    void updateCount();

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void run(const Query& q);
    void quickRange(const QDate& from, const QDate& to);
    void quickRange(DocList::Range r);
    void setColumns();
    DataGrid::PrintOptions printOptions() const;

    DocListShape shape_;
    QHBoxLayout* buttons_;
    Query last_;
    bool haveLast_ = false;
    bool columnsSet_ = false;
};
