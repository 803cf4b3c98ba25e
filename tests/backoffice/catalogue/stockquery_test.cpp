/*
 * Checks the stock window's query, its ledger and its data repairs against a small shop whose
 * figures can be added up by hand. The fixture writes openings and movements through Shop, and
 * each test then sets Filters or a LedgerKey and compares what comes back from the database. The
 * ledger tests tie the two views together: the signed lines of one variant must add up to the
 * stock row of that variant. Changing a quantity in the fixture therefore changes expected values
 * in several tests at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "backoffice/catalogue/stockquery.h"
#include "fixture.h"
#include "shop.h"
#include "queryplan.h"

namespace {

using StockQuery::Alarm;
using StockQuery::Filters;

// Differs from the variant that Shop uses by default (红, L, 690) in colour, size and barcode, so
// P1 has two rows in 总店. Both barcodes contain 69, which the barcode filter case relies on, while
// 700 and 800 do not.
const Shop::Variant kBlue{QStringLiteral("蓝"), QStringLiteral("M"), QStringLiteral("691"), QStringLiteral(" ")};

// A small shop whose stock is worked out by hand:
//   总店/P1 红: 10 opening +5 bought -3 sold -2 moved to 分店 -1 counted short -1 taken apart +2 assembled = 10
//   分店/P1 红: 2 moved in;  总店/P1 蓝: 4 opening (below its lower limit 5)
//   分店/P2: 30 opening (above its upper limit 20);  总店/P3: 0.5;  总店/P4: sold 2 without any stock = -2
//   An invalid sale and the lines of a code missing from 商品表 count nowhere.
class StockQueryTest : public DbTest {
protected:
    // Every call here feeds the sums listed above. The sale of 100 is marked invalid by its last
    // argument, 0 instead of -1; if it counted, 总店/P1/红 would fall from 10 to -90. P2 has no lower
    // limit, only an upper one, and P4 gets no opening row, so its sale alone makes the stock -2.
    void SetUp() override {
        DbTest::SetUp();
        const Db& d = db();
        Shop::stockProduct(d, "P1", "可乐", 2, 3, "饮料");
        Shop::limits(d, "P1", 5, 50);
        Shop::stockProduct(d, "P2", "雪碧", 1.5, 2.5, "汽水");
        Shop::limits(d, "P2", QVariant(), 20);
        Shop::stockProduct(d, "P3", "毛巾", 4, 6, "日用");
        Shop::stockProduct(d, "P4", "牙刷", 1, 2, "日用");
        Shop::opening(d, "P1", 10, "总店");
        Shop::opening(d, "P1", 4, "总店", 2, kBlue);
        Shop::opening(d, "P2", 30, "分店", 1.5, {QString(), QString(), QStringLiteral("700"), QString()});
        Shop::opening(d, "P3", 0.5, "总店", 4, {QString(), QString(), QStringLiteral("800"), QString()});
        Shop::purchase(d, "P1", 5, "总店");
        Shop::sale(d, "P1", 3, "总店");
        Shop::sale(d, "P1", 100, "总店", 3, "2026-03-02", 0);
        Shop::transfer(d, "P1", 2, "总店", "分店");
        Shop::stockTake(d, "P1", 10, 9, "总店");
        Shop::assembly(d, "P1", "拆开", 1, "总店");
        Shop::assembly(d, "P1", "生成", 2, "总店");
        Shop::sale(d, "P4", 2, "总店", 2, "2026-03-06", -1, {QString(), QString(), QStringLiteral("900"), QString()});
        Shop::purchase(d, "X9", 50, "总店");
    }
    // "仓库/编号/颜色" -> 库存数 of every result row.
    QMap<QString, double> run(const Filters& f) const {
        StockQuery::Result r(StockQuery::run(db(), f));
        // The key leaves out size, barcode and batch, and insert replaces an existing entry, so
        // two rows that differ only in those would show up as one. In this shop the colour is
        // enough to tell the variants apart. A row without a colour gets a key that ends in a
        // slash, such as 分店/P2/.
        QMap<QString, double> out;
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.value(i, QStringLiteral("仓库")).toString() + QLatin1Char('/') +
                           r.value(i, QStringLiteral("商品编号")).toString() + QLatin1Char('/') +
                           r.value(i, QStringLiteral("颜色")).toString(),
                       r.stock(i));
        return out;
    }
};

TEST_F(StockQueryTest, FiltersAndAlarmsAgainstHandComputedStock) {
    // P3 with 0.5 belongs to the default result: the filter drops zero and negative stock, not
    // everything below 1. P4 with -2 is added only by the case that turns the filter off.
    const QMap<QString, double> all{{"总店/P1/红", 10}, {"分店/P1/红", 2}, {"总店/P1/蓝", 4}, {"分店/P2/", 30}, {"总店/P3/", 0.5}};
    // Limits are compared row by row: 蓝 with 4 is below 5 although P1 has 14 in 总店 altogether, and
    // that 14 (10 + 4) is what the per-product case expects. In the period case 红 is 6, the
    // opening 10 with a net -4 from the movements of those two days; the invalid sale is dated
    // 2026-03-02, so it would show there if it were counted.
    const struct {
        const char* what;
        std::function<void(Filters&)> set;
        QMap<QString, double> expected;
    } cases[] = {
        {"default: positive rows only", [](Filters&) {}, all},
        {"小于1不显示 off lists zero and negative stock", [](Filters& f) { f.positiveOnly = false; },
         [&] { auto m = all; m.insert("总店/P4/", -2); return m; }()},
        {"warehouse", [](Filters& f) { f.warehouse = " 分店 "; }, {{"分店/P1/红", 2}, {"分店/P2/", 30}}},
        {"category is exact", [](Filters& f) { f.category = "饮料"; }, {{"总店/P1/红", 10}, {"分店/P1/红", 2}, {"总店/P1/蓝", 4}}},
        {"category and warehouse", [](Filters& f) { f.category = "饮料"; f.warehouse = "总店"; },
         {{"总店/P1/红", 10}, {"总店/P1/蓝", 4}}},
        {"part of a category name finds nothing", [](Filters& f) { f.category = "饮"; }, {}},
        {"code contains, any case", [](Filters& f) { f.code = "p2"; }, {{"分店/P2/", 30}}},
        {"name contains", [](Filters& f) { f.name = "巾"; }, {{"总店/P3/", 0.5}}},
        {"barcode contains", [](Filters& f) { f.barcode = "69"; }, {{"总店/P1/红", 10}, {"分店/P1/红", 2}, {"总店/P1/蓝", 4}}},
        {"a LIKE wildcard is a plain character", [](Filters& f) { f.name = "%"; }, {}},
        {"low alarm: below the lower limit in that warehouse", [](Filters& f) { f.alarm = Alarm::Low; }, {{"总店/P1/蓝", 4}, {"分店/P1/红", 2}}},
        {"high alarm: above the upper limit", [](Filters& f) { f.alarm = Alarm::High; }, {{"分店/P2/", 30}}},
        {"period: opening plus the movements of the period",
         [](Filters& f) { f.from = QDate(2026, 3, 2); f.to = QDate(2026, 3, 3); f.warehouse = "总店"; f.category = "饮料"; },
         {{"总店/P1/红", 6}, {"总店/P1/蓝", 4}}},
        {"per product", [](Filters& f) { f.byProduct = true; f.category = "饮料"; }, {{"总店/P1/", 14}, {"分店/P1/", 2}}},
    };
    for (const auto& c : cases) {
        // A fresh Filters for each case keeps one case's settings from narrowing the next.
        Filters f;
        c.set(f);
        EXPECT_EQ(run(f), c.expected) << c.what;
    }
}

TEST_F(StockQueryTest, ComputedColumnsAndProductValues) {
    Filters f;
    f.warehouse = "总店";
    f.code = "P1";
    StockQuery::Result r(StockQuery::run(db(), f));
    ASSERT_EQ(r.count(), 2);
    // P1 is bought at 2 and sold at 3, so 红 with 10 gives subtotals of 20 and 30, and 蓝 with 4
    // gives 8 and 12.
    for (int i = 0; i < r.count(); ++i) {
        EXPECT_EQ(r.value(i, QStringLiteral("品名")).toString(), QStringLiteral("可乐"));
        EXPECT_DOUBLE_EQ(r.value(i, QStringLiteral("进价小计")).toDouble(), r.stock(i) * 2);
        EXPECT_DOUBLE_EQ(r.value(i, QStringLiteral("单价小计")).toDouble(), r.stock(i) * 3);
    }
    // Hiding works on the result already fetched: the same row now returns null for the cost and
    // for the subtotal it could be worked out from.
    r.setCostsHidden(true);
    EXPECT_TRUE(r.value(0, QStringLiteral("进价")).isNull());
    EXPECT_TRUE(r.value(0, QStringLiteral("进价小计")).isNull());
}

TEST_F(StockQueryTest, LineCostsSplitAVariantAndPerProductShowsNoCost) {
    // Both purchases repeat the texts of the opening row, barcode 800 and nothing else, so cost is
    // the only thing that can split the variant: 0.5 at 4, 1 at 10 and 2 at 12.
    Shop::purchase(db(), "P3", 1, "总店", 10, "2026-03-01", -1, {QString(), QString(), QStringLiteral("800"), QString()});
    Shop::purchase(db(), "P3", 2, "总店", 12, "2026-03-01", -1, {QString(), QString(), QStringLiteral("800"), QString()});
    Filters f;
    f.code = "P3";
    f.batchCost = true;
    StockQuery::Result r(StockQuery::run(db(), f));
    QMap<double, double> byCost;
    for (int i = 0; i < r.count(); ++i) byCost.insert(r.value(i, QStringLiteral("进价")).toDouble(), r.stock(i));
    EXPECT_EQ(byCost, (QMap<double, double>{{4, 0.5}, {10, 1}, {12, 2}}));

    // batchCost is still on, so this also shows that grouping per product wins over it: 0.5 + 1 +
    // 2 = 3.5 in a single row. As that row covers several costs, cost and subtotal are 0 and the
    // barcode is empty.
    f.byProduct = true;
    StockQuery::Result p(StockQuery::run(db(), f));
    ASSERT_EQ(p.count(), 1);
    EXPECT_DOUBLE_EQ(p.stock(0), 3.5);
    EXPECT_DOUBLE_EQ(p.value(0, QStringLiteral("进价")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(p.value(0, QStringLiteral("进价小计")).toDouble(), 0);
    EXPECT_EQ(p.value(0, QStringLiteral("条码")).toString(), QString());
}

TEST(StockFigures, AuxiliaryQuantityAndShades) {
    EXPECT_EQ(StockQuery::auxQuantity(25, 12, "箱", "个"), QStringLiteral("2箱1个"));
    // Division goes towards zero and both parts carry the sign: -25 is -2 boxes of 12 and -1
    // piece. A zero remainder is still written out, and a box size of 0 gives the bare unit
    // without a number.
    EXPECT_EQ(StockQuery::auxQuantity(-25, 12, "箱", "个"), QStringLiteral("-2箱-1个"));
    EXPECT_EQ(StockQuery::auxQuantity(24, 12, "箱", "个"), QStringLiteral("2箱0个"));
    EXPECT_EQ(StockQuery::auxQuantity(25, 0, "箱", "个"), QStringLiteral("个"));
    using S = StockQuery::Shade;
    // The second argument is the limit. Stock above zero and up to the limit is Low, so 5 of 5
    // still counts while 6 does not; zero and below is Empty whatever the limit is.
    EXPECT_EQ(StockQuery::shade(3, 5), S::Low);
    EXPECT_EQ(StockQuery::shade(5, 5), S::Low);
    EXPECT_EQ(StockQuery::shade(6, 5), S::None);
    EXPECT_EQ(StockQuery::shade(0, 5), S::Empty);
    EXPECT_EQ(StockQuery::shade(-1, 0), S::Empty);
    EXPECT_EQ(StockQuery::shadeColour(S::Low), QColor(0xEB, 0xF2, 0xFC));
    EXPECT_EQ(StockQuery::shadeColour(S::Empty), QColor(0xDF, 0xDF, 0xFF));
}

TEST_F(StockQueryTest, LedgerBranchesAddUpToTheStockRow) {
    // The key has to name the whole variant, down to the single space stored as its batch. The
    // flag before the cost says whether cost is part of the key, and it matches the first argument
    // of ledgerSql.
    StockQuery::LedgerKey k{QStringLiteral("总店"), QStringLiteral("P1"), QStringLiteral("红"), QStringLiteral("L"),
                            QStringLiteral("690"), QStringLiteral(" "), false, QVariant()};
    const QList<Row> rows = db().rows(StockQuery::ledgerSql(false, k.code), StockQuery::ledgerParams(k));
    QMap<QString, double> byKind;
    double sum = 0;
    for (const Row& r : rows) {
        // Quantities are summed per 备注, already signed by the query: 10 + 5 - 3 - 2 - 1 + 2 - 1 =
        // 10. The invalid sale of 100 must not turn up under 销售.
        byKind[r["备注"].toString()] += r["数量"].toDouble();
        sum += r["数量"].toDouble();
    }
    EXPECT_EQ(byKind, (QMap<QString, double>{{"期初", 10}, {"进货", 5}, {"销售", -3}, {"调出", -2}, {"拆开", -1}, {"生成", 2}, {"盘点", -1}}));
    EXPECT_DOUBLE_EQ(sum, 10);  // the stock window's 库存数 of this row
    EXPECT_EQ(rows.first()["备注"].toString(), QStringLiteral("期初"));
    EXPECT_EQ(rows.first()["品名"].toString(), QStringLiteral("可乐"));
    EXPECT_EQ(rows.first()["单号"].toString(), QString());
    for (const Row& r : rows) {
        if (r["备注"] == QStringLiteral("进货")) {
            EXPECT_EQ(r["单位名称"].toString(), QStringLiteral("甲供应商"));
        }
        if (r["备注"] == QStringLiteral("销售")) {
            EXPECT_EQ(r["单位名称"].toString(), QStringLiteral("张三"));
        }
    }

    // The same transfer seen from the other side: one line of +2 under 调入, where 总店 has -2 under
    // 调出.
    k.warehouse = QStringLiteral("分店");
    const QList<Row> in = db().rows(StockQuery::ledgerSql(false, k.code), StockQuery::ledgerParams(k));
    ASSERT_EQ(in.size(), 1);
    EXPECT_EQ(in[0]["备注"].toString(), QStringLiteral("调入"));
    EXPECT_DOUBLE_EQ(in[0]["数量"].toDouble(), 2);
}

TEST_F(StockQueryTest, LedgerWithCostsAndReturns) {
    Shop::sale(db(), "P1", -1, "总店");  // a return comes back into stock
    // The last argument is the cost, here null. With cost in the key this line does not belong to
    // the ledger for cost 2, so the sum is the earlier 10 plus 1 for the return, 11 and not 10.
    Shop::sale(db(), "P1", 1, "总店", 3, "2026-03-02", -1, {}, "XS002", "李四", QVariant());  // no cost
    StockQuery::LedgerKey k{QStringLiteral("总店"), QStringLiteral("P1"), QStringLiteral("红"), QStringLiteral("L"),
                            QStringLiteral("690"), QStringLiteral(" "), true, 2.0};
    double sum = 0;
    int returns = 0;
    for (const Row& r : db().rows(StockQuery::ledgerSql(true, k.code), StockQuery::ledgerParams(k))) {
        sum += r["数量"].toDouble();
        EXPECT_DOUBLE_EQ(r["进价"].toDouble(), 2);
        // A sale normally lowers the stock, so a positive 销售 line can only be the return.
        if (r["备注"] == QStringLiteral("销售") && r["数量"].toDouble() > 0) ++returns;
    }
    EXPECT_DOUBLE_EQ(sum, 11);
    EXPECT_EQ(returns, 1);
    // The line without a cost is the row without a cost; the ledger shows it and changes nothing.
    k.cost = QVariant();
    const QList<Row> none = db().rows(StockQuery::ledgerSql(true, k.code), StockQuery::ledgerParams(k));
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0]["单位名称"].toString(), QStringLiteral("李四"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 进价 FROM 销售记录明细表 WHERE 单号='XS002'")).isNull());
}

TEST_F(StockQueryTest, LedgerComparesCodesWithoutRegardToCase) {
    // Any code, short or long, by a case-blind comparison through the stock indexes.
    for (const QString& code : {QStringLiteral("Ab1"), QStringLiteral("AbCdEfGh")}) {
        Shop::stockProduct(db(), code);
        Shop::opening(db(), code, 5, "总店");
        Shop::purchase(db(), code.toLower(), 2, "总店");
        Shop::purchase(db(), code.toUpper(), 1, "总店");
        // The code with an x added must stay out, which shows that the whole code is compared and
        // not just its beginning: 5 + 2 + 1 = 8, where a prefix match would give 108.
        Shop::purchase(db(), code + "x", 100, "总店");
        StockQuery::LedgerKey k{QStringLiteral("总店"), code, QStringLiteral("红"), QStringLiteral("L"),
                                QStringLiteral("690"), QStringLiteral(" "), false, QVariant()};
        double sum = 0;
        for (const Row& r : db().rows(StockQuery::ledgerSql(false, k.code), StockQuery::ledgerParams(k))) sum += r["数量"].toDouble();
        EXPECT_DOUBLE_EQ(sum, 8) << code.toStdString();
        // No table is read whole (the file's SCAN, the server's Seq Scan).
        for (const QString& step : QueryPlan::of(db(), StockQuery::ledgerSql(false, k.code), StockQuery::ledgerParams(k)))
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN ")) || step.contains(QStringLiteral("Seq Scan"))) << step.toStdString();
    }
}

TEST_F(StockQueryTest, RepairsRewriteEveryTableOfTheProductOnly) {
    // Done before the repair so that the purchase lines can only be reached by a comparison that
    // ignores case; the checks below look for both spellings.
    db().exec(QStringLiteral("UPDATE 采购明细记录表 SET 商品编号='p1' WHERE 商品编号='P1'"));  // stored in another case
    EXPECT_GT(StockQuery::unifyBarcode(db(), QStringLiteral("P1"), QStringLiteral("999")), 0);
    for (const QString& t : StockQuery::variantTables()) {
        // Counts the rows that still differ, so 0 is the wanted result in every table. In SQL a
        // NULL is not counted by <>, so only rows that hold some other text would show.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号 IN ('P1','p1') AND 条码 <> '999'").arg(t)).toInt(), 0) << t.toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 条码 FROM 颜色尺码表 WHERE 商品编号='P2'")).toString(), QStringLiteral("700"));

    StockQuery::blankVariantTexts(db(), QStringLiteral("P1"));
    for (const QString& t : StockQuery::variantTables())
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号 IN ('P1','p1') AND "
                                             "(颜色<>' ' OR 尺码<>' ' OR 条码<>' ' OR 批次<>' ')").arg(t)).toInt(), 0);
    // The two opening rows of one warehouse now form one variant: their quantities add up.
    Filters f;
    f.code = "P1";
    f.warehouse = "总店";
    StockQuery::Result r(StockQuery::run(db(), f));
    // 红 and 蓝 were two rows before the texts were blanked; with equal texts nothing is left to
    // keep them apart.
    ASSERT_EQ(r.count(), 1);
}

}  // namespace
