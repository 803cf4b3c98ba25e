#include <gtest/gtest.h>

#include "common/documents/salespricing.h"

namespace {

using namespace SalesPricing;

TEST(SalesPricing, TypedPriceBelowTheLowestDiscountIsRaised) {
    // 最低打折 0.8, 原价 100: 实价 70 gives 80 at 0.8.
    const Price p = priceEdited(70, 100, 1, 0.8);
    EXPECT_DOUBLE_EQ(p.shijia, 80);
    EXPECT_DOUBLE_EQ(p.zhekou, 0.8);
    // A price within the limit sets the discount it gives.
    const Price q = priceEdited(90, 100, 1, 0.8);
    EXPECT_DOUBLE_EQ(q.shijia, 90);
    EXPECT_DOUBLE_EQ(q.zhekou, 0.9);
    // Without a retail price the discount is 1.
    EXPECT_DOUBLE_EQ(priceEdited(5, 0, 0.5, 0.8).zhekou, 1);
}

TEST(SalesPricing, APriceWhoseDiscountIsExactlyTheLowestIsKept) {
    // 80.4 / 100 is 0.80 to two places: at the floor, not below it, so the typed price stays.
    const Price p = priceEdited(80.4, 100, 1, 0.8);
    EXPECT_DOUBLE_EQ(p.shijia, 80.4);
    EXPECT_DOUBLE_EQ(p.zhekou, 0.8);
    // 79.4 gives 0.79: below the floor, raised to 100 × 0.8.
    const Price q = priceEdited(79.4, 100, 1, 0.8);
    EXPECT_DOUBLE_EQ(q.shijia, 80);
    EXPECT_DOUBLE_EQ(q.zhekou, 0.8);
}

TEST(SalesPricing, HalvesRoundAsTheyAreWritten) {
    // 0.285 and 1.005 are held just below themselves; the formatted text rounds them up.
    struct Case {
        double value;
        int decimals;
        double rounded;
    } cases[] = {{0.285, 2, 0.29}, {-0.285, 2, -0.29}, {1.005, 2, 1.01}, {0.284, 2, 0.28}, {0.35, 1, 0.4}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(rounded(c.value, c.decimals), c.rounded) << c.value;
    // A discount of 0.57 on a retail price of 0.5 charges 0.285, shown as 0.29.
    EXPECT_DOUBLE_EQ(discountEdited(0.57, 0.5, 0.5, 0.5, Level::Retail, 0).shijia, 0.29);
    // 5 at 0.57 make 2.85 (computed as 2.8499...): the subtotal is 2.9.
    EXPECT_DOUBLE_EQ(subtotal(0.57, 5, false), 2.9);
}

TEST(SalesPricing, TypedAuxiliaryQuantity) {
    struct Case {
        const char* typed;
        double factor;
        const char* aux;
        const char* unit;
        std::optional<double> units;
    } cases[] = {
        {"2", 12, "箱", "瓶", 24},          // a bare number counts boxes
        {"2箱", 12, "箱", "瓶", 24},
        {"2箱1瓶", 12, "箱", "瓶", 25},     // as the column shows it
        {"2箱1", 12, "箱", "瓶", 25},
        {" 2 箱 1 瓶 ", 12, "箱", "瓶", 25},
        {"0箱5瓶", 12, "箱", "瓶", 5},
        {"5瓶", 12, "箱", "瓶", 5},          // single units
        {"-2箱-1瓶", 12, "箱", "瓶", -25},  // a returned line, as shown
        {"1.5箱", 12, "箱", "瓶", 18},
        {"3", 0, "", "瓶", 3},               // no box: the number is units
        {"3瓶", 0, "", "瓶", 3},
        {"2箱", 0, "", "瓶", std::nullopt},  // no box to count
        {"2包", 12, "箱", "瓶", std::nullopt},
        {"2箱1包", 12, "箱", "瓶", std::nullopt},
        {"箱2", 12, "箱", "瓶", std::nullopt},
        {"2箱1瓶3", 12, "箱", "瓶", std::nullopt},
        {"8333333箱3瓶", 12, "箱", "瓶", 99999999},  // the most a line holds
        {"8333333箱4瓶", 12, "箱", "瓶", std::nullopt},
        {"9999999", 12, "箱", "瓶", std::nullopt},     // 119,999,988 units
        {"99999999999999999999", 0, "", "瓶", std::nullopt},
        {"-8334箱", 12, "箱", "瓶", std::nullopt},     // below the most a return holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedAuxQuantity(QString::fromUtf8(c.typed), c.factor, QString::fromUtf8(c.aux), QString::fromUtf8(c.unit)),
                  c.units)
            << c.typed;
}

TEST(SalesPricing, TypedDiscountBelowTheLowestIsRaised) {
    const Price p = discountEdited(0.5, 100, 80, 70, Level::Retail, 0.8);
    EXPECT_DOUBLE_EQ(p.zhekou, 0.8);
    EXPECT_EQ(QString::number(p.shijia, 'f', 2), "80.00");
}

TEST(SalesPricing, WholesaleDiscountShowsRelativeToRetail) {
    // 最低打折 0, 原价 100, 批发价 80: 折扣 0.9 gives 72.00, shown as 0.72.
    const Price p = discountEdited(0.9, 100, 80, 70, Level::Wholesale, 0);
    EXPECT_DOUBLE_EQ(p.shijia, 72);
    EXPECT_DOUBLE_EQ(p.zhekou, 0.72);
    const Price m = discountEdited(0.5, 100, 80, 70, Level::Member, 0);
    EXPECT_DOUBLE_EQ(m.shijia, 35);
    EXPECT_DOUBLE_EQ(m.zhekou, 0.35);
}

TEST(SalesPricing, RoundedTotalGivesTheFractionAsDiscount) {
    struct Case {
        double sum, discount, total;
    } cases[] = {{88.6, 0.6, 88}, {-12.5, -0.5, -12}, {100, 0, 100}, {0.3, 0.3, 0}};
    for (const Case& c : cases) {
        const Totals t = roundedTotal(c.sum);
        EXPECT_DOUBLE_EQ(t.discountAmount, c.discount) << c.sum;
        EXPECT_DOUBLE_EQ(t.total, c.total) << c.sum;
    }
}

TEST(SalesPricing, SubtotalsKeepOneDecimalOrFour) {
    EXPECT_DOUBLE_EQ(subtotal(0.33, 3, false), 1.0);
    EXPECT_DOUBLE_EQ(subtotal(0.33, 3, true), 0.99);
    EXPECT_DOUBLE_EQ(subtotal(2.25, 1, false), 2.3);
    EXPECT_DOUBLE_EQ(subtotal(-2.25, 1, false), -2.3);
}

TEST(SalesPricing, AuxiliaryQuantity) {
    EXPECT_EQ(auxQuantity(25, 12, "箱", "个"), "2箱1个");
    EXPECT_EQ(auxQuantity(-25, 12, "箱", "个"), "-2箱-1个");
    EXPECT_EQ(auxQuantity(2.5, 12, "箱", "个"), "0箱2.5个");
    EXPECT_EQ(auxQuantity(25, 0, "箱", "个"), "个");
}

TEST(SalesPricing, BarcodeTextWithQuantity) {
    struct Case {
        const char* text;
        bool truncate8;
        const char* code;
        const char* quantity;
    } cases[] = {
        {"6901234567892，3", false, "6901234567892", "3"},
        // The quantity is read whole, however short the code.
        {"12，100", false, "12", "100"},
        {"12", false, "12", ""},
        {"6901234567892", true, "69012345", ""},
    };
    for (const Case& c : cases) {
        const BarcodeText b = splitBarcode(QString::fromUtf8(c.text), c.truncate8);
        EXPECT_EQ(b.code, QString::fromUtf8(c.code)) << c.text;
        EXPECT_EQ(b.quantity, QString::fromUtf8(c.quantity)) << c.text;
    }
}

}  // namespace
