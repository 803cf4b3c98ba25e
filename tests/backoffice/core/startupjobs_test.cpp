/*
 * Runs the start-up jobs under a set clock with hooks that only record being called, then tests
 * the main window's timers by calling their handlers directly instead of waiting. The recorded
 * order of hooks shows which jobs ran and where a run ended. The 压缩数据库 setting and the record file
 * at othersetPath carry state from one start to the next, which is why several tests start more
 * than once. A shop on a server gets other expectations wherever data/data.mdb or its backup file
 * is concerned.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "backoffice/core/login.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/startupjobs.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "testserver.h"
#include "shop.h"
#include "common/heartbeat.h"
#include "common/settings.h"
#include "common/stock.h"
#include "platform/clock.h"
#include "platform/gbk.h"

// The start-up jobs against a fixed clock, with every step that leaves the program recorded.
class StartupJobsTest : public BackofficeTest {
protected:
    QStringList calls;  // what the hooks were asked to do, in order
    bool backupFails = false;
    bool toolPresent = true;

    // Plays one program start on the given day at 08:30 and returns its outcome. The clock is set
    // before the context is built, and each call gets a new context, so only the database, the
    // files and the members of this class last between two starts.
    StartupJobs::Outcome start(const QDate& day) {
        Clock::setNow(QDateTime(day, QTime(8, 30)));
        StartupJobs::Context c(db(), "管理员");
        c.backupFolder = folder->file("backup");
        c.versionLabel = "单机版";
        c.startUpdater = [this] { calls << "updater"; };
        c.backup = [this](bool dated, const QString& name) {
            // A dated backup is recorded with today's date, any other with the name it was given.
            // The call is noted before the result is decided, so a failed attempt appears in the
            // list too.
            calls << (dated ? QStringLiteral("backup:") + Clock::todayText() : QStringLiteral("backup:") + name);
            return !backupFails;
        };
        c.compactionToolExists = [this] { return toolPresent; };
        c.endCashDesk = [this] { calls << "end cash desk"; };
        c.startCompaction = [this] { calls << "compact"; };
        c.refreshSummary = [this] { calls << "summary"; };
        c.appendCaption = [this](const QString& t) { calls << "caption" + t; };
        return StartupJobs::run(c);
    }
    QString flag() { return Settings::read(db(), "压缩数据库"); }
    QStringList otherset() { return Gbk::readLines(StartupJobs::othersetPath()); }
    void SetUp() override {
        BackofficeTest::SetUp();
        Settings::write(db(), "压缩数据库", "否");
        // The first line is the day of the last daily backup and the second the update date shown
        // in the caption. With 2026-03-01 as the last backup, the days used below are all due for
        // one.
        Gbk::writeLines(StartupJobs::othersetPath(), {"2026-03-01", "2026-02-01", "1"});
    }
};

TEST_F(StartupJobsTest, FifteenthAnsweredNoStillBacksUpAndAsksAgainNextStart) {
    SKIP_ON_SERVER("the compaction of data/data.mdb; a shop on a server is not offered it");
    msg->answer(Msg::Answer::No);
    EXPECT_EQ(start(QDate(2026, 3, 15)), StartupJobs::Outcome::Done);
    // After a No the start goes on as on other days: caption, dated backup, summary.
    EXPECT_EQ(calls, (QStringList{"caption  本机更新时间:2026-02-01 单机版", "backup:2026-03-15", "summary"}));
    EXPECT_EQ(flag(), "否");
    EXPECT_TRUE(msg->lastText().startsWith("今天是15号，建议进行一次数据库压缩"));
    msg->clear();
    calls.clear();
    msg->answer(Msg::Answer::No);
    start(QDate(2026, 3, 15));
    // The flag is still 否, so the question returns, while the record file already holds the 15th
    // and keeps the daily backup from running twice.
    EXPECT_EQ(msg->shown().size(), 1);  // asked again
    EXPECT_FALSE(calls.contains("backup:2026-03-15"));  // one daily backup a day
}

TEST_F(StartupJobsTest, FifteenthAnsweredYesBacksUpEndsTheCashDeskAndCompacts) {
    SKIP_ON_SERVER("the compaction of data/data.mdb; a shop on a server is not offered it");
    msg->answer(Msg::Answer::Yes);
    EXPECT_EQ(start(QDate(2026, 3, 15)), StartupJobs::Outcome::Compacting);
    // The backup comes first, so that a copy exists before the cash desk is ended and the file is
    // compacted. Caption, daily backup and summary are absent because the run stops here with
    // Compacting.
    EXPECT_EQ(calls, (QStringList{"backup:自动备份", "end cash desk", "compact"}));
    EXPECT_EQ(flag(), "是");
    // Not offered again this month; the 16th to the 20th leave the flag, the 21st resets it.
    calls.clear();
    msg->clear();
    start(QDate(2026, 3, 15));
    EXPECT_TRUE(msg->shown().isEmpty());
    start(QDate(2026, 3, 20));
    EXPECT_EQ(flag(), "是");
    start(QDate(2026, 3, 21));
    EXPECT_EQ(flag(), "否");
}

TEST_F(StartupJobsTest, NoCompactionWithoutItsToolOrWithoutABackup) {
    SKIP_ON_SERVER("the compaction of data/data.mdb; a shop on a server is not offered it");
    toolPresent = false;
    msg->answer(Msg::Answer::Yes);
    // Without the tool a Yes has no effect: the start finishes normally and the flag stays 否, so
    // the month does not count as compacted.
    EXPECT_EQ(start(QDate(2026, 4, 15)), StartupJobs::Outcome::Done);
    EXPECT_EQ(flag(), "否");
    EXPECT_FALSE(calls.contains("compact"));
    EXPECT_EQ(msg->shown().size(), 1);  // the question only: the missing tool is not announced

    toolPresent = true;
    backupFails = true;
    calls.clear();
    msg->answer(Msg::Answer::Yes);
    // A failed backup stops the compaction before its next step, so the cash desk is not ended for
    // nothing and the flag stays unset.
    EXPECT_EQ(start(QDate(2026, 5, 15)), StartupJobs::Outcome::Done);
    EXPECT_EQ(flag(), "否");
    EXPECT_FALSE(calls.contains("compact"));
    EXPECT_FALSE(calls.contains("end cash desk"));
}

// The compaction tool works on data/data.mdb: a shop on a server is not asked, its cash desk and
// back office stay open, and the day's backup is made as on any other day.
TEST_F(StartupJobsTest, OnAServerTheFifteenthOffersNoCompaction) {
    // The counterpart of the skipped tests above: it runs only against a server. No answer is
    // prepared, since no question may appear.
    if (!db().isServer()) GTEST_SKIP() << "a shop on a server: the server run";
    EXPECT_EQ(start(QDate(2026, 3, 15)), StartupJobs::Outcome::Done);
    EXPECT_TRUE(msg->shown().isEmpty());
    EXPECT_EQ(calls, (QStringList{"caption  本机更新时间:2026-02-01 单机版", "backup:2026-03-15", "summary"}));
    EXPECT_EQ(flag(), "否");
}

TEST_F(StartupJobsTest, DailyBackupOncePerDayAndTheFileRecordsIt) {
    start(QDate(2026, 3, 16));
    EXPECT_TRUE(calls.contains("backup:2026-03-16"));
    // Only the first line moves to the new day; the update date and the third line are kept.
    EXPECT_EQ(otherset(), (QStringList{"2026-03-16", "2026-02-01", "1"}));
    calls.clear();
    start(QDate(2026, 3, 16));
    EXPECT_EQ(calls, (QStringList{"caption  本机更新时间:2026-02-01 单机版", "summary"}));
}

TEST_F(StartupJobsTest, TodaysCopyInTheBackupFolderCountsAsDone) {
    // On a server today's copy is the server's dump.
    folder->write(db().isServer() ? "backup/2026-03-16.dump" : "backup/2026-03-16.mdb", "x");
    start(QDate(2026, 3, 16));
    EXPECT_FALSE(calls.contains("backup:2026-03-16"));
}

TEST_F(StartupJobsTest, FailedBackupIsTriedAgainAtTheNextStart) {
    backupFails = true;
    start(QDate(2026, 3, 16));
    // The date is recorded only after a successful backup. Had the failed one been noted, the next
    // start on the same day would have skipped it.
    EXPECT_EQ(otherset().value(0), "2026-03-01");
    backupFails = false;
    calls.clear();
    start(QDate(2026, 3, 16));
    EXPECT_TRUE(calls.contains("backup:2026-03-16"));
}

TEST_F(StartupJobsTest, TheRecordFileMissingEmptyOrUnreadable) {
    QFile::remove(StartupJobs::othersetPath());
    start(QDate(2026, 3, 16));
    // Without the file there is no update date, so no caption is added; the backup runs and the
    // file is created with a text in place of the date.
    EXPECT_EQ(calls, (QStringList{"backup:2026-03-16", "summary"}));
    EXPECT_EQ(otherset(), (QStringList{"2026-03-16", "没进行过更新", "1"}));

    Gbk::writeLines(StartupJobs::othersetPath(), {});
    calls.clear();
    start(QDate(2026, 3, 17));
    // An empty file is not treated like a missing one: it is deleted and no backup is made in this
    // run. The next start then finds no file and takes the path above.
    EXPECT_EQ(calls, QStringList{"summary"});
    EXPECT_FALSE(QFileInfo::exists(StartupJobs::othersetPath()));

    // A first line that is not a date: no backup yet.
    Gbk::writeLines(StartupJobs::othersetPath(), {"上周", "2026-02-01"});
    calls.clear();
    start(QDate(2026, 3, 18));
    EXPECT_TRUE(calls.contains("backup:2026-03-18"));
    EXPECT_TRUE(calls.contains("summary"));
    // The unreadable first line is replaced by the day, the second is kept and the missing third
    // is filled in with 1.
    EXPECT_EQ(otherset(), (QStringList{"2026-03-18", "2026-02-01", "1"}));
}

TEST_F(StartupJobsTest, UpdaterOnlyWithItsOption) {
    start(QDate(2026, 3, 16));
    EXPECT_FALSE(calls.contains("updater"));
    // This context has only the updater hook. The start above has already made the day's backup,
    // so none is due in this run.
    StartupJobs::Context c(db(), "管理员");
    c.autoUpdate = true;
    c.startUpdater = [this] { calls << "updater"; };
    StartupJobs::run(c);
    EXPECT_TRUE(calls.contains("updater"));
}

TEST_F(StartupJobsTest, ClockInOnceWhileTheShiftIsOpen) {
    EXPECT_TRUE(StartupJobs::clockIn(db(), "管理员"));
    // An open shift blocks a second row for the same user only, which is why 小王 can still clock
    // in.
    EXPECT_FALSE(StartupJobs::clockIn(db(), "管理员"));
    EXPECT_TRUE(StartupJobs::clockIn(db(), "小王"));
    db().exec("update 上班表 set 下班时间='2026-03-16 18:00:00' where 操作员='管理员'");
    // Filling in the end time closes the shift, so clocking in again adds a second row and does
    // not reopen the first.
    EXPECT_TRUE(StartupJobs::clockIn(db(), "管理员"));
    EXPECT_EQ(db().scalar("select count(*) from 上班表 where 操作员='管理员'").toInt(), 2);
    EXPECT_EQ(db().scalar("select max(上班时间) from 上班表").toString(), "2026-03-16 09:30:00");
}

// The main window's own timers.
class MainTimersTest : public BackofficeTest {
protected:
    void TearDown() override {
        BackofficeTest::TearDown();
    }
};

TEST_F(MainTimersTest, ShowStartsTheTimersAndTheHeartbeatStaysInsideTheLoginGuard) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_TRUE(f.DogTimer->isActive());
    EXPECT_EQ(f.DogTimer->interval(), 120000);
    // A user counts as online for three minutes after the last stamp. Beating every 120000 ms
    // against a limit of 180000 leaves a minute for a late tick.
    EXPECT_LT(Heartbeat::kIntervalMs, 3 * 60 * 1000);

    // Two minutes later the heartbeat stamps the user; a second login is still refused.
    Clock::advance(120);
    f.DogTimerTimer();
    EXPECT_EQ(onlineTime("管理员"), Clock::nowText());
    // The stamp is now 119 seconds old, but the login lies 239 seconds back. Without the
    // heartbeat's stamp the three minutes would be over and the second login would be let in.
    Clock::advance(119);
    // A separate state stands for the second program, so the attempt does not touch the running
    // session.
    MainState other;
    EXPECT_EQ(checkLogin(db(), other, "管理员", "594", false), LoginResult::AlreadyOnline);
}

// Every half minute the stock changes saves left pending are folded into the kept stock.
TEST_F(MainTimersTest, FoldTimerFoldsPendingStockChanges) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    EXPECT_TRUE(f.FoldTimer->isActive());
    EXPECT_EQ(f.FoldTimer->interval(), 30000);
    Shop::product(db(), {.code = "K1", .name = "可乐"});
    Shop::opening(db(), {.code = "K1", .colour = {}, .size = {}, .barcode = {}, .batch = {}, .warehouse = "总店", .qty = 5});
    // On a server the triggers write the kept figures at once; nothing waits for the fold there.
    if (!db().isServer()) { ASSERT_TRUE(db().exists("select 1 from 当前库存变动")); }
    f.FoldTimerTimer();
    if (!db().isServer()) { EXPECT_FALSE(db().exists("select 1 from 当前库存变动")); }
    EXPECT_DOUBLE_EQ(db().scalar("select 期初数量 from 当前库存表 where 商品编号='K1'").toDouble(), 5);
    // The folded figure must equal what a recalculation from the documents gives, not just the 5
    // entered here.
    EXPECT_EQ(Stock::checkKept(db(), "x").differences, 0);
}

TEST_F(MainTimersTest, FirstHeartbeatAfterAnUpdateComesAfterFiveSeconds) {
    // The file has to exist before the login, because the heartbeat's first interval is chosen
    // when the main window appears.
    folder->write("data/UpdateOK.ini", "1");
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    EXPECT_EQ(f.DogTimer->interval(), 5000);
    f.DogTimerTimer();
    // The short interval holds for one beat; the handler itself puts back the usual two minutes.
    EXPECT_EQ(f.DogTimer->interval(), 120000);
}

TEST_F(MainTimersTest, FailingHeartbeatStopsAndSaysSoOnce) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    // Dropping the table makes the heartbeat's update fail. The timer must then stop, or the
    // message would come back at every beat.
    db().exec("drop table 员工资料表");
    msg->clear();
    f.DogTimerTimer();
    EXPECT_EQ(msg->texts(), QStringList{"更新数据出错2，请确认连接状态。"});
    EXPECT_FALSE(f.DogTimer->isActive());
}

TEST_F(MainTimersTest, StartupTickMakesTheDailyBackupIntoTheBackupFolder) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    f.Timer1Timer();
    // The start-up timer is needed once, so its handler stops it; otherwise the jobs would run
    // again at the next tick.
    EXPECT_FALSE(f.Timer1->isActive());
    // On a server the day's backup is the server's dump.
    EXPECT_TRUE(QFileInfo::exists(folder->file(db().isServer() ? "data/2026-03-16.dump" : "data/2026-03-16.mdb")));
    EXPECT_EQ(db().scalar("select count(*) from 上班表 where 操作员='管理员'").toInt(), 1);
}

TEST_F(MainTimersTest, RemindersOpenAtStartWhenAsked) {
    // The setting is a string with one character per option. After 35 zeros the 1 is the 36th
    // character, at index 35, and it alone is switched on. It is written before the login so that
    // the session starts with it.
    Settings::write(db(), "系统设置", QString(35, QLatin1Char('0')) + "1" + QString(15, QLatin1Char('0')));
    ASSERT_TRUE(loginAs("管理员", "594"));
    Form1().TixingTimerTimer();
    EXPECT_TRUE(TiXingorm().isVisible());
}

TEST_F(StartupJobsTest, KeptStockThatDriftedIsRebuiltAndLogged) {
    Shop::product(db(), {.code = "K1", .name = "可乐"});
    Shop::opening(db(), {.code = "K1", .colour = {}, .size = {}, .barcode = {}, .batch = {}, .warehouse = "总店", .qty = 5});
    // Something outside the programs changed the kept figure behind the triggers' back.
    Stock::foldPending(db());
    db().exec("update 当前库存表 set 期初数量=99");
    start(QDate(2026, 3, 16));
    // The start has recalculated the stock from the documents, so 99 gives way to 5, and the
    // correction leaves a log entry.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "K1"), 5);
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作 like '库存核对%'"));
}
