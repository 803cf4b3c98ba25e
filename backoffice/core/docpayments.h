#pragma once
// The payments panel of a stored order's view (the purchase and the sales order view): the order's
// payment rows in a grid with "合计：" and their sum, and 添加付款, 修改金额, 删除所选, 刷  新,
// 关闭(&C). The family hands over how it reads and writes its ledger, its permission with the
// refusal, and the blanks after the account in the prompt; the panel asks, reads the typed amount
// through the one amount reader, turns a database failure into its message and shows the rows
// again. Nothing here knows a table.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class DataGrid;
class MemTable;
class QComboBox;
class QPushButton;

struct DocPaymentsShape {
    int right = 0;                // 添加付款, 修改金额 and 删除所选 need it
    QString refusal;              // said without it
    int promptBlanks = 0;         // after the account in "请输入付款金额,付款方式为:"
    QString nameColumn, codeColumn;  // the rows' partner columns (hidden)
    bool sortable = false;        // a click on a title sorts the rows
    bool buttonsBeside = false;   // the buttons stand right of the grid (else above it)
};

class DocPaymentsPanel : public QWidget {
    Q_OBJECT
public:
    // `account`: the view's 付款方式, named in the prompt of 添加付款.
    DocPaymentsPanel(const DocPaymentsShape& shape, const QComboBox* account, QWidget* parent);

    // The family's ledger; each throws DbError.
    std::function<QList<QVariantMap>()> read;           // the order's payment rows
    std::function<void(double amount)> add;
    std::function<void(qint64 id, double amount)> change;
    std::function<void(qint64 id)> remove;

    void open();         // 查看付款记录: shown, the rows read
    void refresh();      // 刷  新
    void addClick();     // 添加付款
    void changeClick();  // 修改金额
    void deleteClick();  // 删除所选

    MemTable* rows;
    DataGrid* grid;
    QPushButton *refreshButton, *closeButton, *addButton, *changeButton, *deleteButton;

private:
    bool permitted() const;
    // The selected row's index in `rows`; -1 on an empty panel.
    int selected() const;
    DocPaymentsShape shape_;
    const QComboBox* account_;
};
