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
    void FlatEdit25Change();  // a discount amount typed
    void RzBitBtn2Click();    // 确定
    void RzBitBtn1Click();    // 取消
    void RzBitBtn3Click();    // 确认密码
    void RzBitBtn4Click();
    void resetPrompt();

    Checkout::PasswordState passwordState = Checkout::PasswordState::None;
    QString customerDigest;  // the customer's password digest, never shown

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

}  // namespace Cash
