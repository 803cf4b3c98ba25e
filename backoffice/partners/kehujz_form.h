#pragma once
// 客户批量结帐 (TKehuJZ_Form): one payment from one customer spread over the customer's open sales
// orders, over the settlement service shared with the suppliers (common/settlement.h). The window
// keeps the list in memory; the service allocates, checks and writes in one transaction.
#include <QList>
#include <QWidget>
#include <optional>

#include "common/settlement.h"

class Db;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QAction;
class DataGrid;
class MemTable;

class TKehuJZ_Form : public QWidget {
    Q_OBJECT
public:
    TKehuJZ_Form();

    // The opener's fields ("caption" or "windowTitle", "Panel1", "Label15", "Label12"), then shown.
    void ShowWith(const QVariantMap& args);

    void QueryClick();          // 查询未清款
    void AutoAllocateClick();   // 自动分摊(&A)
    void ConfirmClick();        // 确  定(&S)
    void PaymentEnter();        // Enter in 付款总额: allocate, then settle
    void PaymentDblClick();     // 付款总额 := −往来余额, allocate
    void RowDblClick(int row);  // pay in full / nothing
    void SetTicked(int row, bool ticked);
    void SetPay(int row, const QString& text);  // typed into 本次支付
    void AllPaidClick();        // 列表全部清款
    void ViewOrderClick();      // 查看所选销售单 (permission 10)
    void DiscountClick();       // 更改所选销售单的优惠金额 (permission 23)
    void ExportClick();         // 列表导出EXCEL
    void SearchClick();         // the partner name's search
    void SearchPick(int row);   // a result row chosen

    // The statement pages.
    void TogglePaymentsClick();    // 查看付款记录 / 未清款销售单
    void PageChange();             // another page: its rows
    void ChangePaymentClick();     // 修改所选付款记录 (permission 23)
    void DeletePaymentClick();     // 所选付款记录删除 (permission 23)
    void PreviewClick();           // 直接打印预览
    void OneRowModeClick();        // 对账单切换模式(1单1行)
    // The statement print's single values.
    QVariant frxReport1GetValue(const QString& name) const;

    QLabel* Panel1;
    QLineEdit* Label12;  // 客户名称
    QLabel* Label15;     // 客户编号
    QLabel* Label7;      // 往来余额
    QLineEdit* RzEdit1;  // 单号
    QDateEdit* RzDateTimeEdit3;
    QLineEdit* RzNumericEdit2;  // 付款总额
    QComboBox* FlatComboBox6;   // 付款方式
    QComboBox* FlatDBEdit1;     // 备注
    QDateEdit* cxDateEdit1;
    QDateEdit* cxDateEdit2;
    QComboBox* ComboBox1;       // 打印格式 (the statement's)
    QTableWidget* DBGridEh5;    // the open orders
    QWidget* SearchKehu;
    QTableWidget* SearchGrid;
    QLabel* PayFooter;
    QPushButton* TogglePayments;
    QPushButton* PreviewButton;  // 预览对账单 (its menu holds the print)
    QAction* OneRowMode;
    QTabWidget* RzPageControl1;
    MemTable* PageRows[4];
    DataGrid* PageGrid[4];

    const QList<Settlement::Order>& orders() const { return rows_; }
    bool listEntered = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reserveNumber();
    void showRows();
    void recompute(bool followPayment = true);
    qint64 payment() const;
    void setPayment(qint64 cents);
    int currentOrder() const;
    void loadPage();

    QList<Settlement::Order> rows_;
    std::optional<qint64> balance_;
    bool filling_ = false;
};

TKehuJZ_Form& KehuJZ_Form();

namespace CustomerSettlement {
// The new 优惠金额 of one sales order and its log row, one transaction. Throws DbError.
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user);
}  // namespace CustomerSettlement
