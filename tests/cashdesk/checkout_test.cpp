/*
 * Tests the checkout from its rules up to a lost server connection. The first tests call settle,
 * confirm and check with plain values. CommitTest then pays for a real cart through the checkout
 * and payment windows and reads the written rows back. CommitCutTest puts a proxy between till and
 * server and breaks the link around COMMIT, where the till cannot tell by itself whether the sale
 * was saved. The rule throughout is that a cart is sold once or not at all, and stays on the till
 * until that is known.
 */
#include <functional>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/checkout.h"
#include "cashdesk/guadan.h"
#include "cashdesk/receipts.h"
#include "cashdesk/showprice.h"
#include "pgproxy.h"
#include "shop.h"
#include "testserver.h"
#include <QComboBox>

using Cash::CheckoutForm;
using Checkout::PasswordState;

// The paid amount never exceeds the total: 100 handed over for 50 is recorded as 50. With 80
// prepaid, a total of 100 and 20 in cash, the sale is settled at 100, but the payment row holds
// only the 20 that changed hands. With nothing handed over there is no payment row at all, which
// is why payment is optional.
TEST(CheckoutRules, WhatIsPaidAndSettled) {
    const struct {
        const char* what;
        double T, P, B;
        double paid;
        bool settled;
        const char* note;
        std::optional<double> payment;
        const char* paymentNote;
    } cases[] = {
        {"paid exactly", 50, 50, 0, 50, true, "收银台录入", 50, "销售单付款"},
        {"paid more: the row is the total", 50, 100, 0, 50, true, "收银台录入", 50, "销售单付款"},
        {"paid less", 50, 20, 0, 20, false, "收银台录入", 20, "销售单付款"},
        {"prepaid covers it, nothing handed over", 50, 0, 80, 50, true, "收银台，用预存付款", std::nullopt, ""},
        {"prepaid plus cash make the total", 100, 20, 80, 100, true, "收银台，用预存付款", 20, "销售单付款"},
        {"a return paid back", -30, -30, 0, -30, true, "收银台录入", -30, "销售退货"},
        {"a return for a debtor", -30, -30, -10, -30, true, "收银台录入", -30, "销售单付款"},
        {"a debtor pays off old debt too", 50, 60, -10, 50, true, "收银台录入", 50, "销售单付款"},
    };
    for (const auto& c : cases) {
        const Checkout::Settlement s = Checkout::settle(c.T, c.P, c.B);
        EXPECT_DOUBLE_EQ(s.paidAmount, c.paid) << c.what;
        EXPECT_EQ(s.settled, c.settled) << c.what;
        EXPECT_EQ(s.note, QString::fromUtf8(c.note)) << c.what;
        // Whether there is a payment is compared first, and the amounts only when both sides have
        // one, so an empty optional is not dereferenced.
        EXPECT_EQ(s.payment.has_value(), c.payment.has_value()) << c.what;
        if (s.payment && c.payment) {
            EXPECT_DOUBLE_EQ(*s.payment, *c.payment) << c.what;
        }
        EXPECT_EQ(s.paymentNote, QString::fromUtf8(c.paymentNote)) << c.what;
    }
}

// The password matters only when prepaid money would be drawn. With 80 prepaid, 50 due and 20
// handed over, 30 must come from the balance, so an unproven password asks. Paying the full 50, a
// return or an empty balance commits without asking. A wrong password asks again, and a customer
// who has none is let through.
TEST(CheckoutRules, APasswordGuardsPrepaidMoney) {
    const struct {
        double B, T, P;
        PasswordState state;
        Checkout::Confirm expected;
    } cases[] = {
        {0, 50, 20, PasswordState::HasPassword, Checkout::Confirm::Commit},   // no prepaid money
        {80, -5, -5, PasswordState::HasPassword, Checkout::Confirm::Commit},  // a return
        {80, 50, 50, PasswordState::HasPassword, Checkout::Confirm::Commit},  // paid in full
        {80, 50, 20, PasswordState::HasPassword, Checkout::Confirm::AskPassword},
        {80, 50, 20, PasswordState::Wrong, Checkout::Confirm::AskPassword},
        {80, 50, 20, PasswordState::Correct, Checkout::Confirm::Commit},
        {80, 50, 20, PasswordState::NoPassword, Checkout::Confirm::Commit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Checkout::confirm(c.B, c.T, c.P, c.state), c.expected) << c.B << " " << c.T << " " << c.P;
}

TEST(CheckoutRules, ChecksInOrder) {
    // The valid starting line. Its stock of 0 is deliberate: too little stock gives a warning and
    // must not stop the sale, so the last case below still expects no error.
    const QVariantMap good{{"商品编号", "A1"}, {"shuliang", 1},  {"zhekou", 1},  {"yuanjia", 5},   {"shijia", 5},
                           {"danjia", 5},      {"jinjia", 3},    {"pifajia", 4}, {"huiyuanjia", 4}, {"kcshuliang", 0},
                           {"pinming", "苹果"}};
    // Each call builds a new Sale from good and applies one change, so a case shows the message
    // for that fault alone.
    const auto sale = [&good](const std::function<void(Checkout::Sale&)>& change) {
        Checkout::Sale s;
        s.number = QStringLiteral("XS001");
        s.uniformDiscount = QStringLiteral("1");
        s.paidText = QStringLiteral("5");
        s.customerCode = QStringLiteral("0");
        s.lines = {good};
        change(s);
        return Checkout::check(s, {false, true});
    };
    // Covers missing header fields, text that is no number (5元), and line fields that are absent
    // or blank. 88888889 is one above the highest quantity allowed. The last case changes nothing
    // and expects an empty error.
    const struct {
        std::function<void(Checkout::Sale&)> change;
        const char* error;
    } cases[] = {
        {[](Checkout::Sale& s) { s.lines.clear(); }, "商品列表不能为空，请添加商品"},
        {[](Checkout::Sale& s) { s.number.clear(); }, "单号不能为空!"},
        {[](Checkout::Sale& s) { s.uniformDiscount.clear(); }, "统一折扣不能为空!"},
        {[](Checkout::Sale& s) { s.paidText.clear(); }, "客户支付不能为空!"},
        {[](Checkout::Sale& s) { s.customerCode.clear(); }, "卡号不能为空，如果没有，请填写为0。"},
        {[](Checkout::Sale& s) { s.uniformDiscount = QStringLiteral("九折"); }, "统一折扣只能为数字!"},
        {[](Checkout::Sale& s) { s.paidText = QStringLiteral("5元"); }, "客户支付只能为数字!"},
        {[](Checkout::Sale& s) { s.lines[0].remove("huiyuanjia"); }, "会员价不能为空！"},
        {[](Checkout::Sale& s) { s.lines[0].insert("shuliang", QString()); }, "数量不能为空！"},
        {[](Checkout::Sale& s) { s.lines[0].insert("shuliang", 88888889); }, "数量不能大于88888888"},
        {[](Checkout::Sale&) {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sale(c.change).error, QString::fromUtf8(c.error)) << c.error;
    // A price of 2 against a cost of 3 gives the loss warning, and selling 1 with 0 in stock gives
    // the stock warning. Both are returned together, in this order.
    const Checkout::Check ok = sale([](Checkout::Sale& s) { s.lines[0].insert("shijia", 2); });
    EXPECT_EQ(ok.warnings, (QStringList{QStringLiteral("提醒：A1 是亏本销售。"),
                                       QStringLiteral("注意：苹果 的库存数量不足，将要销售：1，所选商品的库存为：0")}));
}

namespace {

// Logs in and puts two of one product in the cart by barcode, so each test starts with a total of
// 18 and a number already reserved in RzEdit1. The cash desk's windows are shared instances, so a
// test reaches the same cart through CheckoutForm().
class CommitTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        // Its variant as an older file holds it: blank parts null.
        Shop::product(db(), {.code = "1001", .name = "苹果", .unit = "个", .cost = 6, .retail = 9, .wholesale = 7, .member = 8},
                      {{.colour = {}, .size = {}, .barcode = "6901001", .batch = {}, .warehouse = "总店", .qty = 10,
                        .cost = {}}});
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        CheckoutForm().RzButtonEdit2->setText(QStringLiteral("6901001"));
        CheckoutForm().SpeedButton2Click();
        CheckoutForm().MemTableEh1->addQuantity(0, 1);  // two at 9
    }
    Cash::TShowPrice& dialog() { return Cash::PriceForm(); }
    // A table name cannot be a bound parameter, so it is put into the text; the number is bound.
    int rows(const char* table, const QString& number) {
        return db().scalar(QStringLiteral("select count(*) from %1 where 单号=:n").arg(QString::fromUtf8(table)),
                           {{"n", number}})
            .toInt();
    }
};

}  // namespace

TEST_F(CommitTest, PayingWritesTheWholeSaleAndStartsTheNext) {
    // Read before paying, because the window moves on to a new number once the sale is saved.
    const QString number = CheckoutForm().RzEdit1->text();
    CheckoutForm().SpeedButton1Click();
    EXPECT_EQ(dialog().RzEdit1->text(), QStringLiteral("18"));
    EXPECT_EQ(dialog().kehuEdit1->text(), QStringLiteral("18"));
    dialog().kehuEdit1->setText(QStringLiteral("20"));
    // Works out the change from the new amount: 20 - 18 = 2.
    dialog().jisuanprice();
    EXPECT_EQ(dialog().FlatEdit27->text(), QStringLiteral("2"));
    // The answer is set before the click, because the confirming question comes up inside
    // RzBitBtn2Click.
    msg->answer(Msg::Answer::Ok);
    dialog().RzBitBtn2Click();
    EXPECT_TRUE(msg->saw(QStringLiteral("客户名称：临时客户，本次总额为：18 应找：2 ，确定吗?")));
    const Row h = db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0);
    EXPECT_EQ(h.value("附加说明").toString(), QStringLiteral("收银台录入"));
    EXPECT_EQ(h.value("有效").toInt(), -1);
    // A reserved number has 运费 null, and saving the sale fills it in. That is what tells a saved
    // header from one merely reserved.
    EXPECT_EQ(h.value("运费").toDouble(), 0);
    EXPECT_EQ(h.value("已清款").toInt(), -1);
    // 已付金额 is the part that counts towards the sale (18), while 客户支付 is what the customer handed
    // over (20). The difference is the change.
    EXPECT_DOUBLE_EQ(h.value("已付金额").toDouble(), 18);
    EXPECT_DOUBLE_EQ(h.value("客户支付").toDouble(), 20);
    const Row l = db().rows("select * from 销售记录明细表 where 单号=:n", {{"n", number}}).value(0);
    EXPECT_DOUBLE_EQ(l.value("数量").toDouble(), 2);
    EXPECT_DOUBLE_EQ(l.value("实价").toDouble(), 9);
    EXPECT_EQ(l.value("付款说明").toString(), QStringLiteral("新建销售单录入"));
    EXPECT_EQ(l.value("发货仓库").toString(), QStringLiteral("总店"));
    EXPECT_DOUBLE_EQ(db().scalar("select 付款金额 from 客户余额明细账 where 单号=:n", {{"n", number}}).toDouble(), 18);
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作=:t", {{"t", QStringLiteral("收银台销售 单号：") + number}}));
    // The window is ready for the next customer.
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    // A fresh number is reserved at once, and the status bar still shows the change from the sale
    // before.
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    EXPECT_EQ(CheckoutForm().StatusBar1[3]->text(), QStringLiteral("上次应找：2"));
    EXPECT_FALSE(dialog().isVisible());
}

// The till must notice at saving time that its reserved row was filled in by someone else. It then
// writes no lines under that number, takes another one and leaves the cart for the cashier to
// confirm again.
TEST_F(CommitTest, ALostNumberWritesNothingAndTakesANewOne) {
    const QString number = CheckoutForm().RzEdit1->text();
    auto other = secondConnection();
    other->exec("update 销售记录表 set 运费=0 where 单号=:n", {{"n", number}});  // taken by another program
    CheckoutForm().SpeedButton1Click();
    dialog().RzBitBtn2Click();
    EXPECT_TRUE(msg->saw(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。")));
    EXPECT_EQ(rows("销售记录明细表", number), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);  // the cart waits for the next confirm
}

TEST_F(CommitTest, AFailureHalfWayLeavesNoHalfSaleAndTheCartIntact) {
    const QString number = CheckoutForm().RzEdit1->text();
    // The payment row cannot be written: the whole sale must roll back.
    refuseInserts(db(), "refuse", "客户余额明细账");
    CheckoutForm().SpeedButton1Click();
    dialog().RzBitBtn2Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("保存失败，本单没有保存，请重新结帐。"))) << msg->lastText().toStdString();
    EXPECT_EQ(rows("销售记录明细表", number), 0);
    // The rollback does not take the reservation away: the header row is still there with 运费 null,
    // so the same number can be used again.
    EXPECT_TRUE(db().exists("select 1 from 销售记录表 where 单号=:n and 运费 is null", {{"n", number}}));
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    allowInserts(db(), "refuse", "客户余额明细账");
    // The payment window is still usable after the failure. Confirming again saves the same cart
    // under the same number, with one line.
    dialog().RzBitBtn2Click();
    EXPECT_EQ(rows("销售记录明细表", number), 1);
}

namespace {
// The till's connection runs through a link the test cuts just before the sale's COMMIT is sent.
class CommitCutTest : public CommitTest {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so it has to cope
        // with a proxy that was not created.
        if (!TestServer::active()) GTEST_SKIP() << "the server run";
        CommitTest::SetUp();
        // The link is rerouted only after login and filling the cart, so these run over the
        // ordinary connection.
        proxy = PgProxy::route(Db::main(), folder->file(QStringLiteral("data/data.mdb")));
        ASSERT_TRUE(proxy);
        number = CheckoutForm().RzEdit1->text();
    }
    void TearDown() override {
        // Windows and database are closed while the link still stands; the proxy goes last.
        CommitTest::TearDown();
        proxy.reset();
    }
    // 结帐 with the amount due paid, every question answered OK.
    void checkOut() {
        CheckoutForm().SpeedButton1Click();
        dialog().RzBitBtn2Click();
    }
    // Sales of the shop that landed, and their lines.
    QString sold() {
        auto other = secondConnection(QStringLiteral("other"));
        // The three counts are saved headers, detail lines, and headers with this test's number
        // marked valid. One sale landed once reads 1|1|1, a second copy would raise the first two
        // counts, and nothing saved reads 0|0|0.
        return QStringLiteral("%1|%2|%3")
            .arg(other->scalar("select count(*) from 销售记录表 where 运费 is not null").toInt())
            .arg(other->scalar("select count(*) from 销售记录明细表").toInt())
            .arg(other->scalar("select count(*) from 销售记录表 where 单号=:n and 有效=-1", {{"n", number}}).toInt());
    }
    std::unique_ptr<PgProxy> proxy;
    QString number;
};
}  // namespace

// The sale landed and only the answer to its COMMIT was lost: the till finds it and goes on as after
// any sale, never "not saved".
TEST_F(CommitCutTest, ASaleWhoseAnswerIsLostIsTakenAsSold) {
    // The server receives COMMIT and carries it out, but its reply is dropped. The till sees a
    // broken connection although the sale is saved.
    proxy->cutAtNextCommit(db(), [](PgProxy& p) { p.loseNextAnswer(); });
    checkOut();
    // Goes through all messages, because a false "not saved" followed by another message would
    // slip past a check of the last one.
    for (const QString& t : msg->texts()) EXPECT_FALSE(t.startsWith(QStringLiteral("保存失败"))) << t.toStdString();
    EXPECT_EQ(sold(), QStringLiteral("1|1|1"));
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
}

// While the server is away the cashier learns that the sale's fate is not yet known and keeps the
// cart; the next 结帐 once it answers finds the sale that landed and never sells the cart again.
TEST_F(CommitCutTest, WhileTheServerIsAwayTheCartWaitsAndIsSoldOnce) {
    // With new connections refused as well, the till cannot look the sale up after the cut, so its
    // fate stays open.
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    checkOut();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。\n本单留在收银台上")))
        << msg->lastText().toStdString();
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    // The number stays with the cart. It is what ties the waiting cart to the sale that may
    // already be stored under it.
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), number);

    // Cleared so that the last message can only come from the second attempt.
    msg->clear();
    checkOut();  // still away
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("还连接不上数据库服务器"))) << msg->lastText().toStdString();
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);

    proxy->setRefusing(false);
    msg->clear();
    // The same steps as before, but the server answers now. The till finds the saved sale, says so
    // and clears the cart, and the counts stay at one sale and one line.
    checkOut();
    EXPECT_TRUE(msg->saw(QStringLiteral("本单已经保存，不用再结帐。"))) << msg->texts().join('|').toStdString();
    EXPECT_EQ(sold(), QStringLiteral("1|1|1"));
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
}

// A cart whose sale may have landed is not given up unseen: clearing it, holding it or reprinting the
// last sale over it waits until the server says what became of it, so the sale is never rung up twice.
TEST_F(CommitCutTest, ACartWhoseSaleMayHaveLandedIsNotClearedOrHeldUnseen) {
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    checkOut();
    Cash::Tform1& f = CheckoutForm();
    // Runs one way of leaving the cart and checks that it was turned down with the "cannot reach
    // the server" message, with the line and the number both unchanged.
    const auto refused = [&](const std::function<void()>& leave, const char* what) {
        msg->clear();
        leave();
        EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("还连接不上数据库服务器"))) << what << ": " << msg->lastText().toStdString();
        EXPECT_EQ(f.MemTableEh1->count(), 1) << what;
        EXPECT_EQ(f.RzEdit1->text(), number) << what;
    };
    refused([&] { f.runKey(QStringLiteral("F11")); }, "F11");
    refused([&] { f.runKey(QStringLiteral("End")); }, "End");
    Cash::installHeldOrders(f);
    refused([&] { f.runKey(QStringLiteral("F7")); }, "hold");
    refused([&] { Cash::RzBitBtn13Click(f); }, "reprint the last sale");

    proxy->setRefusing(false);
    msg->clear();
    // With the server back, the same key first learns that the sale was saved and then clears the
    // cart, without selling anything.
    f.runKey(QStringLiteral("F11"));
    EXPECT_TRUE(msg->saw(QStringLiteral("本单已经保存，不用再结帐。"))) << msg->texts().join('|').toStdString();
    EXPECT_EQ(sold(), QStringLiteral("1|1|1"));
    EXPECT_EQ(f.MemTableEh1->count(), 0);
    auto other = secondConnection(QStringLiteral("held"));
    // The refused hold must not have left a held order behind, or the goods already sold could be
    // called up and sold again.
    EXPECT_EQ(other->scalar("select count(*) from 销售记录表 where 备注='收银台挂单'").toInt(), 0);
}

// The server says the sale did not land: the cart may be cleared as any other, and nothing was sold.
TEST_F(CommitCutTest, ACartWhoseSaleDidNotLandIsClearedOnceTheServerSaysSo) {
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        // Here COMMIT itself is lost, so the server drops the unfinished transaction. To the till
        // this looks the same as a lost reply, and only asking the server tells them apart.
        p.loseNextStatement();
        p.setRefusing(true);
    });
    checkOut();
    Cash::Tform1& f = CheckoutForm();
    EXPECT_EQ(f.MemTableEh1->count(), 1);
    proxy->setRefusing(false);
    msg->clear();
    f.runKey(QStringLiteral("F11"));
    // The cart is emptied in either case; the missing "already saved" message shows that the till
    // got the other answer.
    EXPECT_FALSE(msg->saw(QStringLiteral("本单已经保存，不用再结帐。")));
    EXPECT_EQ(f.MemTableEh1->count(), 0);
    EXPECT_EQ(sold(), QStringLiteral("0|0|0"));
}

// COMMIT never reached the server: "not saved" is the truth, and the cart sells on the next 结帐.
TEST_F(CommitCutTest, ASaleWhoseCommitNeverArrivedIsNotSavedAndSellsOnRetry) {
    // The server is not set to refuse, so the till can reconnect at once and learn that nothing
    // was saved. It need not leave the question open.
    proxy->cutAtNextCommit(db(), [](PgProxy& p) { p.loseNextStatement(); });
    checkOut();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("保存失败，本单没有保存，请重新结帐。"))) << msg->lastText().toStdString();
    EXPECT_EQ(sold(), QStringLiteral("0|0|0"));
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    // The cut applied to one COMMIT only, so the second attempt goes through and sells the waiting
    // cart once.
    checkOut();
    EXPECT_EQ(sold(), QStringLiteral("1|1|1"));
}

TEST_F(CommitTest, ThePasswordIsAskedOnEveryWayIn) {
    // The prepaid balance, the password digest and the password state are set by hand, in place of
    // choosing a customer who has them.
    CheckoutForm().Label7->setText(QStringLiteral("80"));
    dialog().customerDigest = Md5Hex(QStringLiteral("8888"));
    dialog().passwordState = PasswordState::HasPassword;
    const QString number = CheckoutForm().RzEdit1->text();
    CheckoutForm().SpeedButton1Click();
    // Nothing is handed over, so all 18 would come from the 80 prepaid, which is the case that
    // needs the password.
    dialog().kehuEdit1->setText(QStringLiteral("0"));
    CheckoutForm().N18Click();  // the hidden direct commit
    // isHidden reads the panel's own flag, so the check does not depend on whether the window
    // around it is on screen.
    EXPECT_FALSE(dialog().RzPanel2->isHidden());
    EXPECT_EQ(rows("销售记录明细表", number), 0);
    dialog().Edit2->setText(QStringLiteral("1234"));
    dialog().RzBitBtn3Click();
    EXPECT_EQ(dialog().Label1->text(), QStringLiteral("密码错误"));
    EXPECT_EQ(rows("销售记录明细表", number), 0);
    dialog().Edit2->setText(QStringLiteral("8888"));
    // The right password completes the sale in the same step; no further confirmation is clicked.
    dialog().RzBitBtn3Click();
    EXPECT_EQ(rows("销售记录明细表", number), 1);
    const Row h = db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0);
    EXPECT_EQ(h.value("附加说明").toString(), QStringLiteral("收银台，用预存付款"));
    // No cash changed hands, so there is no payment row; the header's note alone says that prepaid
    // money was used.
    EXPECT_FALSE(db().exists("select 1 from 客户余额明细账 where 单号=:n", {{"n", number}}));
}

TEST_F(CommitTest, APaidSaleNeedsTheCashDesksAccount) {
    // An empty account name leaves the 18 handed over with nowhere to be booked, so the sale is
    // refused before any line is written.
    CheckoutForm().edit1->setEditText(QString());
    const QString number = CheckoutForm().RzEdit1->text();
    CheckoutForm().SpeedButton1Click();
    dialog().RzBitBtn2Click();
    EXPECT_TRUE(msg->saw(QStringLiteral("收银台的付款方式，有错误。")));
    EXPECT_EQ(rows("销售记录明细表", number), 0);
}
