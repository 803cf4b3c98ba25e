/*
 * Builds the surroundings of a database test and takes them apart in reverse order. The folder
 * object comes first, because it sets the application folder, the clock and the test server that
 * later steps run under. Those settings are shared by the whole process, so two such objects
 * should not overlap.
 */
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/dbini.h"
#include "common/schema.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "testserver.h"

ProgramFolder::ProgramFolder() {
    setAppDir(dir_.path());
    QDir().mkpath(dir_.path() + QStringLiteral("/data"));
    Clock::setNow(QDateTime(QDate(2026, 3, 16), QTime(9, 30, 0)));
    TestServer::attach();
}

ProgramFolder::~ProgramFolder() {
    TestServer::detach();
    Clock::reset();
    setAppDir({});
}

QString ProgramFolder::file(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

void DbTest::SetUp() {
    folder = std::make_unique<ProgramFolder>();
    msg = std::make_unique<ScriptedMsg>();
    DbIni::ensure();
    QString error;
    ASSERT_TRUE(Db::main().open(folder->file(QStringLiteral("data/data.mdb")), &error)) << error.toStdString();
    Schema::ensure(Db::main());
}

// The database closes before the folder goes, since the temporary directory deletes the data file
// with it.
void DbTest::TearDown() {
    Db::main().close();
    msg.reset();
    folder.reset();
}

std::unique_ptr<Db> DbTest::secondConnection(const QString& name) const {
    auto other = std::make_unique<Db>(name);
    QString error;
    EXPECT_TRUE(other->open(folder->file(QStringLiteral("data/data.mdb")), &error)) << error.toStdString();
    return other;
}
