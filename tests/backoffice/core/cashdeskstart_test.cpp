// "收 银 台": the back office hands its user to the cash desk and closes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "backoffice/core/cashdeskstart.h"
#include "backoffice/core/commands.h"
#include "backoffice_fixture.h"
#include "../testtrigger.h"

namespace {

// The tests run the real command with a shell script in place of the cash desk, then look at three
// traces: the file the script writes, the log of online stamps and the rows of 销售记录表.
class CashDeskStartTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        ASSERT_TRUE(loginAs(QStringLiteral("管理员"), QStringLiteral("594")));
        // Every change of the online stamp, in order.
        db().exec("create table stamps(t TEXT)");
        // The trigger is added after the login, so whatever loginAs writes stays out of the log.
        // An empty table means that no sign-off touched the user since then.
        TestTrigger::after(db(), "stamp", "员工资料表", "UPDATE OF 上线时间", "insert into stamps values(new.上线时间)");
    }
    // A cash desk that writes down how it was started: its arguments and the line on its input.
    void fakeCashDesk() {
        // The script writes to its own path plus ".out", in the form count of arguments, first
        // argument, second argument, line read from the input. A start with doit and 管理员 and the
        // password 594 gives "2|doit|管理员|594".
        folder->write(QStringLiteral("收银台"), "#!/bin/sh\nread pw\necho \"$#|$1|$2|$pw\" > \"$0.out\"\n");
        QFile f(CashDeskStart::programPath());
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The script runs as a process of its own, so its file is polled for up to five seconds. The
    // shell creates the file before echo fills it, hence only text that ends in a newline counts
    // as complete. A timeout gives an empty array, which fails the comparison in the caller.
    QByteArray started() {
        const QString out = CashDeskStart::programPath() + QStringLiteral(".out");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QFile f(out);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray b = f.readAll();
                if (b.endsWith('\n')) return b.trimmed();
            }
            QThread::msleep(20);
        }
        return {};
    }
    QStringList stamps() {
        QStringList s;
        for (const QVariant& v : db().column("select t from stamps")) s << v.toString();
        return s;
    }
    // An open sales order reserves its number with a row whose 运费 is still null; this counts such
    // rows for all users.
    int placeholders() { return db().scalar("select count(*) from 销售记录表 where 运费 is null").toInt(); }
    QWidget* salesOrder() {
        EXPECT_TRUE(WindowRegistry::open(QStringLiteral("TSales_Dan")));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TSales_Dan")) return w;
        return nullptr;
    }
};

}  // namespace

TEST_F(CashDeskStartTest, NoLeavesEverythingAsItWas) {
    fakeCashDesk();
    QWidget* order = salesOrder();
    ASSERT_TRUE(order && order->isVisible());
    ASSERT_EQ(placeholders(), 1);
    msg->answer(Msg::Answer::No);
    Commands::run(QStringLiteral("FlatButton30Click"));
    EXPECT_TRUE(msg->saw(QStringLiteral("打开【收银台】需关闭后台，确定要打开【收银台】界面吗？")));
    EXPECT_TRUE(order->isVisible());
    EXPECT_TRUE(Form1().isVisible());
    EXPECT_TRUE(Form1().state().LoggedIn);
    EXPECT_EQ(placeholders(), 1);
    EXPECT_TRUE(stamps().isEmpty());
    // A script started by mistake needs a moment to write its file; checked at once, the absence
    // would prove little.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(CashDeskStart::programPath() + QStringLiteral(".out")));
}

TEST_F(CashDeskStartTest, StartsTheCashDeskForTheUserAndCloses) {
    fakeCashDesk();
    QWidget* order = salesOrder();
    ASSERT_TRUE(order);
    // The user's own older reservation goes too; another user's stays.
    db().exec("insert into 销售记录表(单号,日期,操作员) values('XS-other','2026-03-16','小李')");
    msg->answer(Msg::Answer::Yes);
    Commands::run(QStringLiteral("FlatButton30Click"));
    EXPECT_FALSE(order->isVisible());
    EXPECT_FALSE(Form1().isVisible());
    EXPECT_FALSE(Form1().DogTimer->isActive());
    EXPECT_FALSE(msg->saw(QStringLiteral("收银台程序文件不存在，请运行【Renwold】，可以通过更新来修复。")));
    // Two arguments, the password only on the input.
    EXPECT_EQ(started(), QByteArray("2|doit|管理员|594"));
    // Signed off once, before the start: the close does not move the stamp again.
    EXPECT_EQ(stamps(), QStringList{QStringLiteral("2026-03-15 09:30:00")});
    // Two reservations existed before the command, the order's own and the one inserted above.
    // None for 管理员 and a total of 1 together mean that just the other user's row is left.
    EXPECT_FALSE(db().exists("select 1 from 销售记录表 where 运费 is null and 操作员='管理员'"));
    EXPECT_EQ(placeholders(), 1);
}

TEST_F(CashDeskStartTest, AMissingProgramIsSaidAndTheBackOfficeStillCloses) {
    msg->answer(Msg::Answer::Yes);
    Commands::run(QStringLiteral("FlatButton30Click"));
    EXPECT_TRUE(msg->saw(QStringLiteral("收银台程序文件不存在，请运行【Renwold】，可以通过更新来修复。")));
    EXPECT_FALSE(Form1().isVisible());
    EXPECT_EQ(onlineTime(QStringLiteral("管理员")), QStringLiteral("2026-03-15 09:30:00"));
}

TEST_F(CashDeskStartTest, ASignOffThatFailsKeepsTheBackOffice) {
    fakeCashDesk();
    // From here on an update of 上线时间 fails, and with it the sign-off. The login in SetUp is
    // already done, so it isn't affected.
    TestTrigger::refuse(db(), "refuse", "员工资料表", "UPDATE OF 上线时间", "disk I/O error");
    msg->answer(Msg::Answer::Yes);
    Commands::run(QStringLiteral("FlatButton30Click"));
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("当前用户注销失败，收银台没有打开。"))) << msg->lastText().toStdString();
    EXPECT_TRUE(Form1().isVisible());
    EXPECT_TRUE(Form1().state().LoggedIn);
    EXPECT_TRUE(Form1().DogTimer->isActive());
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(CashDeskStart::programPath() + QStringLiteral(".out")));
}
