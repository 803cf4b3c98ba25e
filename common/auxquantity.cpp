/*
 * Splits a quantity into whole auxiliary units and a rest, both written by the same number
 * formatter.
 */
#include "common/auxquantity.h"

#include <cmath>

#include "platform/numberformat.h"

namespace AuxQuantity {

QString number(double value) {
    QString t = NumberFormat::trimmed(value, 4);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

QString text(double quantity, double factor, const QString& auxUnit, const QString& unit) {
    if (!(factor > 0)) return unit;
    // -25 at 12 gives whole -2 and rest -1, so both parts carry the sign.
    const double whole = std::trunc(quantity / factor);
    return number(whole) + auxUnit + number(quantity - whole * factor) + unit;
}

}  // namespace AuxQuantity
