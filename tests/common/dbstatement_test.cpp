// The statement a long save prepares once: values stored as Qt's own binding stores them, rows read
// back, and a failure that leaves the statement ready for the next values.
#include <gtest/gtest.h>

#include "common/db.h"
#include "common/dbstatement.h"
#include "fixture.h"

namespace {

class DbStatementTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().exec("CREATE TABLE 试样 (编号 INTEGER PRIMARY KEY, 名 TEXT, 数 REAL, 整 BIGINT, 标 INTEGER)");
    }
    // What a column holds, as text; NULL for null.
    QString stored(int id, const char* column) const {
        const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM 试样 WHERE 编号 = :i").arg(QString::fromUtf8(column)),
                                       {{"i", id}});
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
};

// Each kind of value lands as Db::exec would land it; a null text is NULL, an empty one is ''.
TEST_F(DbStatementTest, ValuesAreStoredAsTheQueryBindsThem) {
    struct Case {
        const char* what;
        QVariant name, number, whole, flag;
        const char* name_, *number_, *whole_, *flag_;  // stored, as text
    };
    const Case cases[] = {
        {"texts and numbers", QString("可乐 500ml"), 2.75, qint64(9000000000LL), -1, "可乐 500ml", "2.75", "9000000000", "-1"},
        {"empty text is not null", QString(""), 0.0, 0, 0, "", "0", "0", "0"},
        {"null text, invalid value", QString(), QVariant(), QVariant(), QVariant(), "NULL", "NULL", "NULL", "NULL"},
        {"blanks kept", QString(" 空格 "), -0.5, 7, 1, " 空格 ", "-0.5", "7", "1"},
        {"int given for a real column", QString("x"), 3, 12, 0, "x", "3", "12", "0"},
    };
    DbStatement insert(db(), "INSERT INTO 试样(编号,名,数,整,标) VALUES(?,?,?,?,?)");
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        EXPECT_FALSE(insert.run({id, c.name, c.number, c.whole, c.flag})) << c.what;
        EXPECT_EQ(stored(id, "名"), QString::fromUtf8(c.name_)) << c.what;
        EXPECT_EQ(stored(id, "数").toDouble(), QString::fromUtf8(c.number_).toDouble()) << c.what;
        EXPECT_EQ(stored(id, "数") == "NULL", QString::fromUtf8(c.number_) == "NULL") << c.what;
        EXPECT_EQ(stored(id, "整"), QString::fromUtf8(c.whole_)) << c.what;
        EXPECT_EQ(stored(id, "标"), QString::fromUtf8(c.flag_)) << c.what;
    }
}

// The binds of a known kind store what the QVariant bind stores; a text's null-ness survives its
// UTF-8 form (an empty text stays '').
TEST_F(DbStatementTest, TypedValuesAreStoredAsTheirQVariants) {
    DbStatement insert(db(), "INSERT INTO 试样(编号,名,数,整,标) VALUES(?,?,?,?,?)");
    struct Case {
        QString text;
        bool asUtf8;
        const char* stored;
    };
    const Case cases[] = {{"名字", false, "名字"}, {"", false, ""},        {QString(), false, "NULL"},
                          {"名字", true, "名字"},  {"", true, ""},         {QString(), true, "NULL"}};
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        insert.bindInteger(0, id);
        if (c.asUtf8)
            insert.bindUtf8(1, c.text.toUtf8());
        else
            insert.bindText(1, c.text);
        insert.bindNumber(2, 1.25 * id);
        insert.bindInteger(3, 5000000000LL + id);
        insert.bindInteger(4, -1);
        EXPECT_FALSE(insert.run());
        EXPECT_EQ(stored(id, "名"), QString::fromUtf8(c.stored)) << id;
        EXPECT_DOUBLE_EQ(stored(id, "数").toDouble(), 1.25 * id) << id;
        EXPECT_EQ(stored(id, "整"), QString::number(5000000000LL + id)) << id;
        EXPECT_EQ(stored(id, "标"), "-1") << id;
    }
}

// Rows come one by one; a select left half-read gives way to the next values.
TEST_F(DbStatementTest, RowsAreReadInOrderAndAHalfReadSelectStartsAgain) {
    DbStatement insert(db(), "INSERT INTO 试样(编号,名,数) VALUES(?,?,?)");
    for (int i = 1; i <= 4; ++i) insert.run({i, QStringLiteral("名%1").arg(i), i * 1.5});
    DbStatement select(db(), "SELECT 名, 数, 编号 FROM 试样 WHERE 数 > ? ORDER BY 编号");
    ASSERT_TRUE(select.run({2.0}));
    QStringList seen;
    do seen << select.value(0).toString() + "=" + QString::number(select.value(1).toDouble()) + "#" +
                   QString::number(select.value(2).toLongLong());
    while (select.next());
    EXPECT_EQ(seen.join(' '), "名2=3#2 名3=4.5#3 名4=6#4");
    EXPECT_FALSE(select.next());

    ASSERT_TRUE(select.run({0.0}));
    EXPECT_EQ(select.value(0).toString(), "名1");  // first row, then dropped half-way
    ASSERT_TRUE(select.run({4.0}));
    EXPECT_EQ(select.value(0).toString(), "名3");
    select.reset();
    EXPECT_FALSE(select.run({100.0}));
    EXPECT_TRUE(select.value(0).isNull());
}

// An engine refusal throws with the engine's words and the statement; the next run works.
TEST_F(DbStatementTest, AFailedRunThrowsAndTheStatementGoesOn) {
    DbStatement insert(db(), "INSERT INTO 试样(编号,名) VALUES(?,?)");
    insert.run({1, QString("一")});
    try {
        insert.run({1, QString("重复")});
        FAIL() << "a second row 1 was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(DbError::reason(e.engineText()), "数据有重复，不能保存。") << e.engineText().toStdString();
        EXPECT_TRUE(e.sql().contains("INSERT INTO 试样"));
    }
    insert.run({2, QString("二")});
    QStringList names;
    for (const QVariant& v : db().column("SELECT 名 FROM 试样 ORDER BY 编号")) names << v.toString();
    EXPECT_EQ(names.join(','), "一,二");
    EXPECT_THROW(DbStatement(db(), "SELECT 没有 FROM 试样"), DbError);
}

}  // namespace
