/*
 * Checks the cart's pricing rules on a CartTable alone, without windows or a database. A test sets
 * the switches in cart.rules, adds a line built by line() and then changes the discount, price,
 * quantity or price type. It reads the outcome back from the row's fields or from subtotal() and
 * totals(). Discount and price are tied together through the base price, so most tests change one
 * and check both.
 */
#include <gtest/gtest.h>

#include "cashdesk/cart.h"

namespace {

// The three price fields start equal, so a new line has no discount. Wholesale is 0.8 and member
// 0.9 of the base: a base of 50 gives 40 and 45.
QVariantMap line(double base, double qty = 1, double cost = 0) {
    return {{QStringLiteral("商品编号"), QStringLiteral("A1")}, {QStringLiteral("danjia"), base},
            {QStringLiteral("yuanjia"), base},                   {QStringLiteral("shijia"), base},
            {QStringLiteral("shuliang"), qty},                  {QStringLiteral("jinjia"), cost},
            {QStringLiteral("pifajia"), base * 0.8},            {QStringLiteral("huiyuanjia"), base * 0.9}};
}

// A missing or non-numeric field reads as 0, so an expected 0 does not prove that the field was
// written.
double v(const CartTable& c, int row, const char* field) { return c.value(row, QString::fromUtf8(field)).toDouble(); }

}  // namespace

TEST(Cart, DiscountAndPriceFollowEachOtherAboveTheFloor) {
    const struct {
        const char* what;
        const char* floor;
        bool roundTotal;
        double base;
        bool typeDiscount;  // else a price is typed
        double typed;
        double discount, price;
    } cases[] = {
        {"discount below the floor", "0.8", false, 100, true, 0.5, 0.8, 80},
        {"price below the floor", "0.8", false, 100, false, 50, 0.8, 80},
        {"discount above the floor", "0.8", false, 100, true, 0.9, 0.9, 90},
        {"price above the floor", "0.8", false, 100, false, 85, 0.85, 85},
        {"no floor takes any discount", "0", false, 100, true, 0.1, 0.1, 10},
        {"the base price gives 1", "0", false, 100, false, 100, 1, 100},
        {"a base price of 0 gives 1", "0.8", false, 0, false, 7, 1, 7},
        {"rounded totals cut the price", "0", true, 13.5, true, 0.95, 0.95, 12},
        {"empty floor is no floor", "", false, 100, true, 0.3, 0.3, 30},
    };
    for (const auto& c : cases) {
        // The cart is new for each case, so neither rules nor rows carry over.
        CartTable cart;
        cart.rules.minDiscount = QString::fromUtf8(c.floor);
        cart.rules.roundTotal = c.roundTotal;
        const int row = cart.addLine(line(c.base));
        if (c.typeDiscount) cart.setDiscount(row, c.typed);
        else cart.setPrice(row, c.typed);
        EXPECT_DOUBLE_EQ(v(cart, row, "zhekou"), c.discount) << c.what;
        EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), c.price) << c.what;
    }
}

// Edits typed into the grid arrive through setData as text. "0.5" is raised to the floor as
// setDiscount would raise it, and text that is no number returns false and leaves the price at 80.
TEST(Cart, GridEditsRunTheSameRules) {
    CartTable cart;
    cart.rules.minDiscount = QStringLiteral("0.8");
    const int row = cart.addLine(line(100));
    ASSERT_TRUE(cart.setData(cart.index(row, cart.fieldIndex(QStringLiteral("zhekou"))), QStringLiteral("0.5")));
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 80);
    EXPECT_FALSE(cart.setData(cart.index(row, cart.fieldIndex(QStringLiteral("shijia"))), QStringLiteral("八十")));
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 80);
}

// A line marked tejia ignores a typed price: 30 leaves it at 50 with discount 1. posPriceTiers is
// not enough to move it to another price type; specialPriceTiers has to be on too. Then wholesale
// gives 50 × 0.8 = 40 and a discount of 40 / 50 = 0.8.
TEST(Cart, SpecialPriceLinesKeepTheirBasePriceUntilAPriceTypeMarksThem) {
    CartTable cart;
    cart.rules.posPriceTiers = true;
    QVariantMap l = line(50);
    l.insert(QStringLiteral("tejia"), true);
    const int row = cart.addLine(l);
    cart.setPrice(row, 30);
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 50);
    EXPECT_DOUBLE_EQ(v(cart, row, "zhekou"), 1);
    cart.usePriceType(CartTable::PriceType::Wholesale);  // tiers option off: the line stays
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 50);
    cart.rules.specialPriceTiers = true;
    cart.usePriceType(CartTable::PriceType::Wholesale);
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 40);
    EXPECT_DOUBLE_EQ(v(cart, row, "zhekou"), 0.8);
}

// usePriceType returns false and changes nothing while posPriceTiers is off. Once it is on, Member
// sets 10 × 0.9 = 9, and Retail goes back to the base price and a discount of 1.
TEST(Cart, PriceTypesNeedTheTiersOption) {
    CartTable cart;
    const int row = cart.addLine(line(10));
    EXPECT_FALSE(cart.usePriceType(CartTable::PriceType::Member));
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 10);
    cart.rules.posPriceTiers = true;
    EXPECT_TRUE(cart.usePriceType(CartTable::PriceType::Member));
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 9);
    EXPECT_TRUE(cart.usePriceType(CartTable::PriceType::Retail));
    EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), 10);
    EXPECT_DOUBLE_EQ(v(cart, row, "zhekou"), 1);
}

TEST(Cart, SubtotalsAndTotals) {
    CartTable cart;
    const int row = cart.addLine(line(1.13, 3));
    // 1.13 × 3 = 3.39, which shows as 3.4 at one decimal and as 3.39 once fourDecimals is set.
    EXPECT_DOUBLE_EQ(cart.subtotal(row), 3.4);  // one decimal
    cart.rules.fourDecimals = true;
    EXPECT_DOUBLE_EQ(cart.subtotal(row), 3.39);
    // The argument is an amount taken off the total: 3.39 - 0.39 = 3.
    EXPECT_DOUBLE_EQ(cart.totals(0.39).total, 3);

    CartTable rounded;
    rounded.rules.roundTotal = true;
    rounded.addLine(line(10.6));
    // 10.6 rounds to 11, so the discount amount is 10.6 - 11 = -0.4. It is negative because
    // rounding raised the total, and the 5 passed in has no effect.
    const CartTable::Totals t = rounded.totals(5);  // a typed amount gives way to the rounding
    EXPECT_DOUBLE_EQ(t.original, 10.6);
    EXPECT_DOUBLE_EQ(t.discountAmount, -0.4);
    EXPECT_DOUBLE_EQ(t.total, 11);
}

// Each call adds -1 to a quantity of 1. At 0 the line is still there with a subtotal of 0, and at
// -1 it counts as a return of -5.
TEST(Cart, QuantityMayGoToZeroAndBelowForReturns) {
    CartTable cart;
    const int row = cart.addLine(line(5));
    cart.addQuantity(row, -1);
    EXPECT_DOUBLE_EQ(v(cart, row, "shuliang"), 0);
    EXPECT_DOUBLE_EQ(cart.subtotal(row), 0);
    cart.addQuantity(row, -1);
    EXPECT_DOUBLE_EQ(cart.subtotal(row), -5);
}

TEST(Cart, BoxesAndUnitsAreWrittenTogether) {
    CartTable cart;
    // 25 bottles at 12 to the box are 2 boxes and 1 bottle over, hence 2箱1瓶.
    QVariantMap l = line(3, 25);
    l.insert(QStringLiteral("fzxishu"), 12);
    l.insert(QStringLiteral("fzdanwei"), QStringLiteral("箱"));
    l.insert(QStringLiteral("danwei"), QStringLiteral("瓶"));
    const int row = cart.addLine(l);
    EXPECT_EQ(cart.value(row, QStringLiteral("fzshuliang")).toString(), QStringLiteral("2箱1瓶"));
    // A factor of 0 cannot divide the quantity into boxes. The text then holds the unit name
    // alone.
    cart.setValue(row, QStringLiteral("fzxishu"), 0);
    cart.post(row);
    EXPECT_EQ(cart.value(row, QStringLiteral("fzshuliang")).toString(), QStringLiteral("瓶"));
}

// The last price of 12 is above the cost of 10 and is used as it is. Against a cost of 15 the line
// starts at 15 instead, while scdanjia still holds the customer's 12 in both cases.
TEST(Cart, ANewLineStartsAtTheCustomersLastPriceNeverBelowCost) {
    for (const auto& [cost, expected] : {std::pair{10.0, 12.0}, {15.0, 15.0}}) {
        CartTable cart;
        cart.rules.lastDealPrice = true;
        cart.lastPrice = [](const QString&) { return std::optional<double>(12); };
        // Starts at a value no case expects, so a showPrice that is not called fails the check
        // below.
        double shown = -1;
        cart.showPrice = [&shown](double p) { shown = p; };
        const int row = cart.addLine(line(20, 1, cost));
        EXPECT_DOUBLE_EQ(v(cart, row, "shijia"), expected);
        EXPECT_DOUBLE_EQ(v(cart, row, "scdanjia"), 12);
        EXPECT_DOUBLE_EQ(shown, expected);
    }
}

TEST(Cart, RoundingIsHalfAwayFromZeroOnTheDecimalValue) {
    // In binary, 2.675 lies slightly below its decimal value, so rounding the raw double would
    // give 2.67. The decimal value has to be rounded to get 2.68.
    EXPECT_DOUBLE_EQ(CartTable::round(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(CartTable::round(-2.675, 2), -2.68);
    EXPECT_DOUBLE_EQ(CartTable::round(0.05, 1), 0.1);
    // A tiny negative amount must not show as "-0".
    EXPECT_EQ(CartTable::plain(-0.00001), QStringLiteral("0"));
    EXPECT_EQ(CartTable::plain(2.5), QStringLiteral("2.5"));
}

// At exactly the lowest discount a typed price or discount is taken as typed; only below it the
// floor's price is used.
TEST(Cart, ExactlyTheLowestDiscountIsAllowed) {
    // The ratio is compared after rounding to two decimals: 80.4 / 100 gives 0.80, so the typed
    // 80.4 stands, while 79.4 gives 0.79 and falls back to 80. With rounded totals, 13.5 × 0.8 =
    // 10.8 is cut to 10 when 0.8 was typed, but the floor's own price for 0.79 stays at 10.8.
    const struct {
        const char* what;
        bool roundTotal;
        double base;
        bool typeDiscount;
        double typed;
        double discount, price;
    } cases[] = {
        {"a price whose ratio rounds to the floor", false, 100, false, 80.4, 0.8, 80.4},
        {"a price just below it", false, 100, false, 79.4, 0.8, 80},
        {"the floor's discount with rounded totals", true, 13.5, true, 0.8, 0.8, 10},
        {"just below the floor with rounded totals", true, 13.5, true, 0.79, 0.8, 10.8},
    };
    for (const auto& c : cases) {
        CartTable cart;
        cart.rules.minDiscount = QStringLiteral("0.8");
        cart.rules.roundTotal = c.roundTotal;
        const int row = cart.addLine(line(c.base));
        if (c.typeDiscount) cart.setDiscount(row, c.typed);
        else cart.setPrice(row, c.typed);
        EXPECT_NEAR(v(cart, row, "zhekou"), c.discount, 1e-9) << c.what;
        EXPECT_NEAR(v(cart, row, "shijia"), c.price, 1e-9) << c.what;
    }
}
