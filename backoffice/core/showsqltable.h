#pragma once
// 查询结果: the one window that shows the rows of a SELECT statement for every report.
// The caller sets the title, the statement (with its bound values) and the average columns, then shows it.
#include <QWidget>
#include <functional>

#include "common/db.h"

class DataGrid;
class QSqlQuery;
class MemTable;
class QLabel;
class QPushButton;
class QStatusBar;

class TShowSQLTable : public QWidget {
    Q_OBJECT
public:
    TShowSQLTable();

    // Set before showing.
    QString SQLText;
    Params SQLParams;  // values for the statement's named parameters, bound, never spliced
    int AvgColumn1 = 0, AvgColumn2 = 0;

    // The caller's steps in one: title, statement, values, averages; restore when minimised; show.
    void ShowQuery(const QString& title, const QString& sql, const Params& params = {}, int avgColumn1 = 0,
                   int avgColumn2 = 0);
    // The same for rows worked out by the program: `rows` runs when the window opens, and a database
    // error it throws is shown as a rejected statement's.
    struct Rows {
        QStringList columns;
        QList<QVariantList> rows;
    };
    void ShowRows(const QString& title, std::function<Rows()> rows);

    void FormShow();
    void FlatButton1Click();   // 打印预览
    void FlatButton89Click();  // 导出EXCEL
    void FlatButton2Click();   // 关  闭
    void DataSource1DataChange();

    QLabel* RzPanel1;  // the title
    QPushButton *FlatButton1, *FlatButton89, *FlatButton2;
    DataGrid* DBGridEh1;
    QStatusBar* StatusBar1;
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;
    MemTable* ADOQuery1;  // the loaded rows

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<Rows()> rows_;  // set in place of a statement
};

TShowSQLTable& ShowSQLTable();
// Ends the window (program end; tests start each case afresh).
void destroyShowSQLTable();

class QSqlDriver;

namespace ResultWindow {
// The table column each result column comes from (its own name, not the statement's alias);
// empty for an expression. On the server the names are looked up in its catalogue, which ends
// the reading of a query still being read: take originsOf() before the rows, resolve() after.
struct Origins {
    QStringList names;                   // the file's answer
    QList<QPair<qint64, int>> server;    // the server's: table and column number of each column
    const QSqlDriver* driver = nullptr;  // set on the server
};
Origins originsOf(const QSqlQuery& query);
QStringList resolve(const Origins& origins);
// Both at once, for a query whose rows are read or not needed.
QStringList originColumns(const QSqlQuery& query);
// Which columns get a sum in the footer: a table's column by its declared type (numbers, but not
// yes/no or autonumber columns); an expression by its values (all numbers, at least one).
QList<bool> summedColumns(const MemTable& rows, const QStringList& origins);
}  // namespace ResultWindow
