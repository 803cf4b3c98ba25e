// The restore tool: which files it offers, what it refuses, the safety copy, the database in use,
// a failed copy, and the check of the restored file.
#include <QTreeWidget>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

#include "common/stock.h"
#include "platform/singleinstance.h"
#include "tools/restore.h"
#include "tools/rewinnaform.h"
#include "tools_fixture.h"

namespace {
const QString kDone = QStringLiteral("操作完成！");
const QString kConfirm = QStringLiteral("默认数据库已备份为[old.mdb文件]，点确定后开始恢复操作。");
const QString kInUse = QStringLiteral("数据库文件正在使用中,请检查软件是否仍未关闭,操作失败！");
const QString kCopyFailed =
    QStringLiteral("操作失败，请尝试重启电脑再操作，或参考软件[帮助信息]菜单->[在线帮助]的手动Rewinna库办法。");
}  // namespace

class RestoreTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        if (IsSkipped()) return;
        backups = folder->file(QStringLiteral("备份"));
        QDir().mkpath(backups);
        makeDatabase(data("data.mdb"), "live");
        makeDatabase(backups + "/2026-03-01.mdb", "march");
        writeBackupFolderSetting(backups);
    }
    void TearDown() override {
        destroyRewinnaForm();
        ToolsTest::TearDown();
    }
    TRewinnaForm& shown() {
        TRewinnaForm& w = RewinnaForm();
        w.show();
        return w;
    }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < RewinnaForm().ListView1->topLevelItemCount(); ++i)
            names << RewinnaForm().ListView1->topLevelItem(i)->text(0);
        names.sort();
        return names;
    }
    void restore(const QString& name) {
        TRewinnaForm& w = RewinnaForm();
        const auto found = w.ListView1->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.ListView1->setCurrentItem(found.first());
        found.first()->setSelected(true);
        w.FlatButton5Click();
    }
    QString backups;
};

TEST_F(RestoreTest, ListsTheMdbFilesOfTheBackupFolderWithTheirTimes) {
    makeDatabase(backups + "/自动备份.MDB", "auto");
    folder->write("备份/说明.txt", "x");
    folder->write("备份/旧/2025-01-01.mdb", "x");
    const QDateTime when(QDate(2026, 3, 1), QTime(21, 15, 4));
    QFile f(backups + "/2026-03-01.mdb");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();

    TRewinnaForm& w = shown();
    EXPECT_EQ(w.Edit1->text(), backups);
    EXPECT_EQ(listed(), (QStringList{"2026-03-01.mdb", "自动备份.MDB"}));
    const auto item = w.ListView1->findItems("2026-03-01.mdb", Qt::MatchExactly, 0).value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(1), "2026-03-01 21:15:04");
    EXPECT_EQ(w.windowTitle(), "Rewinna库，请先关闭软件。");
    const QPixmap painted = w.grab();
    EXPECT_FALSE(painted.isNull());
}

// A folder written relative to the program folder is read there, whatever the current folder is.
TEST_F(RestoreTest, RelativeBackupFolderIsReadBesideTheProgram) {
    writeBackupFolderSetting("备份");
    TRewinnaForm& w = shown();
    EXPECT_EQ(w.Edit1->text(), "备份");
    EXPECT_EQ(listed(), QStringList{"2026-03-01.mdb"});
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->lastText(), kDone);
    EXPECT_EQ(label(data("data.mdb")), "march");
}

// Without .mdb files in the backup folder (or without a folder at all) the data folder beside the
// program is listed and shown, and the restore reads the chosen file from there.
TEST_F(RestoreTest, FallsBackToTheDataFolder) {
    struct Case {
        const char* what;
        std::function<void()> setup;
    };
    const Case cases[] = {
        {"empty backup folder", [&] { QFile::remove(backups + "/2026-03-01.mdb"); }},
        {"no data.ini", [&] { QFile::remove(data("data.ini")); }},
        {"short data.ini", [&] { ASSERT_TRUE(Gbk::writeLines(data("data.ini"), {"[数据库地址]", "x"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDatabase(data("2026-02-01.mdb"), "february");
        c.setup();
        TRewinnaForm& w = shown();
        EXPECT_EQ(QDir::fromNativeSeparators(w.Edit1->text()), dataDir() + "/");
        EXPECT_EQ(listed(), (QStringList{"2026-02-01.mdb", "data.mdb"}));
        msg->clear();
        restore("2026-02-01.mdb");
        EXPECT_EQ(msg->texts(), (QStringList{kConfirm, kDone}));
        EXPECT_EQ(label(data("data.mdb")), "february");
        EXPECT_EQ(label(data("old.mdb")), "live");
        destroyRewinnaForm();
        // The next case starts from the live database again.
        for (const QString& n : {QStringLiteral("data.mdb"), QStringLiteral("old.mdb"), QStringLiteral("2026-02-01.mdb")})
            QFile::remove(data(n));
        makeDatabase(data("data.mdb"), "live");
        makeDatabase(backups + "/2026-03-01.mdb", "march");
        writeBackupFolderSetting(backups);
    }
}

TEST_F(RestoreTest, RestoresTheChosenFileAfterKeepingTheLiveOne) {
    TRewinnaForm& w = shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->texts(), (QStringList{kConfirm, kDone}));
    EXPECT_EQ(label(data("data.mdb")), "march");
    EXPECT_EQ(label(data("old.mdb")), "live");
    EXPECT_EQ(label(backups + "/2026-03-01.mdb"), "march");
    EXPECT_FALSE(w.isVisible());  // the tool closes
    EXPECT_FALSE(QFileInfo::exists(DbFiles::partPath(data("data.mdb"))));
}

// Without a live database (the usual reason to restore) nothing is kept and nothing is claimed:
// the last safety copy stays.
TEST_F(RestoreTest, MissingDatabaseIsRestoredWithoutASafetyCopy) {
    makeDatabase(data("old.mdb"), "older");
    QFile::remove(data("data.mdb"));
    shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->texts(), QStringList{kDone});
    EXPECT_EQ(label(data("data.mdb")), "march");
    EXPECT_EQ(label(data("old.mdb")), "older");
}

// A second restore keeps the database as it was just before it; restoring old.mdb undoes the last
// restore without a new safety copy.
TEST_F(RestoreTest, OldMdbFollowsEachRestoreAndRestoringItMakesNoCopy) {
    makeDatabase(backups + "/2026-03-08.mdb", "week");
    shown();
    restore("2026-03-01.mdb");
    destroyRewinnaForm();
    shown();
    restore("2026-03-08.mdb");
    EXPECT_EQ(label(data("data.mdb")), "week");
    EXPECT_EQ(label(data("old.mdb")), "march");

    // The backup folder is the data folder: old.mdb is offered and brings back the last database.
    writeBackupFolderSetting(dataDir());
    destroyRewinnaForm();
    shown();
    msg->clear();
    const QByteArray before = bytes(data("old.mdb"));
    restore("old.mdb");
    EXPECT_EQ(msg->texts(), QStringList{kDone});
    EXPECT_EQ(label(data("data.mdb")), "march");
    EXPECT_EQ(bytes(data("old.mdb")), before);
}

TEST_F(RestoreTest, RefusesWithoutChangingAnyFile) {
    writeBackupFolderSetting(dataDir());
    makeDatabase(data("Data.mdb"), "other case");  // as a backup copied in by hand
    const auto files = snapshot(dataDir());
    TRewinnaForm& w = shown();
    struct Case {
        const char* select;  // "" = nothing selected
        QString text;
    };
    const Case cases[] = {
        {"", QStringLiteral("请选择一个数据库文件")},
        {"data.mdb", QStringLiteral("这是软件默认使用的数据库文件，不能用来恢复。")},
        {"Data.mdb", QStringLiteral("这是软件默认使用的数据库文件，不能用来恢复。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        msg->clear();
        w.ListView1->clearSelection();
        w.ListView1->setCurrentItem(nullptr);
        if (*c.select) restore(QString::fromUtf8(c.select));
        else w.FlatButton5Click();
        EXPECT_EQ(msg->texts(), QStringList{c.text});
        EXPECT_TRUE(w.isVisible());
    }
    // A listed file that is gone by now, or a folder box edited to a folder without it.
    QFile::remove(data("2026-03-01.mdb"));
    makeDatabase(data("gone.mdb"), "gone");
    destroyRewinnaForm();
    TRewinnaForm& again = shown();
    QFile::remove(data("gone.mdb"));
    msg->clear();
    restore("gone.mdb");
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->lastText().contains("不存在")) << msg->lastText().toStdString();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(snapshot(dataDir()), files);
}

// The back office still runs (its close request was not taken): the database stays, only old.mdb
// is fresh.
TEST_F(RestoreTest, DatabaseInUseIsLeftAsItWas) {
    makeDatabase(data("old.mdb"), "older");
    SingleInstance backOffice(QStringLiteral("Storvane"));
    ASSERT_TRUE(backOffice.acquire());
    const QByteArray live = bytes(data("data.mdb"));
    TRewinnaForm& w = shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->texts(), (QStringList{kConfirm, kInUse}));
    EXPECT_EQ(bytes(data("data.mdb")), live);
    EXPECT_EQ(label(data("old.mdb")), "live");
    EXPECT_TRUE(w.isVisible());
}

// Another process has the file open through the engine: in use as well.
TEST_F(RestoreTest, DatabaseOpenInAnotherProcessIsInUse) {
    const QByteArray live = bytes(data("data.mdb"));
    OtherProcess other(data("data.mdb"));
    ASSERT_TRUE(other.isOpen());
    shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->lastText(), kInUse);
    EXPECT_EQ(bytes(data("data.mdb")), live);
}

// The copy cannot be written (a full disk): no data.mdb, and old.mdb holds the database as it was.
TEST_F(RestoreTest, FailedCopyLeavesTheDatabaseInOldMdb) {
    QDir().mkpath(DbFiles::partPath(data("data.mdb")) + "/blocked");
    TRewinnaForm& w = shown();
    restore("2026-03-01.mdb");
    ASSERT_EQ(msg->texts().size(), 2);
    EXPECT_EQ(msg->texts().at(0), kConfirm);
    EXPECT_TRUE(msg->lastText().startsWith(kCopyFailed)) << msg->lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(data("data.mdb")));
    EXPECT_EQ(label(data("old.mdb")), "live");
    EXPECT_TRUE(w.isVisible());
}

// A safety copy that cannot be written stops the restore before anything is replaced, and the
// previous old.mdb stays whole.
TEST_F(RestoreTest, SafetyCopyThatCannotBeWrittenStopsTheRestore) {
    makeDatabase(data("old.mdb"), "older");
    QDir().mkpath(DbFiles::partPath(data("old.mdb")) + "/blocked");
    const QByteArray live = bytes(data("data.mdb"));
    shown();
    restore("2026-03-01.mdb");
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->lastText().startsWith("默认数据库不能备份为[old.mdb文件]")) << msg->lastText().toStdString();
    EXPECT_EQ(bytes(data("data.mdb")), live);
    EXPECT_EQ(label(data("old.mdb")), "older");
}

// The live database's log (left by a program that ended without closing it) goes with it into
// old.mdb, and never stays beside the restored file.
TEST_F(RestoreTest, TheLogGoesWithItsOwnFile) {
    const QString image = folder->file("image");
    QDir().mkpath(image);
    {
        Db db(QStringLiteral("crashing"));
        ASSERT_TRUE(db.open(data("data.mdb")));
        db.exec("PRAGMA wal_autocheckpoint=0");
        db.exec("update 缺省值设定表 set 默认值='in the log' where 类别='恢复测试'");
        // The files as a program that stops here leaves them.
        ASSERT_TRUE(QFile::copy(data("data.mdb"), image + "/data.mdb"));
        ASSERT_TRUE(QFile::copy(data("data.mdb-wal"), image + "/data.mdb-wal"));
        db.close();
    }
    QFile::remove(data("data.mdb"));
    ASSERT_TRUE(QFile::copy(image + "/data.mdb", data("data.mdb")));
    ASSERT_TRUE(QFile::copy(image + "/data.mdb-wal", data("data.mdb-wal")));
    ASSERT_GT(QFileInfo(data("data.mdb-wal")).size(), 0);

    shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->lastText(), kDone);
    EXPECT_EQ(label(data("data.mdb")), "march");
    EXPECT_EQ(label(data("old.mdb")), "in the log");
}

// The kept stock figures of the restored file are checked against its documents and mended.
TEST_F(RestoreTest, KeptStockOfTheRestoredFileIsChecked) {
    plantKeptDifference(backups + "/2026-03-01.mdb");
    shown();
    restore("2026-03-01.mdb");
    ASSERT_EQ(msg->texts().size(), 3);
    EXPECT_TRUE(msg->texts().at(1).startsWith("库存核对：1处库存数与单据不符")) << msg->texts().at(1).toStdString();
    EXPECT_EQ(msg->lastText(), kDone);
    expectKeptMended(data("data.mdb"), QStringLiteral("Rewinna"));
}

// A backup from before the purchase cost history comes back with the history made and filled.
TEST_F(RestoreTest, AnOlderBackupGetsThePurchaseCostHistory) {
    dropCostHistory(backups + "/2026-03-01.mdb");
    shown();
    restore("2026-03-01.mdb");
    EXPECT_EQ(msg->lastText(), kDone);
    expectCostHistory(data("data.mdb"));
}

// A file that is not this system's database is restored as chosen, and staff are told.
TEST_F(RestoreTest, RestoredFileThatIsNoShopDatabaseIsNamed) {
    folder->write("备份/笔记.mdb", "not a database");
    TRewinnaForm& w = shown();
    restore("笔记.mdb");
    ASSERT_EQ(msg->texts().size(), 2);
    EXPECT_TRUE(msg->lastText().startsWith("所选的文件已经复制为数据库，但是它不能使用")) << msg->lastText().toStdString();
    EXPECT_TRUE(msg->lastText().contains("不是数据库文件"));
    EXPECT_FALSE(msg->saw(kDone));
    EXPECT_EQ(bytes(data("data.mdb")), QByteArray("not a database"));
    EXPECT_EQ(label(data("old.mdb")), "live");
    EXPECT_TRUE(w.isVisible());
}
