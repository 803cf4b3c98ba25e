// The new sales order window's save: checks, questions, failures, and a walk through a new order.
#include "sales_dan_fixture.h"

#include "pgproxy.h"
#include "testserver.h"

namespace {

// Each case starts a fresh order and spoils one field of an otherwise good one, so the last
// message belongs to that field's check. A refused save keeps the window's contents, which is why
// ToolButton2Click() has to come first in each round.
TEST_F(SalesDanTest, SaveChecksInOrder) {
    struct Case {
        const char* what;
        std::function<void(TSales_Dan&)> set;
        const char* message;
    } cases[] = {
        {"customer", [](TSales_Dan& w) { w.RzButtonEdit1->clear(); }, "销售单需要选择一个客户，客户名称不能为空!"},
        {"freight", [](TSales_Dan& w) { w.DBNumberEditEh2->clear(); }, "运费不能为空，可以填写为0"},
        {"paid", [](TSales_Dan& w) { w.text2->clear(); }, "已付金额不能为空，可以填写为0"},
        // A box that holds text but no number is refused, never saved as 0.
        {"freight not a number", [](TSales_Dan& w) { w.DBNumberEditEh2->setText("abc"); }, "运费“abc”不是数字。"},
        {"paid not a number", [](TSales_Dan& w) { w.text2->setText("nan"); }, "已付金额“nan”不是数字。"},
        {"discount beyond money", [](TSales_Dan& w) { w.RzNumericEdit2->setText("1e308"); },
         "优惠金额“1e308”超出范围，必须在-922337203685477和922337203685477之间。"},
        {"discount", [](TSales_Dan& w) { w.FlatEdit4->clear(); }, "折扣不能为空，填写为1即不折扣"},
        {"note", [](TSales_Dan& w) { w.FlatComboBox4->setEditText(QString(101, QChar(0x4E2D))); }, "附加说明的长度过长!"},
        {"summary", [](TSales_Dan& w) { w.edit1->setEditText(QString(201, QLatin1Char('a'))); }, "摘要的长度过长!"},
        {"balance", [](TSales_Dan& w) { w.Label6->clear(); }, "请重新选择客户，往来余额不能为空"},
        {"quantity", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "shuliang", QVariant()); }, "数量不能为空！"},
        {"cost", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "jinjia", QVariant()); }, "进价不能为空！"},
        {"member price", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "huiyuanjia", QVariant()); }, "会员价不能为空！"},
    };
    TSales_Dan& w = open();
    for (const Case& c : cases) {
        w.ToolButton2Click();
        choose(w, "张三");
        scan(w, "6902");
        // The null cells are written with setValue() on the model and not through type(), which
        // goes by way of setData() like an edit in the grid.
        c.set(w);
        msg->clear();
        EXPECT_FALSE(w.SpeedButton1Click()) << c.what;
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message)) << c.what;
    }
    // A note of 100 Chinese characters (200 bytes) passes.
    w.ToolButton2Click();
    choose(w, "张三");
    scan(w, "6902");
    // The limit lies between this note and the one in the table: 100 of these characters pass and
    // 101 are refused.
    w.FlatComboBox4->setEditText(QString(100, QChar(0x4E2D)));
    EXPECT_TRUE(w.SpeedButton1Click());
    // One detail line in the whole table means that none of the thirteen refused saves before it
    // stored anything.
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 1);
}

TEST_F(SalesDanTest, SaveNoticesAndQuestionsInOrder) {
    Form1().state().opt.OptQtyWarning = true;
    TSales_Dan& w = open();
    // The balance is the 30 that the fixture gives C2. The order comes to 4 × 6 = 24, so the
    // balance covers it in full, which brings up the first notice and the flag of -1 at the end.
    choose(w, "李四");  // 30 prepaid plus 20 paid in: balance 30
    scan(w, "6902");
    type(w, 0, "shijia", 4);  // below cost 6
    type(w, 0, "shuliang", 6);  // stock 5
    w.text2->setText("0");
    // Drops whatever the typing above may have raised, so that index 0 is the first message of the
    // save itself.
    msg->clear();
    // No answer is queued, and the save still runs through its questions to the end: the test
    // message box lets a question pass unless told otherwise.
    ASSERT_TRUE(w.SpeedButton1Click());
    const QStringList t = msg->texts();
    ASSERT_GE(t.size(), 5);
    EXPECT_EQ(t[0], "注意，客户有预存余额而且足够付清本次款项，已付金额建议填为0，这样就会自动从余额扣款。");
    EXPECT_EQ(t[1], "提醒：P2 是亏本销售。");
    EXPECT_EQ(t[2], "注意：雪碧 的库存数量不足，将要销售：6，所选商品的库存为：5");
    EXPECT_TRUE(t[3].startsWith("购货单位：李四，已付金额：0，本次总额：24"));
    EXPECT_EQ(t[4], "保存完毕!");
    // A saved order has a freight value, while the row that only reserves a number has null there.
    // The cleared window has already reserved its next number, so without this condition the query
    // could meet that row as well.
    EXPECT_EQ(db().scalar("select 已清款 from 销售记录表 where 运费 is not null").toInt(), -1);  // prepaid covers it
    // The window is cleared with a new number.
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_EQ(w.RzEdit1->text(), "XS000002");
}

TEST_F(SalesDanTest, EmptyListAndCancelledConfirmationSaveNothing) {
    TSales_Dan& w = open();
    choose(w, "张三");
    // One queued answer serves one question. This Cancel is used up by the question about the
    // empty list, so the second save needs its own Cancel for the confirmation.
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "商品列表为空,是否忽略?");
    scan(w, "6902");
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_EQ(w.MemTableEh1->count(), 1);
}

TEST_F(SalesDanTest, ATypedNewNameIsCreatedAfterYes) {
    TSales_Dan& w = open();
    // The name is set without choosing from the search list, so no customer code comes with it.
    // The supplier S1 does not count as a match, and the save asks whether to create a customer.
    w.RzButtonEdit1->setText("大华");  // only a supplier has this name
    w.FlatComboBox2->setCurrentText("总店");
    scan(w, "6902");
    msg->answer(Msg::Answer::No);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "新客户，是否创建并保存此客户资料？");
    // The one row is the supplier's own; answering No has added nothing.
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='大华'"), 1);
    ASSERT_TRUE(w.SpeedButton1Click());
    // The new customer is a second row with the same name, so the type is needed to find it. The
    // saved order must carry that row's code and not S1.
    const QString code = db().scalar("select 客户编号 from 客户表 where 客户名称='大华' and 客户类型='客户'").toString();
    EXPECT_FALSE(code.isEmpty());
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 运费 is not null").toString(), code);
}

// 单号长度 emptied or spoilt outside the settings window: numbers take the default six digits and the
// order saves, instead of every save finding its number taken.
TEST_F(SalesDanTest, AnUnreadableNumberLengthTakesTheDefault) {
    for (const char* width : {"", " ", "abc", "0"}) {
        Settings::write(db(), "单号长度", QString::fromUtf8(width));
        // The window takes the width from the state, so the stored setting has to be read back
        // into it before opening.
        Form1().state().DocNumberWidth = Settings::read(db(), "单号长度");
        TSales_Dan& w = open();
        EXPECT_EQ(w.RzEdit1->text(), "XS000001") << width;
        EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000001' and 运费 is null"), 1) << width;
        // Closing gives the reserved number back, which is why the next round can expect XS000001
        // again.
        w.close();
    }
    // The width "0" from the last round is still in force here, so the save itself also runs with
    // a width that cannot be used.
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    msg->clear();
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_FALSE(msg->saw("此单号已被使用，点击[确认]将重新获取单号。"));
    EXPECT_TRUE(msg->saw("保存完毕!"));
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000001' and 运费 is not null"), 1);
    EXPECT_EQ(w.RzEdit1->text(), "XS000002");
}

// The server went away with the save's COMMIT on its way: the window says the save's fate is not
// yet known and keeps the order; once the server answers, the next save finds the order that
// landed (with the customer it created) and stores nothing twice.
TEST_F(SalesDanTest, ASaveCutAtCommitIsFoundOutBeforeItIsSavedAgain) {
    if (!TestServer::active()) GTEST_SKIP() << "the server run";
    // The database traffic has to go through the proxy before the window opens, so that the save's
    // COMMIT can be cut there.
    const auto proxy = PgProxy::route(Db::main(), folder->file("data/data.mdb"));
    ASSERT_TRUE(proxy);
    TSales_Dan& w = open();
    w.RzButtonEdit1->setText("王五");  // a new customer, created by the save
    w.FlatComboBox2->setCurrentText("总店");
    scan(w, "6902");
    // Kept now, because the window moves on to a new number once the save has succeeded.
    const QString number = w.RzEdit1->text();
    // The COMMIT gets through but its answer is lost, and new connections are refused from then
    // on. The order is therefore stored while the window cannot find that out.
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。\n" + DbError::keepDocumentText());
    EXPECT_EQ(w.MemTableEh1->count(), 1);

    msg->clear();
    EXPECT_FALSE(w.SpeedButton1Click());  // the server is still away
    // The whole list is compared: while the outcome is unknown, the save stops at this one message
    // and asks none of its usual questions.
    EXPECT_EQ(msg->texts(), QStringList{DbError::stillUnknownText() + "\n" + DbError::keepDocumentText()});

    proxy->setRefusing(false);
    msg->clear();
    EXPECT_TRUE(w.SpeedButton1Click());
    // Only the closing message appears. The confirmation and the new-customer question do not come
    // again, because the stored order is recognised instead of being saved anew.
    EXPECT_EQ(msg->texts(), QStringList{"保存完毕!"});
    // A second connection counts what is really stored, independent of the one that was cut.
    auto other = secondConnection();
    EXPECT_EQ(other->scalar("select count(*) from 销售记录表 where 运费 is not null").toInt(), 1);
    EXPECT_EQ(other->scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(other->scalar("select count(*) from 客户表 where 客户名称='王五'").toInt(), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_NE(w.RzEdit1->text(), number);
}

TEST_F(SalesDanTest, ANumberOfASavedOrderIsRefusedWhenTheBoxIsLeft) {
    saleHeader("XS000100", "C1", "张三");
    TSales_Dan& w = open();
    w.RzEdit1->setText("XS000100");
    // Setting the flag and calling numberLeft() stand in for a user who edits the number and
    // leaves the box.
    w.numberChanged = true;
    w.numberLeft();
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    EXPECT_NE(w.RzEdit1->text(), "XS000100");
    w.RzEdit1->setText("XS000200");
    w.numberChanged = true;
    w.numberLeft();
    EXPECT_EQ(w.RzEdit1->text(), "XS000200");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000200' and 运费 is null"), 1);
    // Still one placeholder in all: taking XS000200 must not leave the window's earlier
    // reservation behind.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 运费 is null"), 1);
}

TEST_F(SalesDanTest, AFailedSaveKeepsTheLinesAndTheWindowUsable) {
    // Inserts into the detail table are made to fail, so the save breaks off while it is writing.
    RefuseWrite::make(db(), "no_save", "BEFORE INSERT", "销售记录明细表");
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    w.text2->setText("10");
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_TRUE(msg->lastText().startsWith("保存销售单失败，单据没有保存，请重试。"));
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    // The 10 paid would have made a ledger row. None may remain after the failure, or the retry
    // below would book the payment twice.
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    RefuseWrite::drop(db(), "no_save", "销售记录明细表");
    EXPECT_TRUE(w.SpeedButton1Click());
}

// 新建销售单 as a new user takes it: customer, chooser, barcode, price types, discount floor,
// partial payment, and a new customer made from the window.
TEST_F(SalesDanTest, WalkThroughANewOrder) {
    // Has to be in place before the discount is typed below, where 0.5 is raised to this floor.
    Form1().state().MinDiscount = "0.85";
    TSales_Dan& w = open();
    choose(w, "张三");
    // The chooser shows the stock of the order's warehouse.
    w.ToolButton1Click();
    TSales_SelectPro& c = Sales_SelectPro();
    ASSERT_TRUE(c.isVisible());
    EXPECT_FALSE(c.grab().isNull());
    ASSERT_EQ(c.resultCount(), 3);
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 10);
    w.FlatComboBox2->setCurrentIndex(1);
    // In Qt, setCurrentIndex() does not emit activated(), which is kept for a choice by the user,
    // so the test emits it for the chooser to follow the warehouse.
    emit w.FlatComboBox2->activated(1);
    EXPECT_EQ(c.resultCount(), 1);
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 4);
    w.FlatComboBox2->setCurrentIndex(0);
    emit w.FlatComboBox2->activated(0);
    c.DBGridEh1->setCurrentRow(0);
    // Two clicks on the same product add up to one line with quantity 2, not two lines.
    c.SpeedButton1Click();
    c.SpeedButton1Click();
    c.close();
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 2);
    scan(w, "6902");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    QTest::keyClick(&w, Qt::Key_F2);
    type(w, 0, "zhekou", 0.5);
    // The 0.5 is raised to 0.85, so the price is 85 and the total 2 × 85 + 10 = 180.
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 85);
    EXPECT_EQ(w.RzNumericEdit1->text(), "180");
    w.text2->setText("100");
    ASSERT_TRUE(w.SpeedButton1Click());
    const Row h = db().rows("select * from 销售记录表 where 运费 is not null").first();
    EXPECT_EQ(h["客户编号"].toString(), "C1");
    EXPECT_EQ(h["已清款"].toInt(), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", h["单号"]}}), 2);
    // Only 可乐 is set up with 售后提醒, at 30, so the order with its two lines makes one service record
    // for this date.
    EXPECT_EQ(count("select count(*) from 售后记录表 where 单号=:n and 服务日期='2026-04-15'", {{"n", h["单号"]}}), 1);
    EXPECT_EQ(db().scalar("select 付款金额 from 客户余额明细账").toDouble(), 100);
    // 180 less the 100 paid leaves 80 owing, shown as a negative balance. The points go by the
    // whole 180, not by what was paid.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -80);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 180);
    // The chooser was closed earlier, so its kind and return window are set by hand before it
    // searches again. With the keyword blank, 可乐 comes first with 10 - 2 = 8 in stock.
    c.DocKind = "新建销售单";
    c.ReturnForm = &w;
    c.FlatComboBox4->setEditText({});
    c.FlatButton7Click();
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 8);
    // A new customer from the window continues the order.
    w.RzButtonEdit1ButtonClick();
    msg->clear();
    w.FlatButton3Click();
    TKehu_ADD& dialog = Kehu_ADD();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.FlatComboBox8->currentText(), "客户");
    dialog.FlatEdit6->setText("王五");
    dialog.FlatButton1Click();
    EXPECT_EQ(w.RzButtonEdit1->text(), "王五");
    EXPECT_FALSE(w.Label9->text().isEmpty());
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    // The highest 编号 among orders with a freight value is the one just saved; the placeholder of
    // the next number is left out.
    EXPECT_EQ(db().scalar("select 客户名称 from 销售记录表 where 运费 is not null order by 编号 desc limit 1").toString(), "王五");
}

}  // namespace
