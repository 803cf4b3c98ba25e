/*
 * Checks how typed text and ready-made values become numbers. Parsing gives a status along with
 * the value, telling apart empty input, input that is no number and a number outside the column's
 * range; the shorter read functions give an optional instead. Ranges default to money and can be
 * replaced by the caller, and the last test covers the messages built from a refusal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/numberinput.h"

namespace {

using NumberInput::Status;

// The value is compared only where the status is Ok; the zeros beside other statuses are fillers.
struct TextCase {
    const char* text;
    Status status;
    double value;
};

}  // namespace

// Text as a shop types it or a spreadsheet copies it, and what a money column can hold.
TEST(NumberInput, TextReadsAsAFiniteNumberInTheColumnsRange) {
    // Close neighbours mark the borders. 1e400 does not fit a double and counts as no number,
    // while 1e308 is finite and merely out of range. A full-width currency sign is dropped, but
    // full-width digits are not read, and a unit such as 箱 after the digits spoils the whole text.
    const TextCase cases[] = {
        {" 12 ", Status::Ok, 12},
        {"-3.5", Status::Ok, -3.5},
        {"+5", Status::Ok, 5},
        {".5", Status::Ok, 0.5},
        {"1,234.50", Status::Ok, 1234.5},
        {"￥8.00", Status::Ok, 8},
        {"¥ 8", Status::Ok, 8},
        {"1e3", Status::Ok, 1000},
        {"922337203685477", Status::Ok, 922337203685477.0},
        {"-922337203685477", Status::Ok, -922337203685477.0},
        {"", Status::Empty, 0},
        {"  ", Status::Empty, 0},
        {"nan", Status::NotNumber, 0},
        {"NaN", Status::NotNumber, 0},
        {"inf", Status::NotNumber, 0},
        {"-inf", Status::NotNumber, 0},
        {"Infinity", Status::NotNumber, 0},
        {"1e400", Status::NotNumber, 0},
        {"0x10", Status::NotNumber, 0},
        {"1.2.3", Status::NotNumber, 0},
        {"12箱", Status::NotNumber, 0},
        {"１２", Status::NotNumber, 0},
        {"-", Status::NotNumber, 0},
        {"922337203685478", Status::OutOfRange, 0},
        {"1e308", Status::OutOfRange, 0},
        {"-1e20", Status::OutOfRange, 0},
    };
    for (const TextCase& c : cases) {
        const NumberInput::Reading r = NumberInput::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status == Status::Ok) {
            EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
        }
        // read must agree with parse: it holds a value exactly when the status is Ok, so empty
        // text and a refusal look the same to its callers.
        EXPECT_EQ(NumberInput::read(QString::fromUtf8(c.text)).has_value(), c.status == Status::Ok) << c.text;
    }
}

TEST(NumberInput, ValuesThatAreNumbersAlreadyKeepToTheSameRule) {
    const double inf = std::numeric_limits<double>::infinity();
    // A double held in a variant has no text to examine, so NaN and the infinities must be caught
    // by value.
    EXPECT_EQ(NumberInput::parse(QVariant(std::numeric_limits<double>::quiet_NaN())).status, Status::NotNumber);
    EXPECT_EQ(NumberInput::parse(QVariant(inf)).status, Status::NotNumber);
    EXPECT_EQ(NumberInput::parse(QVariant(-inf)).status, Status::NotNumber);
    EXPECT_EQ(NumberInput::parse(QVariant(1e300)).status, Status::OutOfRange);
    EXPECT_EQ(NumberInput::parse(QVariant(qlonglong(5))).status, Status::Ok);
    // A variant without a value counts as empty, not as a faulty number.
    EXPECT_EQ(NumberInput::parse(QVariant()).status, Status::Empty);
    EXPECT_EQ(NumberInput::parse(QVariant(QStringLiteral(" 7 "))).value, 7);
    // A range of the caller's column.
    EXPECT_EQ(NumberInput::parse(QStringLiteral("100000000"), NumberInput::kLineQuantity).status, Status::OutOfRange);
    // The lower limit itself is allowed, while -99999.5 below is already outside: the value is
    // compared as it stands and not rounded first.
    EXPECT_EQ(NumberInput::parse(QStringLiteral("-99999"), NumberInput::kLineQuantity).status, Status::Ok);
    EXPECT_EQ(NumberInput::parse(QStringLiteral("-99999.5"), NumberInput::kLineQuantity).status, Status::OutOfRange);
}

TEST(NumberInput, WholeNumbersKeepEveryDigitAndRefuseFractions) {
    EXPECT_EQ(NumberInput::readWhole(QStringLiteral(" 1000 ")), 1000);
    // Decimals are accepted as long as they are zero; 12.5 is refused rather than rounded.
    EXPECT_EQ(NumberInput::readWhole(QStringLiteral("12.0")), 12);
    EXPECT_FALSE(NumberInput::readWhole(QStringLiteral("12.5")));
    EXPECT_FALSE(NumberInput::readWhole(QStringLiteral("nan")));
    // One more than 2147483647, the largest 32-bit signed integer.
    EXPECT_FALSE(NumberInput::readWhole(QStringLiteral("2147483648")));  // beyond a whole-number setting
    const NumberInput::Range wide{-9.2e18, 9.2e18};
    // This is 2^53 + 1, which a double cannot hold; a detour through double would give
    // 9007199254740992. The digits therefore have to be read as an integer.
    EXPECT_EQ(NumberInput::readWhole(QStringLiteral("9007199254740993"), wide), Q_INT64_C(9007199254740993));
}

TEST(NumberInput, MessagesNameTheRange) {
    EXPECT_EQ(NumberInput::outOfRangeText(NumberInput::kMoney),
              QStringLiteral("超出范围，必须在-922337203685477和922337203685477之间。"));
    EXPECT_EQ(NumberInput::outOfRangeText(NumberInput::kLineQuantity), QStringLiteral("超出范围，必须在-99999和99999999之间。"));
    // The range is passed but not mentioned, because inf fails as a number before any range
    // applies.
    EXPECT_EQ(NumberInput::refusalText(NumberInput::parse(QStringLiteral("inf")), NumberInput::kMoney), QStringLiteral("不是数字。"));
}
