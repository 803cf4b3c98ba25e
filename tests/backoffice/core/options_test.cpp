#include <gtest/gtest.h>

#include "backoffice/core/options.h"
#include "backoffice_fixture.h"

TEST(OptionString, DefaultShortAndOddCharactersReadAsOff) {
    for (const QString& text : {QString(50, QLatin1Char('0')), QStringLiteral("1"), QString(45, QLatin1Char('2')), QString()}) {
        Options o;
        o.OptDailyDocNumbers = true;  // cleared by the load unless position 1 is "1"
        Loadsysformset(text, o);
        for (const OptionPosition& p : optionPositions())
            if (p.pos != 1 || text != QStringLiteral("1")) { EXPECT_FALSE(o.*(p.flag)) << p.pos << " " << text.toStdString(); }
    }
}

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
        EXPECT_EQ(optionText(back).at(p.pos - 1), p.pos == 32 ? QLatin1Char('0') : QLatin1Char('1'));
    }
}

TEST(OptionString, SavingNothingTickedWritesOnlyTheRetiredPositions) {
    const QString text = optionText(Options{});
    ASSERT_EQ(text.size(), 51);
    QString expected(51, QLatin1Char('0'));
    for (int p : {3, 11, 13, 14, 21, 27, 28, 29, 31, 33, 34, 37}) expected[p - 1] = QLatin1Char('1');
    EXPECT_EQ(text, expected);
}

class OptionRow : public BackofficeTest {};

TEST_F(OptionRow, SaveStoresTheTextAndTheNextLoginReadsIt) {
    MainState s;
    Options boxes;
    boxes.OptTrayIcon = true;
    boxes.OptHideBatch = true;
    boxes.OptStartMaximised = true;
    Savesysformset(db(), s, boxes);
    const QString stored = Settings::read(db(), "系统设置");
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
