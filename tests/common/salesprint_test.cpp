/*
 * Fills one print form and one company record, then asks Sales::printValue for one variable name
 * after another and compares the answers as text. The numeric fields feed the computed variables,
 * while the text fields are expected back as typed. Past spending comes from a callback that
 * counts its calls, which shows when the lookup is made.
 */
#include <gtest/gtest.h>

#include "common/documents/salesprint.h"

namespace {

// Each box its own text, so a variable read from the wrong box shows; the figures worked by hand.
TEST(SalesPrint, EveryVariableFromItsOwnBoxAndTheFigures) {
    Sales::PrintForm f;
    f.number = "XS9";           f.date = "2026-03-16";   f.warehouse = "总店";   f.shipping = "快递";
    f.salesman = "小李";        f.account = "银行";      f.customerCode = "C2";  f.points = "12";
    f.priceType = "批发价";     f.customerName = "李四"; f.contact = "老李";    f.address = "西街";
    f.phone = "139";            f.note = "送货";         f.summary = "三月";
    f.totalText = "100.5";      f.discountText = "4.5";  f.paidText = "60";      f.uniformDiscountText = "0.9";
    f.balanceText = "-20";      f.freightText = "8";
    f.total = 100.5;            f.paid = 60;             f.balance = -20;        f.freight = 8;
    f.quantitySum = 3.5;        f.subtotalSum = 105;     f.listSubtotalSum = 116.25;
    const Sales::PrintCompany c{"小店", "东街1号", "0571", "小王", 0.5};
    int asked = 0;
    const auto spent = [&asked] { ++asked; return 200.25; };
    // Worked from the numbers above: 优惠 is 105 - 116.25 = -11.25, 总额运费 is 100.5 + 8 = 108.5, 欠款余额
    // is 100.5 - 60 = 40.5, and 欠款总额 is 40.5 + 20 = 60.5.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"单号", "XS9"},         {"日期", "2026-03-16"},  {"发货仓库", "总店"},  {"发运方式", "快递"},
        {"业务员", "小李"},      {"付款方式", "银行"},    {"收款账户", "银行"},  {"客户编号", "C2"},
        {"积分", "12"},          {"客户类型", "批发价"},  {"购买单位", "李四"},  {"联系人", "老李"},
        {"客户地址", "西街"},    {"联系方式", "139"},     {"附加说明", "送货"},  {"摘要", "三月"},
        {"应收金额", ""},        {"应付金额", "100.5"},   {"实际优惠", "4.5"},   {"本次支付", "60"},
        {"未付金额", "40.500"},  {"剩余余额", "0"},       {"优惠", -11.25},      {"总折", "0.9"},
        {"总额运费", 108.5},     {"公司名称", "小店"},    {"公司地址", "东街1号"}, {"公司电话", "0571"},
        {"欠款余额", 40.5},      {"余额", "-20"},         {"欠款总额", 60.5},    {"运费", "8"},
        {"操作员", "小王"},      {"件数", "3.5"},         {"单价小计", "105"},   {"原价小计", "116.25"},
        {"本次积分", 30.0},
    };
    for (const auto& x : cases)
        EXPECT_EQ(Sales::printValue(f, c, QString::fromUtf8(x.name), spent).toString(), x.value.toString()) << x.name;
    EXPECT_EQ(asked, 0);  // the database is asked for 累计消费 only
    // 200.25 from the callback plus this order's 100.5.
    EXPECT_DOUBLE_EQ(Sales::printValue(f, c, "累计消费", spent).toDouble(), 300.75);
    EXPECT_EQ(asked, 1);
    // An unknown name gives an invalid QVariant, tested with isValid because its text would be
    // empty, like a blank box's.
    EXPECT_FALSE(Sales::printValue(f, c, "没有这个", spent).isValid());
}

}  // namespace
