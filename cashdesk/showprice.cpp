/*
 * Runs the payment dialog, keeping cart totals, discount, payment and change consistent while the
 * cashier types. Totals are computed by the cart from the discount box, and the change is derived
 * from the payment box and the displayed total, so totals have to be refreshed before the change.
 * Confirming either hands over to the checkout window or opens the password panel, whose success
 * leads back into the same confirmation. The discountTyped flag, shared by the discount methods,
 * separates a typed amount from a computed one.
 */
#include "cashdesk/showprice.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "common/md5.h"
#include "platform/ui/windowfit.h"
#include "platform/numberinput.h"
#include "platform/windowlife.h"

namespace Cash {

namespace {
const QString kPrompt = QStringLiteral("提示：客户有预存余额，请输入客户密码");
// Text that cannot be read as a number counts as 0.
double number(const QLineEdit* e) { return NumberInput::read(e->text()).value_or(0); }
}  // namespace

namespace {
QPointer<TShowPrice> g_price;
}
TShowPrice& PriceForm() { return onceWindow(g_price); }

TShowPrice::TShowPrice() {
    setWindowTitle(QStringLiteral("请确认"));
    WindowFit::keepInside(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    RzEdit2 = new QLineEdit;
    RzEdit1 = new QLineEdit;
    FlatEdit25 = new QLineEdit;
    kehuEdit1 = new QLineEdit;
    FlatEdit27 = new QLineEdit;
    for (QLineEdit* ro : {RzEdit2, RzEdit1, FlatEdit27}) ro->setReadOnly(true);
    // This filters characters only: no minus sign can be typed, but a text such as 1..2 passes, so
    // the value still has to be parsed by number().
    kehuEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), kehuEdit1));
    form->addRow(QStringLiteral("原价总额："), RzEdit2);
    form->addRow(QStringLiteral("本次总额："), RzEdit1);
    form->addRow(QStringLiteral("优惠金额："), FlatEdit25);
    form->addRow(QStringLiteral("客户支付："), kehuEdit1);
    form->addRow(QStringLiteral("应找金额："), FlatEdit27);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    RzBitBtn2 = new QPushButton(QStringLiteral("确定(Enter)"));
    RzBitBtn1 = new QPushButton(QStringLiteral("取消(Esc)"));
    buttons->addWidget(RzBitBtn2);
    buttons->addWidget(RzBitBtn1);
    v->addLayout(buttons);
    RzPanel2 = new QFrame;
    auto* pv = new QVBoxLayout(RzPanel2);
    Label1 = new QLabel(kPrompt);
    Edit2 = new QLineEdit;
    Edit2->setEchoMode(QLineEdit::Password);
    auto* pw = new QHBoxLayout;
    pw->addWidget(new QLabel(QStringLiteral("密 码：")));
    pw->addWidget(Edit2);
    RzBitBtn3 = new QPushButton(QStringLiteral("确认密码"));
    RzBitBtn4 = new QPushButton(QStringLiteral("取消"));
    pw->addWidget(RzBitBtn3);
    pw->addWidget(RzBitBtn4);
    pv->addWidget(Label1);
    pv->addLayout(pw);
    RzPanel2->hide();
    v->addWidget(RzPanel2);
    v->addWidget(new QLabel(QStringLiteral("提示：请在输入框按回车键确认，按上下键换焦点。按ESC键关闭本窗口。")));
    connect(RzBitBtn2, &QPushButton::clicked, this, &TShowPrice::RzBitBtn2Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TShowPrice::RzBitBtn1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TShowPrice::RzBitBtn3Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TShowPrice::RzBitBtn4Click);
    // textEdited fires for the user's typing but not for setText. That lets the code fill these
    // boxes without marking the discount as typed or resetting the payment.
    connect(kehuEdit1, &QLineEdit::textEdited, this, &TShowPrice::jisuanprice);
    connect(FlatEdit25, &QLineEdit::textEdited, this, &TShowPrice::FlatEdit25Change);
    for (QLineEdit* e : {kehuEdit1, FlatEdit25, Edit2}) e->installEventFilter(this);
}

// cartPosted must come first, because the payment box is prefilled from the total it refreshes.
// Payment then equals total, hence the change of 0. Without right 39 the discount box can be
// neither edited nor focused.
void TShowPrice::open() {
    Tform1& main = CheckoutForm();
    cartPosted();
    kehuEdit1->setText(RzEdit1->text());
    FlatEdit27->setText(QStringLiteral("0"));
    FlatEdit25->setReadOnly(!main.state().hasRight(39));
    FlatEdit25->setEnabled(main.state().hasRight(39));
    RzPanel2->hide();
    show();
    raise();
    kehuEdit1->setFocus();
    kehuEdit1->selectAll();
}

void TShowPrice::cartPosted() {
    const CartTable& cart = *CheckoutForm().MemTableEh1;
    if (FlatEdit25->text().trimmed().isEmpty()) FlatEdit25->setText(QStringLiteral("0"));
    // With the rounding option on, the computed amount replaces whatever was typed. The flag is
    // cleared before showTotals, since discountAmount would otherwise treat a negative rounding
    // amount as 0.
    if (cart.rules.roundTotal) {
        FlatEdit25->setText(CartTable::plain(cart.totals().discountAmount));
        discountTyped = false;
    }
    showTotals();
    if (kehuEdit1->text().trimmed().isEmpty()) kehuEdit1->setText(QStringLiteral("0"));
    if (isVisible()) jisuanprice();
}

// The sign matters only for typed amounts: -0.3 left by rounding is returned as -0.3, while a
// typed -0.3 yields 0.
double TShowPrice::discountAmount() const {
    const auto amount = NumberInput::read(FlatEdit25->text());
    if (!amount || (discountTyped && *amount < 0)) return 0;
    return *amount;
}

double TShowPrice::total() const { return CheckoutForm().MemTableEh1->withDiscount(discountAmount()).total; }

QString TShowPrice::discountError() const {
    const QString text = FlatEdit25->text().trimmed();
    if (text.isEmpty()) return {};
    const auto amount = NumberInput::read(text);
    if (!amount) return QStringLiteral("优惠金额只能为数字!");
    // The rounding option may leave a negative amount; one typed by hand would raise the price.
    if (discountTyped && *amount < 0) return QStringLiteral("优惠金额不能小于0!");
    return {};
}

void TShowPrice::showTotals() {
    const CartTable::Totals t = CheckoutForm().MemTableEh1->withDiscount(discountAmount());
    RzEdit2->setText(CartTable::plain(t.original));
    RzEdit1->setText(CartTable::plain(t.total));
}

// Paying 100 on a total of 87.5 shows 12.5, and paying less than the total shows a negative
// change. An empty payment box leaves the last change standing, so the display does not jump while
// the cashier retypes.
void TShowPrice::jisuanprice() {
    if (kehuEdit1->text().trimmed().isEmpty()) return;
    FlatEdit27->setText(CartTable::plain(CartTable::round(number(kehuEdit1), 2) - number(RzEdit1)));
}

// The flag is set even when the text is then rejected, because discountError relies on it to
// refuse a negative amount. Unreadable or negative input leaves the totals as they were; a valid
// one also overwrites the payment with the new total.
void TShowPrice::FlatEdit25Change() {
    discountTyped = true;
    const auto amount = NumberInput::read(FlatEdit25->text());
    if (!amount || *amount < 0) return;
    showTotals();
    kehuEdit1->setText(RzEdit1->text());
    FlatEdit27->setText(QStringLiteral("0"));
}

void TShowPrice::resetPrompt() { Label1->setText(kPrompt); }

// total() is computed from the cart again here instead of being read from the box. When a password
// is needed, the method ends with the panel open, and RzBitBtn3Click calls it again later; the
// guard has to be released by then, or that second call would do nothing.
void TShowPrice::RzBitBtn2Click() {
    if (confirming_) return;  // a second Enter while it runs
    confirming_ = true;
    Tform1& main = CheckoutForm();
    showTotals();
    const Checkout::Confirm c = Checkout::confirm(main.customerBalance(), total(), number(kehuEdit1), passwordState);
    if (c == Checkout::Confirm::AskPassword) {
        RzPanel2->show();
        Edit2->setFocus();
    } else {
        main.N18Click();
    }
    confirming_ = false;
}

void TShowPrice::RzBitBtn1Click() { hide(); }

// The state is stored before confirming again, as Checkout::confirm reads it. The comparison is
// case-sensitive, so customerDigest needs the same letter case as Md5Hex returns. After a wrong
// password the panel stays open for another try.
void TShowPrice::RzBitBtn3Click() {
    if (Md5Hex(Edit2->text()) == customerDigest) {
        passwordState = Checkout::PasswordState::Correct;
        Label1->setText(QStringLiteral("密码正确"));
        RzPanel2->hide();
        RzBitBtn2Click();
    } else {
        passwordState = Checkout::PasswordState::Wrong;
        Label1->setText(QStringLiteral("密码错误"));
    }
}

void TShowPrice::RzBitBtn4Click() {
    resetPrompt();
    RzPanel2->hide();
}

// Returning true keeps Enter from travelling on to QDialog, which would click its default button
// in addition to the action taken here. Up and Down move between the discount and payment boxes.
bool TShowPrice::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (o == kehuEdit1 && enter) {
            RzBitBtn2Click();
            return true;
        }
        if (o == kehuEdit1 && key == Qt::Key_Up) {
            FlatEdit25->setFocus();
            return true;
        }
        if (o == FlatEdit25 && (enter || key == Qt::Key_Down)) {
            kehuEdit1->setFocus();
            return true;
        }
        if (o == Edit2 && enter) {
            RzBitBtn3Click();
            return true;
        }
    }
    // The change is brought up to date when the discount box loses focus. The event is still
    // passed on, because the line edit needs it for its own focus handling.
    if (o == FlatEdit25 && e->type() == QEvent::FocusOut) jisuanprice();
    return QDialog::eventFilter(o, e);
}

}  // namespace Cash
