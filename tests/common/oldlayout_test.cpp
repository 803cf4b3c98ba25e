// Reading an old data file: telling the kinds apart, the parsers of mdbtools' output, and the
// import of an Access file's tables (through a runner that answers as mdbtools does).
#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "common/db.h"
#include "common/oldlayout.h"
#include "fakemdbtools.h"
#include "fixture.h"
#include "oldshop.h"

using namespace OldLayout;

namespace {

class OldLayoutTest : public DbTest {};

TEST_F(OldLayoutTest, DetectTellsAccessOldAndCurrentFilesApart) {
    // The Jet, SQLite and plain text files all end in .mdb, so the name cannot tell them apart;
    // detect() has to go by the content.
    const QString access = folder->file("a.mdb"), old = folder->file("old.mdb"), text = folder->file("t.mdb");
    QByteArray jet(512, '\0');
    // The length is given because the signature contains zero bytes; without it the text would end
    // at the very first one. Four leading bytes and the 15 letters of the name make 19, so the
    // name starts at offset 4.
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    folder->write("a.mdb", jet);
    QByteArray ace = jet;
    // This name has 15 letters too, so it replaces the other one in place and the header stays 512
    // bytes long.
    ace.replace(4, 15, "Standard ACE DB");
    folder->write("b.accdb", ace);
    folder->write("t.mdb", "not a database at all");
    OldShop::write(old);
    EXPECT_EQ(detect(access), Kind::Access);
    EXPECT_EQ(detect(folder->file("b.accdb")), Kind::Access);
    EXPECT_EQ(detect(old), Kind::OldSqlite);
    EXPECT_EQ(detect(folder->file("data/data.mdb")), Kind::None);  // the current layout
    EXPECT_EQ(detect(text), Kind::None);
    EXPECT_EQ(detect(folder->file("missing.mdb")), Kind::None);
}

TEST_F(OldLayoutTest, SchemaOfMdbSchemaAccessOutput) {
    // The sample is uneven on purpose of the test: comment lines come before the first table, the
    // first table ends its lines with \r\n and the second with \n, and several tabs part a name
    // from its type.
    const QByteArray out =
        "-- ----------------------------------------------------------\n"
        "-- MDB Tools - A library for reading MS Access database files\n"
        "-- ----------------------------------------------------------\n\n"
        "-- That file uses encoding UTF-8\n\n"
        "CREATE TABLE [销售记录表]\r\n"
        " (\r\n"
        "\t[编号]\t\t\tLong Integer, \r\n"
        "\t[单号]\t\t\tText (50), \r\n"
        "\t[日期]\t\t\tDateTime, \r\n"
        "\t[实收总额]\t\t\tCurrency, \r\n"
        "\t[已过账]\t\t\tBoolean NOT NULL, \r\n"
        "\t[图片]\t\t\tOLE, \r\n"
        "\t[说明]\t\t\tMemo/Hyperlink (255)\r\n"
        ");\r\n\n"
        "CREATE TABLE [类别表]\n (\n\t[类别名]\t\t\tText (50), \n\t[ID]\t\t\tLong Integer\n);\n";
    const QList<Table> t = parseSchema(out);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].name, QStringLiteral("销售记录表"));
    ASSERT_EQ(t[0].columns.size(), 7);
    struct C {
        const char* name;
        const char* access;
        const char* sqlite;
    };
    // Expected in table order. The leading 编号 becomes the key that numbers itself, NOT NULL is no
    // part of the Access type of 已过账, and the length in brackets stays in the Access type but does
    // not reach the SQLite one. The OLE column has an empty SQLite type.
    const C cols[] = {{"编号", "Long Integer", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                      {"单号", "Text (50)", "TEXT"},
                      {"日期", "DateTime", "TEXT"},
                      {"实收总额", "Currency", "REAL"},
                      {"已过账", "Boolean", "INTEGER"},
                      {"图片", "OLE", ""},
                      {"说明", "Memo/Hyperlink (255)", "TEXT"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t[0].columns[i].name, QString::fromUtf8(cols[i].name));
        EXPECT_EQ(t[0].columns[i].accessType, QString::fromUtf8(cols[i].access));
        EXPECT_EQ(t[0].columns[i].sqliteType(), QString::fromUtf8(cols[i].sqlite)) << cols[i].name;
    }
    // Not first in its table: no key.
    EXPECT_FALSE(t[1].columns[1].key);
    EXPECT_EQ(t[1].columns[1].sqliteType(), QStringLiteral("INTEGER"));
}

TEST_F(OldLayoutTest, CsvFieldsKeepQuotesLineBreaksAndNulls) {
    // Inside quotes a doubled quote stands for one, and commas and line breaks belong to the text.
    // The five lines here therefore make four records, since the break in 两行 / 第二行 does not end
    // the record of XS2.
    const QByteArray out = "单号,说明,数量\n"
                           "\"XS1\",\"他说\"\"好\"\",明天\",3\n"
                           "\"XS2\",\"两行\n第二行\",\n"
                           "\"\",,0.5000\n";
    const QList<QList<Field>> r = parseCsv(out);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0][1].text, QStringLiteral("说明"));
    EXPECT_EQ(r[1][1].text, QStringLiteral("他说\"好\",明天"));
    EXPECT_EQ(r[1][2].text, QStringLiteral("3"));
    EXPECT_EQ(r[2][1].text, QStringLiteral("两行\n第二行"));
    // The comma at the end of the XS2 record still opens a third, empty field, so the record is as
    // wide as the heading.
    ASSERT_EQ(r[2].size(), 3);
    EXPECT_TRUE(r[2][2].text.isEmpty());
    // The quoted flag is the one thing that parts a null from an empty text, as both have an empty
    // text; value() depends on it below.
    EXPECT_FALSE(r[2][2].quoted);
    EXPECT_TRUE(r[3][0].quoted);  // empty text, not null

    const Column text{QStringLiteral("单号"), QStringLiteral("Text (50)")};
    const Column money{QStringLiteral("数量"), QStringLiteral("Currency")};
    const Column flag{QStringLiteral("有效"), QStringLiteral("Boolean")};
    const Column date{QStringLiteral("日期"), QStringLiteral("DateTime")};
    EXPECT_TRUE(value(r[2][2], money).isNull());
    EXPECT_EQ(value(r[3][0], text), QVariant(QString()));
    // QVariant's equality ignores whether a side is null, so the check above would also pass for a
    // null text. This one settles it.
    EXPECT_FALSE(value(r[3][0], text).isNull());
    EXPECT_DOUBLE_EQ(value(r[3][2], money).toDouble(), 0.5);
    struct V {
        const char* in;
        const Column* column;
        QVariant out;
    };
    // A true flag becomes -1, whether it arrives as 1 or as TRUE. A time of midnight is dropped
    // and leaves the bare date, while any other time is kept. Currency is rounded to four
    // decimals, 12.34567 to 12.3457, and a text of digits keeps its leading zeros.
    const V values[] = {
        {"1", &flag, -1},
        {"0", &flag, 0},
        {"TRUE", &flag, -1},
        {"2013-04-01 00:00:00", &date, QStringLiteral("2013-04-01")},
        {"2013-04-01 10:05:09", &date, QStringLiteral("2013-04-01 10:05:09")},
        {"12.34567", &money, 12.3457},
        {"007", &text, QStringLiteral("007")},
    };
    for (const V& v : values)
        EXPECT_EQ(value(Field{QString::fromUtf8(v.in), false}, *v.column), v.out) << v.in;
}

TEST_F(OldLayoutTest, CsvReaderTakesTheOutputInPiecesAndTheLastLineWithoutABreak) {
    const QByteArray out = "\"单号\",\"说明\"\n\"XS1\",\"他说\"\"好\"\"\"\n\"XS2\",\"尾\"";
    // Pieces this small cut through the three UTF-8 bytes of a Chinese character and between the
    // two halves of a doubled quote, so the reader has to carry its state from one feed() to the
    // next.
    for (int size : {1, 2, 3, 5}) {
        QList<QList<Field>> got;
        CsvReader reader([&](const QList<Field>& r) { got.append(r); });
        for (qsizetype at = 0; at < out.size(); at += size) reader.feed(out.mid(at, size));
        // The input stops right after the closing quote of 尾, with no line break. Until finish()
        // is called, the reader cannot know that this quote is not the first half of a doubled
        // one, nor that the record is complete.
        reader.finish();
        ASSERT_EQ(got.size(), 3) << size;
        EXPECT_EQ(got[1][1].text, QStringLiteral("他说\"好\"")) << size;
        EXPECT_EQ(got[2][1].text, QStringLiteral("尾")) << size;
    }
}

TEST_F(OldLayoutTest, ImportReadsEveryTableAsItIs) {
    // This SQLite file holds the old shop's tables, and the fake runner answers the commands from
    // it. The test writes no old.mdb; its path is just passed on and shows up in the recorded
    // calls.
    const QString twin = folder->file("twin.db");
    OldShop::write(twin);
    Db target(QStringLiteral("target"));
    ASSERT_TRUE(target.openFile(folder->file("new.db")));
    QStringList calls;
    QString error;
    QStringList progress;
    ASSERT_TRUE(importAccess(folder->file("old.mdb"), target, FakeMdbTools::runner(twin, &calls), &error,
                             [&](const QString& t) { progress << t; }))
        << error.toStdString();
    // Every command with its arguments, none through a shell.
    EXPECT_EQ(calls[0], QStringLiteral("mdb-tables -1 ") + folder->file("old.mdb"));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("mdb-schema ")));
    EXPECT_TRUE(calls[1].endsWith(folder->file("old.mdb") + QStringLiteral(" access")));
    // The exports come after the table list and the schema. The two formats make dates arrive as
    // value() expects them, and "-b strip" leaves binary data out of the output.
    EXPECT_TRUE(calls[2].startsWith(QStringLiteral("mdb-export -D %Y-%m-%d %H:%M:%S -T %Y-%m-%d %H:%M:%S -b strip ")));
    EXPECT_TRUE(target.tableExists(QStringLiteral("库存表")));
    EXPECT_TRUE(target.tableExists(QStringLiteral("退货明细记录")));
    const Row p = target.rows(QStringLiteral("SELECT * FROM 库存表 WHERE 商品编号='P1' AND 仓库='分店'"))[0];
    EXPECT_DOUBLE_EQ(p.value("数量").toDouble(), 5);
    EXPECT_EQ(p.value("品名").toString(), QStringLiteral("铅笔"));
    EXPECT_EQ(p.value("备注").toString(), QString());
    // The flag keeps Access's -1 for true, so a query must test for <>0 and not for =1.
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT 已过账 FROM 销售记录表 WHERE 单号='XS1'")).toInt(), -1);
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT 时间 FROM 销售记录表 WHERE 单号='XS1'")).toString(),
              QStringLiteral("2013-04-01 10:00:00"));
    EXPECT_TRUE(target.scalar(QStringLiteral("SELECT 库存下限 FROM 商品表 WHERE 商品编号='P4'")).isNull());
    // The key numbers new rows itself.
    target.exec(QStringLiteral("INSERT INTO 客户表(客户编号) VALUES('K9')"));
    // The insert names no ID and gets 3, so numbering goes on after the imported rows and does not
    // begin again at 1.
    EXPECT_EQ(target.scalar(QStringLiteral("SELECT ID FROM 客户表 WHERE 客户编号='K9'")).toInt(), 3);
    EXPECT_FALSE(progress.isEmpty());
}

TEST_F(OldLayoutTest, ImportFailureSaysWhyInTheSystemsWords) {
    Db target(QStringLiteral("target"));
    ASSERT_TRUE(target.openFile(folder->file("new.db")));
    QString error;
    // Behaves like a program that cannot be started: nothing is sent to the sink, the reason goes
    // into the error text and the result is false.
    const Runner missing = [](const QString&, const QStringList&, const Sink&, QString* e) {
        *e = QStringLiteral("execvp: No such file or directory");
        return false;
    };
    EXPECT_FALSE(importAccess(folder->file("old.mdb"), target, missing, &error));
    // The message opens with the application's own sentence and also carries the runner's reason,
    // which is checked next.
    EXPECT_TRUE(error.startsWith(QStringLiteral("不能读取Access数据文件（需要安装mdbtools）。"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No such file")));
}

TEST_F(OldLayoutTest, CopyOfAnSqliteFileLeavesTheOriginalAlone) {
    const QString old = folder->file("old.mdb");
    OldShop::write(old);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The digest stands for the whole content, so a change of a single byte during the copy would
    // show. The file is closed before copying and opened again to read it afresh.
    const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    QString error;
    ASSERT_TRUE(copySqlite(old, folder->file("copy.db"), &error)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
    Db copy(QStringLiteral("copy"));
    ASSERT_TRUE(copy.openFile(folder->file("copy.db")));
    // Opening the copy is not enough: the rows must have come along too.
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM 库存表")).toInt(), 5);
}

// The real commands, where the machine has them: a file that is no Access file is refused.
TEST_F(OldLayoutTest, RealMdbtoolsRefusesAFileThatIsNotAnAccessFile) {
    // Without the tools the test is skipped, not failed, so the suite also runs on a machine that
    // lacks them.
    if (QStandardPaths::findExecutable(QStringLiteral("mdb-tables")).isEmpty()) GTEST_SKIP() << "mdbtools not installed";
    folder->write("bad.mdb", QByteArray(4096, 'x'));
    Db target(QStringLiteral("target"));
    ASSERT_TRUE(target.openFile(folder->file("new.db")));
    QString error;
    EXPECT_FALSE(importAccess(folder->file("bad.mdb"), target, processRunner(), &error));
    // The wording comes partly from the installed tool, so it is enough that some reason is given.
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
