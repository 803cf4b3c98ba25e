/*
 * Follows held orders from the cart to the database and back: holding with F7, listing with F8,
 * recalling, selling, deleting and clearing. The tests drive the checkout and list windows with
 * scripted answers to their questions, then check the header and detail tables, the log, the
 * counter label and the cart. In these tables 有效 is 0 for a held order and -1 for a sale, and a
 * header whose 运费 is null is merely a reserved number. Much of the file concerns numbers that are
 * sold, deleted or taken elsewhere while a window still shows them: no sale may be lost or
 * doubled, and no detail row may be left without its header.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/guadan.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/showprice.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"

using Cash::CheckoutForm;

// Runs on plain maps, without window or database. The sample line is valid and sells at 5 against
// a cost of 3; each case blanks one field. An empty error means the hold may go on.
TEST(HeldOrderRules, BlankFieldsStopTheHoldInOrderAndLossesAlwaysWarn) {
    const QVariantMap good{{"商品编号", "A1"}, {"shuliang", 1}, {"zhekou", 1},  {"shijia", 5},    {"danjia", 5},
                           {"jinjia", 3},      {"pifajia", 4},  {"huiyuanjia", 4}};
    const struct {
        const char* blank;
        const char* error;
    } cases[] = {
        {"商品编号", "商品编号不能为空，请选择商品。"}, {"shuliang", "数量不能为空！"},
        {"zhekou", "折扣不能为空！"},                 {"shijia", "实价不能为空！"},
        {"danjia", "单价不能为空！"},                 {"jinjia", "进价不能为空！"},
        {"pifajia", "批发价不能为空！"},              {"huiyuanjia", "会员价不能为空！"},
        {"yuanjia", ""},  // not asked for by a hold
    };
    for (const auto& c : cases) {
        QVariantMap line = good;
        line.insert(QString::fromUtf8(c.blank), QString());
        EXPECT_EQ(HeldOrders::check({line}).error, QString::fromUtf8(c.error)) << c.blank;
    }
    QVariantMap loss = good, broken = good;
    // A price of 2 below the cost of 3 gives a warning, which does not stop the check.
    loss.insert("shijia", 2);
    // Leaves the line without huiyuanjia and puts a null under the Chinese field name instead;
    // this must be refused just like a blank huiyuanjia.
    broken.insert("会员价", QVariant());
    broken.remove("huiyuanjia");
    // The loss of the first line is told before the second line stops the hold.
    const HeldOrders::Check c = HeldOrders::check({loss, broken});
    EXPECT_EQ(c.warnings, QStringList{QStringLiteral("提醒：A1 是亏本销售。")});
    EXPECT_EQ(c.error, QStringLiteral("会员价不能为空！"));
}

namespace {

// Starts with a cashier logged in and two products in stock, so a test can scan at once. The
// helpers press the same keys and buttons as the cashier, and keep the order that matters: answers
// are queued before the action that asks.
class HeldTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        product("1001", "苹果", "6901001", 9, 6);
        product("1002", "香蕉", "6901002", 4, 1);
        // A failed login ends SetUp with a fatal failure, and the test body is then not run.
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        CheckoutForm().state().OptPosNoPrinting = true;
    }
    // Retail, wholesale and member price are equal, so totals do not depend on the price tier in
    // use.
    void product(const char* code, const char* name, const char* barcode, double price, double cost) {
        Shop::product(db(), {.code = code, .name = name, .unit = "个", .cost = cost, .retail = price, .wholesale = price,
                             .member = price},
                      {{.colour = {}, .size = {}, .barcode = barcode, .batch = {}, .warehouse = "总店", .qty = 10, .cost = {}}});
    }
    void scan(const char* barcode) {
        CheckoutForm().RzButtonEdit2->setText(barcode);
        CheckoutForm().SpeedButton2Click();
    }
    // Holds the cart, answering the question with OK; returns its number.
    QString hold() {
        // The number is read before F7, because a successful hold clears the window and gives it a
        // new one. A hold that is refused returns the number it was tried with.
        const QString number = CheckoutForm().RzEdit1->text();
        msg->answer(Msg::Answer::Ok);
        CheckoutForm().runKey("F7");
        return number;
    }
    Cash::TReadGuaDan& recallList() {
        CheckoutForm().runKey("F8");
        return Cash::ReadGuaDanForm();
    }
    // Reads the numbers from the list's data in their order there, so an index found here is also
    // the row to select in the grid.
    QStringList listed() {
        QStringList out;
        Cash::TReadGuaDan& l = Cash::ReadGuaDanForm();
        for (int row = 0; row < l.ADOQuery1->count(); ++row) out << l.ADOQuery1->value(row, "单号").toString();
        return out;
    }
    // The assertion ends this helper alone, not the calling test; it keeps a missing number, index
    // -1, from being used as a row.
    void recall(const QString& number) {
        Cash::TReadGuaDan& l = recallList();
        const int row = listed().indexOf(number);
        ASSERT_GE(row, 0);
        l.DBGridEh1->setCurrentRow(row);
        l.SpeedButton1Click();
    }
    // Two orders held, the first recalled into the cart; their numbers.
    std::pair<QString, QString> holdTwoRecallFirst() {
        scan("6901001");
        const QString first = hold();
        scan("6901002");
        const QString second = hold();
        recall(first);
        return {first, second};
    }
    // Commits the cart, paid exactly.
    void sell() {
        CheckoutForm().SpeedButton1Click();
        msg->answer(Msg::Answer::Ok);
        Cash::PriceForm().RzBitBtn2Click();
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    QString label() { return CheckoutForm().HoldCountLabel->text(); }
    // Counts detail rows whose number has no header. Such rows belong to no document, so tests
    // that remove headers expect 0.
    int orphanLines() {
        return count("select count(*) from 销售记录明细表 d where not exists "
                     "(select 1 from 销售记录表 h where h.单号=d.单号)");
    }
};

}  // namespace

TEST_F(HeldTest, HoldRecallHoldAgainAndSellKeepOneDocumentUnderOneNumber) {
    EXPECT_EQ(label(), QStringLiteral("挂单[00]："));
    scan("6901001");
    scan("6901002");
    // Makes the order two apples at 9 and one banana at 4: three pieces for 22, the sums the list
    // must show.
    CheckoutForm().MemTableEh1->addQuantity(0, 1);  // two apples
    CheckoutForm().FlatComboBox1->setEditText("三号桌");
    const QString number = hold();
    EXPECT_TRUE(msg->saw(QStringLiteral("确定将进行挂单保存吗？")));
    EXPECT_TRUE(msg->saw(QStringLiteral("挂单保存完毕。")));
    const Row h = db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0);
    EXPECT_EQ(h.value("有效").toInt(), 0);
    EXPECT_EQ(h.value("运费").toDouble(), 0);
    // A null would also read as 0 in the line above. The difference matters, because null marks a
    // number that is reserved but not filled.
    EXPECT_FALSE(h.value("运费").isNull());
    EXPECT_EQ(h.value("备注").toString(), QStringLiteral("收银台挂单"));
    EXPECT_EQ(h.value("附加说明").toString(), QStringLiteral("收银台录入"));
    EXPECT_EQ(h.value("摘要").toString(), QStringLiteral("三号桌"));
    EXPECT_EQ(h.value("仓库").toString(), QStringLiteral("总店"));
    const QList<Row> lines = db().rows("select * from 销售记录明细表 where 单号=:n order by 编号", {{"n", number}});
    ASSERT_EQ(lines.size(), 2);
    for (const Row& l : lines) {
        EXPECT_EQ(l.value("有效").toInt(), 0);
        EXPECT_EQ(l.value("录入员").toString(), QStringLiteral("小王"));
        EXPECT_EQ(l.value("付款说明").toString(), QStringLiteral("收银台挂单"));
    }
    EXPECT_EQ(lines[0].value("数量").toDouble(), 2);
    // The log names the held number, and exactly one row is expected.
    EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", "销售单挂单保存，单号：" + number}}), 1);
    // The window is clear for the next customer, under a new number.
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    EXPECT_EQ(label(), QStringLiteral("挂单[01]："));

    Cash::TReadGuaDan& list = recallList();
    ASSERT_EQ(list.ADOQuery1->count(), 1);
    EXPECT_EQ(list.ADOQuery1->value(0, "件数").toDouble(), 3);
    EXPECT_EQ(list.ADOQuery1->value(0, "本次总额").toDouble(), 22);
    // Recalling loads the rows and puts the order's own number back in the window in place of the
    // one reserved after the hold.
    recall(number);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), number);
    EXPECT_TRUE(CheckoutForm().state().HeldOrderLoading);
    ASSERT_EQ(CheckoutForm().MemTableEh1->count(), 2);
    EXPECT_EQ(CheckoutForm().MemTableEh1->value(0, "pinming").toString(), QStringLiteral("苹果"));
    EXPECT_EQ(CheckoutForm().MemTableEh1->value(0, "shuliang").toDouble(), 2);
    EXPECT_EQ(CheckoutForm().MemTableEh1->value(0, "jinjia").toDouble(), 6);
    EXPECT_EQ(CheckoutForm().FlatComboBox1->currentText(), QStringLiteral("三号桌"));
    // The held rows stay until the order is held again or sold; the order being served is not counted.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=0", {{"n", number}}), 2);
    EXPECT_EQ(label(), QStringLiteral("挂单[00]："));
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='读取挂单'"), 1);
    // The number the cleared window had reserved is not left behind.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 运费 is null"), 0);

    // Holding again must replace the stored rows. If they were added to, there would now be two
    // headers or four lines.
    hold();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n", {{"n", number}}), 1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}), 2);
    EXPECT_EQ(label(), QStringLiteral("挂单[01]："));

    recall(number);
    sell();
    const Row sold = db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0);
    // The sale turns the held document into a sold one under the same number; counting the lines
    // with and without 有效=-1 shows that no held copy remains.
    EXPECT_EQ(sold.value("有效").toInt(), -1);
    EXPECT_EQ(sold.value("备注").toString(), QStringLiteral("销售单"));
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n", {{"n", number}}), 1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=-1", {{"n", number}}), 2);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}), 2);
    EXPECT_EQ(label(), QStringLiteral("挂单[00]："));
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
}

TEST_F(HeldTest, AReturnIsCountedAndTheListShowsOnlyTheCashiersFilledOrdersNewestFirst) {
    scan("6901001");
    // One step down takes the scanned quantity from 1 to 0, the second to -1. A count that asked
    // for a positive quantity would miss this order.
    CheckoutForm().N3Click();
    CheckoutForm().N3Click();  // -1: a return
    const QString ret = hold();
    EXPECT_EQ(label(), QStringLiteral("挂单[01]："));
    scan("6901002");
    const QString second = hold();
    EXPECT_EQ(label(), QStringLiteral("挂单[02]："));
    // Neither a number reserved and never filled nor another cashier's order is offered.
    db().exec("insert into 销售记录表(单号,操作员,有效) values('XS-R','小王',0)");
    db().exec("insert into 销售记录表(单号,操作员,有效,运费) values('XS-O','别人',0,0)");
    db().exec("insert into 销售记录明细表(单号,录入员,有效,数量) values('XS-O','别人',0,1)");
    recallList();
    // The later hold comes first. The counter must follow the same rules as the list, so it gives
    // 2 as well.
    EXPECT_EQ(listed(), (QStringList{second, ret}));
    EXPECT_EQ(HeldOrders::count(db(), "小王"), 2);
}

TEST_F(HeldTest, EmptyCartsBlankFieldsAndCancelWriteNothing) {
    CheckoutForm().runKey("F7");
    EXPECT_EQ(msg->lastText(), QStringLiteral("空单不能挂单。"));
    scan("6901001");
    // The option silences loss warnings elsewhere, but a hold still gives them.
    CheckoutForm().state().OptNoLossWarning = true;
    CheckoutForm().MemTableEh1->setPrice(0, 5);  // below the cost of 6
    msg->answer(Msg::Answer::Cancel);
    CheckoutForm().runKey("F7");
    EXPECT_TRUE(msg->saw(QStringLiteral("提醒：1001 是亏本销售。")));
    // With a blank field the hold stops before its question, so exactly two messages are expected
    // after clear(): the loss warning, then the refusal.
    CheckoutForm().MemTableEh1->setValue(0, "pifajia", QVariant());
    msg->clear();
    CheckoutForm().runKey("F7");
    EXPECT_EQ(msg->texts(), (QStringList{QStringLiteral("提醒：1001 是亏本销售。"), QStringLiteral("批发价不能为空！")}));
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    // The reserved header exists all along; a non-null 运费 would show that the hold had begun to
    // fill it.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 运费 is not null"), 0);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
}

TEST_F(HeldTest, AHoldWhoseNumberWasTakenMeanwhileWritesNothingAndTakesANewNumber) {
    scan("6901001");
    const QString number = CheckoutForm().RzEdit1->text();
    // The reservation is now an ordinary sale, so filling it would overwrite someone else's
    // document.
    db().exec("update 销售记录表 set 运费=0,有效=-1 where 单号=:n", {{"n", number}});  // the back office filled it
    hold();
    EXPECT_TRUE(msg->saw(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。")));
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    // The cart survives the refusal, so the cashier can repeat the hold under the new number
    // without scanning again.
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    hold();
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 有效=0"), 1);
    EXPECT_EQ(orphanLines(), 0);
}

TEST_F(HeldTest, DeletingTheLoadedOrderClearsTheCartSoNoLinesLandWithoutAHeader) {
    scan("6901001");
    const QString number = hold();
    recall(number);
    ASSERT_TRUE(CheckoutForm().state().HeldOrderLoading);
    // The list still offers the order being served, because its rows stay held while it is loaded.
    // It is the only one, hence row 0.
    Cash::TReadGuaDan& list = recallList();
    list.DBGridEh1->setCurrentRow(0);
    list.RzBitBtn1Click();
    EXPECT_TRUE(msg->saw(QStringLiteral("所选挂单已删除，请刷新。")));
    EXPECT_FALSE(list.isVisible());
    // The freed number may be reserved again, as an empty placeholder.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 运费 is not null", {{"n", number}}), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", "删除挂单 单号：" + number}}), 1);
    // If the cart stayed tied to the deleted number, a later sale would write detail rows to a
    // header that is gone. The cart is therefore emptied and a new number reserved.
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
    EXPECT_TRUE(Checkout::reservationHeld(db(), CheckoutForm().RzEdit1->text()));

    scan("6901002");
    const QString next = CheckoutForm().RzEdit1->text();
    sell();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 有效=-1", {{"n", next}}), 1);
    EXPECT_EQ(orphanLines(), 0);
}

// Deleting touches the window only if the deleted order is the loaded one. Here the cart, its
// number and the loading flag must survive.
TEST_F(HeldTest, DeletingAnotherOrderLeavesTheLoadedCartAlone) {
    const auto [first, second] = holdTwoRecallFirst();
    Cash::TReadGuaDan& list = recallList();
    list.DBGridEh1->setCurrentRow(listed().indexOf(second));
    list.RzBitBtn1Click();
    EXPECT_TRUE(CheckoutForm().state().HeldOrderLoading);
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), first);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n", {{"n", second}}), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", second}}), 0);
}

TEST_F(HeldTest, ClearingAllHeldOrdersSendsALoadedCartToANewNumber) {
    const auto [first, second] = holdTwoRecallFirst();
    Cash::TReadGuaDan& list = recallList();
    // After No, both orders are still there: the loaded one counts as held in the database.
    msg->answer(Msg::Answer::No);
    list.FlatButton2Click();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 有效=0"), 2);
    msg->answer(Msg::Answer::Yes);
    list.FlatButton2Click();
    EXPECT_TRUE(msg->saw(QStringLiteral("确认清空列表中全部的挂单记录吗？")));
    EXPECT_TRUE(msg->saw(QStringLiteral("清空操作已完成！")));
    EXPECT_EQ(count("select count(*) from 销售记录表 where 有效=0"), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 有效=0"), 0);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='清空全部挂单'"), 1);
    // Clearing writes one log row for the action and one more for each deleted number, here two.
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '删除挂单 单号：%'"), 2);
    EXPECT_EQ(label(), QStringLiteral("挂单[00]："));
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
    // Unlike deleting the loaded order by itself, clearing the list keeps the goods in the cart.
    // They are merely no longer tied to a held order.
    ASSERT_EQ(CheckoutForm().MemTableEh1->count(), 1);

    sell();  // the number is gone: a new one is reserved first
    EXPECT_TRUE(msg->saw(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。")));
    const QString renewed = CheckoutForm().RzEdit1->text();
    EXPECT_TRUE(Checkout::reservationHeld(db(), renewed));
    // The first attempt ended with the new number; this second one sells the same cart under it.
    sell();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 有效=-1", {{"n", renewed}}), 1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", renewed}}), 1);
    EXPECT_EQ(orphanLines(), 0);
    (void)second;
}

TEST_F(HeldTest, AHeldOrderDeletedElsewhereWhileLoadedIsSoldUnderANewNumber) {
    scan("6901001");
    const QString number = hold();
    recall(number);
    // The same cashier deletes it at another desk.
    ASSERT_TRUE(HeldOrders::remove(db(), {number}, QStringLiteral("小王"), false));
    sell();
    EXPECT_TRUE(msg->saw(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。")));
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
    const QString renewed = CheckoutForm().RzEdit1->text();
    EXPECT_TRUE(Checkout::reservationHeld(db(), renewed));
    sell();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 有效=-1", {{"n", renewed}}), 1);
    EXPECT_EQ(orphanLines(), 0);
}

// Loading an order does not take it out of the database. Otherwise a cleared window or a crash
// would lose it.
TEST_F(HeldTest, ARecalledOrderThatIsNotSoldStaysHeldWithItsLines) {
    scan("6901001");
    scan("6901002");
    const QString number = hold();
    recall(number);
    ASSERT_EQ(CheckoutForm().MemTableEh1->count(), 2);
    // The cashier clears the window (or the program ends) instead of selling.
    CheckoutForm().FlatButton1Click();
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
    EXPECT_EQ(label(), QStringLiteral("挂单[01]："));
    recallList();
    EXPECT_EQ(listed(), QStringList{number});
    recall(number);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 2);
    sell();
    // Two rows in total and two sold: the second recall and the sale neither doubled the lines nor
    // left a held one.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}), 2);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=-1", {{"n", number}}), 2);
}

TEST_F(HeldTest, ARecalledOrderSoldElsewhereIsNotSoldTwice) {
    scan("6901001");
    const QString number = hold();
    recall(number);
    // The same order, recalled at another desk by the same cashier, is sold there first.
    db().exec("update 销售记录表 set 有效=-1 where 单号=:n", {{"n", number}});
    db().exec("update 销售记录明细表 set 有效=-1 where 单号=:n", {{"n", number}});
    sell();
    EXPECT_TRUE(msg->saw(QStringLiteral("单号被改变了，点击[确认]将重新获取单号。")));
    // A second line here would mean that the same goods were sold twice under one number.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}), 1);
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
}

// Each action is one transaction: a write that fails part-way leaves nothing of it behind.
TEST_F(HeldTest, AHoldLoadOrDeleteThatFailsPartWayWritesNothing) {
    scan("6901001");
    scan("6901002");
    const QString number = CheckoutForm().RzEdit1->text();
    // The refusal concerns product 1002, the second line, so the first line can already be written
    // when the hold fails. Finding no lines afterwards proves the rollback.
    refuseInserts(db(), "fail_second_line", "销售记录明细表", "NEW.商品编号='1002'");
    hold();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("挂单保存失败，本单没有保存。")));
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}), 0);
    EXPECT_TRUE(Checkout::reservationHeld(db(), number));  // the header is still the empty reservation
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 2);      // the cart is kept for another try
    allowInserts(db(), "fail_second_line", "销售记录明细表");
    hold();
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=0", {{"n", number}}), 2);

    // Loading writes a log row too. When that is refused the whole load fails, and the window must
    // not be marked as serving the order.
    refuseInserts(db(), "fail_log", "日志表");
    recall(number);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("读取挂单出错，挂单没有读取。")));
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=0", {{"n", number}}), 2);

    // The log is still blocked, so the deletion fails as well and must leave header and lines in
    // place.
    Cash::TReadGuaDan& list = recallList();
    msg->answer(Msg::Answer::Yes);
    list.FlatButton2Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("删除挂单出错，挂单没有删除。")));
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 有效=0", {{"n", number}}), 1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=0", {{"n", number}}), 2);
}

TEST_F(HeldTest, TheListWindowIsCoveredByTheScreenLock) {
    recallList();
    // The list shows orders, so it has to be among the windows that the lock hides.
    EXPECT_TRUE(Cash::cartWindows().contains(&Cash::ReadGuaDanForm()));
}

TEST_F(HeldTest, TheListShowsItsColumnsAndTakesEnterAndEsc) {
    scan("6901001");
    const QString number = hold();
    Cash::TReadGuaDan& list = recallList();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("请选择历史挂单"));
    EXPECT_FALSE(list.grab().isNull());
    DataGrid& g = *list.DBGridEh1;
    // Collects the visible columns in grid order; the comparison also fails if an internal column
    // becomes visible.
    QStringList shown;
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.isColumnVisible(c)) shown << g.fieldName(c);
    EXPECT_EQ(shown, (QStringList{"日期", "单号", "客户名称", "客户编号", "件数", "本次总额"}));
    EXPECT_EQ(list.SpeedButton1->text(), QStringLiteral("读取所选挂单(&A)"));
    EXPECT_EQ(list.RzBitBtn1->text(), QStringLiteral("删除所选挂单&D)"));
    EXPECT_EQ(list.FlatButton2->text(), QStringLiteral("清空全部挂单(&S)"));
    EXPECT_EQ(list.FlatButton1->text(), QStringLiteral("关闭(&C)"));

    // Esc closes the list without loading. Enter is sent to the grid's view, which has the focus
    // in use, and loads the current row.
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(CheckoutForm().state().HeldOrderLoading);

    recallList();
    QTest::keyClick(list.DBGridEh1->view(), Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(CheckoutForm().state().HeldOrderLoading);
    EXPECT_EQ(CheckoutForm().RzEdit1->text(), number);
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 1);
}

TEST_F(HeldTest, TheCountIsReadAtStartUp) {
    scan("6901001");
    hold();
    // Destroying the windows drops whatever count they kept, so the label after the next login has
    // to come from the database.
    destroyWindows();
    db().exec("update 员工资料表 set 上线时间=null");  // the earlier run ended
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_EQ(label(), QStringLiteral("挂单[01]："));
}

// The list was read while the order was held; meanwhile the same cashier sold it at another
// program under the same number. Deleting from the stale list keeps that sale whole.
TEST_F(HeldTest, DeletingFromAStaleListKeepsASaleCommittedMeanwhileUnderThatNumber) {
    scan("6901001");
    scan("6901002");
    const QString number = hold();
    Cash::TReadGuaDan& list = recallList();
    ASSERT_EQ(listed(), QStringList{number});
    // A separate connection plays the other program, so the change happens behind the back of the
    // open list.
    auto other = secondConnection();
    other->exec("update 销售记录表 set 有效=-1, 已付金额=13 where 单号=:n", {{"n", number}});
    other->exec("update 销售记录明细表 set 有效=-1, 付款说明='新建销售单录入' where 单号=:n", {{"n", number}});
    list.DBGridEh1->setCurrentRow(0);
    msg->answer(Msg::Answer::Ok);
    // The row on screen still says held. Deletion has to test the state in the database when it
    // writes, not trust the list, or it would remove a finished sale.
    list.RzBitBtn1Click();
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n and 有效=-1", {{"n", number}}), 1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=-1", {{"n", number}}), 2);
    EXPECT_EQ(orphanLines(), 0);
    // The same through the deleting routine for the whole list.
    ASSERT_TRUE(HeldOrders::remove(db(), {number}, QStringLiteral("小王"), true));
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n and 有效=-1", {{"n", number}}), 2);
}

// Another cashier's held order is never loaded, even by its number.
TEST_F(HeldTest, AnotherCashiersHeldOrderIsNeverLoaded) {
    db().exec("insert into 销售记录表(单号,操作员,有效,运费,客户名称) values('XS-O','别人',0,0,'王五')");
    db().exec("insert into 销售记录明细表(单号,录入员,有效,数量,商品编号,品名,实价,单价) "
              "values('XS-O','别人',0,3,'1001','苹果',8.5,9)");
    HeldOrders::Loaded loaded;
    // The number exists and is held, but for another cashier. The result is the same as for an
    // order that is gone, and nothing is put into the output.
    EXPECT_EQ(HeldOrders::load(db(), QStringLiteral("XS-O"), QStringLiteral("小王"), {}, &loaded),
              HeldOrders::LoadResult::Gone);
    EXPECT_TRUE(loaded.lines.isEmpty());
    // Its rows stay as they were, and the cashier's own reservation too.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS-O' and 有效=0"), 1);
    EXPECT_TRUE(Checkout::reservationHeld(db(), CheckoutForm().RzEdit1->text()));
    // Loading it for its own cashier works: the fixture is a real held order.
    EXPECT_EQ(HeldOrders::load(db(), QStringLiteral("XS-O"), QStringLiteral("别人"), {}, &loaded),
              HeldOrders::LoadResult::Ok);
    EXPECT_EQ(loaded.lines.size(), 1);
}
