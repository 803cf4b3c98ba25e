// The maintenance tools on a server installation: the restore and compaction tools say so and touch
// no file, and a shop's data file is copied into an empty server database whole and verified, or
// not at all.
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "common/costhistory.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "fixture.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "shop.h"
#include "testserver.h"
#include "tools/compaction.h"
#include "tools/dbfiles.h"
#include "tools/restore.h"
#include "tools/rewinnaform.h"
#include "tools/servercopy.h"
#include "tools/squalletform.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so tests that
// compare contents make sure elsewhere that the file is there.
QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The map is keyed by file name, so comparing two snapshots finds added, removed and changed files
// alike. Hidden files count too; subfolders are not entered.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> m;
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        m.insert(fi.fileName(), bytes(fi.absoluteFilePath()));
    return m;
}

// A value as both databases hand it back: numbers by value, text as it is.
QString shown(const QVariant& v) {
    // NULL gets a sign of its own, because toString() would turn it into the same empty text as an
    // empty string and a lost NULL would pass unnoticed.
    if (v.isNull()) return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    // One database may return 3 as an integer and the other as 3.0; both become "3". Fifteen
    // significant digits also drop the last-bit noise of a double: 0.1 + 0.2 gives "0.3".
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    // Hex keeps zero bytes and bytes that are no valid text apart when the rows are compared.
    case QMetaType::QByteArray: return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

// Every row of a table, each as one text of its columns in the file's order, sorted.
QStringList allRows(const Db& db, const QString& table, const QStringList& columns) {
    QStringList cols;
    // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so a column
    // the file calls "ID" has to be asked for as "id" on the server.
    for (const QString& c : columns) cols << QLatin1Char('"') + (db.isServer() ? c.toLower() : c) + QLatin1Char('"');
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(cols.join(QStringLiteral(", ")), table));
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < columns.size(); ++i) r << shown(q.value(i));
        out << r.join(QStringLiteral(" | "));
    }
    // Without ORDER BY the two databases may return rows in different orders. Sorting removes that
    // difference, and duplicate rows stay separate entries, so their number is compared as well.
    out.sort();
    return out;
}

// Looks for a table of whatever name in the current schema, not just the shop's, so a half-made
// layout counts as not empty. A table without rows counts too.
bool serverEmpty(const Db& server) {
    return !server.exists(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema()"));
}

}  // namespace

// Gives each test a program folder with an empty server database of its own and a recorder for
// message boxes. Tests put a shop file into data/, run a tool and then look at the server through
// a fresh connection from server().
class ServerToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is. It
        // therefore has to cope with folder and msg being null, which reset() does.
        if (!TestServer::active()) GTEST_SKIP() << "a server installation needs the server";
        folder = std::make_unique<ProgramFolder>();  // an empty database of its own, named in data/db.ini
        msg = std::make_unique<ScriptedMsg>();
        DbIni::ensure();
        DbFiles::setTiming({200, 300});
    }
    void TearDown() override {
        // The forms are handed out by reference and live on after the test body, so they are
        // destroyed here, while the message recorder and the folder still exist.
        destroyRewinnaForm();
        destroySqualletForm();
        // The timing is set without an object and would carry over into the tests that follow; the
        // empty value takes back what SetUp set.
        DbFiles::setTiming({});
        msg.reset();
        folder.reset();
    }
    QString data(const QString& name) const { return dataDir() + QLatin1Char('/') + name; }

    // The server database of this folder, opened as the programs open it.
    std::unique_ptr<Db> server() const {
        auto db = std::make_unique<Db>(QStringLiteral("look"));
        // EXPECT rather than ASSERT: an ASSERT macro returns without a value and so cannot stand
        // in a function that returns the connection.
        EXPECT_TRUE(db->open(QString()));
        EXPECT_TRUE(db->isServer());
        return db;
    }

    // A shop file with documents of every kind, as the programs store them.
    void makeShopFile(const QString& path) {
        // A failed ASSERT in here ends this helper but not the test that called it, so the caller
        // goes on with whatever the file holds by then.
        Db f(QStringLiteral("shopfile"));
        ASSERT_TRUE(f.openFile(path));
        Schema::ensure(f);
        Shop::warehouse(f, QStringLiteral("总店"), QStringLiteral("01"));
        Shop::warehouse(f, QStringLiteral("分店"), QStringLiteral("02"));
        Shop::stockProduct(f, QStringLiteral("K1"), QStringLiteral("可乐"), 2.5, 3.75);
        Shop::stockProduct(f, QStringLiteral("Q1"), QStringLiteral("雪碧"), 1.25, 2.5);
        Shop::stockProduct(f, QStringLiteral("GONE"), QStringLiteral("已删除"), 9, 9);
        // A gap in the numbers: the copy keeps them and numbers new rows after the last.
        f.exec(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号='GONE'"));
        // These figures return in the cost test: 40 at 2.5 and 12 at 2.25 make 100 + 27 = 127 for
        // 52 pieces.
        Shop::opening(f, QStringLiteral("K1"), 40, QStringLiteral("总店"), 2.5);
        Shop::purchase(f, QStringLiteral("K1"), 12, QStringLiteral("总店"), 2.25, QStringLiteral("2026-03-01"));
        Shop::purchase(f, QStringLiteral("Q1"), 7, QStringLiteral("分店"), 1.5, QStringLiteral("2026-03-01"), -1, {},
                       QStringLiteral("JH002"));
        Shop::sale(f, QStringLiteral("K1"), 5, QStringLiteral("总店"), 3.75);
        Shop::sale(f, Shop::SaleRow{.number = "XS002", .customerCode = "C1", .customerName = "张三", .freight = 6.5, .paid = 11.25},
                   {Shop::SaleLineRow{.code = "K1", .name = "可乐", .qty = 3, .price = 3.75}});
        Shop::stockTake(f, QStringLiteral("K1"), 47, 46, QStringLiteral("总店"));
        Shop::transfer(f, QStringLiteral("K1"), 4, QStringLiteral("总店"), QStringLiteral("分店"));
        Shop::assembly(f, QStringLiteral("Q1"), QStringLiteral("拆开"), 1, QStringLiteral("分店"));
        Shop::partner(f, QStringLiteral("C1"), QStringLiteral("张三"));
        Shop::customerPayment(f, QStringLiteral("C1"), QStringLiteral("张三"), 11.25);
        f.exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称,期初金额) VALUES('现金',100.5)"));
        // The texts are bound, not written into the statement, so the quotes and backslashes reach
        // the table unchanged and the copy alone is put to the test.
        f.exec(QStringLiteral("INSERT INTO 日志表(操作员,操作,时间) VALUES(:o,:a,'2026-03-01 08:00:00')"),
               {{"o", QStringLiteral("管理员")}, {"a", QStringLiteral("引号'和\"反斜杠\\ 与 %_ 都照原样")}});
        // Text that a copy stream must carry as it is: tab, line ends, a backslash before N.
        f.exec(QStringLiteral("INSERT INTO 日志表(操作员,操作,时间) VALUES(:o,:a,'2026-03-01 08:01:00')"),
               {{"o", QStringLiteral("管理员")}, {"a", QStringLiteral("制表\t换行\n回车\r斜杠\\N 结尾\\")}});
        // A table of the shop's own: bytes, and a blank text where a number belongs (no number).
        f.exec(QStringLiteral("CREATE TABLE 自定义表(编号 INTEGER PRIMARY KEY, 图片 BLOB, 数量 REAL, 说明 TEXT)"));
        // The length 6 is needed because the first byte is zero: without it QByteArray would take
        // the literal as a C string and end up empty. The bytes include a backslash, a tab and
        // 0xFF, which is not valid UTF-8.
        f.exec(QStringLiteral("INSERT INTO 自定义表(图片,数量,说明) VALUES(:b, 2.5, 'a')"),
               {{"b", QByteArray("\x00\x01\\\tN\xff", 6)}});
        // SQLite keeps text that is no number as text even in a REAL column, so the two blanks
        // really are stored in the file.
        f.exec(QStringLiteral("INSERT INTO 自定义表(图片,数量,说明) VALUES(NULL, '  ', NULL)"));
        f.exec(QStringLiteral("INSERT INTO 缺省值设定表(类别,默认值) VALUES('复制测试','文件里的值')"));
        // Changes a setting that Schema::ensure has laid out, so a copy that let the new
        // database's default win would show up as a value other than 8.
        f.exec(QStringLiteral("UPDATE 缺省值设定表 SET 默认值='8' WHERE 类别='单号长度'"));
        // Closed before a tool reads the file or its bytes are compared, so that no connection of
        // the test is still at work on it.
        f.close();
    }

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<ScriptedMsg> msg;
};

TEST_F(ServerToolsTest, CompactionSaysTheServerKeepsItsOwnSpaceAndTouchesNoFile) {
    // The content is no database. It sits where the data file would be, so a compaction that went
    // ahead would meet it and the snapshot would show the change.
    folder->write(QStringLiteral("data/data.mdb"), "a file from before the server");
    const auto before = snapshot(dataDir());
    TSqualletForm& w = SqualletForm();
    w.show();
    w.FlatButton1Click();
    ASSERT_EQ(msg->shown().size(), 1);  // no question first: there is nothing to compact
    EXPECT_EQ(msg->lastText(), Compaction::serverMessage());
    EXPECT_TRUE(msg->lastText().contains(DbIni::server().shown()));
    // Called directly as well, without the form, and before the folder is compared, so the
    // comparison covers both ways in.
    EXPECT_EQ(Compaction::compact().result, Compaction::Result::OnServer);
    EXPECT_EQ(snapshot(dataDir()), before);
}

TEST_F(ServerToolsTest, RestoreSaysTheServerIsNoFileAndReplacesNothing) {
    // Both the data file and the backup are complete shop files, so the refusal cannot come from a
    // missing or broken file.
    makeShopFile(data("data.mdb"));
    const QString backups = folder->file(QStringLiteral("备份"));
    QDir().mkpath(backups);
    makeShopFile(backups + QStringLiteral("/2026-03-01.mdb"));
    QStringList lines(62);
    lines[52] = QStringLiteral("[数据库备份路径]");
    lines[53] = backups;
    ASSERT_TRUE(Gbk::writeLines(data(QStringLiteral("data.ini")), lines));
    {
        // The marker row shows at the end whether the server's data survived. The block closes
        // this connection before the form is opened.
        auto s = server();
        Schema::ensure(*s);
        s->exec(QStringLiteral("INSERT INTO 缺省值设定表(类别,默认值) VALUES('恢复测试','服务器')"));
    }
    const auto before = snapshot(dataDir());
    TRewinnaForm& w = RewinnaForm();
    w.show();
    EXPECT_EQ(msg->lastText(), Restore::serverMessage());
    // The backup is still listed on a server installation, so the click below has a real file to
    // refuse.
    const auto found = w.ListView1->findItems(QStringLiteral("2026-03-01.mdb"), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    w.ListView1->setCurrentItem(found.first());
    found.first()->setSelected(true);
    w.FlatButton5Click();
    EXPECT_EQ(msg->lastText(), Restore::serverMessage());
    // The refusal text was already shown when the form opened. That the click replaced nothing is
    // seen from the missing success message and the unchanged folder.
    EXPECT_FALSE(msg->saw(QStringLiteral("操作完成！")));
    EXPECT_EQ(snapshot(dataDir()), before);  // no old.mdb, the file as it was
    EXPECT_EQ(Restore::replace(backups + QStringLiteral("/2026-03-01.mdb"), nullptr), Restore::Outcome::OnServer);
    EXPECT_EQ(server()->scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='恢复测试'")).toString(),
              QStringLiteral("服务器"));
}

TEST_F(ServerToolsTest, AShopFileIsCopiedWholeAndEveryRowIsFound) {
    const QString file = data(QStringLiteral("data.mdb"));
    makeShopFile(file);
    const QByteArray fileBefore = bytes(file);
    const ServerCopy::Outcome o = ServerCopy::copy();
    ASSERT_EQ(o.result, ServerCopy::Result::Done) << o.text.toStdString();
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("数据文件 %1 已经复制到%2：").arg(QDir::toNativeSeparators(file), DbIni::server().shown())))
        << o.text.toStdString();
    EXPECT_EQ(bytes(file), fileBefore);  // only read

    Db f(QStringLiteral("file"));
    ASSERT_TRUE(f.openFile(file));
    auto s = server();
    qint64 rows = 0;
    // Leaves out SQLite's own tables, such as sqlite_sequence, which have no counterpart on the
    // server.
    for (const QVariant& t : f.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"))) {
        const QString table = t.toString();
        // These tables are left out of the comparison and of the sum, so o.rows has to leave them
        // out too.
        if (ServerCopy::isKeptStockTable(table)) continue;
        ASSERT_TRUE(s->tableExists(table)) << table.toStdString();
        // The file's column list is used for both sides, so a different column order on the server
        // makes no difference.
        const QStringList cols = f.columns(table);
        // Row 2 of the shop's own table joins to "2 | ∅ |", four spaces, "| ∅": two spaces are the
        // stored blanks and two belong to the separators. The expected text is changed for that
        // one cell; the other rows must match as they are.
        QStringList inFile = allRows(f, table, cols);
        // A blank where a number belongs is no number: the server holds none there.
        if (table == QStringLiteral("自定义表")) inFile.replaceInStrings(QStringLiteral("2 | ∅ |    | ∅"), QStringLiteral("2 | ∅ | ∅ | ∅"));
        EXPECT_EQ(allRows(*s, table, cols), inFile) << table.toStdString();
        rows += inFile.size();
    }
    EXPECT_EQ(o.rows, rows);
    // What the shop wrote is there, the new database's defaults did not come on top.
    EXPECT_EQ(s->scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='单号长度'")).toString(), QStringLiteral("8"));
    // Employees laid out by default on the server in addition to the copied ones would make this
    // count larger than the file's.
    EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM 员工资料表")).toInt(),
              f.scalar(QStringLiteral("SELECT count(*) FROM 员工资料表")).toInt());
    // New rows are numbered after the copied ones, past the gap of the deleted product.
    const qint64 lastProduct = f.scalar(QStringLiteral("SELECT max(ID) FROM 商品表")).toLongLong();
    // sqlite_sequence remembers the highest number ever given, so it stays above max(ID) after the
    // last product was deleted. This confirms that the gap exists before the next check relies on
    // it.
    EXPECT_GT(f.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='商品表'")).toLongLong(), lastProduct);
    Shop::stockProduct(*s, QStringLiteral("N1"));
    EXPECT_GT(s->scalar(QStringLiteral("SELECT ID FROM 商品表 WHERE 商品编号='N1'")).toLongLong(), lastProduct);
    const qint64 logId = s->insert(QStringLiteral("INSERT INTO 日志表(操作员,操作,时间) VALUES('甲','新','2026-03-02 08:00:00')"));
    EXPECT_GT(logId, f.scalar(QStringLiteral("SELECT max(编号) FROM 日志表")).toLongLong());
    f.close();

    // Once the server holds the shop, a second copy is refused and changes nothing.
    const qint64 logRows = s->scalar(QStringLiteral("SELECT count(*) FROM 日志表")).toLongLong();
    const ServerCopy::Outcome again = ServerCopy::copy();
    EXPECT_EQ(again.result, ServerCopy::Result::TargetNotEmpty);
    EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM 日志表")).toLongLong(), logRows);
    EXPECT_TRUE(s->exists(QStringLiteral("SELECT 1 FROM 商品表 WHERE 商品编号='N1'")));
}

// The purchase cost history is counted again on the server from the copied lines, and its
// triggers run there afterwards.
TEST_F(ServerToolsTest, TheCopyCarriesThePurchaseCostHistory) {
    const QString file = data(QStringLiteral("data.mdb"));
    makeShopFile(file);
    ASSERT_EQ(ServerCopy::copy().result, ServerCopy::Result::Done);
    Db f(QStringLiteral("file"));
    ASSERT_TRUE(f.openFile(file));
    auto s = server();
    const QStringList cols{"键", "色", "码", "条", "批", "日", "额", "量"};
    // Comparing the rows of the history itself covers all variants and days, not just the ones
    // priced below.
    EXPECT_EQ(allRows(*s, CostHistory::table(), cols), allRows(f, CostHistory::table(), cols));
    f.close();
    EXPECT_TRUE(CostHistory::keptInPlace(*s));
    // unitCostSql() takes SQL expressions rather than values, so each literal is passed with its
    // quotes already around it.
    const auto cost = [&](const char* code, const char* day) {
        // The helpers' variant: 红 / L / 690 / a blank batch.
        return s->scalar(QStringLiteral("SELECT ") + CostHistory::unitCostSql(QStringLiteral("'%1'").arg(QString::fromUtf8(code)),
                                                                                QStringLiteral("'红'"), QStringLiteral("'L'"), QStringLiteral("'690'"),
                                                                                QStringLiteral("''"), QStringLiteral("'%1'").arg(QString::fromUtf8(day))))
            .toDouble();
    };
    // K1: opening 40 at 2.5 and 12 at 2.25 on 03-01: 127/52 = 2.4423. Q1: 7 at 1.5.
    EXPECT_DOUBLE_EQ(cost("K1", "2026-03-01"), 2.44);
    // The day before the purchases leaves just the opening stock: 100 / 40 = 2.5. The lower-case
    // code also shows that letter case does not matter.
    EXPECT_DOUBLE_EQ(cost("k1", "2026-02-28"), 2.5);
    EXPECT_DOUBLE_EQ(cost("Q1", "2026-03-01"), 1.5);
    // A purchase saved on the server afterwards: (127 + 8 × 4) / 60 = 2.65.
    Shop::purchase(*s, QStringLiteral("K1"), 8, QStringLiteral("总店"), 4, QStringLiteral("2026-03-02"));
    EXPECT_DOUBLE_EQ(cost("K1", "2026-03-02"), 2.65);
    // The cost is asked for as of a day, so the purchase of 03-02 must not change the answer for
    // 03-01.
    EXPECT_DOUBLE_EQ(cost("K1", "2026-03-01"), 2.44);
}

TEST_F(ServerToolsTest, ADatabaseTheBackOfficeAlreadyLaidOutIsRefusedUnchanged) {
    makeShopFile(data(QStringLiteral("data.mdb")));
    {
        auto s = server();
        // The layout alone has no products. The refusal must therefore come from the tables being
        // there, not from the amount of data in them.
        Schema::ensure(*s);
        s->exec(QStringLiteral("INSERT INTO 缺省值设定表(类别,默认值) VALUES('服务器上的','留着')"));
    }
    const ServerCopy::Outcome o = ServerCopy::copy();
    EXPECT_EQ(o.result, ServerCopy::Result::TargetNotEmpty);
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("%1 里已经有数据表，不是空的数据库，不能复制到这里。服务器上的数据库没有改动。")
                                      .arg(DbIni::server().shown())))
        << o.text.toStdString();
    auto s = server();
    EXPECT_EQ(s->scalar(QStringLiteral("SELECT 默认值 FROM 缺省值设定表 WHERE 类别='服务器上的'")).toString(), QStringLiteral("留着"));
    // The product table exists here, so this query runs; no row means that the copy did not begin
    // to fill it.
    EXPECT_FALSE(s->exists(QStringLiteral("SELECT 1 FROM 商品表")));
    EXPECT_FALSE(s->exists(QStringLiteral("SELECT 1 FROM 缺省值设定表 WHERE 类别='复制测试'")));
}

TEST_F(ServerToolsTest, AFileThatIsNoShopDatabaseIsRefusedAndTheServerStaysEmpty) {
    const QString file = data(QStringLiteral("data.mdb"));
    // A sound SQLite file without the shop's tables, so it opens normally and has to be recognised
    // by its contents.
    const auto foreign = [&] {
        Db f(QStringLiteral("foreign"));
        ASSERT_TRUE(f.openFile(file));
        f.exec(QStringLiteral("CREATE TABLE 其它程序 (a TEXT)"));
        f.close();
    };
    const auto cutShort = [&] {
        makeShopFile(file);
        // The side files go first, because SQLite could otherwise complete the shortened file from
        // them. Half the file still keeps the header at its start, so it passes as a database and
        // is found damaged, not foreign.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        DataFile::Problem problem;
    } cases[] = {
        {"text, not a database", [&] { folder->write(QStringLiteral("data/data.mdb"), "这不是数据库，只是一段文字。"); },
         DataFile::Problem::NotDatabase},
        {"another program's database", foreign, DataFile::Problem::NotShopDatabase},
        {"a shop file cut short", cutShort, DataFile::Problem::Damaged},
    };
    {
        // A path given to copy() takes the place of the folder's own data file. Nothing exists
        // there, and the whole message is compared, path included.
        const ServerCopy::Outcome o = ServerCopy::copy(data(QStringLiteral("别的.mdb")));
        EXPECT_EQ(o.result, ServerCopy::Result::SourceProblem);
        EXPECT_EQ(o.text, QStringLiteral("数据文件 %1 不存在。没有复制任何数据。").arg(data(QStringLiteral("别的.mdb"))));
        EXPECT_TRUE(serverEmpty(*server()));
    }
    for (const auto& c : cases) {
        // SQLite looks for the side files next to the database, so those of one case must not be
        // left lying beside the next case's file.
        for (const QString& n : {QStringLiteral("data.mdb"), QStringLiteral("data.mdb-wal"), QStringLiteral("data.mdb-shm")})
            QFile::remove(data(n));
        c.make();
        // Makes sure the prepared file has the intended problem; otherwise the refusal below could
        // have another cause.
        ASSERT_EQ(DataFile::inspect(file), c.problem) << c.what;
        const ServerCopy::Outcome o = ServerCopy::copy();
        EXPECT_EQ(o.result, ServerCopy::Result::SourceProblem) << c.what;
        EXPECT_TRUE(o.text.startsWith(DataFile::message(c.problem, file))) << c.what << ": " << o.text.toStdString();
        EXPECT_TRUE(serverEmpty(*server())) << c.what;
    }
}

TEST_F(ServerToolsTest, ARowTheServerCannotTakeUndoesTheWholeCopy) {
    const QString file = data(QStringLiteral("data.mdb"));
    makeShopFile(file);
    {
        Db f(QStringLiteral("spoil"));
        ASSERT_TRUE(f.openFile(file));
        // The file takes any text in a money column; the server takes numbers only.
        f.exec(QStringLiteral("UPDATE 商品表 SET 单价='三块' WHERE 商品编号='Q1'"));
        f.close();
    }
    const ServerCopy::Outcome o = ServerCopy::copy();
    EXPECT_EQ(o.result, ServerCopy::Result::Failed);
    // Row 2 is Q1: K1 was stored before it, and the third product was deleted.
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("复制数据时出错，复制已经撤销，服务器上的数据库没有改动。\n数据表 商品表 的第 2 行不能写入服务器：")))
        << o.text.toStdString();
    // Not even the layout stayed: the server database is as empty as before.
    EXPECT_TRUE(serverEmpty(*server()));
}

// Needs no database: the comparison works on plain figures, a row count and a sum per column for
// each table.
TEST(ServerCopyRules, FiguresAreComparedPerTableAndColumn) {
    using ServerCopy::Figures;
    const Figures shop{3, {{"数量", 12.5}, {"id", 6}}};
    // An empty expected list means that the figures agree. 12.5 and 12.5 + 1e-12 are different
    // doubles yet must pass, since adding in another order shifts the last digits; 12.25 must be
    // reported. Differences are looked for in both directions, so an extra table on the server is
    // reported as well.
    const struct {
        const char* what;
        QMap<QString, Figures> server;
        QStringList expected;
    } cases[] = {
        {"the same", {{"商品表", shop}}, {}},
        {"a sum in another order", {{"商品表", Figures{3, {{"数量", 12.5 + 1e-12}, {"id", 6}}}}}, {}},
        {"a row short", {{"商品表", Figures{2, {{"数量", 12.5}, {"id", 6}}}}}, {"数据表 商品表 的行数：数据文件 3，服务器 2"}},
        {"a sum off", {{"商品表", Figures{3, {{"数量", 12.25}, {"id", 6}}}}}, {"数据表 商品表 字段 数量 的合计：数据文件 12.5，服务器 12.25"}},
        {"a column missing", {{"商品表", Figures{3, {{"id", 6}}}}}, {"数据表 商品表 字段 数量 的合计：数据文件 12.5，服务器 （没有这个字段）"}},
        {"a table missing", {}, {"数据表 商品表 没有复制到服务器"}},
        {"a table too many", {{"商品表", shop}, {"别的表", Figures{}}}, {"服务器上多出数据表 别的表"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerCopy::compare({{"商品表", shop}}, c.server), c.expected) << c.what;
}

TEST(ServerCopyFile, AFileInstallationHasNoServerToCopyTo) {
    ProgramFolder folder;
    ScriptedMsg msg;
    DbIni::ensure();
    // Set after ensure(), so that it overrides whichever backend the folder was set up with; the
    // test then holds with or without a server.
    DbIni::setValue(DbIni::kBackend, QStringLiteral("sqlite"));
    const ServerCopy::Outcome o = ServerCopy::copy();
    EXPECT_EQ(o.result, ServerCopy::Result::NotServer);
    EXPECT_TRUE(o.text.startsWith(QStringLiteral("数据库设置（data/db.ini）里没有使用 PostgreSQL 数据库服务器"))) << o.text.toStdString();
    // The refusal must come before a data file is opened, as opening one could leave a new file
    // behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/data.mdb"))));
}
