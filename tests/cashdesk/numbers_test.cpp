#include <QLabel>

#include "cash_fixture.h"
#include "platform/clock.h"
#include "shop.h"

using Cash::CheckoutForm;

TEST_F(CashTest, TheHeartbeatKeepsTheNumberOnScreenWhileItIsStillReserved) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    const QString number = CheckoutForm().RzEdit1->text();
    CheckoutForm().OnLineTimeTimer();
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), number);
    // Another program filled it: the heartbeat takes a new one.
    secondConnection()->exec("update 销售记录表 set 运费=0 where 单号=:n", {{"n", number}});
    CheckoutForm().OnLineTimeTimer();
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    EXPECT_TRUE(db().exists("select 1 from 销售记录表 where 单号=:n and 运费 is null", {{"n", CheckoutForm().RzEdit1->text()}}));
}

TEST_F(CashTest, ReservationsLeaveAnotherProgramsPlaceholderOfTheSameUser) {
    // Left over from an earlier run: the first reservation clears it.
    db().exec("insert into 销售记录表(单号,日期,操作员) values('XS02STALE','2026-03-15','小王')");
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_FALSE(db().exists("select 1 from 销售记录表 where 单号='XS02STALE'"));
    db().exec("insert into 销售记录表(单号,日期,操作员) values('XS02BACKOFFICE','2026-03-16','小王')");
    CheckoutForm().FlatButton1Click();  // a new sale: a new reservation
    CheckoutForm().FlatButton1Click();
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表 where 运费 is null and 单号<>'XS02BACKOFFICE'").toInt(), 1);
    CheckoutForm().state().Tag = 1;
    CheckoutForm().close();
    EXPECT_TRUE(db().exists("select 1 from 销售记录表 where 单号='XS02BACKOFFICE'"));
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表 where 运费 is null").toInt(), 1);
}

TEST_F(CashTest, ALongCounterKeepsAllItsDigits) {
    Settings::write(db(), QStringLiteral("单号长度"), QStringLiteral("3"));
    {
        Db::Transaction t(db());  // one commit for the whole set-up
        for (int i = 0; i < 1500; ++i)
            db().exec("insert into 销售记录表(单号,日期,操作员,运费) values(:n,'2026-03-16','别人',0)",
                      {{"n", QStringLiteral("X%1").arg(i)}});
        t.commit();
    }
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), QStringLiteral("XS021501"));
}

// The clock's tick folds the stock changes the sales left pending, every thirtieth second.
TEST_F(CashTest, TheClockFoldsPendingStockChangesNowAndThen) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Shop::product(db(), {.code = "K1", .name = "可乐"});
    Shop::saleLine(db(), {.code = "K1", .qty = 2, .warehouse = "总店"});
    if (db().isServer()) {
        // The server's kept stock takes the sale at once: nothing waits, the clock finds nothing.
        EXPECT_DOUBLE_EQ(db().scalar("select 销售数量 from 当前库存表 where 商品编号='K1'").toDouble(), 2);
        for (int i = 0; i < 30; ++i) CheckoutForm().Timer2Timer();
        EXPECT_DOUBLE_EQ(db().scalar("select 销售数量 from 当前库存表 where 商品编号='K1'").toDouble(), 2);
        CheckoutForm().state().Tag = 1;
        return;
    }
    int ticks = 0;
    while (ticks < 30 && db().exists("select 1 from 当前库存变动")) CheckoutForm().Timer2Timer(), ++ticks;
    EXPECT_FALSE(db().exists("select 1 from 当前库存变动"));
    EXPECT_DOUBLE_EQ(db().scalar("select 销售数量 from 当前库存表 where 商品编号='K1'").toDouble(), 2);
    // The next sale waits for the thirtieth tick after that fold.
    Shop::saleLine(db(), {.code = "K1", .qty = 1, .warehouse = "总店"});
    for (int i = 0; i < 29; ++i) CheckoutForm().Timer2Timer();
    EXPECT_TRUE(db().exists("select 1 from 当前库存变动"));
    CheckoutForm().Timer2Timer();
    EXPECT_FALSE(db().exists("select 1 from 当前库存变动"));
    CheckoutForm().state().Tag = 1;
}
