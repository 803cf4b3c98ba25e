#pragma once
// The screen lock: the checkout window (and the cash desk's windows that can change the cart) take
// no input until the logged-in cashier types the login password again into Tjiesuo.
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Cash {
class Tform1;

class Tjiesuo : public QDialog {
    Q_OBJECT
public:
    explicit Tjiesuo(Tform1& main);

    QLabel* Label1;
    QLineEdit* Edit2;
    QPushButton* RzBitBtn2;
    int Tag = 0;  // 1: the window may be closed (the last password typed was right)

    void RzBitBtn2Click();
    void Edit2KeyPress();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    Tform1& main_;
};

// Fills the checkout window's lock hook and makes Esc bring up the unlock window while locked.
void installScreenLock(Tform1& main);
// Locks the checkout window (Alt+L / Alt+K / "锁屏(主界面锁定)").
void N19Click(Tform1& main);
// Unlocks: the caller has checked the password.
void unlockScreen(Tform1& main);
// The unlock window over the checkout window, created on first use.
Tjiesuo& JiesuoForm();
// The windows besides the checkout window that are open and can change the cart (the lock covers them).
QList<QWidget*> cartWindows();
}  // namespace Cash
