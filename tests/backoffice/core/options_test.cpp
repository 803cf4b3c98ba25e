/*
 * Checks the conversion between a 51-character text of '0' and '1' and the flags of Options.
 * Loadsysformset reads a text into the flags and optionText builds the text back; positions count
 * from 1, so position n sits at index n - 1. Position 32 is lopsided: it is written from its flag,
 * but loading leaves that flag off. The last test sends the same text through Savesysformset and
 * the settings row, then reads it back.
 */
#include <gtest/gtest.h>

#include "backoffice/core/options.h"
#include "backoffice_fixture.h"

TEST(OptionString, DefaultShortAndOddCharactersReadAsOff) {
    // The texts of 50, 1, 45 and 0 characters are all shorter than the full 51, so reading must
    // cope with positions past the end. The 45 twos show that a character other than '1' counts as
    // off.
    for (const QString& text : {QString(50, QLatin1Char('0')), QStringLiteral("1"), QString(45, QLatin1Char('2')), QString()}) {
        Options o;
        o.OptDailyDocNumbers = true;  // cleared by the load unless position 1 is "1"
        Loadsysformset(text, o);
        for (const OptionPosition& p : optionPositions())
            if (p.pos != 1 || text != QStringLiteral("1")) { EXPECT_FALSE(o.*(p.flag)) << p.pos << " " << text.toStdString(); }
    }
}

// Sets one position at a time, so a flag that reads a neighbouring position shows up either as a
// missing flag or as a count other than 1.
TEST(OptionString, EachLivePositionMapsToItsFlag) {
    for (const OptionPosition& p : optionPositions()) {
        QString text(51, QLatin1Char('0'));
        text[p.pos - 1] = QLatin1Char('1');
        Options o;
        Loadsysformset(text, o);
        int on = 0;
        for (const OptionPosition& q : optionPositions()) on += o.*(q.flag) ? 1 : 0;
        if (p.pos == 32) {
            EXPECT_EQ(on, 0);  // position 32 is the login's
        } else {
            EXPECT_TRUE(o.*(p.flag)) << p.pos;
            EXPECT_EQ(on, 1) << p.pos;
        }
        Options back = o;
        // Position 32 comes back as '0' because the load never set its flag, so there is nothing
        // for optionText to write.
        EXPECT_EQ(optionText(back).at(p.pos - 1), p.pos == 32 ? QLatin1Char('0') : QLatin1Char('1'));
    }
}

// Written out here, not taken from the program's own list: two positions swapped there must show.
TEST(OptionString, EachPositionIsItsOwnFlag) {
    const std::pair<int, bool Options::*> expected[] = {
        {1, &Options::OptDailyDocNumbers},       {2, &Options::OptNoGridHints},
        {4, &Options::OptHideZeroStock},         {5, &Options::OptBarcodeQtyMode},
        {6, &Options::OptPaidFromPayments},      {7, &Options::OptSpecialPriceTiers},
        {8, &Options::OptPosEditPrices},         {9, &Options::OptPosColumnArrows},
        {10, &Options::OptBarcodeTruncate8},     {12, &Options::OptQtyWarning},
        {15, &Options::OptPurchasePriceFormula}, {16, &Options::OptDrawerAfterReceipt},
        {17, &Options::OptPurchaseKeepsPrices},  {18, &Options::OptAutoPrint},
        {19, &Options::OptDefaultPrinter},       {20, &Options::OptPosNoPrinting},
        {22, &Options::OptLastDealPrice},        {23, &Options::OptAutoUpdate},
        {24, &Options::OptTrayIcon},             {25, &Options::OptAllProductNames},
        {26, &Options::OptShowAllVariants},      {30, &Options::OptPosPriceTiers},
        {32, &Options::OptStartMaximised},       {35, &Options::OptRoundTotal},
        {36, &Options::OptShowReminders},        {38, &Options::OptNoLossWarning},
        {40, &Options::OptAskPrinter},           {41, &Options::OptFourDecimals},
        {42, &Options::OptBatchCost},            {43, &Options::OptHideColourSize},
        {44, &Options::OptHideBatch},            {45, &Options::OptPosHideProductPanel},
    };
    // The loops below visit just the positions written out here; the size check makes an entry
    // added to or dropped from the program's list fail as well.
    EXPECT_EQ(optionPositions().size(), qsizetype(std::size(expected)));
    for (const auto& [pos, flag] : expected) {
        SCOPED_TRACE(pos);
        // Reading: only this position on sets only this flag (32 is the login's).
        QString text(51, QLatin1Char('0'));
        text[pos - 1] = QLatin1Char('1');
        Options read;
        Loadsysformset(text, read);
        for (const auto& [otherPos, other] : expected)
            EXPECT_EQ(read.*other, otherPos == pos && pos != 32) << "flag of position " << otherPos;
        // Writing: only this flag on sets only this position among the live ones.
        Options boxes;
        // Unlike reading, writing has no exception for position 32: its flag on must give '1'
        // there.
        boxes.*flag = true;
        const QString written = optionText(boxes);
        for (const auto& [otherPos, other] : expected)
            EXPECT_EQ(written.at(otherPos - 1), otherPos == pos ? QLatin1Char('1') : QLatin1Char('0'))
                << "position " << otherPos;
    }
}

TEST(OptionString, SavingNothingTickedWritesOnlyTheRetiredPositions) {
    const QString text = optionText(Options{});
    ASSERT_EQ(text.size(), 51);
    QString expected(51, QLatin1Char('0'));
    // These twelve positions are '1' even with every flag off. Position 39 and positions 46 to 51
    // are neither live nor in this list, and stay '0'.
    for (int p : {3, 11, 13, 14, 21, 27, 28, 29, 31, 33, 34, 37}) expected[p - 1] = QLatin1Char('1');
    EXPECT_EQ(text, expected);
}

class OptionRow : public BackofficeTest {};

TEST_F(OptionRow, SaveStoresTheTextAndTheNextLoginReadsIt) {
    MainState s;
    Options boxes;
    boxes.OptTrayIcon = true;
    boxes.OptHideBatch = true;
    // Ticked to show both halves of position 32: the stored text carries it, while the load below
    // leaves the flag off.
    boxes.OptStartMaximised = true;
    Savesysformset(db(), s, boxes);
    const QString stored = Settings::read(db(), "系统设置");
    // The settings row and the copy in the state must be the same text after a save.
    EXPECT_EQ(stored, s.OptionString);
    EXPECT_EQ(stored.size(), 51);
    Options o;
    Loadsysformset(stored, o);
    EXPECT_TRUE(o.OptTrayIcon);
    EXPECT_TRUE(o.OptHideBatch);
    EXPECT_FALSE(o.OptAutoPrint);
    EXPECT_FALSE(o.OptStartMaximised);  // set by the login from position 32
    EXPECT_TRUE(optionAt(stored, 32));
}
