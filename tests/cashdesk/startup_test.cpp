/*
 * Tests what the till does between login and its first sale: clocking in, taking a document
 * number, reading settings and data.ini, and turning option and rights strings into flags.
 * Settings, files and rows have to be in place before login, since the start reads them then.
 * Later tests skip the login and fill a bare CashState, because unpackOptions and hasRight work on
 * its strings alone.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "cash_fixture.h"
#include "cashdesk/startup.h"
#include "platform/clock.h"

using Cash::CheckoutForm;

TEST_F(CashTest, StartupClocksInReservesTheNumberAndSetsTheCaption) {
    Settings::write(db(), QStringLiteral("单号长度"), QStringLiteral("6"));
    // Starts with every option off, so that the daily numbering set next is the single one on.
    QString options(50, QLatin1Char('0'));
    options[0] = QLatin1Char('1');  // daily numbers
    Settings::write(db(), QStringLiteral("系统设置"), options);
    Settings::write(db(), QStringLiteral("单位名称"), QStringLiteral("小店"));
    // The date supplies the 261215 inside the document number.
    Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    // Two sales of the day by another cashier, XS01261215000001 and XS01261215000002.
    for (int i = 0; i < 2; ++i)
        db().exec("insert into 销售记录表(单号,日期,操作员,运费) values(:n,'2026-12-15','别人',0)",
                  {{"n", QStringLiteral("XS0126121500000%1").arg(i + 1)}});
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& f = CheckoutForm();
    // The running number goes on to 3 although the earlier ones begin with XS01 and this one with
    // XS02. The 单号长度 of 6 pads it to 000003.
    EXPECT_EQ(f.RzEdit1->text(), QStringLiteral("XS02261215000003"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("收银台 发货仓库为：总店 付款方式为：现金"));
    EXPECT_EQ(f.RzLabel42->text(), QStringLiteral("小店"));
    EXPECT_EQ(f.FlatComboBox1->currentText(), QStringLiteral("收银台"));
    EXPECT_EQ(f.Label12->text(), QStringLiteral("临时客户"));
    EXPECT_EQ(f.FlatEdit1->text(), QStringLiteral("0"));
    EXPECT_EQ(db().scalar("select count(*) from 上班表 where 操作员='小王' and 下班时间 is null").toInt(), 1);
    // An ordinary start must not show a message; if one appears, its text is printed.
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('|').toStdString();
}

TEST_F(CashTest, AnOpenShiftIsKeptAcrossStarts) {
    db().exec("insert into 上班表(上班时间,操作员) values('2026-03-16 07:00:00','小王')");
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    // The shift keeps the start of the row found in the table; the count below shows that no
    // second row was added.
    EXPECT_EQ(CheckoutForm().state().ShiftStart, QStringLiteral("2026-03-16 07:00:00"));
    EXPECT_EQ(db().scalar("select count(*) from 上班表").toInt(), 1);
}

TEST_F(CashTest, AnUnfinishedUpdateEndsTheStartWithItsMessage) {
    folder->write(QStringLiteral("data/UpdateOK.ini"), "1");
    bool ended = false;
    // Connected before the login, because the window closes while that call is running.
    QObject::connect(&CheckoutForm(), &Cash::Tform1::closed, [&ended] { ended = true; });
    login(QStringLiteral("小王"), QStringLiteral("123"));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(msg->saw(QStringLiteral("上次更新后，有操作未完成，请先打开软件后台主程序，软件会弹出更新内容提示的。")));
    // This end is forced, so the cashier is not asked whether to leave.
    EXPECT_FALSE(msg->saw(QStringLiteral("确定退出收银台吗?")));
}

TEST_F(CashTest, AMissingDataIniAsksBeforeItEnds) {
    QFile::remove(folder->file(QStringLiteral("data/data.ini")));
    // Answers the exit question, which this case does ask, unlike the unfinished update above.
    msg->answer(Msg::Answer::Ok);
    login(QStringLiteral("小王"), QStringLiteral("123"));
    EXPECT_TRUE(msg->saw(QStringLiteral("请先打开进销存系统，有更新调整未完成。")));
    EXPECT_TRUE(msg->saw(QStringLiteral("确定退出收银台吗?")));
}

TEST_F(CashTest, BadNumbersFallBackWithAMessage) {
    // Entry 57 is text where a number belongs and falls back to 0, while 59 is a good number and
    // must still arrive as 120.
    writeDataIni({{47, QStringLiteral("现金")}, {57, QStringLiteral("左边")}, {59, QStringLiteral("120")}});
    Settings::write(db(), QStringLiteral("会员积分比率"), QStringLiteral("一"));
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    const CashState& s = CheckoutForm().state();
    EXPECT_EQ(s.PickerLeft, 0);
    EXPECT_EQ(s.PickerTop, 120);
    EXPECT_EQ(s.MemberPointsRate, 0);
    // One message for entry 57 and one for the points rate; the good 120 adds none.
    EXPECT_EQ(msg->texts().size(), 2) << msg->texts().join('|').toStdString();
}

TEST_F(CashTest, EachOptionPositionSetsItsOwnFlag) {
    // Pairs a position, counted from 1, with the CashState member it drives. A new option needs a
    // row here, or a position that also sets it goes unnoticed.
    const struct {
        int position;
        bool CashState::*flag;
    } table[] = {
        {1, &CashState::OptDailyDocNumbers}, {4, &CashState::OptHideZeroStock}, {5, &CashState::OptBarcodeQtyMode},
        {7, &CashState::OptSpecialPriceTiers}, {8, &CashState::OptPosEditPrices}, {9, &CashState::OptPosColumnArrows},
        {10, &CashState::OptBarcodeTruncate8}, {12, &CashState::OptQtyWarning}, {16, &CashState::OptDrawerAfterReceipt},
        {18, &CashState::OptAutoPrint}, {19, &CashState::OptDefaultPrinter}, {20, &CashState::OptPosNoPrinting},
        {22, &CashState::OptLastDealPrice}, {30, &CashState::OptPosPriceTiers}, {32, &CashState::OptMaximised},
        {35, &CashState::OptRoundTotal}, {38, &CashState::OptNoLossWarning}, {40, &CashState::OptAskPrinter},
        {41, &CashState::OptFourDecimals}, {42, &CashState::OptBatchCost}, {43, &CashState::OptHideColourSize},
        {44, &CashState::OptHideBatch}, {45, &CashState::OptPosHideProductPanel},
    };
    for (const auto& t : table) {
        CashState s;
        s.OptionString = QString(50, QLatin1Char('0'));
        // Position 32, for example, is index 31 of the string.
        s.OptionString[t.position - 1] = QLatin1Char('1');
        s.unpackOptions();
        int on = 0;
        // Counts the flags of the whole table, so a position that switches on a second flag gives
        // 2 and fails.
        for (const auto& u : table) on += (s.*u.flag) ? 1 : 0;
        EXPECT_TRUE(s.*t.flag) << t.position;
        EXPECT_EQ(on, 1) << t.position;
    }
    // Positions past the end of a short string read as off and must not be fetched from outside
    // it.
    CashState shortString;
    shortString.OptionString = QStringLiteral("1");
    shortString.unpackOptions();
    EXPECT_TRUE(shortString.OptDailyDocNumbers);
    EXPECT_FALSE(shortString.OptMaximised);
}

TEST_F(CashTest, PriceEditingRightTakesOnlyAOne) {
    // Right 40 is the 40th character. Three cases put a 0, an x or nothing there after 39 ones,
    // and none of them grants it.
    const struct {
        QString rights;
        bool edit;
    } cases[] = {{QString(100, QLatin1Char('1')), true},
                 {QString(39, QLatin1Char('1')) + QLatin1Char('0'), false},
                 {QString(39, QLatin1Char('1')) + QLatin1Char('x'), false},
                 {QString(39, QLatin1Char('1')), false}};
    for (const auto& c : cases) {
        CashState s;
        s.UserRights = c.rights;
        EXPECT_EQ(s.hasRight(40), c.edit) << c.rights.toStdString();
        // The strings all hold a 1 at position 26, so a bad or missing 40th character must not
        // cost the rights before it.
        EXPECT_TRUE(s.hasRight(26) || c.rights.size() < 26);
    }
}
