/*
 * Checks who may log in to the till, what a login leaves in the checkout's state and in 员工资料表, and
 * when the same user is refused a second login. Some tests go through the login form; others call
 * CashLogin::check with a CashState of their own, as a second program on the same database would.
 * That guard rests on the 上线时间 stamp: a login sets it, the heartbeat renews it and a normal exit
 * moves it back. Tests shift Clock instead of waiting.
 */
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/login.h"
#include "common/dbini.h"
#include "common/scramble.h"
#include "platform/clock.h"

using Cash::CheckoutForm;

TEST_F(CashTest, LoginListsOnlyUsersWhoMayLogInAndOpensTheCheckout) {
    addCashier(QStringLiteral("离职"), QStringLiteral("1"), QStringLiteral("09"), QString(100, QLatin1Char('1')), false);
    Cash::TLoginForm& l = Cash::LoginForm();
    ASSERT_TRUE(l.FormShow());
    QStringList listed;
    for (int i = 0; i < l.ComboBox1->count(); ++i) listed << l.ComboBox1->itemText(i);
    EXPECT_FALSE(listed.contains(QStringLiteral("离职")));
    EXPECT_TRUE(listed.contains(QStringLiteral("小王")));

    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    const CashState& s = CheckoutForm().state();
    EXPECT_EQ(s.CurrentUser, QStringLiteral("小王"));
    EXPECT_EQ(s.UserJobNumber, QStringLiteral("02"));
    // The state keeps the MD5 of the password, not its text.
    EXPECT_EQ(s.PasswordDigest, Md5Hex(QStringLiteral("123")));
    EXPECT_EQ(onlineTime(QStringLiteral("小王")), Clock::nowText());
    EXPECT_TRUE(CheckoutForm().isVisible());
    EXPECT_FALSE(l.isVisible());
    EXPECT_FALSE(CheckoutForm().grab().isNull());
}

// The four refusals give the same message, so it does not tell whether the name or the password
// was wrong.
TEST_F(CashTest, RefusedLoginsSayWhyAndWriteNothing) {
    addCashier(QStringLiteral("离职"), QStringLiteral("1"), QStringLiteral("09"), QString(100, QLatin1Char('1')), false);
    addCashier(QStringLiteral("Ann"), QStringLiteral("1"), QStringLiteral("03"));
    const struct {
        const char* name;
        const char* password;
    } cases[] = {
        {"小王", "124"},   // wrong password
        {"ann", "1"},      // another letter case
        {"离职", "1"},     // may not log in
        {"没有这个人", "1"},
    };
    for (const auto& c : cases) {
        msg->clear();
        EXPECT_FALSE(login(QString::fromUtf8(c.name), QString::fromUtf8(c.password))) << c.name;
        EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("密码或用户名错误！")}) << c.name;
        EXPECT_EQ(Cash::LoginForm().windowTitle(), QStringLiteral("姓名或密码错误！"));
        // The next case gets a new login form, so a window title left by this one cannot pass for
        // its own.
        destroyWindows();
    }
    // A stamp from a refused try would make the guard turn away the real user for the next 3
    // minutes.
    EXPECT_EQ(db().scalar("select count(*) from 员工资料表 where 上线时间 is not null").toInt(), 0);
}

TEST_F(CashTest, DoubleLoginGuardWithTheRunningProgramsHeartbeat) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    const Db& other = db();
    // A separate state, so the second login's check does not touch the one the first checkout
    // works with.
    CashState second;
    // The first program keeps stamping while it runs: a second login stays refused.
    for (int i = 0; i < 5; ++i) {
        Clock::advance(CashLogin::kHeartbeatSeconds);
        CheckoutForm().OnLineTimeTimer();
        Clock::advance(CashLogin::kHeartbeatSeconds - 1);
        EXPECT_EQ(CashLogin::check(other, second, QStringLiteral("小王"), QStringLiteral("123")),
                  CashLogin::Result::AlreadyOnline);
        // Back to the moment of the stamp, so each round moves the clock on by exactly one
        // heartbeat.
        Clock::advance(-(CashLogin::kHeartbeatSeconds - 1));
    }
    // A stamp in the future within 3 minutes blocks too (the difference is absolute).
    Clock::advance(-170);
    EXPECT_EQ(CashLogin::check(other, second, QStringLiteral("小王"), QStringLiteral("123")),
              CashLogin::Result::AlreadyOnline);
    // After a crash the user may log in once the stamp is 3 minutes old.
    Clock::advance(170 + 180);
    // -170 + 350 puts the clock exactly 180 seconds after the last stamp, and that is already
    // enough: only a smaller difference is refused.
    EXPECT_EQ(CashLogin::check(other, second, QStringLiteral("小王"), QStringLiteral("123")), CashLogin::Result::Ok);
}

TEST_F(CashTest, ANormalExitLetsTheUserLogInAgainAtOnce) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    const QString number = CheckoutForm().RzEdit1->text();
    ASSERT_FALSE(number.isEmpty());
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(CheckoutForm().close());  // the question was cancelled
    EXPECT_TRUE(msg->saw(QStringLiteral("确定退出收银台吗?")));
    // The till stays in use after the cancel, so its reserved number must still be there.
    EXPECT_TRUE(db().exists("select 1 from 销售记录表 where 单号=:n", {{"n", number}}));
    msg->answer(Msg::Answer::Ok);
    EXPECT_TRUE(CheckoutForm().close());
    // The unfilled reservation is gone and the stamp moved back a day.
    EXPECT_FALSE(db().exists("select 1 from 销售记录表 where 单号=:n", {{"n", number}}));
    // A day is far beyond the guard's 3 minutes, so the check below passes without moving the
    // clock.
    EXPECT_EQ(onlineTime(QStringLiteral("小王")), Clock::timeText(Clock::now().addDays(-1)));
    CashState again;
    EXPECT_EQ(CashLogin::check(db(), again, QStringLiteral("小王"), QStringLiteral("123")), CashLogin::Result::Ok);
}

TEST_F(CashTest, DirectLoginWithAWrongPasswordLeavesTheLoginOpen) {
    Cash::TLoginForm& l = Cash::LoginForm();
    ASSERT_TRUE(l.FormShow());
    l.show();
    l.doit(QStringLiteral("小王"), QStringLiteral("错"));
    EXPECT_FALSE(CheckoutForm().state().LoggedIn);
    EXPECT_TRUE(l.isVisible());
    EXPECT_TRUE(msg->saw(QStringLiteral("密码或用户名错误！")));
    // The same form takes a second try after the refused one.
    l.doit(QStringLiteral("小王"), QStringLiteral("123"));
    EXPECT_TRUE(CheckoutForm().state().LoggedIn);
}

TEST_F(CashTest, ClosingTheLoginEndsWithoutAQuestion) {
    Cash::TLoginForm& l = Cash::LoginForm();
    ASSERT_TRUE(l.FormShow());
    l.show();
    bool ended = false;
    // Connected before the close, since the signal comes while it runs. It is the checkout that
    // reports the end, although the login is the window being closed.
    QObject::connect(&CheckoutForm(), &Cash::Tform1::closed, [&ended] { ended = true; });
    l.close();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(msg->texts().isEmpty());
}

// The company name is stored enciphered, as the back office writes it; the login shows it plain.
TEST_F(CashTest, TheLoginShowsTheCompanyNameDeciphered) {
    const QString key = DbIni::value(DbIni::kBrandingKey);
    // The name is stored with a space at each end, and the label must show it without them.
    Settings::write(db(), QStringLiteral("OEM公司名称"), putstr(QStringLiteral(" 多瑞商行 "), key, 0x21));
    Cash::TLoginForm& l = Cash::LoginForm();
    ASSERT_TRUE(l.FormShow());
    EXPECT_EQ(l.Label1->text(), QStringLiteral("多瑞商行"));
    // The form was prepared by FormShow() but not shown, so isVisible() would be false either way;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(l.Label1->isHidden());
    destroyWindows();
    // Beside the other brand's program the line stays hidden.
    QFile marker(folder->file(QStringLiteral("Kestrum进销存系统.exe")));
    // Opening for writing creates the file, and empty is enough: its presence beside the data
    // decides, not its content.
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(Cash::LoginForm().FormShow());
    EXPECT_TRUE(Cash::LoginForm().Label1->isHidden());
}
