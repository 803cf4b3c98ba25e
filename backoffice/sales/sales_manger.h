#pragma once
// 销售明细: the saved sales orders and returns of a period with their totals, filtered by date,
// validity, settlement, warehouse, salesman, customer, note, summary and number, above them the
// statistics panel. Opens the current order in 查看销售单 (which pages through this list), and runs
// the list commands (SalesCommands) with their permissions, questions and messages.
#include <QVariantMap>

#include "backoffice/core/orderlistwindow.h"
#include "backoffice/sales/salescommands.h"
#include "backoffice/sales/saleslist.h"
#include "backoffice/sales/salesview.h"

class QAction;
class QMenu;

class TSales_Manger : public OrderListWindow {
    Q_OBJECT
public:
    TSales_Manger();

    void FormShow() override;
    void SpeedButton1Click() override;  // 开始查询
    void FlatButton1Click() override;   // 查看所选销售单
    void ToolButton14Click() override;  // 刷新
    void ToolButton5Click() override { DeleteClick(); }  // 删除
    void RefreshStatsClick();  // 刷新这里的数据
    void SettleCustomerClick();   // 所选客户批量结帐
    void AllBalancesClick();      // 全部客户往来余额
    void DeleteClick();           // 删除
    void MakeValidClick();        // 所选改为有效
    void MakeInvalidClick();      // 改为无效单据
    void SettleClick();           // 所选改为已清款
    void UnsettleClick();         // 所选改为未清款
    void SettleAllClick();        // 列表单据都改为已清款
    void UnsettleAllClick();      // 列表单据都改为未清款
    void ReconcileClick(bool reconciled);  // 所选改为已对账 / 未对账
    void ReconcileAllClick();     // 列表单据都改为已对账
    void NoPointsAllClick(bool noPoints);  // 列表销售明细改为特价不积分 / 商品改为积分
    void RepairWarehousesClick(); // 销售单仓库问题修复
    void CheckLinesClick();       // 检查销售明细

    int rowCount() const;

    QFrame* RzPanel3;
    QPushButton *FlatButton1, *FlatButton2, *FlatButton3, *FlatButton4, *RefreshStats;
    DataGrid* DBGrideh1;
    QLabel *StatusPanel1, *StatusPanel2;
    QLabel* Stats[11];  // 本期销售单数 … 全部期初余额, in the panel's order
    QMenu* PopupMenu1;
    QAction* NoAverageCost;  // 查看销售单不显示均价进价
    // The line order of the next opening (the view sets it for a reload); by 编号 otherwise.
    SalesView::LineOrder LineSortColumn = SalesView::LineOrder::ById;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenu();
    void runQuery(bool withStats);
    void reopen();  // the list query again, statistics unchanged
    SalesCommands::Row commandRow() const;
    QList<SalesCommands::Row> listRows() const;
    // Runs a list command; false (a message said why) when the database refused it.
    using OrderListWindow::guarded;
    bool guarded(const std::function<void()>& f);
    void wholeList(const std::function<void(const QList<SalesCommands::Row>&, const Progress&)>& f);
    SalesList::Filter last_;
    bool haveLast_ = false;
};

TSales_Manger& Sales_Manger();
bool hasSales_Manger();
