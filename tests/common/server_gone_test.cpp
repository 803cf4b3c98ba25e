// A server that goes away in the middle of a save: the save fails in the system's words, nothing
// of it stays, and the program carries on once the server answers again.
#include <QThread>
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"
#include "staffwords.h"
#include "testserver.h"

namespace {
using namespace Shop;

class ServerGoneTest : public DbTest {
protected:
    void SetUp() override {
        if (!TestServer::active()) GTEST_SKIP() << "the server run";
        DbTest::SetUp();
        partner("C1", "张三");
        catalogueProduct("P1", "可乐", 10, 6);
        catalogueProduct("P2", "雪碧", 8, 5);
        openingStock("P1", "总店", 20);
        openingStock("P2", "总店", 20);
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
    }
    Sales::Header order() const {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-16";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.warehouse = "总店";
        h.account = "现金";
        h.salesman = "小李";
        h.priceType = "零售价";
        h.total = 46;
        h.paid = 46;
        return h;
    }
    static QList<Sales::LineRow> lines() {
        return {{{"商品编号", "P1"}, {"pinming", "可乐"}, {"shijia", 10}, {"shuliang", 3}, {"yuanjia", 10},
                 {"jinjia", 6}, {"zhekou", 1}, {"cangku", "总店"}, {"SHday", 7}, {"bujifen", false}},
                {{"商品编号", "P2"}, {"pinming", "雪碧"}, {"shijia", 8}, {"shuliang", 2}, {"yuanjia", 8},
                 {"jinjia", 5}, {"zhekou", 1}, {"cangku", "总店"}, {"SHday", 0}, {"bujifen", false}}};
    }
    Sales::Context ctx() const { return {"小王", "零售价", 4, 0}; }
    // What another computer sees of the order: its header filled, lines, reminders, payments.
    QString seenFromOther() const {
        auto other = secondConnection(QStringLiteral("other"));
        const Params n{{"n", number}};
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(other->scalar("select count(*) from 销售记录表 where 单号=:n and 运费 is not null", n).toInt())
            .arg(other->scalar("select count(*) from 销售记录明细表 where 单号=:n", n).toInt())
            .arg(other->scalar("select count(*) from 售后记录表 where 单号=:n", n).toInt())
            .arg(other->scalar("select count(*) from 客户余额明细账 where 单号=:n", n).toInt())
            .arg(other->scalar("select count(*) from 日志表").toInt());
    }
    QString number;
};

// The connection ends while the second line is written: the header and the first line were
// already sent inside the save's transaction.
TEST_F(ServerGoneTest, ASaveCutOffPartWayLeavesNothingAndTheNextSaveLands) {
    const QString logBefore = seenFromOther().section('|', 4);
    db().exec("CREATE FUNCTION cut_off() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
              "IF NEW.商品编号 = 'P2' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $body$");
    db().exec("CREATE TRIGGER cut_off BEFORE INSERT ON 销售记录明细表 FOR EACH ROW EXECUTE FUNCTION cut_off()");
    try {
        Sales::save(db(), order(), lines(), ctx());
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        const QString shown = e.message();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("无法连接数据库服务器"))) << shown.toStdString();
        EXPECT_FALSE(hasEnglishSentence(shown)) << shown.toStdString();
    }
    EXPECT_EQ(seenFromOther(), QStringLiteral("0|0|0|0|") + logBefore);

    // The program carries on: the next statement connects again, and the save lands whole.
    db().exec("DROP TRIGGER cut_off ON 销售记录明细表");
    EXPECT_TRUE(Sales::numberReserved(db(), number));
    ASSERT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::Saved);
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("1|2|1|1"));
    EXPECT_DOUBLE_EQ(db().scalar("select 数量 from 销售记录明细表 where 商品编号='P2'").toDouble(), 2);
}

// The server restarted while the program sat idle: the first statement tells staff so, the next works.
TEST_F(ServerGoneTest, AConnectionLostWhileIdleIsMadeAgain) {
    ASSERT_GE(TestServer::dropConnections(), 1);
    try {
        Sales::save(db(), order(), lines(), ctx());
        ADD_FAILURE() << "saved on a connection that is gone";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器"))) << e.message().toStdString();
    }
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("0|0|0|0"));
    ASSERT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::Saved);
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("1|2|1|1"));
    // The connection made again has the program's own settings.
    EXPECT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("30s"));
    EXPECT_EQ(db().scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
}
}  // namespace
