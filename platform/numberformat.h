#pragma once
// The one way a number becomes text: grid cells, footers, exports, printed documents and receipts
// all show the same value the same way.
// - Rounding is half away from zero on the value's decimal form (the shortest text that reads
//   back as the same double), so 2.675 shows as 2.68 and -2.675 as -2.68, never through the
//   binary approximation 2.67499999...
// - A value that rounds to zero never shows a minus sign.
#include <QString>

namespace NumberFormat {

// More decimals than a double can hold say nothing; requests beyond are capped here.
constexpr int kMaxDecimals = 15;

// `fixedDecimals` always shown, then up to `optionalDecimals` more without trailing zeros;
// `group` puts a comma between thousands. Empty for infinity and NaN.
QString format(double value, int fixedDecimals, int optionalDecimals = 0, bool group = false);

// Exactly `decimals` decimals ("2.68").
inline QString fixed(double value, int decimals) { return format(value, decimals); }
// Up to `maxDecimals`, trailing zeros dropped ("2.5", "3").
inline QString trimmed(double value, int maxDecimals) { return format(value, 0, maxDecimals); }
// The value rounded the same way, as a number again (footer sums handed to an export).
double round(double value, int decimals);

}  // namespace NumberFormat
