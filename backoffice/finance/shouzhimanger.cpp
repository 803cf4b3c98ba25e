/*
 * Runs the voucher list and the small window that collects the filters of the summary report. The
 * list window describes itself to DocListWindow through listShape, supplies its statement through
 * listQuery, and acts on the row that currentRow returns: view, confirm or delete. Confirming and
 * deleting go through Voucher functions inside a try block, and the main window's summary is
 * refreshed only on success. The summary window turns its dates and names into a statement and
 * hands that to ShowSQLTable.
 */
#include "backoffice/finance/shouzhimanger.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
QPointer<TShouZhiManger> g_list;
QPointer<TShouZhiHuizong> g_summary;

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TShouZhiManger& ShouZhiManger() { return onceWindow(g_list); }
TShouZhiHuizong& ShouZhiHuizong() { return onceWindow(g_summary); }
void destroyShouZhiManger() { delete g_list.data(); }
void destroyShouZhiHuizong() { delete g_summary.data(); }

namespace {
DocListShape listShape() {
    DocListShape s;
    s.caption = QStringLiteral("其他收支明细");
    // Captions and names match by position, and the constructor binds filterBoxes in the same
    // order, so moving one entry means moving it in all three places.
    s.filters = {"收支类别：", "经 手 人：", "收支单位：", "使 用 人：", "附加说明：", "摘    要："};
    s.filterNames = {"RzComboBox1", "RzComboBox2", "RzComboBox3", "RzComboBox4", "RzComboBox5", "RzComboBox6"};
    s.filtersShown = true;
    s.statusHint = QStringLiteral("默认仅显示本月数据，如果要看全部数据请点击[全部]");
    s.printTitle = QStringLiteral("其 他 收 支 明 细");
    s.layoutSection = QStringLiteral("Shouzhi1");
    s.exportName = QStringLiteral("其他收支明细");
    // The rows must still carry these columns: FlatButton6Click takes 编号 from them, and
    // Tshouzhi_Look::load reads 摘要, 操作员 and 仓库.
    s.hidden = {"编号", "操作账户", "摘要", "操作员", "上传", "仓库"};
    s.totalColumn = QStringLiteral("单号");
    s.sums = {"收入总额", "支出总额"};
    s.flagColumn = QStringLiteral("有效");
    s.gridKeys = false;
    return s;
}
}  // namespace

TShouZhiManger::TShouZhiManger() : DocListWindow(listShape()) {
    RzComboBox1 = filterBoxes[0];
    RzComboBox2 = filterBoxes[1];
    RzComboBox3 = filterBoxes[2];
    RzComboBox4 = filterBoxes[3];
    RzComboBox5 = filterBoxes[4];
    RzComboBox6 = filterBoxes[5];
    FilterPanel = Panel3;
    DBGridEh1 = DBGrideh1;
    FlatButton8 = addButton(QStringLiteral("查看所选收支单"), [this] { FlatButton8Click(); });
    FlatButton6 = addButton(QStringLiteral("确认有效进账"), [this] { FlatButton6Click(); });
    FlatButton11 = addButton(QStringLiteral("其他收支汇总表"), [this] { FlatButton11Click(); });
    FlatButton1 = addButton(QStringLiteral("收支明细记录查询"), [this] { FlatButton1Click(); });
    addMenuItem(QStringLiteral("查看收支单详细"), [this] { FlatButton8Click(); });
    addMenuItem(QStringLiteral("删除所选收支单"), [this] { ToolButton5Click(); });
}

// 本月 runs before the boxes are filled: the first values the boxes then show are offered, not applied.
void TShouZhiManger::FormShow() {
    ToolButton13Click();
    const MainState& s = Form1().state();
    fill(RzComboBox1, pickList(QStringLiteral("收支单类别")), {});
    fill(RzComboBox2, s.salesmen.items, {});
    fill(RzComboBox4, s.salesmen.items, {});
    fillFirst(RzComboBox3, QStringLiteral("收支单位"));
    fillFirst(RzComboBox6, QStringLiteral("收支单摘要"));
    fillFirst(RzComboBox5, QStringLiteral("收支单附加说明"));
    Form1().AddLog(QStringLiteral("查看其他收支明细"));
    restoreLayout();
}

// Reads the boxes afresh at each call and only builds the statement with its parameters. Box 2 is
// the handler and box 3 the counterparty, the reverse of the summary window, so the assignments
// cannot be copied from one to the other.
DocListWindow::Query TShouZhiManger::listQuery() const {
    Voucher::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.category = RzComboBox1->currentText();
    f.handler = RzComboBox2->currentText();
    f.counterparty = RzComboBox3->currentText();
    f.user = RzComboBox4->currentText();
    f.note = RzComboBox5->currentText();
    f.summary = RzComboBox6->currentText();
    const Voucher::Statement s = Voucher::listQuery(f);
    return {s.sql, s.params};
}

void TShouZhiManger::ToolButton3Click() { showRestored(&Shouzhi_Add()); }

void TShouZhiManger::FlatButton8Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    Tshouzhi_Look& w = shouzhi_Look();
    // Set before load and renewed at each opening. moveCurrent moves this list's own current row,
    // so the selection follows the voucher being viewed, and listRow then reads the row it landed
    // on.
    w.moveList = [this](int by) { return moveCurrent(by); };
    w.listRow = [this] { return currentRow(); };
    w.load(row);
}

void TShouZhiManger::ToolButton5Click() {
    // Tested before the row is read or the question asked; it is the same permission 73 that
    // editing a stored voucher needs.
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (!Msg::okCancel(QStringLiteral("真的要删除这张收支单吗?单号：") + number)) return;
    try {
        // The voucher is deleted by its number. A DbError ends the method, so the success message
        // and the two refreshing calls run only after remove has returned.
        Voucher::remove(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton14Click();
    Form1().RefreshSummary();
}

void TShouZhiManger::FlatButton6Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    // Keeps a voucher already in force from being booked again. The state tested is the one in the
    // list's row, not a fresh read from the database.
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该收支单已是有效状态！"));
        return;
    }
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (Msg::ask(QStringLiteral("确定将所选收支单改为生效并入账吗?单号：") + number, QStringLiteral("提示"),
                 Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Voucher::confirm(Db::main(), row.value(QStringLiteral("编号")).toLongLong(), number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("操作失败，收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕，请稍候，数据缓冲3-5秒才会刷新。"));
    Form1().RefreshSummary();
}

void TShouZhiManger::FlatButton11Click() {
    // The test belongs in this method because the window registry also calls it directly, without
    // showing the list.
    if (!hasRight(86)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&ShouZhiHuizong());
}

// None of the list's filter boxes is read, so the registry can run this report while the list is
// not shown.
void TShouZhiManger::FlatButton1Click() {
    dateReport(QStringLiteral("收支明细记录查询"), QStringLiteral("短日期"), Voucher::lineQueryHead(), {},
               QStringLiteral("费用名称"));
}

// ---- 其他收支汇总查询 ----------------------------------------------------------------------------

TShouZhiHuizong::TShouZhiHuizong() {
    setWindowTitle(QStringLiteral("其他收支汇总查询"));
    RzDateTimeEdit1 = dateEdit(this);
    RzDateTimeEdit2 = dateEdit(this);
    ComboBox1 = listBox(this);
    ComboBox2 = listBox(this);
    ComboBox3 = listBox(this);
    ComboBox4 = listBox(this);
    FlatButton89 = new QPushButton(QStringLiteral("开始统计"), this);
    auto* g = new QGridLayout(this);
    int r = 0;
    // r is captured by reference and moves on once the field is placed, so a label and its field
    // share a row. The six calls use rows 0 to 5 and leave r at 6 for the button, which spans both
    // columns.
    auto put = [&](const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        g->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("收支类别：", ComboBox1);
    put("收支单位：", ComboBox2);
    put("经 手 人：", ComboBox3);
    put("使 用 人：", ComboBox4);
    g->addWidget(FlatButton89, r, 0, 1, 2);
    WindowFit::fit(this, 340, 280);
    connect(FlatButton89, &QPushButton::clicked, this, &TShouZhiHuizong::FlatButton89Click);
}

void TShouZhiHuizong::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Restoring a minimised window sends a spontaneous event; skipping it keeps the filters the
    // user has chosen, which FormShow would reset.
    if (!e->spontaneous()) FormShow();
}

void TShouZhiHuizong::FormShow() {
    const QDate t = Clock::today();
    // The range starts as this month up to today: on the 15th it runs from the 1st to the 15th,
    // and on the 1st both dates are the same.
    RzDateTimeEdit1->setDate(QDate(t.year(), t.month(), 1));
    RzDateTimeEdit2->setDate(t);
    const QString all = QStringLiteral("全部");
    fill(ComboBox1, QStringList{all} + pickList(QStringLiteral("收支单类别")), all);
    fill(ComboBox2, QStringList{all} + pickList(QStringLiteral("收支单位")), all);
    QStringList staff{all};
    try {
        staff << Voucher::staffNames(Db::main());
    } catch (const DbError&) {
    }
    fill(ComboBox3, staff, all);
    fill(ComboBox4, staff, all);
}

void TShouZhiHuizong::FlatButton89Click() {
    Form1().AddLog(QStringLiteral("其它收支汇总查询"));
    Voucher::SummaryFilters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    // A box left alone passes the text 全部 to summaryQuery, not an empty filter.
    f.category = ComboBox1->currentText();
    f.counterparty = ComboBox2->currentText();
    f.handler = ComboBox3->currentText();
    f.user = ComboBox4->currentText();
    const Voucher::Statement s = Voucher::summaryQuery(f);
    // The title carries the handler's name from ComboBox3; with nobody chosen it ends in 收支汇总-全部.
    ShowSQLTable().ShowQuery(QStringLiteral(" 收支汇总-") + ComboBox3->currentText(), s.sql, s.params);
}
