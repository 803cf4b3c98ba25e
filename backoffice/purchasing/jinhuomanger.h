#pragma once
// 进货明细: the stored purchase orders and returns of a period with filters, the period and
// all-time totals, a supplier search, and the commands over the listed orders (open, delete, make
// valid, settled/open marks, repairs, the supplier's batch settlement). Other windows preset its
// filter boxes and run its query and open commands by name (ShowWith); the purchase view pages
// through its current row. The statements and every change live in PurchaseList.
#include <QVariantMap>

#include "backoffice/core/orderlistwindow.h"
#include "backoffice/purchasing/purchaselistcommands.h"

class QMenu;

class TJinHuoManger : public OrderListWindow {
    Q_OBJECT
public:
    TJinHuoManger();

    // Opened by name: what takeArgs takes, or "move", which pages the current row and opens it
    // again in the view (its 上页/下页).
    void ShowWith(const QVariantMap& args);

    void FormShow() override;
    void SpeedButton1Click() override;   // 开始查询
    void FlatButton1Click() override;    // 查看所选进货单
    void ToolButton14Click() override;   // 刷新
    void ToolButton5Click() override;    // 删除 (also 所选删除 and the Delete key)
    void FlatButton2Click();    // 所选改为有效
    void FlatButton3Click();    // 所选供应商批量结帐
    void FlatButton4Click();    // 全部往来供应商余额
    void FlatButton5Click();    // 刷新这里的数据: the totals panel
    void N1Click();             // 所选改为已清款
    void N2Click();             // 所选改为未清款
    void N3Click();             // 列表单据都改为已清款
    void N4Click();             // 列表单据都改为未清款
    void N5Click();             // 所有进货单仓库不对应问题修复
    void N6Click();             // 所选供应商编号不一致批量处理
    void PeriodPaidClick();     // 本期付款总额
    void AllPaidClick();        // 全部付款总额
    // Moves the current row by `by` (the view's 上页/下页) and opens it; false at either end.
    bool moveAndOpen(int by);

    PurchaseList::Filter filter() const;

    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4, *FlatButton5;
    DataGrid* DBGridEh1;
    QMenu* PopupMenu1;
    // Totals panel.
    QLabel *PeriodDiscount, *PeriodTotalCaption, *PeriodTotal, *PeriodCount, *PeriodPaidCaption, *PeriodPaid,
        *PeriodReturns, *AllDiscount, *AllCount, *AllTotalCaption, *AllTotal, *AllPaidCaption, *AllPaid, *AllReturns,
        *AllOpeningCaption, *AllOpening;
    QLabel *StatusPanel0, *StatusPanel1;

protected:
    void prepare() override;  // the pick lists, once per showing
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildTotals(QWidget* parent);
    void buildMenu();
    void setupColumns();
    void showPayments(const QString& title, bool period);
    bool hasRows() const;
    QString currentNumber() const;
    void commandFailed(const QString& what, const DbError& e);
    void markListed(bool settled);

    PurchaseList::Filter last_;
    bool haveLast_ = false;
    bool columnsSet_ = false;
};

TJinHuoManger& JinHuoManger();
