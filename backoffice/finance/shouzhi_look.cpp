/*
 * Shows one stored voucher at a time, locked until the user chooses to edit, and lets it be
 * changed, stepped past or copied. load takes the header from a row of the list and the lines from
 * the database, then locks the fields and shows the window, where FormShow renews the pick lists
 * around the loaded texts. The list window supplies moveList and listRow, through which step walks
 * the list and calls load again. After a saved change the window steps on to the next voucher.
 */
#include "backoffice/finance/shouzhi_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/voucherlines.h"
#include "backoffice/finance/voucherservice.h"
#include "common/db.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
QPointer<Tshouzhi_Look> g_window;
}

Tshouzhi_Look& shouzhi_Look() { return onceWindow(g_window); }
// moveList and listRow hold a pointer to the list window, so destroyFinanceWindows deletes this
// window before that one.
void destroyshouzhi_Look() { delete g_window.data(); }

Tshouzhi_Look::Tshouzhi_Look()
    : VoucherWindow({QStringLiteral("查看收支单"), QStringLiteral("费用备注"), QStringLiteral("保存修改(&S)"), false, false}) {
    // The flag is for display here: setLocked leaves this box out, so it stays disabled during
    // editing too.
    RzCheckBox1->setEnabled(false);
    // Blank amounts become 0; the account is not defaulted here.
    MemTableEh1->setPostHook([](MemTable& t, int row) {
        if (t.value(row, 1).isNull()) t.setValue(row, 1, 0.0);
        if (t.value(row, 2).isNull()) t.setValue(row, 2, 0.0);
    });
    ToolButton1 = tool("上  页", [this] { ToolButton1Click(); });
    ToolButton2 = tool("下  页", [this] { ToolButton2Click(); });
    ToolButton6 = tool("编  辑", [this] { ToolButton6Click(); });
    ToolButton8 = tool("添加一行", [this] { ToolButton8Click(); });
    ToolButton9 = tool("删  除", [this] { ToolButton9Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton10 = tool("转  入", [this] { ToolButton10Click(); });
    FlatButton2 = saveButton();
    connect(FlatButton2, &QPushButton::clicked, this, &Tshouzhi_Look::FlatButton2Click);
    setLocked(true);
}

void Tshouzhi_Look::load(const QVariantMap& row) {
    atEnd_ = 0;
    MemTableEh1->clear();
    RzCheckBox1->setChecked(DbValue::isSet(row.value(QStringLiteral("有效"))));
    // Keeps the ten characters of yyyy-MM-dd and drops a time that follows them, which the format
    // would not accept.
    RzDateTimeEdit1->setDate(QDate::fromString(row.value(QStringLiteral("日期")).toString().left(10), QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(row.value(QStringLiteral("单号")).toString());
    auto set = [](QComboBox* b, const QVariant& v) { b->setEditText(v.toString()); };
    set(FlatComboBox1, row.value(QStringLiteral("收支类别")));
    set(FlatComboBox2, row.value(QStringLiteral("经手人")));
    set(FlatComboBox6, row.value(QStringLiteral("附加说明")));
    set(FlatComboBox7, row.value(QStringLiteral("摘要")));
    set(FlatComboBox3, row.value(QStringLiteral("收支单位")));
    set(FlatComboBox4, row.value(QStringLiteral("使用人")));
    set(FlatComboBox5, row.value(QStringLiteral("仓库")));
    OperatorEdit->setText(row.value(QStringLiteral("操作员")).toString());
    // Locks again, since the voucher shown before may have been unlocked for editing.
    Button1Click();
    try {
        // loadLines returns its whole list before the first append, so a DbError leaves the table
        // empty; the window still opens with the header.
        for (const Voucher::Line& l : Voucher::loadLines(Db::main(), RzEdit1->text())) VoucherLines::append(*MemTableEh1, l);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取收支单明细出错。\n") + e.message());
    }
    showRestored(this);
}

void Tshouzhi_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tshouzhi_Look::FormShow() {
    const MainState& s = Form1().state();
    fillTemplates();
    DBGridEh1->setPickList(4, s.accounts.items);
    // The texts loaded stay; only the item lists change.
    auto items = [](QComboBox* b, const QStringList& l) {
        // clear would drop the text, and adding items to an empty box selects the first of them.
        // So the text is saved, the selection removed and the text put back; a 经手人 who is no
        // longer in the list still shows.
        const QString t = b->currentText();
        b->clear();
        b->addItems(l);
        b->setCurrentIndex(-1);
        b->setEditText(t);
    };
    items(FlatComboBox4, s.salesmen.items);
    items(FlatComboBox2, s.salesmen.items);
    DBGridEh1->restoreLayout(QStringLiteral("shouzhidan"));
    items(FlatComboBox1, pickList(QStringLiteral("收支单类别")));
    items(FlatComboBox3, pickList(QStringLiteral("收支单位")));
    // The same lists the entry window offers.
    DBGridEh1->setPickList(0, pickList(QStringLiteral("收支单费用名称")));
    DBGridEh1->setPickList(3, pickList(QStringLiteral("收支单费用备注")));
    items(FlatComboBox7, pickList(QStringLiteral("收支单摘要")));
    items(FlatComboBox6, pickList(QStringLiteral("收支单附加说明")));
}

// FlatComboBox5 and the save button are outside the lock; FlatButton2Click tests the permission
// itself.
void Tshouzhi_Look::setLocked(bool locked) {
    DBGridEh1->setReadOnly(locked);
    MemTableEh1->setReadOnly(locked);
    for (QWidget* w : {static_cast<QWidget*>(RzDateTimeEdit1), static_cast<QWidget*>(FlatComboBox1),
                       static_cast<QWidget*>(FlatComboBox2), static_cast<QWidget*>(FlatComboBox3),
                       static_cast<QWidget*>(FlatComboBox4), static_cast<QWidget*>(FlatComboBox6),
                       static_cast<QWidget*>(FlatComboBox7), static_cast<QWidget*>(ToolButton8),
                       static_cast<QWidget*>(ToolButton9)})
        w->setEnabled(!locked);
}

void Tshouzhi_Look::Button1Click() { setLocked(true); }

void Tshouzhi_Look::ToolButton6Click() {
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    setLocked(false);
}

void Tshouzhi_Look::ToolButton8Click() {
    const int r = MemTableEh1->append();
    // Posting runs the hook set in the constructor: both amounts become 0, while the account stays
    // blank for the user to pick.
    MemTableEh1->post(r);
    DBGridEh1->setCurrentRow(r);
}

void Tshouzhi_Look::ToolButton9Click() { removeCurrentLine(); }

void Tshouzhi_Look::FlatButton2Click() {
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    postLines();
    const QList<Voucher::Line> lines = VoucherLines::read(*MemTableEh1);
    const Voucher::Header h = header();  // resave keeps the stored 仓库
    Voucher::Check c = Voucher::checkHeader(h, lines);
    Voucher::Totals t;
    // The lines are checked only once the header has passed, so c holds the first failure. The
    // totals for the question below are filled in here.
    if (c == Voucher::Check::Ok) c = Voucher::checkLines(lines, true, &t);
    if (c != Voucher::Check::Ok) {
        Msg::info(Voucher::text(c));
        return;
    }
    if (Msg::ask(Voucher::question(t), QStringLiteral("提示"), Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Voucher::resave(Db::main(), h, lines, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

// The first step past an end reloads the row it stays on; further steps that way do nothing. On
// the last row step(1) gets false from moveList, reloads and leaves atEnd_ at 1. Another step(1)
// returns early, while step(-1) gets through and, if there is a row before, sets atEnd_ back to 0.
void Tshouzhi_Look::step(int by) {
    if (!moveList || !listRow) return;
    if (atEnd_ == by) return;  // already stayed on that end once
    const bool moved = moveList(by);
    load(listRow());
    // Must follow load, which resets atEnd_ to 0.
    atEnd_ = moved ? 0 : by;
}

void Tshouzhi_Look::ToolButton1Click() { step(-1); }
void Tshouzhi_Look::ToolButton2Click() { step(1); }

void Tshouzhi_Look::ToolButton10Click() {
    if (MemTableEh1->isEmpty()) return;
    TShouzhi_Add& a = Shouzhi_Add();
    // Shown before the copying, because FormShow fills the boxes with defaults and would overwrite
    // texts set earlier. Number and date are not copied, so the entry window keeps its own.
    showRestored(&a);
    a.FlatComboBox1->setEditText(FlatComboBox1->currentText());
    a.FlatComboBox2->setEditText(FlatComboBox2->currentText());
    a.FlatComboBox4->setEditText(FlatComboBox4->currentText());
    a.FlatComboBox3->setEditText(FlatComboBox3->currentText());
    a.FlatComboBox5->setEditText(FlatComboBox5->currentText());
    a.FlatComboBox6->setEditText(FlatComboBox6->currentText());
    a.FlatComboBox7->setEditText(FlatComboBox7->currentText());
    // The lines go in after those the entry window already holds.
    for (const Voucher::Line& l : VoucherLines::read(*MemTableEh1)) VoucherLines::append(*a.MemTableEh1, l);
}
