// Another computer that hangs or loses its network in the middle of a save: the shop's write lock
// it holds is freed within the bound of data/db.ini, and while the others wait they are told so.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

#include "common/datafile.h"
#include "common/dbini.h"
#include "common/docnumber.h"
#include "fixture.h"
#include "platform/appdir.h"
#include "staffwords.h"
#include "testserver.h"

namespace {

constexpr const char* kHolderFolder = "STORVANE_TEST_LOCK_HOLDER";
const QString kBusy = QStringLiteral("数据库正被其它电脑使用，请稍后再试。");

// Run by the tests below as a process of its own (skipped otherwise): another computer's program
// that opens the shop's database as every program does, starts a save and then stops answering.
TEST(LockHolderChild, TakesTheWriteLockAndGoesSilent) {
    if (qEnvironmentVariableIsEmpty(kHolderFolder)) GTEST_SKIP() << "started by the lock tests";
    setAppDir(qEnvironmentVariable(kHolderFolder));
    Db holder(QStringLiteral("holder"));
    QString error;
    ASSERT_TRUE(holder.open(DataFile::path(), &error)) << error.toStdString();
    Db::Transaction save(holder);
    holder.exec("UPDATE 缺省值设定表 SET 默认值=默认值");
    std::printf("LOCK-HELD\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(10));
}

class SilentHolderTest : public DbTest {
protected:
    void SetUp() override {
        if (!TestServer::active()) GTEST_SKIP() << "the server run";
        DbTest::SetUp();
    }
    void TearDown() override {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();  // SIGKILL ends a stopped process too
            holder.waitForFinished(10000);
        }
        DbTest::TearDown();
    }
    // Starts the other computer's program; returns once its save holds the lock, then freezes it.
    void startFrozenHolder() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHolderFolder), folder->path());
        holder.setProcessEnvironment(env);
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=LockHolderChild.TakesTheWriteLockAndGoesSilent")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("LOCK-HELD") && t.elapsed() < 30000 && holder.state() != QProcess::NotRunning) {
            holder.waitForReadyRead(500);
            out += holder.readAll();
        }
        ASSERT_TRUE(out.contains("LOCK-HELD")) << out.toStdString();
        ::kill(pid_t(holder.processId()), SIGSTOP);
    }
    QProcess holder;
};

// The frozen program's session is ended by the server after the bound, and the shop saves again:
// the waiting save gets the lock instead of giving up after its own wait.
TEST_F(SilentHolderTest, ASessionGoneSilentInASaveLosesTheLockWithinTheBound) {
    DbIni::setValue(DbIni::kIdleInTransactionSeconds, QStringLiteral("2"));
    startFrozenHolder();
    QElapsedTimer waited;
    waited.start();
    EXPECT_NO_THROW({
        Db::Transaction save(db());
        db().exec("UPDATE 缺省值设定表 SET 默认值=默认值");
        save.commit();
    });
    EXPECT_LT(waited.elapsed(), 15000);
}

// While the lock is held the others are told so in the system's words: a start that would update
// the layout says only that another computer is using the database, and a number reservation that
// ran out of patience says the same instead of nothing.
TEST_F(SilentHolderTest, WaitingForAnotherComputerIsSaid) {
    startFrozenHolder();
    DbIni::setValue(DbIni::kLockWaitSeconds, QStringLiteral("1"));
    Db::main().close();
    msg->clear();
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), DataFile::path(), false));
    EXPECT_EQ(msg->texts(), QStringList{kBusy});

    Db other(QStringLiteral("other"));
    ASSERT_TRUE(other.open(DataFile::path()));
    msg->clear();
    EXPECT_EQ(Makenewdanhao(other, QStringLiteral("销售记录表"), QDate(2026, 3, 16), QStringLiteral("运费"),
                            QStringLiteral("日期"), {QStringLiteral("管理员"), QStringLiteral("1"), false, 6}),
              std::nullopt);
    EXPECT_EQ(msg->texts(), QStringList{kBusy});
}

// The file's own lock wait keeps its words: the other program is on this computer.
TEST(LockWaitWords, TheServersWaitNamesAnotherComputerTheFilesAnotherProgram) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ERROR:  canceling statement due to lock timeout", "数据库正被其它电脑使用，请稍后再试。"},
        {"database is locked", "数据库正被其它程序使用，请稍后再试。"},
        {"ERROR:  deadlock detected", "数据库正被其它程序使用，请稍后再试。"},
    };
    for (const auto& [engine, words] : cases) {
        const DbError e(QString::fromUtf8(engine), QStringLiteral("SELECT 1"));
        EXPECT_EQ(e.message().section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(words)) << engine;
    }
    // A wait for another computer is all staff read; other errors keep the technician's line.
    EXPECT_EQ(DbError(QStringLiteral("ERROR:  canceling statement due to lock timeout"), {}).message(),
              QStringLiteral("数据库正被其它电脑使用，请稍后再试。"));
}
}  // namespace
