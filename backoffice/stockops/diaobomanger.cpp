/*
 * Lists the transfers of a period and starts the work on them. shape describes the list to the
 * base class, which builds the filter boxes, and listQuery turns their contents into the query
 * when the base asks for it. The buttons act on the current row by its number: one opens the
 * viewing window and links it to this list, the others delete or confirm through the Transfer
 * service and announce the stock change. Two more buttons start the reports.
 */
#include "backoffice/stockops/diaobomanger.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/diaobo_look.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/documents/transfer.h"
#include "common/notifier.h"
#include "platform/msg.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaoboManger> g_list;

// Captions, object names and the box pointers set in the constructor go together by position. The
// second caption is the source warehouse, so it belongs to filterBoxes[1], RzComboBox2 and the
// source filter in listQuery. The column names also serve as keys: the buttons read 单号 and 有效 from
// the current row.
DocListShape shape() {
    DocListShape s;
    s.caption = s.heading = QStringLiteral("调拨明细");
    s.filters = {"目标仓库：", "来源仓库：", "调拨原因：", "附加说明：", "经 手 人："};
    s.filterNames = {"RzComboBox1", "RzComboBox2", "RzComboBox3", "RzComboBox4", "RzComboBox5"};
    s.printTitle = QStringLiteral("调 拨 记 录");
    s.layoutSection = QStringLiteral("diaobo1");
    s.exportName = QStringLiteral("调拨明细");
    s.columns = {"日期", "单号", "目标仓库", "来源仓库", "调拨原因", "附加说明", "件数", "经手人", "有效"};
    s.sums = {"件数"};
    s.flagColumn = QStringLiteral("有效");
    s.dateColumn = QStringLiteral("日期");
    return s;
}
}  // namespace

TDiaoboManger& DiaoboManger() { return onceWindow(g_list); }

TDiaoboManger::TDiaoboManger() : DocListWindow(shape()) {
    RzComboBox1 = filterBoxes[0];
    RzComboBox2 = filterBoxes[1];
    RzComboBox3 = filterBoxes[2];
    RzComboBox4 = filterBoxes[3];
    RzComboBox5 = filterBoxes[4];
    FlatButton1 = addButton(QStringLiteral("查看所选调拨单"), [this] { FlatButton1Click(); });
    FlatButton2 = addButton(QStringLiteral("确认有效进账"), [this] { FlatButton2Click(); });
    FlatButton10 = addButton(QStringLiteral("调拨明细记录查询"), [this] { FlatButton10Click(); });
    FlatButton3 = addButton(QStringLiteral("调拨明细汇总表"), [this] { FlatButton3Click(); });
}

// The boxes get their lists with no preset choice, so the list does not open narrowed to one
// warehouse or person. startList comes last because listQuery reads the text of these boxes.
void TDiaoboManger::FormShow() {
    const MainState& s = Form1().state();
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox2, s.warehouses.items, {});
    fill(RzComboBox5, s.salesmen.items, {});
    fill(RzComboBox3, pickList(QStringLiteral("调拨原因")), {});
    fill(RzComboBox4, pickList(QStringLiteral("调拨单附加说明")), {});
    startList(QStringLiteral("查看调拨明细"));
}

// Values travel as parameters beside the SQL text, so the order and number of both are settled in
// Transfer::listQuery alone.
DocListWindow::Query TDiaoboManger::listQuery() const {
    Transfer::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.target = RzComboBox1->currentText();
    f.source = RzComboBox2->currentText();
    f.reason = RzComboBox3->currentText();
    f.note = RzComboBox4->currentText();
    f.handler = RzComboBox5->currentText();
    const Transfer::Statement s = Transfer::listQuery(f);
    return {s.sql, s.params};
}

void TDiaoboManger::ToolButton3Click() {
    if (!hasRight(59)) {
        Msg::info(QStringLiteral("您没有59权限!"));
        return;
    }
    showRestored(&Diaobo_ADD());
}

// The callbacks ask for the current row when they are called, not for the row opened here, which
// is what lets the viewing window page through the list. They are set before load so that the
// tools work as soon as the window appears.
void TDiaoboManger::FlatButton1Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    TDiaobo_Look& w = Diaobo_Look();
    w.moveList = [this](int by) { return moveCurrent(by); };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    w.load(row.value(QStringLiteral("单号")).toString());
}

// The permission is tested before the row, so a user without it gets the message even when the
// list is empty. The announcement follows a successful removal; a database error returns before
// it.
void TDiaoboManger::ToolButton5Click() {
    if (!hasRight(60)) {
        Msg::info(QStringLiteral("您没有60号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (!Msg::okCancel(QStringLiteral("确认删除这张调拨单吗?单号：") + number)) return;
    try {
        Transfer::remove(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，调拨单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完毕！请稍后3-5秒刷新数据。"));
    ToolButton14Click();
}

void TDiaoboManger::FlatButton2Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    // Turns away a transfer whose row is already marked valid, so it is not confirmed a second
    // time from here.
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该调拨单已是有效状态！"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定所选调拨单设为生效吗?"))) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    try {
        Transfer::confirm(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("操作失败，调拨单没有改变。\n") + e.message());
        return;
    }
    // The list is not reloaded here, so the row keeps its old mark until the user refreshes, as
    // the message asks.
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完毕，有3-5秒的延迟，请稍后刷新。"));
    Form1().RefreshSummary();
}

// The query comes in two halves, and both get the same cost flag. With different flags the columns
// chosen in one half could disagree with the rest of the statement.
void TDiaoboManger::FlatButton10Click() {
    const bool cost = hasRight(35);
    dateReport(QStringLiteral("调拨明细记录查询"), QStringLiteral("日期"), Transfer::lineReportHead(cost),
               Transfer::lineReportTail(cost), QStringLiteral("目标仓库"));
}

// Works like the line report, with the summary halves; permission 35 again decides on the cost
// figures.
void TDiaoboManger::FlatButton3Click() {
    const bool cost = hasRight(35);
    dateReport(QStringLiteral("调拨明细汇总表"), QStringLiteral("日期"), Transfer::summaryHead(cost), Transfer::summaryTail(cost),
               QStringLiteral("目标仓库"));
}
