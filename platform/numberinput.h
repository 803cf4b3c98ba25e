#pragma once
// The one way text becomes a number: typed into a box or a grid cell, pasted from a spreadsheet,
// or read from an imported file. It takes the forms a shop writes (" 12 ", "1,234.50", "1，234",
// "￥8.00", "1e3") and refuses what a column cannot hold: letters, "nan", "inf", and values outside the
// range of the column the number is meant for. A value that arrives already as a number (a cell
// filled by code, a driver's value) is held to the same rule.
#include <QString>
#include <QVariant>
#include <cfloat>
#include <climits>
#include <initializer_list>
#include <optional>
#include <utility>

namespace NumberInput {

struct Range {
    double min;
    double max;
};

// What the currency type holds: money, and the quantities stored in currency columns.
inline constexpr double kMoneyLimit = 922337203685477.0;
inline constexpr Range kMoney{-kMoneyLimit, kMoneyLimit};
// A document line's quantity (below 0: returned).
inline constexpr Range kLineQuantity{-99999, 99999999};
// Any finite number.
inline constexpr Range kFinite{-DBL_MAX, DBL_MAX};
// A whole number setting or count.
inline constexpr Range kInt{double(INT_MIN), double(INT_MAX)};

enum class Status { Ok, Empty, NotNumber, OutOfRange };

struct Reading {
    Status status = Status::Empty;
    double value = 0;  // meaningful when Ok
    bool ok() const { return status == Status::Ok; }
};

// Blank text is Empty; anything but a finite number is NotNumber; a number outside `range` is OutOfRange.
Reading parse(const QString& text, Range range = kMoney);
// Text goes through parse; a number value must be finite and in range; null is Empty.
Reading parse(const QVariant& value, Range range = kMoney);

// The number, or nothing for blank, unreadable or out-of-range text.
inline std::optional<double> read(const QString& text, Range range = kMoney) {
    const Reading r = parse(text, range);
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}
// A whole number in range ("12", " 12 ", "12.0"); nothing for "12.5" or anything unreadable.
std::optional<qlonglong> readWhole(const QString& text, Range range = kInt);

// "-922337203685477和922337203685477": the bounds as messages name them.
QString rangeText(Range range);
// "超出范围，必须在-99999和99999999之间。"
QString outOfRangeText(Range range);
// What a refused reading is told after the value's name: "不是数字。" or the range text; empty when Ok.
QString refusalText(const Reading& reading, Range range);
// The message for the first (name, text) whose text is neither blank nor a number in `range`, as
// "运费“abc”不是数字。"; empty when each one reads or is blank.
QString firstRefusal(std::initializer_list<std::pair<QString, QString>> namedTexts, Range range = kMoney);

}  // namespace NumberInput
