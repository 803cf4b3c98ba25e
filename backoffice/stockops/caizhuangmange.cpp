/*
 * Lists the stored assembly and disassembly documents and opens the windows that create, view and
 * delete them. shape() describes the list to DocListWindow, and listQuery turns the filter boxes
 * into the statement it runs. The view window is handed two callbacks into this list, so paging
 * there moves the current row here. Deleting announces the stock change and refreshes the summary,
 * as the two document windows do after saving.
 */
#include "backoffice/stockops/caizhuangmange.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/caizhuang_look.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/documents/assembly.h"
#include "common/notifier.h"
#include "platform/msg.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TCaiZhuangMange> g_list;

// The order of the filters matters: the constructor picks the boxes by position, 0 for warehouse,
// 1 for kind, 2 for note and 3 for operator. Inserting a filter shifts the positions after it, so
// both places change together.
DocListShape shape() {
    DocListShape s;
    s.caption = s.heading = QStringLiteral("拆装明细");
    s.filters = {"仓    库：", "拆装类别：", "拆装说明：", "操 作 员："};
    s.filterNames = {"RzComboBox1", "RzComboBox3", "RzComboBox4", "RzComboBox5"};
    s.statusHint = QStringLiteral("默认显示本月数据");
    s.printTitle = QStringLiteral("库 存 商 品 拆 装 明 细");
    s.layoutSection = QStringLiteral("CaiZhuang1");
    s.exportName = QStringLiteral("拆装明细");
    s.columns = {"单号", "日期", "拆装类别", "仓库", "拆装数量", "拆装说明", "操作员", "时间"};
    s.totalColumn = QStringLiteral("单号");
    // The names in columns, sums, totalColumn and dateColumn refer to columns of the query's
    // result, so renaming one there means renaming it here.
    s.sums = {"拆装数量"};
    s.dateColumn = QStringLiteral("日期");
    return s;
}
}  // namespace

TCaiZhuangMange& CaiZhuangMange() { return onceWindow(g_list); }

TCaiZhuangMange::TCaiZhuangMange() : DocListWindow(shape()) {
    RzComboBox1 = filterBoxes[0];
    RzComboBox3 = filterBoxes[1];
    RzComboBox4 = filterBoxes[2];
    RzComboBox5 = filterBoxes[3];
    FlatButton3 = addButton(QStringLiteral("查看所选拆装单"), [this] { FlatButton3Click(); });
    FlatButton10 = addButton(QStringLiteral("拆装明细记录查询"), [this] { FlatButton10Click(); });
    FlatButton1 = addButton(QStringLiteral("拆装明细汇总表"), [this] { FlatButton1Click(); });
}

void TCaiZhuangMange::FormShow() {
    const MainState& s = Form1().state();
    // The boxes are filled before startList. The empty last argument names no entry to preselect,
    // unlike the entry window, which passes the user's department.
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox3, {QStringLiteral("拆开"), QStringLiteral("生成")}, {});
    fill(RzComboBox5, s.salesmen.items, {});
    startList(QStringLiteral("查看拆装明细"));
}

// Takes the filters from the boxes at the time of the call. The SQL text and its parameters are
// returned separately, for binding.
DocListWindow::Query TCaiZhuangMange::listQuery() const {
    Assembly::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.warehouse = RzComboBox1->currentText();
    f.kind = RzComboBox3->currentText();
    f.note = RzComboBox4->currentText();
    f.user = RzComboBox5->currentText();
    const Assembly::Statement s = Assembly::listQuery(f);
    return {s.sql, s.params};
}

void TCaiZhuangMange::ToolButton3Click() {
    // Creating needs permission 53, whereas deleting here and editing in the view window need 55.
    if (!hasRight(53)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&CaiZhuangForm());
}

// With an empty list the view opens empty.
void TCaiZhuangMange::FlatButton3Click() {
    const QVariantMap row = currentRow();
    TCaiZhuang_LOOK& w = CaiZhuang_LOOK();
    // Set at each opening, as the view window is shared. Both callbacks read the list when they
    // are called, not now: after moveCurrent(1) the second one returns the number of the new
    // current row.
    w.moveList = [this](int by) { return moveCurrent(by); };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    // load() also shows the window, so no separate call for that is needed.
    w.load(row.value(QStringLiteral("单号")).toString());
}

void TCaiZhuangMange::ToolButton5Click() {
    if (!hasRight(55)) {
        Msg::info(QStringLiteral("您没有55号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    // With no current row there is nothing to delete, so this returns before the question is
    // asked.
    if (row.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张拆装单吗?"))) return;
    try {
        // The document is named by its number and by 编号, which is not among the columns in shape()
        // but has to be in the query's row. If it were missing, toLongLong would pass 0.
        Assembly::remove(Db::main(), row.value(QStringLiteral("单号")).toString(),
                         row.value(QStringLiteral("编号")).toLongLong(), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，拆装单没有改变。\n") + e.message());
        return;
    }
    // Reached only after a successful delete; the error branch returns first, so other windows are
    // not told of a change that did not happen.
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
    Form1().RefreshSummary();
}

void TCaiZhuangMange::FlatButton10Click() {
    // Both reports filter on 日期 and pass 仓库; they differ in the title and in the head and tail
    // taken from Assembly, which must be used as a pair.
    dateReport(QStringLiteral("拆装明细记录查询"), QStringLiteral("日期"), Assembly::lineReportHead(), Assembly::lineReportTail(),
               QStringLiteral("仓库"));
}

void TCaiZhuangMange::FlatButton1Click() {
    dateReport(QStringLiteral("拆装明细汇总表"), QStringLiteral("日期"), Assembly::summaryHead(), Assembly::summaryTail(),
               QStringLiteral("仓库"));
}
