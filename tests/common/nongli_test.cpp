#include <gtest/gtest.h>

#include "common/nongli.h"

// Dates checked against published almanacs (Spring Festival, Dragon Boat, Mid-Autumn, leap months).
TEST(Nongli, KnownDates) {
    const struct {
        QDate date;
        int monthDay;
        const char* text;
    } cases[] = {
        {QDate(2024, 2, 10), 101, "一月初一"},    // 春节 甲辰
        {QDate(2025, 1, 29), 101, "一月初一"},    // 春节 乙巳
        {QDate(2026, 2, 17), 101, "一月初一"},    // 春节 丙午
        {QDate(2024, 1, 10), 1129, "冬月廿九"},
        {QDate(2024, 1, 11), 1201, "腊月初一"},
        {QDate(2025, 1, 1), 1202, "腊月初二"},
        {QDate(2024, 6, 10), 505, "五月初五"},    // 端午
        {QDate(2024, 9, 17), 815, "八月十五"},    // 中秋
        {QDate(2023, 3, 22), -201, "闰二初一"},   // 闰二月
        {QDate(2023, 4, 19), -229, "闰二廿九"},
        {QDate(2023, 4, 20), 301, "三月初一"},
        {QDate(2020, 5, 23), -401, "闰四初一"},   // 闰四月
        {QDate(2025, 7, 25), -601, "闰六初一"},   // 闰六月
        {QDate(2025, 8, 23), 701, "七月初一"},
        {QDate(2026, 3, 16), 128, "一月廿八"},
        {QDate(1901, 1, 1), 1111, "冬月十一"},
        {QDate(2000, 2, 5), 101, "一月初一"},
        {QDate(1949, 10, 1), 810, "八月初十"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LunarMonthDay(c.date), c.monthDay) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(LunarDateText(c.date), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(Nongli, OutsideTheTableGivesNothing) {
    EXPECT_NE(LunarMonthDay(QDate(2050, 12, 31)), 0);
    EXPECT_EQ(LunarMonthDay(QDate(2051, 1, 1)), 0);
    EXPECT_EQ(LunarMonthDay(QDate(1900, 12, 31)), 0);
    EXPECT_EQ(LunarDateText(QDate(2051, 1, 1)), QString());
}

TEST(Nongli, MonthZeroContinuesALeapMonthOfTheYearBefore) {
    // 1 January of each year in the table lies in month 11 or 12 (or a leap month after one of them);
    // consecutive days always advance by exactly one lunar day or start a new month on day 1.
    for (QDate d(1901, 1, 1); d < QDate(2050, 12, 31); d = d.addDays(1)) {
        const int a = std::abs(LunarMonthDay(d)) % 100, b = std::abs(LunarMonthDay(d.addDays(1))) % 100;
        ASSERT_TRUE(b == a + 1 || (b == 1 && (a == 29 || a == 30))) << d.toString(Qt::ISODate).toStdString();
    }
    // 2033 has its leap month after month 11 (闰冬月); it runs into January 2034.
    EXPECT_LT(LunarMonthDay(QDate(2033, 12, 31)), 0);
    EXPECT_LT(LunarMonthDay(QDate(2034, 1, 1)), 0);
    EXPECT_EQ(LunarMonthName(QDate(2034, 1, 1)), QStringLiteral("闰冬"));
}

TEST(Nongli, DayOfYear) {
    EXPECT_EQ(LunarDayOfYear(QDate(2024, 1, 1)), 1);
    EXPECT_EQ(LunarDayOfYear(QDate(2024, 12, 31)), 366);
}
