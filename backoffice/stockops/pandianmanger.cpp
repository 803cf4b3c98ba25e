/*
 * Lists the stock-taking sheets of a period and starts what can be done with them: opening,
 * adding, deleting and two reports. shape() describes the list to DocListWindow, and listQuery()
 * turns the date and filter boxes into the statement behind it. Both delete commands test the
 * right, ask, let the StockTake service remove the sheets, announce the stock change and end in
 * ToolButton14Click(). Opening a sheet gives the view window two callbacks, with which it walks
 * this list.
 */
#include "backoffice/stockops/pandianmanger.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/pandian_add.h"
#include "backoffice/stockops/pandian_look.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/documents/stocktake.h"
#include "common/notifier.h"
#include "platform/msg.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TPandianManger> g_list;

DocListShape shape() {
    DocListShape s;
    s.caption = s.heading = QStringLiteral("盘点明细");
    // The order is binding: the constructor takes the boxes by position and listQuery() reads them
    // by name. 盘点类别 is second, so it becomes filterBoxes[1], RzComboBox2 and then the category
    // filter.
    s.filters = {"盘点仓库：", "盘点类别：", "盘点人员：", "盘点方法：", "盘点概况："};
    s.filterNames = {"RzComboBox1", "RzComboBox2", "RzComboBox3", "RzComboBox4", "RzComboBox5"};
    s.printTitle = QStringLiteral("盘 点 记 录");
    s.layoutSection = QStringLiteral("pandian1");
    s.exportName = QStringLiteral("盘点仓库：");
    s.columns = {"盘点日期", "单号", "盘点仓库", "盘点类别", "盘点人员", "盘点方法", "盘点概况", "操作员", "有效"};
    s.totalColumn = QStringLiteral("盘点日期");
    s.sums = {"损失总量", "损失总额", "盘盈总量", "盘盈总额"};
    s.flagColumn = QStringLiteral("有效");
    s.dateColumn = QStringLiteral("盘点日期");
    return s;
}
}  // namespace

TPandianManger& PandianManger() { return onceWindow(g_list); }

TPandianManger::TPandianManger() : DocListWindow(shape()) {
    RzComboBox1 = filterBoxes[0];
    RzComboBox2 = filterBoxes[1];
    RzComboBox3 = filterBoxes[2];
    RzComboBox4 = filterBoxes[3];
    RzComboBox5 = filterBoxes[4];
    // The same label under a second name: the progress of N3Click() appears where the base class
    // shows its hint.
    StatusProgress = StatusHint;
    FlatButton2 = addButton(QStringLiteral("查看所选盘点单"), [this] { FlatButton2Click(); });
    FlatButton3 = addButton(QStringLiteral("盘点明细记录查询"), [this] { FlatButton3Click(); });
    FlatButton1 = addButton(QStringLiteral("盘点明细汇总表"), [this] { FlatButton1Click(); });
    addMenuItem(QStringLiteral("所选删除"), [this] { ToolButton5Click(); });
    addMenuItem(QStringLiteral("列表单据全部删除"), [this] { N3Click(); });
    addMenuItem(QStringLiteral("导出EXCEL"), [this] { ToolButton16Click(); });
}

void TPandianManger::FormShow() {
    const MainState& s = Form1().state();
    // The boxes are filled before startList(), because listQuery() takes its filters from their
    // current text.
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox2, pickList(QStringLiteral("盘点类别")), {});
    fill(RzComboBox3, s.salesmen.items, {});
    startList(QStringLiteral("查看盘点明细"));
}

DocListWindow::Query TPandianManger::listQuery() const {
    StockTake::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.warehouse = RzComboBox1->currentText();
    f.category = RzComboBox2->currentText();
    f.taker = RzComboBox3->currentText();
    f.method = RzComboBox4->currentText();
    f.summary = RzComboBox5->currentText();
    const StockTake::Statement s = StockTake::listQuery(f);
    return {s.sql, s.params};
}

void TPandianManger::ToolButton3Click() {
    // Tested here as well as by callers, because the window registry runs this command directly.
    if (!hasRight(56)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&Pandian_add());
}

void TPandianManger::FlatButton2Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    TPandian_Look& w = Pandian_Look();
    // Both callbacks look at the list when they are called, not at the row copied above: after
    // moveCurrent(1), currentRow() is the next sheet and listNumber() gives its number. They are
    // set before load(), so the stepping buttons work as soon as the window shows.
    w.moveList = [this](int by) { return moveCurrent(by); };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    w.load(row.value(QStringLiteral("单号")).toString());
}

void TPandianManger::ToolButton5Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有58号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张盘点单吗?"))) return;
    try {
        // Only the day part of the date is passed on: "2024-03-05 00:00:00" becomes "2024-03-05".
        StockTake::remove(Db::main(), row.value(QStringLiteral("单号")).toString(),
                          row.value(QStringLiteral("盘点日期")).toString().left(10), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，盘点单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
}

void TPandianManger::N3Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    // An empty list ends here without asking.
    if (ADOQuery1->isEmpty() || !Msg::okCancel(QStringLiteral("确认删除列表的全部盘点单吗?"))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The count and the row index hold through the loop because the query is not reloaded until
    // ToolButton14Click() at the end; removed sheets keep their rows until then.
    const int n = ADOQuery1->count();
    QString failed;
    for (int i = 0; i < n; ++i) {
        // Each sheet goes whole or stays whole.
        try {
            StockTake::remove(Db::main(), ADOQuery1->value(i, QStringLiteral("单号")).toString(), {}, user(), true);
        } catch (const DbError& e) {
            // The first failure ends the run. With 12 sheets and an error at the fourth, three are
            // gone and nine remain.
            failed = e.message();
            break;
        }
        StatusProgress->setText(QStringLiteral("操作进度：%1/%2").arg(i + 1).arg(n));
        // Lets the progress text repaint during the loop, while keyboard and mouse input stay held
        // back so that no other command starts in the middle of it.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::restoreOverrideCursor();
    // Announced after a failure too, since the sheets removed before it have already changed the
    // stock.
    Notifier::announce(Notifier::Stock);
    if (!failed.isEmpty()) Msg::error(QStringLiteral("删除没有全部完成。\n") + failed);
    else Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
}

void TPandianManger::FlatButton1Click() {
    // The day part of 时间: the whole last day of the period counts.
    dateReport(QStringLiteral("盘点明细汇总表"), StockTake::reportDateField(), StockTake::summaryHead(),
               StockTake::summaryTail(), QStringLiteral("仓库"));
}

void TPandianManger::FlatButton3Click() {
    // Uses the same date field as the summary, so one period covers the same days in both reports;
    // this one has no tail, hence the {}.
    dateReport(QStringLiteral("盘点明细记录查询"), StockTake::reportDateField(), StockTake::recordHead(), {},
               QStringLiteral("盘点仓库"));
}
