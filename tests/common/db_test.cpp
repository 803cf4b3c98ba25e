#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/db.h"
#include "common/docnumber.h"
#include "platform/gbk.h"
#include "fixture.h"
#include "testserver.h"
#include "staffwords.h"

class DbClass : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().exec("CREATE TABLE t (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT, 金额 REAL, 有效 INTEGER, 时间 TEXT)");
    }
};

TEST_F(DbClass, BindsNamedParametersIncludingRepeatsAndQuotes) {
    const QString evil = QStringLiteral("a'; DROP TABLE t; --");
    db().exec("INSERT INTO t(名称,金额) VALUES(:str1,:s1)", {{":str1", evil}, {"s1", 1.5}});
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t WHERE 名称=:str1", {{"str1", evil}}).toInt(), 1);
    // One name used twice binds in both places.
    db().exec("INSERT INTO t(名称) VALUES('苹果')");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t WHERE 名称 LIKE :k OR 名称 LIKE :k", {{"k", "%苹%"}}).toInt(), 1);
    // A time literal inside quotes is not taken for a parameter.
    EXPECT_EQ(db().scalar("SELECT '2001-01-01 01:01:01' || :x", {{"x", "!"}}).toString(),
              QStringLiteral("2001-01-01 01:01:01!"));
}

TEST_F(DbClass, FlagsAreMinusOneAndZero) {
    db().exec("INSERT INTO t(名称,有效) VALUES('a',:f)", {{"f", DbValue::flag(true)}});
    db().exec("INSERT INTO t(名称,有效) VALUES('b',:f)", {{"f", DbValue::flag(false)}});
    EXPECT_EQ(db().scalar("SELECT 有效 FROM t WHERE 名称='a'").toInt(), -1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t WHERE 有效=-1").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t WHERE 有效<>0").toInt(), 1);
}

TEST(DbValueMoney, RoundsToFourDecimals) {
    EXPECT_DOUBLE_EQ(DbValue::money(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(DbValue::money(-0.00004), 0.0);
    EXPECT_DOUBLE_EQ(DbValue::money(0.1 + 0.2), 0.3);
    EXPECT_DOUBLE_EQ(DbValue::money(std::nan("")), 0.0);
}

// A negative zero would show as "-0.00" wherever the stored value is formatted.
TEST_F(DbClass, MoneyWrittenAsMinusZeroIsStoredAsZero) {
    for (double v : {-0.0, -0.00004, -0.000049999, 0.0, 0.00004}) {
        SCOPED_TRACE(v);
        const double m = DbValue::money(v);
        EXPECT_EQ(m, 0.0);
        EXPECT_FALSE(std::signbit(m));
        db().exec("DELETE FROM t");
        db().exec("INSERT INTO t(金额) VALUES(:m)", {{"m", m}});
        const double stored = db().scalar("SELECT 金额 FROM t").toDouble();
        EXPECT_FALSE(std::signbit(stored));
        // The server writes a whole zero without its decimal (and a negative one as "-0").
        EXPECT_EQ(db().scalar("SELECT CAST(金额 AS TEXT) FROM t").toString(),
                  db().isServer() ? QStringLiteral("0") : QStringLiteral("0.0"));
    }
    EXPECT_TRUE(std::signbit(DbValue::money(-0.00005)));  // rounds to -0.0001, a real amount
}

TEST_F(DbClass, FailedStatementThrowsAndNamesTheStatement) {
    try {
        db().exec("SELECT 不存在 FROM t");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.sql().contains("不存在"));
    }
}

TEST_F(DbClass, TransactionRollsBackWhenNotCommitted) {
    try {
        Db::Transaction tr(db());
        db().exec("INSERT INTO t(名称) VALUES('x')");
        db().exec("INSERT INTO nosuchtable VALUES(1)");
        tr.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 0);

    {
        Db::Transaction tr(db());
        db().exec("INSERT INTO t(名称) VALUES('y')");
        tr.commit();
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 1);
}

TEST_F(DbClass, InnerFailureSpoilsOuterCommit) {
    Db::Transaction outer(db());
    db().exec("INSERT INTO t(名称) VALUES('outer')");
    {
        Db::Transaction inner(db());
        db().exec("INSERT INTO t(名称) VALUES('inner')");
        // inner left without commit: a part failed
    }
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 0);
}

TEST_F(DbClass, ProbeAndIgnoredStatement) {
    EXPECT_TRUE(db().checkopensql("SELECT 名称 FROM t"));          // empty result still opens
    EXPECT_FALSE(db().checkopensql("SELECT 不存在 FROM t"));        // missing column
    EXPECT_FALSE(db().checkopensql("SELECT 名称 FROM 没有的表"));   // missing table
    EXPECT_TRUE(msg->shown().isEmpty());

    db().exec("INSERT INTO t(名称,金额) VALUES('a',1)");
    db().updatesql("UPDATE t SET 金额=2, 不存在=3");  // fails, changes nothing
    EXPECT_EQ(db().scalar("SELECT 金额 FROM t").toDouble(), 1.0);
    // Adding a column twice keeps the first one and its type.
    db().updatesql("ALTER TABLE t ADD COLUMN 备注 TEXT");
    db().updatesql("ALTER TABLE t ADD COLUMN 备注 INTEGER");
    EXPECT_EQ(db().columns("t").count("备注"), 1);
}

TEST_F(DbClass, WalModeAndFullSync) {
    SKIP_ON_SERVER("the data file's journal");
    EXPECT_EQ(db().scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(db().scalar("PRAGMA synchronous").toInt(), 2);
}

TEST_F(DbClass, TwoConnectionsWriteAtOnce) {
    auto other = secondConnection();
    // A reader on one connection does not stop the other's writes (WAL).
    QSqlQuery open = db().exec("SELECT * FROM t");
    other->exec("INSERT INTO t(名称) VALUES('cash desk')");
    open.finish();

    // Two writers racing: each waits for the other's lock instead of failing.
    std::thread writer([&] {
        Db w(QStringLiteral("thread"));
        ASSERT_TRUE(w.open(folder->file("data/data.mdb")));
        for (int i = 0; i < 200; ++i) {
            Db::Transaction tr(w, Db::Transaction::Immediate);
            w.exec("INSERT INTO t(名称) VALUES('w')");
            tr.commit();
        }
    });
    for (int i = 0; i < 200; ++i) {
        Db::Transaction tr(*other, Db::Transaction::Immediate);
        other->exec("INSERT INTO t(名称) VALUES('o')");
        tr.commit();
    }
    writer.join();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 401);
}

TEST_F(DbClass, PinyinCollationSortsChineseNamesByGbk) {
    for (const char* n : {"张三", "阿明", "李四", "王五", "陈六"})
        db().exec("INSERT INTO t(名称) VALUES(:n)", {{"n", QString::fromUtf8(n)}});
    QStringList got;
    for (const QVariant& v : db().column("SELECT 名称 FROM t ORDER BY 名称 COLLATE PINYIN")) got << v.toString();
    EXPECT_EQ(got, (QStringList{"阿明", "陈六", "李四", "王五", "张三"}));
}

TEST_F(DbClass, ASaveThatReadsFirstWaitsForAnotherProgramsWrite) {
    db().exec("INSERT INTO t(名称) VALUES('占位')");
    auto cashDesk = secondConnection();
    Db::Transaction save(db());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 1);
    // The other program waits for this save instead of slipping a write in between.
    if (db().isServer()) {
        // Its save waits for the writer's lock (here: gives up at once).
        cashDesk->exec("SET lock_timeout TO '200ms'");
        EXPECT_THROW(
            {
                Db::Transaction sale(*cashDesk);
                cashDesk->exec("INSERT INTO t(名称) VALUES('销售')");
                sale.commit();
            },
            DbError);
        cashDesk->exec("SET lock_timeout TO '30s'");
    } else {
        cashDesk->exec("PRAGMA busy_timeout=0");
        EXPECT_THROW(cashDesk->exec("INSERT INTO t(名称) VALUES('销售')"), DbError);
    }
    db().exec("UPDATE t SET 金额=1");
    save.commit();
    cashDesk->exec("INSERT INTO t(名称) VALUES('销售')");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 2);
}

// Every error of the database layer reaches staff in the system's words; the engine's own text
// only follows on the technician's line.
TEST_F(DbClass, ErrorsReadInTheSystemsWords) {
    db().exec("CREATE TABLE u (k TEXT UNIQUE)");
    db().exec("INSERT INTO u VALUES('a')");
    const DocNumberUser user{QStringLiteral("管理员"), QStringLiteral("1"), false, 6};
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"missing table", [&] { db().exec("SELECT * FROM 没有的表"); }},
        {"missing column", [&] { db().exec("SELECT 没有的列 FROM t"); }},
        {"duplicate", [&] { db().exec("INSERT INTO u VALUES('a')"); }},
        {"statement", [&] { db().exec("SELEC 1"); }},
        {"bad name", [&] { DocNumber::reserve(db(), "销售记录表; --", QDate(2026, 3, 16), "有效", "日期", user); }},
        {"no date", [&] { DocNumber::reserve(db(), "销售记录表", QDate(), "有效", "日期", user); }},
        {"half a transaction",
         [&] {
             Db::Transaction outer(db());
             try {
                 Db::Transaction inner(db());
                 db().exec("INSERT INTO nosuchtable VALUES(1)");
                 inner.commit();
             } catch (const DbError&) {
             }
             outer.commit();
         }},
        {"closed", [&] { Db("closed").exec("SELECT 1"); }},
    };
    for (const auto& [name, run] : paths) {
        SCOPED_TRACE(name);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            const QString shown = e.message();
            EXPECT_TRUE(hasChinese(staffPart(shown).section('\n', 0, 0))) << shown.toStdString();
            EXPECT_FALSE(hasEnglishSentence(shown)) << shown.toStdString();
            for (const char* english : {"not a table or column name", "no document date", "part of the transaction failed",
                                        "Unable to execute statement"})
                EXPECT_FALSE(staffPart(shown).contains(QLatin1String(english))) << shown.toStdString();
        }
    }
    // The missing table is named, and the engine's text stays for the technician.
    try {
        db().exec("SELECT * FROM 没有的表");
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库里没有数据表“没有的表”"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(DbError::technicalLabel() + (db().isServer() ? QStringLiteral("ERROR: relation")
                                                                                     : QStringLiteral("no such table"))))
            << e.message().toStdString();
    }
}

// What the engine says of the connection, not the program's own count: a listener told of a save
// can check that the save is committed.
TEST_F(DbClass, TheEngineTellsAnOpenTransaction) {
    EXPECT_FALSE(db().inTransaction());
    {
        Db::Transaction t(db());
        db().exec("INSERT INTO t(名称) VALUES('a')");
        EXPECT_TRUE(db().inTransaction());
        t.commit();
    }
    EXPECT_FALSE(db().inTransaction());
    {
        Db::Transaction t(db());
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(Db("closed").inTransaction());
}

// The server's pinyin order is the embedded one: names by their GBK bytes (first-level characters in
// pinyin order, then the second level; digits and Latin letters before them, capitals first).
TEST_F(DbClass, PinyinOrderIsTheEmbeddedOneOnShopNames) {
    const QStringList names{"张三", "张伟", "阿明", "李四", "王五", "陈六", "abc", "ABD", "Bob", "1号店", "10号店",
                            "曾小", "翟", "亓官", "乔", "啊", "丌", "张", "赵钱", "仓库A", "仓库a", "仓库B", "店😀", "店A"};
    for (const QString& n : names) db().exec("INSERT INTO t(名称) VALUES(:n)", {{"n", n}});
    QStringList byGbk = names;
    std::sort(byGbk.begin(), byGbk.end(), [](const QString& a, const QString& b) { return Gbk::encode(a) < Gbk::encode(b); });
    QStringList got;
    for (const QVariant& v : db().column("SELECT 名称 FROM t ORDER BY 名称 COLLATE PINYIN")) got << v.toString();
    EXPECT_EQ(got.join(' ').toStdString(), byGbk.join(' ').toStdString());
}

// The bulk read of a report: texts, numbers and nulls straight from the engine; a named value
// used twice, a quoted colon and the server's casts left as they are; a text that is no number
// reads as 0, as the engine's arithmetic takes it.
TEST_F(DbClass, ReadRowsGivesTextsNumbersAndNulls) {
    db().exec("INSERT INTO t(名称,金额,有效,时间) VALUES('苹果 🍎', 2.25, -1, '2026-03-01 10:00:00')");
    db().exec("INSERT INTO t(名称,金额,有效,时间) VALUES(NULL, NULL, 0, 'a:b')");
    db().exec("INSERT INTO t(名称,金额,有效,时间) VALUES('梨', 9, 5, 'x')");
    struct Read {
        QString name;
        bool nameNull;
        std::string utf8;
        double amount, rounded, text;
        bool amountNull;
    };
    const auto read = [](std::vector<Read>& out) {
        return [&out](const DbRow& r) {
            out.push_back({r.text(0), r.isNull(0), std::string(r.utf8(0)), r.number(1), r.number(2), r.number(0), r.isNull(1)});
        };
    };
    const QString sql = "SELECT 名称, 金额, ROUND(金额, 1) FROM t WHERE (有效 = :v OR 有效 = :v - 1 OR 时间 = 'a:b') ORDER BY 编号";
    std::vector<Read> rows;
    db().readRows(sql, {{":v", 0}}, read(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("苹果 🍎"));
    EXPECT_FALSE(rows[0].nameNull);
    EXPECT_EQ(rows[0].utf8, "苹果 🍎");
    EXPECT_DOUBLE_EQ(rows[0].amount, 2.25);
    EXPECT_DOUBLE_EQ(rows[0].rounded, 2.3);
    EXPECT_DOUBLE_EQ(rows[0].text, 0);
    EXPECT_TRUE(rows[1].name.isNull());
    EXPECT_TRUE(rows[1].nameNull);
    EXPECT_TRUE(rows[1].amountNull);
    EXPECT_DOUBLE_EQ(rows[1].amount, 0);

    // The same on a connection of its own, and an error there reaches the caller.
    std::vector<Read> aside;
    db().readRowsAside(sql, {{"v", 0}}, read(aside)).get();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[0].name, rows[0].name);
    EXPECT_DOUBLE_EQ(aside[0].rounded, 2.3);
    EXPECT_TRUE(aside[1].nameNull);
    // A query read to its end and still open does not keep the connection from the next read.
    QSqlQuery open = db().exec("SELECT 名称 FROM t");
    while (open.next()) {
    }
    std::vector<Read> again;
    db().readRows(sql, {{":v", 0}}, read(again));
    EXPECT_EQ(again.size(), 2u);
    std::vector<Read> none;
    EXPECT_THROW(db().readRows("SELECT 不存在 FROM t", {}, read(none)), DbError);
    EXPECT_THROW(db().readRowsAside("SELECT 不存在 FROM t", {}, read(none)).get(), DbError);
}

// Read aside, the rows come on a connection of their own while this one goes on; inside this
// connection's transaction they come here, with what the transaction wrote and has not committed.
TEST_F(DbClass, ReadRowsAsideSeesTheCallersTransaction) {
    db().exec("INSERT INTO t(名称,有效) VALUES('甲', -1)");
    const auto names = [this](std::vector<std::string>& out, std::thread::id& thread) {
        db().readRowsAside("SELECT 名称 FROM t ORDER BY 编号", {}, [&](const DbRow& r) {
                thread = std::this_thread::get_id();
                out.emplace_back(r.utf8(0));
            })
            .get();
    };
    std::vector<std::string> outside;
    std::thread::id reader;
    names(outside, reader);
    EXPECT_EQ(outside, std::vector<std::string>{"甲"});
    EXPECT_NE(reader, std::this_thread::get_id());

    Db::Transaction tx(db());
    db().exec("INSERT INTO t(名称,有效) VALUES('乙', -1)");
    std::vector<std::string> inside;
    names(inside, reader);
    EXPECT_EQ(inside, (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(reader, std::this_thread::get_id());
}

// The second connection is kept from one read to the next; one the server has ended since (a
// restart, an idle limit) is made again, and two reads at once each have one.
TEST_F(DbClass, ReadsAsideGoOnAfterTheServerEndedTheirConnection) {
    db().exec("INSERT INTO t(名称,有效) VALUES('甲', -1)");
    const auto names = [this] {
        auto out = std::make_shared<std::vector<std::string>>();
        auto done = db().readRowsAside("SELECT 名称 FROM t", {}, [out](const DbRow& r) { out->emplace_back(r.utf8(0)); });
        return std::make_pair(std::move(done), out);
    };
    const std::vector<std::string> one{"甲"};
    auto [first, firstNames] = names();
    first.get();
    EXPECT_EQ(*firstNames, one);
    if (TestServer::active()) {
        EXPECT_EQ(TestServer::dropConnections(), 2);
        // Gone before the next read, so that read meets a connection already ended.
        // (This connection's first statement meets its own end and says so; the next connects again.)
        for (int i = 0; i < 100; ++i) {
            try {
                if (db().scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()").toInt() == 0)
                    break;
            } catch (const DbError&) {
            }
            QThread::msleep(50);
        }
    }
    auto [second, secondNames] = names();
    EXPECT_NO_THROW(second.get());
    EXPECT_EQ(*secondNames, one);
    auto [a, aNames] = names();
    auto [b, bNames] = names();
    a.get();
    b.get();
    EXPECT_EQ(*aNames, one);
    EXPECT_EQ(*bNames, one);
}
