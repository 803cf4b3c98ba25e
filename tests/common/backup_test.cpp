/*
 * Makes backups of a live test database and judges them from outside the program: by opening the
 * file with plain SQLite, by listing the backup folder, or by comparing bytes. SetUp adds a backup
 * folder to the program folder that the base fixture supplies. The tests that provoke a failure
 * look at the reason given, and two of them also make a good backup first and require it to
 * survive unchanged. Tests that need a file copy are skipped when the run uses a server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>

#include "common/backup.h"
#include "fixture.h"
#include "testserver.h"
#include "platform/clock.h"

namespace {
// Opens a backup the way the sqlite3 tool would and asks its own integrity check.
QString checkWithSqlite(const QString& file, int* products = nullptr) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so it is released here too;
        // closing a null handle does nothing.
        sqlite3_close(h);
        return QStringLiteral("cannot open");
    }
    QString result;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr);
    // A sound database gives the single row "ok"; otherwise the first row names a problem. The
    // result stays empty if no row comes.
    if (sqlite3_step(st) == SQLITE_ROW) result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (products) {
        // If the table is missing, prepare leaves st null, the step returns an error instead of a
        // row, and the count becomes -1, which no test expects.
        sqlite3_prepare_v2(h, "select count(*) from 商品表", -1, &st, nullptr);
        *products = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return result;
}

// Hidden files are included so that a leftover temporary file with a leading dot would show up
// too.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
}  // namespace

class BackupTest : public DbTest {
protected:
    void addProduct(const QString& code) {
        db().exec("insert into 商品表(商品编号,品名) values(:c,'测试')", {{"c", code}});
    }
    QString backups() const { return folder->file("backup"); }
    // The base goes first because backups() needs its folder.
    void SetUp() override {
        DbTest::SetUp();
        QDir().mkpath(backups());
    }
};

TEST_F(BackupTest, CopyOpensElsewhereAndPassesItsCheck) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    addProduct("A1");
    QString error;
    const QString target = backups() + "/2026-03-16.mdb";
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, &error)) << error.toStdString();
    int products = 0;
    // The source is still open and may hold the new row only in its write-ahead log, so a count of
    // 1 shows that the copy took in committed data and not just the main file.
    EXPECT_EQ(checkWithSqlite(target, &products), "ok");
    EXPECT_EQ(products, 1);
    // One plain file, nothing left beside it.
    EXPECT_EQ(filesIn(backups()), QStringList{"2026-03-16.mdb"});
}

TEST_F(BackupTest, SecondCopyOfTheSameNameReplacesTheFirst) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    addProduct("A1");
    const QString target = backups() + "/手工.mdb";
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, nullptr));
    // The second product tells the two copies apart: a count of 2 can only come from the later
    // one.
    addProduct("A2");
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, nullptr));
    int products = 0;
    EXPECT_EQ(checkWithSqlite(target, &products), "ok");
    EXPECT_EQ(products, 2);
    EXPECT_EQ(filesIn(backups()), QStringList{"手工.mdb"});
}

TEST_F(BackupTest, MissingFolderFailsWithAReason) {
    QString error;
    // This test also runs on a server, where the same reason is expected for a folder that does
    // not exist.
    EXPECT_FALSE(Backup::verifiedCopy(db(), folder->file("nowhere/x.mdb"), &error));
    EXPECT_TRUE(error.startsWith("备份失败：备份文件夹不存在")) << error.toStdString();
}

TEST_F(BackupTest, NeverOverwritesTheLiveDatabase) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    addProduct("A1");
    QString error;
    // The target is the file that db() itself has open. The count at the end shows that the
    // connection still reads its data after the refusal.
    EXPECT_FALSE(Backup::verifiedCopy(db(), folder->file("data/data.mdb"), &error));
    EXPECT_TRUE(error.contains("正在使用的数据库")) << error.toStdString();
    EXPECT_EQ(db().scalar("select count(*) from 商品表").toInt(), 1);
}

TEST_F(BackupTest, UnwritableFolderKeepsTheEarlierBackup) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    const QString target = backups() + "/2026-03-15.mdb";
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, nullptr));
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // On a POSIX system this stops files being created, renamed or removed in the folder, while
    // the existing backup itself stays writable.
    QFile::setPermissions(backups(), QFile::ReadOwner | QFile::ExeOwner);
    // A user such as root ignores permission bits, so the copy would succeed and prove nothing.
    // The permissions are put back before skipping.
    if (::access(QFile::encodeName(backups()).constData(), W_OK) == 0) {
        QFile::setPermissions(backups(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    addProduct("A1");
    QString error;
    // The result is kept until the folder is writable again, so that no check can leave the test
    // with the folder still locked.
    const bool ok = Backup::verifiedCopy(db(), target, &error);
    QFile::setPermissions(backups(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains("不能在备份文件夹中写入文件")) << error.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A copy whose check fails never replaces the earlier backup.
TEST_F(BackupTest, CopyThatFailsItsCheckKeepsTheEarlierBackup) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    const QString target = backups() + "/自动备份.mdb";
    ASSERT_TRUE(Backup::verifiedCopy(db(), target, nullptr));
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    // A damaged database: an index that still lists rows its table no longer holds.
    const QString bad = folder->file("bad.mdb");
    {
        Db broken("broken");
        ASSERT_TRUE(broken.open(bad));
        broken.exec("create table t(a text)");
        broken.exec("create index ix_t on t(a)");
        for (int i = 0; i < 50; ++i) broken.exec("insert into t values(:a)", {{"a", QString("值%1").arg(i)}});
        // The index's schema row, with its root page number, is kept so that it can be put back
        // later.
        const Row index = broken.rows("select * from sqlite_master where name='ix_t'").first();
        // This setting lets sqlite_master be edited like a table. Deleting the row hides the index
        // but leaves its pages in the file.
        broken.exec("PRAGMA writable_schema=ON");
        broken.exec("delete from sqlite_master where name='ix_t'");
        broken.close();
        // Reopening makes SQLite read the schema afresh. It no longer knows ix_t, so the delete
        // below empties the table without touching the 50 index entries.
        ASSERT_TRUE(broken.open(bad));
        broken.exec("delete from t");
        broken.exec("PRAGMA writable_schema=ON");
        // The old root page ties the name to the stale pages again: the index lists 50 rows, the
        // table has none.
        broken.exec("insert into sqlite_master(type,name,tbl_name,rootpage,sql) values(:a,:b,:c,:d,:e)",
                    {{"a", index["type"]}, {"b", index["name"]}, {"c", index["tbl_name"]}, {"d", index["rootpage"]},
                     {"e", index["sql"]}});
        broken.close();
    }
    Db broken("broken2");
    ASSERT_TRUE(broken.open(bad));
    QString error;
    EXPECT_FALSE(Backup::verifiedCopy(broken, target, &error));
    EXPECT_TRUE(error.startsWith("备份失败：备份文件校验不通过")) << error.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The rejected copy must be gone as well, not only kept away from the target.
    EXPECT_EQ(filesIn(backups()), QStringList{"自动备份.mdb"});
    broken.close();
}

TEST_F(BackupTest, NamesAreBareFileNames) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"2026-03-16", true}, {"月底 备份", true}, {"../data/data", false}, {"a/b", false},
                 {"a\\b", false},      {"..", false},       {"", false},             {"   ", false}, {"x:y", false}};
    // checkName returns an empty string for a good name and a reason otherwise. A space inside a
    // name is fine, a name of spaces alone is not.
    for (const auto& c : cases) EXPECT_EQ(Backup::checkName(c.name).isEmpty(), c.ok) << c.name;
}

TEST_F(BackupTest, BakdataNamesTheFileAfterTheDayOrTheGivenName) {
    SKIP_ON_SERVER("a copy of the data file; the server's backup is its dump (backup_server_test)");
    // With true the file is named after the day, with false after the given name. The folder is
    // passed once with and once without a closing slash, and both files must land in it.
    ASSERT_TRUE(Backup::Bakdata(db(), backups() + "/", true, {}, nullptr));
    ASSERT_TRUE(Backup::Bakdata(db(), backups(), false, Backup::kAutoName, nullptr));
    QString error;
    EXPECT_FALSE(Backup::Bakdata(db(), backups(), false, "../x", &error));
    EXPECT_FALSE(Backup::Bakdata(db(), "  ", true, {}, &error));
    EXPECT_TRUE(error.contains("没有指定数据库备份路径"));
    // The expected day is fixed, so the program's clock must stand at 2026-03-16. The list also
    // shows that the two refused calls added nothing here.
    QStringList files = filesIn(backups());
    files.sort();
    EXPECT_EQ(files, (QStringList{"2026-03-16.mdb", "自动备份.mdb"}));
}
