// The check of the kept stock against the lines, and the schema's upgrade of files made before the
// kept stock or its pending changes.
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

TEST_F(KeptStockTest, CheckFindsAndRebuildsWhatDiffers) {
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "P2", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 3, .warehouse = "B"});
    Stock::CheckResult ok = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(ok.differences, 0);
    EXPECT_FALSE(ok.rebuilt);
    EXPECT_EQ(ok.text, QStringLiteral("库存核对完毕，库存数与单据相符。"));
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 日志表")));  // nothing found, nothing logged

    // A wrong sum, a wrong count, a row with no lines and a row missing.
    Stock::foldPending(db());
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 进货数量=99 WHERE 商品编号='P1'"));
    db().exec(QStringLiteral("INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,销售数量,行数) VALUES('P1','白','L','690',' ','A',2,1)"));
    db().exec(QStringLiteral("DELETE FROM 当前库存表 WHERE 商品编号='P2'"));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 97);  // readers trust the kept figures
    const Stock::CheckResult r = Stock::checkKept(db(), QStringLiteral("管理员"));
    EXPECT_EQ(r.differences, 3);
    EXPECT_TRUE(r.rebuilt);
    EXPECT_EQ(r.examples.size(), 3);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("库存核对：3处库存数与单据不符，已按单据重新计算"))) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(QStringLiteral("P1/红/L/690//A：记录99，单据5"))) << r.text.toStdString();
    expectKeptEqualsLines("rebuilt");
    const auto log = db().rows(QStringLiteral("SELECT 操作员, 操作 FROM 日志表"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0]["操作员"].toString(), QStringLiteral("管理员"));
    EXPECT_EQ(log[0]["操作"].toString(), r.text);
}

// A check that finds all in order never waits for the write lock: the cash desk saves meanwhile.
TEST_F(KeptStockTest, CheckInOrderLetsOthersSave) {
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    const auto desk = secondConnection();
    const bool server = TestServer::active();
    auto save = std::make_unique<Db::Transaction>(*desk);  // holds the write lock
    Shop::saleLine(*desk, {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    // Were the check to wait, it would fail at once.
    db().exec(server ? QStringLiteral("SET lock_timeout TO '1ms'") : QStringLiteral("PRAGMA busy_timeout=0"));
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_EQ(r.differences, 0);
    EXPECT_FALSE(r.rebuilt);
    save->commit();
    db().exec(server ? QStringLiteral("SET lock_timeout TO '30s'") : QStringLiteral("PRAGMA busy_timeout=30000"));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 3);
}

// A trigger dropped or altered by the owner's free SQL is made again by the check, and the figures
// it missed meanwhile are rebuilt.
TEST_F(KeptStockTest, CheckRestoresTriggers) {
    db().exec(TestServer::active() ? QStringLiteral("DROP TRIGGER \"库存_销售记录明细表_新增\" ON 销售记录明细表")
                                   : QStringLiteral("DROP TRIGGER \"库存_销售记录明细表_新增\""));
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_TRUE(r.repairedTriggers);
    EXPECT_EQ(r.differences, 1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("库存记录规则缺失或被改动，已重新建立"))) << r.text.toStdString();
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
    expectKeptEqualsLines("after the repair");
    EXPECT_FALSE(Stock::checkKept(db(), QString()).repairedTriggers);
}

// On the server a trigger switched off, or its function written over by the owner's free SQL, is
// found and made again by the check, and the figures it missed are rebuilt.
TEST_F(KeptStockTest, CheckRestoresTheServersTriggers) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers; the file's are CheckRestoresTriggers";
    // Each harm, then a change its trigger misses: a new line (counted once per statement), or a
    // line's quantity edited (counted row by row through 库存_变动).
    const struct {
        const char* harm;
        bool edit;
    } harms[] = {
        {"ALTER TABLE 销售记录明细表 DISABLE TRIGGER \"库存_销售记录明细表_新增\"", false},
        {"CREATE OR REPLACE FUNCTION \"库存_销售记录明细表_新增\"() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$",
         false},
        {"ALTER TABLE 销售记录明细表 DISABLE TRIGGER \"库存_销售记录明细表\"", true},
        {"CREATE OR REPLACE FUNCTION \"库存_销售记录明细表\"() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$", true},
        {"CREATE OR REPLACE FUNCTION \"库存_变动\"(code text, c text, s text, b text, p text, w text, col int, q float8, n bigint) "
         "RETURNS void LANGUAGE plpgsql AS $f$ BEGIN END $f$",
         true},
    };
    for (const auto& h : harms) {
        const char* harm = h.harm;
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        db().exec(QString::fromUtf8(harm));
        if (h.edit)
            db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 数量 = 数量 + 1 WHERE 编号 = (SELECT MAX(编号) FROM 销售记录明细表)"));
        else
            Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        const Stock::CheckResult r = Stock::checkKept(db(), QString());
        EXPECT_TRUE(r.repairedTriggers) << harm;
        EXPECT_EQ(r.differences, 1) << harm;
        EXPECT_TRUE(r.rebuilt) << harm;
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
        expectKeptEqualsLines(harm);
        EXPECT_FALSE(Stock::checkKept(db(), QString()).repairedTriggers) << harm;
    }
}

// An earlier version of the programs on the same server makes its row trigger count inserts
// again: the per-statement count stands aside, so each line still counts once.
TEST_F(KeptStockTest, AnEarlierVersionsRowTriggerOnTheServerCountsNoLineTwice) {
    if (!TestServer::active()) GTEST_SKIP() << "the server's triggers";
    db().exec(QStringLiteral("DROP TRIGGER \"库存_销售记录明细表\" ON 销售记录明细表"));
    db().exec(QStringLiteral("CREATE TRIGGER \"库存_销售记录明细表\" AFTER INSERT OR DELETE ON 销售记录明细表 FOR EACH ROW "
                             "EXECUTE FUNCTION \"库存_销售记录明细表\"()"));
    Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
    db().exec(QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                             "VALUES ('P1','红','L','690',' ',1,'A',-1), ('p1','红','L','690',' ',4,'A',-1)"));
    EXPECT_EQ(keptRows(db()), unionRows(db()));
}

// A file made before the kept stock existed: the schema adds it and fills it from the lines.
TEST_F(KeptStockTest, OlderFileIsFilledByTheUpgrade) {
    if (TestServer::active()) {
        for (const char* t : {"颜色尺码表", "采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"}) {
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1\" ON %1").arg(QString::fromUtf8(t)));
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1_新增\" ON %1").arg(QString::fromUtf8(t)));
        }
    } else {
        for (const Row& r : db().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")))
            db().exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(r["name"].toString()));
    }
    db().exec(QStringLiteral("DROP TABLE 当前库存表"));
    Shop::opening(db(), {.code = "P1", .colour = "红", .size = "L", .barcode = "690", .batch = " ", .warehouse = "A", .qty = 10});
    Shop::transferLine(db(), {.from = "A", .to = "B", .code = "P1", .barcode = "690", .qty = 4, .batch = " ", .colour = "红", .size = "L"});
    // Until then the lines answer.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 10);
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库")};
    EXPECT_EQ(Stock::groupedTable(db(), g).rowCount(), 2);

    if (TestServer::active()) {
        // The upgrade's part for the stock (its older-layout steps are the file's).
        Schema::ensure(db());
        Stock::checkKept(db(), QStringLiteral("系统"));
    } else {
        Upgrade::run(db());
    }
    expectKeptEqualsLines("after the upgrade");
    EXPECT_EQ(keptRows(db()).size(), 2);
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 日志表 WHERE 操作 LIKE '库存核对%'")));  // a new table is no finding
    Shop::transferLine(db(), {.from = "B", .to = "A", .code = "P1", .barcode = "690", .qty = 1, .batch = " ", .colour = "红", .size = "L"});
    expectKeptEqualsLines("a line after the upgrade");
    // Running the schema again changes nothing.
    Schema::ensure(db());
    expectKeptEqualsLines("schema again");
}

// A file of the version before the pending changes (kept rows written by the triggers, no
// pending table) gets the table and the new triggers; its kept rows stay as they are.
TEST_F(KeptStockTest, FileWithoutPendingChangesGetsThemKeepingItsFigures) {
    SKIP_ON_SERVER("the file's table of pending changes; the server keeps none");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Stock::foldPending(db());
    sql(QStringLiteral("DROP TABLE 当前库存变动"));
    Schema::ensure(db());
    EXPECT_EQ(pendingRows(db()), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 进货数量 FROM 当前库存表")).toDouble(), 5);
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 2, .warehouse = "A"});
    EXPECT_EQ(pendingRows(db()), 1);
    const Stock::CheckResult r = Stock::checkKept(db(), QString());
    EXPECT_EQ(r.differences, 0);
    EXPECT_FALSE(r.repairedTriggers);
    expectKeptEqualsLines("after the upgrade");
}

}  // namespace
