/*
 * Builds two SQLite databases for the benchmarks, a shop with mixed movements and a larger cash
 * desk catalogue, and reuses them while the marker row inside matches. Opening either takes the
 * same path: compare the marker, and if it differs delete the file, create the schema, drop the
 * kept tables with their triggers, insert the rows and fill the kept tables again. Rows are drawn
 * from fixed seeds, and the code and number functions used for inserting are public, so a
 * benchmark can name existing rows.
 */
#include "benchdata.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "common/costhistory.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "common/stock.h"
#include "platform/appdir.h"

namespace BenchData {
namespace {

constexpr int kDefaultProducts = 20000;
constexpr int kDefaultLines = 1000000;
// Also the range of the index into kColours, so it cannot exceed the number of colours there;
// sizes and warehouses wrap with % 3 instead.
constexpr int kVariantsPerProduct = 3;

// An unset variable, text that is no number, zero and negatives all give the fallback:
// BENCH_LINES=0 means 1,000,000 lines. The result is therefore positive, which pick() needs
// because it divides by it.
int knob(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}
const char* const kWarehouses[] = {"总仓", "门店一", "门店二"};
const char* const kColours[] = {"红", "蓝", "黑"};
const char* const kSizes[] = {"S", "M", "L"};
// Bumped whenever the schema's indexes or triggers change, so the shop is written again with them.
const QString kMarker = QStringLiteral("bench-10");
constexpr int kSalesDocs = 50000;
constexpr int kPurchaseDocs = 15000;
constexpr int kPartners = 5000;
QString marker();  // of the shop of the size asked for
constexpr int kCustomers = 4500;  // the rest are suppliers

// An insert prepared once and run for each row, which spares parsing the SQL again. A failed
// prepare or insert throws DbError, which ends the generation.
struct Prepared {
    QSqlQuery q;
    // "INSERT INTO t(a,b,c)": the values clause follows from the column list.
    Prepared(const Db& db, QString sql) : q(db.handle()) {
        if (!sql.contains(QStringLiteral("VALUES"))) {
            // One placeholder more than there are commas: "INSERT INTO t(a,b,c)" has 2, so "
            // VALUES(?,?,?)" is added. Statements that need a constant among the values, such as
            // the 0 for 运费, bring their own VALUES and skip this.
            const int n = int(sql.count(QLatin1Char(','))) + 1;
            QStringList marks;
            for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
            sql += QStringLiteral(" VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (!q.prepare(sql)) throw DbError(QStringLiteral("prepare"), sql);
    }
    // Values are bound by position, so they must come in the order of the column list.
    void run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        if (!q.exec()) throw DbError(QStringLiteral("insert"), q.lastQuery());
    }
};

// The lines are written without the kept stock, which is then filled in one pass, as the upgrade
// of an older file fills it.
void dropKept(const Db& db) {
    // In LIKE a bare _ matches any character; the escape makes it a literal underscore, so only
    // names beginning with 库存_ are found. The triggers go before the table, because SQLite's DROP
    // TABLE removes only triggers attached to that table, not those elsewhere that write to it.
    for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE '库存!_%' ESCAPE '!'")))
        db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name.toString()));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存表"));
    // The purchase cost history likewise: filled once after the lines rather than line by line.
    for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE '均价!_%' ESCAPE '!'")))
        db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name.toString()));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(CostHistory::table()));
}

// Runs after the rows are in, so that each kept table is computed once from the finished lines.
// The timings go to stderr, apart from the benchmark results on stdout.
void fillKept(const Db& db) {
    QElapsedTimer timer;
    timer.start();
    Stock::ensureKept(db);
    std::fprintf(stderr, "filled the kept stock in %.1f s\n", timer.elapsed() / 1000.0);
    timer.restart();
    CostHistory::ensureKept(db);
    std::fprintf(stderr, "filled the purchase cost history in %.1f s\n", timer.elapsed() / 1000.0);
}

void generate(const Db& db) {
    QElapsedTimer timer;
    timer.start();
    std::mt19937 rng(20260316);
    // Gives 0 to n - 1, and n must not be 0. A plain remainder is used because the standard fixes
    // the output of mt19937 but not that of its distributions, which differ between libraries.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QDate first(2025, 1, 1);
    // Days 0 to 439 after the first, so dates run from 2025-01-01 to 2026-03-16.
    auto date = [&] { return first.addDays(pick(440)).toString(QStringLiteral("yyyy-MM-dd")); };

    // One transaction around the inserts, since a commit per row would cost far more; Immediate
    // takes SQLite's write lock at the start.
    Db::Transaction tx(db, Db::Transaction::Immediate);
    for (const char* w : kWarehouses) db.exec(QStringLiteral("INSERT INTO 仓库表(仓库) VALUES(:w)"), {{"w", QString::fromUtf8(w)}});
    Prepared product(db, QStringLiteral("INSERT INTO 商品表(商品编号,商品类别,品名,助记码,规格,单位,进价,单价,批发价,会员价,"
                                        "库存上限,库存下限)"));
    Prepared variant(db, QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                                        "VALUES(?,?,?,?,?,?,?,?)"));
    const int kProducts = products(), kLines = lines();
    for (int p = 0; p < kProducts; ++p) {
        const QString code = productCode(p);
        // Depends on the product number alone, 1 to 97. The movement lines below repeat the
        // formula, so both must change together if lines are to carry their product's cost.
        const double cost = 1 + p % 97;
        product.run({code, QStringLiteral("类别%1").arg(p % 40), QStringLiteral("商品%1").arg(p), QStringLiteral("sp"),
                     QStringLiteral("500ml"), QStringLiteral("个"), cost, cost * 1.5, cost * 1.3, cost * 1.4, 500,
                     p % 4 == 0 ? QVariant() : QVariant(20)});
        // Size and warehouse shift with the product number, so the variants of one product differ
        // in both. The barcode is 69, the product in 8 digits and the variant: product 12, variant
        // 1 gives 69000000121. The line loop builds the same key again and must stay in step.
        for (int v = 0; v < kVariantsPerProduct; ++v)
            variant.run({code, QString::fromUtf8(kColours[v]), QString::fromUtf8(kSizes[(p + v) % 3]),
                         QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(v), QString(),
                         QString::fromUtf8(kWarehouses[(p + v) % 3]), double(pick(50)), cost});
    }
    // 5,000 partners: customers and members first, then suppliers.
    Prepared partner(db, QStringLiteral("INSERT INTO 客户表(客户编号,客户名称,客户类型,期初余额,客户生日,时间)"));
    // Below 4,500 each third partner is a 会员 and the others 客户. About two thirds open with a zero
    // balance and about a quarter have no birthday; days stop at 28 so that the date exists in any
    // month.
    for (int i = 0; i < kPartners; ++i)
        partner.run({partnerCode(i), QStringLiteral("单位%1").arg(i),
                     i >= kCustomers ? QStringLiteral("供应商") : (i % 3 ? QStringLiteral("客户") : QStringLiteral("会员")),
                     double(pick(3) ? 0 : pick(500)),
                     pick(4) ? QVariant(QDate(1960 + pick(45), 1 + pick(12), 1 + pick(28)).toString(QStringLiteral("yyyy-MM-dd")))
                             : QVariant(),
                     date() + QStringLiteral(" 09:00:00")});
    // 50,000 sales headers for the summary's counts, each with its customer and a discount.
    Prepared header(db, QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,有效,客户编号,客户名称,仓库,优惠金额) "
                                       "VALUES(?,?,?,0,?,?,?,?,?)"));
    // About one header in twenty gets 有效 = 0, the others -1. The customer follows from the
    // document number, which lets the sales lines work out the same customer without a query.
    for (int i = 0; i < kSalesDocs; ++i)
        header.run({salesNumber(i), date(), QStringLiteral("管理员"), pick(20) ? -1 : 0, partnerCode(i % kCustomers),
                    QStringLiteral("单位%1").arg(i % kCustomers), QString::fromUtf8(kWarehouses[i % 3]), double(pick(5))});
    Prepared purchaseHeader(db, QStringLiteral("INSERT INTO 采购明细表(单号,日期,操作员,运费,有效,商号,商名,仓库,优惠金额) "
                                               "VALUES(?,?,?,0,?,?,?,?,?)"));
    // The offset skips the customers, so the 500 suppliers take turns: document 501 belongs to
    // partner 4501.
    for (int i = 0; i < kPurchaseDocs; ++i)
        purchaseHeader.run({purchaseNumber(i), date(), QStringLiteral("管理员"), pick(20) ? -1 : 0,
                            partnerCode(kCustomers + i % (kPartners - kCustomers)),
                            QStringLiteral("单位%1").arg(kCustomers + i % (kPartners - kCustomers)),
                            QString::fromUtf8(kWarehouses[i % 3]), double(pick(10))});
    // Customers' payments: 20,000 rows.
    Prepared payment(db, QStringLiteral("INSERT INTO 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,付款方式)"));
    for (int i = 0; i < 20000; ++i) {
        const int c = pick(kCustomers);
        payment.run({QStringLiteral("FK%1").arg(i, 6, 10, QLatin1Char('0')), double(10 + pick(300)), date(), partnerCode(c),
                     QStringLiteral("单位%1").arg(c), QStringLiteral("现金")});
    }

    // The five key columns shared by the line tables. They are put into the SQL before Prepared
    // counts commas, so purchase gets 5 + 8 = 13 placeholders, and each run passes the key first,
    // except assembly, whose 拆装类别 comes before it.
    const QString cols = QStringLiteral("商品编号,颜色,尺码,条码,批次");
    Prepared purchase(db, QStringLiteral("INSERT INTO 采购明细记录表(%1,数量,实价,进价,仓库,有效,时间,短日期,单号)").arg(cols));
    Prepared sale(db, QStringLiteral("INSERT INTO 销售记录明细表(%1,数量,进价,发货仓库,有效,时间,短日期,单号,客户编号,客户名,实价)")
                          .arg(cols));
    Prepared take(db, QStringLiteral("INSERT INTO 盘点明细记录表(%1,帐面数,盘点数,数量差,进价,仓库,有效,时间,日期)").arg(cols));
    Prepared move(db, QStringLiteral("INSERT INTO 调拨明细表(%1,调拨数,进价,来源仓库,目标仓库,有效,时间,日期)").arg(cols));
    Prepared assembly(db, QStringLiteral("INSERT INTO 拆装记录明细表(拆装类别,%1,数量,进价,仓库,时间,日期)").arg(cols));
    for (int i = 0; i < kLines; ++i) {
        const int p = pick(kProducts), v = pick(kVariantsPerProduct);
        const QString code = productCode(p);
        const QVariantList key{code, QString::fromUtf8(kColours[v]), QString::fromUtf8(kSizes[(p + v) % 3]),
                               QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(v), QString()};
        // Drawn independently of the variant's opening warehouse, so one variant can have
        // movements in several warehouses.
        const QString wh = QString::fromUtf8(kWarehouses[pick(3)]);
        const QString d = date();
        const QString t = d + QStringLiteral(" 10:00:00");
        const int valid = pick(20) ? -1 : 0;
        const double qty = 1 + pick(10), cost = 1 + p % 97;
        // The remainder picks the table, so the shares are exact for each full 20 lines: i = 36
        // gives 16, a transfer. In a stock-taking line the book quantity is 10 and the count falls
        // short by half of qty: 6 gives 7 counted and a difference of -3.
        const int kind = i % 20;  // 30 % purchases, 45 % sales, 5 % stock-taking, 10 % transfers, 10 % assembly
        if (kind < 6) {
            purchase.run(key + QVariantList{qty, cost, cost, wh, valid, t, d, purchaseNumber(pick(kPurchaseDocs))});
        } else if (kind < 15) {
            // The line takes its customer from the document with the formula of the headers:
            // document 4600 belongs to customer 100 in both places.
            const int doc = pick(kSalesDocs);
            sale.run(key + QVariantList{qty, cost, wh, valid, t, d, salesNumber(doc), partnerCode(doc % kCustomers),
                                        QStringLiteral("单位%1").arg(doc % kCustomers), cost * 1.5});
        }
        else if (kind < 16) take.run(key + QVariantList{10.0, 10 - qty / 2, -qty / 2, cost, wh, valid, t, d});
        else if (kind < 18) move.run(key + QVariantList{qty, cost, wh, QString::fromUtf8(kWarehouses[(pick(2) + 1) % 3]), valid, t, d});
        else assembly.run(QVariantList{kind == 18 ? QStringLiteral("拆开") : QStringLiteral("生成")} + key +
                          QVariantList{qty, cost, wh, t, d});
    }
    // A plain CREATE is enough, as the file was deleted just before. The marker is committed
    // together with the rows, so an interrupted insert leaves neither.
    db.exec(QStringLiteral("CREATE TABLE bench_marker (版本 TEXT)"));
    db.exec(QStringLiteral("INSERT INTO bench_marker VALUES(:m)"), {{"m", marker()}});
    tx.commit();
    // Gathers the statistics SQLite's planner chooses indexes by, which needs the rows in place.
    db.exec(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "generated the shop in %.1f s\n", timer.elapsed() / 1000.0);
}

// The cash desk's catalogue: 100,000 products of one variant each, 300,000 lines.
constexpr int kCatalogueProducts = 100000;
constexpr int kCatalogueLines = 300000;
// Holds no sizes, unlike the shop's marker, so it has to be changed by hand when the catalogue's
// constants or rows change.
const QString kCatalogueMarker = QStringLiteral("catalogue-6");

void generateCatalogue(const Db& db) {
    QElapsedTimer timer;
    timer.start();
    std::mt19937 rng(20260317);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Db::Transaction tx(db, Db::Transaction::Immediate);
    Prepared product(db, QStringLiteral("INSERT INTO 商品表(商品编号,商品类别,品名,助记码,规格,单位,进价,单价)"));
    Prepared variant(db, QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价)"));
    for (int p = 0; p < kCatalogueProducts; ++p) {
        const QString code = productCode(p);
        product.run({code, QStringLiteral("类别%1").arg(p % 40), QStringLiteral("商品%1").arg(p), QStringLiteral("sp"),
                     QStringLiteral("500ml"), QStringLiteral("个"), 2.0, 3.0});
        // Colour, size and batch are a single space here and in the sales lines below; the two
        // must agree for a line to belong to its variant.
        variant.run({code, QStringLiteral(" "), QStringLiteral(" "), catalogueBarcode(p), QStringLiteral(" "),
                     QString::fromUtf8(kWarehouses[0]), double(pick(50)), 2.0});
    }
    Prepared sale(db, QStringLiteral("INSERT INTO 销售记录明细表(商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期)"));
    for (int i = 0; i < kCatalogueLines; ++i) {
        const int p = pick(kCatalogueProducts);
        sale.run({productCode(p), QStringLiteral(" "), QStringLiteral(" "), catalogueBarcode(p), QStringLiteral(" "), 1.0, 2.0,
                  QString::fromUtf8(kWarehouses[0]), -1, QStringLiteral("2026-03-01 10:00:00"), QStringLiteral("2026-03-01")});
    }
    db.exec(QStringLiteral("CREATE TABLE bench_marker (版本 TEXT)"));
    db.exec(QStringLiteral("INSERT INTO bench_marker VALUES(:m)"), {{"m", kCatalogueMarker}});
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
    std::fprintf(stderr, "generated the catalogue in %.1f s\n", timer.elapsed() / 1000.0);
}

// The size is part of the marker, so a file of another size counts as foreign: the default is
// bench-10-20000-1000000.
QString marker() { return kMarker + QStringLiteral("-%1-%2").arg(products()).arg(lines()); }

}  // namespace

int products() { return knob("BENCH_PRODUCTS", kDefaultProducts); }
int lines() { return knob("BENCH_LINES", kDefaultLines); }

void minMax(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// Talks to sqlite3 directly, so that no QSqlQuery or QVariant cost is included. DoNotOptimize
// keeps the compiler from dropping the column reads, whose results are otherwise unused.
long long scanKeptRows(const Db& db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.sqliteHandle(), "SELECT * FROM 当前库存表", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    long long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(sqlite3_column_value(st, i));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// Pads to 11 digits, 13 in all: 42 gives 6900000000042.
QString catalogueBarcode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

void openCatalogue(Db& db, const QString& folder) {
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/catalogue.mdb");
    QString error;
    if (!db.open(file, &error)) throw DbError(error, file);
    // The first test deals with a new file, which has no marker table yet; only then is the value
    // compared.
    if (db.checkopensql(QStringLiteral("SELECT 版本 FROM bench_marker")) &&
        db.scalar(QStringLiteral("SELECT 版本 FROM bench_marker")).toString() == kCatalogueMarker)
        return;
    db.close();
    // The -wal and -shm files are SQLite's companions to the database in WAL mode. They go too,
    // since an old log must not meet a new database file, and the connection is closed first so
    // that nothing holds them.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QString::fromLatin1(suffix));
    if (!db.open(file, &error)) throw DbError(error, file);
    Schema::ensure(db);
    // Has to stand between the schema, which creates the triggers, and the inserts, which would
    // otherwise fire them for each line.
    dropKept(db);
    generateCatalogue(db);
    fillKept(db);
}

// Six digits is a minimum width: 7 gives SP000007, and numbers from 1,000,000 on simply become
// longer and stay distinct.
QString productCode(int i) { return QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')); }
QString partnerCode(int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); }
// The 1 before the place marker is literal text, so 7 gives XS1000007.
QString salesNumber(int i) { return QStringLiteral("XS1%1").arg(i, 6, 10, QLatin1Char('0')); }
QString purchaseNumber(int i) { return QStringLiteral("JH1%1").arg(i, 6, 10, QLatin1Char('0')); }

void openShop(const QString& folder) {
    // SQLite creates a missing database file but not its folders, so the path has to exist before
    // the open below.
    QDir().mkpath(folder + QStringLiteral("/data"));
    setAppDir(folder);
    DbIni::ensure();
    const QString file = folder + QStringLiteral("/data/data.mdb");
    QString error;
    if (!Db::main().open(file, &error)) throw DbError(error, file);
    // Refers to the connection object itself, so it stays usable through the close and reopen
    // below.
    const Db& db = Db::main();
    if (db.checkopensql(QStringLiteral("SELECT 版本 FROM bench_marker")) &&
        db.scalar(QStringLiteral("SELECT 版本 FROM bench_marker")).toString() == marker())
        return;
    // Missing or from another generator: start again.
    Db::main().close();
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QString::fromLatin1(suffix));
    if (!Db::main().open(file, &error)) throw DbError(error, file);
    Schema::ensure(db);
    dropKept(db);
    generate(db);
    fillKept(db);
}
QString folder() {
    const QByteArray env = qgetenv("BENCH_DATA");
    const QString base = env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data") : QString::fromLocal8Bit(env);
    // A shop of another size beside the usual one, so switching sizes does not write it again.
    if (products() == kDefaultProducts && lines() == kDefaultLines) return base;
    // For example, 5000 products and 200000 lines go to 5000p-200000l under the base folder.
    return base + QStringLiteral("/%1p-%2l").arg(products()).arg(lines());
}

// The application object comes first because folder() may ask for applicationDirPath(), which
// needs it. The shop is opened, and if need be generated, before the benchmarks run, so that time
// is not measured.
int runOnShop(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    openShop(folder());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::main().close();
    return 0;
}
}  // namespace BenchData
