/*
 * Drives the till's screen lock through key events: Alt+L locks the checkout, Escape brings up the
 * unlock window, and Return in its password field tries what was typed. Tests go through start(),
 * lock(), showUnlock() and type() in that order, each helper leaving the windows as the next one
 * needs them. The accessor functions give helpers and tests the same windows, so the lock is read
 * from the checkout's own state.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/jiesuo.h"
#include "cashdesk/selectpro.h"
#include "shop.h"

using Cash::CheckoutForm;
using Cash::JiesuoForm;

namespace {

class LockTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        // Its variant as an older file holds it: blank parts null.
        Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                      {{.colour = {}, .size = {}, .barcode = "6901001", .batch = {}, .warehouse = "总店", .qty = 10,
                        .cost = {}}});
    }
    // Leaves the checkout active with one line in the cart. It checks with EXPECT because gtest's
    // ASSERT needs a void function, so after a failed login the test still runs on.
    Cash::Tform1& start(const QString& name = QStringLiteral("小王"), const QString& password = QStringLiteral("123")) {
        EXPECT_TRUE(login(name, password));
        Cash::Tform1& f = CheckoutForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.RzButtonEdit2->setText(QStringLiteral("6901001"));
        f.SpeedButton2Click();
        f.RzButtonEdit2->setFocus();
        return f;
    }
    void lock(Cash::Tform1& f) {
        QTest::keyClick(&f, Qt::Key_L, Qt::AltModifier);
        ASSERT_TRUE(f.state().ScreenLocked);
    }
    void showUnlock(Cash::Tform1& f) {
        QTest::keyClick(&f, Qt::Key_Escape);
        ASSERT_TRUE(JiesuoForm().isVisible());
    }
    // Replaces the whole field, so nothing of an earlier try is left in front of the new one.
    void type(const QString& password) {
        JiesuoForm().Edit2->setText(password);
        QTest::keyClick(JiesuoForm().Edit2, Qt::Key_Return);
    }
    int logRows(const QString& text) {
        return db().scalar("select count(*) from 日志表 where 操作=:t", {{"t", text}}).toInt();
    }
};

}  // namespace

TEST_F(LockTest, LockedWindowTakesNoKeysUntilTheLoginPassword) {
    Cash::Tform1& f = start();
    // Noted before the lock hides it: unlocking must bring back this number, not a new one.
    const QString number = f.RzEdit1->text();
    ASSERT_FALSE(number.isEmpty());
    lock(f);
    EXPECT_EQ(f.RzLabel5->text(), QStringLiteral("已锁(按ESC解锁)"));
    EXPECT_FALSE(f.RzEdit1->isVisible());
    f.grab();

    QTest::keyClick(&f, Qt::Key_F11);  // would empty the cart
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(f.MemTableEh1->count(), 1);
    f.close();  // the program does not end while locked
    EXPECT_TRUE(f.isVisible());

    showUnlock(f);
    // "12" is the start of the right password "123", so a partial match must not unlock. Each of
    // the three tries is logged, and the right one still works after them.
    for (int i = 0; i < 3; ++i) type(QStringLiteral("12"));
    EXPECT_EQ(logRows(QStringLiteral("收银台解锁，密码错误")), 3);
    EXPECT_TRUE(msg->saw(QStringLiteral("密码错误，请重新输入。")));
    EXPECT_TRUE(f.state().ScreenLocked);

    JiesuoForm().close();  // refused before a right password
    EXPECT_TRUE(msg->saw(QStringLiteral("请输入密码！")));
    EXPECT_TRUE(JiesuoForm().isVisible());

    type(QStringLiteral("123"));
    EXPECT_FALSE(f.state().ScreenLocked);
    EXPECT_FALSE(JiesuoForm().isVisible());
    EXPECT_TRUE(JiesuoForm().Edit2->text().isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("收银台解锁，密码正确")), 1);
    EXPECT_EQ(f.RzLabel5->text(), QStringLiteral("单号："));
    EXPECT_TRUE(f.RzEdit1->isVisible());
    EXPECT_EQ(f.RzEdit1->text(), number);

    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // The key ignored under the lock now empties the cart, which shows that the lock held it back
    // before.
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_EQ(f.MemTableEh1->count(), 0);
}

// A right password given for the first lock still lets the window close during the second. Closing
// must only hide it, and Escape must bring it back, or the till could not be unlocked.
TEST_F(LockTest, ClosingTheUnlockWindowAfterARelockLeavesTheLock) {
    Cash::Tform1& f = start();
    lock(f);
    showUnlock(f);
    type(QStringLiteral("123"));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    lock(f);
    showUnlock(f);
    JiesuoForm().close();  // allowed: the last password was right
    EXPECT_FALSE(JiesuoForm().isVisible());
    EXPECT_TRUE(f.state().ScreenLocked);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    showUnlock(f);
}

TEST_F(LockTest, OpenPickerIsLockedToo) {
    Cash::Tform1& f = start();
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    picker.show();
    // Showing the picker may take the activation, and the lock key is meant for the checkout.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    lock(f);
    EXPECT_FALSE(picker.isEnabled());
    showUnlock(f);
    type(QStringLiteral("123"));
    EXPECT_TRUE(picker.isEnabled());
}

// An empty password is no master key: it fits here because this user logged in with one, while "x"
// is refused.
TEST_F(LockTest, EmptyPasswordUnlocksOnlyAnEmptyLogin) {
    addCashier(QStringLiteral("小李"), QString(), QStringLiteral("03"));
    Cash::Tform1& f = start(QStringLiteral("小李"), QString());
    lock(f);
    showUnlock(f);
    type(QStringLiteral("x"));
    EXPECT_TRUE(f.state().ScreenLocked);
    type(QString());
    EXPECT_FALSE(f.state().ScreenLocked);
}
