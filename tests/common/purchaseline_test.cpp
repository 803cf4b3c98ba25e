// The one mapping from a row of the purchase window's line table to a line.
#include <gtest/gtest.h>

#include "common/documents/purchaseline.h"

namespace {

using Purchase::lineFromRow;

// A number column reads the same whether the grid holds it as a number or as the text typed.
TEST(PurchaseLineFromRow, NumbersFromNumbersAndFromText) {
    struct Case {
        const char* what;
        QVariant value;
        double quantity;
    };
    // The large number does not fit 32 bits, so a detour through int would spoil it. QVariant
    // itself converts true to 1, so the expected 0 needs a rule of its own in the mapping.
    const Case cases[] = {
        {"whole number", 3, 3},
        {"fraction", 2.125, 2.125},
        {"large whole number", qint64(12345678901LL), 12345678901.0},
        {"text with blanks", QString(" 4.5 "), 4.5},
        {"negative text", QString("-2"), -2},
        {"exponent text", QString("1e3"), 1000},
        {"text that is no number", QString("两箱"), 0},
        {"empty text", QString(""), 0},
        {"null", QVariant(), 0},
        {"yes is no number", true, 0},
    };
    for (const Case& c : cases) {
        // One value goes into three number columns at once, so that quantity, price and rebate are
        // shown to follow the same reading.
        const Purchase::Line l = lineFromRow({{"shuliang", c.value}, {"shijia", c.value}, {"fandian", c.value}});
        EXPECT_DOUBLE_EQ(l.quantity, c.quantity) << c.what;
        EXPECT_DOUBLE_EQ(l.price, c.quantity) << c.what;
        EXPECT_DOUBLE_EQ(l.rebate, c.quantity) << c.what;
    }
}

// Each field from its own column; a variant part left out is "", other texts left out are null.
TEST(PurchaseLineFromRow, EachFieldFromItsOwnColumn) {
    // Every value occurs once, so two swapped columns change the result. Keys differ in letter
    // case as well: beizhu and Beizhu2 are separate remarks.
    const QVariantMap row{{"商品编号", "P9"},  {"pinming", "名"},    {"guige", "规"},     {"danwei", "单"},
                          {"leibie", "类"},    {"zjma", "助"},       {"pinpai", "牌"},    {"beizhu", "注"},
                          {"Beizhu2", "二"},   {"SPbeizhu", "品注"}, {"fzdanwei", "辅"},  {"c1", "一"},
                          {"c2", "乙"},        {"c3", "丙"},         {"jinjia", 1.5},     {"shijia", 2.5},
                          {"danjia", 3.5},     {"pifajia", 4.5},     {"huiyuanjia", 5.5}, {"shuliang", 6},
                          {"fzxishu", 7},      {"fandian", 8.25},    {"yanse", "红"},     {"chima", "L"},
                          {"tiaoma", "690"},   {"pici", "B1"}};
    const Purchase::Line l = lineFromRow(row);
    const QStringList texts{l.productCode, l.name,    l.spec, l.unit,  l.category, l.initials, l.brand,
                            l.remark,      l.remark2, l.productRemark, l.auxUnit,  l.c1,       l.c2,
                            l.c3,          l.colour,  l.size,          l.barcode,  l.batch};
    EXPECT_EQ(texts.join('|'), "P9|名|规|单|类|助|牌|注|二|品注|辅|一|乙|丙|红|L|690|B1");
    // The column names mislead easily: jinjia is the cost, shijia the price of the line and danjia
    // the retail price. The fractions are exact in binary, so plain equality works.
    const QList<double> numbers{l.cost, l.price, l.retail, l.wholesale, l.member, l.quantity, l.auxFactor, l.rebate};
    EXPECT_EQ(numbers, (QList<double>{1.5, 2.5, 3.5, 4.5, 5.5, 6, 7, 8.25}));

    const Purchase::Line bare = lineFromRow({{"商品编号", "P9"}});
    // QString tells null from empty. The catalogue stores a variant's missing parts as "", so
    // nulls here would not match the stored variant.
    for (const QString* part : {&bare.colour, &bare.size, &bare.barcode, &bare.batch}) {
        EXPECT_FALSE(part->isNull());
        EXPECT_TRUE(part->isEmpty());
    }
    // The other texts stay null, which keeps "column absent" distinct from "typed as blank".
    EXPECT_TRUE(bare.name.isNull());
    EXPECT_TRUE(bare.remark2.isNull());
}

}  // namespace
