// A long purchase order goes in many lines to a statement: whatever its length, every line lands
// once, in its order, with its own values, and the stock counts each.
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/purchase.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Purchase;

class PurchaseLongOrderTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::partner(db(), {.code = "G01", .name = "宏达批发", .kind = "供应商"});
        Shop::product(db(), {.code = "P001", .name = "可乐", .cost = 2.0, .retail = 3.0}, {{.warehouse = "总仓"}});
    }
    Header header(int day) const {
        DocNumberUser u;
        u.currentUser = "小王";
        Header h;
        h.number = DocNumber::reserve(db(), "采购明细表", QDate(2026, 3, day), "运费", "日期", u);
        h.date = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        h.supplierName = "宏达批发";
        h.supplierCode = "G01";
        h.balanceText = "0";
        h.warehouse = "分店";
        h.account = "现金";
        return h;
    }
    // Line i: P001 on every third line, else a product of its own; quantity i+1, its own remark,
    // colour and price.
    static Line line(int i) {
        Line l;
        l.productCode = i % 3 == 0 ? QStringLiteral("P001") : QStringLiteral("L%1").arg(i);
        l.name = QStringLiteral("品%1").arg(i);
        l.quantity = i + 1;
        l.price = 1 + i / 100.0;
        l.retail = 5;
        l.remark = QStringLiteral("行%1").arg(i);
        l.colour = QStringLiteral("色%1").arg(i % 4);
        l.c2 = QStringLiteral("乙%1").arg(i);
        return l;
    }
};

TEST_F(PurchaseLongOrderTest, EveryLineLandsOnceInItsOrder) {
    struct Case {
        int lines;
        double p001;  // P001's quantities: lines 0, 3, 6, ... hold 1, 4, 7, ...
    };
    // 100: one full statement; 101: one and a last line alone; 230: two and a part statement.
    const Case cases[] = {{100, 34 * (1 + 100) / 2.0}, {101, 34 * (1 + 100) / 2.0}, {230, 77 * (1 + 229) / 2.0}};
    int day = 1;
    double p001 = 0;
    for (const Case& c : cases) {
        const Header h = header(day++);
        QList<Line> lines;
        for (int i = 0; i < c.lines; ++i) lines << line(i);
        ASSERT_EQ(save(db(), Doc{h, lines}, SaveContext{}, false).status, SaveStatus::Saved) << c.lines;
        const QList<Row> stored = db().rows("SELECT 商品编号, 品名, 数量, 实价, 备注, 颜色, c2, 单号, 仓库 FROM 采购明细记录表 "
                                            "WHERE 单号 = :n ORDER BY 编号",
                                            {{"n", h.number}});
        ASSERT_EQ(stored.size(), c.lines);
        for (int i = 0; i < c.lines; ++i) {
            const Row& r = stored.at(i);
            EXPECT_EQ(r["商品编号"].toString(), i % 3 == 0 ? "P001" : QStringLiteral("L%1").arg(i)) << c.lines << "/" << i;
            EXPECT_EQ(r["品名"].toString(), QStringLiteral("品%1").arg(i)) << i;
            EXPECT_DOUBLE_EQ(r["数量"].toDouble(), i + 1) << i;
            EXPECT_DOUBLE_EQ(r["实价"].toDouble(), 1 + i / 100.0) << i;
            EXPECT_EQ(r["备注"].toString(), QStringLiteral("行%1").arg(i)) << i;
            EXPECT_EQ(r["颜色"].toString(), QStringLiteral("色%1").arg(i % 4)) << i;
            EXPECT_EQ(r["c2"].toString(), QStringLiteral("乙%1").arg(i)) << i;
            EXPECT_EQ(r["仓库"].toString(), "分店") << i;
        }
        p001 += c.p001;
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), p001) << c.lines;
        // The order's last line of a product of its own (line 99 of 100 is P001's).
        const int last = (c.lines - 1) % 3 ? c.lines - 1 : c.lines - 2;
        EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), QStringLiteral("L%1").arg(last)), last + 1) << c.lines;
    }
    // The last order's last product: its own line's price went back to it.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 进价 FROM 商品表 WHERE 商品编号 = 'L229'").toDouble(), 3.29);
}

// The catalogue is asked and written many lines at a time: a code typed in another case in a later
// statement is still the stored product, each variant is made once (its opening cost from its
// first line), and a product's prices are its last line's.
TEST_F(PurchaseLongOrderTest, ProductsAndVariantsAcrossStatementsAreFoundAndMadeOnce) {
    QList<Line> lines;
    for (int i = 0; i < 250; ++i) {
        Line l = line(i);
        l.productCode = QStringLiteral("L%1").arg(i);
        if (i % 5 == 0) {
            l.productCode = i < 120 ? QStringLiteral("P001") : QStringLiteral(" p001 ");
            l.colour = i % 10 ? QStringLiteral("黑") : QStringLiteral(" 白");
        }
        lines << l;
    }
    ASSERT_EQ(save(db(), Doc{header(1), lines}, SaveContext{}, false).status, SaveStatus::Saved);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 商品表 WHERE 商品编号 = 'P001' COLLATE NOCASE").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 采购明细记录表 WHERE 商品编号 = 'P001'").toInt(), 50);
    const QList<Row> variants = db().rows("SELECT 颜色, 期初进价 FROM 颜色尺码表 WHERE 商品编号 = 'P001' ORDER BY 编号");
    ASSERT_EQ(variants.size(), 3);  // the catalogue's own, then 白 (line 0) and 黑 (line 5)
    EXPECT_EQ(variants[1]["颜色"].toString(), "白");
    EXPECT_DOUBLE_EQ(variants[1]["期初进价"].toDouble(), 1);
    EXPECT_EQ(variants[2]["颜色"].toString(), "黑");
    EXPECT_DOUBLE_EQ(variants[2]["期初进价"].toDouble(), 1.05);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 进价 FROM 商品表 WHERE 商品编号 = 'P001'").toDouble(), 3.45);  // line 245
    // Each new product once, with the one variant of its line.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 商品表 WHERE 商品编号 LIKE 'L%'").toInt(), 200);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 颜色尺码表 WHERE 商品编号 LIKE 'L%'").toInt(), 200);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 50 * (1 + 246) / 2.0);
}

}  // namespace
