/*
 * Exercises the way from the login form to the main window, and checkLogin by itself where only
 * its result matters. Form tests call FormCreate, then FormShow, then a button handler, since
 * FormCreate can refuse the start and FormShow fills the fields and handles a pending update. The
 * tests share the user table, the settings rows and the program folder of the fixture, and the
 * online time in the user's row decides whether a second login is let in. Windows are destroyed
 * within a test wherever a new program start has to be imitated.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStatusBar>
#include <QLabel>
#include <gtest/gtest.h>

#include "backoffice/core/login.h"
#include "backoffice/core/logform.h"
#include "common/datafile.h"
#include "common/dbini.h"
#include "backoffice_fixture.h"
#include "testserver.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/secret.h"

class Login : public BackofficeTest {
protected:
    // The table name is put into the statement text, because SQL takes no bound parameter for a
    // table.
    int rows(const char* table) { return db().scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toInt(); }
    // Writes the time through Clock::timeText, so the row holds text in the format of the
    // program's clock.
    void setOnline(const QString& name, const QDateTime& t) {
        db().exec("update 员工资料表 set 上线时间=:t where 姓名=:n", {{"t", Clock::timeText(t)}, {"n", name}});
    }
};

TEST_F(Login, FirstUserWithDefaultPasswordReachesTheMainWindow) {
    // The key file is chosen before the form exists, so whatever the login protects or reads uses
    // the test's key.
    useTestKeyFile();
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    EXPECT_EQ(login.ComboBox1->currentText(), QStringLiteral("管理员"));
    EXPECT_TRUE(login.Label2->text().startsWith(QStringLiteral("单机")));
    login.Edit2->setText("594");
    login.FlatButton1Click();
    TForm1& f = Form1();
    ASSERT_TRUE(f.state().LoggedIn);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(f.statusDate->text(), QStringLiteral("今天是：2026-03-16  星期一"));
    // The lunar date follows from the fixed day: the lunar year began on 17 February 2026, and 27
    // days later, on 16 March, it is the 28th of the first month.
    EXPECT_EQ(f.RzStatusPane1->text(), QStringLiteral("农历一月廿八"));
    EXPECT_TRUE(f.statusWelcome->text().startsWith(QStringLiteral("欢迎 ")));
    EXPECT_TRUE(f.statusWelcome->text().endsWith(QStringLiteral(" 登陆本系统")));
    EXPECT_TRUE(f.statusWelcome->text().contains(QStringLiteral(" 管理员 ")));
    EXPECT_TRUE(f.statusLastLogin->text().startsWith(QStringLiteral("您上次登陆时间是：")));
    EXPECT_TRUE(f.JinHuoPanel1->isVisible());
    EXPECT_FALSE(f.SalesPanel1->isVisible());
    EXPECT_EQ(f.RzPanel4->text(), QStringLiteral(" 进货管理"));
    EXPECT_EQ(f.ListView1->count(), 6);
    EXPECT_EQ(db().scalar("select 操作 from 日志表 where 操作员='管理员'").toString(), QStringLiteral("登录系统"));
    // The login stamps the user's row with the clock's present time, which the guard against
    // double logins reads later.
    EXPECT_EQ(onlineTime("管理员"), QStringLiteral("2026-03-16 09:30:00"));
    EXPECT_EQ(Settings::read(db(), "记住密码"), QStringLiteral("否"));
    // A shop on a server names the server and its database where a file's name would stand.
    const bool server = db().isServer();
    const QString box = server ? DbIni::server().shown() : QStringLiteral("data/data.mdb");
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("小店 - %1 - ").arg(server ? box : QStringLiteral("data.mdb"))))
        << f.windowTitle().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder->file("data/data.ini")));
    const QStringList dataPath = Gbk::readLines(folder->file("data/DataPath.INI"));
    // The 14 lines are read by position: index 1 names the file or server in use, and index 13 the
    // database on the server, empty when a file is used.
    ASSERT_EQ(dataPath.size(), 14);
    EXPECT_EQ(dataPath[0], QStringLiteral("[数据库地址]"));
    EXPECT_EQ(dataPath[1], box);
    EXPECT_EQ(dataPath[13], server ? TestServer::database() : QString());
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join("|").toStdString();
}

TEST_F(Login, RefusalsShowTheirMessageAndChangeNothing) {
    addUser("小王", "123");
    addUser("停用", "123");
    // A user who may not log in gets the same message as a name that does not exist.
    db().exec("update 员工资料表 set 可登录=0 where 姓名='停用'");
    // The blank in 小 王 makes it another name, so it is unknown and not malformed. The words
    // selector and model are refused for letters inside them; for model these are del, as the test
    // with Delia and delia shows. The password is right in the malformed cases, so the name alone
    // refuses them.
    const struct {
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"小王", "124", "密码错误！"},
        {"小王", "", "密码错误！"},
        {"小 王", "123", "该用户不存在或者没有在人员管理里面选中[可登录]的选项。"},
        {"停用", "123", "该用户不存在或者没有在人员管理里面选中[可登录]的选项。"},
        {"小王'", "123", "姓名含有特殊符号，不能登录，请修改姓名。"},
        {"小\"王", "123", "姓名含有特殊符号，不能登录，请修改姓名。"},
        {"selector", "123", "姓名含有特殊符号，不能登录，请修改姓名。"},
        {"a*", "123", "姓名含有特殊符号，不能登录，请修改姓名。"},
        {"model", "123", "姓名含有特殊符号，不能登录，请修改姓名。"},
    };
    for (const auto& c : cases) {
        msg->clear();
        MainState s;
        // Remembering is asked for here, so that the check after the loop can show that a refused
        // login stores no password.
        EXPECT_EQ(checkLogin(db(), s, QString::fromUtf8(c.name), QString::fromUtf8(c.password), true) == LoginResult::Ok, false);
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_FALSE(s.LoggedIn);
    }
    // No refusal may leave a trace: no online time, no protected password and no row in the log.
    EXPECT_EQ(onlineTime("小王"), QString());
    EXPECT_NE(Settings::read(db(), "记住密码").left(3), QStringLiteral("v1:"));
    EXPECT_EQ(rows("日志表"), 0);
}

TEST_F(Login, AnOpenRefusalDoesNotHoldTheDatabase) {
    addUser("小王", "123");
    // A second connection to the same database plays the cash desk, because locks only show
    // between connections.
    auto cashDesk = secondConnection();
    // The cash desk waits for no one: a write lock held by the open box would fail its save.
    cashDesk->exec(cashDesk->isServer() ? "SET lock_timeout TO '100ms'" : "PRAGMA busy_timeout=0");
    int written = 0;
    // Runs while the message box is open. If the login still held a write lock, the insert would
    // fail and the counter would not rise.
    msg->setWhileOpen([&](const ScriptedMsg::Shown&) {
        Db::Transaction save(*cashDesk);
        cashDesk->exec("insert into 日志表(操作员,操作,时间) values('收银','销售','2026-03-16 09:30:00')");
        save.commit();
        ++written;
    });
    MainState s;
    for (const char* name : {"小王", "没有这个人"}) EXPECT_NE(checkLogin(db(), s, QString::fromUtf8(name), "999", false), LoginResult::Ok);
    // A wrong password and an unknown name each open one box, so two saves must have gone through.
    EXPECT_EQ(written, 2);
}

TEST_F(Login, NameCheckIsCaseSensitiveOnDel) {
    // Both users exist with the same password, so only the capital letter decides between them.
    addUser("Delia", "1");
    addUser("delia", "1");
    MainState s;
    EXPECT_EQ(checkLogin(db(), s, "Delia", "1", false), LoginResult::Ok);
    EXPECT_EQ(checkLogin(db(), s, "delia", "1", false), LoginResult::BadName);
}

TEST_F(Login, NameMustMatchInCase) {
    addUser("Anna", "1");
    MainState s;
    // The password is the right one for Anna, yet the other spelling is answered as a wrong
    // password and not as an unknown user.
    EXPECT_EQ(checkLogin(db(), s, "anna", "1", false), LoginResult::WrongPassword);
    EXPECT_EQ(checkLogin(db(), s, "Anna", "1", false), LoginResult::Ok);
}

TEST_F(Login, DoubleLoginGuardOfThreeWholeMinutes) {
    addUser("小王", "1");
    // The guard counts whole minutes: 179 seconds are 2 and block, 180 are 3 and let the login
    // pass. Negative values put the online time in the future, and the distance counts the same
    // way, so 2 minutes ahead block and 3 do not. A full day must pass too, so minutes within the
    // day or hour are not enough.
    const struct {
        qint64 secondsAgo;
        LoginResult expected;
    } cases[] = {{179, LoginResult::AlreadyOnline}, {180, LoginResult::Ok}, {-120, LoginResult::AlreadyOnline},
                 {-180, LoginResult::Ok}, {86400, LoginResult::Ok}};
    for (const auto& c : cases) {
        // Set again for each case, so no result depends on a login that an earlier case let
        // through.
        setOnline("小王", Clock::now().addSecs(-c.secondsAgo));
        msg->clear();
        MainState s;
        EXPECT_EQ(checkLogin(db(), s, "小王", "1", false), c.expected) << c.secondsAgo;
        if (c.expected == LoginResult::AlreadyOnline) {
            EXPECT_TRUE(msg->saw("该用户已登录，不能重复登录，如是意外关闭，请等待3分钟再登录。"));
        }
    }
}

TEST_F(Login, ClosingTheMainWindowFreesTheUserForANewLogin) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    const QString last = Form1().state().LastOnlineTime;
    Form1().close();
    // Closing puts the online time back by one day, from 09:30 on 16 March to 09:30 on 15 March.
    // That lies far outside the three minutes, so the same user can return at once.
    EXPECT_EQ(onlineTime("管理员"), QStringLiteral("2026-03-15 09:30:00"));
    destroyWindows();
    ASSERT_TRUE(loginAs("管理员", "594"));
    // The time moved back by the close is also what the next login reports as the last one.
    EXPECT_EQ(Form1().state().LastOnlineTime, QStringLiteral("2026-03-15 09:30:00"));
    // Without the close a second login within 3 minutes is refused.
    destroyWindows();
    // The login just before stamped the row and no close followed. One minute is less than three,
    // so the guard holds.
    Clock::advance(60);
    EXPECT_FALSE(loginAs("管理员", "594"));
    EXPECT_TRUE(msg->saw("该用户已登录，不能重复登录，如是意外关闭，请等待3分钟再登录。"));
    // The title set during the check stays after a refusal.
    EXPECT_EQ(LoginForm().windowTitle(), QStringLiteral("验证中,请稍候"));
}

TEST_F(Login, LoginFieldsComeFromTheUserRow) {
    addUser("小王", "abc", QString(100, '1'), "二店");
    // The online time is two weeks old, so the guard lets this login pass and the value can be
    // seen as the last login.
    db().exec("update 员工资料表 set 工号='7', 职位='店长', 提成率=0.05, 上线时间='2026-03-01 08:00:00' where 姓名='小王'");
    ASSERT_TRUE(loginAs("小王", "abc"));
    const MainState& s = Form1().state();
    EXPECT_EQ(s.CurrentUser, QStringLiteral("小王"));
    EXPECT_EQ(s.CurrentPassword, QStringLiteral("abc"));
    EXPECT_EQ(s.UserDepartment, QStringLiteral("二店"));
    EXPECT_EQ(s.UserJobNumber, QStringLiteral("7"));
    EXPECT_EQ(s.UserPosition, QStringLiteral("店长"));
    // The state keeps the time found in the row before the login wrote its own.
    EXPECT_EQ(s.LastOnlineTime, QStringLiteral("2026-03-01 08:00:00"));
    // Department, name and position are joined with single blanks.
    EXPECT_EQ(Form1().statusWelcome->text(), QStringLiteral("欢迎 二店 小王 店长 登陆本系统"));
    EXPECT_EQ(Form1().statusLastLogin->text(), QStringLiteral("您上次登陆时间是：2026-03-01 08:00:00"));
    EXPECT_EQ(s.salesmen.text, QStringLiteral("小王"));
}

TEST_F(Login, RememberedPasswordIsStoredProtectedOnly) {
    ASSERT_TRUE(loginAs("管理员", "594", true));
    const QString stored = Settings::read(db(), "记住密码");
    // The v1: mark tells a protected value from one stored as plain text.
    EXPECT_TRUE(stored.startsWith("v1:"));
    EXPECT_FALSE(stored.contains("594"));
    // Skips the three characters of the mark and decodes the rest, so a password that was merely
    // base64-encoded would be found.
    EXPECT_FALSE(QByteArray::fromBase64(stored.mid(3).toLatin1()).contains("594"));
    EXPECT_EQ(Secret::unprotect(stored).value_or(""), QStringLiteral("594"));
    // Neither the group nor others may read the key file.
    EXPECT_EQ(QFileInfo(Secret::keyFile()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    Form1().close();
    destroyWindows();
    // The next start offers it.
    TLoginForm& login = LoginForm();
    // The earlier form is destroyed, so the password in the field can only come from the stored
    // row.
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("594"));
    EXPECT_TRUE(login.RzCheckBox15->isChecked());
}

TEST_F(Login, OldClearValueIsOfferedOnceAndReplaced) {
    useTestKeyFile();
    // A value without the v1: mark is taken as the password itself.
    Settings::write(db(), "记住密码", "594");
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("594"));
    // The form remembers that it offered a plain value, and the login that follows replaces the
    // row with a protected one.
    EXPECT_TRUE(login.offeredClearPassword());
    login.FlatButton1Click();
    ASSERT_TRUE(Form1().state().LoggedIn);
    EXPECT_TRUE(Settings::read(db(), "记住密码").startsWith("v1:"));
}

TEST_F(Login, ForeignProtectedValueOffersNothing) {
    useTestKeyFile();
    // The value bears the mark but was not produced with the test's key. The field must stay empty
    // and not show the stored text.
    Settings::write(db(), "记住密码", "v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    EXPECT_EQ(login.Edit2->text(), QString());
}

TEST_F(Login, ClockBefore2013EndsTheProgram) {
    Clock::setNow(QDateTime(QDate(2012, 12, 31), QTime(23, 0)));
    // FormCreate reports the refusal by returning false; one hour before 2013 is still too early.
    EXPECT_FALSE(LoginForm().FormCreate());
    EXPECT_TRUE(msg->saw("电脑时间不正确，请双击屏幕右下角的时间处更改后再打开软件。"));
}

TEST_F(Login, BrandingIsDecipheredAndDefaultsWithoutACompany) {
    // No branding rows are stored yet, so the label shows the built-in name.
    EXPECT_TRUE(LoginForm().FormCreate());
    EXPECT_EQ(LoginForm().RzLabel1->text(), QStringLiteral("Ambrel商铺进销存系统"));
    // The form must be built again, as the label was already filled for the first one.
    destroyWindows();
    const QString key = DbIni::value(DbIni::kBrandingKey);
    // Each text gets a seed of its own. The seed travels as the first two hex digits of the
    // result, so the reader needs only the key.
    Settings::write(db(), "OEM软件名称", putstr("Dorrisk 进销存", key, 0x5A));
    Settings::write(db(), "OEM公司名称", putstr("多瑞公司", key, 0x21));
    Settings::write(db(), "OEM公司网址", putstr("about:bank", key, 0x10));
    ASSERT_TRUE(LoginForm().FormCreate());
    EXPECT_EQ(LoginForm().RzLabel1->text(), QStringLiteral("Dorrisk 进销存"));
    EXPECT_EQ(Form1().state().OemCompanyName, QStringLiteral("多瑞公司"));
    EXPECT_EQ(Form1().state().OemWebAddress, QStringLiteral("about:bank"));
}

TEST(Getstr, DeciphersPairsWithARunningSeed) {
    EXPECT_EQ(getstr("", "K"), QString());
    // Three characters hold a seed and half a pair, which gives an empty text and no partial one.
    EXPECT_EQ(getstr("ABC", "K"), QString());
    // seed 0x10, pair 0x71: 0x71 ^ 'A'(0x41) = 0x30, above the seed: 0x30 - 0x10 = 0x20 (blank)
    EXPECT_EQ(getstr("1071", "A"), QStringLiteral(" "));
    // at or below the seed the byte wraps: seed 0xF0, 0x73 ^ 'A' = 0x32, 0x32 + 255 - 0xF0 = 0x41
    EXPECT_EQ(getstr("F073", "A"), QStringLiteral("A"));
    // The seeds take in the lowest value, a middle one and one near the top of a byte, so both the
    // plain subtraction and the wrap come up. The Chinese text adds characters of more than one
    // byte.
    for (const char* text : {"qoplivensk", "Ambrel商铺进销存系统", "about:bank"})
        for (int seed : {0, 0x37, 0xFE})
            EXPECT_EQ(getstr(putstr(QString::fromUtf8(text), "Qv7Lm2Xr9Tk4", seed), "Qv7Lm2Xr9Tk4"), QString::fromUtf8(text));
}

TEST_F(Login, UpdateMarkerIsHandledAtShow) {
    // This marker file tells the form that an update was unpacked. It is removed once handled, so
    // the next show does not repeat the work.
    folder->write("data/UpdateOK.ini", "x");
    folder->write("update/update_list.txt", "x");
    // Old and new updater are both three bytes long here, so the replacement does not rest on
    // size.
    folder->write("update/Renwold", "new");
    folder->write("Renwold", "old");
    folder->write("update/会员充值凭证.fr3", "new");
    // A report file the shop already has must win over the one in the update folder, since it may
    // have been edited.
    folder->write("data/会员充值凭证.fr3", "mine");
    folder->write("data/otherset.ini", Gbk::encode("2026-03-10\r\n"));
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/UpdateOK.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/update_list.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/Renwold")));
    QFile r(folder->file("Renwold"));
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("new"));
    QFile v(folder->file("data/会员充值凭证.fr3"));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("mine"));
    // Today's date is added below the existing line, which stays.
    EXPECT_EQ(Gbk::readLines(folder->file("data/otherset.ini")), (QStringList{"2026-03-10", "2026-03-16"}));
    EXPECT_EQ(Form1().state().DogTimerInterval, 5000);
}

TEST_F(Login, OthersetIsCreatedWhenMissingAfterAnUpdate) {
    folder->write("data/UpdateOK.ini", "x");
    LoginForm().FormCreate();
    LoginForm().FormShow();
    // With no file to extend, the first line is the day two days before the clock's, 14 March for
    // 16 March, and today follows.
    EXPECT_EQ(Gbk::readLines(folder->file("data/otherset.ini")), (QStringList{"2026-03-14", "2026-03-16"}));
    // The update folder is made as well when it does not exist.
    EXPECT_TRUE(QFileInfo(folder->file("update")).isDir());
}

TEST_F(Login, LargerUpdaterCopyReplacesTheCurrentOne) {
    // No marker is written here, so the size alone must bring the replacement: 700001 bytes
    // against 10.
    folder->write("update/Renwold", QByteArray(700001, 'n'));
    folder->write("Renwold", QByteArray(10, 'o'));
    LoginForm().FormCreate();
    LoginForm().FormShow();
    EXPECT_EQ(QFileInfo(folder->file("Renwold")).size(), 700001);
    // The waiting copy is gone afterwards, so the next show has nothing to replace.
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/Renwold")));
}

TEST_F(Login, ChoosingAnotherDataFileNeedsPasswordAndRight91) {
    // 90 ones, a zero and 9 ones make 100 characters. The zero has index 90, which is right 91
    // counted from one.
    addUser("小王", "1", QString(90, '1') + "0" + QString(9, '1'));
    useTestKeyFile();
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    login.ComboBox1->setEditText("小王");
    // The wrong password comes first: the password is checked before the right, so this user does
    // not yet hear about right 91.
    login.Edit2->setText("2");
    login.RzButtonEdit1ButtonClick();
    EXPECT_TRUE(msg->saw("密码错误！请输入正确密码再点击按钮更改套帐。"));
    login.Edit2->setText("1");
    login.RzButtonEdit1ButtonClick();
    EXPECT_TRUE(msg->saw("您没有91号权限!"));
    // After both refusals the field still names the database in use, and it cannot be typed into.
    EXPECT_EQ(login.RzButtonEdit1->text(), db().isServer() ? DbIni::server().shown() : QStringLiteral("data/data.mdb"));
    EXPECT_TRUE(login.RzButtonEdit1->isReadOnly());
}

TEST_F(Login, CancelledUpdaterCopySkipsTheRestOfTheShow) {
    folder->write("update/Renwold", QByteArray(700001, 'n'));
    folder->write("update/会员充值凭证.fr3", "<report/>");
    // A folder in the way makes every copy fail.
    QDir().mkpath(folder->file("Renwold/x"));
    // Lined up before the show, this answers the box about the failed copy.
    msg->answer(Msg::Answer::Cancel);
    ASSERT_TRUE(LoginForm().FormCreate());
    LoginForm().FormShow();
    EXPECT_TRUE(msg->saw("更新替换旧的[ Renwold ]文件失败，请检查是否退出了软件，再重试"));
    // The report is missing from the data folder and would otherwise be due, so its absence shows
    // that the show stopped at the cancelled copy.
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/会员充值凭证.fr3")));
}

TEST_F(Login, ChoosingADataFileWithoutADatabaseSaysSoAndKeepsRunning) {
    ASSERT_TRUE(LoginForm().FormCreate());
    // Closed only after FormCreate has succeeded, so the button meets a form that works and a
    // connection that is gone.
    Db::main().close();
    LoginForm().RzButtonEdit1ButtonClick();
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("数据库无法连接，不能更改套帐。")));
}

TEST_F(Login, AMissingDatabaseOfAnInstallationEndsTheProgramWithItsMessage) {
    SKIP_ON_SERVER("the missing data/data.mdb; a server that does not answer is ServerLogin's");
    // The connection must let go of the files before they are removed.
    Db::main().close();
    // The -wal and -shm files belong to SQLite's write-ahead log and go together with the
    // database.
    for (const char* f : {"data/data.mdb", "data/data.mdb-wal", "data/data.mdb-shm"}) QFile::remove(folder->file(f));
    // An existing installation must not be given a new empty database in place of the lost one, so
    // FormCreate fails.
    EXPECT_FALSE(LoginForm().FormCreate());
    EXPECT_TRUE(msg->saw("DATA文件夹里面的data.mdb文件不存在，请尝试手动Rewinna库，或者使用[Rewinna]程序"));
}

TEST_F(Login, ChoosingAFileOfAnotherProgramLeavesItAndTheCurrentOne) {
    useTestKeyFile();
    TLoginForm& login = LoginForm();
    ASSERT_TRUE(login.FormCreate());
    login.FormShow();
    login.Edit2->setText("594");
    const QString other = folder->file("data/other.mdb");
    // SQLite accepts a file of no bytes as a new database, so it has to be recognised before it is
    // opened; the size check below shows that nothing was written to it.
    folder->write("data/other.mdb", QByteArray());
    // Noted before the click, because the choice could change the connection that is asked.
    const bool server = db().isServer();
    if (server) msg->answer(Msg::Answer::Yes);  // leave the server for a file
    // The scripted answers must be ready before the click, as the handler asks for them while it
    // runs.
    msg->answerFile(other);
    login.RzButtonEdit1ButtonClick();
    ASSERT_EQ(msg->shown().size(), server ? 3 : 2);  // (the question,) the file chooser, then one box
    EXPECT_EQ(msg->lastText(), DataFile::message(DataFile::Problem::Empty, other));
    EXPECT_EQ(QFileInfo(other).size(), 0);
    EXPECT_EQ(login.RzButtonEdit1->text(), server ? DbIni::server().shown() : QStringLiteral("data/data.mdb"));
    // The refused choice must leave a working connection, and to the same database as before.
    EXPECT_TRUE(Db::main().isOpen());
    if (db().isServer()) EXPECT_TRUE(Db::main().isServer());
    else EXPECT_EQ(QFileInfo(Db::main().path()).fileName(), QStringLiteral("data.mdb"));
}

// Without a key (no folder for it, or a damaged key file) nothing is remembered: never the clear text.
TEST_F(Login, RememberedPasswordWithoutAKeyStoresNothing) {
    // Each case is a function that lays out its files when called and returns the key path to use.
    const std::vector<std::pair<const char*, std::function<QString()>>> cases = {
        {"no folder for the key",
         [this] {
             // A plain file takes the name of the folder, so the folder for the key cannot be
             // made.
             folder->write("keyhome", "a file where the key's folder would be");
             return folder->file("keyhome/secret.key");
         }},
        {"damaged key file",
         [this] {
             folder->write("keys/secret.key", "short");
             return folder->file("keys/secret.key");
         }},
    };
    for (const auto& [name, keyPath] : cases) {
        SCOPED_TRACE(name);
        // Stored first, so that anything written by the login would show as a change.
        Settings::write(db(), "记住密码", "否");
        Secret::setKeyFile(keyPath());
        MainState s;
        // The login itself must succeed: a missing key costs only the remembering.
        ASSERT_EQ(checkLogin(db(), s, "管理员", "594", true), LoginResult::Ok);
        const QString stored = Settings::read(db(), "记住密码");
        EXPECT_EQ(stored, QStringLiteral("否"));
        EXPECT_FALSE(stored.contains("594"));
        // Clears the online time, or the guard would refuse the same user in the next case.
        db().exec("update 员工资料表 set 上线时间=null");
    }
    // The key path is a static setting that would outlast this test.
    Secret::setKeyFile({});
}

// Placeholders a crashed program of the user left behind go at a login that passed the guard; a
// refused login (the user is online) and other users' placeholders leave them as they are.
TEST_F(Login, ALoginClearsOnlyThePlaceholdersACrashLeft) {
    addUser("小王", "1");
    // Neither row names a 运费, which leaves it null; that null marks a sale as a placeholder.
    db().exec("insert into 销售记录表(单号,日期,操作员) values('XS1000001','2026-03-15','小王'),('XS2000001','2026-03-15','小李')");
    // A 运费 of zero is a value, so this row counts as a saved sale.
    db().exec("insert into 销售记录表(单号,日期,操作员,运费) values('XS1000002','2026-03-15','小王',0)");
    // For transfers the null 件数 is the mark of a placeholder.
    db().exec("insert into 调拨表(单号,日期,操作员) values('DB1000001','2026-03-15','小王')");
    // Collects the placeholders of both tables ordered by number, so DB comes before XS in the
    // expected lists.
    const auto open = [this] {
        QStringList out;
        for (const QVariant& v : db().column("select 单号 from 销售记录表 where 运费 is null union all "
                                             "select 单号 from 调拨表 where 件数 is null order by 1"))
            out << v.toString();
        return out;
    };
    // One minute ago is within the three, so this login is refused and all three placeholders must
    // remain.
    setOnline("小王", Clock::now().addSecs(-60));
    MainState refused;
    EXPECT_EQ(checkLogin(db(), refused, "小王", "1", false), LoginResult::AlreadyOnline);
    EXPECT_EQ(open(), (QStringList{"DB1000001", "XS1000001", "XS2000001"}));

    // Ten minutes ago is past the guard.
    setOnline("小王", Clock::now().addSecs(-600));
    MainState s;
    EXPECT_EQ(checkLogin(db(), s, "小王", "1", false), LoginResult::Ok);
    // Both placeholders of 小王 are gone, from either table, while the one of 小李 remains.
    EXPECT_EQ(open(), QStringList{"XS2000001"});
    // Three sales were inserted and one placeholder removed, which leaves XS1000002 and XS2000001.
    EXPECT_EQ(rows("销售记录表"), 2);  // the saved one stays
}
