/*
 * Checks that a stored sale reads back as it was entered: lines go in through Sales::save, come
 * out through SalesView::load, and are compared by column, order and average cost. The fixture
 * reserves one document number before each test, and enter() saves under it, so every later load
 * finds the sale by that number. Purchases are written straight into their table, which gives the
 * cost test exact control over price, quantity, time and validity. The last test needs no
 * database, since it hands ready-made line maps to SalesView::copiedLines.
 */
#include <gtest/gtest.h>

#include "backoffice/sales/salesview.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"

namespace {

using namespace Shop;

class SalesViewTest : public DbTest {
protected:
    // The base class is set up first, because reserving the number already needs db().
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三");
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
    }
    // Saves the lines as one sale under the reserved number. An ASSERT in a helper leaves only the
    // helper, so after a failed save the calling test still runs on, and the first failure
    // reported is the one to read.
    void enter(const QList<Sales::LineRow>& lines) {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-10";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.warehouse = "总店";
        // A fixed total, not the sum of the lines, so no test built on enter() can draw
        // conclusions from it.
        h.total = 100;
        ASSERT_EQ(Sales::save(db(), h, lines, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
    }
    // Size, barcode and batch are the same constants that line() uses, so a purchase and a sale
    // line with equal code and colour are the same variant.
    void purchase(const QString& code, const QString& colour, double price, double qty, const QString& time, bool valid = true) {
        db().exec("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,实价,数量,时间,有效) "
                  "values('JH1',:p,:c,'L','6901',' ',:price,:q,:t,:v)",
                  {{"p", code}, {"c", colour}, {"price", price}, {"q", qty}, {"t", time}, {"v", DbValue::flag(valid)}});
    }
    // Gives shijia and yuanjia the same price; a test that needs them apart builds its own map, as
    // the first one does.
    static Sales::LineRow line(const QString& code, double price, double qty, const QString& colour = "红") {
        return {{"商品编号", code}, {"pinming", "品" + code}, {"shijia", price}, {"yuanjia", price}, {"shuliang", qty},
                {"yanse", colour},  {"chima", "L"},          {"tiaoma", "6901"}, {"pici", " "},     {"cangku", "总店"}};
    }
    QString number;
};

// Each field its own value: loading and re-saving leaves every stored column as it was.
TEST_F(SalesViewTest, LoadedLinesResaveToTheSameRows) {
    // The amounts agree with each other: 100 × 0.85 = 85 for shijia, and 3 × 85 = 255, the total
    // given to the re-save below.
    Sales::LineRow l{{"商品编号", "P7"},  {"pinming", "衬衫"},  {"guige", "大号"},    {"danwei", "件"},    {"tiaoma", "6907"},
                     {"yuanjia", 100},    {"shijia", 85},       {"pifajia", 90},      {"huiyuanjia", 88},  {"jinjia", 60},
                     {"zhekou", 0.85},    {"shuliang", 3},      {"cangku", "分店"},   {"pinpai", "红豆"},  {"beizhu", "赠品"},
                     {"Beizhu2", "加急"}, {"SPbeizhu", "纯棉"}, {"leibie", "服装"},   {"zjma", "cs"},      {"yanse", "蓝"},
                     {"chima", "XL"},     {"pici", "B7"},       {"fzdanwei", "箱"},   {"fzxishu", 12},     {"fandian", 2.5},
                     {"jinhuodanhao", "JH7"}, {"bujifen", true}};
    enter({l});
    // One list serves both selects, so before and after are compared on the same columns, the date
    // and time among them.
    const QString columns = "单号,客户编号,商品编号,品牌,品名,备注,规格,批发价,单位,条码,短日期,单价,折扣,数量,商品备注,进价,特价,"
                            "有效,会员价,发货仓库,实价,客户名,时间,颜色,尺码,进货单号,辅助单位,单位系数,商品类别,助记码,付款说明,"
                            "备注行二,批次,返点";
    // There is no where clause: this relies on the table holding just the one line entered above.
    const Row before = db().rows("select " + columns + " from 销售记录明细表").first();
    const SalesView::Stored s = SalesView::load(db(), number);
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_EQ(s.header.value("客户名称").toString(), "张三");
    EXPECT_EQ(s.lines[0].value("pinming").toString(), "衬衫");
    // The 100 entered as yuanjia comes back under two names, danjia and yuanjia.
    EXPECT_DOUBLE_EQ(s.lines[0].value("danjia").toDouble(), 100);
    EXPECT_DOUBLE_EQ(s.lines[0].value("yuanjia").toDouble(), 100);
    // The flag entered as bujifen is read back as tejia.
    EXPECT_TRUE(s.lines[0].value("tejia").toBool());

    // Unlike the header in enter(), this one sets no warehouse, yet 发货仓库 is among the compared
    // columns and must come out unchanged.
    Sales::Header h;
    h.number = number;
    h.date = "2026-03-10";
    h.customerName = "张三";
    h.customerCode = "C1";
    h.total = 255;
    // The loaded maps go in untouched, so load has to supply every key that the re-save needs to
    // rebuild the row.
    ASSERT_EQ(Sales::resave(db(), h, s.lines, {"小王", "零售价", 4, 0}).result, Sales::ResaveResult::Saved);
    const Row after = db().rows("select " + columns + " from 销售记录明细表").first();
    for (const QString& c : columns.split(',')) EXPECT_EQ(after.value(c), before.value(c)) << c.toStdString();
}

TEST_F(SalesViewTest, LinesInTheOrderTheTitleAsks) {
    // Entry order, code order and quantity order all differ here. Quantities 1, 2, 3 belong to P1,
    // P3, P2, so a load that ignored the requested order would fail at least two of the checks.
    enter({line("P2", 5, 3), line("P1", 5, 1), line("P3", 5, 2)});
    const auto codes = [&](SalesView::LineOrder o) {
        QStringList out;
        for (const auto& l : SalesView::load(db(), number, o, false).lines) out << l.value("商品编号").toString();
        return out.join(',');
    };
    EXPECT_EQ(codes(SalesView::LineOrder::ById), "P2,P1,P3");
    EXPECT_EQ(codes(SalesView::LineOrder::ByProductCode), "P1,P2,P3");
    EXPECT_EQ(codes(SalesView::LineOrder::ByQuantity), "P1,P3,P2");
    // An unknown number is no error; the caller recognises it by the empty header.
    EXPECT_TRUE(SalesView::load(db(), "XS-NONE").header.isEmpty());
}

TEST_F(SalesViewTest, MovingAverageCostOfEachLine) {
    // The sale is timed 2026-03-10 09:30:00.
    purchase("P1", "红", 5, 10, "2026-03-01 10:00:00");
    purchase("p1", "红", 8, 10, "2026-03-05 10:00:00");  // the code in another case is the product
    purchase("P1", "红", 8, -2, "2026-03-06 10:00:00");   // a return counts
    purchase("P1", "红", 20, 10, "2026-03-20 10:00:00");  // after the sale
    // Not valid, so it must stay out: counted, it would make the cost (124 + 500) / 33 = 18.9…
    purchase("P1", "红", 50, 10, "2026-03-02 10:00:00", false);
    purchase("P1", "蓝", 40, 10, "2026-03-02 10:00:00");  // another variant
    // Opening stock counts like a purchase, adding 5 to the quantity and 5 × 2 = 10 to the value.
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初进价) values('P1','红','L','6901',' ',5,2)");
    // P2's purchases cancel out; P3 was never bought.
    purchase("P2", "红", 5, 4, "2026-03-01 10:00:00");
    // 4 − 4 leaves a quantity of zero to divide by; the expected cost is then 0.
    purchase("P2", "红", 5, -4, "2026-03-02 10:00:00");
    enter({line("P1", 9, 2), line("P2", 9, 1), line("P3", 9, 1)});
    // (10×5 + 10×8 − 2×8 + 5×2) / (10 + 10 − 2 + 5) = 124 / 23 = 5.391…
    const auto lines = SalesView::load(db(), number).lines;
    // The result is rounded to two decimals, 5.391… to 5.39.
    EXPECT_DOUBLE_EQ(lines[0].value("junjiajinjia").toDouble(), 5.39);
    EXPECT_DOUBLE_EQ(lines[1].value("junjiajinjia").toDouble(), 0);
    EXPECT_DOUBLE_EQ(lines[2].value("junjiajinjia").toDouble(), 0);
    // P1 does have a cost, so the 0 here shows that it was not worked out when not asked for.
    EXPECT_DOUBLE_EQ(SalesView::load(db(), number, SalesView::LineOrder::ById, false).lines[0].value("junjiajinjia").toDouble(), 0);
}

// An engine error while the costs are taken leaves the order loaded, each cost 0, and says so;
// without the cost asked for, nothing fails.
TEST_F(SalesViewTest, AFailedAverageCostStillLoadsTheOrder) {
    purchase("P1", "红", 5, 10, "2026-03-01 10:00:00");
    enter({line("P1", 9, 2), line("P2", 9, 1)});
    // Renamed only after enter(), so the sale is already stored and just the loads below meet the
    // missing table.
    db().exec("alter table 采购明细记录表 rename to 采购明细记录表_别处");
    SalesView::Stored s = SalesView::load(db(), number);
    EXPECT_TRUE(s.averageCostFailed);
    EXPECT_EQ(s.header.value("单号").toString(), number);
    ASSERT_EQ(s.lines.size(), 2);
    for (const QVariantMap& l : s.lines) EXPECT_DOUBLE_EQ(l.value("junjiajinjia").toDouble(), 0);
    s = SalesView::load(db(), number, SalesView::LineOrder::ById, false);
    EXPECT_FALSE(s.averageCostFailed);
    EXPECT_EQ(s.lines.size(), 2);
}

TEST(SalesViewCopy, ReturnAndCopyLines) {
    const QList<QVariantMap> lines{{{"商品编号", "P1"}, {"shuliang", 3}, {"tejia", true}, {"cangku", "分店"}, {"shijia", 9}},
                                   {{"商品编号", "P2"}, {"shuliang", -1}, {"tejia", false}, {"cangku", "总店"}}};
    const struct {
        // As a return, a quantity is made negative rather than having its sign flipped: 3 becomes
        // -3, but -1 stays -1. As a plain copy both keep their sign.
        bool asReturn;
        double q1, q2;
    } cases[] = {{true, -3, -1}, {false, 3, -1}};
    for (const auto& c : cases) {
        const auto out = SalesView::copiedLines(lines, c.asReturn);
        ASSERT_EQ(out.size(), 2);
        EXPECT_DOUBLE_EQ(out[0].value("shuliang").toDouble(), c.q1);
        EXPECT_DOUBLE_EQ(out[1].value("shuliang").toDouble(), c.q2);
        // The loaded tejia moves to bujifen, the name under which a line is entered, and tejia
        // itself is cleared.
        EXPECT_TRUE(out[0].value("bujifen").toBool());
        EXPECT_FALSE(out[0].value("tejia").toBool());
        EXPECT_FALSE(out[1].value("bujifen").toBool());
        EXPECT_EQ(out[0].value("cangku").toString(), "分店");
        EXPECT_DOUBLE_EQ(out[0].value("shijia").toDouble(), 9);
    }
}

}  // namespace
