/*
 * Writes one cart row to the sales detail table and compares the stored columns with a fixed list,
 * once as a committed sale and once as a held order. cartRow() supplies the line, sale() wraps it
 * in a header with a reserved number, and expected() gives the columns for both kinds. Its
 * arguments are the few values in which the two kinds differ.
 */
#include <gtest/gtest.h>

#include "cashdesk/checkout.h"
#include "common/docnumber.h"
#include "fixture.h"
#include "linecolumns.h"
#include "platform/clock.h"

namespace {

// A cart row, each field its own value.
QVariantMap cartRow() {
    // Fields that could be mixed up differ on purpose: prices of 9, 9.5 and 7.5 show which one a
    // column was filled from, and the line's warehouse 分店 differs from the sale's 总店.
    return {{"商品编号", "1001"}, {"pinming", "苹果"},    {"guige", "大果"},     {"danwei", "个"},      {"tiaoma", "6901001"},
            {"yuanjia", 9},       {"danjia", 9.5},        {"shijia", 7.5},       {"pifajia", 7},        {"huiyuanjia", 8},
            {"jinjia", 6},        {"zhekou", 0.83333333}, {"shuliang", 2},       {"cangku", "分店"},    {"pinpai", "富士"},
            {"beizhu", "去皮"},   {"beizhu2", "加急"},    {"SPbeizhu", "进口"},  {"leibie", "水果"},    {"zjma", "pg"},
            {"yanse", "红"},      {"chima", "L"},         {"pici", "B3"},        {"fzdanwei", "箱"},    {"fzxishu", 12.34567},
            {"fandian", 1.5},     {"jinhuodanhao", "JH9"}, {"bujifen", true},    {"tejia", false},      {"kcshuliang", 10}};
}

class CheckoutLinesTest : public DbTest {
protected:
    Checkout::Sale sale() {
        Checkout::Sale s;
        // The number is really reserved in the database, since commit completes a reserved number
        // rather than making one up.
        s.number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "02", false, 6});
        s.date = "2026-03-15";
        s.customerName = "李四";
        s.customerCode = "K8";
        s.salesman = "小赵";
        s.warehouse = "总店";
        s.account = "现金";
        s.uniformDiscount = "1";
        // Two at 7.5 make 15, so the sale is paid in full.
        s.paidText = "15";
        s.total = 15;
        s.currentUser = "小王";
        s.lines = {cartRow()};
        return s;
    }
    // The 35 columns the till writes, the same for a sale and a hold but for 有效, 特价, 付款说明.
    QVariantMap expected(const QString& number, int valid, int special, const QString& note) {
        // 单价 takes yuanjia (9), not danjia (9.5), and 发货仓库 takes the sale's 总店, not the line's 分店.
        // 0.83333333 is stored as 0.8333 and 12.34567 as 12.3457.
        return {{"单号", number},      {"商品编号", "1001"},   {"品名", "苹果"},       {"规格", "大果"},
                {"单位", "个"},        {"条码", "6901001"},    {"单价", 9.0},          {"数量", 2.0},
                {"有效", valid},       {"发货仓库", "总店"},   {"实价", 7.5},          {"时间", "2026-03-15"},
                {"商品类别", "水果"},  {"助记码", "pg"},       {"客户编号", "K8"},     {"备注行二", "加急"},
                {"进价", 6.0},         {"品牌", "富士"},       {"备注", "去皮"},       {"批发价", 7.0},
                {"销售员", "小赵"},    {"短日期", "2026-03-15"}, {"折扣", 0.8333},     {"商品备注", "进口"},
                {"特价", special},     {"会员价", 8.0},        {"录入员", "小王"},     {"客户名", "李四"},
                {"颜色", "红"},        {"尺码", "L"},          {"辅助单位", "箱"},     {"单位系数", 12.3457},
                {"付款方式", "现金"},  {"付款说明", note},     {"批次", "B3"}};
    }
};

}  // namespace

// The sold line: the sale's warehouse and date, no purchase number or rebate, and the discount
// and box factor to four decimals as every money column.
TEST_F(CheckoutLinesTest, ASaleWritesItsThirtyFiveColumns) {
    const Checkout::Sale s = sale();
    ASSERT_EQ(Checkout::commit(db(), s), Checkout::Result::Ok);
    // The cart row has bujifen true and tejia false, yet a sold line is expected to store 特价 as
    // -1. The same row held stores 0.
    expectLineColumns(db(), "销售记录明细表", s.number, expected(s.number, -1, -1, "新建销售单录入"));
}

TEST_F(CheckoutLinesTest, AHeldOrdersLinesKeepTheSpecialPriceMark) {
    Checkout::Sale s = sale();
    // insertLines is called without commit, so only the detail rows are written and the number
    // stays reserved.
    Checkout::insertLines(db(), s, Checkout::LineKind::Held);
    expectLineColumns(db(), "销售记录明细表", s.number, expected(s.number, 0, 0, "收银台挂单"));
    // The table is emptied so that the query at the end can only read the new row.
    db().exec("delete from 销售记录明细表");
    // Both marks are turned round, so a stored -1 can only have come from tejia.
    s.lines[0].insert("tejia", true);
    s.lines[0].insert("bujifen", false);
    Checkout::insertLines(db(), s, Checkout::LineKind::Held);
    EXPECT_EQ(db().scalar("select 特价 from 销售记录明细表").toInt(), -1);
}
