/*
 * Drives the entry window for a new voucher, from reserving a number to saving the lines. Showing
 * the window runs FormShow, which sets the date, reserves a number and fills the boxes; leaving
 * the date box or clearing the lines reserves again. The lines live in MemTableEh1 and pass
 * through fillLine when a row is posted, so a save posts them first, then checks, asks and writes.
 * Closing the window, or quitting while it shows, runs ClearEmptyDan.
 */
#include "backoffice/finance/shouzhi_add.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/voucherlines.h"
#include "backoffice/finance/voucherservice.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
// The QPointer turns null when the window is deleted, so hasShouzhi_Add notices it and a second
// destroyShouzhi_Add deletes null, which does nothing.
QPointer<TShouzhi_Add> g_window;
}

TShouzhi_Add& Shouzhi_Add() { return onceWindow(g_window); }
bool hasShouzhi_Add() { return !g_window.isNull(); }
void destroyShouzhi_Add() { delete g_window.data(); }

TShouzhi_Add::TShouzhi_Add()
    : VoucherWindow({QStringLiteral("新建收支单"), QStringLiteral("备注"), QStringLiteral("确  定(&S)"), true, true}) {
    RzCheckBox1->setChecked(true);
    MemTableEh1->setPostHook([this](MemTable& t, int row) { fillLine(t, row); });
    DBGridEh1->setReadOnly(false);
    ToolButton2 = tool("清  空", [this] { ToolButton2Click(); });
    ToolButton6 = tool("添加一行", [this] { ToolButton6Click(); });
    ToolButton8 = tool("删  除", [this] { ToolButton8Click(); });
    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    SpeedButton1 = saveButton();
    connect(SpeedButton1, &QPushButton::clicked, this, &TShouzhi_Add::SpeedButton1Click);
    RzDateTimeEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible()) ClearEmptyDan(Db::main(), Voucher::kTable, Voucher::kMarker, user());
    });
}

// Watches without consuming: the base class's answer is returned, so the date box and the table
// still get their events.
bool TShouzhi_Add::eventFilter(QObject* o, QEvent* e) {
    if (o == RzDateTimeEdit1 && e->type() == QEvent::FocusOut) RzDateTimeEdit1Exit();
    if (o == DBGridEh1->view() && DBGridEh1->leavesTable(e)) postLines();
    if (o == DBGridEh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter posts the line without taking the focus from the table. A cell editor hands its text
        // to the table only once this key has been delivered: post after it, or the post would put
        // the old value back into the open editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QMetaObject::invokeMethod(
                this, [this] { for (int r = 0; r < MemTableEh1->count(); ++r) MemTableEh1->post(r); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

void TShouzhi_Add::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Running FormShow for them would replace the date, number and box texts of a
    // voucher being typed.
    if (!e->spontaneous()) FormShow();
}

void TShouzhi_Add::FormShow() {
    const MainState& s = Form1().state();
    // The date is set first because reserveNumber passes the date box's value on to Makenewdanhao.
    RzDateTimeEdit1->setDate(Clock::today());
    OperatorEdit->setText(s.CurrentUser);
    reserveNumber();
    fill(FlatComboBox4, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox2, s.salesmen.items, s.salesmen.text);
    fill(FlatComboBox5, s.warehouses.items, s.UserDepartment);
    accounts_ = s.accounts.items;
    DBGridEh1->setPickList(4, accounts_);
    DBGridEh1->restoreLayout(QStringLiteral("shouzhidan"));
    fillTemplates();
    fillFirst(FlatComboBox1, QStringLiteral("收支单类别"));
    fillFirst(FlatComboBox3, QStringLiteral("收支单位"));
    DBGridEh1->setPickList(0, pickList(QStringLiteral("收支单费用名称")));
    DBGridEh1->setPickList(3, pickList(QStringLiteral("收支单费用备注")));
    fillFirst(FlatComboBox7, QStringLiteral("收支单摘要"));
    fillFirst(FlatComboBox6, QStringLiteral("收支单附加说明"));
}

void TShouzhi_Add::reserveNumber() {
    // When Makenewdanhao gives no number, the box keeps its former text.
    if (auto n = Makenewdanhao(Db::main(), Voucher::kTable, RzDateTimeEdit1->date(), Voucher::kMarker,
                               QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
}

void TShouzhi_Add::RzDateTimeEdit1Exit() {
    if (isVisible()) reserveNumber();
}

QString TShouzhi_Add::firstAccount() const { return accounts_.isEmpty() ? QString() : accounts_.first(); }

// Runs as the table's post hook and fills gaps, leaving typed values alone: a line with column 1
// null, 50 in column 2 and no account becomes 0, 50 and the first account. With an empty account
// list column 4 stays empty.
void TShouzhi_Add::fillLine(MemTable& t, int row) {
    if (t.value(row, 1).isNull()) t.setValue(row, 1, 0.0);
    if (t.value(row, 2).isNull()) t.setValue(row, 2, 0.0);
    if (t.value(row, 4).toString().trimmed().isEmpty()) t.setValue(row, 4, firstAccount());
}

void TShouzhi_Add::ToolButton6Click() {
    const int r = MemTableEh1->append();
    MemTableEh1->setValue(r, 1, 0.0);
    MemTableEh1->setValue(r, 2, 0.0);
    MemTableEh1->setValue(r, 4, firstAccount());
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
}

void TShouzhi_Add::ToolButton8Click() { removeCurrentLine(); }

// Also runs after a save, which gives the next voucher its number and one fresh line; the other
// header boxes keep their texts.
void TShouzhi_Add::ToolButton2Click() {
    reserveNumber();
    MemTableEh1->clear();
    ToolButton6Click();
}

void TShouzhi_Add::SpeedButton1Click() {
    // Posting comes first so that the lines are read after fillLine has completed them.
    postLines();
    const QList<Voucher::Line> lines = VoucherLines::read(*MemTableEh1);
    const Voucher::Header h = header();
    Voucher::Check c = Voucher::checkHeader(h, lines);
    if (c != Voucher::Check::Ok) {
        Msg::info(Voucher::text(c));
        return;
    }
    const Db& db = Db::main();
    try {
        // Tested before the question, so the user is not asked to confirm a number already gone.
        // saveNew can still report it below, as the number may be taken while the question is
        // open. Either way the lines stay, and the user saves again under the new number.
        if (!Voucher::stillReserved(db, h.number)) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
        Voucher::Totals t;
        c = Voucher::checkLines(lines, false, &t);
        if (c != Voucher::Check::Ok) {
            Msg::info(Voucher::text(c));
            return;
        }
        if (Msg::ask(Voucher::question(t), QStringLiteral("提示"), Msg::Buttons::YesNo, Msg::Icon::Question) !=
            Msg::Answer::Yes)
            return;
        if (Voucher::saveNew(db, h, lines, user()) == Voucher::SaveResult::NumberTaken) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本收支单没有保存。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

std::pair<QString, QString> TShouzhi_Add::borrowNumber() {
    // Showing the window leads through showEvent to FormShow, which must have reserved the number
    // before RzEdit1 is read.
    showRestored(this);
    return {RzEdit1->text(), dateText(RzDateTimeEdit1->date())};
}

void TShouzhi_Add::closeEvent(QCloseEvent* e) {
    // Needed after a save as well, since ToolButton2Click has reserved the next number by then.
    ClearEmptyDan(Db::main(), Voucher::kTable, Voucher::kMarker, user());
    VoucherWindow::closeEvent(e);
}
