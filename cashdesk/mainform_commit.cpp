// The checkout window's commit of a sale (N18Click): the cart and the payment dialog to Checkout::commit.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/checkout.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/receipts.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"

namespace Cash {

double Tform1::customerBalance() const { return Label7->text().trimmed().toDouble(); }

namespace {
const QString kNotSaved = QStringLiteral("保存失败，本单没有保存，请重新结帐。");
// The cart stays: the next 结帐 first asks the server whether this one landed.
const QString kKeepCart = QStringLiteral("本单留在收银台上，请不要清空。等网络和数据库服务器恢复后再结帐一次：会先查明本单是否已经保存，"
                                         "不会重复销售。");
}  // namespace

// A commit whose answer was lost, asked of the server again. Landed: the sale is finished as any
// other. Unknown: the cashier is told the cart must wait. True only when it did not land.
bool Tform1::askPendingCommit() {
    const Checkout::Result r = Checkout::outcome(Db::main(), *pendingCommit_);
    switch (r) {
    case Checkout::Result::Ok:
        pendingCommit_.reset();
        Msg::info(QStringLiteral("本单已经保存，不用再结帐。"));
        finishSale(state_.HeldOrderLoading);
        break;
    case Checkout::Result::Failed: pendingCommit_.reset(); break;
    default: Msg::error(QStringLiteral("还连接不上数据库服务器，不知道本单是否已经保存。\n") + kKeepCart); break;
    }
    return r == Checkout::Result::Failed;
}

// True when the checkout may go on with this cart (no commit is pending); otherwise the cashier has
// been told what became of the pending one.
bool Tform1::settlePendingCommit() {
    if (!pendingCommit_) return true;
    if (askPendingCommit()) Msg::error(kNotSaved);
    return false;
}

bool Tform1::mayLeaveCart() { return !pendingCommit_ || askPendingCommit(); }

void Tform1::N18Click() {
    if (!settlePendingCommit()) return;
    TShowPrice& dialog = PriceForm();
    // The total is the cart's as it is now, never what the dialog showed when it opened.
    dialog.showTotals();
    dialog.jisuanprice();
    const double T = dialog.total();
    const double P = NumberInput::read(dialog.kehuEdit1->text()).value_or(0);
    // The customer's password guards prepaid money on every way into the commit.
    if (Checkout::confirm(customerBalance(), T, P, dialog.passwordState) == Checkout::Confirm::AskPassword) {
        if (!dialog.isVisible()) dialog.open();
        dialog.RzPanel2->show();
        dialog.Edit2->setFocus();
        return;
    }
    Checkout::Sale sale;
    sale.number = RzEdit1->text();
    sale.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    sale.customerName = Label12->text();
    sale.customerCode = FlatEdit1->text();
    sale.address = Label8->text();
    sale.phone = Label5->text();
    sale.contact = Label14->text();
    sale.priceType = JiaLabel->text();
    sale.balance = customerBalance();
    sale.salesman = FlatEdit3->currentText();
    sale.warehouse = FlatComboBox2->currentText();
    sale.account = edit1->currentText();
    sale.summary = FlatComboBox1->currentText();
    sale.uniformDiscount = RzEdit2->text();
    sale.paidText = dialog.kehuEdit1->text();
    sale.total = T;
    sale.discountAmount = dialog.discountAmount();
    sale.currentUser = state_.CurrentUser;
    sale.heldOrderLoading = state_.HeldOrderLoading;
    for (int row = 0; row < MemTableEh1->count(); ++row) sale.lines << MemTableEh1->rowMap(row);

    const Checkout::Check c = Checkout::check(sale, {state_.OptNoLossWarning, state_.OptQtyWarning});
    if (!c.error.isEmpty()) {
        Msg::info(c.error);
        return;
    }
    if (const QString bad = dialog.discountError(); !bad.isEmpty()) {
        Msg::info(bad);
        return;
    }
    // No payment row may land without the account that receives it.
    if (P != 0 && sale.account.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("收银台的付款方式，有错误。"));
        return;
    }
    const auto numberLost = [this] {
        Msg::info(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。"));
        // A held order whose header went away meanwhile: the cart gets a number of its own.
        state_.HeldOrderLoading = false;
        Makenewdanhao();
    };
    bool held = true;
    try {
        held = state_.HeldOrderLoading || Checkout::reservationHeld(Db::main(), sale.number);
    } catch (const DbError& e) {
        // The database cannot be reached (a server that went away): nothing was written.
        Msg::error(kNotSaved + QLatin1Char('\n') + e.message());
        return;
    }
    if (!held) {
        numberLost();
        return;
    }
    for (const QString& w : c.warnings) Msg::info(w);
    if (state_.HasDisplay && showOnDisplay) showOnDisplay(T);
    if (Label7->text().trimmed().isEmpty()) Label7->setText(QStringLiteral("0"));
    if (P < T &&
        !Msg::okCancel(QStringLiteral("提示：客户的付款金额不足，请确认，如果有预存余额将会从预存金额中扣除？。")))
        return;
    const QString change = dialog.FlatEdit27->text();
    StatusBar1[3]->setText(QStringLiteral("上次应找：") + change);
    StatusBar1[4]->setText(QStringLiteral("上次总额：") + dialog.RzEdit1->text());
    StatusBar1[5]->setText(QStringLiteral("上次件数：") + CartTable::plain(c.itemCount));
    if (!Msg::okCancel(QStringLiteral("客户名称：") + sale.customerName + QStringLiteral("，本次总额为：") +
                       dialog.RzEdit1->text() + QStringLiteral(" 应找：") + change + QStringLiteral(" ，确定吗?")))
        return;
    dialog.passwordState = Checkout::PasswordState::None;
    dialog.resetPrompt();
    QString why;
    PendingCommit pending;
    switch (Checkout::commit(Db::main(), sale, &why, &pending)) {
    case Checkout::Result::NumberLost: numberLost(); return;
    case Checkout::Result::Failed:
        Msg::error(kNotSaved + QLatin1Char('\n') + why);
        return;
    case Checkout::Result::Unknown:
        pendingCommit_ = pending;
        Msg::error(why + QLatin1Char('\n') + kKeepCart);
        return;
    case Checkout::Result::Ok: break;
    }
    finishSale(sale.heldOrderLoading);
}

void Tform1::finishSale(bool heldOrderLoading) {
    TShowPrice& dialog = PriceForm();
    if (heldOrderLoading && refreshHeldCount) refreshHeldCount();
    dialog.hide();
    const bool mayPrint = state_.hasRight(26) && printReceipt;
    if (!state_.OptPosNoPrinting && mayPrint &&
        (state_.OptAutoPrint || Msg::okCancel(QStringLiteral("操作完毕，是否打印小票吗？"))))
        printReceipt();
    FlatButton1Click();
}

}  // namespace Cash
