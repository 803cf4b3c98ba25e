// A server that goes away in the middle of a save: the save fails in the system's words, nothing
// of it stays, and the program carries on once the server answers again.
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "common/dbini.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "pgproxy.h"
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

    // What every connection of the programs is made with (the defaults of data/db.ini).
    static void expectProgramSettings(const Db& d) {
        const std::vector<std::pair<const char*, const char*>> shown = {
            {"lock_timeout", "30s"},          {"idle_in_transaction_session_timeout", "1min"},
            {"tcp_keepalives_idle", "30"},    {"tcp_keepalives_interval", "10"},
            {"tcp_keepalives_count", "6"},    {"tcp_user_timeout", "60000"},
            {"jit", "off"},
        };
        for (const auto& [name, value] : shown)
            EXPECT_EQ(d.scalar(QStringLiteral("SHOW %1").arg(QLatin1String(name))).toString(), QLatin1String(value)) << name;
        // This side's probes of the link, as the socket carries them.
        const QVariant h = d.handle().driver()->handle();
        const int fd = PQsocket(*static_cast<PGconn* const*>(h.data()));
        const auto option = [fd](int level, int name) {
            int v = -1;
            socklen_t len = sizeof v;
            getsockopt(fd, level, name, &v, &len);
            return v;
        };
        EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 30);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 10);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 6);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    }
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
    expectProgramSettings(db());
}

// A program's connection bounds what a silent peer can cost: the server ends a session idle inside
// a transaction and probes a quiet link, and this side probes the server. Checked on a first
// connection and on one made again.
TEST_F(ServerGoneTest, EveryConnectionCarriesTheBoundsOnSilentPeers) {
    expectProgramSettings(db());
    ASSERT_GE(TestServer::dropConnections(), 1);
    EXPECT_THROW(db().exec("SELECT 1"), DbError);
    expectProgramSettings(db());
}

// ---- A connection that goes at COMMIT --------------------------------------------------------

// Relays the program's connection through a link the test cuts just before COMMIT is sent.
class CommitCutTest : public ServerGoneTest {
protected:
    void SetUp() override {
        ServerGoneTest::SetUp();
        if (IsSkipped()) return;
        proxy = PgProxy::route(Db::main(), folder->file("data/data.mdb"));
        ASSERT_TRUE(proxy);
    }
    void TearDown() override {
        ServerGoneTest::TearDown();
        proxy.reset();
    }
    PendingCommit saveCutAtCommit(void (*cut)(PgProxy&)) {
        proxy->cutAtNextCommit(db(), cut);
        try {
            Sales::save(db(), order(), lines(), ctx());
        } catch (const DbError& e) {
            caught = e.message();
            return e.pending();
        }
        caught.clear();
        return {};
    }
    std::unique_ptr<PgProxy> proxy;
    QString caught;  // what the save threw, in staff's words; empty when it returned
};

// The server made the save durable and its answer was lost: the save is found and reported saved,
// once, and the connection carries on.
TEST_F(CommitCutTest, ASaveWhoseAnswerIsLostIsFoundSaved) {
    const PendingCommit pending = saveCutAtCommit([](PgProxy& p) { p.loseNextAnswer(); });
    EXPECT_TRUE(caught.isEmpty()) << caught.toStdString();
    EXPECT_TRUE(pending.isNull());
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("1|2|1|1"));
    EXPECT_FALSE(Sales::numberReserved(db(), number));
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表 where 运费 is not null").toInt(), 1);
}

// COMMIT never reached the server: reported not saved, nothing of it stays, and the number still
// waits for the same order.
TEST_F(CommitCutTest, ASaveWhoseCommitNeverArrivedIsNotSaved) {
    const PendingCommit pending = saveCutAtCommit([](PgProxy& p) { p.loseNextStatement(); });
    EXPECT_TRUE(pending.isNull());
    EXPECT_TRUE(caught.startsWith(QStringLiteral("无法连接数据库服务器"))) << caught.toStdString();
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("0|0|0|0"));
    EXPECT_TRUE(Sales::numberReserved(db(), number));
    ASSERT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::Saved);
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("1|2|1|1"));
}

// While the server cannot be reached the save is neither saved nor not saved; once it answers,
// the look-up finds the order that landed, with its customer.
TEST_F(CommitCutTest, WhileTheServerIsAwayTheOutcomeIsUnknownThenFoundOut) {
    const PendingCommit pending = saveCutAtCommit([](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    ASSERT_FALSE(pending.isNull()) << caught.toStdString();
    EXPECT_EQ(caught, QStringLiteral("保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。"));
    QString code = "unchanged";
    EXPECT_EQ(Sales::outcome(db(), pending, number, &code), CommitOutcome::Unknown);
    EXPECT_EQ(code, "unchanged");
    proxy->setRefusing(false);
    EXPECT_EQ(Sales::outcome(db(), pending, number, &code), CommitOutcome::Landed);
    EXPECT_EQ(code, "C1");
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("1|2|1|1"));
}

// The network went with COMMIT on its way and the server still holds the session open, lock and
// all: the look-up ends that session, so the save is known not saved and the shop writes again at
// once instead of after the server's own timeout.
TEST_F(CommitCutTest, AStrandedSessionIsEndedAndItsSaveKnownNotSaved) {
    QElapsedTimer clock;
    clock.start();
    const PendingCommit pending = saveCutAtCommit([](PgProxy& p) { p.strandNextStatement(); });
    EXPECT_TRUE(pending.isNull());
    EXPECT_TRUE(caught.startsWith(QStringLiteral("无法连接数据库服务器"))) << caught.toStdString();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(seenFromOther().section('|', 0, 3), QStringLiteral("0|0|0|0"));
    auto other = secondConnection(QStringLiteral("other"));
    other->exec("SET lock_timeout TO '500ms'");
    EXPECT_NO_THROW({
        Db::Transaction t(*other);
        t.commit();
    });
    ASSERT_EQ(Sales::save(db(), order(), lines(), ctx()).result, Sales::Result::Saved);
}
}  // namespace
