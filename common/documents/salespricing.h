#pragma once
// How a sales line is priced and an order totalled: the discount and the actual price follow each
// other within the lowest discount allowed, subtotals keep one decimal, the barcode box's text is
// read as a code and a quantity. Plain functions, so the window and its tests share them.
#include <QString>
#include <optional>

namespace SalesPricing {

// The order's price type: which list price a discount applies to.
enum class Level { Retail, Wholesale, Member };

// Rounded as the formatted text shows it ("0.00": half away from zero).
double rounded(double value, int decimals);
// The shortest text of a number ("0.8", "80", "1").
QString shortText(double value);

struct Price {
    double zhekou = 1;
    double shijia = 0;
};

// The discount was typed. Below the lowest discount it is raised to it; the price is the level's
// list price times the discount ("0.00"). On wholesale and member orders the price then sets the
// discount shown, relative to the retail price, as a typed price would.
Price discountEdited(double zhekou, double yuanjia, double pifajia, double huiyuanjia, Level level, double minDiscount);
// The price was typed: the discount becomes price / retail price ("0.00"; 1 without a retail
// price). Below the lowest discount the discount is the lowest and the price retail × lowest.
Price priceEdited(double shijia, double yuanjia, double zhekou, double minDiscount);

// A line subtotal: price × quantity with one decimal, or four with the four-decimals option.
double subtotal(double price, double quantity, bool fourDecimals);

struct Totals {
    double discountAmount = 0;  // 优惠金额
    double total = 0;           // 本次总额
};
// The whole-number total: the fraction of the line sum (toward zero) becomes the discount.
Totals roundedTotal(double lineSum);

// Quantity in auxiliary units: 25 with factor 12, 箱 and 个 gives "2箱1个"; without a factor the unit.
QString auxQuantity(double quantity, double factor, const QString& auxUnit, const QString& unit);

// What was typed into 辅助数量, as units: a bare number or "2箱" counts auxiliary units, "2箱1瓶"
// auxiliary units and units, "3瓶" units. Without a factor a number is units. Empty when the text
// cannot be read that way (another unit, "2箱" without a factor, no number at all).
std::optional<double> typedAuxQuantity(const QString& text, double factor, const QString& auxUnit, const QString& unit);

// The text of the barcode box: the code, and a quantity after a full-width comma ("6901，3").
// The quantity is read whole ("12，100" is 100).
struct BarcodeText {
    QString code;
    QString quantity;  // empty when no comma
    bool hasQuantity = false;
};
BarcodeText splitBarcode(const QString& text, bool truncate8);

}  // namespace SalesPricing
