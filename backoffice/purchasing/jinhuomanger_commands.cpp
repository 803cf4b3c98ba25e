// The purchase list's totals panel, its supplier search and its commands over stored orders.
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuomanger.h"
#include "common/db.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "platform/msg.h"
#include "platform/numberformat.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"

namespace {

// Form1's state is fetched again on each call, so user() gives the operator of the moment and not
// one remembered from an earlier command.
const MainState& state() { return Form1().state(); }
QString user() { return state().CurrentUser; }

QString number(double v) { return NumberFormat::trimmed(v, 4); }

// An open() that returns false is answered with a message, so a button whose window cannot be
// opened still responds.
void openOrSay(const QString& windowClass, const QVariantMap& args = {}) {
    if (!WindowRegistry::open(windowClass, args)) Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

// The result window with a new title and statement; one already showing runs it again.
void showResult(const QString& title, const QString& sql, const Params& params = {}) {
    TShowSQLTable& w = ShowSQLTable();
    // Read before ShowQuery, so that it describes the window as it was found. Only a window that
    // was already visible gets the explicit FormShow() that runs the new statement.
    const bool wasOpen = w.isVisible();
    w.ShowQuery(title, sql, params);
    if (wasOpen) w.FormShow();
}

}  // namespace

// The shared ending of the commands' catch blocks: `what` says in the user's terms what failed and
// that nothing was changed, and the database's own message follows on the next line.
void TJinHuoManger::commandFailed(const QString& what, const DbError& e) {
    Msg::error(what + QStringLiteral("\n") + e.message());
}

// ---- Totals --------------------------------------------------------------------------------------

void TJinHuoManger::buildTotals(QWidget* parent) {
    // Given the parent widget, the grid becomes its layout. Row 0 holds the period figures and row
    // 1 the all-time ones, with the same kind of figure above its counterpart.
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    // Each label gets the click hint as its tooltip; the loop further down replaces it on three of
    // them, so that loop has to run after the labels are made.
    auto label = [&](const QString& text = {}) {
        auto* l = new QLabel(text, parent);
        l->setToolTip(QStringLiteral("点击查看明细"));
        return l;
    };
    PeriodDiscount = label();
    PeriodTotalCaption = label(QStringLiteral("本期进货总额："));
    PeriodTotal = label();
    PeriodCount = label();
    PeriodPaidCaption = label(QStringLiteral("本期付款总额："));
    PeriodPaid = label();
    PeriodReturns = label();
    AllDiscount = label();
    AllCount = label();
    AllTotalCaption = label(QStringLiteral("全部进货总额："));
    AllTotal = label();
    AllPaidCaption = label(QStringLiteral("全部付款总额："));
    AllPaid = label();
    AllReturns = label();
    AllOpeningCaption = label(QStringLiteral("全部期初余额："));
    AllOpening = label();
    for (QLabel* l : {PeriodDiscount, AllDiscount, PeriodReturns})
        l->setToolTip(QStringLiteral("提示：负数表示欠款，正数表示预存。"));
    // A QLabel has no clicked signal, so the window filters the events of these four. Caption and
    // value are both hooked, which makes the whole text of a payment total react.
    for (QLabel* l : {PeriodPaidCaption, PeriodPaid, AllPaidCaption, AllPaid}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    // Caption and value sit side by side without a gap, and the stretch keeps them together at the
    // left when the column widens. The returned layout has no owner until addLayout takes it.
    auto pair = [](QLabel* caption, QLabel* value) {
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(caption);
        h->addWidget(value);
        h->addStretch();
        return h;
    };
    g->addWidget(PeriodDiscount, 0, 0);
    g->addLayout(pair(PeriodTotalCaption, PeriodTotal), 0, 1);
    g->addWidget(PeriodCount, 0, 2);
    g->addLayout(pair(PeriodPaidCaption, PeriodPaid), 0, 3);
    g->addWidget(PeriodReturns, 0, 4);
    g->addWidget(AllDiscount, 1, 0);
    g->addLayout(pair(AllTotalCaption, AllTotal), 1, 1);
    g->addWidget(AllCount, 1, 2);
    g->addLayout(pair(AllPaidCaption, AllPaid), 1, 3);
    g->addWidget(AllReturns, 1, 4);
    // The opening balance has no period counterpart, so it takes the top cell of the last column
    // and the refresh button the cell below it.
    g->addLayout(pair(AllOpeningCaption, AllOpening), 0, 5);
    FlatButton5 = new QPushButton(QStringLiteral("刷新这里的数据"), parent);
    connect(FlatButton5, &QPushButton::clicked, this, &TJinHuoManger::FlatButton5Click);
    g->addWidget(FlatButton5, 1, 5);
}

// Collects every row the query holds and hands them to PurchaseList::totals with the period. The
// labels are written only after all figures have arrived, so a failed read leaves the previous
// numbers standing as a consistent set.
void TJinHuoManger::FlatButton5Click() {
    QList<QVariantMap> listed;
    for (int r = 0; r < ADOQuery1->count(); ++r) listed << ADOQuery1->rowMap(r);
    // The dates of last_ go first, because the listed rows belong to them; the date boxes may have
    // been changed since. The boxes count only while haveLast_ is false.
    const QDate from = haveLast_ ? last_.from : RzDateTimeEdit1->date();
    const QDate to = haveLast_ ? last_.to : RzDateTimeEdit2->date();
    PurchaseList::Totals t;
    try {
        t = PurchaseList::totals(Db::main(), listed, from, to);
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("合计数据读取出错。"), e);
        return;
    }
    // Some labels carry their caption in their own text and need it written again each time; the
    // others have a separate caption label and take the bare number.
    PeriodDiscount->setText(QStringLiteral("本期优惠金额：") + number(t.periodDiscount));
    PeriodTotal->setText(number(t.periodTotal));
    PeriodCount->setText(QStringLiteral("本期进货单数：") + QString::number(t.periodCount));
    PeriodPaid->setText(number(t.periodPaid));
    PeriodReturns->setText(QStringLiteral("本期退货总额：") + number(t.periodReturns));
    AllDiscount->setText(QStringLiteral("全部优惠金额：") + number(t.allDiscount));
    AllCount->setText(QStringLiteral("全部进货单数：") + QString::number(t.allCount));
    AllTotal->setText(number(t.allTotal));
    AllPaid->setText(number(t.allPaid));
    AllReturns->setText(QStringLiteral("全部退货总额：") + number(t.allReturns));
    AllOpening->setText(number(t.allOpening));
}

// Logs the look-up under its title, then shows the payment rows behind a total. With `period` the
// range is chosen as in FlatButton5Click, so the rows listed belong to the same dates as the total
// clicked; without it the range stays empty and PurchaseList::payments leaves out the date
// condition.
void TJinHuoManger::showPayments(const QString& title, bool period) {
    AddLog(Db::main(), user(), title);
    std::optional<std::pair<QDate, QDate>> range;
    if (period) range = std::pair{haveLast_ ? last_.from : RzDateTimeEdit1->date(), haveLast_ ? last_.to : RzDateTimeEdit2->date()};
    const PurchaseList::Statement s = PurchaseList::payments(range);
    showResult(title, s.sql, s.params);
}

// The title serves both as the log text and as the heading of the result window.
void TJinHuoManger::PeriodPaidClick() { showPayments(QStringLiteral("本期付款总额"), true); }
void TJinHuoManger::AllPaidClick() { showPayments(QStringLiteral("全部付款总额"), false); }

// ---- Toolbar -------------------------------------------------------------------------------------

void TJinHuoManger::FlatButton4Click() {
    if (!permitted(2, QStringLiteral("您没有2权限!"))) return;
    showResult(QStringLiteral("往来供应商余额"), PartnerBalance::supplierSql(false));
}

// ---- Commands over stored orders -----------------------------------------------------------------

void TJinHuoManger::ToolButton5Click() {
    if (!permitted(3)) return;
    const QVariantMap row = currentRow();
    const QString n = row.value(QStringLiteral("单号")).toString();
    if (n.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张进货单吗?单号：") + n)) return;
    // This answer decides only about the product costs. Anything but Yes leaves them alone, and
    // the deletion goes on either way.
    const bool restore = Msg::ask(QStringLiteral("是否要恢复商品档案里面的商品进价为此之前的进价？")) == Msg::Answer::Yes;
    try {
        // The row's supplier name goes along because deleteOrder removes only the payments booked
        // under that name.
        PurchaseList::deleteOrder(Db::main(), n, row.value(QStringLiteral("商名")).toString(), restore, user());
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("删除失败，进货单没有改变。"), e);
        return;
    }
    // The list still shows the deleted order at this point; ToolButton14Click refreshes it once
    // the message is closed.
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。"));
    ToolButton14Click();
}

void TJinHuoManger::FlatButton2Click() {
    if (!hasRows()) return;
    const QVariantMap row = currentRow();
    const QString n = row.value(QStringLiteral("单号")).toString();
    // A quick answer from the listed row, which may be out of date. makeValid reads the flag again
    // inside its transaction, hence the second AlreadyValid message further down.
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该进货单已是有效状态！"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定所选进货单设为生效吗?"))) return;
    PurchaseList::ValidResult r;
    try {
        r = PurchaseList::makeValid(Db::main(), n, user());
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("操作失败，进货单没有改变。"), e);
        return;
    }
    if (r == PurchaseList::ValidResult::AlreadyValid) Msg::info(QStringLiteral("该进货单已是有效状态！"));
    else if (r == PurchaseList::ValidResult::Missing) Msg::info(QStringLiteral("这张进货单已经不存在，请刷新。"));
    else Msg::info(QStringLiteral("操作完毕，单机版有3-5秒的延迟，请稍后刷新。"));
    // Refreshes for all three results: AlreadyValid and Missing both mean that the listed row no
    // longer matches the stored order.
    ToolButton14Click();
}

// Changes nothing itself: it opens the settlement window with the current row's supplier. The
// map's keys are control names and its values the texts meant for them, so they have to agree with
// the names TGongyingJZ expects.
void TJinHuoManger::FlatButton3Click() {
    if (!hasRows()) return;
    if (!permitted(2, QStringLiteral("您没有2权限!"))) return;
    const QVariantMap row = currentRow();
    const QString name = row.value(QStringLiteral("商名")).toString();
    openOrSay(QStringLiteral("TGongyingJZ"), {{QStringLiteral("Panel1"), QStringLiteral(" ") + name},
                                              {QStringLiteral("Label15"), row.value(QStringLiteral("商号")).toString()},
                                              {QStringLiteral("Label12"), name}});
}

// Settles the current order at the total the list shows. For a listed 本次总额 of 95, markSettled
// writes 95 as 已付金额; the sum is not worked out again from the lines, so the figure is as fresh as
// the list.
void TJinHuoManger::N1Click() {
    const QVariantMap row = currentRow();
    const QString n = row.value(QStringLiteral("单号")).toString();
    if (n.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认改为已清款?单号：") + n)) return;
    const QVariant total = row.value(QStringLiteral("本次总额"));
    PurchaseList::MarkResult r;
    try {
        r = PurchaseList::markSettled(Db::main(), n, total.isNull() ? std::nullopt : std::optional<double>(total.toDouble()),
                                      user());
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("操作失败，进货单没有改变。"), e);
        return;
    }
    if (r == PurchaseList::MarkResult::NoTotal) {
        Msg::warn(QStringLiteral("这张进货单没有商品，本次总额为空，不能改为已清款。"));
        // Nothing was written, so the list needs no refresh.
        return;
    }
    Msg::info(QStringLiteral("操作完毕,请刷新。"));
    ToolButton14Click();
}

// Unlike N1Click it needs no total from the row: markOpen only clears the flag, so the number is
// enough.
void TJinHuoManger::N2Click() {
    const QString n = currentNumber();
    if (n.isEmpty()) return;
    try {
        PurchaseList::markOpen(Db::main(), n, user());
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("操作失败，进货单没有改变。"), e);
        return;
    }
    Msg::info(QStringLiteral("操作完毕,请刷新。"));
    ToolButton14Click();
}

// Serves both N3Click and N4Click. It covers the rows the grid shows, not just the selected one,
// and runs through overList, which supplies the progress callback and the message for a failure.
void TJinHuoManger::markListed(bool settled) {
    if (!permitted(3)) return;
    if (!Msg::okCancel(settled ? QStringLiteral("确认把列表进货单都改为已清款状态吗?")
                               : QStringLiteral("确认把列表进货单都改为未清款状态吗?")))
        return;
    // The numbers are gathered before any change. sourceRow translates a grid row into the query's
    // row, since the two need not be in the same order; using r directly could mark other orders
    // than those on screen.
    QStringList numbers;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        numbers << ADOQuery1->value(DBGridEh1->sourceRow(r), QStringLiteral("单号")).toString();
    // markAll handles the whole list in one transaction, which is why the message can say that
    // none of the orders changed.
    overList(StatusPanel1, QStringLiteral("操作失败，列表进货单都没有改变。"), [&](const Progress& progress) {
        PurchaseList::markAll(Db::main(), numbers, settled, user(), progress);
    });
}

void TJinHuoManger::N3Click() { markListed(true); }
void TJinHuoManger::N4Click() { markListed(false); }

// Works on the stored orders as a whole; neither the filters nor the current row matter.
void TJinHuoManger::N5Click() {
    if (!permitted(3)) return;
    if (!Msg::okCancel(QStringLiteral("确认进行-所有进货单仓库问题修复?"))) return;
    try {
        PurchaseList::repairWarehouses(Db::main());
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("修复失败，进货单没有改变。"), e);
        return;
    }
    Msg::info(QStringLiteral("更新调整完毕。"));
    ToolButton14Click();
}

// The current row supplies both the name to look for and the code to write, so the user must stand
// on an order that already carries the right code.
void TJinHuoManger::N6Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString name = row.value(QStringLiteral("商名")).toString();
    const QString code = row.value(QStringLiteral("商号")).toString();
    if (!permitted(3)) return;
    if (!Msg::okCancel(QStringLiteral("所选供应商编号不一致批量处理?所选供应商名称的所有进货单将统一为所选的供应商编号。"
                                      "建议先备份数据库")))
        return;
    try {
        PurchaseList::unifySupplierCode(Db::main(), name, code);
    } catch (const DbError& e) {
        commandFailed(QStringLiteral("处理失败，进货单没有改变。"), e);
        return;
    }
    Msg::info(QStringLiteral("更新调整完毕。"));
    ToolButton14Click();
}
