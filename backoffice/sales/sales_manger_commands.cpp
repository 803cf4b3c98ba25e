// The sales order list's commands: the ones that change the listed orders (SalesCommands), with
// their permissions, questions, progress and messages, and the list's own printing, export,
// settlement and balances.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/sales_manger.h"
#include "backoffice/sales/sales_manger_p.h"
#include "common/db.h"
#include "common/partners.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

using namespace SalesMangerParts;

namespace {
const QString kDoneRefresh = QStringLiteral("操作完毕,请刷新。");

}  // namespace

// Called from the constructor once DBGrideh1 exists. It also creates NoAverageCost, which FormShow
// unchecks and FlatButton1Click reads, so neither can run before it.
void TSales_Manger::buildMenu() {
    PopupMenu1 = new QMenu(this);
    // The handlers take no argument, so Qt drops the checked flag of triggered. Connecting
    // ReconcileClick directly would pass that flag as its bool.
    auto add = [this](const char* caption, auto f) { connect(PopupMenu1->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, f); };
    add("导出EXCEL", [this] { ToolButton16Click(); });
    add("打印预览", [this] { ToolButton8Click(); });
    PopupMenu1->addSeparator();
    // Has no handler of its own: the check mark is the state, read when an order is opened.
    NoAverageCost = PopupMenu1->addAction(QStringLiteral("查看销售单不显示均价进价"));
    NoAverageCost->setCheckable(true);
    PopupMenu1->addSeparator();
    add("改为无效单据", [this] { MakeInvalidClick(); });
    add("所选改为已清款", [this] { SettleClick(); });
    add("所选改为未清款", [this] { UnsettleClick(); });
    add("列表单据都改为已清款", [this] { SettleAllClick(); });
    add("列表单据都改为未清款", [this] { UnsettleAllClick(); });
    PopupMenu1->addSeparator();
    add("所选改为已对账", [this] { ReconcileClick(true); });
    add("所选改为未对账", [this] { ReconcileClick(false); });
    add("列表单据都改为已对账", [this] { ReconcileAllClick(); });
    PopupMenu1->addSeparator();
    add("列表销售明细改为特价不积分", [this] { NoPointsAllClick(true); });
    add("列表销售明细商品改为积分", [this] { NoPointsAllClick(false); });
    PopupMenu1->addSeparator();
    add("销售单仓库问题修复", [this] { RepairWarehousesClick(); });
    add("检查销售明细", [this] { CheckLinesClick(); });
    // With this policy the view emits a signal instead of handling the menu itself. The position
    // arrives in viewport coordinates, hence the mapping through the viewport.
    DBGrideh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrideh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrideh1->view()->viewport()->mapToGlobal(p)); });
}

// Without a current row the map is empty, which gives an empty number and an amount of 0. The
// callers test the number to find out.
SalesCommands::Row TSales_Manger::commandRow() const {
    const QVariantMap r = currentRow();
    return {r.value(QStringLiteral("单号")).toString(), r.value(QStringLiteral("客户名称")).toString(),
            r.value(QStringLiteral("本次总额")).toDouble()};
}

QList<SalesCommands::Row> TSales_Manger::listRows() const {
    QList<SalesCommands::Row> rows;
    for (int r = 0; r < DBGrideh1->rowCount(); ++r) {
        // The grid can be sorted, so a row on screen is not the same row in the table. If table
        // row 4 is shown first, sourceRow(0) gives 4.
        const int s = DBGrideh1->sourceRow(r);
        rows.append({ADOQuery1->value(s, QStringLiteral("单号")).toString(),
                     ADOQuery1->value(s, QStringLiteral("客户名称")).toString(),
                     ADOQuery1->value(s, QStringLiteral("本次总额")).toDouble()});
    }
    return rows;
}

// The text promises that no order has changed, which holds as long as f does its work in one
// transaction. On false the callers leave before their success message and before reopen.
bool TSales_Manger::guarded(const std::function<void()>& f) {
    return OrderListWindow::guarded(QStringLiteral("操作失败，销售单没有改变。"), f);
}

// The whole list in list order, one transaction.
void TSales_Manger::wholeList(const std::function<void(const QList<SalesCommands::Row>&, const Progress&)>& f) {
    // Collected before the work starts, so a change in the grid during the run does not alter
    // which orders are processed.
    const QList<SalesCommands::Row> rows = listRows();
    overList(StatusPanel2, QStringLiteral("操作失败，销售单没有改变。"), [&](const Progress& p) { f(rows, p); });
}

void TSales_Manger::DeleteClick() {
    if (!permitted(23)) return;
    // Taken before the question and kept as a copy, so the order named in the question is the one
    // deleted. The other single-order commands follow the same sequence: row, question where there
    // is one, guarded change, message, list again.
    const SalesCommands::Row r = commandRow();
    if (r.number.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张销售单吗?单号：") + r.number)) return;
    if (!guarded([&] { SalesCommands::remove(Db::main(), r, user()); })) return;
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。"));
    reopen();
}

void TSales_Manger::MakeValidClick() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    // Tests the flag as the list shows it, which spares the question for an order that is already
    // valid.
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该销售单已是有效状态！"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定所选销售单设为生效吗?"))) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    bool changed = false;
    if (!guarded([&] { changed = SalesCommands::makeValid(Db::main(), number, user()); })) return;
    // The list may be older than the database: if another user made the order valid meanwhile,
    // makeValid reports no change and the same message appears.
    if (!changed) {
        Msg::info(QStringLiteral("该销售单已是有效状态！"));
        return;
    }
    // The list is not queried again here, so the row keeps its old 有效 mark until the user
    // refreshes.
    Msg::info(QStringLiteral("操作完毕，有3-5秒的延迟，请稍后刷新。"));
}

void TSales_Manger::MakeInvalidClick() {
    const SalesCommands::Row r = commandRow();
    if (r.number.isEmpty()) return;
    // The question has to mention the payment records, since they are deleted along with the
    // change of state.
    if (!Msg::okCancel(QStringLiteral("确认要把这个销售单改为无效状态吗，此销售单的付款记录同时会被删除，单号：") + r.number))
        return;
    if (!guarded([&] { SalesCommands::makeInvalid(Db::main(), r, user()); })) return;
    Msg::info(kDoneRefresh);
    reopen();
}

void TSales_Manger::SettleClick() {
    const SalesCommands::Row r = commandRow();
    if (r.number.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认改为已清款?单号：") + r.number)) return;
    // Settling is given the whole row with customer and amount, whereas unsettling and reconciling
    // are given just the number.
    if (!guarded([&] { SalesCommands::settle(Db::main(), r, user()); })) return;
    Msg::info(kDoneRefresh);
    reopen();
}

void TSales_Manger::UnsettleClick() {
    const SalesCommands::Row r = commandRow();
    if (r.number.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认改为未清款?单号：") + r.number)) return;
    if (!guarded([&] { SalesCommands::unsettle(Db::main(), r.number, user()); })) return;
    Msg::info(kDoneRefresh);
    reopen();
}

// Runs without a question. The menu offers both directions, so the opposite entry sets the mark
// back.
void TSales_Manger::ReconcileClick(bool reconciled) {
    const SalesCommands::Row r = commandRow();
    if (r.number.isEmpty()) return;
    if (!guarded([&] { SalesCommands::reconcile(Db::main(), r.number, reconciled, user()); })) return;
    Msg::info(kDoneRefresh);
    reopen();
}

void TSales_Manger::SettleAllClick() {
    if (!permitted(23, QStringLiteral("您没有权限23!"))) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表销售单都改为已清款状态吗?"))) return;
    // wholeList collects the rows after the answer, and it takes the list as a whole, including
    // orders scrolled out of sight and regardless of the selected row.
    wholeList([](const QList<SalesCommands::Row>& rows, const Progress& p) { SalesCommands::settleAll(Db::main(), rows, user(), p); });
}

void TSales_Manger::UnsettleAllClick() {
    if (!permitted(23)) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表销售单都改为未清款状态吗?"))) return;
    wholeList([](const QList<SalesCommands::Row>& rows, const Progress& p) { SalesCommands::unsettleAll(Db::main(), rows, user(), p); });
}

void TSales_Manger::ReconcileAllClick() {
    if (!permitted(23)) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表销售单都改为已对账状态吗?"))) return;
    wholeList([](const QList<SalesCommands::Row>& rows, const Progress& p) { SalesCommands::reconcileAll(Db::main(), rows, user(), p); });
}

void TSales_Manger::NoPointsAllClick(bool noPoints) {
    if (!permitted(23)) return;
    // One method serves both menu entries; noPoints picks the question and is passed on to the
    // command, so the two must keep the same sense.
    if (!Msg::okCancel(noPoints ? QStringLiteral("确定要把列表销售单的商品全部标记为特价商品不积分吗?")
                                : QStringLiteral("确定把列表销售明细商品改为积分吗?")))
        return;
    wholeList([noPoints](const QList<SalesCommands::Row>& rows, const Progress& p) {
        SalesCommands::markNoPoints(Db::main(), rows, noPoints, user(), p);
    });
}

void TSales_Manger::RepairWarehousesClick() {
    // Needs both rights. The || stops at the first one missing, so the second is not asked for
    // then.
    if (!permitted(3, QStringLiteral("您没有3权限!")) || !permitted(23, QStringLiteral("您没有23权限!"))) return;
    if (!Msg::okCancel(QStringLiteral("确认进行-所有销售单仓库问题修复?"))) return;
    // Does not depend on the selected row or the listed orders, as the question says.
    if (!guarded([] { SalesCommands::repairWarehouses(Db::main()); })) return;
    Msg::info(QStringLiteral("更新调整完毕。"));
    reopen();
}

void TSales_Manger::CheckLinesClick() {
    if (!Msg::okCancel(QStringLiteral("准备开始检查所有销售明细，如果不存在主单据会自动添加，并且会检查修复客户编号为0的问题，"
                                      "点击确定开始执行。")))
        return;
    QStringList added;
    const QString firstPriceType = state().RetailPriceCaption;
    // added is filled inside the guarded call. After a failure the method leaves before the
    // messages, so no order is reported as repaired.
    if (!guarded([&] {
            added = SalesCommands::checkLines(Db::main(), firstPriceType, progressIn(StatusPanel2));
        }))
        return;
    // One message for each number: three added orders mean three messages to confirm.
    for (const QString& n : added) Msg::info(QStringLiteral("找到错误单据，已初步修复，单号：") + n);
}

void TSales_Manger::SettleCustomerClick() {
    if (!permitted(28)) return;
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString name = row.value(QStringLiteral("客户名称")).toString();
    // The target is opened by its registered name, and the keys are names that window knows, so a
    // renaming there has to be repeated here. The number comes from the hidden column 客户编号.
    WindowRegistry::open(QStringLiteral("TKehuJZ_Form"),
                         {{QStringLiteral("caption"), QStringLiteral("往来客户批量结帐")},
                          {QStringLiteral("Panel1"), QStringLiteral(" ") + name},
                          {QStringLiteral("Label15"), row.value(QStringLiteral("客户编号")).toString()},
                          {QStringLiteral("Label12"), name}});
}

// The register's 全部客户往来余额: every customer's balance in the result window.
void TSales_Manger::AllBalancesClick() {
    TShowSQLTable& w = ShowSQLTable();
    // Read before ShowQuery, which can make the window visible. A window already on screen gets no
    // new opening, so FormShow is then called by hand.
    const bool wasOpen = w.isVisible();
    w.ShowQuery(QStringLiteral("往来客户余额"), PartnerBalance::customerSql(false));
    if (wasOpen) w.FormShow();
}

