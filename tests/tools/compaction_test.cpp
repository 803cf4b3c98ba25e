// The compaction tool: the question, a database that cannot be compacted, the compacted file in
// place of the old one, and a database that is in use.
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

#include "common/stock.h"
#include "platform/singleinstance.h"
#include "tools/compaction.h"
#include "tools/squalletform.h"
#include "tools_fixture.h"

namespace {
const QString kQuestion = QStringLiteral("开始压缩数据库吗？建议您先备份数据库。");
const QString kFailed = QStringLiteral("出错了，无法压缩！");
// Ends in an ASCII exclamation mark, unlike kFailed, and is compared character by character.
const QString kDone = QStringLiteral("操作完成!");
}  // namespace

class CompactionTest : public ToolsTest {
protected:
    // The window goes first, while the fixture it was used with is still in place.
    void TearDown() override {
        destroySqualletForm();
        ToolsTest::TearDown();
    }
    // A database grown by deletions: many rows written, most deleted again.
    void grownDatabase() {
        // Each row holds 200 characters of three UTF-8 bytes, so 3000 rows write over 1.8 MB.
        // Deleting all but every tenth rowid leaves about 300 of them. SQLite normally keeps the
        // freed pages in the file, and that is the space compaction can win back.
        makeDatabase(data("data.mdb"), "live");
        Db db(QStringLiteral("grow"));
        ASSERT_TRUE(db.open(data("data.mdb")));
        {
            // One transaction for all the inserts avoids 3000 separate commits; its scope ends
            // before the delete.
            Db::Transaction t(db);
            for (int i = 0; i < 3000; ++i)
                db.exec("insert into 日志表(操作员,操作,时间) values('甲',:t,'2026-03-01 08:00:00')",
                        {{"t", QString(200, QChar(u'账')) + QString::number(i)}});
            t.commit();
        }
        db.exec("delete from 日志表 where 操作员='甲' and rowid % 10 <> 0");
        db.close();
    }
    // Every row of the log table and the settings, as text.
    static QStringList rows(const QString& path) {
        // A file that cannot be opened gives an empty list, so a caller comparing two results
        // should first check that one is not empty. The fixed order makes lists comparable, and
        // the rowid itself is left out of the text.
        Db db(QStringLiteral("rows"));
        if (!db.open(path)) return {};
        QStringList out;
        for (const Row& r : db.rows("select 操作员, 操作, 时间 from 日志表 order by rowid"))
            out << r["操作员"].toString() + "|" + r["操作"].toString() + "|" + r["时间"].toString();
        for (const Row& r : db.rows("select 类别, 默认值 from 缺省值设定表 order by 类别"))
            out << r["类别"].toString() + "=" + r["默认值"].toString();
        db.close();
        return out;
    }
    void compact(Msg::Answer answer = Msg::Answer::Yes) {
        TSqualletForm& w = SqualletForm();
        w.show();
        // The answer has to be set before the click, because the question is asked inside the
        // click handler.
        msg->answer(answer);
        w.FlatButton1Click();
    }
};

TEST_F(CompactionTest, WindowAsksFirstAndNoChangesNothing) {
    grownDatabase();
    const auto before = snapshot(dataDir());
    TSqualletForm& w = SqualletForm();
    w.show();
    EXPECT_EQ(w.windowTitle(), "Squallet");
    EXPECT_EQ(w.FlatButton1->text(), "开始压缩数据库");
    const QPixmap painted = w.grab();
    EXPECT_FALSE(painted.isNull());
    // compact() fetches the form through SqualletForm() again. Answering No must leave the
    // question as the only message.
    compact(Msg::Answer::No);
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->shown()[0].title, "提示");
    EXPECT_EQ(msg->shown()[0].text, kQuestion);
    EXPECT_EQ(msg->shown()[0].buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(snapshot(dataDir()), before);
}

TEST_F(CompactionTest, CompactedFileTakesTheNameWithTheSameRows) {
    grownDatabase();
    // This leftover is not a database, so the run must get past a temp.mdb it cannot use and still
    // leave none behind.
    folder->write("data/temp.mdb", "left by an earlier run");
    const QStringList before = rows(data("data.mdb"));
    ASSERT_FALSE(before.isEmpty());
    const qint64 size = QFileInfo(data("data.mdb")).size();
    compact();
    EXPECT_EQ(msg->texts(), (QStringList{kQuestion, kDone}));
    // Strictly smaller, since the deleted rows left space to reclaim. The second run below has
    // nothing left to gain and need only not grow the file.
    EXPECT_LT(QFileInfo(data("data.mdb")).size(), size);
    EXPECT_EQ(rows(data("data.mdb")), before);
    EXPECT_FALSE(QFileInfo::exists(data("temp.mdb")));
    for (const QString& side : DbFiles::sideFiles(data("data.mdb"))) EXPECT_FALSE(QFileInfo::exists(side)) << side.toStdString();
    EXPECT_TRUE(SqualletForm().isVisible());  // the window stays open
    // A second run on the compact file: no bigger, same rows.
    const qint64 compacted = QFileInfo(data("data.mdb")).size();
    msg->clear();
    compact();
    EXPECT_EQ(msg->lastText(), kDone);
    EXPECT_LE(QFileInfo(data("data.mdb")).size(), compacted);
    EXPECT_EQ(rows(data("data.mdb")), before);
}

// Nothing to compact: the error, and the data folder as it was.
TEST_F(CompactionTest, MissingOrDamagedDatabaseGivesTheErrorAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        const char* reason;
    };
    // Each reason is a fragment expected in the error text, which differs by kind of damage.
    const Case cases[] = {
        {"missing", [] {}, "不存在"},
        {"not a database", [this] { folder->write("data/data.mdb", "账本"); }, "不是数据库文件"},
        {"cut short",
         [this] {
             makeDatabase(data("data.mdb"), "live");
             QFile f(data("data.mdb"));
             // SQLite page sizes are powers of two from 512 up, so cutting 1000 bytes ends the
             // file inside a page. With 4096-byte pages the last one keeps 3096 bytes.
             ASSERT_TRUE(f.resize(f.size() - 1000));
         },
         "已经损坏"},
        {"another program's database",
         [this] {
             Db db(QStringLiteral("other"));
             ASSERT_TRUE(db.open(data("data.mdb")));
             db.exec("create table 别的(a)");
             db.close();
         },
         "其它程序的数据库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the data folder so that no case inherits the file of the one before; the
        // "missing" case depends on this.
        for (const QString& f : QDir(dataDir()).entryList(QDir::Files)) QFile::remove(data(f));
        c.setup();
        // Taken after the setup, so the comparison covers only what the tool does.
        const auto before = snapshot(dataDir());
        msg->clear();
        compact();
        // The question comes first and then the error, whose first line is kFailed with the reason
        // following it.
        ASSERT_EQ(msg->texts().size(), 2);
        EXPECT_TRUE(msg->lastText().startsWith(kFailed + "\n")) << msg->lastText().toStdString();
        EXPECT_TRUE(msg->lastText().contains(QString::fromUtf8(c.reason))) << msg->lastText().toStdString();
        EXPECT_EQ(snapshot(dataDir()), before);
    }
}

// The kept stock figures are checked on the compacted copy before it replaces the database.
TEST_F(CompactionTest, KeptStockIsMendedInTheCompactedFile) {
    makeDatabase(data("data.mdb"), "live");
    plantKeptDifference(data("data.mdb"));
    compact();
    // Question, stock report, completion: the report sits at index 1, and its text counts the
    // single planted difference.
    ASSERT_EQ(msg->texts().size(), 3);
    EXPECT_TRUE(msg->texts().at(1).startsWith("库存核对：1处库存数与单据不符")) << msg->texts().at(1).toStdString();
    EXPECT_EQ(msg->lastText(), kDone);
    expectKeptMended(data("data.mdb"), QStringLiteral("Squallet"));
}

// The compacted copy has the purchase cost history in place, made and filled where it was missing.
TEST_F(CompactionTest, TheCompactedFileHasThePurchaseCostHistory) {
    makeDatabase(data("data.mdb"), "live");
    // Takes the history out first, so finding it afterwards shows that the compaction run put it
    // back.
    dropCostHistory(data("data.mdb"));
    compact();
    EXPECT_EQ(msg->lastText(), kDone);
    expectCostHistory(data("data.mdb"));
}

TEST_F(CompactionTest, RefusedWhileTheBackOfficeOrCashDeskRuns) {
    makeDatabase(data("data.mdb"), "live");
    for (const char* program : {"Storvane", "收银台"}) {
        SCOPED_TRACE(program);
        // Held for one pass of the loop, so each program is tested as the only one running.
        SingleInstance running(QString::fromUtf8(program));
        ASSERT_TRUE(running.acquire());
        const auto before = snapshot(dataDir());
        msg->clear();
        compact();
        ASSERT_EQ(msg->texts().size(), 2);
        EXPECT_TRUE(msg->lastText().startsWith("数据库正在使用中，不能压缩。")) << msg->lastText().toStdString();
        // std::string makes this a comparison of text; two const char pointers would compare
        // addresses.
        EXPECT_TRUE(msg->lastText().contains(program == std::string("Storvane") ? "后台（Storvane）" : "收银台"));
        auto after = snapshot(dataDir());
        // The lock file of the running program is left out on both sides, so only the other files
        // must be unchanged.
        after.remove(QString::fromUtf8(program) + ".lock");
        auto was = before;
        was.remove(QString::fromUtf8(program) + ".lock");
        EXPECT_EQ(after, was);
    }
}

// Another process has the database open: the compacted copy stays in temp.mdb and the database is
// not replaced under it.
TEST_F(CompactionTest, DatabaseOpenElsewhereIsNotReplaced) {
    grownDatabase();
    const QStringList before = rows(data("data.mdb"));
    OtherProcess other(data("data.mdb"));
    ASSERT_TRUE(other.isOpen());
    // Read after the other process has opened the file, so that whatever opening did to it is not
    // blamed on the tool.
    const QByteArray live = bytes(data("data.mdb"));
    compact();
    ASSERT_EQ(msg->texts().size(), 2);
    EXPECT_TRUE(msg->lastText().contains("不能替换原来的数据库文件")) << msg->lastText().toStdString();
    EXPECT_FALSE(msg->saw(kDone));
    EXPECT_EQ(bytes(data("data.mdb")), live);
    // The refusal comes after the copying: temp.mdb already holds every row that was in the
    // database.
    EXPECT_EQ(rows(data("temp.mdb")), before);
}
