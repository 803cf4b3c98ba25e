/*
 * Turns text or variants into numbers with a status that says why a value was refused. Both
 * parse() forms end in checked(), the single place for the finite and range tests; readWhole()
 * adds a path that keeps all digits of large integers. The text functions at the end word the
 * refusals for the user.
 */
#include "platform/numberinput.h"
#include "platform/numbertype.h"

#include <QLocale>
#include <cmath>

namespace NumberInput {

namespace {

Reading checked(double d, Range range) {
    // Tested first, because NaN compares false with both bounds and would pass as Ok. The bounds
    // themselves are allowed.
    if (!std::isfinite(d)) return {Status::NotNumber, 0};
    if (d < range.min || d > range.max) return {Status::OutOfRange, d};
    return {Status::Ok, d};
}

}  // namespace

bool isNumberType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

Reading parse(const QString& text, Range range) {
    QString s = text.trimmed();
    if (s.isEmpty()) return {Status::Empty, 0};
    // Numbers as spreadsheets copy them: thousands commas, a currency sign in front.
    s.remove(QLatin1Char(','));
    s.remove(QChar(0xFF0C));  // ，typed with a Chinese input method
    // "￥1,234.50" has lost its comma by now and becomes "1234.50". One sign is removed, and only
    // at the front, so "-￥5" is refused below.
    if (s.startsWith(QChar(0xFFE5)) || s.startsWith(QChar(0x00A5))) s = s.mid(1).trimmed();
    // Only digits, a sign, a point and an exponent: toDouble also reads "nan" and "inf".
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return {Status::NotNumber, 0};
    bool ok = false;
    const double d = s.toDouble(&ok);
    // Catches what the character filter lets through, such as "1-2" or a lone "e". A text of
    // nothing but commas also ends here, as NotNumber rather than Empty.
    if (!ok) return {Status::NotNumber, 0};
    return checked(d, range);
}

Reading parse(const QVariant& value, Range range) {
    if (!value.isValid() || value.isNull()) return {Status::Empty, 0};
    if (value.typeId() == QMetaType::QString) return parse(value.toString(), range);
    if (!isNumberType(value.typeId()) && value.typeId() != QMetaType::Bool) return parse(value.toString(), range);
    return checked(value.toDouble(), range);
}

std::optional<qlonglong> readWhole(const QString& text, Range range) {
    // Whole digits go straight, not through a double: large codes keep every digit.
    bool whole = false;
    const qlonglong n = text.trimmed().toLongLong(&whole);
    // Only the comparison uses a double; n itself is returned untouched, so 9007199254740993 keeps
    // its last digit, which a double would lose.
    if (whole) return double(n) >= range.min && double(n) <= range.max ? std::optional<qlonglong>(n) : std::nullopt;
    const Reading r = parse(text, range);
    // Texts like "1,234", "12.0" or "1e3" arrive here and pass as 1234, 12 and 1000; 12.5 differs
    // from its floor of 12 and gives nothing.
    if (!r.ok() || r.value != std::floor(r.value)) return std::nullopt;
    return qlonglong(r.value);
}

QString rangeText(Range range) {
    auto shortest = [](double v) { return QString::number(v, 'f', QLocale::FloatingPointShortest); };
    return shortest(range.min) + QStringLiteral("和") + shortest(range.max);
}

QString outOfRangeText(Range range) { return QStringLiteral("超出范围，必须在%1之间。").arg(rangeText(range)); }

// Empty gets the same words as NotNumber, so a caller that permits blanks has to test for Empty
// first, as firstRefusal() does.
QString refusalText(const Reading& reading, Range range) {
    switch (reading.status) {
    case Status::Ok: return {};
    case Status::OutOfRange: return outOfRangeText(range);
    case Status::Empty:
    case Status::NotNumber: break;
    }
    return QStringLiteral("不是数字。");
}

// Stops at the first bad entry, in the order given. Name and text are filled in by one arg() call,
// so a "%1" typed by the user is not replaced in turn.
QString firstRefusal(std::initializer_list<std::pair<QString, QString>> namedTexts, Range range) {
    for (const auto& [name, text] : namedTexts) {
        const Reading r = parse(text, range);
        if (!r.ok() && r.status != Status::Empty)
            return QStringLiteral("%1“%2”").arg(name, text.trimmed()) + refusalText(r, range);
    }
    return {};
}

}  // namespace NumberInput
