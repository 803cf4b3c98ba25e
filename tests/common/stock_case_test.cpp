// A product code is one code whatever its letter case: lines stored as ab1 or AB1 count for the
// product Ab1 in every reader of the stock, in the kept figures and in a rename.
#include <gtest/gtest.h>

#include <functional>

#include "common/product.h"
#include "common/schema.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "stockplan.h"
#include "testserver.h"

namespace {

// Warehouse, code and the four variant parts. With the code among the keys, a reader that told ab1
// from Ab1 would hand over a key of its own such as A/ab1, which the expected maps do not hold.
const QStringList kVariantKeys{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"),
                               QStringLiteral("尺码"), QStringLiteral("条码"),     QStringLiteral("批次")};
// The tables whose lines move stock. The tests empty them between rounds, search them after a
// rename and build trigger names and plan checks from them, so a further source of stock has to be
// entered here to be covered.
const char* const kLineTables[] = {"颜色尺码表", "采购明细记录表", "销售记录明细表", "盘点明细记录表", "调拨明细表", "拆装记录明细表"};
QStringList lineTables() {
    QStringList out;
    for (const char* t : kLineTables) out << QString::fromUtf8(t);
    return out;
}

// Both products have codes of mixed case, so the all-lower and the all-upper spelling each differ
// from the stored one.
class StockCaseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::product(db(), {.code = "Ab1", .name = "可乐", .cost = 2, .retail = 3});
        Shop::product(db(), {.code = "Zq7", .name = "雪碧", .cost = 2, .retail = 3});
    }
    void TearDown() override {
        // The threshold is not part of the test's database and outlives it. A test left by an
        // exception while it is 1 would otherwise pass that on to the tests after it.
        Stock::setParallelFromProducts(5000);
        DbTest::TearDown();
    }

    // Stock per warehouse of every code, as a reader hands it over: "A/Ab1" → 库存数.
    static QMap<QString, double> perWarehouse(const Stock::GroupedTable& t) {
        QMap<QString, double> out;
        // The columns are looked up by name because their places depend on the grouping; both
        // names must be among its keys, or indexOf gives -1.
        const int wh = int(t.columns.indexOf(QStringLiteral("仓库"))), code = int(t.columns.indexOf(QStringLiteral("商品编号")));
        // Several variant rows of one product in one warehouse add up under one key.
        for (int r = 0; r < t.rowCount(); ++r) out[t.value(r, wh).toString() + '/' + t.value(r, code).toString()] += t.stock(r);
        return out;
    }
    // The same map by way of the SQL text instead of the table in memory, so the two ways of
    // reading can be held against one expected value.
    QMap<QString, double> perWarehouse(const Stock::Grouping& g) const {
        QMap<QString, double> out;
        for (const Row& r : db().rows(Stock::groupedSql(g)))
            out[r["仓库"].toString() + '/' + r["商品编号"].toString()] += r["库存数"].toDouble();
        return out;
    }
};

// One movement of each source, its code spelled otherwise than the product's, on top of an
// opening row spelled as the product is.
TEST_F(StockCaseTest, LinesOfAnyLetterCaseCountForTheProduct) {
    // a and b are what the movement alone adds to each warehouse: a transfer of 2 is -2 in A and 2
    // in B, and only that case touches B.
    const struct {
        const char* what;
        // Takes the code as an argument so that one case can be written in either spelling. The
        // functions capture nothing and therefore reach the database through Db::main().
        std::function<void(const QString&)> add;
        double a, b;  // the movement's stock in warehouses A and B
    } cases[] = {
        {"opening row", [](const QString& c) {
             Shop::opening(Db::main(), {.code = c, .colour = "红", .size = "L", .barcode = "690", .batch = " ", .warehouse = "A",
                                        .qty = 10});
         }, 10, 0},
        {"purchase", [](const QString& c) {
             Shop::purchaseLine(Db::main(), {.time = "2026-03-01", .code = c, .colour = "红", .size = "L", .batch = " ",
                                             .barcode = "690", .qty = 5, .warehouse = "A", .day = "2026-03-01"});
         }, 5, 0},
        {"sale", [](const QString& c) {
             Shop::saleLine(Db::main(), {.code = c, .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 3,
                                         .warehouse = "A", .day = "2026-03-02", .time = "2026-03-02"});
         }, -3, 0},
        {"stock-taking", [](const QString& c) {
             Shop::stockTakeLine(Db::main(), {.date = "2026-03-03", .code = c, .difference = -2, .warehouse = "A",
                                              .barcode = "690", .colour = "红", .size = "L", .batch = " ",
                                              .time = "2026-03-03"});
         }, -2, 0},
        {"transfer", [](const QString& c) {
             Shop::transferLine(Db::main(), {.from = "A", .to = "B", .code = c, .barcode = "690", .qty = 2,
                                             .time = "2026-03-04", .date = "2026-03-04", .batch = " ", .colour = "红",
                                             .size = "L"});
         }, -2, 2},
        {"disassembly", [](const QString& c) {
             Shop::assemblyLine(Db::main(), {.kind = "拆开", .date = "2026-03-05", .code = c, .barcode = "690", .qty = 4,
                                             .warehouse = "A", .time = "2026-03-05", .batch = " ", .colour = "红",
                                             .size = "L"});
         }, -4, 0},
        {"assembly", [](const QString& c) {
             Shop::assemblyLine(Db::main(), {.kind = "生成", .date = "2026-03-05", .code = c, .barcode = "690", .qty = 1,
                                             .warehouse = "A", .time = "2026-03-05", .batch = " ", .colour = "红",
                                             .size = "L"});
         }, 1, 0},
    };
    for (const auto& c : cases) {
        for (const char* spelling : {"ab1", "AB1"}) {
            const std::string what = std::string(c.what) + " as " + spelling;
            // Each round starts from empty line tables. The kept figures are not reset by hand, so
            // they have to follow these deletions as well, or the next round starts from wrong
            // sums.
            for (const char* t : kLineTables) db().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(t));
            // The opening row of 10 in A, spelled as the product is, gives the movement something
            // to join: the sale of 3 under ab1 must leave 7 and not a second row of -3.
            cases[0].add(QStringLiteral("Ab1"));
            c.add(QString::fromUtf8(spelling));
            // The transfer gives a = 10 - 2 = 8 and b = 2; the opening row case gives a = 10 + 10
            // = 20.
            const double a = 10 + c.a, b = c.b;
            QMap<QString, double> expected{{QStringLiteral("A/Ab1"), a}};
            // The maps are compared whole, so an entry B/Ab1 of 0 would fail against readers that
            // have no row for B.
            if (b != 0) expected.insert(QStringLiteral("B/Ab1"), b);

            // The question may be spelled in any way too, and the answer spans the warehouses: 8 +
            // 2 = 10 for the transfer.
            for (const char* code : {"Ab1", "ab1", "AB1"})
                EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QString::fromUtf8(code)), a + b) << what << " asked as " << code;

            Stock::Grouping g;
            g.keys = kVariantKeys;
            g.productColumns = QStringList{QStringLiteral("品名")};
            EXPECT_EQ(perWarehouse(Stock::groupedTable(db(), g)), expected) << what << ", kept";
            EXPECT_EQ(perWarehouse(g), expected) << what << ", kept by statement";
            // From here on the same grouping is answered from the line tables and no longer from
            // the kept figures; the expected map stays the same.
            g.fromLines = true;
            EXPECT_EQ(perWarehouse(Stock::groupedTable(db(), g)), expected) << what << ", from the lines";
            EXPECT_EQ(perWarehouse(g), expected) << what << ", the union by statement";
            Stock::setParallelFromProducts(1);  // readers split by code: ab1 and AB1 fall in Ab1's range
            EXPECT_EQ(perWarehouse(Stock::groupedTable(db(), g)), expected) << what << ", several readers";
            // Put back at once, so that the plain readings of the next round are not split as
            // well.
            Stock::setParallelFromProducts(5000);

            // One product through the union, as the chooser asks for it.
            Stock::Grouping one = g;
            // The copy still has fromLines set. The value for :code is bound further down.
            one.source.productParam = QStringLiteral(":code");
            one.source.withCost = true;
            one.keys << QStringLiteral("进价");
            // With the cost as a further key, one warehouse's stock may come in several rows, so
            // they are added up here. The code is asked as ab1 or AB1, yet the keys must read Ab1
            // as the product does.
            QMap<QString, double> viaUnion;
            for (const Row& r : db().rows(Stock::groupedSql(one), {{"code", QString::fromUtf8(spelling)}}))
                viaUnion[r["仓库"].toString() + '/' + r["商品编号"].toString()] += r["库存数"].toDouble();
            EXPECT_EQ(viaUnion, expected) << what << ", one product with costs";

            // The kept table holds one row per warehouse: the two spellings add up.
            Stock::foldPending(db());
            // Counted after the fold, because changes still pending are not yet rows of this
            // table. The transfer leaves a row for A and one for B, the other cases a single one.
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表")).toInt(), b != 0 ? 2 : 1) << what;
            // No differences and no rebuild together say that the figures were right before the
            // check ran, and were not just mended by it.
            const Stock::CheckResult check = Stock::checkKept(db(), QString());
            EXPECT_EQ(check.differences, 0) << what << ": " << check.text.toStdString();
            EXPECT_FALSE(check.rebuilt) << what;
        }
    }
}

// Without the code among the keys (one row per warehouse) the other spelling counts too, and a
// code of another product never joins it.
TEST_F(StockCaseTest, GroupingsWithoutTheCodeCountEverySpelling) {
    Shop::purchaseLine(db(), {.code = "aB1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "zq7", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 2, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "ab2", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 9, .warehouse = "A"});
    // First from the kept figures, then from the lines.
    for (const bool fromLines : {false, true}) {
        Stock::Grouping g;
        g.keys = QStringList{QStringLiteral("仓库")};
        g.fromLines = fromLines;
        const Stock::GroupedTable t = Stock::groupedTable(db(), g);
        // Fatal, because the next check reads row 0.
        ASSERT_EQ(t.rowCount(), 1) << fromLines;
        // 5 of aB1 and 2 of zq7 make 7; with the 9 of ab2 it would be 16.
        EXPECT_DOUBLE_EQ(t.stock(0), 7) << fromLines;  // ab2 is no product
        // Summing the statement's rows once more checks the total only; that there is one row per
        // warehouse is checked on the table above.
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT sum(库存数) FROM (") + Stock::groupedSql(g) + QStringLiteral(") AS g")).toDouble(), 7) << fromLines;
    }
    // The lists that show stock beside each product.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT ") + Stock::currentStockOf(QStringLiteral("p.商品编号")) +
                                 QStringLiteral(" FROM 商品表 AS p WHERE p.商品编号='Zq7'"))
                         .toDouble(),
                     2);
}

// Renaming a product carries its lines of every spelling, and the kept figures follow.
TEST_F(StockCaseTest, RenameCarriesLinesOfAnyCase) {
    Shop::opening(db(), {.code = "AB1", .colour = "红", .size = "L", .barcode = "690", .batch = " ", .warehouse = "A", .qty = 10});
    Shop::purchaseLine(db(), {.code = "ab1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::saleLine(db(), {.code = "aB1", .barcode = "690", .colour = "红", .size = "L", .batch = " ", .qty = 3, .warehouse = "A"});
    Shop::stockTakeLine(db(), {.code = "ab1", .difference = 1, .warehouse = "A", .barcode = "690", .colour = "红", .size = "L", .batch = " "});
    Shop::transferLine(db(), {.from = "A", .to = "B", .code = "AB1", .barcode = "690", .qty = 2, .batch = " ", .colour = "红", .size = "L"});
    Shop::assemblyLine(db(), {.kind = "生成", .code = "ab1", .barcode = "690", .qty = 4, .warehouse = "A", .batch = " ", .colour = "红", .size = "L"});
    // A holds 10 + 5 - 3 + 1 - 2 + 4 = 15 and B the 2 moved there, 17 together, from lines in
    // three spellings.
    ASSERT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Ab1")), 17);

    // The edit window lists the variant rows of every spelling.
    const QList<Product::Variant> rows = Product::variants(db(), QStringLiteral("Ab1"));
    // The lines agree in colour, size, barcode and batch and differ only in the spelling of the
    // code, so they must come as one variant.
    ASSERT_EQ(rows.size(), 1);
    // The whole record is loaded and only its code changed, so the save is a rename and nothing
    // else.
    Product::Record r = *Product::find(db(), QStringLiteral("Ab1"));
    r.code = QStringLiteral("Cd2");
    QList<Product::VariantEdit> edits;
    for (const Product::Variant& v : rows) {
        Product::VariantEdit e;
        e.row = v;
        // The edited row carries the new code, while the old one reaches saveEdit as an argument
        // of its own.
        e.row.code = r.code;
        edits << e;
    }
    ASSERT_EQ(Product::saveEdit(db(), QStringLiteral("Ab1"), r, edits), Product::SaveResult::Saved);

    // Each of the six tables got a line above, so no check passes merely because its table is
    // empty. A line left under an old spelling of any case shows up here.
    for (const char* t : kLineTables)
        EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM %1 WHERE 商品编号 <> 'Cd2'").arg(QString::fromUtf8(t)))) << t;
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Cd2")), 17);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Ab1")), 0);
    EXPECT_EQ(Stock::checkKept(db(), QString()).differences, 0);

    // A variant renamed across the lines takes the lines of every spelling too.
    db().exec(QStringLiteral("UPDATE 销售记录明细表 SET 商品编号='cD2'"));
    // The parts are code, colour, size, barcode and batch, and only the colour changes. The sale
    // line now reads cD2, so a comparison by exact spelling would leave it red.
    Product::renameVariant(db(), QStringLiteral("Cd2"),
                           {QStringLiteral("Cd2"), QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"), QStringLiteral(" ")},
                           {QStringLiteral("Cd2"), QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral("690"), QStringLiteral(" ")});
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 销售记录明细表 WHERE 颜色='红'")));
    EXPECT_EQ(Stock::checkKept(db(), QString()).differences, 0);
}

// A file whose kept table told codes apart by letter case gets the current table, filled again,
// from the schema (the upgrade), without a finding in the log.
TEST_F(StockCaseTest, UpgradeRebuildsAKeptTableThatToldCasesApart) {
    // Its triggers wrote the kept rows themselves, with no pending changes.
    const QString sums = QStringLiteral("期初数量 REAL DEFAULT 0, 进货数量 REAL DEFAULT 0, 销售数量 REAL DEFAULT 0, "
                                        "盘点数量差 REAL DEFAULT 0, 调出数量 REAL DEFAULT 0, 调入数量 REAL DEFAULT 0, 拆开数量 REAL DEFAULT 0, "
                                        "生成数量 REAL DEFAULT 0, 行数 INTEGER DEFAULT 0");
    // The triggers go before any line is written. Otherwise they would act on the purchase lines
    // below, and the rows written by hand would not be the whole content of the table. The
    // server's triggers are named per line table; those of the file are read from sqlite_master.
    if (TestServer::active()) {
        for (const QString& t : lineTables()) {
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1\" ON %1").arg(t));
            db().exec(QStringLiteral("DROP TRIGGER \"库存_%1_新增\" ON %1").arg(t));
        }
        db().exec(QStringLiteral("DROP TABLE 当前库存表"));
        db().exec(QStringLiteral("CREATE TABLE 当前库存表 (商品编号 TEXT, 颜色 TEXT, 尺码 TEXT, 条码 TEXT, 批次 TEXT, 仓库 TEXT, %1, "
                                 "PRIMARY KEY (商品编号,颜色,尺码,条码,批次,仓库))")
                      .arg(sums));
    } else {
        for (const Row& r : db().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")))
            db().exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(r["name"].toString()));
        db().exec(QStringLiteral("DROP TABLE 当前库存变动"));
        db().exec(QStringLiteral("DROP TABLE 当前库存表"));
        // The key columns carry no collation, so SQLite compares them byte by byte and Ab1 and ab1
        // can stand as two rows.
        db().exec(QStringLiteral("CREATE TABLE 当前库存表 (商品编号 NOT NULL, 颜色 NOT NULL, 尺码 NOT NULL, 条码 NOT NULL, 批次 NOT NULL, "
                                 "仓库 NOT NULL, %1, PRIMARY KEY (商品编号,颜色,尺码,条码,批次,仓库)) WITHOUT ROWID")
                      .arg(sums));
    }
    Shop::purchaseLine(db(), {.code = "Ab1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 5, .warehouse = "A"});
    Shop::purchaseLine(db(), {.code = "ab1", .colour = "红", .size = "L", .batch = " ", .barcode = "690", .qty = 2, .warehouse = "A"});
    // One kept row for each spelling, with the quantity and the line count that the lines above
    // give it.
    db().exec(QStringLiteral("INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,进货数量,行数) "
                             "VALUES('Ab1','红','L','690',' ','A',5,1), ('ab1','红','L','690',' ','A',2,1)"));

    Schema::ensure(db());
    const QList<Row> kept = db().rows(QStringLiteral("SELECT 商品编号, 进货数量, 行数 FROM 当前库存表"));
    // The two rows must have become one, with 5 + 2 = 7 bought on 2 lines; fatal because kept[0]
    // is read next.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_DOUBLE_EQ(kept[0]["进货数量"].toDouble(), 7);
    EXPECT_EQ(kept[0]["行数"].toInt(), 2);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("Ab1")), 7);
    const Stock::CheckResult check = Stock::checkKept(db(), QString());
    EXPECT_EQ(check.differences, 0);
    EXPECT_FALSE(check.rebuilt);
}

// One product's stock, from the kept figures and from the lines, and the chooser's question are
// answered through indexes, whatever the case of the code asked.
TEST_F(StockCaseTest, OneProductIsReadThroughIndexesWithoutRegardToCase) {
    Stock::Grouping g;
    g.keys = kVariantKeys;
    g.productColumns = QStringList{QStringLiteral("品名")};
    // The placeholder's text goes into the statement; the value follows when it runs, bound by the
    // name without its colon.
    g.source.productParam = QStringLiteral(":code");
    // The groupings are copied from one another step by step, so the order matters: costs takes
    // the product parameter from g, and chooser takes the cost from costs. period starts from g
    // again and has no cost.
    Stock::Grouping costs = g;
    costs.source.withCost = true;
    costs.keys << QStringLiteral("进价");
    // The chooser's question: one product in one warehouse, by batch cost.
    Stock::Grouping chooser = costs;
    chooser.source.warehouseParam = QStringLiteral(":wh");
    Stock::Grouping period = g;
    period.source.fromParam = QStringLiteral(":from");
    period.source.toParam = QStringLiteral(":to");
    const struct {
        const char* what;
        QString sql;
    } statements[] = {
        {"loadkucun_number", Stock::oneProductSql()},
        {"kept grouping", Stock::groupedSql(g)},
        {"union with costs", Stock::groupedSql(costs)},
        {"union of a period", Stock::groupedSql(period)},
        {"chooser", Stock::groupedSql(chooser)},
    };
    for (const auto& s : statements) {
        // The code is asked as ab1, which an index that told letter cases apart could not answer
        // for Ab1. All four values are handed over with each statement, though the kept grouping,
        // for one, names only the code.
        if (TestServer::active()) {
            const QStringList plan = StockPlan::serverPlan(db(), s.sql,
                                                           {{"code", QStringLiteral("ab1")}, {"wh", QStringLiteral("A")},
                                                            {"from", QStringLiteral("2026-01-01")}, {"to", QStringLiteral("2026-12-31")}});
            const QStringList scans =
                StockPlan::tableScans(plan, QStringList{QStringLiteral("商品表"), QStringLiteral("当前库存表")} + lineTables());
            EXPECT_TRUE(scans.isEmpty()) << s.what << ": " << plan.join(QStringLiteral("\n")).toStdString();
            continue;
        }
        // SQLite describes each step of its plan in the column detail: SEARCH for a lookup through
        // an index or key, SCAN for a run over all rows. The offending steps are gathered so that
        // a failure shows them.
        QStringList scans;
        for (const Row& line : db().rows(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql,
                                         {{"code", QStringLiteral("ab1")}, {"wh", QStringLiteral("A")}, {"from", QStringLiteral("2026-01-01")},
                                          {"to", QStringLiteral("2026-12-31")}})) {
            const QString detail = line["detail"].toString();
            // A line table is searched by the code, through its stock index.
            for (const QString& table : lineTables())
                if (detail.startsWith(QStringLiteral("SEARCH ") + table + ' ') && !detail.contains(QStringLiteral("_库存_nocase (商品编号=?")))
                    scans << detail;
            // Scans of the subquery's rows are fine; a scan of a table or a whole index is not.
            if (!detail.startsWith(QStringLiteral("SCAN "))) continue;
            // Wider than the check on searches above: the products and the kept table may be
            // searched by whatever index serves, but no more scanned than the line tables.
            for (const QString& table : QStringList{QStringLiteral("商品表"), QStringLiteral("当前库存表")} + lineTables())
                if (detail.startsWith(QStringLiteral("SCAN ") + table)) scans << detail;
        }
        EXPECT_TRUE(scans.isEmpty()) << s.what << ": " << scans.join(QStringLiteral("; ")).toStdString();
    }
}

}  // namespace
