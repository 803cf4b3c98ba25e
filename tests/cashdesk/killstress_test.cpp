// The back office and the cash desk killed at random instants while both write, many times over:
// every start after a kill must open the data file, and every sale a program acknowledged must be
// there. Long: it runs only when KILL_STRESS_ROUNDS is set (scripts/kill-stress).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

#include "cashdesk/checkout.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace {

// Makes 1 to 6 cart lines and returns their sum through total, which it resets first. Prices run
// from 1 to 80 and quantities from 1 to 4, all whole numbers, with discount 1 and one price in
// each selling-price field, so the sum needs no rounding: a line of 3 at 12 adds 36. The codes K0
// to K2 match the products the stress test stores.
QList<QVariantMap> stressLines(QRandomGenerator& rnd, double* total) {
    QList<QVariantMap> out;
    *total = 0;
    const int n = 1 + int(rnd.bounded(6));
    for (int i = 0; i < n; ++i) {
        const double price = 1 + rnd.bounded(80), qty = 1 + rnd.bounded(4);
        *total += price * qty;
        out << QVariantMap{{"商品编号", QStringLiteral("K%1").arg(rnd.bounded(3))}, {"pinming", QStringLiteral("货")},
                           {"shuliang", qty}, {"zhekou", 1}, {"yuanjia", price}, {"shijia", price}, {"danjia", price},
                           {"jinjia", 1}, {"pifajia", price}, {"huiyuanjia", price}, {"kcshuliang", 0},
                           {"cangku", QStringLiteral("总店")}, {"SHday", 0}, {"bujifen", false}};
    }
    return out;
}

// One sale as the program of the role saves it; the number when it is committed, else empty.
QString stressSale(const Db& db, bool till, QRandomGenerator& rnd) {
    const DocNumberUser user{till ? QStringLiteral("小王") : QStringLiteral("管理员"), till ? QStringLiteral("02") : QStringLiteral("01"),
                             false, 6};
    const QString number = DocNumber::reserve(db, QStringLiteral("销售记录表"), QDate(2026, 12, 17), QStringLiteral("运费"),
                                              QStringLiteral("日期"), user);
    if (till) {
        Checkout::Sale s;
        s.number = number;
        s.date = QStringLiteral("2026-12-17");
        s.customerName = QStringLiteral("临时客户");
        s.customerCode = QStringLiteral("0");
        s.warehouse = QStringLiteral("总店");
        s.account = QStringLiteral("现金");
        s.uniformDiscount = QStringLiteral("1");
        s.currentUser = user.currentUser;
        // stressLines fills the total as it builds the lines, so it has to run before the summary
        // and the paid text are taken from them.
        s.lines = stressLines(rnd, &s.total);
        s.summary = QString::number(s.lines.size());
        s.paidText = QString::number(s.total);
        return Checkout::commit(db, s) == Checkout::Result::Ok ? number : QString();
    }
    Sales::Header h;
    h.number = number;
    h.date = QStringLiteral("2026-12-17");
    h.customerName = QStringLiteral("张三");
    h.customerCode = QStringLiteral("C1");
    h.warehouse = QStringLiteral("总店");
    h.account = QStringLiteral("现金");
    h.priceType = QStringLiteral("零售价");
    const QList<QVariantMap> l = stressLines(rnd, &h.total);
    h.summary = QString::number(l.size());
    h.paid = h.total;
    return Sales::save(db, h, l, {user.currentUser, QStringLiteral("零售价"), 4, 0}).result == Sales::Result::Saved ? number
                                                                                                                 : QString();
}

// Whether the header counts more pages than the file holds (the shape a kill during a
// checkpoint leaves).
bool headerBeyondFile(const QString& file) {
    // Reads the 100-byte SQLite header, whose numbers are big-endian. The page count at offset 28
    // holds only when the change counter at 24 equals the number at 92, so a mismatch gives false.
    // With pages of 4096 bytes and a count of 50 the file needs 204800 bytes; at 200704 the result
    // is true. A file that can't be opened or is shorter than the header gives false.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100) return false;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    qint64 page = qFromBigEndian<quint16>(b + 16);
    // The size field has 16 bits, so SQLite stores 65536 as 1.
    if (page == 1) page = 65536;
    const quint32 pages = qFromBigEndian<quint32>(b + 28);
    return qFromBigEndian<quint32>(b + 24) == qFromBigEndian<quint32>(b + 92) && f.size() < page * qint64(pages);
}

}  // namespace

// Run only by the stress below: saves until killed, printing each acknowledged number.
TEST(KillStress, Writer) {
    // Without the variable the test skips, so an ordinary run of all tests never enters the
    // endless loop below.
    const QString path = qEnvironmentVariable("KILL_STRESS_DB");
    if (path.isEmpty()) GTEST_SKIP() << "run by KillStressTest";
    Db db(QStringLiteral("writer"));
    ASSERT_TRUE(db.open(path));
    // Hours of a shop's saves between two checkpoints come down to a fraction of a second here, so
    // that kills fall into checkpoints often.
    db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(qEnvironmentVariableIntValue("KILL_STRESS_CHECKPOINT")));
    const bool till = qEnvironmentVariable("KILL_STRESS_ROLE") == QStringLiteral("till");
    QRandomGenerator rnd(quint32(qEnvironmentVariableIntValue("KILL_STRESS_SEED")));
    for (;;) {
        QString n;
        try {
            // A save that throws leaves n empty, so it prints an error but no acknowledgement, and
            // the loop goes on with the next sale.
            n = stressSale(db, till, rnd);
        } catch (const DbError& e) {
            std::printf("ERROR %s\n", e.engineText().toUtf8().constData());
        }
        // Comes only after the save has returned, and the flush pushes it out at once: output to a
        // pipe is buffered, and a kill would take unsent lines with it. A sale committed just
        // before the kill may lack its ACK; the check allows for that, as it looks only for
        // acknowledged numbers.
        if (!n.isEmpty()) std::printf("ACK %s\n", n.toUtf8().constData());
        std::fflush(stdout);
    }
}

class KillStressTest : public DbTest {};

TEST_F(KillStressTest, EveryStartAfterAKillOpensAndKeepsEveryAcknowledgedSale) {
    const int rounds = qEnvironmentVariableIntValue("KILL_STRESS_ROUNDS");
    if (rounds <= 0) GTEST_SKIP() << "set KILL_STRESS_ROUNDS (scripts/kill-stress)";
    SKIP_ON_SERVER("the data file after kills: its write-ahead log and its pages");
    const QString file = folder->file(QStringLiteral("data/data.mdb"));
    for (int i = 0; i < 3; ++i)
        Shop::product(db(), {.code = QStringLiteral("K%1").arg(i), .name = "货", .cost = 1, .retail = 10});
    Shop::partner(db(), {.code = "C1", .name = "张三"});
    Db::main().close();  // the programs are the only ones on the file

    // A seed from the environment fixes the waits and which writer dies first, though the instant
    // a kill hits still depends on the machine.
    const quint32 seed = qEnvironmentVariableIsSet("KILL_STRESS_SEED") ? quint32(qEnvironmentVariableIntValue("KILL_STRESS_SEED"))
                                                                        : QRandomGenerator::global()->generate();
    QRandomGenerator rnd(seed);
    const int checkpointPages = qEnvironmentVariableIntValue("KILL_STRESS_CHECKPOINT_PAGES") > 0
                                    ? qEnvironmentVariableIntValue("KILL_STRESS_CHECKPOINT_PAGES")
                                    : 40;
    // Grows over all rounds, so a sale acknowledged in the first round is looked for again after
    // each later start that succeeds.
    QSet<QString> acknowledged;
    int cutShapes = 0, refusedStarts = 0, lost = 0, writerErrors = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess writers[2];
        for (int w = 0; w < 2; ++w) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KILL_STRESS_DB"), file);
            env.insert(QStringLiteral("KILL_STRESS_CHECKPOINT"), QString::number(checkpointPages));
            env.insert(QStringLiteral("KILL_STRESS_ROLE"), w ? QStringLiteral("till") : QStringLiteral("office"));
            env.insert(QStringLiteral("KILL_STRESS_SEED"), QString::number(seed + quint32(round * 2 + w)));
            writers[w].setProcessEnvironment(env);
            // The writer is this same test program, started with a filter that leaves only the
            // endless save loop.
            writers[w].start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KillStress.Writer")});
            ASSERT_TRUE(writers[w].waitForStarted());
        }
        QThread::msleep(rnd.bounded(150, 1500));
        // Either program may die first; the other can then write on alone for up to 39 ms, so
        // kills also hit a lone survivor.
        const int first = int(rnd.bounded(2));
        ::kill(pid_t(writers[first].processId()), SIGKILL);
        QThread::msleep(rnd.bounded(0, 40));
        ::kill(pid_t(writers[1 - first].processId()), SIGKILL);
        for (QProcess& p : writers) {
            // The exit is awaited so the output is complete; lines already in the pipe survive the
            // kill of their writer. Other lines, such as the test framework's own, match neither
            // prefix.
            p.waitForFinished();
            for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
                if (line.startsWith("ACK ")) acknowledged.insert(QString::fromUtf8(line.mid(4)));
                if (line.startsWith("ERROR ")) ++writerErrors;
            }
        }
        // Has to look before the next start, because opening and closing the database can write
        // the log back and change the file.
        if (headerBeyondFile(file)) ++cutShapes;

        // A start, alternately as the back office and as the cash desk.
        const bool started = round % 2 ? DataFile::openExisting(Db::main(), file) : DataFile::openAtStart(Db::main(), file, false);
        if (!started) {
            ++refusedStarts;
            ADD_FAILURE() << "round " << round << " seed " << seed << ": " << msg->texts().join("|").toStdString();
            msg->clear();
            continue;
        }
        EXPECT_EQ(Db::main().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok")) << "round " << round;
        // 运费 is the column handed to DocNumber::reserve, and rows where it is null are left out,
        // so a row counts as a sale only once that column is filled.
        QSet<QString> present;
        for (const QVariant& v : Db::main().column(QStringLiteral("select 单号 from 销售记录表 where 运费 is not null")))
            present.insert(v.toString());
        for (const QString& n : acknowledged)
            if (!present.contains(n)) {
                ++lost;
                ADD_FAILURE() << "round " << round << " seed " << seed << ": acknowledged sale " << n.toStdString() << " lost";
            }
        // Frees the data file, so the next two writers are again alone on it.
        Db::main().close();
        if (lost > 0 || refusedStarts > 0) break;
    }
    std::printf("kill stress: seed %u, checkpoint every %d pages, %d rounds, %d kills, %d cut during a checkpoint, %d starts refused, %lld sales "
                "acknowledged, %d lost, %d writer errors\n",
                seed, checkpointPages, rounds, rounds * 2, cutShapes, refusedStarts, qint64(acknowledged.size()), lost, writerErrors);
    // Cut headers and writer errors are printed but don't fail the test: a file cut short is
    // accepted after a kill as long as the next start opens it with its sales.
    EXPECT_EQ(refusedStarts, 0);
    EXPECT_EQ(lost, 0);
}
