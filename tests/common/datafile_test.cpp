/*
 * Checks how a program opens its data file: a sound one opens without a message, while a missing,
 * foreign, damaged or read-only one is refused with a single message and left as it was. Helper
 * functions build the bytes of such files, the tests put them into a program folder, and
 * DataFile::inspect, openAtStart or openExisting then judges them. ScriptedMsg collects the
 * messages. Db::main() is shared between tests, so the fixture closes it after each one. Tests
 * about the file itself are skipped on a server, and one test runs only there.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "fixture.h"
#include "testserver.h"
#include "platform/gbk.h"
#include "readonly.h"

namespace {
// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a whole shop database, as a finished installation has it (one file, no journal).
QByteArray shopDatabase() {
    // Built on the first call and reused afterwards. Callers get a copy of the array, so cutting
    // it with left() does not change the stored bytes.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("shop.mdb"));
        {
            // The block ends the connection before the file is read. While it is open, pages may
            // still sit in the -wal file and would be missing from the bytes.
            Db maker(QStringLiteral("maker"));
            maker.openFile(p);
            Schema::ensure(maker);
        }
        return readAll(p);
    }();
    return bytes;
}

// A database another program made with its own tables; `wal` leaves it in that journal mode.
QByteArray foreignDatabase(bool wal) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("other.db"));
    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(p).constData(), &h);
    // WAL mode is recorded in the database header, so it survives closing and can be recognised
    // from the main file alone.
    sqlite3_exec(h, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('x');",
                 nullptr, nullptr, nullptr);
    // Closing the last connection moves a log's pages into the main file, so the bytes read next
    // contain the notes table in both modes.
    sqlite3_close(h);
    return readAll(p);
}

QByteArray randomBytes() {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator g(8);
    QByteArray b(8192, '\0');
    for (char& c : b) c = char(g.bounded(256));
    return b;
}

// One kind of unusable file and the problem it must be reported as. The bytes come from a
// function, so a database is built when its test runs and not while the parameters are being set
// up.
struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
    DataFile::Problem problem;
};

// Serves both the parameterised test and the plain TEST_F ones. The latter have no parameter and
// must not call GetParam().
class DataFileAtStart : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The folder must exist before DbIni::ensure() puts the settings file into its data
        // folder.
        folder = std::make_unique<ProgramFolder>();
        msg = std::make_unique<ScriptedMsg>();
        DbIni::ensure();  // an existing installation
        file = folder->file(QStringLiteral("data/data.mdb"));
    }
    void TearDown() override {
        // The main connection outlives the test, so it is closed before the folder object goes;
        // otherwise it would keep a file of this test open into the next one.
        Db::main().close();
        msg.reset();
        folder.reset();
    }
    QStringList listing() const { return QDir(folder->file("data")).entryList(QDir::Files | QDir::Hidden); }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
    QString file;
};
}  // namespace

TEST_P(DataFileAtStart, IsReportedOnceAndLeftByteForByte) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const Case& c = GetParam();
    const QByteArray before = c.bytes();
    folder->write("data/data.mdb", before);
    // Taken after the file is written, so any -wal, -shm or journal file left by the look at it
    // shows as a difference.
    const QStringList filesBefore = listing();
    // The time reveals a rewrite that happens to put the same bytes back.
    const QDateTime written = QFileInfo(file).lastModified();

    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_FALSE(Db::main().isOpen());
    // Stops the test here if there is no message, since the next lines read the last one.
    ASSERT_EQ(msg->texts().size(), 1) << msg->texts().join("|").toStdString();
    EXPECT_EQ(msg->lastText(), DataFile::message(c.problem, file));
    EXPECT_TRUE(msg->lastText().contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(listing(), filesBefore);
}

// HeaderOnly keeps 60 bytes: the SQLite signature is there but the 100-byte header is not
// complete, so it counts as damaged and not as some other kind of file. CutMidPage has an odd
// length, because half of a whole number of pages is even and one is added, so it cannot end on a
// page boundary. CutAtAPage keeps 16384 bytes, four full pages of 4096, where only the page count
// shows the loss. The case names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, DataFileAtStart,
    ::testing::Values(
        Case{"ZeroBytes", [] { return QByteArray(); }, DataFile::Problem::Empty},
        Case{"Text", [] { return Gbk::encode(QStringLiteral("这是一个文本文件。\r\n不是数据库。\r\n")); },
             DataFile::Problem::NotDatabase},
        Case{"RandomBytes", randomBytes, DataFile::Problem::NotDatabase},
        Case{"HeaderOnly", [] { return shopDatabase().left(60); }, DataFile::Problem::Damaged},
        Case{"CutMidPage", [] { return shopDatabase().left(shopDatabase().size() / 2 + 1); },
             DataFile::Problem::Damaged},
        Case{"CutAtAPage", [] { return shopDatabase().left(4 * 4096); }, DataFile::Problem::Damaged},
        Case{"OtherProgramsDatabase", [] { return foreignDatabase(false); }, DataFile::Problem::NotShopDatabase},
        Case{"OtherProgramsWalDatabase", [] { return foreignDatabase(true); }, DataFile::Problem::NotShopDatabase}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(DataFileAtStart, MissingFileOfAnInstallationIsReportedNotCreated) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    // The last argument says whether this is a new installation. With false a missing file is an
    // error, with true it is created.
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral(
                                "DATA文件夹里面的data.mdb文件不存在，请尝试手动Rewinna库，或者使用[Rewinna]程序")});
    // An ordinary SQLite open creates a missing file, so the absence must be noticed before any
    // such open.
    EXPECT_FALSE(QFileInfo::exists(file));
    // Only the installation's settings and the key of its server password.
    EXPECT_TRUE(listing() == (QStringList{"db.ini", "db.key"}));
}

TEST_F(DataFileAtStart, NewInstallationCreatesItsFileWithTheWholeLayout) {
    // Not skipped on a server: the layout and the first employee must be there whichever database
    // is used.
    ASSERT_TRUE(DataFile::openAtStart(Db::main(), file, true));
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(Db::main().tableExists(QStringLiteral("缺省值设定表")));
    EXPECT_EQ(Db::main().scalar("select 姓名 from 员工资料表 where ID=1").toString(), QStringLiteral("管理员"));
}

TEST_F(DataFileAtStart, NewInstallationStillRefusesAFileThatIsThere) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    // SQLite itself takes a file of zero bytes for a new, empty database and would fill it. Even a
    // new installation must refuse it, because a file is already there.
    folder->write("data/data.mdb", QByteArray());
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, true));
    EXPECT_EQ(msg->texts().size(), 1);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(DataFileAtStart, ShopDatabaseOpensAndGetsMissingColumns) {
    if (TestServer::active()) {
        // The shop's database on the server, made as a new installation makes it.
        ASSERT_TRUE(DataFile::openAtStart(Db::main(), file, true));
        Db::main().close();
    } else {
        folder->write("data/data.mdb", shopDatabase());
    }
    {
        // Dropping a whole table stands for a database with an older layout. The block closes this
        // connection before the program's start opens the database again.
        Db old(QStringLiteral("old"));
        ASSERT_TRUE(old.open(file));
        old.exec("DROP TABLE 款式表");
    }
    ASSERT_TRUE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_TRUE(Db::main().tableExists(QStringLiteral("款式表")));
}

TEST_F(DataFileAtStart, ReadOnlyFileIsReportedBeforeAnyWrite) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const QByteArray before = shopDatabase();
    folder->write("data/data.mdb", before);
    ReadOnly ro(file);
    // Without the restriction in force the open would simply succeed, so the test is skipped.
    if (!ro.held()) GTEST_SKIP() << "this system cannot make a file read-only";
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::ReadOnlyFile, file)});
    EXPECT_TRUE(msg->lastText().contains(QStringLiteral("只读")));
    // Byte equality shows that the layout update did not begin before the refusal.
    EXPECT_EQ(readAll(file), before);
}

TEST_F(DataFileAtStart, ReadOnlyFolderIsReportedByName) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const QByteArray before = shopDatabase();
    folder->write("data/data.mdb", before);
    const QString dataFolder = folder->file("data");
    // Here the file itself stays writable. SQLite still has to create its journal files beside it,
    // so a locked folder is enough to refuse, and the message names the folder and not the file.
    ReadOnly ro(dataFolder);
    if (!ro.held()) GTEST_SKIP() << "this system cannot make a folder read-only";
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::ReadOnlyFolder, dataFolder)});
    EXPECT_TRUE(msg->lastText().contains(QDir::toNativeSeparators(dataFolder)));
    EXPECT_EQ(readAll(file), before);
}

TEST_F(DataFileAtStart, NewInstallationInAReadOnlyFolderCreatesNothing) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const QString dataFolder = folder->file("data");
    ReadOnly ro(dataFolder);
    if (!ro.held()) GTEST_SKIP() << "this system cannot make a folder read-only";
    // There is no file to blame here, so the folder must be reported even when the file is still
    // to be created.
    EXPECT_FALSE(DataFile::openAtStart(Db::main(), file, true));
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::ReadOnlyFolder, dataFolder)});
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(DataFileMessages, EveryProblemNamesItsFileInChinese) {
    const QString f = QStringLiteral("/店/data/data.mdb");
    using P = DataFile::Problem;
    // The list is written by hand: a new problem has to be added here to be covered. None is left
    // out because it stands for a file without a problem.
    for (P p : {P::Unreadable, P::Empty, P::NotDatabase, P::Damaged, P::NotShopDatabase, P::ReadOnlyFile,
                P::ReadOnlyFolder, P::CannotOpen}) {
        const QString m = DataFile::message(p, f);
        EXPECT_TRUE(m.contains(QDir::toNativeSeparators(f))) << m.toStdString();
        // The path goes first, since its "data" and "mdb" would count as foreign words. After the
        // two permitted words are removed too, no run of three Latin letters may remain.
        QString words = m;
        words.remove(QDir::toNativeSeparators(f)).remove(QStringLiteral("Rewinna")).remove(QStringLiteral("DATA"));
        EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]{3,}"))) << m.toStdString();
    }
}

// The read-only look at a file names it as a URI: characters that mean something there stay part
// of the name.
TEST_F(DataFileAtStart, FoldersWithUnusualNamesAreReadRight) {
    // In a URI, # begins a fragment, ? begins the parameters and % begins an escape. Left
    // unescaped, "a?b=c/data.mdb" would be read as a file "a" with a parameter b.
    for (const char* name : {"店 一号", "a#b", "a?b=c", "100%", "x&immutable=0"}) {
        SCOPED_TRACE(name);
        const QString f = folder->file(QStringLiteral("%1/data.mdb").arg(QString::fromUtf8(name)));
        folder->write(QStringLiteral("%1/data.mdb").arg(QString::fromUtf8(name)), shopDatabase());
        EXPECT_EQ(DataFile::inspect(f), DataFile::Problem::None);
        // The same path is now given a foreign database in WAL mode, so a different answer shows
        // that this very file was read. Looking at such a database can create a -wal file, and
        // none may remain.
        folder->write(QStringLiteral("%1/data.mdb").arg(QString::fromUtf8(name)), foreignDatabase(true));
        EXPECT_EQ(DataFile::inspect(f), DataFile::Problem::NotShopDatabase);
        EXPECT_FALSE(QFileInfo::exists(f + "-wal"));
    }
}

TEST_F(DataFileAtStart, OpeningAsItIsNeitherCreatesNorChangesTheLayout) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    // openExisting is tried on a missing file, a foreign database and an older layout in turn. The
    // messages are cleared in between so that each round is counted alone.
    EXPECT_FALSE(DataFile::openExisting(Db::main(), file));
    EXPECT_EQ(msg->texts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
    msg->clear();
    folder->write("data/data.mdb", foreignDatabase(false));
    EXPECT_FALSE(DataFile::openExisting(Db::main(), file));
    EXPECT_EQ(msg->texts(), QStringList{DataFile::message(DataFile::Problem::NotShopDatabase, file)});
    msg->clear();
    folder->write("data/data.mdb", shopDatabase());
    {
        Db old(QStringLiteral("old"));
        ASSERT_TRUE(old.open(file));
        old.exec("DROP TABLE 款式表");
    }
    ASSERT_TRUE(DataFile::openExisting(Db::main(), file));
    EXPECT_TRUE(msg->texts().isEmpty());
    // Where openAtStart would bring the dropped table back, openExisting leaves it missing.
    EXPECT_FALSE(Db::main().tableExists(QStringLiteral("款式表")));
}

// ---- A crash during a checkpoint ----
namespace {
// SQLite stores the numbers of its file and log headers with the high byte first. Four readable
// bytes are needed at p; nothing is checked here.
quint32 be32(const char* p) { return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(p)); }

// The files a kill leaves when it comes while a checkpoint runs: the -wal holds every committed
// page; of the data file, page 1 (with the new, larger page count) is written and the rest is not
// yet extended. Returns the number of sales written, all of them committed.
struct CutFiles {
    // Contents of the data file, its -wal and its -shm. They belong to one moment and fit only
    // each other.
    QByteArray data, wal, walIndex;
    int sales = 0;
};
CutFiles cutDuringCheckpoint() {
    CutFiles cut;
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("shop.mdb"));
    Db writer(QStringLiteral("crashing"));
    writer.open(p);
    Schema::ensure(writer);
    // Moves the new layout into the data file and empties the log, so that what the log holds
    // afterwards comes from the sales below.
    writer.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));  // every page stays in the log
    // Numbers run from XS1000001 to XS1000400. Each note has 200 characters of three bytes in
    // UTF-8, so 400 rows bring about 240,000 bytes, or some 58 pages of 4096, and the database
    // must outgrow the data file.
    for (int i = 1; i <= 400; ++i) {
        writer.exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,附加说明,有效) VALUES(:n,'2026-12-17','收银员',0,:t,-1)"),
                    {{"n", QStringLiteral("XS1%1").arg(i, 6, 10, QLatin1Char('0'))}, {"t", QString(200, QChar(0x5b57 + i % 7))}});
        ++cut.sales;
    }
    // The files are read while the writer is still open, because closing it would move the log
    // into the data file and remove it.
    cut.data = readAll(p);
    cut.wal = readAll(p + QStringLiteral("-wal"));
    cut.walIndex = readAll(p + QStringLiteral("-shm"));
    // Page 1 as the last commit left it in the log: the checkpoint writes it first.
    const int pageSize = int(be32(cut.wal.constData() + 8));
    QByteArray page1;
    // The log has a 32-byte header, then frames of a 24-byte header and one page. With 4096-byte
    // pages the frames start at 32, 4152, 8272 and so on. A frame begins with its page number, and
    // later frames are newer, so the last match for page 1 wins. The bound leaves out an
    // incomplete frame at the end.
    for (qint64 at = 32; at + 24 + pageSize <= cut.wal.size(); at += 24 + pageSize)
        if (be32(cut.wal.constData() + at) == 1) page1 = cut.wal.mid(at + 24, pageSize);
    // Replaces the first page without changing the length, so the header now promises pages that
    // the file does not have.
    if (page1.size() == pageSize) cut.data.replace(0, pageSize, page1);
    // Comes after the copies are taken, so a checkpoint from here on cannot change them.
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=4096"));
    return cut;
}
}  // namespace

TEST_F(DataFileAtStart, AFileCutDuringACheckpointOpensWholeWithItsLog) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const CutFiles cut = cutDuringCheckpoint();
    ASSERT_GT(cut.sales, 0);
    // The fixture is the fault's shape: the header counts more pages than the file holds.
    const qint64 pageSize = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(cut.data.constData() + 16));
    // The page count is at offset 28 of the database header, the page size at offset 16.
    ASSERT_GT(qint64(be32(cut.data.constData() + 28)) * pageSize, cut.data.size());
    // SQLite believes the page count only if the change counter at offset 24 equals the number at
    // offset 92. If they differed, it would go by the file's size and the cut would not show.
    ASSERT_EQ(be32(cut.data.constData() + 24), be32(cut.data.constData() + 92));
    folder->write("data/data.mdb", cut.data);
    folder->write("data/data.mdb-wal", cut.wal);
    folder->write("data/data.mdb-shm", cut.walIndex);

    // The data file alone is too short, but its log holds the missing pages, so the two must be
    // judged together.
    EXPECT_EQ(DataFile::inspect(file), DataFile::Problem::None);
    ASSERT_TRUE(DataFile::openExisting(Db::main(), file)) << msg->texts().join("|").toStdString();
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_EQ(Db::main().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The condition makes the query look at a column of the sales, where a bare count(*) could be
    // answered from an index alone.
    EXPECT_EQ(Db::main().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表 WHERE 运费 IS NOT NULL")).toInt(), cut.sales);
    Db::main().close();
    // The back office's start too, which also brings the layout up to date.
    ASSERT_TRUE(DataFile::openAtStart(Db::main(), file, false));
    // The sales must still be complete after the earlier open and close and after the layout
    // update.
    EXPECT_EQ(Db::main().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表")).toInt(), cut.sales);
}

// The same cut without its log, or with a log that lacks the missing pages, is damaged.
TEST_F(DataFileAtStart, AFileCutDuringACheckpointWithoutItsLogIsDamaged) {
    SKIP_ON_SERVER("the data file itself; the server's database is named in data/db.ini");
    const CutFiles cut = cutDuringCheckpoint();
    folder->write("data/data.mdb", cut.data);
    EXPECT_EQ(DataFile::inspect(file), DataFile::Problem::Damaged);

    // A log that holds none of the missing pages (its header only, as after a reset): still damaged.
    folder->write("data/data.mdb-wal", cut.wal.left(32));
    // The log has 32 bytes, a header without a frame. It exists and is not empty, so asking only
    // whether there is a log would wrongly accept this file.
    ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(DataFile::inspect(file), DataFile::Problem::Damaged);
    EXPECT_FALSE(DataFile::openExisting(Db::main(), file));
    EXPECT_EQ(msg->texts().size(), 1);
    // Only the beginning is compared, so further text may follow the standard message.
    EXPECT_TRUE(msg->lastText().startsWith(DataFile::message(DataFile::Problem::Damaged, file)));
}

// With a server named in data/db.ini the file is not looked at: no data.mdb is needed, none is made.
TEST_F(DataFileAtStart, AServerDatabaseNeedsNoFile) {
    if (!TestServer::active()) GTEST_SKIP() << "the server run";
    // The installation counts as an existing one and has no data file, which on a local database
    // would be refused.
    ASSERT_TRUE(DataFile::openAtStart(Db::main(), file, false));
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('\n').toStdString();
    EXPECT_TRUE(Db::main().isServer());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Db::main().scalar("select 姓名 from 员工资料表 where ID=1").toString(), QStringLiteral("管理员"));
}

// A program folder where only the cash desk (or a tool) runs: the password a technician typed into
// db.ini is enciphered at the first connection, not left in clear until the back office starts.
TEST_F(DataFileAtStart, AServerPasswordTypedInClearIsEncipheredByWhicheverProgramConnects) {
    const QString ini = folder->file(QStringLiteral("data/db.ini"));
    ASSERT_TRUE(QFile::remove(ini));
    // The result is ignored because there may be no key yet. With both files gone, the key found
    // at the end must have been made during the connection attempt.
    QFile::remove(DbIni::keyPath());
    {
        // The block closes the file, so its text is on disk before the settings are read.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Port 1: nothing listens there, so the connection itself fails after the seal.
        f.write("[database]\nbackend=postgresql\nhost=127.0.0.1\nport=1\nname=storvane\nuser=storvane\npassword=shop2026\n");
    }
    // The connection has to fail, yet the password must already be enciphered: sealing may not
    // depend on reaching the server.
    EXPECT_FALSE(DataFile::openExisting(Db::main(), file));
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->texts().front().startsWith(QStringLiteral("无法连接PostgreSQL 服务器 127.0.0.1:1 数据库 storvane。")));
    EXPECT_FALSE(readAll(ini).contains("shop2026"));
    EXPECT_TRUE(readAll(ini).contains("password=v1:"));
    EXPECT_TRUE(QFileInfo::exists(DbIni::keyPath()));
    // Reading the password back shows that the new key fits the stored text, and the port shows
    // that the other settings outlived the rewrite.
    EXPECT_EQ(DbIni::databasePassword(), QStringLiteral("shop2026"));
    EXPECT_EQ(DbIni::server().port, 1);
}
