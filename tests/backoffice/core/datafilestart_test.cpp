/*
 * Runs Startup::begin on a program folder made for each test and compares three results: what it
 * returns, which failure the instance lock reports, and the exact list of texts shown. Each test
 * lays out its files, or leaves the folder as the fixture made it, before it calls begin.
 * Comparing whole text lists proves that nothing beyond the expected message appeared. Where a
 * start is refused because of the files, the data file is read back to show that its bytes did not
 * change.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "backoffice/core/startup.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "fixture.h"
#include "testserver.h"
#include "platform/appdir.h"
#include "platform/singleinstance.h"
#include "readonly.h"

namespace {
// A file that cannot be opened reads as empty, just like a file of no bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StartOnDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<ProgramFolder>();
        msg = std::make_unique<ScriptedMsg>();
    }
    void TearDown() override {
        // The shared main connection closes before the folder object goes, so no database file in
        // that folder is still open at that moment.
        Db::main().close();
        msg.reset();
        folder.reset();
    }
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
};
}  // namespace

TEST_F(StartOnDataFile, NewInstallationStartsOnANewDatabase) {
    SingleInstance instance(QStringLiteral("Storvane"));
    ASSERT_TRUE(Startup::begin(instance));
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(DbIni::path()));
    EXPECT_TRUE(Db::main().tableExists(QStringLiteral("缺省值设定表")));
}

TEST_F(StartOnDataFile, SecondStartSaysTheProgramRuns) {
    SingleInstance first(QStringLiteral("Storvane"));
    // The first instance keeps the lock through the test, so the second meets a live holder within
    // the same process.
    ASSERT_TRUE(first.acquire());
    SingleInstance second(QStringLiteral("Storvane"));
    EXPECT_FALSE(Startup::begin(second));
    EXPECT_EQ(second.failure(), SingleInstance::Failure::Running);
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("软件已经运行。")});
}

TEST_F(StartOnDataFile, ReadOnlyProgramFolderIsNamedNotTakenForARunningProgram) {
    DbIni::ensure();
    {
        // The inner scope ends the maker connection before the bytes are read for the later
        // comparison.
        Db maker(QStringLiteral("maker"));
        ASSERT_TRUE(maker.open(DataFile::path()));
        Schema::ensure(maker);
    }
    const QByteArray before = readAll(DataFile::path());
    // The lock a crashed run left behind cannot be cleared there either.
    folder->write("data/Storvane.lock", "999999\nStorvane\nhost\n");
    // The guard is a local of the test, so it lasts past begin and the final read of the file.
    ReadOnly ro(dataDir());
    if (!ro.held()) GTEST_SKIP() << "this system cannot make a folder read-only";
    SingleInstance instance(QStringLiteral("Storvane"));
    EXPECT_FALSE(Startup::begin(instance));
    EXPECT_EQ(instance.failure(), SingleInstance::Failure::NoLock);
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::ReadOnlyFolder, dataDir())});
    EXPECT_EQ(readAll(DataFile::path()), before);
}

TEST_F(StartOnDataFile, AnotherProgramsFileIsReportedOnceAndTheLoginNeverShows) {
    SKIP_ON_SERVER("data/data.mdb of another program; a server database of another program is DataFile's");
    DbIni::ensure();
    // Plain comma-separated text stands where the database belongs.
    folder->write("data/data.mdb", "name,price\r\n茶,3\r\n");
    SingleInstance instance(QStringLiteral("Storvane"));
    EXPECT_FALSE(Startup::begin(instance));
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::NotDatabase, DataFile::path())});
    EXPECT_EQ(readAll(DataFile::path()), QByteArray("name,price\r\n茶,3\r\n"));
}
