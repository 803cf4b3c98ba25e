/*
 * Computes prices, discounts and totals of sales lines and reads two kinds of typed text, without
 * any stored state. The arithmetic goes through rounded, so a change there moves every figure.
 * discountEdited hands wholesale and member prices on to priceEdited, which makes the shown
 * discount relative to retail and applies the lowest discount once more.
 */
#include "common/documents/salespricing.h"

#include <QRegularExpression>
#include <cmath>

#include "common/auxquantity.h"
#include "platform/numberinput.h"

namespace SalesPricing {

double rounded(double value, int decimals) {
    const double f = std::pow(10.0, decimals);
    // The small nudge keeps 0.285 (stored as 0.28499...) rounding as it is written.
    const double v = std::abs(value) * f;
    const double r = std::floor(v + 0.5 + 1e-9) / f;
    return value < 0 ? -r : r;
}

QString shortText(double value) {
    // Stripping stops once the point is gone, so 80.0000 becomes 80 and not 8.
    QString t = QString::number(rounded(value, 4), 'f', 4);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    // A tiny negative such as -0.00001 rounds to minus zero, which can print with its sign.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

// At a retail price of 60 and a lowest discount of 0.8, a typed 45 gives 0.75, so the result is
// discount 0.8 and price 48. The zhekou passed in is overwritten on both branches.
Price priceEdited(double shijia, double yuanjia, double zhekou, double minDiscount) {
    Price p{zhekou, shijia};
    const double d = yuanjia == 0 ? 1 : rounded(shijia / yuanjia, 2);
    if (d >= minDiscount) {
        p.zhekou = d;
    } else {
        p.zhekou = minDiscount;
        // Without a retail price the typed price stands; multiplying would set it to 0.
        if (yuanjia != 0) p.shijia = yuanjia * minDiscount;
    }
    return p;
}

Price discountEdited(double zhekou, double yuanjia, double pifajia, double huiyuanjia, Level level, double minDiscount) {
    Price p{zhekou, 0};
    if (p.zhekou < minDiscount) p.zhekou = minDiscount;
    if (level == Level::Retail) {
        p.shijia = rounded(yuanjia * p.zhekou, 2);
        return p;
    }
    const double base = level == Level::Wholesale ? pifajia : huiyuanjia;
    // Wholesale 50 at 0.9 gives 45, which against retail 60 shows as discount 0.75; with a lowest
    // discount of 0.8 the price is then raised to 48.
    return priceEdited(rounded(base * p.zhekou, 2), yuanjia, p.zhekou, minDiscount);
}

double subtotal(double price, double quantity, bool fourDecimals) {
    return rounded(price * quantity, fourDecimals ? 4 : 1);
}

Totals roundedTotal(double lineSum) {
    const double sum = rounded(lineSum, 4);
    Totals t;
    // A sum of 12.7 splits into 0.7 and 12, and -12.7 into -0.7 and -12. Rounding again removes
    // the residue the subtraction leaves.
    t.discountAmount = rounded(sum - std::trunc(sum), 4);
    t.total = rounded(sum - t.discountAmount, 4);
    return t;
}

QString auxQuantity(double quantity, double factor, const QString& auxUnit, const QString& unit) {
    return AuxQuantity::text(quantity, factor, auxUnit, unit);
}

std::optional<double> typedAuxQuantity(const QString& input, double factor, const QString& auxUnit,
                                       const QString& unit) {
    // One number with an optional unit, then optionally a second such pair. A unit holds no digit,
    // sign or point, which lets 2箱-1瓶 split into 2 and -1.
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d+(?:\\.\\d+)?)([^\\d+.-]*)(?:([+-]?\\d+(?:\\.\\d+)?)([^\\d+.-]*))?$"));
    QString text = input;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const double first = m.captured(1).toDouble();
    const QString firstUnit = m.captured(2);
    const QString aux = auxUnit.trimmed(), base = unit.trimmed();
    const bool hasRest = m.hasCaptured(3) && !m.captured(3).isEmpty();
    const bool boxes = factor > 0;
    double units = 0;
    if (!hasRest) {
        if (firstUnit.isEmpty()) units = boxes ? first * factor : first;
        else if (boxes && firstUnit == aux) units = first * factor;
        else if (firstUnit == base) units = first;
        else return std::nullopt;
    } else {
        // "2箱1瓶": boxes first, then single units.
        const QString restUnit = m.captured(4);
        if (!boxes || !(firstUnit.isEmpty() || firstUnit == aux)) return std::nullopt;
        if (!(restUnit.isEmpty() || restUnit == base)) return std::nullopt;
        units = first * factor + m.captured(3).toDouble();
    }
    // Boxes times their factor can pass what a line holds: refused like any other number out of range.
    const NumberInput::Range range = NumberInput::kLineQuantity;
    // The negated form also refuses NaN, which fails both comparisons.
    if (!(units >= range.min && units <= range.max)) return std::nullopt;
    return rounded(units, 4);
}

BarcodeText splitBarcode(const QString& input, bool truncate8) {
    QString text = input.trimmed();
    if (truncate8) text = text.left(8);
    BarcodeText b;
    // Splits at the first full-width comma; an ASCII comma stays part of the code.
    const int comma = text.indexOf(QStringLiteral("，"));
    if (comma < 0) {
        b.code = text;
        return b;
    }
    b.code = text.left(comma).trimmed();
    b.quantity = text.mid(comma + 1).trimmed();
    // Set even when nothing follows the comma, so an empty quantity can be told from a missing
    // one.
    b.hasQuantity = true;
    return b;
}

}  // namespace SalesPricing
