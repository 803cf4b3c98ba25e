/*
 * Turns a Gregorian date into its lunar month and day by table lookup. LunarMonthDay picks the
 * year's entry, unrolls it into month numbers and lengths and walks along them to the date. The
 * name functions split the number it returns and look up the words; its sign marks a leap month,
 * and 0 becomes an empty text. Nothing is cached, so LunarDateText works the date out three times.
 */
#include "common/nongli.h"

#include <cstdint>
#include <cstdlib>

namespace {
// One entry per year from 1901: byte 0 = month in progress on 1 January (bit 7: 12, else 11) and its
// day; bytes 1-2 = month lengths from that month on (bit set: 30 days); byte 3 = month followed by a leap month.
const uint32_t kYears[150] = {
    0x0B52BA00, 0x16A95D00, 0x83A93705, 0x0E749B00, 0x1AB65500, 0x87B55504, 0x1155AA00, 0x1CA6B500, 0x8AA57502, 0x1452BA00,
    0x81526E06, 0x0DE93700, 0x18749700, 0x86EA9605, 0x106D5500, 0x1A35AA00, 0x884B6A02, 0x13A56D00, 0x1ED26E07, 0x0BD25E00,
    0x17E92E00, 0x84D92D05, 0x0FDA9500, 0x195B5200, 0x8756D404, 0x114ADA00, 0x1CA55D00, 0x89A4BD02, 0x15D25D00, 0x82B25B06,
    0x0DB52B00, 0x18BA9500, 0x86B6A505, 0x1056B400, 0x1A4ADA00, 0x8749BA03, 0x13A4BB00, 0x1EB25B07, 0x0B725700, 0x16752B00,
    0x846D2A06, 0x0FAD5500, 0x1955AA00, 0x86556C04, 0x12C97600, 0x1C64B700, 0x8AE4AE02, 0x15EA5600, 0x83DA5507, 0x0D5B2A00,
    0x18AD5500, 0x85AAD505, 0x10536A00, 0x1BA96D00, 0x88A95D03, 0x13D4AE00, 0x81D4AB08, 0x0CBA5500, 0x165AAA00, 0x8356AA06,
    0x0FAAD500, 0x1952DA00, 0x8652BA04, 0x11A95D00, 0x1DD49B00, 0x8A749B03, 0x15B65500, 0x82AD5507, 0x0D55AA00, 0x18A5B500,
    0x85A57505, 0x0F52B600, 0x1B693700, 0x89E93704, 0x13749700, 0x81EA9608, 0x0C6D5200, 0x162DAA00, 0x834B6A06, 0x0EA56D00,
    0x1AD26E00, 0x87D25E04, 0x12E92E00, 0x1DEC960A, 0x0BDA9500, 0x155B5200, 0x8256D206, 0x0C2ADA00, 0x18A4DD00, 0x85A4BD05,
    0x10D25D00, 0x1BD92D00, 0x89B52B03, 0x14BA9500, 0x81B59508, 0x0B56B200, 0x162ADA00, 0x8349B605, 0x0E64BB00, 0x19B25B00,
    0x876A5704, 0x12752B00, 0x1DB69500, 0x8AAD5502, 0x1555AA00, 0x82556C07, 0x0DC97600, 0x1764B700, 0x86E4AE05, 0x11EA5600,
    0x1B6D2A00, 0x885AAA04, 0x14AD5500, 0x81AAD509, 0x0B52EA00, 0x16A96D00, 0x84A95D06, 0x0FD4AE00, 0x1AEA4D00, 0x87BA5504,
    0x125AAA00, 0x1DAB5500, 0x8AA6D502, 0x1452DA00, 0x8252BA06, 0x0DA93B00, 0x18B49B00, 0x85749B05, 0x11B54D00, 0x1CD6A900,
    0x8835AA03, 0x13A5B500, 0x81A5750B, 0x0B52B600, 0x16693700, 0x84E92F06, 0x10F49700, 0x1A754B00, 0x876D5205, 0x112D6900,
    0x1D95B500, 0x8AA56D02, 0x15D26E00, 0x82D25E07, 0x0EE92E00, 0x19EA9600, 0x86DA9505, 0x105B4A00, 0x1CAB6900, 0x882AD803,
};

const char* const kMonthNames[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "冬", "腊"};
const char* const kDayNames[] = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                                 "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                                 "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
}  // namespace

int LunarDayOfYear(const QDate& date) { return date.dayOfYear(); }

int LunarMonthDay(const QDate& date) {
    // Keeps the table index within 0 to 149.
    if (!date.isValid() || date.year() < 1901 || date.year() > 2050) return 0;
    const uint32_t e = kYears[date.year() - 1901];
    const int b0 = int((e >> 24) & 0xFF), lengths = int((e >> 8) & 0xFFFF), leap = int(e & 0xFF);
    int month[17], length[16];
    month[0] = (b0 & 0x80) ? 12 : 11;
    const int start = b0 & 0x7F;
    for (int k = 0; k < 16; ++k) {
        // The highest of the 16 bits belongs to the month in progress on 1 January.
        length[k] = (lengths & (1 << (15 - k))) ? 30 : 29;
        if (month[k] == leap) {
            // A leap month is held as the negative of the month it repeats: with leap 4 the run is
            // 4, -4, 5. A leap of 0 matches no month.
            month[k + 1] = -leap;
        } else {
            month[k + 1] = month[k] < 0 ? -month[k] + 1 : month[k] + 1;
            if (month[k + 1] > 12) month[k + 1] = 1;
        }
    }
    const int d = LunarDayOfYear(date) - 1;
    int m, day;
    // d counts days after 1 January. If that was day 11 of a 29-day month, d up to 18 stays in the
    // month. With a 30-day month next, d = 49 passes 18 and 48 and is day 1 of the month after.
    if (d <= length[0] - start) {
        day = start + d;
        // The recursion is one level deep, since 31 December lies past the first month and takes
        // the other branch.
        m = month[0];
        // Month 0 continues last year's leap month.
        if (date.year() > 1901 && LunarMonthDay(QDate(date.year() - 1, 12, 31)) < 0) m = -m;
    } else {
        int s = length[0] - start;
        int i = 1;
        while (i < 15 && d > s + length[i]) s += length[i++];
        m = month[i];
        day = d - s;
    }
    // The day is added away from zero, so day 5 of leap month 4 is -405.
    return m > 0 ? m * 100 + day : m * 100 - day;
}

QString LunarMonthName(const QDate& date) {
    const int md = LunarMonthDay(date);
    // Division truncates toward zero, so -405 gives 4 here, and the 0 of an unusable date fails
    // the next test.
    const int m = std::abs(md / 100);
    if (m < 1 || m > 12) return {};
    if (md < 0) return QStringLiteral("闰") + QString::fromUtf8(kMonthNames[m - 1]);
    return QString::fromUtf8(kMonthNames[m - 1]) + QStringLiteral("月");
}

QString LunarDayName(const QDate& date) {
    const int day = std::abs(LunarMonthDay(date)) % 100;
    if (day < 1 || day > 30) return {};
    return QString::fromUtf8(kDayNames[day - 1]);
}

QString LunarDateText(const QDate& date) {
    if (LunarMonthDay(date) == 0) return {};
    return LunarMonthName(date) + LunarDayName(date);
}
