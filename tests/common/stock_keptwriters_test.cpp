// Writers of the kept stock that die or meet: a saving program killed at random instants, and on
// the server several programs saving lines of the same variants at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <memory>
#include <csignal>

#include "common/dbini.h"
#include "common/product.h"
#include "common/schema.h"
#include "common/stock.h"
#include "common/upgrade.h"
#include "fixture.h"
#include "shop.h"
#include "keptstock.h"
#include "testserver.h"

namespace {

using namespace KeptStock;

// ---- A saving program killed at random instants ----

// Run only by the kill test, as a child process: saves documents in a loop until it is killed.
TEST(KeptStockKill, SavingChild) {
    const QString path = qEnvironmentVariable("KEPT_STOCK_CHILD_DB");
    if (path.isEmpty()) GTEST_SKIP() << "run by KeptStockTest.KilledSavesNeverLeaveTheFiguresWrong";
    Db db(QStringLiteral("child"));
    const QString server = qEnvironmentVariable("KEPT_STOCK_CHILD_PGDB");
    if (server.isEmpty()) ASSERT_TRUE(db.open(path));
    else ASSERT_TRUE(db.openServer(qEnvironmentVariable("STORVANE_TEST_PGHOST", QStringLiteral("127.0.0.1")),
                                   qEnvironmentVariableIntValue("STORVANE_TEST_PGPORT"), server,
                                   qEnvironmentVariable("STORVANE_TEST_PGUSER", QStringLiteral("postgres")), QString()));
    QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue("KEPT_STOCK_CHILD_SEED")));
    const QStringList codes{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("p1")};
    const QStringList warehouses{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const auto pick = [&](const QStringList& l) { return l[int(rnd.bounded(l.size()))]; };
    for (int n = 0; n < 100000; ++n) {
        Db::Transaction t(db);
        for (int i = 0; i < 20; ++i) {
            const Params p{{"c", pick(codes)}, {"w", pick(warehouses)}, {"v", pick(warehouses)}, {"q", double(rnd.bounded(20)) - 5},
                           {"k", rnd.bounded(2) ? QStringLiteral("拆开") : QStringLiteral("生成")}};
            switch (rnd.bounded(6)) {
            case 0: db.exec(QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            case 1: db.exec(QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            case 2: db.exec(QStringLiteral("INSERT INTO 调拨明细表(商品编号,颜色,尺码,条码,批次,调拨数,来源仓库,目标仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,:v,-1)"), p); break;
            case 3: db.exec(QStringLiteral("INSERT INTO 拆装记录明细表(拆装类别,商品编号,颜色,尺码,条码,批次,数量,仓库) VALUES(:k,:c,'红','L','690',' ',:q,:w)"), p); break;
            case 4: db.exec(QStringLiteral("INSERT INTO 盘点明细记录表(商品编号,颜色,尺码,条码,批次,数量差,仓库,有效) VALUES(:c,'红','L','690',' ',:q,:w,-1)"), p); break;
            default: db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库) VALUES(:c,'红','L','690',' ',:q,:w)"), p); break;
            }
        }
        db.exec(QStringLiteral("UPDATE 销售记录明细表 SET 有效 = CASE WHEN 有效=0 THEN -1 ELSE 0 END WHERE 编号 % 7 = :r"), {{"r", int(rnd.bounded(7))}});
        db.exec(QStringLiteral("UPDATE 调拨明细表 SET 目标仓库=:w WHERE 编号 % 5 = :r"), {{"w", pick(warehouses)}, {"r", int(rnd.bounded(5))}});
        db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 编号 % 11 = :r"), {{"r", int(rnd.bounded(11))}});
        t.commit();
        // The idle fold of the other programs, killed mid-way too.
        if (n % 3 == 0) Stock::foldPending(db);
    }
}

TEST_F(KeptStockTest, KilledSavesNeverLeaveTheFiguresWrong) {
    const QString path = folder->file(QStringLiteral("data/data.mdb"));
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rnd(seed);
    int killedWithLines = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEPT_STOCK_CHILD_DB"), path);
        if (TestServer::active()) env.insert(QStringLiteral("KEPT_STOCK_CHILD_PGDB"), TestServer::database());
        env.insert(QStringLiteral("KEPT_STOCK_CHILD_SEED"), QString::number(seed + quint32(round)));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeptStockKill.SavingChild")});
        ASSERT_TRUE(child.waitForStarted()) << "seed " << seed;
        // Wait until the child is saving, then a random moment more.
        const qint64 before = db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong();
        for (int i = 0; i < 300 && child.state() == QProcess::Running; ++i) {
            if (db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong() > before) break;
            QThread::msleep(10);
        }
        QThread::msleep(rnd.bounded(5, 120));
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        if (db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录明细表")).toLongLong() > before) ++killedWithLines;
        expectKeptEqualsLines("after kill " + std::to_string(round) + ", seed " + std::to_string(seed));
        if (HasFailure()) return;
    }
    EXPECT_GT(killedWithLines, 0);
    EXPECT_EQ(Stock::checkKept(db(), QString()).differences, 0);
}

// ---- The server ----

// On the server a save writes the kept row of its key itself, in its own transaction: a line
// that comes adds to it, one that changes moves what it counted, one that goes takes it away,
// and the key's row goes with its last line.
TEST_F(KeptStockTest, SavesWriteTheKeptRowsOnTheServer) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers; the file's are SavesOnlyAppendPendingChanges";
    EXPECT_FALSE(db().tableExists(QStringLiteral("当前库存变动")));
    const auto kept = [&] {
        QStringList out;
        for (const Row& r : db().rows(QStringLiteral("SELECT 商品编号, 颜色, 批次, 仓库, 进货数量, 销售数量, 行数 FROM 当前库存表")))
            out << QStringLiteral("%1/%2/%3/%4 进%5 销%6 行%7")
                       .arg(r["商品编号"].toString(), r["颜色"].toString(), r["批次"].toString(), r["仓库"].toString(),
                            text(r["进货数量"]), text(r["销售数量"]), r["行数"].toString());
        out.sort();
        return out;
    };
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "p1", .colour = "红", .size = "L", .batch = {}, .barcode = "690", .qty = 2, .warehouse = "A"});
    EXPECT_EQ(kept(), QStringList{QStringLiteral("P1/红//A 进7.0000 销0.0000 行2")});
    {
        // Not committed: nobody else sees it, and a rollback leaves the row as it was.
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = "", .qty = 3, .warehouse = "A"});
        const auto other = secondConnection();
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(*other, QStringLiteral("P1")), 7);
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 4);
    }
    EXPECT_EQ(kept(), QStringList{QStringLiteral("P1/红//A 进7.0000 销0.0000 行2")});
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 备注='x'"));  // moves nothing
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 仓库='B' WHERE 数量=2"));
    // (a row keeps the spelling of the line that made it)
    EXPECT_EQ(kept(), (QStringList{QStringLiteral("P1/红//A 进5.0000 销0.0000 行1"), QStringLiteral("p1/红//B 进2.0000 销0.0000 行1")}));
    sql(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 仓库='A'"));
    EXPECT_EQ(kept(), QStringList{QStringLiteral("p1/红//B 进2.0000 销0.0000 行1")});
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 有效=0"));
    EXPECT_TRUE(kept().isEmpty());
    expectKeptEqualsLines("after the edits");
}

// Several programs save lines of the same variants at once, outside the write lock (plain
// statements, as a tool would): the server's row locks keep every kept figure exact, also where a
// key's last line goes while another program's line comes.
TEST_F(KeptStockTest, WritersAtOnceKeepTheFiguresExact) {
    const bool server = TestServer::active();
    const DbIni::Server login = DbIni::server();
    const QString path = folder->file(QStringLiteral("data/data.mdb"));
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            Db conn(QStringLiteral("writer%1").arg(w));
            const bool open = server ? conn.openServer(login.host, login.port, login.database, login.user, login.password)
                                     : conn.openFile(path);
            if (!open) {
                ++failures;
                return;
            }
            const QString mine = QStringLiteral("W%1").arg(w);
            try {
                for (int i = 0; i < 120; ++i) {
                    const QString wh = i % 3 ? QStringLiteral("A") : QStringLiteral("B");
                    conn.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                                             "VALUES(:n,:c,'红','L','690','',:q,:w,-1)"),
                              {{"n", mine}, {"c", i % 2 ? QStringLiteral("P1") : QStringLiteral("p1")}, {"q", 1 + i % 4}, {"w", wh}});
                    conn.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                             "VALUES(:n,'P2','红','L','690','',1,'A',-1)"),
                              {{"n", mine}});
                    // A key's lines come and go: its row goes at 0 lines and comes again.
                    if (i % 2) conn.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号=:n"), {{"n", mine}});
                    if (i % 5 == 0)
                        conn.exec(QStringLiteral("UPDATE 采购明细记录表 SET 仓库=CASE WHEN 仓库='A' THEN 'B' ELSE 'A' END WHERE 单号=:n"),
                                  {{"n", mine}});
                }
            } catch (const DbError& e) {
                ADD_FAILURE() << mine.toStdString() << ": " << e.what();
                ++failures;
            }
            conn.close();
        });
    }
    for (std::thread& t : writers) t.join();
    ASSERT_EQ(failures.load(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 采购明细记录表")).toInt(), 480);
    expectKeptEqualsLines("after the writers");
}

}  // namespace
