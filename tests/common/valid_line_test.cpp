// A line counts when its 有效 holds any true value: -1 as the programs store it, or 1 as another
// tool writes true. Balances, points and stock agree on that.
#include <gtest/gtest.h>

#include "common/partners.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Shop;

class ValidLineTest : public DbTest {};

TEST_F(ValidLineTest, ALineStoredValidAsOneCountsInEveryFigure) {
    partner("C1", "张三", "会员");
    saleHeader("XS1", "C1", "张三");
    saleLine("XS1", "C1", "张三", 20, 1);
    saleLine("XS1", "C1", "张三", 15, 2);
    saleLine("XS1", "C1", "张三", 7, 3, false);  // taken back: counts nowhere
    partner("S1", "供货商甲", "供应商");
    purchaseHeader("JH1", "S1", "供货商甲");
    purchaseLine("JH1", "S1", "供货商甲", 4, 10);
    purchaseLine("JH1", "S1", "供货商甲", 6, 5);
    product(db(), {.code = "P001", .name = "可乐"});
    db().exec("update 销售记录明细表 set 有效=1 where 实价=15");
    db().exec("update 采购明细记录表 set 有效=1 where 实价=6");

    // Sold 20x1 + 15x2 = 50 on account; bought 4x10 + 6x5 = 70.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -50);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 50);
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "S1"), -70);
    // Stock of P001: bought 10 + 5, sold 1 + 2.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 12);
}

// One document whose lines hold -1 and 1 is still one document: its discount counts once, in the
// one-partner and the every-partner forms alike.
TEST_F(ValidLineTest, ADocumentWithBothTrueValuesTakesItsDiscountOnce) {
    partner("C1", "张三", "会员");
    saleHeader("XS1", "C1", "张三", 8);
    saleLine("XS1", "C1", "张三", 20, 1);
    saleLine("XS1", "C1", "张三", 15, 2);
    partner("S1", "供货商甲", "供应商");
    purchaseHeader("JH1", "S1", "供货商甲", 3);
    purchaseLine("JH1", "S1", "供货商甲", 4, 10);
    purchaseLine("JH1", "S1", "供货商甲", 6, 5);
    db().exec("update 销售记录明细表 set 有效=1 where 实价=15");
    db().exec("update 采购明细记录表 set 有效=1 where 实价=6");

    // Owed 50 less the discount 8; 70 less 3.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -42);
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "S1"), -67);
    const QList<Row> customers = PartnerBalance::customers(db());
    ASSERT_EQ(customers.size(), 1);
    EXPECT_DOUBLE_EQ(customers.first().value("余额").toDouble(), -42);
    const QList<Row> suppliers = PartnerBalance::suppliers(db());
    ASSERT_EQ(suppliers.size(), 1);
    EXPECT_DOUBLE_EQ(suppliers.first().value("余额").toDouble(), -67);
}

}  // namespace
