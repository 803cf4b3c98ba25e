// The pending changes of the kept stock: saves only append them, every reader adds them, and the
// folds (idle, or by a save once many wait) leave the figures right.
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

// A save touches no kept row: the statements of the line triggers append to the pending changes
// only, so a line writes the table's last page and not one page at a random place per line.
TEST_F(KeptStockTest, SavesOnlyAppendPendingChanges) {
    SKIP_ON_SERVER("the file's page layout of a save; the server's saves are SavesWriteTheKeptRowsOnTheServer");
    for (const Row& r : db().rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger' AND tbl_name NOT IN ('当前库存变动', '当前库存表') "
                                             "AND name NOT LIKE 'tr_资金_%' AND name NOT LIKE '均价_%'"))) {
        const QString body = r["sql"].toString();
        EXPECT_FALSE(body.contains(QStringLiteral("当前库存表"))) << r["name"].toString().toStdString();
        // The row a replacing insert pushes out is set aside before it goes.
        const bool before = body.contains(QStringLiteral(" BEFORE "));
        EXPECT_TRUE(body.contains(before ? QStringLiteral("INSERT INTO 当前库存替换") : QStringLiteral("INSERT INTO 当前库存变动")))
            << r["name"].toString().toStdString();
    }
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), 0);
    EXPECT_EQ(pendingRows(db()), 1);
    // An update whose line stays where it was: one change for the new side, one for the old.
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 数量=7"));
    EXPECT_EQ(pendingRows(db()), 3);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("p1")), 7);
    EXPECT_EQ(Stock::foldPending(db()), 3);
    EXPECT_EQ(Stock::foldPending(db()), 0);
    EXPECT_EQ(keptRows(db()), unionRows(db()));
}

// Pending changes against folded kept rows: a new variant, a variant whose last line went (its
// key comes to 0 lines and is gone) and a changed one, read by every reader.
TEST_F(KeptStockTest, ReadersAddPendingChangesToTheKeptRows) {
    sql(QStringLiteral("INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) VALUES"
                       "('P1','红','L','690',' ',5,'A',-1), ('P1','白','L','690',' ',4,'A',-1), ('P2','红','L','690',' ',3,'B',-1)"));
    Stock::foldPending(db());
    sql(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 颜色='白'"));
    sql(QStringLiteral("UPDATE 采购明细记录表 SET 数量=9 WHERE 商品编号='P2'"));
    Shop::purchaseLine(db(), {.code = "p1", .colour = "蓝", .size = "L", .batch = {}, .barcode = "690", .qty = 2, .warehouse = "C"});
    if (!TestServer::active()) { ASSERT_GT(pendingRows(db()), 0); }
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("仓库")};
    QStringList shown;
    for (const QVariantMap& r : Stock::groupedRows(db(), g))
        shown << QStringLiteral("%1/%2/%3=%4").arg(r["商品编号"].toString(), r["颜色"].toString(), r["仓库"].toString(), text(r["库存数"]));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("P1/红/A=5.0000"), QStringLiteral("P1/蓝/C=2.0000"), QStringLiteral("P2/红/B=9.0000")}));
    expectKeptEqualsLines("pending against folded rows");
}

// Where no timer folds, a save's commit folds the oldest batch once 50,000 changes wait, and the
// figures stay right.
TEST_F(KeptStockTest, ManyPendingChangesAreFoldedByTheSave) {
    SKIP_ON_SERVER("the file's pending changes; the server keeps none");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    // Changes that add up to nothing, as many as a long day without a fold leaves.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 24999) "
                       "INSERT INTO 当前库存变动(商品编号,颜色,尺码,条码,批次,仓库,销售数量,行数) "
                       "SELECT 'P2','红','L','690',' ','B',1,1 FROM n UNION ALL SELECT 'P2','红','L','690',' ','B',-1,-1 FROM n"));
    ASSERT_EQ(pendingRows(db()), 49999);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), 0);
    {
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 2, .warehouse = "A"});
        EXPECT_EQ(pendingRows(db()), 50000);  // the save itself only appends
        t.commit();
    }
    // One batch of the oldest: the save holds the lock no longer than a fold of 1,000 takes.
    EXPECT_EQ(pendingRows(db()), 49000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT min(ID) FROM 当前库存变动")).toInt(), 1001);
    EXPECT_EQ(keptRows(db()), unionRows(db()));
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 3);
    // Fewer than 50,000 wait now: the next save appends only.
    {
        Db::Transaction t(db());
        Shop::saleLine(db(), {.code = "P1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 1, .warehouse = "A"});
        t.commit();
    }
    EXPECT_EQ(pendingRows(db()), 49001);
    // The idle fold takes them all, batch by batch.
    EXPECT_EQ(Stock::foldPending(db()), 49001);
    expectKeptEqualsLines("after the folds");
}

// The idle fold gives up at once while another program saves, and folds on the next tick.
TEST_F(KeptStockTest, IdleFoldWaitsForNobody) {
    SKIP_ON_SERVER("the file's pending changes and busy timeout; the server keeps nothing pending");
    Shop::purchaseLine(db(), {.code = "P1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    const auto desk = secondConnection();
    desk->exec(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_FALSE(Stock::foldPendingWhenIdle(db()));
    EXPECT_EQ(pendingRows(db()), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 30000);  // as it was
    desk->exec(QStringLiteral("COMMIT"));
    EXPECT_TRUE(Stock::foldPendingWhenIdle(db()));
    EXPECT_EQ(pendingRows(db()), 0);
}

}  // namespace
