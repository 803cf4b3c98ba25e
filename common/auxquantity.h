#pragma once
// A quantity in auxiliary units as every list and line shows it: 25 at 12 per 箱 with unit 个 is
// "2箱1个" (whole auxiliary units, truncated towards zero, then the rest in base units). Without a
// factor (0 or below) the text is the unit alone. Numbers in their shortest decimal form, up to four
// decimals, never "-0".
#include <QString>

namespace AuxQuantity {
QString text(double quantity, double factor, const QString& auxUnit, const QString& unit);
// A number as the text shows it ("2", "1.5", "-3").
QString number(double value);
}  // namespace AuxQuantity
