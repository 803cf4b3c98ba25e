/*
 * Follows a sales line from the window's row through the mapping and the save into its stored
 * columns, then reads earlier sales back as last prices and as the amount a customer has spent.
 * The fixture reserves a document number and registers the customer, and order() builds a header
 * on that number. One sample row feeds both the mapping test and the save tests. The history test
 * goes round the save and seeds headers and lines directly, so that it can choose prices, dates
 * and validity.
 */
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "linecolumns.h"
#include "platform/clock.h"
#include "shop.h"

namespace {

using namespace Shop;

// A line table row of the sales window, each field its own value.
Sales::LineRow windowRow() {
    // shijia, zhekou and fzxishu carry more than four decimals on purpose, so the stored values
    // show the rounding.
    return {{"商品编号", "P7"},  {"pinming", "衬衫"},   {"guige", "大号"},    {"danwei", "件"},     {"tiaoma", "6907"},
            {"yuanjia", 100},    {"danjia", 80},        {"shijia", 85.12345}, {"pifajia", 90},      {"huiyuanjia", 88},
            {"jinjia", 60},      {"zhekou", 0.8512345}, {"shuliang", 3},      {"cangku", "分店"},   {"pinpai", "红豆"},
            {"beizhu", "赠品"},  {"Beizhu2", "加急"},   {"SPbeizhu", "纯棉"}, {"leibie", "服装"},   {"zjma", "cs"},
            {"yanse", "蓝"},     {"chima", "XL"},       {"pici", "B7"},       {"fzdanwei", "箱"},   {"fzxishu", 12.34567},
            {"fandian", 2.5},    {"jinhuodanhao", "JH7"}, {"bujifen", true},  {"tejia", false},     {"SHday", 0},
            {"kcshuliang", 40}};
}

class SaleLineTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The reservation has to come before a save, since order() puts this number into the
        // header.
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
        partner("C1", "张三");
    }
    Sales::Header order(double total) const {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-14";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.warehouse = "总店";
        h.account = "银行";
        h.salesman = "小李";
        h.priceType = "零售价";
        h.total = total;
        return h;
    }
    QString number;
};

TEST(SaleLineMapping, EveryFieldToItsMemberAndTheTillsSpellingToo) {
    const Sales::Line l = Sales::lineFromRow(windowRow());
    EXPECT_EQ(l.productCode, "P7");
    EXPECT_EQ(l.remark, "赠品");
    EXPECT_EQ(l.remark2, "加急");
    EXPECT_EQ(l.productRemark, "纯棉");
    EXPECT_EQ(l.warehouse, "分店");
    EXPECT_EQ(l.purchaseNumber, "JH7");
    EXPECT_DOUBLE_EQ(l.listPrice, 100);
    EXPECT_DOUBLE_EQ(l.retailPrice, 80);
    EXPECT_DOUBLE_EQ(l.stock, 40);
    EXPECT_TRUE(l.noPoints);
    EXPECT_FALSE(l.special);
    // The till's cart spells the second remark in lower case.
    EXPECT_EQ(Sales::lineFromRow({{"beizhu2", "急"}, {"beizhu", "备"}}).remark2, "急");
    EXPECT_EQ(Sales::lineFromRow({{"beizhu2", "急"}, {"beizhu", "备"}}).remark, "备");
    // A field the row lacks stays empty.
    EXPECT_TRUE(Sales::lineFromRow({}).remark2.isNull());
}

// What the back office's order writes into each column of its line, and nothing else.
TEST_F(SaleLineTest, TheBackOfficeOrderWritesItsThirtyEightColumns) {
    ASSERT_EQ(Sales::save(db(), order(255), QList<Sales::LineRow>{windowRow()}, {"小王", "零售价", 4, 0}).result,
              Sales::Result::Saved);
    // Rounded to four decimals, 85.12345 is stored as 85.1235, 0.8512345 as 0.8512 and 12.34567 as
    // 12.3457. 单价 takes yuanjia (100), not danjia (80). 特价 is -1 although tejia is false; the flag
    // set in the row is bujifen.
    expectLineColumns(db(), "销售记录明细表", number,
                      {{"单号", number},          {"客户编号", "C1"},       {"商品编号", "P7"},       {"品牌", "红豆"},
                       {"品名", "衬衫"},          {"备注", "赠品"},         {"规格", "大号"},         {"批发价", 90.0},
                       {"单位", "件"},            {"销售员", "小李"},       {"条码", "6907"},         {"短日期", "2026-03-14"},
                       {"单价", 100.0},           {"折扣", 0.8512},         {"数量", 3.0},            {"商品备注", "纯棉"},
                       {"进价", 60.0},            {"特价", -1},             {"有效", -1},             {"会员价", 88.0},
                       {"发货仓库", "分店"},      {"录入员", "小王"},       {"实价", 85.1235},        {"客户名", "张三"},
                       {"时间", "2026-03-14 09:30:00"}, {"颜色", "蓝"},     {"尺码", "XL"},           {"进货单号", "JH7"},
                       {"辅助单位", "箱"},        {"单位系数", 12.3457},    {"商品类别", "服装"},     {"付款方式", "银行"},
                       {"助记码", "cs"},          {"付款说明", "销售单"},   {"上传", 0},              {"备注行二", "加急"},
                       {"批次", "B7"},            {"返点", 2.5}});
}

TEST_F(SaleLineTest, AReturnedLineAndAnOrderNotValid) {
    Sales::LineRow back = windowRow();
    // insert replaces the quantity already in the row. The negative sign is what turns 付款说明 from
    // 销售单 into 销售退货.
    back.insert("shuliang", -2);
    Sales::Header h = order(-170);
    h.valid = false;
    ASSERT_EQ(Sales::save(db(), h, QList<Sales::LineRow>{back}, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
    // value(0) gives an empty row when nothing was stored, so the checks below fail instead of
    // reading past the end.
    const Row r = db().rows("select 付款说明, 数量, 有效 from 销售记录明细表").value(0);
    EXPECT_EQ(r["付款说明"].toString(), "销售退货");
    EXPECT_DOUBLE_EQ(r["数量"].toDouble(), -2);
    EXPECT_EQ(r["有效"].toInt(), 0);
}

}  // namespace

namespace {

using namespace Shop;

// The customer's last price: the latest line above 0; the back office finds the customer by name
// and the product in any letter case, the till by customer code and the code as typed.
TEST_F(SaleLineTest, LastPricesAndWhatACustomerHasBought) {
    // The 5 is taken off the whole order, not off a line, and comes back in the amount spent.
    saleHeader("A", "C1", "张三", 5);
    saleLine("A", "C1", "张三", 7, 2, true, false, "P1", "2026-03-01");
    saleLine("A", "C1", "张三", 8, 1, true, false, "P1", "2026-03-02");
    saleLine("A", "C1", "张三", 0, 1, true, false, "P1", "2026-03-03");  // given away: not a price
    saleHeader("B", "C2", "李四");
    saleLine("B", "C2", "李四", 9, 1, true, false, "P1", "2026-03-04");
    saleHeader("X", "C1", "张三", 1);
    saleLine("X", "C1", "张三", 50, 1, false, false, "P1", "2026-03-05");  // not valid: not bought

    // Asked in lower case although the lines say P1; the same spelling finds nothing through the
    // till's lookup further down.
    const auto bo = Sales::lastPrice(db(), "张三", "p1");
    ASSERT_TRUE(bo.has_value());
    EXPECT_DOUBLE_EQ(bo->price, 50);  // the latest line, valid or not
    EXPECT_EQ(bo->date, "2026-03-05");
    EXPECT_FALSE(Sales::lastPrice(db(), "王五", "P1").has_value());

    EXPECT_EQ(Sales::lastPriceByCustomerCode(db(), "C2", "P1"), std::optional<double>(9));
    EXPECT_FALSE(Sales::lastPriceByCustomerCode(db(), "C2", "p1").has_value());
    // An unknown customer gives no value rather than a price of 0.
    EXPECT_FALSE(Sales::lastPriceByCustomerCode(db(), "C9", "P1").has_value());

    // 7×2 + 8 + 0 less the order's 5 off; the invalid order counts nothing.
    EXPECT_DOUBLE_EQ(Sales::customerSpent(db(), "C1"), 17);
    // Without sales the sum is a plain 0, so callers need no special case.
    EXPECT_DOUBLE_EQ(Sales::customerSpent(db(), "C9"), 0);
}

}  // namespace
