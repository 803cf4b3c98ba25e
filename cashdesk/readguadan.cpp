/*
 * Lists the held orders and moves the chosen one into the checkout window, or deletes one or all
 * of them. The caller sets ListStatement and ListParams first; FormShow then runs them, and
 * activating the window runs them again. Loading empties the cart, fetches the order through
 * HeldOrders, copies the header and then the lines, and closes the window. Deleting goes through
 * ClearGuadan and closes it too. The checkout's HeldOrderLoading flag together with the number in
 * RzEdit1 tells which held order the cart belongs to.
 */
#include "cashdesk/readguadan.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "cashdesk/cart.h"
#include "cashdesk/guadan.h"
#include "cashdesk/mainform.h"
#include "cashdesk/selectkehu.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {

namespace {
// A QPointer becomes null by itself when the window is destroyed, so no stale pointer stays
// behind.
QPointer<TReadGuaDan> g_readGuaDan;
}
TReadGuaDan& ReadGuaDanForm() { return onceWindow(g_readGuaDan); }

TReadGuaDan::TReadGuaDan() {
    setWindowTitle(QStringLiteral("请选择历史挂单"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    ADOQuery1 = new MemTable(this);
    DBGridEh1 = new DataGrid;
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(DBGridEh1, 1);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("读取所选挂单(&A)"));
    RzBitBtn1 = new QPushButton(QStringLiteral("删除所选挂单&D)"));
    FlatButton2 = new QPushButton(QStringLiteral("清空全部挂单(&S)"));
    FlatButton1 = new QPushButton(QStringLiteral("关闭(&C)"));
    for (QPushButton* b : {SpeedButton1, RzBitBtn1, FlatButton2, FlatButton1}) {
        // Buttons in a QDialog are auto-default, and Enter would click one of them. Switched off,
        // Enter reaches keyPressEvent, where it loads the selected order.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &TReadGuaDan::SpeedButton1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TReadGuaDan::RzBitBtn1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TReadGuaDan::FlatButton2Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TReadGuaDan::FlatButton1Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TReadGuaDan::DBGridEh1DblClick);
    WindowFit::fit(this, 720, 420);
}

// Returns false once the error has been told, so that FormActivate leaves the selection alone.
bool TReadGuaDan::query() {
    try {
        QSqlQuery q = Db::main().exec(ListStatement, ListParams);
        ADOQuery1->loadQuery(q);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取挂单列表出错。\n") + e.message());
        return false;
    }
    DBGridEh1->resetColumns();
    // Hidden again after every load, as the columns have just been reset. A field the statement
    // does not deliver has a negative index and is skipped.
    for (const char* hidden : {"仓库", "附加说明"}) {
        const int c = ADOQuery1->fieldIndex(QString::fromUtf8(hidden));
        if (c >= 0) DBGridEh1->setColumnVisible(c, false);
    }
    // Selecting the first row lets Enter load an order straight away.
    if (ADOQuery1->count() > 0) DBGridEh1->setCurrentRow(0);
    return true;
}

void TReadGuaDan::closeQuery() { ADOQuery1->reset(); }

void TReadGuaDan::FormShow() {
    // Centre minus half the window: 720 by 420 on a free area of 1920 by 1040 starts at 600, 310.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    query();
    DBGridEh1->view()->setFocus();
}

void TReadGuaDan::FormActivate() {
    // Another desk of the same cashier may have changed the list meanwhile.
    const int row = DBGridEh1->currentRow();
    // The current row had to be read before this call, since query selects row 0. It is put back
    // by position, not by order number, and dropped when the list has become shorter than that.
    if (!query()) return;
    if (row >= 0 && row < ADOQuery1->count()) DBGridEh1->setCurrentRow(row);
}

bool TReadGuaDan::event(QEvent* e) {
    // Until the caller has set a statement there is nothing to run. Coming back from a message box
    // can activate the window as well, and then reloads the list.
    if (e->type() == QEvent::WindowActivate && !ListStatement.isEmpty()) FormActivate();
    return QDialog::event(e);
}

void TReadGuaDan::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SpeedButton1Click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The grid's row is translated to the table's row, so the number belongs to the row the cashier
// sees selected.
QString TReadGuaDan::selectedNumber() const {
    const int row = DBGridEh1->currentRow();
    if (row < 0) return {};
    return ADOQuery1->value(DBGridEh1->sourceRow(row), QStringLiteral("单号")).toString();
}

void TReadGuaDan::DBGridEh1DblClick() { SpeedButton1Click(); }

void TReadGuaDan::SpeedButton1Click() {
    const QString number = selectedNumber();
    if (number.isEmpty()) return;
    Tform1& main = CheckoutForm();
    // Asked before anything changes: a refusal leaves both the cart and this window as they were.
    if (!main.mayLeaveCart()) return;
    // The cart is cleared before the load, so an order that is gone or fails to load leaves it
    // cleared and this window open. RzEdit1 is read for the load after this step.
    main.FlatButton1Click();
    HeldOrders::Loaded order;
    QString why;
    switch (HeldOrders::load(Db::main(), number, main.state().CurrentUser, main.RzEdit1->text(), &order, &why)) {
    case HeldOrders::LoadResult::Gone:
        Msg::info(QStringLiteral("所选挂单已不存在，请刷新。"));
        query();
        return;
    case HeldOrders::LoadResult::Failed:
        Msg::error(QStringLiteral("读取挂单出错，挂单没有读取。\n") + why);
        return;
    case HeldOrders::LoadResult::Ok: break;
    }
    const Row& h = order.header;
    const auto head = [&h](const char* c) { return h.value(QString::fromUtf8(c)).toString(); };
    // Customer and salesman come from the first line when there is one, and from the header
    // otherwise. For an order whose header and first line name different salesmen, the line's is
    // shown.
    const bool hasLines = !order.lines.isEmpty();
    const QString code = hasLines ? order.lines.first().value(QStringLiteral("客户编号")).toString() : head("客户编号");
    const QString salesman = hasLines ? order.lines.first().value(QStringLiteral("销售员")).toString() : head("业务员");
    // The panel shows the order's own customer until the cashier picks one in the search window.
    main.FlatEdit1->setText(code);
    main.Label12->setText(head("客户名称"));
    main.Label8->setText(head("客户地址"));
    main.Label5->setText(head("联系方式"));
    main.Label14->setText(head("客户联系人"));
    // Runs once the customer's code and labels are in place.
    loadmember(main);
    main.FlatEdit3->setEditText(salesman);
    main.RzEdit1->setText(number);
    // Set together with the order's number in RzEdit1: RzBitBtn1Click compares both to find out
    // whether the order being deleted is the one in the cart.
    main.state().HeldOrderLoading = true;
    main.FlatComboBox2->setEditText(head("仓库"));
    main.edit1->setEditText(head("收款账户"));
    main.FlatComboBox4->setEditText(head("附加说明"));
    main.FlatComboBox1->setEditText(head("摘要"));
    if (!hasLines) Msg::info(QStringLiteral("该挂单里面没有商品列表信息，继续读取。"));
    for (const Row& line : order.lines) main.MemTableEh1->addLine(HeldOrders::cartLine(line));
    // Called once after the last line, not for every line added.
    main.cartChanged();
    loadGuadanNumber(main);
    main.BarcodeTag = 0;
    close();
}

bool TReadGuaDan::ClearGuadan(const QStringList& numbers, bool all) {
    QString why;
    if (!HeldOrders::remove(Db::main(), numbers, CheckoutForm().state().CurrentUser, all, &why)) {
        Msg::error(QStringLiteral("删除挂单出错，挂单没有删除。\n") + why);
        return false;
    }
    return true;
}

void TReadGuaDan::RzBitBtn1Click() {
    const QString number = selectedNumber();
    if (number.isEmpty()) return;
    Tform1& main = CheckoutForm();
    // The question about the cart comes up just when the cart holds this very order; any other
    // order is deleted without it.
    if (main.state().HeldOrderLoading && main.RzEdit1->text() == number && !main.mayLeaveCart()) return;
    if (!ClearGuadan({number})) return;
    // The cart held this order: without its header a commit would write lines of no document.
    if (main.state().HeldOrderLoading && main.RzEdit1->text() == number) main.FlatButton1Click();
    Msg::info(QStringLiteral("所选挂单已删除，请刷新。"));
    // The list is emptied before closing; the next FormShow runs the statement again.
    closeQuery();
    close();
    loadGuadanNumber(main);
}

void TReadGuaDan::FlatButton2Click() {
    if (!Msg::yes(QStringLiteral("确认清空列表中全部的挂单记录吗？"))) return;
    QStringList numbers;
    // Reads the table itself, not the grid, so the rows need no translation. The numbers sent are
    // those in the list after the question has been answered.
    for (int row = 0; row < ADOQuery1->count(); ++row)
        numbers << ADOQuery1->value(row, QStringLiteral("单号")).toString();
    if (!ClearGuadan(numbers, true)) return;
    Tform1& main = CheckoutForm();
    // A cart loaded from one of them keeps its lines and gets a new number at the commit.
    main.state().HeldOrderLoading = false;
    Msg::info(QStringLiteral("清空操作已完成！"));
    closeQuery();
    close();
    loadGuadanNumber(main);
}

void TReadGuaDan::FlatButton1Click() { close(); }

}  // namespace Cash
