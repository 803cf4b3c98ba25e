/*
 * Drives the checkout window with simulated key presses and mouse clicks, then looks at the cart,
 * the panels, the recorded messages and the log to see what each did. Every test calls start(),
 * which stores the clerk's rights, logs in and scans one product, so a cart with one line is the
 * common starting point. The windows come from global accessor functions, so a test hides what it
 * opened before it checks for it again. Rights are a string of 100 characters counted from zero in
 * code, so permission 40 is index 39.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/showprice.h"
#include "cashdesk/tableboard.h"
#include "platform/ui/grid.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

class KeysTest : public CashTest {
protected:
    // The four prices all differ, so a shown 9 can only be the retail price. The stock of 10
    // covers the largest quantity the tests put in the cart, which is 3.
    void SetUp() override {
        CashTest::SetUp();
        // Its variant as an older file holds it: blank parts null.
        Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                      {{.colour = {}, .size = {}, .barcode = "6901001", .batch = {}, .warehouse = "总店", .qty = 10,
                        .cost = {}}});
    }
    // The rights are written first, so they are in place when the clerk logs in. It returns void
    // because the ASSERT macros leave a function with a plain return.
    void start(const QString& rights = QString(100, QLatin1Char('1'))) {
        db().exec("update 员工资料表 set 权限=:r where 姓名='小王'", {{"r", rights}});
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        Cash::Tform1& f = CheckoutForm();
        // Qt gives keyboard focus only to widgets of an active window, so activation is awaited
        // before the focus is set.
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.RzButtonEdit2->setText(QStringLiteral("6901001"));
        f.SpeedButton2Click();
        f.RzButtonEdit2->setFocus();
    }
    int lines() { return CheckoutForm().MemTableEh1->count(); }
};

}  // namespace

TEST_F(KeysTest, F11ClearsAtOnceAndEndAsksFirst) {
    start();
    msg->answer(Msg::Answer::Cancel);
    QTest::keyClick(&CheckoutForm(), Qt::Key_End);
    EXPECT_TRUE(msg->saw(QStringLiteral("确认清空此单吗?")));
    EXPECT_EQ(lines(), 1);
    // Forgets the question asked for End, so the empty list at the close proves that F11 asked
    // nothing.
    msg->clear();
    QTest::keyClick(&CheckoutForm(), Qt::Key_F11);
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(KeysTest, DeleteWhileTypingInTheBarcodeBoxDeletesTheLine) {
    start();
    // With text in the box Delete could be taken as an editing key; the cart line must go all the
    // same.
    QTest::keyClicks(CheckoutForm().RzButtonEdit2, QStringLiteral("69"));
    QTest::keyClick(CheckoutForm().RzButtonEdit2, Qt::Key_Delete);
    EXPECT_EQ(lines(), 0);
}

TEST_F(KeysTest, HelpLabelsAndTheMenuRunTheKeysActions) {
    start();
    Cash::Tform1& f = CheckoutForm();
    QLabel* checkout = nullptr;
    for (QLabel* l : f.HelpPanel1->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("结    帐：")) checkout = l;
    ASSERT_NE(checkout, nullptr);
    QTest::mouseClick(checkout, Qt::LeftButton);
    EXPECT_TRUE(Cash::PriceForm().isVisible());
    Cash::PriceForm().hide();

    QStringList captions;
    QAction* hidden = nullptr;
    for (QAction* a : f.MiniMenu->actions()) {
        captions << a->text();
        if (a->text() == QStringLiteral("直接确认交易(隐藏)")) hidden = a;
    }
    ASSERT_NE(hidden, nullptr);
    // actions() returns invisible entries too, so being in the menu and being shown are two
    // separate checks.
    EXPECT_FALSE(hidden->isVisible());
    // Only presence is compared, so order and further entries don't matter, but the spaces inside
    // the Alt captions do.
    for (const char* c : {"【确 定 结 帐】", "增加1数量(+键)", "减少1数量(F9键)", "删除所选商品(Delete)", "锁屏(主界面锁定)",
                          "下班交接", "新增客户", "打印预览", "直接打印小票", "更改打印格式文件", "打印方式开钱箱(Home键)",
                          "更改界面风格", "全部使用单价       Alt+1", "全部使用批发价     Alt+2", "全部使用会员价     Alt+3",
                          "查看商品图片", "取消"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    // trigger() runs the action without opening the menu. The scanned line had quantity 1, so one
    // step up gives 2.
    for (QAction* a : f.MiniMenu->actions())
        if (a->text() == QStringLiteral("增加1数量(+键)")) a->trigger();
    EXPECT_DOUBLE_EQ(f.MemTableEh1->value(0, "shuliang").toDouble(), 2);

    // Keys of the parts that come later run their hooks once those are filled.
    int held = 0;
    f.holdOrder = [&held] { ++held; };
    QTest::keyClick(&f, Qt::Key_F7);
    QTest::keyClick(&f, Qt::Key_Insert);
    EXPECT_EQ(held, 2);
    EXPECT_FALSE(f.grab().isNull());
}

TEST_F(KeysTest, PricesAndQuantitiesAreTypedOnlyWithPermission40) {
    QString rights(100, QLatin1Char('1'));
    rights[39] = QLatin1Char('0');
    start(rights);
    Cash::Tform1& f = CheckoutForm();
    const int price = f.MemTableEh1->fieldIndex("shijia"), qty = f.MemTableEh1->fieldIndex("shuliang");
    // Asks the grid's model for the flags of row 0, the line start() scanned, which is where the
    // view itself learns whether a cell may be edited.
    const auto editable = [&f](int column) {
        return bool(f.DBGridEh1->view()->model()->flags(f.DBGridEh1->view()->model()->index(0, column)) &
                    Qt::ItemIsEditable);
    };
    EXPECT_FALSE(editable(price));
    EXPECT_FALSE(editable(qty));
    EXPECT_FALSE(f.RzEdit2->isEnabled());
}

TEST_F(KeysTest, WithPermission40ButNoPriceEditingOptionTheUniformDiscountStaysOff) {
    // With all 100 rights granted both columns open for typing, yet the discount box stays
    // disabled: the permission alone isn't enough for it.
    start();
    Cash::Tform1& f = CheckoutForm();
    const auto editable = [&f](const char* field) {
        const int c = f.MemTableEh1->fieldIndex(field);
        return bool(f.DBGridEh1->view()->model()->flags(f.DBGridEh1->view()->model()->index(0, c)) & Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editable("shijia"));
    EXPECT_TRUE(editable("shuliang"));
    EXPECT_FALSE(f.RzEdit2->isEnabled());
}

TEST_F(KeysTest, WithoutPermission26TheMenuCannotPrint) {
    QString rights(100, QLatin1Char('1'));
    // Index 25 is permission 26. The menu test above checks that both captions exist, so this loop
    // only looks at their state.
    rights[25] = QLatin1Char('0');
    start(rights);
    for (QAction* a : CheckoutForm().MiniMenu->actions()) {
        if (a->text() == QStringLiteral("打印预览") || a->text() == QStringLiteral("直接打印小票")) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
}

TEST_F(KeysTest, EnterInThePaymentAccountBoxClosesItsPanel) {
    start();
    Cash::Tform1& f = CheckoutForm();
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(f.Panel5->isVisible());
    QTest::keyClick(f.edit1, Qt::Key_Return);
    EXPECT_FALSE(f.Panel5->isVisible());
}

// Delete and every key of the key-up table act whatever modifier is held with them.
TEST_F(KeysTest, KeysActWithAnyModifierHeld) {
    start();
    Cash::Tform1& f = CheckoutForm();
    // Counts over the whole test and is never reset: Ctrl+Pause must make it 1 and Ctrl+Break 2,
    // so these two cases depend on their order in the table.
    const auto drawerLogged = [this] { return db().scalar("select count(*) from 日志表 where 操作 like '%钱箱%'").toInt(); };
    // Restores the starting state of a case: it scans again if the last key emptied the cart, then
    // sets the quantity to 3, so that one step down by Ctrl+F9 gives 2.
    const auto scanned = [&f] {
        if (f.MemTableEh1->count() == 0) {
            f.RzButtonEdit2->setText(QStringLiteral("6901001"));
            f.SpeedButton2Click();
        }
        f.MemTableEh1->setValue(0, "shuliang", 3);
        f.MemTableEh1->post(0);
    };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inGrid;  // pressed in the cart grid, else in the barcode box
        std::function<bool()> acted;
    } cases[] = {
        {"Shift+Delete in the barcode box", Qt::Key_Delete, Qt::ShiftModifier, false, [&f] { return f.MemTableEh1->count() == 0; }},
        {"Ctrl+Delete in the grid", Qt::Key_Delete, Qt::ControlModifier, true, [&f] { return f.MemTableEh1->count() == 0; }},
        {"Shift+F11", Qt::Key_F11, Qt::ShiftModifier, false, [&f] { return f.MemTableEh1->count() == 0; }},
        {"Shift+F12", Qt::Key_F12, Qt::ShiftModifier, false, [] { return Cash::PriceForm().isVisible(); }},
        {"Ctrl+Pause", Qt::Key_Pause, Qt::ControlModifier, false, [&drawerLogged] { return drawerLogged() == 1; }},
        {"Ctrl+Break, named Cancel", Qt::Key_Cancel, Qt::ControlModifier, false,
         [&drawerLogged] { return drawerLogged() == 2; }},
        {"Ctrl+F9", Qt::Key_F9, Qt::ControlModifier, true,
         [&f] { return f.MemTableEh1->value(0, "shuliang").toDouble() == 2; }},
        {"Shift+End asks first", Qt::Key_End, Qt::ShiftModifier, false,
         [this] { return msg->saw(QStringLiteral("确认清空此单吗?")); }},
        {"Alt+F4 opens the discount panel", Qt::Key_F4, Qt::AltModifier, false, [&f] { return f.Panel3->isVisible(); }},
    };
    for (const auto& c : cases) {
        scanned();
        // Hides and clears what an earlier case may have left, so that acted() can't pass on old
        // results. The Cancel answer keeps Shift+End from emptying the cart.
        Cash::PriceForm().hide();
        f.Panel3->hide();
        msg->clear();
        msg->answer(Msg::Answer::Cancel);
        QWidget* target = c.inGrid ? static_cast<QWidget*>(f.DBGridEh1->view()) : f.RzButtonEdit2;
        target->setFocus();
        f.DBGridEh1->setCurrentRow(0);
        if (c.key == Qt::Key_Cancel) {  // no text of its own for QTest
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(target, &press);
        } else {
            QTest::keyClick(target, c.key, c.modifiers);
        }
        EXPECT_TRUE(c.acted()) << c.what;
    }
    // The barcode box keeps its text: Shift+Delete is no cut there.
    scanned();
    f.RzButtonEdit2->setText(QStringLiteral("69"));
    f.RzButtonEdit2->setFocus();
    QTest::keyClick(f.RzButtonEdit2, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(f.MemTableEh1->count(), 0);
}

// Every button of the checkout window does what its caption says.
TEST_F(KeysTest, EveryButtonOfTheCheckoutWindowActs) {
    start();
    Cash::Tform1& f = CheckoutForm();
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(Cash::PriceForm().isVisible());
    // One unit at the retail price of 9 is the amount to pay.
    EXPECT_EQ(Cash::PriceForm().RzEdit1->text(), QStringLiteral("9"));
    Cash::PriceForm().hide();
    QList<QPushButton*> checked{f.SpeedButton1, f.FlatButton18};
    for (QFrame* panel : {f.Panel3, f.Panel5, f.Panel7, f.Panel8}) {
        QPushButton* close = nullptr;
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("关闭")) close = b;
        ASSERT_NE(close, nullptr);
        panel->show();
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();
        checked << close;
    }
    // A new button must come with its own check here (the table board's buttons are the board's).
    for (QPushButton* b : f.findChildren<QPushButton*>()) {
        // Walks up the parents until it meets Panel12 or runs out of them. With no Panel12 the
        // flag stays false, so every button must then be in the checked list.
        bool onBoard = false;
        for (QWidget* w = b; w && !onBoard; w = w->parentWidget()) onBoard = f.Panel12 && w == static_cast<QWidget*>(f.Panel12);
        EXPECT_TRUE(checked.contains(b) || onBoard) << b->text().toStdString();
    }
}
