#pragma once
// 客户批量结帐 (TKehuJZ_Form): one payment from one customer spread over the customer's open sales
// orders, on the settlement window both partner kinds share (backoffice/core/settlementwindow.h).
// What is the customer's own: the four statement pages with their payment corrections, and the
// statement print with its one-order-per-row mode.
#include "backoffice/core/settlementwindow.h"

class Db;
class QTabWidget;
class QAction;
class DataGrid;
class MemTable;

class TKehuJZ_Form : public SettlementWindow {
    Q_OBJECT
public:
    TKehuJZ_Form();

    // The statement pages.
    void TogglePaymentsClick();    // 查看付款记录 / 未清款销售单
    void PageChange();             // another page: its rows
    void ChangePaymentClick();     // 修改所选付款记录 (permission 23)
    void DeletePaymentClick();     // 所选付款记录删除 (permission 23)
    void PreviewClick();           // 直接打印预览
    void OneRowModeClick();        // 对账单切换模式(1单1行)
    // The statement print's single values.
    QVariant frxReport1GetValue(const QString& name) const;

    QAction* OneRowMode;
    QTabWidget* RzPageControl1;
    MemTable* PageRows[4];
    DataGrid* PageGrid[4];

protected:
    std::optional<qint64> readBalance(const QString& code) override;
    void writeDiscount(const QString& number, double discount) override;
    void resetStatement(bool closing) override;

private:
    void loadPage();
};

TKehuJZ_Form& KehuJZ_Form();

