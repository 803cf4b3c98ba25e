/*
 * Checks that one rounding and formatting rule holds wherever a number is shown. A table of values
 * with their decimals and expected text is run first against NumberFormat itself, then through a
 * one-row table into the grid, its footer, the exports and a report. Because both tests share the
 * cases, a new one is tried on every path at once.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/gbk.h"
#include "platform/numberformat.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

namespace {

// The text is the exact output expected for the value at that many decimals. For instance 1.005 is
// stored slightly below its decimal form, yet at two decimals it must give 1.01.
struct Case {
    double value;
    int decimals;
    const char* text;
};

// Half-way values whose binary form lies below or above the half, negative ones, and zeros.
const Case kCases[] = {
    {2.675, 2, "2.68"},   {1.005, 2, "1.01"},   {0.125, 2, "0.13"},   {1.115, 2, "1.12"},   {8.345, 2, "8.35"},
    {10.075, 2, "10.08"}, {-2.675, 2, "-2.68"}, {-1.005, 2, "-1.01"}, {-0.004, 2, "0.00"},  {-0.0, 2, "0.00"},
    {-0.5, 0, "-1"},      {0.5, 0, "1"},        {-0.4, 0, "0"},       {9.995, 2, "10.00"},  {99999.995, 2, "100000.00"},
    {0.1 + 0.2, 2, "0.30"}, {2.5, 0, "3"},      {1e21, 0, "1000000000000000000000"},
};

}  // namespace

TEST(NumberFormat, HalfWayRoundsAwayFromZeroOnTheDecimalValueAndZeroHasNoSign) {
    for (const auto& c : kCases)
        EXPECT_EQ(NumberFormat::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    // Here 4 is the most decimals shown, and trailing zeros are dropped; a value that rounds to
    // zero loses its minus sign as well.
    EXPECT_EQ(NumberFormat::trimmed(2.50, 4), QStringLiteral("2.5"));
    EXPECT_EQ(NumberFormat::trimmed(-0.00001, 4), QStringLiteral("0"));
    EXPECT_EQ(NumberFormat::trimmed(1.23456, 4), QStringLiteral("1.2346"));
    EXPECT_EQ(NumberFormat::format(1234567.891, 2, 0, true), QStringLiteral("1,234,567.89"));
    // With no fixed decimals and up to two optional ones, -1234.5 shows a single decimal; the call
    // before it asks for two fixed ones and gets .89.
    EXPECT_EQ(NumberFormat::format(-1234.5, 0, 2, true), QStringLiteral("-1,234.5"));
    EXPECT_DOUBLE_EQ(NumberFormat::round(2.675, 2), 2.68);
    // Hundreds of decimals are capped at what a double holds, never "nan" or "inf".
    EXPECT_EQ(NumberFormat::fixed(1.5, 400), QStringLiteral("1.") + QStringLiteral("5") + QString(14, QLatin1Char('0')));
    // A value that is no number gives empty text, so a cell shows nothing.
    EXPECT_EQ(NumberFormat::fixed(std::numeric_limits<double>::quiet_NaN(), 2), QString());
}

// The same value shows the same text in the grid, its footer, every text export and a printed report.
TEST(NumberFormat, GridFooterExportAndReportAgree) {
    ProgramFolder folder;
    ScriptedMsg msg;
    for (const auto& c : kCases) {
        const QString want = QString::fromLatin1(c.text);
        MemTable table;
        table.addField(QStringLiteral("jine"), QMetaType::Double);
        // Has to come before the append: under the default money range 1e21 would be refused and
        // the cell would stay empty.
        table.setRange(0, NumberInput::kFinite);  // 1e21 is more than money holds, yet a figure to show
        table.appendByFieldName({{QStringLiteral("jine"), c.value}});
        DataGrid grid;
        grid.setModel(&table);
        grid.setFormat(0, DataGrid::Format::Money, c.decimals);
        // With a single row the sum equals the value, so any difference in the footer comes from
        // its formatting.
        grid.setFooter(0, DataGrid::Footer::Sum);
        EXPECT_EQ(grid.text(0, 0), want) << c.value;
        EXPECT_EQ(grid.footerText(0), want) << c.value;

        const GridContents gc = grid.contents();
        const QStringList txt = Gbk::decode(GridExport::txt(gc)).split(QStringLiteral("\r\n"));
        ASSERT_GE(txt.size(), 3);
        EXPECT_EQ(txt[1], want) << c.value;
        EXPECT_EQ(txt[2], want) << c.value;  // the footer line
        EXPECT_TRUE(QString::fromUtf8(GridExport::htm(gc, {})).contains(QStringLiteral(">%1<").arg(want))) << c.value;

        // Turns the number of decimals into a report pattern: 0 gives "0" and 2 gives "0.00".
        const QString pattern = c.decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(c.decimals, QLatin1Char('0'));
        EXPECT_EQ(Report::formatValue(c.value, pattern), want) << c.value;
        Report::Template t;
        Report::Band b;
        b.kind = Report::BandKind::Data;
        b.height = 10;
        Report::Object o;
        o.rect = QRectF(0, 0, 80, 8);
        // The object holds one field and nothing else, so its text on the page is the formatted
        // value alone and can be compared whole.
        o.text = QStringLiteral("[SalesMainDB.\"jine\"]");
        o.format = pattern;
        b.objects.push_back(o);
        t.bands.push_back(b);
        Report::Document doc(t);
        doc.setModel(&table);
        // Page 0 is read below, so the test stops here if the layout did not give exactly one
        // page.
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_TRUE(doc.pageTexts(0).contains(want)) << c.value << doc.pageTexts(0).join(QLatin1Char('|')).toStdString();
    }
}
