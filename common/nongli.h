#pragma once
// Chinese lunar calendar for the years 1901 to 2050, from a table of 4 bytes per year.
#include <QDate>
#include <QString>

// Day of the Gregorian year, 1 for 1 January.
int LunarDayOfYear(const QDate& date);
// month * 100 + day; negative for a leap month; 0 outside 1901-2050.
int LunarMonthDay(const QDate& date);
// "腊月" for an ordinary month, "闰四" for a leap month; empty outside the table.
QString LunarMonthName(const QDate& date);
// "初一" ... "三十"; empty outside the table.
QString LunarDayName(const QDate& date);
// LunarMonthName + LunarDayName, such as 腊月廿三 or 闰四初五; empty outside the table.
QString LunarDateText(const QDate& date);
