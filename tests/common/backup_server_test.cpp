// The backup of a database on the PostgreSQL server: the server's own dump into the backup folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "common/backup.h"
#include "common/dbini.h"
#include "fixture.h"
#include "testserver.h"

namespace {
// Backs up a live PostgreSQL database through Backup and inspects the dump that lands in the
// folder. Callers pass a name ending in .mdb, and the file written ends in .dump instead. The
// tests look at the folder listing and at the dump's contents, so a leftover file or a damaged
// earlier backup shows up.
class BackupServerTest : public DbTest {
protected:
    void SetUp() override {
        // The skip leaves SetUp before the base class has prepared anything; GoogleTest then omits
        // the test body but still calls TearDown.
        if (!TestServer::active()) GTEST_SKIP() << "the server run";
        DbTest::SetUp();
        // The backup does not create its folder: a missing one is reported as an error, as the
        // last test checks.
        QDir().mkpath(backups());
    }
    QString backups() const { return folder->file("backup"); }
    // Hidden files are listed too, so a temporary file left behind breaks the exact comparisons.
    QStringList files() const { return QDir(backups()).entryList(QDir::Files | QDir::Hidden); }
    // The rows of one table as the dump holds them (pg_restore writes them out as text).
    QString dumpedRows(const QString& dump, const QString& table) const {
        // Needs pg_restore on the path. If it cannot start, the text is empty and the checks for
        // contained rows fail.
        QProcess p;
        p.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table"), table,
                                               QStringLiteral("--file=-"), dump});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QByteArray bytes(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(BackupServerTest, TheDumpHoldsTheRowsAndReplacesTheEarlierOne) {
    db().exec("insert into 商品表(商品编号,品名) values('A1','铅笔')");
    QString error;
    ASSERT_TRUE(Backup::verifiedCopy(db(), backups() + "/手工.mdb", &error)) << error.toStdString();
    EXPECT_EQ(files(), QStringList{"手工.dump"});
    EXPECT_TRUE(dumpedRows(backups() + "/手工.dump", "商品表").contains("铅笔"));

    db().exec("insert into 商品表(商品编号,品名) values('A2','橡皮')");
    ASSERT_TRUE(Backup::verifiedCopy(db(), backups() + "/手工.mdb", &error)) << error.toStdString();
    EXPECT_EQ(files(), QStringList{"手工.dump"});
    const QString rows = dumpedRows(backups() + "/手工.dump", "商品表");
    EXPECT_TRUE(rows.contains("铅笔") && rows.contains("橡皮")) << rows.toStdString();
    EXPECT_EQ(db().scalar("select count(*) from 商品表").toInt(), 2);  // the live database as it was
}

TEST_F(BackupServerTest, AServerThatCannotBeReachedKeepsTheEarlierDump) {
    ASSERT_TRUE(Backup::verifiedCopy(db(), backups() + "/自动备份.mdb", nullptr));
    const QByteArray before = bytes(backups() + "/自动备份.dump");
    // bytes() also returns an empty array for a file it cannot open, so without this check two
    // missing dumps would compare as equal.
    ASSERT_FALSE(before.isEmpty());
    const QString port = DbIni::value(DbIni::kPort);
    DbIni::setValue(DbIni::kPort, QStringLiteral("1"));  // nothing listens there
    QString error;
    const bool ok = Backup::verifiedCopy(db(), backups() + "/自动备份.mdb", &error);
    // Put back before any check, so the wrong port does not outlast the one call that needs it.
    DbIni::setValue(DbIni::kPort, port);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith("备份失败：无法连接数据库服务器")) << error.toStdString();
    EXPECT_TRUE(error.contains("原有的备份文件未被改动")) << error.toStdString();
    EXPECT_EQ(bytes(backups() + "/自动备份.dump"), before);
    EXPECT_EQ(files(), QStringList{"自动备份.dump"});
}

// The folder works with or without a trailing slash. With true the file is named after the day,
// otherwise after the given name, and a name that leads out of the folder is refused without
// adding a file.
TEST_F(BackupServerTest, BakdataNamesTheDumpAfterTheDayOrTheGivenName) {
    ASSERT_TRUE(Backup::Bakdata(db(), backups() + "/", true, {}, nullptr));
    ASSERT_TRUE(Backup::Bakdata(db(), backups(), false, Backup::kAutoName, nullptr));
    QString error;
    EXPECT_FALSE(Backup::Bakdata(db(), backups(), false, "../x", &error));
    QStringList got = files();
    got.sort();
    EXPECT_EQ(got, (QStringList{"2026-03-16.dump", "自动备份.dump"}));
    EXPECT_FALSE(Backup::verifiedCopy(db(), folder->file("nowhere/x.mdb"), &error));
    EXPECT_TRUE(error.startsWith("备份失败：备份文件夹不存在")) << error.toStdString();
}
}  // namespace
