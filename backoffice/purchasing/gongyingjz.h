#pragma once
// 供应商批量结帐: one payment to one supplier spread over the supplier's open purchase orders, over
// the settlement service (common/settlement.h). The window keeps the list in memory; the service
// checks and writes.
#include <QList>
#include <QWidget>
#include <optional>

#include "common/settlement.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TGongyingJZ : public QWidget {
    Q_OBJECT
public:
    TGongyingJZ();

    // The opener's fields ("caption" or "windowTitle", "Panel1", "Label15", "Label12"), then shown.
    void ShowWith(const QVariantMap& args);

    void QueryClick();          // 查询未清款
    void AutoAllocateClick();   // 自动分摊(&A)
    void ConfirmClick();        // 确  定(&S)
    void PaymentEnter();        // Enter in 付款金额: allocate, then settle
    void PaymentDblClick();     // 付款金额 := −往来余额, allocate
    void RowDblClick(int row);  // pay in full / nothing
    void SetTicked(int row, bool ticked);
    void SetPay(int row, const QString& text);  // typed into 本次支付
    void AllPaidClick();        // 列表全部清款
    void SearchClick();         // the partner name's search
    void SearchPick(int row);   // a result row chosen
    void TogglePaymentsClick(); // 查看付款记录 / 未清款进货单
    void DeletePaymentClick();  // 所选付款记录删除
    void PreviewStatementClick();  // 预览对账单
    void ChangeDiscountClick();    // 更改所选进货单的优惠金额

    QLabel* Panel1;
    QLineEdit* Label12;  // 单位名称
    QLabel* Label15;     // 单位编号
    QLabel* Label7;      // 往来余额
    QLineEdit* RzEdit1;  // 付款单号
    QDateEdit* RzDateTimeEdit3;
    QLineEdit* RzNumericEdit2;  // 付款金额
    QComboBox* FlatComboBox6;   // 付款方式
    QComboBox* FlatDBEdit1;     // 备注
    QComboBox* ComboBox1;       // 打印格式
    QDateEdit* cxDateEdit1;
    QDateEdit* cxDateEdit2;
    QTableWidget* DBGridEh5;    // the open orders
    QTableWidget* DBGrideh1;    // the payment records
    QWidget* SearchKehu;
    QTableWidget* SearchGrid;
    QPushButton* TogglePayments;
    QLabel* PayFooter;

    const QList<Settlement::Order>& orders() const { return rows_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void load();
    void reserveNumber();
    void showRows();
    void recompute();
    qint64 payment() const;
    void setPayment(qint64 cents);
    qint64 balanceNumber() const;
    void loadPayments();

    QList<Settlement::Order> rows_;
    std::optional<qint64> balance_;
    bool filling_ = false;
};

TGongyingJZ& GongyingJZ();
