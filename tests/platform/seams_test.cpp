/*
 * Exercises the platform layer against the real file system, threads and child processes: clock,
 * secrets, program folder, GBK text, single-instance lock and program launching. Tests that need
 * files first create a ProgramFolder, which appDir() then reports as the program's own folder.
 * Clock and Secret are set through static calls that outlast a test, so the tests that set them
 * also put them back at the end.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "fixture.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/launcher.h"
#include "platform/secret.h"
#include "platform/singleinstance.h"

TEST(Clock, FixedTimeAndTextForms) {
    Clock::setNow(QDateTime(QDate(2026, 1, 5), QTime(8, 3, 9)));
    EXPECT_EQ(Clock::nowText(), QStringLiteral("2026-01-05 08:03:09"));
    EXPECT_EQ(Clock::todayText(), QStringLiteral("2026-01-05"));
    // The step is in seconds: 08:03:09 plus 60 gives 08:04:09.
    Clock::advance(60);
    EXPECT_EQ(Clock::nowText(), QStringLiteral("2026-01-05 08:04:09"));
    // After the reset now() follows the system clock again; two seconds of slack cover the time
    // between the two readings.
    Clock::reset();
    EXPECT_LE(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 2);
}

// A key that cannot be made or read protects nothing and says which file stood in the way.
TEST(Secret, WithoutAKeyNothingIsProtectedAndTheReasonNamesTheFile) {
    ProgramFolder f;
    // A plain file takes the name the key's folder would need, so the folder cannot be created.
    f.write("keyhome", "a file where the key's folder would be");
    f.write("keys/secret.key", "short");
    // Here the key path is itself a folder: it exists, but cannot be opened and read as a file.
    QDir().mkpath(f.file("dirkey/secret.key"));
    const struct {
        QString keyPath, why;
    } cases[] = {
        {f.file("keyhome/secret.key"), "无法建立密钥文件所在的文件夹：" + f.file("keyhome")},
        {f.file("keys/secret.key"), "密钥文件已损坏：" + f.file("keys/secret.key")},
        {f.file("dirkey/secret.key"), "密钥文件无法读取：" + f.file("dirkey/secret.key")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath.toStdString());
        Secret::setKeyFile(c.keyPath);
        QString why;
        EXPECT_EQ(Secret::protect("Gate#Pass9", &why), "");
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(Secret::protect("Gate#Pass9"), "");  // no place asked for the reason
    }
    // The damaged key is left for someone to look at, not replaced under secrets sealed with it.
    QFile damaged(f.file("keys/secret.key"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), "short");

    Secret::setKeyFile(f.file("good/secret.key"));
    // A preset text shows that success leaves the reason alone; an empty start could not tell
    // untouched from cleared.
    QString why = "untouched";
    const QString sealed = Secret::protect("Gate#Pass9", &why);
    EXPECT_TRUE(Secret::isProtected(sealed));
    EXPECT_EQ(why, "untouched");
    EXPECT_EQ(Secret::unprotect(sealed).value_or("<none>"), "Gate#Pass9");
    // Clears the process-wide key path, which would otherwise still point into this test's folder
    // when later tests run.
    Secret::setKeyFile({});
}

TEST(AppDir, OverriddenByTests) {
    ProgramFolder f;
    EXPECT_EQ(appDir(), QDir::cleanPath(f.path()));
    EXPECT_EQ(appPath("data/data.mdb"), QDir::cleanPath(f.path()) + "/data/data.mdb");
}

TEST(GbkText, EncodesAndRoundTripsFiles) {
    EXPECT_EQ(Gbk::encode(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    // Counts encoded bytes, not characters: two for the Chinese character plus one for the ASCII
    // letter.
    EXPECT_EQ(Gbk::byteLength(QStringLiteral("中a")), 3);
    ProgramFolder f;
    const QString p = f.file("data/t.ini");
    ASSERT_TRUE(Gbk::writeLines(p, {QStringLiteral("[数据库地址]"), QString(), QStringLiteral("x")}));
    QFile raw(p);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The first \r\n ends the empty middle line and the second ends x, so the last line is
    // terminated too. Reading back must still give three entries, not a fourth empty one.
    EXPECT_TRUE(raw.readAll().endsWith("\r\nx\r\n"));
    EXPECT_EQ(Gbk::readLines(p), (QStringList{QStringLiteral("[数据库地址]"), QString(), QStringLiteral("x")}));
}

TEST(SingleInstanceTest, SecondInstanceRefusedFirstUndisturbed) {
    ProgramFolder f;
    SingleInstance first(QStringLiteral("Storvane"));
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(SingleInstance::isRunning(QStringLiteral("Storvane")));
    // Locks are kept per name, so holding one says nothing about another.
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("收银台")));
    EXPECT_EQ(SingleInstance::lockPid(QStringLiteral("Storvane")), QCoreApplication::applicationPid());
    SingleInstance second(QStringLiteral("Storvane"));
    EXPECT_FALSE(second.acquire());
    // Both objects live in one process, and the refused attempt must not release the first one's
    // lock.
    EXPECT_TRUE(first.isHeld());
}

// A program killed right after making its lock file leaves it empty: that is no running program, and a
// new start takes the lock. A fresh empty file may be one being written, and is left alone.
TEST(SingleInstanceTest, AnEmptyLockFileOfAKilledRunIsNotARunningProgram) {
    ProgramFolder f;
    // QFile::open does not create missing folders, so the lock file's folder has to exist first.
    QDir().mkpath(f.file("data"));
    QFile empty(SingleInstance::lockPath(QStringLiteral("Storvane")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(SingleInstance::isRunning(QStringLiteral("Storvane")));
    // Append opens the file for setFileTime without recreating it. Only the age changes: the same
    // empty file counts as running when new and as abandoned when 60 seconds old.
    ASSERT_TRUE(empty.open(QIODevice::Append));
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    empty.close();
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("Storvane")));
    // WriteOnly creates or empties the file, so acquire() meets an old empty lock whatever the
    // isRunning() check did with it.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    empty.close();
    SingleInstance next(QStringLiteral("Storvane"));
    EXPECT_TRUE(next.acquire());
    EXPECT_EQ(SingleInstance::lockPid(QStringLiteral("Storvane")), QCoreApplication::applicationPid());
}

TEST(SingleInstanceTest, CloseRequestReachesTheRunningProgram) {
    ProgramFolder f;
    SingleInstance running(QStringLiteral("收银台"));
    ASSERT_TRUE(running.acquire());
    bool closed = false;
    QObject::connect(&running, &SingleInstance::closeRequested, [&] { closed = true; });
    // The request blocks until answered, so it comes from another thread, as from another program.
    std::atomic<bool> sent{false}, finished{false};
    std::thread client([&] {
        sent = SingleInstance::requestClose(QStringLiteral("收银台"), 3000);
        finished = true;
    });
    // This thread has to keep processing events while the client waits, or the running instance
    // could not answer. The 5-second limit outlasts the request's 3 seconds, so a failed request
    // ends as a failed check, not a hang.
    QElapsedTimer t;
    t.start();
    while (!finished && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    client.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(SingleInstance::requestClose(QStringLiteral("Renwold"), 200));  // not running
}

TEST(Launcher, StartsByAbsolutePathAndHandsInputOnStdin) {
    QTemporaryDir d;
    const QString out = d.filePath("out.txt");
    const QString script = d.filePath("prog.sh");
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // Joins the first argument and the line read from stdin, then writes them to the file named by
    // the second argument: doit and secret become doit:secret.
    s.write("#!/bin/sh\nread line\necho \"$1:$line\" > \"$2\"\n");
    // Closing flushes the script to disk, and Linux refuses to execute a file that is still open
    // for writing.
    s.close();
    s.setPermissions(s.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(startProgram(script, {QStringLiteral("doit"), out}, QByteArray("secret\n")));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(out) && t.elapsed() < 5000) QThread::msleep(20);
    // The shell creates the output file before echo fills it, so its existence alone does not mean
    // the text is there.
    QThread::msleep(50);
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll().trimmed(), QByteArray("doit:secret"));
    // Refusals: a program path that is not absolute, and a file: URL handed to the opener.
    EXPECT_FALSE(startProgram(QStringLiteral("relative/prog"), {}));
    EXPECT_FALSE(openUrlOrFolder(QStringLiteral("file:///etc/passwd")));
}
