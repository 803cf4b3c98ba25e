#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <thread>

#include "common/docnumber.h"
#include "fixture.h"
#include "testserver.h"
#include "shop.h"

namespace {

class DocNumberTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
    }
    DocNumberUser user(const QString& name = QStringLiteral("张三"), bool daily = false, int width = 6) const {
        return {name, QStringLiteral("3"), daily, width};
    }
    void addSale(const QString& number, const QString& date = QStringLiteral("2016-01-30")) const {
        db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,有效) VALUES(:n,:d,'李四',0,-1)"),
                  {{"n", number}, {"d", date}});
    }
    std::optional<QString> reserveSale(const DocNumberUser& u, const QDate& date = QDate(2016, 1, 30)) const {
        return Makenewdanhao(db(), QStringLiteral("销售记录表"), date, QStringLiteral("运费"), QStringLiteral("日期"), u);
    }
    int placeholders(const QString& who) const {
        return db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表 WHERE 运费 IS NULL AND 操作员=:u"), {{"u", who}})
            .toInt();
    }
};

TEST_F(DocNumberTest, FirstNumberAndItsPlaceholder) {
    EXPECT_EQ(reserveSale(user()), QStringLiteral("XS3000001"));
    const auto rows = db().rows(QStringLiteral("SELECT 单号, 日期, 操作员, 运费, 有效 FROM 销售记录表"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["单号"].toString(), QStringLiteral("XS3000001"));
    EXPECT_EQ(rows[0]["日期"].toString(), QStringLiteral("2016-01-30"));
    EXPECT_EQ(rows[0]["操作员"].toString(), QStringLiteral("张三"));
    EXPECT_TRUE(rows[0]["运费"].isNull());
    EXPECT_TRUE(rows[0]["有效"].isNull());
}

TEST_F(DocNumberTest, DailyNumberOfTheFifthDocument) {
    for (int i = 1; i <= 4; ++i) addSale(QStringLiteral("XS3160130%1").arg(i, 6, 10, QLatin1Char('0')));
    addSale(QStringLiteral("XS3160129000009"), QStringLiteral("2016-01-29"));  // another day does not count
    EXPECT_EQ(reserveSale(user(QStringLiteral("张三"), true)), QStringLiteral("XS3160130000005"));
}

TEST_F(DocNumberTest, DailyCounterCountsDateTimeValuesOfThatDay) {
    addSale(QStringLiteral("A"), QStringLiteral("2016-01-30 18:20:00"));
    addSale(QStringLiteral("B"), QStringLiteral("2016-01-31 00:00:00"));
    EXPECT_EQ(reserveSale(user(QStringLiteral("张三"), true)), QStringLiteral("XS3160130000002"));
}

TEST_F(DocNumberTest, TakenNumbersAreSkipped) {
    addSale(QStringLiteral("XS3000005"));
    addSale(QStringLiteral("XS3000006"));
    addSale(QStringLiteral("X1"));
    addSale(QStringLiteral("X2"));  // four rows: the count gives 5
    EXPECT_EQ(reserveSale(user()), QStringLiteral("XS3000007"));
}

TEST_F(DocNumberTest, ChangingTheDateMovesToThatDaysCounterAndDropsTheOldPlaceholder) {
    addSale(QStringLiteral("XS3160130000001"));
    const auto first = reserveSale(user(QStringLiteral("张三"), true), QDate(2016, 1, 30));
    EXPECT_EQ(first, QStringLiteral("XS3160130000002"));
    const auto second = reserveSale(user(QStringLiteral("张三"), true), QDate(2016, 2, 1));
    EXPECT_EQ(second, QStringLiteral("XS3160201000001"));
    EXPECT_FALSE(db().exists(QStringLiteral("SELECT 1 FROM 销售记录表 WHERE 单号=:n"), {{"n", *first}}));
    EXPECT_EQ(placeholders(QStringLiteral("张三")), 1);
}

TEST_F(DocNumberTest, NumberFormat) {
    DocNumberUser u = user(QStringLiteral("x"), false, 8);
    EXPECT_EQ(DocNumber::format(QStringLiteral("销售记录表"), u, {}, 42), QStringLiteral("XS300000042"));
    u.width = 6;
    EXPECT_EQ(DocNumber::format(QStringLiteral("采购明细表"), u, {}, 123456789), QStringLiteral("JH3123456789"));
    u.width = 3;
    EXPECT_EQ(DocNumber::format(QStringLiteral("盘点记录表"), u, {}, 1501), QStringLiteral("PD31501"));
    // Outside the eight kinds: no prefix, no job number.
    u.dailyNumbers = true;
    EXPECT_EQ(DocNumber::format(QStringLiteral("其它表"), u, QDate(2016, 1, 30), 7), QStringLiteral("160130007"));
    // The cash desk's example: 工号 "02", third sale of the day.
    const DocNumberUser pos{QStringLiteral("收银员"), QStringLiteral("02"), true, 6};
    EXPECT_EQ(DocNumber::format(QStringLiteral("销售记录表"), pos, QDate(2026, 12, 15), 3),
              QStringLiteral("XS02261215000003"));
}

TEST_F(DocNumberTest, EveryKindGetsItsPrefix) {
    const struct {
        const char *table, *date, *marker, *expect;
    } kinds[] = {
        {"采购明细表", "日期", "运费", "JH3000001"},       {"客户余额明细账", "付款日期", "付款金额", "FK3000001"},
        {"供应商余额明细账", "付款日期", "付款金额", "FK3000001"}, {"盘点记录表", "盘点日期", "盘盈总额", "PD3000001"},
        {"拆装记录表", "日期", "拆装数量", "CZ3000001"},   {"调拨表", "日期", "件数", "DB3000001"},
        {"临时收支表", "日期", "收入总额", "SZ3000001"},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(Makenewdanhao(db(), QString::fromUtf8(k.table), QDate(2016, 1, 30), QString::fromUtf8(k.marker),
                                QString::fromUtf8(k.date), user()),
                  QString::fromUtf8(k.expect))
            << k.table;
}

TEST_F(DocNumberTest, TableOutsideTheKindsHasNoPrefix) {
    db().exec(QStringLiteral("CREATE TABLE 其它单据 (编号 INTEGER PRIMARY KEY, 单号 TEXT, 日期 TEXT, 操作员 TEXT, 标记 TEXT)"));
    EXPECT_EQ(Makenewdanhao(db(), QStringLiteral("其它单据"), QDate(2016, 1, 30), QStringLiteral("标记"),
                            QStringLiteral("日期"), user(QStringLiteral("张三"), true)),
              QStringLiteral("160130000001"));
}

TEST_F(DocNumberTest, FailuresAreSilentAndInsertNothing) {
    EXPECT_EQ(Makenewdanhao(db(), QStringLiteral("没有的表"), QDate(2016, 1, 30), QStringLiteral("运费"),
                            QStringLiteral("日期"), user()),
              std::nullopt);
    EXPECT_EQ(Makenewdanhao(db(), QStringLiteral("销售记录表"), QDate(2016, 1, 30), QStringLiteral("没有的列"),
                            QStringLiteral("日期"), user()),
              std::nullopt);
    EXPECT_EQ(Makenewdanhao(db(), QStringLiteral("销售记录表"), QDate(2016, 1, 30), QStringLiteral("运费"),
                            QStringLiteral("没有的列"), user()),
              std::nullopt);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表")).toInt(), 0);
    EXPECT_TRUE(msg->shown().isEmpty());
}

TEST_F(DocNumberTest, ClearEmptyDanTouchesOnlyTheUsersPlaceholders) {
    reserveSale(user(QStringLiteral("张三")));
    reserveSale(user(QStringLiteral("王五")));
    addSale(QStringLiteral("XS3999999"));  // saved by nobody in particular
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费) VALUES('XS3888888','2016-01-30','张三',0)"));
    ClearEmptyDan(db(), QStringLiteral("销售记录表"), QStringLiteral("运费"), QStringLiteral("张三"));
    EXPECT_EQ(placeholders(QStringLiteral("张三")), 0);
    EXPECT_EQ(placeholders(QStringLiteral("王五")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表")).toInt(), 3);
    // A name with a quote is a value, not SQL.
    ClearEmptyDan(db(), QStringLiteral("销售记录表"), QStringLiteral("运费"), QStringLiteral("x' OR 'a'='a"));
    EXPECT_EQ(placeholders(QStringLiteral("王五")), 1);
}

// Two programs on one file, each with its own connection, the same job number: every saved
// document has its own number.
TEST_F(DocNumberTest, RacingConnectionsNeverShareANumber) {
    const QString path = db().path();
    constexpr int kPerRacer = 40;
    QStringList numbers[2];
    auto racer = [&](int i) {
        Db own(QStringLiteral("racer%1").arg(i));
        ASSERT_TRUE(own.open(path));
        const DocNumberUser u{QStringLiteral("收银员%1").arg(i), QStringLiteral("3"), true, 6};
        for (int k = 0; k < kPerRacer; ++k) {
            const auto n = Makenewdanhao(own, QStringLiteral("销售记录表"), QDate(2016, 1, 30), QStringLiteral("运费"),
                                         QStringLiteral("日期"), u);
            ASSERT_TRUE(n.has_value());
            // Saving fills the placeholder the number reserved.
            ASSERT_EQ(own.update(QStringLiteral("UPDATE 销售记录表 SET 运费=0 WHERE 单号=:n AND 运费 IS NULL AND 操作员=:u"),
                                 {{"n", *n}, {"u", u.currentUser}}),
                      1);
            numbers[i] << *n;
        }
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    QSet<QString> all;
    for (const auto& list : numbers)
        for (const QString& n : list) all.insert(n);
    EXPECT_EQ(all.size(), 2 * kPerRacer);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT 单号) FROM 销售记录表")).toInt(), 2 * kPerRacer);
}

TEST_F(DocNumberTest, NextFreeCode) {
    EXPECT_EQ(GetNewBianhao(db(), QStringLiteral("客户表"), QStringLiteral("ID"), QStringLiteral("客户编号"), 1, 0),
              QStringLiteral("1"));
    for (const char* code : {"005", "006", "x", "y"}) Shop::partner(db(), {.code = code});
    // Four rows + base 1 = 5, taken, and so is 6.
    EXPECT_EQ(GetNewBianhao(db(), QStringLiteral("客户表"), QStringLiteral("ID"), QStringLiteral("客户编号"), 3, 1),
              QStringLiteral("007"));
    EXPECT_THROW(GetNewBianhao(db(), QStringLiteral("没有的表"), QStringLiteral("ID"), QStringLiteral("编号"), 3, 0),
                 DbError);
}

TEST_F(DocNumberTest, NextProductCodeInCategory) {
    for (int i = 0; i < 3; ++i)
        Shop::product(db(), {.code = QStringLiteral("9%1").arg(i), .category = "饮料"});
    Shop::product(db(), {.code = "x", .category = "零食"});
    auto next = [&](const QString& cat, const QString& name) {
        return GetNewProBianhao(db(), QStringLiteral("商品表"), cat, QStringLiteral("商品编号"), name, 3, 0);
    };
    EXPECT_EQ(next(QStringLiteral("01"), QStringLiteral("饮料")), QStringLiteral("01003"));
    Shop::product(db(), {.code = "01003", .category = "杂项"});
    EXPECT_EQ(next(QStringLiteral("01"), QStringLiteral("饮料")), QStringLiteral("01004"));
    // No category code: every product counts.
    EXPECT_EQ(next(QString(), QString()), QStringLiteral("005"));
    // A category name is a value, quotes and all.
    EXPECT_EQ(next(QStringLiteral("02"), QStringLiteral("a'b")), QStringLiteral("02000"));
    EXPECT_TRUE(msg->shown().isEmpty());
}

TEST_F(DocNumberTest, NextProductCodeGivesUpAfter301LookUps) {
    // Three products in the category give 01003; it and the next 300 codes are all taken.
    for (int i = 0; i < 3; ++i)
        Shop::product(db(), {.code = QStringLiteral("x%1").arg(i), .category = "饮料"});
    for (int c = 3; c <= 303; ++c)
        Shop::product(db(), {.code = QStringLiteral("01%1").arg(c, 3, 10, QLatin1Char('0')), .category = "其它"});
    const QString code = GetNewProBianhao(db(), QStringLiteral("商品表"), QStringLiteral("01"), QStringLiteral("商品编号"),
                                          QStringLiteral("饮料"), 3, 0);
    EXPECT_EQ(code, QStringLiteral("01304"));
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_TRUE(msg->saw(QStringLiteral("生成唯一商品编号失败，建议修改【基础设置】里面的商品编号位数和商品编号基数")));

    // One code fewer taken: found on the last allowed look-up, no message.
    msg->clear();
    db().exec(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号='01303'"));
    EXPECT_EQ(GetNewProBianhao(db(), QStringLiteral("商品表"), QStringLiteral("01"), QStringLiteral("商品编号"),
                               QStringLiteral("饮料"), 3, 0),
              QStringLiteral("01303"));
    EXPECT_TRUE(msg->shown().isEmpty());
}

}  // namespace

// The day's count takes the whole day and ends before the next day's date, whether a row holds a
// bare date or a date and time.
TEST_F(DocNumberTest, DailyCounterTakesExactlyTheDay) {
    const struct {
        const char* stored;
        bool counted;
    } rows[] = {
        {"2016-01-29", false},          {"2016-01-29 23:59:59", false}, {"2016-01-30", true},
        {"2016-01-30 00:00:00", true},  {"2016-01-30 23:59:59", true},  {"2016-01-31", false},
        {"2016-01-31 00:00:00", false}, {"2016-02-01", false},
    };
    int counted = 0;
    for (const auto& r : rows) {
        addSale(QStringLiteral("N%1").arg(QString::fromUtf8(r.stored)), QString::fromUtf8(r.stored));
        counted += r.counted ? 1 : 0;
    }
    EXPECT_EQ(reserveSale(user(QStringLiteral("张三"), true)), QStringLiteral("XS316013000000%1").arg(counted + 1));
}

// ---- One user logged in at the back office and at the cash desk ----

// Run only by the test below, as a child process: one program of the user, reserving and saving
// documents until its time is up. The back office reserves as its windows do (its earlier
// placeholders go); the cash desk names the one it holds. Between the reservation and the save
// the document is open a moment, as a staff member would keep it. Each saved number is printed.
TEST(DocNumberTwoPrograms, SavingChild) {
    const QString path = qEnvironmentVariable("DOCNUMBER_CHILD_DB");
    if (path.isEmpty()) GTEST_SKIP() << "run by DocNumberTest.OneUserInTwoProgramsNeverLosesASave";
    const bool till = qEnvironmentVariable("DOCNUMBER_CHILD_KIND") == QStringLiteral("till");
    const int ms = qEnvironmentVariableIntValue("DOCNUMBER_CHILD_MS");
    Db db(QStringLiteral("child"));
    // On the server the two programs are two computers: each connects to the shop's database.
    const QString server = qEnvironmentVariable("DOCNUMBER_CHILD_SERVER");
    if (server.isEmpty()) ASSERT_TRUE(db.openFile(path));
    else
        ASSERT_TRUE(db.openServer(qEnvironmentVariable("STORVANE_TEST_PGHOST"),
                                  qEnvironmentVariableIntValue("STORVANE_TEST_PGPORT"), server,
                                  qEnvironmentVariable("STORVANE_TEST_PGUSER"), QString()));
    const DocNumberUser u{QStringLiteral("店长"), QStringLiteral("7"), true, 6};
    const QString table = QStringLiteral("销售记录表"), marker = QStringLiteral("运费"), dateColumn = QStringLiteral("日期");
    QRandomGenerator rnd(till ? 11 : 29);
    QElapsedTimer clock;
    clock.start();
    QString current;
    QTextStream out(stdout);
    while (clock.elapsed() < ms) {
        if (till) {
            current = DocNumber::reserve(db, table, QDate(2026, 12, 17), marker, dateColumn, u,
                                         current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        } else {
            const auto n = Makenewdanhao(db, table, QDate(2026, 12, 17), marker, dateColumn, u);
            if (!n) {
                out << "FAILED reserve\n";
                continue;
            }
            current = *n;
        }
        QThread::msleep(rnd.bounded(1, 15));  // the document is open
        // The save: the placeholder must still be there, and it is filled whole or not at all.
        Db::Transaction t(db);
        const bool reserved = DocNumber::stillReserved(db, table, marker, current);
        const int filled = db.update(QStringLiteral("UPDATE 销售记录表 SET 运费=0, 有效=-1, 附加说明=:who WHERE 单号=:n AND 运费 IS NULL"),
                                     {{"n", current}, {"who", till ? QStringLiteral("till") : QStringLiteral("office")}});
        t.commit();
        if (!reserved || filled != 1) out << "FAILED " << current << " " << filled << "\n";
        else out << "SAVED " << current << "\n";
        out.flush();
        if (!till) ClearEmptyDan(db, table, marker, u.currentUser);  // the window closes now and then
    }
}

TEST_F(DocNumberTest, OneUserInTwoProgramsNeverLosesASave) {
    const QString path = db().path();
    QProcess office, till;
    for (QProcess* p : {&office, &till}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOCNUMBER_CHILD_DB"), path.isEmpty() ? QStringLiteral("server") : path);
        env.insert(QStringLiteral("DOCNUMBER_CHILD_SERVER"), TestServer::database());
        env.insert(QStringLiteral("DOCNUMBER_CHILD_KIND"), p == &till ? QStringLiteral("till") : QStringLiteral("office"));
        env.insert(QStringLiteral("DOCNUMBER_CHILD_MS"), QStringLiteral("3000"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocNumberTwoPrograms.SavingChild")});
    }
    ASSERT_TRUE(office.waitForFinished(60000));
    ASSERT_TRUE(till.waitForFinished(60000));
    QStringList saved[2];
    int failed = 0;
    for (int i = 0; i < 2; ++i) {
        QProcess& p = i ? till : office;
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("SAVED "))) saved[i] << line.mid(6);
            if (line.startsWith(QStringLiteral("FAILED"))) {
                ++failed;
                ADD_FAILURE() << (i ? "till: " : "office: ") << line.toStdString();
            }
        }
    }
    EXPECT_EQ(failed, 0);
    EXPECT_GT(saved[0].size(), 20);
    EXPECT_GT(saved[1].size(), 20);
    // No number saved twice, by one program or by both, and every saved number is one row.
    const QSet<QString> all = QSet<QString>(saved[0].begin(), saved[0].end()) + QSet<QString>(saved[1].begin(), saved[1].end());
    EXPECT_EQ(all.size(), saved[0].size() + saved[1].size());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表 WHERE 运费 IS NOT NULL")).toInt(), all.size());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT 单号) FROM 销售记录表")).toInt(),
              db().scalar(QStringLiteral("SELECT count(*) FROM 销售记录表")).toInt());
    for (int i = 0; i < 2; ++i)
        for (const QString& n : saved[i])
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT 附加说明 FROM 销售记录表 WHERE 单号=:n"), {{"n", n}}).toString(),
                      i ? QStringLiteral("till") : QStringLiteral("office"))
                << n.toStdString();
}

// This program's own placeholders go on its next reservation and at its clear; the same user's
// placeholder reserved by another program stays. Placeholders no running program holds go when
// the user logs in with no other program of theirs running.
TEST_F(DocNumberTest, AReservationTakesOnlyThisProgramsOwnPlaceholders) {
    // The other program (its own connection stands in for it) holds one under the same name.
    db().exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员) VALUES('XS3000001','2016-01-30','张三')"));
    const auto first = reserveSale(user());
    EXPECT_EQ(first, QStringLiteral("XS3000002"));
    const auto second = reserveSale(user());
    EXPECT_EQ(second, QStringLiteral("XS3000002"));  // its own first one went
    EXPECT_EQ(placeholders(QStringLiteral("张三")), 2);
    ClearEmptyDan(db(), QStringLiteral("销售记录表"), QStringLiteral("运费"), QStringLiteral("张三"));
    EXPECT_EQ(db().column(QStringLiteral("SELECT 单号 FROM 销售记录表 WHERE 运费 IS NULL")), QVariantList{QStringLiteral("XS3000001")});

    // A crash left placeholders in two tables; this program holds one of its own now.
    db().exec(QStringLiteral("INSERT INTO 采购明细表(单号,日期,操作员) VALUES('JH3000009','2016-01-30','张三')"));
    db().exec(QStringLiteral("INSERT INTO 采购明细表(单号,日期,操作员) VALUES('JH3000008','2016-01-30','王五')"));
    const auto mine = reserveSale(user());
    ClearAbandonedPlaceholders(db(), QStringLiteral("张三"));
    EXPECT_EQ(db().column(QStringLiteral("SELECT 单号 FROM 销售记录表 WHERE 运费 IS NULL")), QVariantList{*mine});
    EXPECT_EQ(db().column(QStringLiteral("SELECT 单号 FROM 采购明细表 WHERE 运费 IS NULL")), QVariantList{QStringLiteral("JH3000008")});
}
