#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "backoffice/purchasing/jinhuodan.h"
#include "common/stock.h"
#include "pgproxy.h"
#include "purchasing_fixture.h"
#include "testserver.h"

namespace {

// The purchase window over the document service: what the checks return becomes the window's
// words and questions.
class JinHuoDanSaveTest : public PurchaseWindowTest {
protected:
    void SetUp() override {
        PurchaseWindowTest::SetUp();
        // The shop still owes this supplier 100.
        Shop::partner("G01", "宏达批发", "供应商", -100);
    }
    // One unit of 可乐 (cost 2) going back to the supplier.
    TJinHuoDan& returnOne() {
        TJinHuoDan& w = open();
        chooseSupplier(w);
        EXPECT_EQ(w.Label21->text(), "-100");
        scan(w, "6901234567890");
        w.MemTableEh1->setValue(0, "shuliang", -1.0);
        w.MemTableEh1->post(0);
        w.recalcTotal();
        return w;
    }
    static QString owingText() {
        return "注意：该供应商有欠款，请注意【已付金额】的填写。\r\r"
               "如果不退款，请把【已付金额】填为0，如果是部分退款，有以下两种情况\r\r"
               "一：【本次总额】大于【欠款余额】时，【已付金额】应等于【本次总额】减去【欠款余额】。\r\r"
               "二：【本次总额】小于【欠款余额】时，即客户欠款大于本单据的金额，不需要退款，【已付金额】应该为0";
    }
};

TEST_F(JinHuoDanSaveTest, AReturnToASupplierOwedAsksFirstAndCancelWritesNothing) {
    TJinHuoDan& w = returnOne();
    const QString number = w.RzEdit1->text();
    msg->clear();
    msg->answer(Msg::Answer::Cancel);
    w.SpeedButton1Click();
    ASSERT_FALSE(msg->shown().isEmpty());
    EXPECT_EQ(msg->shown().first().text, owingText());
    EXPECT_EQ(msg->shown().first().title, "注意");
    EXPECT_EQ(msg->shown().first().icon, Msg::Icon::Warning);
    EXPECT_FALSE(msg->saw("操作完成!"));
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号=:n and 运费 is null", {{"n", number}}), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 1);  // the window keeps the order

    // Answered: the return is saved.
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw(owingText()));
    EXPECT_TRUE(msg->saw("操作完成!"));
    EXPECT_EQ(db().scalar("select 备注 from 采购明细表 where 单号=:n", {{"n", number}}).toString(), "进货退货");
    EXPECT_EQ(db().scalar("select 付款说明 from 采购明细记录表 where 单号=:n", {{"n", number}}).toString(), "进货退货");
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), -1);
}

// A refusal of the header is shown in the window's words, and nothing is written.
TEST_F(JinHuoDanSaveTest, AHeaderRefusalIsShownInTheWindowsWords) {
    TJinHuoDan& w = returnOne();
    QTest::keyClicks(w.FlatComboBox1, "x");  // typed since the choice: no code any more
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"注意：没有此供应商，请先新建供应商，再选择这个供应商。"});
    w.FlatComboBox1->setText("");
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"供货单位不能为空，请先选择一个供货单位。"});
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
}

// The server went away with the save's COMMIT on its way: the window says the save's fate is not yet
// known and keeps the order; a later save first finds the order that landed and never stores it twice.
TEST_F(JinHuoDanSaveTest, ASaveCutAtCommitIsFoundOutBeforeItIsSavedAgain) {
    if (!TestServer::active()) GTEST_SKIP() << "the server run";
    const auto proxy = PgProxy::route(Db::main(), folder->file("data/data.mdb"));
    ASSERT_TRUE(proxy);
    TJinHuoDan& w = returnOne();
    const QString number = w.RzEdit1->text();
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。\n" + DbError::keepDocumentText());
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(w.RzEdit1->text(), number);

    msg->clear();
    w.SpeedButton1Click();  // the server is still away
    EXPECT_EQ(msg->texts(), QStringList{DbError::stillUnknownText() + "\n" + DbError::keepDocumentText()});
    EXPECT_EQ(w.MemTableEh1->count(), 1);

    proxy->setRefusing(false);
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"操作完成!"});
    auto other = secondConnection();
    EXPECT_EQ(other->scalar("select count(*) from 采购明细表 where 运费 is not null").toInt(), 1);
    EXPECT_EQ(other->scalar("select count(*) from 采购明细记录表 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_NE(w.RzEdit1->text(), number);
}

}  // namespace
