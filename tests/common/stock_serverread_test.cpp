// The whole-shop stock in memory (groupedTable): on a server read by several connections of one
// snapshot and joined with the products in memory; on the file by the file's readers. The figures
// are the lines' own, whatever the number of readers, and a save made while they start shows in
// none of them.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>
#include <climits>
#include <future>

#include "common/dbini.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace {

std::string text(const QStringList& rows) { return rows.join(QLatin1Char('\n')).toStdString(); }

const Shop::Variant kRedL{"红", "L", "690", " "};

class StockServerReadTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const Db& d = db();
        // Each product column of its own value; a code stored twice (the first row counts).
        Shop::product(d, {.code = "AB1", .name = "毛巾", .spec = "大号", .unit = "条", .cost = 4.5, .retail = 9.9,
                          .special = -1, .upper = 30.0, .lower = 2.0, .afterSaleDays = 7});
        Shop::product(d, {.code = "ab1", .name = "浴巾", .spec = "特大", .unit = "件", .cost = 7.0, .retail = 15.0,
                          .upper = 31.0, .lower = 3.0});
        Shop::product(d, {.code = "P1", .name = "可乐", .spec = "330ml", .unit = "瓶", .cost = 2.0, .retail = 3.0,
                          .upper = 100.0, .lower = 10.0});
        Shop::product(d, {.code = "P2", .name = "雪碧", .spec = QVariant(), .unit = "罐", .cost = 1.5, .retail = 2.5,
                          .upper = 50.0, .lower = 5.0});
        // AB1: its lines spelled three ways, counted for the first product row.
        Shop::opening(d, "ab1", 6, "总店", 2, kRedL);
        Shop::purchase(d, "AB1", 1, "总店", 2, "2026-03-01", -1, kRedL);
        Shop::purchase(d, "Ab1", 2, "分店", 2, "2026-03-01", -1, kRedL);
        // P1: the blank variant stored three ways is one variant.
        Shop::opening(d, "P1", 10, "总店", 2, kRedL);
        Shop::sale(d, "P1", 3, "总店", 3, "2026-03-02", -1, kRedL);
        d.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                              "VALUES('P1',NULL,NULL,NULL,NULL,'分店',5,2)"));
        Shop::purchase(d, "P1", 3, "分店", 2, "2026-03-01", -1, Shop::Variant{"", "", "", ""});
        Shop::sale(d, "P1", 2, "分店", 3, "2026-03-02", -1, Shop::Variant{" ", " ", " ", " "});
        // P2: a warehouse left empty (null); an invalid purchase counts nowhere.
        Shop::opening(d, Shop::OpeningRow{.code = "P2", .warehouse = QVariant(), .qty = 4.0, .cost = 1.0});
        Shop::purchase(d, "P2", 100, "总店", 2, "2026-03-01", 0, kRedL);
        // No such product: counts nowhere.
        Shop::opening(d, "X9", 50, "总店", 2, kRedL);
        Stock::foldPending(d);
    }
    void TearDown() override {
        Stock::setParallelFromProducts(5000);
        Stock::setKeptProductsPerReader(0);
        Stock::setReaderHook({});
        DbTest::TearDown();
    }

    static QString cell(const QVariant& v) { return v.isNull() ? QStringLiteral("∅") : v.toString(); }
    // Each row as "column values|stock", sorted: the table has no order of its own.
    static QStringList rowsOf(const Stock::GroupedTable& t) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t.columns.size() - 9; ++c) cells << cell(t.value(r, c));
            cells << QString::number(t.stock(r));
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }
};

Stock::Grouping grouping(const QStringList& keys, const QStringList& productColumns = {}, const QString& warehouseParam = {}) {
    Stock::Grouping g;
    g.keys = keys;
    g.productColumns = productColumns;
    g.source.warehouseParam = warehouseParam;
    return g;
}

const QStringList kAllKeys{"仓库", "商品编号", "颜色", "尺码", "条码", "批次"};
const QStringList kWindowColumns{"品名", "规格", "单位", "进价", "单价", "库存上限", "库存下限"};

struct Case {
    const char* name;
    Stock::Grouping g;
    Params params;
    QStringList expected;  // worked out from the fixture's lines
};

std::vector<Case> cases() {
    return {
        {"every variant with the window's columns",
         grouping(kAllKeys, kWindowColumns),
         {},
         {"∅|P2|||||雪碧|∅|罐|1.5|2.5|50|5|4", "分店|AB1|红|L|690||毛巾|大号|条|4.5|9.9|30|2|2", "分店|P1|||||可乐|330ml|瓶|2|3|100|10|6",
          "总店|AB1|红|L|690||毛巾|大号|条|4.5|9.9|30|2|7", "总店|P1|红|L|690||可乐|330ml|瓶|2|3|100|10|7"}},
        {"per warehouse and product",
         grouping({"仓库", "商品编号"}),
         {},
         {"∅|P2|4", "分店|AB1|2", "分店|P1|6", "总店|AB1|7", "总店|P1|7"}},
        {"per product, every warehouse added",
         grouping({"商品编号"}, {"品名"}),
         {},
         {"AB1|毛巾|9", "P1|可乐|13", "P2|雪碧|4"}},
        {"one warehouse, per product and colour",
         grouping({"商品编号", "颜色"}, {"单位"}, ":wh"),
         {{":wh", QStringLiteral("分店")}},
         {"AB1|红|条|2", "P1||瓶|6"}},
    };
}

TEST_F(StockServerReadTest, WholeShopIsTheLinesSummedWithOneReaderAndWithSeveral) {
    for (const int from : {1, INT_MAX}) {
        Stock::setParallelFromProducts(from);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (from == 1 ? ", several readers" : ", one reader"));
            const Stock::GroupedTable t = Stock::groupedTable(db(), c.g, c.params);
            EXPECT_EQ(text(rowsOf(t)), text(c.expected));
            // The same groups as the grouped statement over the lines.
            Stock::Grouping lines = c.g;
            lines.fromLines = true;
            QStringList fromLines;
            for (const Row& r : db().rows(Stock::groupedSql(lines), c.params)) {
                QStringList cells;
                for (int i = 0; i < t.columns.size() - 9; ++i) cells << cell(r.value(t.columns[i]));
                cells << QString::number(DbValue::money(r.value(QStringLiteral("库存数")).toDouble()));
                fromLines << cells.join(QLatin1Char('|'));
            }
            fromLines.sort();
            EXPECT_EQ(text(rowsOf(t)), text(fromLines));
            EXPECT_FALSE(db().inTransaction()) << "the read left its snapshot open";
        }
    }
}

// The values keep the types the grouped statement gives through the driver (the windows format
// them by type): the product columns as stored, the sums as money.
TEST_F(StockServerReadTest, ValuesKeepTheStatementsTypes) {
    Stock::setParallelFromProducts(1);
    // The window's columns, a flag and a whole number beside them.
    const Stock::Grouping g = grouping(kAllKeys, QStringList(kWindowColumns) << "特价" << "售后提醒");
    const Stock::GroupedTable t = Stock::groupedTable(db(), g);
    QMap<QString, Row> byVariant;
    for (const Row& r : db().rows(Stock::groupedSql(g)))
        byVariant.insert(cell(r.value(QStringLiteral("仓库"))) + r.value(QStringLiteral("商品编号")).toString(), r);
    ASSERT_EQ(t.rowCount(), byVariant.size());
    for (int row = 0; row < t.rowCount(); ++row) {
        const Row r = byVariant.value(cell(t.value(row, 0)) + t.value(row, 1).toString());
        ASSERT_FALSE(r.isEmpty()) << rowsOf(t).join(", ").toStdString();
        for (int c = 0; c < t.columns.size(); ++c) {
            const QVariant mine = t.value(row, c), theirs = r.value(t.columns[c]);
            SCOPED_TRACE(t.columns[c].toStdString());
            if (c >= t.columns.size() - 9) {
                EXPECT_EQ(mine.typeId(), QMetaType::Double);
                EXPECT_EQ(mine.toDouble(), DbValue::money(theirs.toDouble()));
                continue;
            }
            EXPECT_EQ(mine.isNull(), theirs.isNull());
            if (!theirs.isNull()) {
                EXPECT_EQ(mine.typeId(), theirs.typeId()) << mine.typeName() << " " << theirs.typeName();
                EXPECT_EQ(mine, theirs);
            }
        }
    }
}

// Inside the caller's transaction its own lines count, and the transaction goes on: the read
// neither ends nor spoils it.
TEST_F(StockServerReadTest, InsideTheCallersTransactionItsOwnLineCounts) {
    Stock::setParallelFromProducts(1);
    std::atomic<int> readers{0};
    Stock::setReaderHook([&](int, bool started) { readers += started ? 1 : 0; });
    const Stock::Grouping g = grouping({"仓库", "商品编号"});
    {
        Db::Transaction tx(db(), Db::Transaction::Immediate);
        Shop::purchase(db(), "P1", 20, "总店", 2, "2026-03-01", -1, kRedL);
        Shop::purchase(db(), "p2", 1, "分店", 2, "2026-03-01", -1, kRedL);  // a new kept row, spelled otherwise
        EXPECT_EQ(text(rowsOf(Stock::groupedTable(db(), g))),
                  text({"∅|P2|4", "分店|AB1|2", "分店|P1|6", "分店|P2|1", "总店|AB1|7", "总店|P1|27"}));
        EXPECT_LE(readers.load(), 1) << "inside a transaction only its own connection sees its lines";
        EXPECT_TRUE(db().inTransaction());
        // Still usable: its next statement and its end are the caller's.
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("P1")), 33);
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(text(rowsOf(Stock::groupedTable(db(), g))), text({"∅|P2|4", "分店|AB1|2", "分店|P1|6", "总店|AB1|7", "总店|P1|7"}));
}

// A product's kept rows lie apart in a large table (one per warehouse, made at different times),
// so the readers' shares each hold some of them: per product they add up, per variant each stays.
TEST_F(StockServerReadTest, RowsOfOneProductReadByDifferentReadersAddUp) {
    const QStringList warehouses{"总店", "分店", "仓库三"};
    for (int i = 1; i <= 60; ++i)
        Shop::product(db(), {.code = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')), .name = "毛巾"});
    for (int w = 0; w < warehouses.size(); ++w)
        for (int i = 1; i <= 60; ++i)
            Shop::opening(db(), QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0')), w + 1, warehouses[w], 2, kRedL);
    if (TestServer::active()) {
        // The server's kept table spans pages, which the readers share out.
        EXPECT_GE(db().scalar(QStringLiteral("SELECT count(DISTINCT (ctid::text::point)[0]) FROM 当前库存表")).toInt(), 3);
    }
    Stock::setParallelFromProducts(1);
    Stock::setKeptProductsPerReader(1);
    std::atomic<int> started{0};
    Stock::setReaderHook([&](int, bool isStarted) { started += isStarted ? 1 : 0; });
    QMap<QString, double> perProduct;
    const Stock::GroupedTable t = Stock::groupedTable(db(), grouping({"商品编号"}, {"品名"}));
    for (int r = 0; r < t.rowCount(); ++r) {
        EXPECT_FALSE(perProduct.contains(t.value(r, 0).toString())) << "a product in two groups: " << t.value(r, 0).toString().toStdString();
        perProduct[t.value(r, 0).toString()] = t.stock(r);
    }
    EXPECT_GT(started.load(), 1);
    for (int i = 1; i <= 60; ++i) EXPECT_DOUBLE_EQ(perProduct.value(QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'))), 6) << i;
    EXPECT_DOUBLE_EQ(perProduct.value(QStringLiteral("AB1")), 9);
    const Stock::GroupedTable v = Stock::groupedTable(db(), grouping(kAllKeys));
    int q = 0;
    for (int r = 0; r < v.rowCount(); ++r) {
        if (!v.value(r, 1).toString().startsWith(QLatin1Char('Q'))) continue;
        ++q;
        EXPECT_DOUBLE_EQ(v.stock(r), warehouses.indexOf(v.value(r, 0).toString()) + 1);
    }
    EXPECT_EQ(q, 180);
}

// A save that another program commits after the first reader has its snapshot, before the others
// start, shows in none of the readers; the next read shows it in every group.
TEST_F(StockServerReadTest, ASaveCommittedWhileTheReadersStartShowsInNone) {
    if (!TestServer::active()) GTEST_SKIP() << "the file's readers of one snapshot: StockTest.ReadersOfTheWholeShopShareOneSnapshot";
    for (int i = 1; i <= 60; ++i) {
        const QString code = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
        Shop::product(db(), {.code = code, .name = "毛巾"});
        for (const char* wh : {"总店", "分店", "仓库三"}) Shop::opening(db(), code, 1, QString::fromUtf8(wh), 2, kRedL);
    }
    Stock::setParallelFromProducts(1);
    const auto other = secondConnection();
    std::promise<void> savedPromise;
    std::shared_future<void> saved = savedPromise.get_future().share();
    std::atomic<int> started{0};
    Stock::setReaderHook([&](int reader, bool isStarted) {
        if (isStarted) {
            ++started;
            if (reader != 0) return;
            // Another program buys 5 more of every Q product in every warehouse and commits.
            Db::Transaction tx(*other, Db::Transaction::Immediate);
            other->exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效,短日期) "
                                       "SELECT 'JH9',商品编号,颜色,尺码,条码,批次,5,期初仓库,-1,'2026-03-09' "
                                       "FROM 颜色尺码表 WHERE 商品编号 LIKE 'Q%'"));
            tx.commit();
            savedPromise.set_value();
            return;
        }
        if (reader != 0) saved.wait();
    });
    const Stock::GroupedTable t = Stock::groupedTable(db(), grouping(kAllKeys, {"品名"}));
    Stock::setReaderHook({});
    ASSERT_GT(started.load(), 1) << "the shop was read by one reader";
    int seen = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        if (!t.value(r, 1).toString().startsWith(QLatin1Char('Q'))) continue;
        ++seen;
        EXPECT_DOUBLE_EQ(t.stock(r), 1) << rowsOf(t).join(", ").toStdString();
    }
    EXPECT_EQ(seen, 180);
    const Stock::GroupedTable after = Stock::groupedTable(db(), grouping(kAllKeys, {"品名"}));
    seen = 0;
    for (int r = 0; r < after.rowCount(); ++r) {
        if (!after.value(r, 1).toString().startsWith(QLatin1Char('Q'))) continue;
        ++seen;
        EXPECT_DOUBLE_EQ(after.stock(r), 6);
    }
    EXPECT_EQ(seen, 180);
}

// Readers that get no connection of their own leave their share to the first one: the figures
// are whole.
TEST_F(StockServerReadTest, ReadersWithoutAConnectionLeaveTheirShareToTheFirst) {
    if (!TestServer::active()) GTEST_SKIP() << "connections to a server";
    // The database takes no new connections; the one open stays.
    const DbIni::Server login = DbIni::server();
    Db admin(QStringLiteral("admin"));
    ASSERT_TRUE(admin.openServer(login.host, login.port, QStringLiteral("postgres"), login.user, login.password));
    admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(TestServer::database()));
    const auto allow = qScopeGuard([&] { admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(TestServer::database())); });
    Stock::setParallelFromProducts(1);
    std::atomic<int> asked{0}, started{0};
    Stock::setReaderHook([&](int, bool isStarted) { ++(isStarted ? started : asked); });
    const Case c = cases().front();
    EXPECT_EQ(text(rowsOf(Stock::groupedTable(db(), c.g, c.params))), text(c.expected));
    EXPECT_GT(asked.load(), 1);
    EXPECT_EQ(started.load(), 1);
    EXPECT_FALSE(db().inTransaction());
}

// The server restarted while the program sat idle: the first read tells staff so, the next works.
TEST_F(StockServerReadTest, AConnectionLostWhileIdleIsMadeAgain) {
    if (!TestServer::active()) GTEST_SKIP() << "connections to a server";
    ASSERT_GE(TestServer::dropConnections(), 1);
    const Case c = cases().front();
    try {
        Stock::groupedTable(db(), c.g, c.params);
        ADD_FAILURE() << "read on a connection that is gone";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器"))) << e.message().toStdString();
    }
    EXPECT_EQ(text(rowsOf(Stock::groupedTable(db(), c.g, c.params))), text(c.expected));
}

}  // namespace
