// The cash desk and the back office as separate programs on one database: saving side by side, and
// a cash desk killed in the middle of its sales. The test program runs itself as the other programs.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "cashdesk/checkout.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "platform/appdir.h"
#include "shop.h"
#include "testserver.h"

namespace {

const char* const kDbVar = "CASH_CHILD_DB";
const char* const kRoleVar = "CASH_CHILD_ROLE";
const char* const kSecondsVar = "CASH_CHILD_SECONDS";
// The program folder of the child's "computer": its data/db.ini names the database.
const char* const kFolderVar = "CASH_CHILD_FOLDER";
const QStringList kCodes{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};

// A sale of 1 to 5 lines; its line count goes into 摘要, so a reader can tell a whole sale.
QList<QVariantMap> lines(QRandomGenerator& rnd, double* total) {
    QList<QVariantMap> out;
    *total = 0;
    const int n = 1 + int(rnd.bounded(5));
    for (int i = 0; i < n; ++i) {
        const double price = 1 + rnd.bounded(50);
        const double qty = 1 + rnd.bounded(3);
        *total += price * qty;
        out << QVariantMap{{"商品编号", kCodes[int(rnd.bounded(kCodes.size()))]},
                           {"pinming", QStringLiteral("货")},
                           {"shuliang", qty},
                           {"zhekou", 1},
                           {"yuanjia", price},
                           {"shijia", price},
                           {"danjia", price},
                           {"jinjia", 1},
                           {"pifajia", price},
                           {"huiyuanjia", price},
                           {"kcshuliang", 0},
                           {"cangku", QStringLiteral("总店")},
                           {"SHday", 0},
                           {"bujifen", false}};
    }
    return out;
}

// One cash-desk sale: a number reserved, then the commit. False with the reason when it fails.
bool cashDeskSale(const Db& db, QRandomGenerator& rnd, QString* why) {
    const QString number = DocNumber::reserve(db, QStringLiteral("销售记录表"), QDate(2026, 3, 16), QStringLiteral("运费"),
                                              QStringLiteral("日期"), {QStringLiteral("小王"), QStringLiteral("02"), false, 6});
    Checkout::Sale s;
    s.number = number;
    s.date = QStringLiteral("2026-03-16");
    s.customerName = QStringLiteral("临时客户");
    s.customerCode = QStringLiteral("0");
    s.warehouse = QStringLiteral("总店");
    s.account = QStringLiteral("现金");
    s.uniformDiscount = QStringLiteral("1");
    s.currentUser = QStringLiteral("小王");
    s.lines = lines(rnd, &s.total);
    s.summary = QString::number(s.lines.size());
    s.paidText = QString::number(s.total);
    return Checkout::commit(db, s, why) == Checkout::Result::Ok;
}

// One back-office sales order, saved as its window saves it.
bool backOfficeSale(const Db& db, QRandomGenerator& rnd) {
    Sales::Header h;
    h.number = DocNumber::reserve(db, QStringLiteral("销售记录表"), QDate(2026, 3, 16), QStringLiteral("运费"),
                                  QStringLiteral("日期"), {QStringLiteral("管理员"), QStringLiteral("01"), false, 6});
    h.date = QStringLiteral("2026-03-16");
    h.customerName = QStringLiteral("张三");
    h.customerCode = QStringLiteral("C1");
    h.warehouse = QStringLiteral("总店");
    h.account = QStringLiteral("现金");
    h.priceType = QStringLiteral("零售价");
    const QList<QVariantMap> l = lines(rnd, &h.total);
    h.summary = QString::number(l.size());
    h.paid = h.total;
    return Sales::save(db, h, l, {QStringLiteral("管理员"), QStringLiteral("零售价"), 4, 0}).result == Sales::Result::Saved;
}

// Every filled header has all its lines (as many as 摘要 says, adding up to what was paid) and its
// one payment row; no line or payment belongs to anything else.
void expectWholeSales(const Db& db, const std::string& when) {
    for (const Row& h : db.rows(QStringLiteral("select 单号, 摘要, 已付金额 from 销售记录表 where 运费 is not null"))) {
        const QString n = h.value(QStringLiteral("单号")).toString();
        const Row l = db.rows(QStringLiteral("select count(*) as c, total(实价*数量) as s from 销售记录明细表 where 单号=:n"),
                              {{QStringLiteral("n"), n}})
                          .value(0);
        EXPECT_EQ(l.value(QStringLiteral("c")).toInt(), h.value(QStringLiteral("摘要")).toInt()) << n.toStdString() << " " << when;
        EXPECT_DOUBLE_EQ(l.value(QStringLiteral("s")).toDouble(), h.value(QStringLiteral("已付金额")).toDouble()) << n.toStdString();
        const Row p = db.rows(QStringLiteral("select count(*) as c, total(付款金额) as s from 客户余额明细账 where 单号=:n"),
                              {{QStringLiteral("n"), n}})
                          .value(0);
        EXPECT_EQ(p.value(QStringLiteral("c")).toInt(), 1) << n.toStdString() << " " << when;
        EXPECT_DOUBLE_EQ(p.value(QStringLiteral("s")).toDouble(), h.value(QStringLiteral("已付金额")).toDouble()) << n.toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 销售记录明细表 where 单号 not in "
                                       "(select 单号 from 销售记录表 where 运费 is not null)"))
                  .toInt(),
              0)
        << "lines of no whole sale " << when;
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 客户余额明细账 where 单号 not in "
                                       "(select 单号 from 销售记录表 where 运费 is not null)"))
                  .toInt(),
              0)
        << "payments of no whole sale " << when;
    // Numbers stay unique.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) - count(distinct 单号) from 销售记录表")).toInt(), 0) << when;
}

class CashProcessesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const QString& c : kCodes)
            Shop::product(db(), {.code = c, .name = "货", .cost = 1, .retail = 10});
        Shop::partner(db(), {.code = "C1", .name = "张三"});
    }
    std::unique_ptr<QProcess> start(const QString& role, int seconds, quint32 seed, const QString& programFolder = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString dir = programFolder.isEmpty() ? folder->path() : programFolder;
        env.insert(QString::fromUtf8(kDbVar), dir + QStringLiteral("/data/data.mdb"));
        env.insert(QString::fromUtf8(kFolderVar), dir);
        env.insert(QString::fromUtf8(kRoleVar), role);
        env.insert(QString::fromUtf8(kSecondsVar), QString::number(seconds));
        env.insert(QStringLiteral("CASH_CHILD_SEED"), QString::number(seed));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CashProcess.Child")});
        return p;
    }
    int sales() const { return db().scalar(QStringLiteral("select count(*) from 销售记录表 where 运费 is not null")).toInt(); }
};

}  // namespace

// Run only by the tests below, as another program: sells until its time is up (or it is killed).
TEST(CashProcess, Child) {
    const QString path = qEnvironmentVariable(kDbVar);
    if (path.isEmpty()) GTEST_SKIP() << "run by CashProcessesTest";
    setAppDir(qEnvironmentVariable(kFolderVar));
    Db db(QStringLiteral("child"));
    QString error;
    ASSERT_TRUE(db.open(path, &error)) << error.toStdString();
    const QString role = qEnvironmentVariable(kRoleVar);
    QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue("CASH_CHILD_SEED")));
    QElapsedTimer t;
    t.start();
    int saved = 0, failed = 0;
    while (t.elapsed() < qEnvironmentVariableIntValue(kSecondsVar) * 1000) {
        QString why;
        bool ok = false;
        try {
            ok = role == QStringLiteral("backoffice") ? backOfficeSale(db, rnd) : cashDeskSale(db, rnd, &why);
        } catch (const DbError& e) {
            why = e.message();
        }
        if (ok) {
            ++saved;
        } else {
            ++failed;
            ADD_FAILURE() << role.toStdString() << ": " << why.toStdString();
        }
    }
    std::printf("%s saved %d failed %d\n", role.toUtf8().constData(), saved, failed);
    // What the parent counts against the database.
    std::printf("SAVED %d\n", saved);
    EXPECT_GT(saved, 0);
}

TEST_F(CashProcessesTest, TheBackOfficeAndTheCashDeskSaveSideBySide) {
    const quint32 seed = QRandomGenerator::global()->generate();
    auto office = start(QStringLiteral("backoffice"), 3, seed);
    auto desk = start(QStringLiteral("cashdesk"), 3, seed + 1);
    for (QProcess* p : {office.get(), desk.get()}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << "seed " << seed << "\n" << out.toStdString();
    }
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from 销售记录表 where 操作员='管理员' and 运费 is not null")));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from 销售记录表 where 操作员='小王' and 运费 is not null")));
    expectWholeSales(db(), "after both");
    // Each program saved what it reserved: no placeholder is left.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 销售记录表 where 运费 is null")).toInt(), 0);
}

TEST_F(CashProcessesTest, AKilledCashDeskLeavesNoHalfSale) {
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rnd(seed);
    int before = 0;
    for (int round = 0; round < 6; ++round) {
        auto desk = start(QStringLiteral("cashdesk"), 30, seed + quint32(round));
        ASSERT_TRUE(desk->waitForStarted());
        // Once it is selling, a random moment more.
        QElapsedTimer t;
        t.start();
        while (sales() == before && desk->state() == QProcess::Running && t.elapsed() < 10000) QThread::msleep(5);
        QThread::msleep(rnd.bounded(1, 80));
        ASSERT_EQ(desk->state(), QProcess::Running) << desk->readAll().toStdString();
        ::kill(pid_t(desk->processId()), SIGKILL);
        desk->waitForFinished();
        const int now = sales();
        EXPECT_GT(now, before) << "seed " << seed;
        before = now;
        expectWholeSales(db(), "round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // Each killed program leaves at most the one number it held waiting, with nothing under it
        // (the next program does not take it: it cannot tell a crashed program from a running one).
        EXPECT_LE(db().scalar(QStringLiteral("select count(*) from 销售记录表 where 运费 is null")).toInt(), round + 1);
        if (HasFailure()) return;
    }
    // The user's next login, with no program of theirs running, clears them.
    ClearAbandonedPlaceholders(db(), QStringLiteral("小王"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 销售记录表 where 运费 is null")).toInt(), 0);
}

namespace {
// How many sales the child reported as saved.
int reportedSaved(const QString& out) {
    const qsizetype at = out.lastIndexOf(QStringLiteral("SAVED "));
    return at < 0 ? -1 : out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}
}  // namespace

// Two shop computers on one server database, each with its own program folder (its data/db.ini
// names the server): two cash desks under one login (so they draw from the same run of numbers) and
// a back office save and reserve numbers at once for several seconds. No number is handed out twice,
// no sale fails, every document lands whole, and every sale a program counted is in the database.
TEST_F(CashProcessesTest, TwoComputersSellAgainstOneServerAtOnce) {
    if (!TestServer::active()) GTEST_SKIP() << "two computers share a database only on the server";
    QTemporaryDir other;
    ASSERT_TRUE(QDir().mkpath(other.path() + QStringLiteral("/data")));
    for (const char* f : {"data/db.ini", "data/db.key"})
        if (QFile::exists(folder->file(QString::fromUtf8(f)))) {
            ASSERT_TRUE(QFile::copy(folder->file(QString::fromUtf8(f)), other.path() + QLatin1Char('/') + QString::fromUtf8(f)));
        }
    const quint32 seed = QRandomGenerator::global()->generate();
    auto deskHere = start(QStringLiteral("cashdesk"), 5, seed);
    auto deskThere = start(QStringLiteral("cashdesk"), 5, seed + 1, other.path());
    auto office = start(QStringLiteral("backoffice"), 5, seed + 2, other.path());
    int counted = 0;
    for (QProcess* p : {deskHere.get(), deskThere.get(), office.get()}) {
        ASSERT_TRUE(p->waitForFinished(90000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << "seed " << seed << "\n" << out.toStdString();
        const int saved = reportedSaved(out);
        EXPECT_GT(saved, 0) << out.toStdString();
        counted += saved;
    }
    EXPECT_EQ(sales(), counted);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 销售记录表 where 操作员='小王' and 运费 is not null")).toInt() > 0 &&
                  db().scalar(QStringLiteral("select count(*) from 销售记录表 where 操作员='管理员' and 运费 is not null")).toInt() > 0,
              true);
    expectWholeSales(db(), "after three programs on two computers");
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 销售记录表 where 运费 is null")).toInt(), 0);
}
