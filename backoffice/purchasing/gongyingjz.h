#pragma once
// 供应商批量结帐 (TGongyingJZ): one payment to one supplier spread over the supplier's open purchase
// orders, on the settlement window both partner kinds share (backoffice/core/settlementwindow.h).
// What is the supplier's own: the payment-record list with its delete, and the statement print.
#include "backoffice/core/settlementwindow.h"

class TGongyingJZ : public SettlementWindow {
    Q_OBJECT
public:
    TGongyingJZ();

    void TogglePaymentsClick();    // 查看付款记录 / 未清款进货单
    void DeletePaymentClick();     // 所选付款记录删除 (permission 3)
    void ExportPaymentsClick();    // the payment records' 导出EXCEL
    void PreviewStatementClick();  // 预览对账单

    QTableWidget* DBGrideh1;  // the payment records
    QMenu* PaymentMenu;

protected:
    std::optional<qint64> readBalance(const QString& code) override;
    void writeDiscount(const QString& number, double discount) override;
    void resetStatement(bool closing) override;

private:
    void loadPayments();
};

TGongyingJZ& GongyingJZ();
