/*
 * Formats doubles by working on their decimal text instead of on binary arithmetic. format() takes
 * the shortest digits, rounds them as characters, trims optional zeros, then adds commas and the
 * sign; round() goes through that same text and back, so shown and computed values agree.
 */
#include "platform/numberformat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace NumberFormat {

QString format(double value, int fixedDecimals, int optionalDecimals, bool group) {
    if (!std::isfinite(value)) return {};
    fixedDecimals = std::clamp(fixedDecimals, 0, kMaxDecimals);
    // Fixed decimals take precedence: 10 fixed and 10 optional leave room for only 5 optional
    // ones.
    optionalDecimals = std::clamp(optionalDecimals, 0, kMaxDecimals - fixedDecimals);
    const int decimals = fixedDecimals + optionalDecimals;

    // The shortest decimal digits that stand for this double, in plain (not exponent) notation.
    const QString shortest = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = shortest.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? shortest : shortest.left(dot);
    QString frac = dot < 0 ? QString() : shortest.mid(dot + 1);

    // Half away from zero on those digits: the sign is put back afterwards.
    if (frac.size() > decimals) {
        // For 2.675 at two decimals the first dropped digit is 5, so "267" becomes "268" and is
        // split again into 2 and 68.
        const bool up = frac.at(decimals) >= QLatin1Char('5');
        frac.truncate(decimals);
        if (up) {
            QString digits = intPart + frac;
            qsizetype i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // All digits were nines: 9.996 at two decimals runs from "999" to "000", and the
            // leading 1 makes it 10.00.
            if (i < 0) digits.prepend(QLatin1Char('1'));
            intPart = digits.left(digits.size() - frac.size());
            frac = digits.right(frac.size());
        }
    }
    while (frac.size() < decimals) frac += QLatin1Char('0');
    // Optional decimals lose their trailing zeros.
    qsizetype keep = frac.size();
    while (keep > fixedDecimals && frac.at(keep - 1) == QLatin1Char('0')) --keep;
    frac.truncate(keep);

    // Must be tested before grouping, since a comma is not a zero digit. It makes -0.004 at two
    // decimals "0.00".
    const bool zero = std::all_of(intPart.cbegin(), intPart.cend(), [](QChar c) { return c == QLatin1Char('0'); }) &&
                      std::all_of(frac.cbegin(), frac.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    if (group)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    QString out = intPart;
    if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
    if (value < 0 && !zero) out.prepend(QLatin1Char('-'));
    return out;
}

double round(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const double r = fixed(value, decimals).toDouble();
    return r == 0 ? 0.0 : r;
}

}  // namespace NumberFormat
