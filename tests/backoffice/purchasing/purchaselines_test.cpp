/*
 * Follows one fully filled line of the purchase window into the database and compares each stored
 * column with the value it came from. windowRow supplies the window's fields, Purchase::save
 * writes them under a reserved number, and expectLineColumns reads the line back. A second test
 * covers the variant lists and the check for an empty catalogue.
 */
#include <gtest/gtest.h>

#include "backoffice/purchasing/purchaseservice.h"
#include "common/docnumber.h"
#include "linecolumns.h"
#include "purchasing_fixture.h"

namespace {

class PurchaseLinesTest : public PurchasingTest {};

// A row of the purchase window's line table, each field its own value (the code in another case
// than the catalogue's, the variant texts with blanks around them).
QVariantMap windowRow() {
    // The values also exercise the conversions: the price has six decimals, and the quantity is
    // text with a trailing blank that must arrive as the number 3.
    return {{"商品编号", "p002"}, {"pinming", "T恤"},      {"guige", "大号"},     {"danwei", "件"},       {"tiaoma", " 2000000000011 "},
            {"leibie", "服装"},   {"zjma", "tx"},          {"pinpai", "红豆"},    {"beizhu", "加厚"},     {"Beizhu2", "急"},
            {"SPbeizhu", "纯棉"}, {"yanse", " 红"},        {"chima", "M "},       {"pici", ""},           {"fzdanwei", "箱"},
            {"c1", "甲"},         {"c2", "乙"},            {"c3", "丙"},          {"jinjia", 20},         {"shijia", 18.123456},
            {"danjia", 50},       {"pifajia", 40},         {"huiyuanjia", 45},    {"shuliang", "3 "},     {"fzxishu", 12},
            {"fandian", 1.25},    {"scjinjia", 19},        {"kcshuliang", 7}};
}

// Every column the purchase save writes into its line, and nothing else.
TEST_F(PurchaseLinesTest, TheSaveWritesItsThirtySixColumns) {
    Purchase::Header h;
    DocNumberUser u;
    u.currentUser = QStringLiteral("小王");
    // The number has to be reserved first; the save reports a lost number when the reservation is
    // gone.
    h.number = *Makenewdanhao(db(), "采购明细表", QDate(2026, 3, 5), "运费", "日期", u);
    // The leading blank must not reach the line's 短日期.
    h.date = " 2026-03-05";
    h.supplierName = "宏达批发";
    h.supplierCode = "G01";
    h.balanceText = "0";
    h.warehouse = "分店";
    h.account = "银行";
    h.handler = "老李";
    h.freightText = "0";
    // 3 × 18.123456 is 54.370368, rounded to cents.
    h.totalText = "54.37";
    h.total = 54.37;
    Purchase::SaveContext c;
    c.user = "小王";
    c.department = "总仓";
    ASSERT_EQ(Purchase::save(db(), h, {windowRow()}, c, false).status, Purchase::SaveStatus::Saved);
    // 仓库 must be the header's 分店, not the user's 总仓. The code comes back in the catalogue's
    // spelling, and 实价 is rounded from 18.123456 to 18.1235.
    expectLineColumns(db(), "采购明细记录表", h.number,
                      {{"单号", h.number},     {"商品编号", "P002"},     {"品名", "T恤"},        {"规格", "大号"},
                       {"条码", "2000000000011"}, {"进价", 20.0},        {"单位", "件"},         {"数量", 3.0},
                       {"仓库", "分店"},       {"实价", 18.1235},        {"单价", 50.0},         {"商品类别", "服装"},
                       {"助记码", "tx"},       {"商号", "G01"},          {"品牌", "红豆"},       {"备注", "加厚"},
                       {"批发价", 40.0},       {"短日期", "2026-03-05"}, {"会员价", 45.0},       {"商品备注", "纯棉"},
                       {"录入员", "小王"},     {"颜色", "红"},           {"尺码", "M"},          {"辅助单位", "箱"},
                       {"单位系数", 12.0},     {"经手人", "老李"},       {"商名", "宏达批发"},   {"有效", -1},
                       {"付款说明", "进货单"}, {"付款方式", "银行"},     {"备注行二", "急"},     {"批次", ""},
                       {"返点", 1.25},         {"c1", "甲"},             {"c2", "乙"},           {"c3", "丙"}});
}

}  // namespace

namespace {

// The line table's drop-downs: colours in the order added, sizes of the line's colour, no blanks.
TEST_F(PurchaseLinesTest, VariantListsAndAnEmptyCatalogue) {
    // One entry per variant, without merging: 红 appears twice because it exists in M and L.
    EXPECT_EQ(Purchase::variantColours(db(), "P002"), (QStringList{"红", "红", "蓝"}));
    EXPECT_EQ(Purchase::variantSizes(db(), "P002", "红"), (QStringList{"M", "L"}));
    EXPECT_TRUE(Purchase::variantSizes(db(), "P001", "").isEmpty());
    EXPECT_FALSE(Purchase::catalogueEmpty(db()));
    db().exec("DELETE FROM 商品表");
    EXPECT_TRUE(Purchase::catalogueEmpty(db()));
}

}  // namespace
