#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/backup.h"
#include "fixture.h"
#include "testserver.h"

class BackupCopyTest : public DbTest {
protected:
    QStringList leftovers(const QString& dir) {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(".tmp");
    }
};

TEST_F(BackupCopyTest, CopyIsCompleteCheckedAndStandsAlone) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    db().exec("insert into 日志表(操作员,操作) values('a','b')");
    const QString target = folder->file("data/自动备份.mdb");
    folder->write("data/自动备份.mdb", "earlier backup");
    QString error;
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, &error)) << error.toStdString();
    // One file: no write-ahead log beside it is needed to read it.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(20);
    f.close();
    EXPECT_TRUE(head.startsWith("SQLite format 3"));
    EXPECT_EQ(int(head[18]), 1);  // rollback journal, not WAL
    Db copy("copy");
    ASSERT_TRUE(copy.open(target));
    EXPECT_EQ(copy.scalar("select count(*) from 日志表").toInt(), 1);
    EXPECT_EQ(copy.scalar("PRAGMA integrity_check").toString(), "ok");
    copy.close();
    EXPECT_TRUE(leftovers(folder->file("data")).isEmpty());
}

TEST_F(BackupCopyTest, FailureKeepsTheEarlierFileAndSaysWhy) {
    QString error;
    EXPECT_FALSE(Backup::verifiedCopy(db(), folder->file("missing/自动备份.mdb"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A target that cannot be replaced: the earlier one stays, no temporary file is left.
    const QString busy = folder->file("data/busy.mdb");
    const QString written = db().isServer() ? Backup::serverFile(busy) : busy;  // where the backup goes
    QDir().mkpath(written + "/inside");
    EXPECT_FALSE(Backup::verifiedCopy(db(), busy, &error));
    EXPECT_TRUE(QFileInfo(written + "/inside").isDir());
    EXPECT_TRUE(leftovers(folder->file("data")).isEmpty());
    Db closed("closed");
    EXPECT_FALSE(Backup::verifiedCopy(closed, folder->file("data/x.mdb"), &error));
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/x.mdb")));
}

// A timer may start the daily backup while a batch command of the same program holds its write
// open: the copy cannot go on until that write ends, so it gives up at once instead of hanging.
TEST_F(BackupCopyTest, AWriteOpenOnTheSameConnectionFailsTheCopyInsteadOfHanging) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    const QString target = folder->file("data/自动备份.mdb");
    folder->write("data/自动备份.mdb", "earlier backup");
    Db::Transaction t(db());
    db().exec("insert into 日志表(操作员,操作) values('a','b')");
    QString error;
    EXPECT_FALSE(Backup::verifiedCopy(db(), target, &error));
    EXPECT_EQ(error, QStringLiteral("备份失败：数据库正忙，请稍后再备份，原有的备份文件未被改动。"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier backup"));
    EXPECT_TRUE(leftovers(folder->file("data")).isEmpty());
}
