#pragma once
// The payment dialog: the totals of the cart, what the customer pays, the change, and the customer's
// password when prepaid money would pay part of the sale.
#include <QDialog>

#include "cashdesk/checkout.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Cash {

class TShowPrice : public QDialog {
    Q_OBJECT
public:
    TShowPrice();

    // Fills the boxes from the cart and shows the dialog.
    void open();
    void jisuanprice();       // the change
    // After every post of the cart: the totals follow the cart, the rounding option recomputes the
    // discount amount, what the customer pays stays as typed and the change follows.
    void cartPosted();
    // 原价总额 and 本次总额 from the cart as it is now and the discount amount in the box.
    void showTotals();
    // The discount amount in 优惠金额 (0 when the box holds no number or a typed negative one) and
    // the total it leaves: what a commit writes.
    double discountAmount() const;
    double total() const;
    // Empty when the discount amount may be written; else the message that refuses it.
    QString discountError() const;
    void FlatEdit25Change();  // a discount amount typed
    void RzBitBtn2Click();    // 确定
    void RzBitBtn1Click();    // 取消
    void RzBitBtn3Click();    // 确认密码
    void RzBitBtn4Click();
    void resetPrompt();

    Checkout::PasswordState passwordState = Checkout::PasswordState::None;
    QString customerDigest;  // the customer's password digest, never shown
    bool discountTyped = false;  // 优惠金额 holds what the cashier typed, not a computed amount

    QLineEdit *RzEdit2, *RzEdit1, *FlatEdit25, *kehuEdit1, *FlatEdit27;
    QPushButton *RzBitBtn2, *RzBitBtn1;
    QFrame* RzPanel2;
    QLabel* Label1;
    QLineEdit* Edit2;
    QPushButton *RzBitBtn3, *RzBitBtn4;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool confirming_ = false;
};

// The price and discount window of a cart line, created on first use.
TShowPrice& PriceForm();
}  // namespace Cash
