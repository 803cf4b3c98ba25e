/*
 * Tests how stock figures come out of opening quantities plus purchase, sale, stock-taking,
 * transfer and assembly lines. The fixture writes such rows through Shop, and the tests then ask
 * Stock for one product's total, for the rows of a grouping statement, or for the same grouping
 * built in memory. Results are compared with hand-worked numbers or with each other, and query
 * plans are checked as well. Reader thresholds, reader limits and the reader hook are settings of
 * Stock itself rather than of a connection, so a test that changes them puts them back at its end.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QFile>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <memory>
#include <future>
#include <sqlite3.h>
#include <thread>

#include "readercount.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "stockplan.h"
#include "testserver.h"

namespace {

// Gives each test one product, P1, with no stock. The helpers write the same colour, size, barcode
// and batch by default, so lines of one product in one warehouse add up in a single variant unless
// a test writes its rows through Shop directly.
class StockTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        product(QStringLiteral("P1"));
    }
    // Variant 红/L/690 with the batch " " that older files hold, in warehouse A.
    void product(const QString& code, double lowerLimit = 0) const {
        // Calling this twice with one code stores two catalogue rows, which some tests do on
        // purpose. The name 可乐 and the prices are fixed because later checks read them back.
        Shop::product(db(), {.code = code, .name = "可乐", .cost = 2, .retail = 3, .lower = lowerLimit});
    }
    void opening(const QString& code, double qty, const QString& wh = QStringLiteral("A"), double cost = 2) const {
        Shop::opening(db(), {.code = code, .colour = "红", .size = "L", .barcode = "690", .batch = " ", .warehouse = wh,
                             .qty = qty, .cost = cost});
    }
    void purchase(const QString& code, double qty, int valid = -1, const QString& day = QStringLiteral("2026-03-01"),
                  double price = 2) const {
        // The price goes into both the cost and the price column, and the day into both date
        // fields, so a line cannot disagree with itself. A quantity below 0 is a return to the
        // supplier; valid is -1 for a line that counts and 0 for one that does not.
        Shop::purchaseLine(db(), {.time = day, .code = code, .colour = "红", .size = "L", .batch = " ", .barcode = "690",
                                  .qty = qty, .cost = price, .price = price, .warehouse = "A", .day = day, .valid = valid});
    }
    void sale(const QString& code, double qty, int valid = -1) const {
        // A positive quantity lowers the stock of warehouse A and a negative one, a customer's
        // return, raises it. The sign is stored as given.
        Shop::saleLine(db(), {.code = code, .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = qty,
                              .cost = 2, .warehouse = "A", .valid = valid, .day = "2026-03-02", .time = "2026-03-02"});
    }
    void stockTake(const QString& code, double book, double counted, int valid = -1) const {
        // The difference is what moves the stock, not the counted figure: book 8 and counted 6
        // store -2, so a stock of 12 becomes 10 and not 6.
        Shop::stockTakeLine(db(), {.date = "2026-03-03", .code = code, .book = book, .counted = counted,
                                   .difference = counted - book, .cost = 2, .warehouse = "A", .barcode = "690",
                                   .colour = "红", .size = "L", .batch = " ", .valid = valid, .time = "2026-03-03"});
    }
    void transfer(const QString& code, double qty, const QString& from, const QString& to, int valid = -1) const {
        // One line stands for two movements: the quantity leaves the first warehouse and enters
        // the second. The total over warehouses therefore stays the same.
        Shop::transferLine(db(), {.from = from, .to = to, .code = code, .barcode = "690", .qty = qty,
                                  .time = "2026-03-04", .date = "2026-03-04", .batch = " ", .valid = valid,
                                  .colour = "红", .size = "L", .cost = 2});
    }
    // A transfer from A to B stored with the time of day in its date, no cost.
    void lastDayTransfer(const QString& code, double qty, const QString& when) const {
        Shop::transferLine(db(), {.from = "A", .to = "B", .code = code, .barcode = "690", .qty = qty, .time = when,
                                  .date = when, .batch = " ", .colour = "红", .size = "L", .cost = {}});
    }
    void assembly(const QString& code, const QString& kind, double qty) const {
        // The quantity is given as a positive number for both kinds; the kind decides the
        // direction. 拆开 takes from the stock and 生成 adds to it.
        Shop::assemblyLine(db(), {.kind = kind, .date = "2026-03-05", .code = code, .barcode = "690", .qty = qty,
                                  .cost = 2, .warehouse = "A", .time = "2026-03-05", .batch = " ", .colour = "红",
                                  .size = "L"});
    }
    // One product's stock over its warehouses together. An unknown code gives 0, so this figure
    // alone cannot tell a product without stock from one that does not exist.
    double total(const QString& code = QStringLiteral("P1")) const { return Stock::loadkucun_number(db(), code); }

    // The example shop: 10 opening in A, bought 5, sold 3, moved 2 from A to B.
    void example() const {
        opening(QStringLiteral("P1"), 10);
        purchase(QStringLiteral("P1"), 5);
        sale(QStringLiteral("P1"), 3);
        transfer(QStringLiteral("P1"), 2, QStringLiteral("A"), QStringLiteral("B"));
    }
    // Runs the grouping statement by warehouse and product and keys the result as "A/P1". The
    // placeholders named in the source carry a colon (":wh") while the keys in params do not
    // ("wh"), and the two must match.
    QMap<QString, double> perWarehouse(const Stock::UnionOptions& source = {}, const Params& params = {}) const {
        Stock::Grouping g;
        g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号")};
        g.source = source;
        QMap<QString, double> out;
        // A group returned twice would overwrite its first row here, so the map cannot reveal
        // repeated groups; tests that care about them compare the rows themselves.
        for (const Row& r : db().rows(Stock::groupedSql(g), params))
            out[r["仓库"].toString() + QLatin1Char('/') + r["商品编号"].toString()] = r["库存数"].toDouble();
        return out;
    }
};

TEST_F(StockTest, ExampleTotalAndWarehouses) {
    example();
    // 10 + 5 - 3 = 12, the transfer leaving the total alone. Warehouse A ends at 12 - 2 = 10 and B
    // at 2.
    EXPECT_DOUBLE_EQ(total(), 12);
    const auto wh = perWarehouse();
    EXPECT_EQ(wh.size(), 2);
    EXPECT_DOUBLE_EQ(wh.value(QStringLiteral("A/P1")), 10);
    EXPECT_DOUBLE_EQ(wh.value(QStringLiteral("B/P1")), 2);
}

TEST_F(StockTest, MovementsOnTopOfTheExample) {
    const QString p = QStringLiteral("P1");
    // Every case adds its change to the same example, so each expected figure is 12 plus or minus
    // one effect. Without the sale of 3 it is 15, whether 有效 is 0 or NULL; the purchase return
    // gives 12 - 4 = 8; the disassembly gives 12 - 4 + 1 = 9.
    const struct {
        const char* what;
        // The lambdas capture p by reference and run later, in the loop below, so p has to outlive
        // the table of cases.
        std::function<void()> add;
        double expected;
    } cases[] = {
        {"nothing more", [] {}, 12},
        {"the sale invalidated", [&] { db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 有效=0")); }, 15},
        {"sale with no validity", [&] { db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 有效=NULL")); }, 15},
        {"a sales return of -1", [&] { sale(p, -1); }, 13},
        {"a purchase return of -4", [&] { purchase(p, -4); }, 8},
        {"an invalid purchase", [&] { purchase(p, 100, 0); }, 12},
        {"stock-taking book 8 counted 6", [&] { stockTake(p, 8, 6); }, 10},
        {"an invalid stock-taking", [&] { stockTake(p, 8, 6, 0); }, 12},
        {"disassembled 4, assembled 1", [&] {
             assembly(p, QStringLiteral("拆开"), 4);
             assembly(p, QStringLiteral("生成"), 1);
         }, 9},
        {"another product's lines", [&] {
             product(QStringLiteral("P2"));
             purchase(QStringLiteral("P2"), 50);
         }, 12},
    };
    for (const auto& c : cases) {
        // The opening quantities live in this table and the movements in the five below. Emptying
        // them before each case keeps one case's lines out of the next one's total; the products
        // stay, as example() does not store P1 again.
        db().exec(QStringLiteral("DELETE FROM 颜色尺码表"));
        for (const char* t : {"采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"})
            db().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
        example();
        c.add();
        EXPECT_DOUBLE_EQ(total(), c.expected) << c.what;
    }
}

TEST_F(StockTest, InvalidTransferMovesNothing) {
    opening(QStringLiteral("P1"), 10);
    transfer(QStringLiteral("P1"), 2, QStringLiteral("A"), QStringLiteral("B"), 0);
    const auto wh = perWarehouse();
    EXPECT_DOUBLE_EQ(wh.value(QStringLiteral("A/P1")), 10);
    // The group must be absent, not merely 0: an invalid transfer makes no row for its target
    // warehouse. value() would give 0 in both cases, hence contains().
    EXPECT_FALSE(wh.contains(QStringLiteral("B/P1")));
}

TEST_F(StockTest, ProductsWithoutRowsOrMissingFromTheCatalogue) {
    EXPECT_DOUBLE_EQ(total(), 0);                     // a product with no rows at all
    EXPECT_DOUBLE_EQ(total(QStringLiteral("无")), 0);  // no such code
    // Lines of a deleted product count nowhere.
    purchase(QStringLiteral("GONE"), 7);
    EXPECT_DOUBLE_EQ(total(QStringLiteral("GONE")), 0);
    // P1 is in the catalogue but has no lines, so it forms no group, and the line of GONE has no
    // product to join. A grouping lists what has lines, whereas total() answers 0.
    EXPECT_TRUE(perWarehouse().isEmpty());
}

TEST_F(StockTest, CodeStoredTwiceCountsOnce) {
    product(QStringLiteral("P1"));  // a duplicate row of the same code
    example();
    // If both catalogue rows joined the lines, the total would be 24 and warehouse A would show
    // 20.
    EXPECT_DOUBLE_EQ(total(), 12);
    EXPECT_DOUBLE_EQ(perWarehouse().value(QStringLiteral("A/P1")), 10);
}

TEST_F(StockTest, CodeWithQuotesIsAValue) {
    // Holds both kinds of quote, so a code pasted into the SQL text would break the statement or
    // match something else. P1 must stay at 0, which shows that the lines went to this code alone.
    const QString code = QStringLiteral("A'1\"x");
    product(code);
    opening(code, 4);
    purchase(code, 1);
    EXPECT_DOUBLE_EQ(total(code), 5);
    EXPECT_DOUBLE_EQ(total(), 0);
}

TEST_F(StockTest, PeriodLeavesOpeningStockAlone) {
    opening(QStringLiteral("P1"), 10);
    // The three purchases lie just before the period, on its last day and just after it. Only the
    // 7 may join the opening 10, which makes 17; the opening quantity has no date to be judged by.
    purchase(QStringLiteral("P1"), 5, -1, QStringLiteral("2026-02-28"));
    purchase(QStringLiteral("P1"), 7, -1, QStringLiteral("2026-03-31"));  // the last day counts
    purchase(QStringLiteral("P1"), 9, -1, QStringLiteral("2026-04-01"));
    Stock::UnionOptions o;
    o.fromParam = QStringLiteral(":from");
    o.toParam = QStringLiteral(":to");
    const auto wh = perWarehouse(o, {{"from", QStringLiteral("2026-03-01")}, {"to", QStringLiteral("2026-03-31")}});
    EXPECT_DOUBLE_EQ(wh.value(QStringLiteral("A/P1")), 17);
    // A period before every movement still shows the opening quantity.
    const auto none = perWarehouse(o, {{"from", QStringLiteral("2001-01-01")}, {"to", QStringLiteral("2001-01-02")}});
    EXPECT_DOUBLE_EQ(none.value(QStringLiteral("A/P1")), 10);
}

TEST_F(StockTest, VariantGroupingWithProductColumnsAndCosts) {
    opening(QStringLiteral("P1"), 10, QStringLiteral("A"), 2);
    purchase(QStringLiteral("P1"), 5, -1, QStringLiteral("2026-03-01"), 2);
    purchase(QStringLiteral("P1"), 3, -1, QStringLiteral("2026-03-01"), 2.5);
    Stock::Grouping g;
    // With the cost among the keys one variant splits into a row per cost: opening 10 and purchase
    // 5 at 2 make 15, and the purchase of 3 at 2.5 stands alone.
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                         QStringLiteral("条码"), QStringLiteral("批次"), QStringLiteral("进价")};
    g.productColumns = QStringList{QStringLiteral("品名"), QStringLiteral("单价")};
    g.source.withCost = true;
    // The appended order relies on the grouped statement exposing the alias g with its 进价 column
    // and on nothing following that would forbid an ORDER BY. The checks below index the rows, so
    // they need this order.
    const auto rows = db().rows(Stock::groupedSql(g) + QStringLiteral(" ORDER BY g.进价"));
    ASSERT_EQ(rows.size(), 2);  // the same variant split by cost
    EXPECT_DOUBLE_EQ(rows[0]["进价"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows[0]["库存数"].toDouble(), 15);
    EXPECT_DOUBLE_EQ(rows[0]["期初数量"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[0]["进货数量"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[1]["库存数"].toDouble(), 3);
    EXPECT_EQ(rows[1]["品名"].toString(), QStringLiteral("可乐"));
    // An empty and a null string compare equal here, so this fixes that the stored blank " " comes
    // back without its space, not which of the two it becomes.
    EXPECT_EQ(rows[1]["批次"].toString(), QString());  // a blank batch, whether stored " " or ""
}

TEST_F(StockTest, WarehouseFilterSeesBothSidesOfATransfer) {
    example();
    Stock::UnionOptions o;
    o.warehouseParam = QStringLiteral(":wh");
    // The transfer line names A as its source and B as its target. A filter on B must still find
    // it by its target side, and the size of 1 below shows that the A side of the same line is
    // left out.
    EXPECT_DOUBLE_EQ(perWarehouse(o, {{"wh", QStringLiteral("B")}}).value(QStringLiteral("B/P1")), 2);
    EXPECT_EQ(perWarehouse(o, {{"wh", QStringLiteral("B")}}).size(), 1);
}

TEST_F(StockTest, OneProductIsReadThroughIndexes) {
    // The two databases word their plans differently and the server has no pending changes to look
    // up, so each gets its own checks: two index reads on the server, three searches in the file.
    if (TestServer::active()) {
        // The kept rows of the product and the product itself, each through an index.
        const QStringList plan = StockPlan::serverPlan(db(), Stock::oneProductSql(), {{"code", QStringLiteral("P1")}});
        EXPECT_TRUE(StockPlan::tableScans(plan, {QStringLiteral("当前库存表"), QStringLiteral("商品表")}).isEmpty())
            << plan.join(QStringLiteral("\n")).toStdString();
        // The absence of table scans would also hold for a plan that never touched the two tables,
        // so the two index reads are counted too.
        EXPECT_EQ(plan.filter(QStringLiteral("Scan using")).size(), 2) << plan.join(QStringLiteral("\n")).toStdString();
        // (a question that must read the whole table is seen as such)
        EXPECT_FALSE(StockPlan::tableScans(StockPlan::serverPlan(db(), QStringLiteral("SELECT sum(行数) FROM 当前库存表"), {}),
                                           {QStringLiteral("当前库存表")})
                         .isEmpty());
        return;
    }
    const auto plan = db().rows(QStringLiteral("EXPLAIN QUERY PLAN ") + Stock::oneProductSql(), {{"code", QStringLiteral("P1")}});
    QStringList scans, searches;
    for (const Row& line : plan) {
        const QString detail = line["detail"].toString();
        // In SQLite's plan SCAN means reading a whole table or index and SEARCH means looking up a
        // part of it. SCAN CONSTANT ROW reads no table, so it is not counted as a scan.
        if (detail.startsWith(QStringLiteral("SCAN ")) && detail != QStringLiteral("SCAN CONSTANT ROW")) scans << detail;
        if (detail.startsWith(QStringLiteral("SEARCH "))) searches << detail;
    }
    // The kept rows of the product, its pending changes (however many wait) and the product itself.
    EXPECT_EQ(searches.size(), 3) << searches.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(scans.isEmpty()) << scans.join(QStringLiteral("; ")).toStdString();
}

}  // namespace

namespace {
// A table of rows as text, in a fixed order, numbers compared to 4 decimals.
QStringList normalised(const QStringList& columns, const QList<QVariantList>& rows) {
    // Every cell carries its column name, so a difference in names or column order shows up as
    // well as one in values. Each row must hold at least as many values as there are columns.
    QStringList out;
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant& v = r[i];
            // The statement and the in-memory table may deliver the same figure as different
            // number types. An integer 5 and a double 5 both become "5.0000", while null stays
            // apart from 0 and from an empty text.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
            cells << columns[i] + QLatin1Char('=') +
                         (v.isNull() ? QStringLiteral("<null>")
                                     : number ? QString::number(DbValue::money(v.toDouble()), 'f', 4) : v.toString());
        }
        out << cells.join(QLatin1Char(';'));
    }
    // Neither way of grouping promises an order of rows. Sorting removes that difference but keeps
    // repeats, so a group delivered twice still fails the comparison.
    out.sort();
    return out;
}

QStringList viaStatement(const Db& db, const Stock::Grouping& g, const Params& params) {
    QSqlQuery q = db.exec(Stock::groupedSql(g), params);
    QStringList columns;
    // The names come from the result itself, not from the grouping, and can be read before the
    // first row is fetched, so a result without rows still has its columns.
    for (int i = 0; i < q.record().count(); ++i) columns << q.record().fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < columns.size(); ++i) r << q.value(i);
        rows << r;
    }
    return normalised(columns, rows);
}

QStringList inMemory(const Db& db, const Stock::Grouping& g, const Params& params) {
    const Stock::GroupedTable t = Stock::groupedTable(db, g, params);
    QList<QVariantList> rows;
    // Relies on the values of a row standing in the order of t.columns.
    for (int r = 0; r < t.rowCount(); ++r) rows << t.row(r);
    return normalised(t.columns, rows);
}

// The in-memory grouping, on the caller's connection or split over readers, must give exactly what
// the statement gives.
TEST_F(StockTest, InMemoryGroupingMatchesTheStatement) {
    example();
    stockTake(QStringLiteral("P1"), 8, 6);
    assembly(QStringLiteral("P1"), QStringLiteral("拆开"), 4);
    assembly(QStringLiteral("P1"), QStringLiteral("生成"), 1);
    sale(QStringLiteral("P1"), 1, 0);                  // invalid
    sale(QStringLiteral("P1"), -2);                    // a return
    transfer(QStringLiteral("P1"), 5, QStringLiteral("A"), QStringLiteral("C"), 0);  // invalid transfer
    product(QStringLiteral("P1"));                     // stored twice
    purchase(QStringLiteral("GONE"), 9);               // no product
    product(QStringLiteral("P2"));
    // Dated after the period used below and bought at another cost, so P2 behaves differently in
    // the cases with a period and in those with a cost.
    purchase(QStringLiteral("P2"), 2, -1, QStringLiteral("2026-04-01"), 3);
    // B has no stock of P2 at this point, so this line alone puts it at -1; the later transfer of
    // 2 brings it to 1. Negative figures must survive both ways of grouping.
    transfer(QStringLiteral("P2"), 1, QStringLiteral("B"), QStringLiteral("A"));
    // Empty quantities make a group of 0 without moving anything; an empty warehouse is a group.
    product(QStringLiteral("P3"));
    Shop::opening(db(), {.code = "P3", .colour = "白", .size = "M", .barcode = "691", .batch = {}, .warehouse = "D",
                         .qty = {}, .cost = {}});
    Shop::purchaseLine(db(), {.time = "2026-03-01", .code = "P3", .colour = "白", .size = "M", .batch = {},
                              .barcode = "691", .qty = 6, .cost = {}, .price = 1, .warehouse = {}, .day = "2026-03-01"});
    Shop::saleLine(db(), {.code = "P3", .barcode = "691", .colour = "白", .size = "M", .batch = {}, .qty = {}, .cost = 1,
                          .warehouse = "D", .day = "2026-03-02", .time = "2026-03-02"});
    // A product and lines without a code join nothing, in either way of grouping.
    Shop::product(db(), {.code = {}, .name = "无编号"});
    Shop::purchaseLine(db(), {.code = {}, .colour = {}, .size = {}, .batch = {}, .barcode = {}, .qty = 7,
                              .warehouse = "A", .day = "2026-03-03"});
    // A line on the period's last day, stored with its time of day.
    lastDayTransfer(QStringLiteral("P2"), 2, QStringLiteral("2026-03-31 09:00:00"));
    for (int i = 4; i <= 9; ++i) {  // enough codes to split the work between readers
        const QString code = QStringLiteral("P%1").arg(i);
        product(code);
        // Opening stock alternates between the warehouses but the sale is always in A. So P4 gets
        // 4 in B and -1 in A, while P5 gets 5 - 1 = 4 in A alone.
        opening(code, i, i % 2 ? QStringLiteral("A") : QStringLiteral("B"));
        sale(code, 1);
    }
    const QStringList variant{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                              QStringLiteral("条码"), QStringLiteral("批次")};
    // Each flag becomes a filter or an option further down; product has a default, so most cases
    // leave it out. The keys range from a full variant to none at all, where the whole shop falls
    // into one row.
    const struct {
        QStringList keys, productColumns;
        bool cost, period, warehouse, product = false;
    } cases[] = {
        {variant, {QStringLiteral("品名")}, false, false, false, true},
        {{QStringLiteral("仓库")}, {}, false, false, true, true},
        {variant, {QStringLiteral("品名"), QStringLiteral("单价")}, false, false, false},
        {variant + QStringList{QStringLiteral("进价")}, {}, true, false, false},
        {{QStringLiteral("商品编号"), QStringLiteral("仓库")}, {QStringLiteral("库存下限")}, false, true, false},
        {{QStringLiteral("仓库"), QStringLiteral("商品编号")}, {}, false, false, true},
        {{QStringLiteral("仓库")}, {}, false, false, false},  // products missing from the catalogue still left out
        {{QStringLiteral("颜色"), QStringLiteral("备注")}, {}, false, false, false},
        {{}, {}, false, false, false},
    };
    // With changes pending, then folded; on this connection, then split by product code.
    for (const int readersFrom : {1000000, 1, -1000000, -1}) {
        // (the server's kept figures have nothing pending)
        if (readersFrom == 1000000 && !TestServer::active()) { ASSERT_TRUE(db().exists(QStringLiteral("SELECT 1 FROM 当前库存变动"))); }
        // The sign of readersFrom only marks the folding. It happens on the third pass, and as the
        // loop adds no lines, the fourth pass finds the changes folded too.
        if (readersFrom == -1000000) Stock::foldPending(db());
        // The size is the threshold: 1000000 is far above the number of products here and keeps
        // the work on this connection, while 1 lets it be split.
        Stock::setParallelFromProducts(std::abs(readersFrom));
        Stock::setKeptProductsPerReader(std::abs(readersFrom));
        for (const auto& c : cases) {
            Stock::Grouping g;
            g.keys = c.keys;
            g.productColumns = c.productColumns;
            g.source.withCost = c.cost;
            Params params;
            if (c.period) {
                g.source.fromParam = QStringLiteral(":from");
                g.source.toParam = QStringLiteral(":to");
                params = {{"from", QStringLiteral("2026-03-01")}, {"to", QStringLiteral("2026-03-31")}};
            }
            if (c.warehouse) {
                g.source.warehouseParam = QStringLiteral(":wh");
                params.insert(QStringLiteral("wh"), QStringLiteral("A"));
            }
            if (c.product) {
                g.source.productParam = QStringLiteral(":code");
                params.insert(QStringLiteral("code"), QStringLiteral("P2"));
            }
            // With fromLines set the figures are added up from the movement lines themselves. That
            // gives an expected result which does not depend on the kept figures it is then used
            // to check.
            Stock::Grouping lines = g;
            lines.fromLines = true;
            const QStringList expected = viaStatement(db(), lines, params);
            const std::string what = c.keys.join(QLatin1Char(',')).toStdString() + " readers from " + std::to_string(readersFrom);
            EXPECT_EQ(inMemory(db(), lines, params), expected) << what;
            // The kept figures, where they answer, give the same.
            EXPECT_EQ(inMemory(db(), g, params), expected) << what;
            EXPECT_EQ(viaStatement(db(), g, params), expected) << what;
            // Two empty results would match each other, so a case that finds nothing must not pass
            // unnoticed.
            EXPECT_FALSE(expected.isEmpty());
        }
    }
    // These settings outlive the test; left at 1, they would make later tests split their work as
    // well.
    Stock::setParallelFromProducts(5000);
    Stock::setKeptProductsPerReader(0);
}

TEST_F(StockTest, APeriodTakesItsWholeLastDay) {
    product(QStringLiteral("P1"));
    // As text, "2026-03-31 09:00:00" sorts after "2026-03-31", so a plain "up to the last day"
    // comparison would drop this line. The transfer of 5 on the next day must stay out; counted by
    // mistake, it would make the figures -7 and 7.
    lastDayTransfer(QStringLiteral("P1"), 2, QStringLiteral("2026-03-31 09:00:00"));
    lastDayTransfer(QStringLiteral("P1"), 5, QStringLiteral("2026-04-01"));
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库")};
    g.source.fromParam = QStringLiteral(":from");
    g.source.toParam = QStringLiteral(":to");
    const QList<Row> rows = db().rows(Stock::groupedSql(g), {{"from", "2026-03-01"}, {"to", "2026-03-31"}});
    ASSERT_EQ(rows.size(), 2);
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(r.value("库存数").toDouble(), r.value("仓库").toString() == "A" ? -2 : 2);
}

TEST_F(StockTest, InMemoryGroupingOfAnEmptyShop) {
    Stock::Grouping total;  // no keys: one row of 0
    const Stock::GroupedTable t = Stock::groupedTable(db(), total);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_DOUBLE_EQ(t.stock(0), 0);
    // With a key there is one row per group found, and without lines there is none, although P1 is
    // in the catalogue. Only the grouping without keys has a row to show for nothing.
    Stock::Grouping byProduct;
    byProduct.keys = QStringList{QStringLiteral("商品编号")};
    EXPECT_EQ(Stock::groupedTable(db(), byProduct).rowCount(), 0);
}

// Inside the caller's transaction the lines it has not committed yet count: readers on other
// connections would not see them.
TEST_F(StockTest, InMemoryGroupingSeesTheCallersTransaction) {
    // From one product on, the work may be split between readers, so it is the open transaction,
    // not the size of the shop, that has to keep this pass on the caller's connection.
    Stock::setParallelFromProducts(1);
    product(QStringLiteral("P2"));
    opening(QStringLiteral("P1"), 10);
    {
        Db::Transaction t(db(), Db::Transaction::Immediate);
        purchase(QStringLiteral("P1"), 5);
        purchase(QStringLiteral("P2"), 1);
        Stock::Grouping g;
        g.keys = QStringList{QStringLiteral("商品编号")};
        const Stock::GroupedTable table = Stock::groupedTable(db(), g);
        double total = 0;
        for (int r = 0; r < table.rowCount(); ++r) total += table.stock(r);
        // 10 + 5 + 1. Readers on other connections would see only the committed 10.
        EXPECT_DOUBLE_EQ(total, 16);
    }
    Stock::setParallelFromProducts(5000);
    // The transaction left its block without a commit, which undoes both purchases. The local
    // variable total ended with that block, so this calls the fixture's method again.
    EXPECT_DOUBLE_EQ(total(), 10);  // rolled back
}

// While another program holds a long save open, the whole-shop pass still runs (on this connection
// alone) and counts only what is committed.
TEST_F(StockTest, InMemoryGroupingWhileAnotherProgramSaves) {
    Stock::setParallelFromProducts(1);
    product(QStringLiteral("P2"));
    opening(QStringLiteral("P1"), 10);
    opening(QStringLiteral("P2"), 3);
    const auto other = secondConnection();
    // Declared after the connection it was given, so it is destroyed first. It stays open across
    // the first grouping and is committed by hand before the second.
    auto save = std::make_unique<Db::Transaction>(*other);  // holds the write lock
    Shop::purchaseLine(*other, {.code = "P2", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 50,
                                .warehouse = "A"});
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("商品编号")};
    const Stock::GroupedTable t = Stock::groupedTable(db(), g);
    QMap<QString, double> stock;
    for (int r = 0; r < t.rowCount(); ++r) stock[t.value(r, 0).toString()] = t.stock(r);
    // The 50 being saved must not show yet: P2 is at its opening 3. After the commit the whole
    // shop holds 10 + 3 + 50 = 63.
    EXPECT_DOUBLE_EQ(stock.value(QStringLiteral("P1")), 10);
    EXPECT_DOUBLE_EQ(stock.value(QStringLiteral("P2")), 3);
    save->commit();
    const Stock::GroupedTable after = Stock::groupedTable(db(), g);
    double total = 0;
    for (int r = 0; r < after.rowCount(); ++r) total += after.stock(r);
    EXPECT_DOUBLE_EQ(total, 63);
    Stock::setParallelFromProducts(5000);
}

// The whole-shop pass reads each line table from its covering index: no table rows, no sort.
TEST_F(StockTest, WholeShopReadsCoveringIndexes) {
    SKIP_ON_SERVER("the file's in-memory pass over SQLite's covering indexes; the server groups the kept rows itself");
    // Each entry names the columns and the condition one line table is read with. They have to
    // follow the indexes: a column that an index does not hold would send SQLite back to the table
    // rows.
    const struct {
        const char* table;
        const char* columns;
        const char* where;
    } scans[] = {
        {"采购明细记录表", "仓库, 颜色, 尺码, 条码, 批次, 商品编号, 数量", "有效 <> 0"},
        {"销售记录明细表", "发货仓库, 颜色, 尺码, 条码, 批次, 商品编号, 数量", "有效 <> 0"},
        {"盘点明细记录表", "仓库, 颜色, 尺码, 条码, 批次, 商品编号, 数量差", "有效 <> 0"},
        {"调拨明细表", "目标仓库, 颜色, 尺码, 条码, 批次, 商品编号, 调拨数", "有效 <> 0"},
        {"拆装记录明细表", "仓库, 颜色, 尺码, 条码, 批次, 商品编号, 数量", "拆装类别 = '生成'"},
        {"颜色尺码表", "期初仓库, 颜色, 尺码, 条码, 批次, 商品编号, 期初数量", "商品编号 >= 'P' COLLATE NOCASE"},
    };
    for (const auto& s : scans) {
        // In SQLite max() with several arguments is an ordinary function of one row, not an
        // aggregate. It serves only to make the query need every listed column.
        const auto plan = db().rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT max(%1) FROM %2 WHERE %3")
                                        .arg(QString::fromUtf8(s.columns), QString::fromUtf8(s.table), QString::fromUtf8(s.where)));
        // A sort would add a step of its own to the plan, so a single step shows that there is
        // none.
        ASSERT_EQ(plan.size(), 1) << s.table;
        EXPECT_TRUE(plan[0]["detail"].toString().contains(QStringLiteral("USING COVERING INDEX"))) << plan[0]["detail"].toString().toStdString();
    }
}
}  // namespace

// The whole-shop readers all read one snapshot: a save that another program makes after the first
// reader has started shows in none of the groups, though the others start only after it.
TEST_F(StockTest, ReadersOfTheWholeShopShareOneSnapshot) {
    SKIP_ON_SERVER("the file's parallel readers of one SQLite snapshot; the server's snapshot read is StockReaderTest's");
    Stock::setParallelFromProducts(1);
    // The prefix Q sets these products apart from P1, both in the writer's LIKE and in the checks
    // below. Each starts with a stock of 1.
    for (int i = 1; i <= 40; ++i) {
        const QString code = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
        product(code);
        opening(code, 1);
    }
    const QByteArray path = QFile::encodeName(db().path());
    // Declared outside the hook, which starts it, so that the test can join it once the grouping
    // is over.
    std::thread writer;
    // The two promises run in opposite directions: written reports that the save is finished, and
    // firstDone lets the other readers go on. The latter is shared because several readers may
    // wait for it at once.
    std::promise<void> written, firstDone;
    std::future<void> writtenF = written.get_future();
    std::shared_future<void> gate = firstDone.get_future().share();
    std::atomic<int> readers{0};
    std::atomic<bool> savedBeforeOthers{false};
    // A call with started false counts the reader and holds back all but reader 0. Reader 0 must
    // pass without waiting, because its later call with started true is what opens the gate; if it
    // waited too, nobody would go on.
    Stock::setReaderHook([&](int reader, bool started) {
        if (!started) {
            ++readers;
            if (reader != 0) gate.wait();  // the others start after the first one's save
            return;
        }
        // The save may be launched just once: assigning to a thread that is still joinable ends
        // the program, and a promise can be fulfilled only one time.
        if (reader != 0) return;
        // Another program saves a purchase of every product.
        writer = std::thread([&] {
            sqlite3* h = nullptr;
            sqlite3_open(path.constData(), &h);
            // Makes the writer wait up to 30 seconds for a lock instead of failing at once, so the
            // save goes through as soon as the readers let it.
            sqlite3_busy_timeout(h, 30000);
            sqlite3_exec(h,
                         "BEGIN IMMEDIATE;"
                         "INSERT INTO 采购明细记录表(商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                         "SELECT 商品编号,'红','L','690',' ',5,'A',-1 FROM 商品表 WHERE 商品编号 LIKE 'Q%';"
                         "COMMIT;",
                         nullptr, nullptr, nullptr);
            sqlite3_close(h);
            written.set_value();
        });
        // Normally this wait runs out, as the save has to stay blocked while the readers are
        // starting; the test therefore takes at least half a second. The gate opens afterwards in
        // either case, so a blocked writer cannot hold up the readers for good.
        savedBeforeOthers = writtenF.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
        firstDone.set_value();
    });
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("商品编号")};
    g.source.withCost = true;  // a question the kept figures do not answer: the readers go over the lines
    const Stock::GroupedTable t = Stock::groupedTable(db(), g);
    // The hook refers to local variables of this test and must be gone before they are. Joining
    // the writer next makes its save complete for the second reading; a thread destroyed while
    // joinable would end the program.
    Stock::setReaderHook({});
    if (writer.joinable()) writer.join();
    Stock::setParallelFromProducts(5000);

    // With a single reader the snapshot would not be put to the test. The check stands after the
    // join and the resets, so leaving the test here leaves no thread or setting behind.
    ASSERT_GT(readers.load(), 1) << "the shop was read by one reader";
    EXPECT_FALSE(savedBeforeOthers.load()) << "a save went through while the readers were starting";
    int seen = 0;
    for (int r = 0; r < t.rowCount(); ++r) {
        if (!t.value(r, 0).toString().startsWith('Q')) continue;
        ++seen;
        // The opening 1 without the 5 being saved; a group at 6 would mean that its reader saw a
        // later state than the first. The second reading expects 1 + 5 = 6.
        EXPECT_DOUBLE_EQ(t.stock(r), 1) << t.value(r, 0).toString().toStdString();
    }
    EXPECT_EQ(seen, 40);
    // Once read, the save is there for the next reading, in every group.
    const Stock::GroupedTable after = Stock::groupedTable(db(), g);
    for (int r = 0; r < after.rowCount(); ++r) {
        if (after.value(r, 0).toString().startsWith('Q')) {
            EXPECT_DOUBLE_EQ(after.stock(r), 6);
        }
    }
}

// The whole-shop readers allocate on eight connections at once; with SQLite's memory statistics on
// (its default), every allocation takes one process-wide mutex and the readers queue on it.
TEST(StockReaders, SqliteCountsNoMemoryBehindOneLock) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    // The open database and this table certainly need memory, so with the statistics on the figure
    // below would be above 0. It reads 0 only when SQLite does not count.
    EXPECT_EQ(sqlite3_exec(h, "CREATE TABLE t(a TEXT); INSERT INTO t VALUES('颜色'), ('尺码');", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_memory_used(), 0) << "SQLite keeps its memory statistics";
    sqlite3_close(h);
}

// The kept figures take one reader per share of products, up to the readers allowed: a shop read
// alone, just below a cut and just above it gives the same rows, each as its lines make it.
TEST_F(StockTest, KeptFiguresReadersFollowTheShopsSize) {
    SKIP_ON_SERVER("the file's readers of the kept figures; the server splits its kept rows by position");
    // 41 products: P1 without stock, and R001-R040, R0i with i opening in A and 1 in B, kept; one
    // sold in A, pending.
    for (int i = 1; i <= 40; ++i) {
        const QString code = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        product(code);
        opening(code, i);
        opening(code, 1, QStringLiteral("B"));
    }
    // Folding between the openings and the sales leaves the openings in the kept rows and the
    // sales pending, so a right answer has to combine the two.
    Stock::foldPending(db());
    for (int i = 1; i <= 40; ++i) sale(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), 1);
    ASSERT_TRUE(db().exists(QStringLiteral("SELECT 1 FROM 当前库存变动")));
    QMap<QString, double> perVariant, perProduct;
    for (int i = 1; i <= 40; ++i) {
        const QString code = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        // R001 ends at 1 - 1 = 0 in A and is still expected as a group. Per product the sale and
        // the 1 in B cancel out: i - 1 + 1 = i.
        perVariant[QStringLiteral("A/") + code] = i - 1;
        perVariant[QStringLiteral("B/") + code] = 1;
        perProduct[code] = i;
    }
    Stock::Grouping variants;
    variants.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                                QStringLiteral("条码"), QStringLiteral("批次")};
    variants.productColumns = QStringList{QStringLiteral("品名")};
    Stock::Grouping products;
    products.keys = QStringList{QStringLiteral("商品编号")};

    // hardware_concurrency() may answer 0 when the number is unknown. The expected readers are
    // capped by this figure, so the test also holds on a machine with few cores.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // The expected readers are the 41 products divided by the share, rounded down and at least 1:
    // 41/21 gives 1, 41/20 gives 2, 41/13 gives 3 and 41/10 gives 4. In the last case 41 shares
    // are cut to the 3 allowed; 0 in the middle column sets no such limit.
    const struct {
        int perReader, most, readers;
    } cases[] = {
        {42, 0, 1},  // fewer products than one share
        {21, 0, 1},  // just under two shares
        {20, 0, 2},  // just over two
        {14, 0, 2},
        {13, 0, 3},
        {10, 0, 4},
        {1, 3, 3},  // as many shares as products, three readers allowed
    };
    Stock::setParallelFromProducts(1);
    for (const auto& c : cases) {
        const std::string what = "one reader per " + std::to_string(c.perReader) + " products";
        Stock::setKeptProductsPerReader(c.perReader);
        Stock::setMaxReaders(c.most);
        // Begins at 1, so a pass in which the hook records nothing stands as one reader.
        std::atomic<int> readers{1};
        Stock::setReaderHook(countReaders(readers));
        const Stock::GroupedTable v = Stock::groupedTable(db(), variants);
        // Checked before the second grouping, which runs under the same hook and could change the
        // count.
        EXPECT_EQ(readers.load(), std::min(c.readers, cores)) << what;
        QMap<QString, double> got;
        for (int r = 0; r < v.rowCount(); ++r) {
            const QString key = v.value(r, 0).toString() + QLatin1Char('/') + v.value(r, 1).toString();
            // Looked up before storing, because the map would silently swallow a repeat. A product
            // handled by two readers at a cut would show up here.
            EXPECT_FALSE(got.contains(key)) << what << ": " << key.toStdString() << " twice";
            // The six keys fill columns 0 to 5, so 6 is the product's name.
            EXPECT_EQ(v.value(r, 6).toString(), QStringLiteral("可乐")) << what;
            got[key] = v.stock(r);
        }
        // Comparing whole maps also catches a group that was dropped at a cut, and one for P1,
        // which has no stock lines and must not appear.
        EXPECT_EQ(got, perVariant) << what;
        const Stock::GroupedTable p = Stock::groupedTable(db(), products);
        got.clear();
        for (int r = 0; r < p.rowCount(); ++r) got[p.value(r, 0).toString()] = p.stock(r);
        EXPECT_EQ(got, perProduct) << what;
    }
    // The last hook still refers to a counter that ended with its pass of the loop, so it has to
    // go before anything is grouped again.
    Stock::setReaderHook({});
    Stock::setMaxReaders(0);
    Stock::setKeptProductsPerReader(0);
    Stock::setParallelFromProducts(5000);
}
