// Stock is recomputed from every line whenever a window shows it. These cases time the shapes the
// windows use beside the floor: a plain sum over the same line tables.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <cstdio>
#include <limits>

#include "backoffice/core/summarypanel.h"
#include "benchdata.h"
#include "common/db.h"
#include "common/stock.h"

namespace {

const char* const kLineSums =
    "SELECT (SELECT sum(数量) FROM 采购明细记录表%1) + (SELECT sum(数量) FROM 销售记录明细表%1)"
    " + (SELECT sum(数量差) FROM 盘点明细记录表%1) + (SELECT sum(调拨数) FROM 调拨明细表%1)"
    " + (SELECT sum(数量) FROM 拆装记录明细表%1) + (SELECT sum(期初数量) FROM 颜色尺码表%1)";

void BM_OneProductStock(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Stock::loadkucun_number(Db::main(), BenchData::productCode(i++ * 7919 % 20000)));
}
BENCHMARK(BM_OneProductStock)->Unit(benchmark::kMicrosecond);

void BM_OneProductFloor(benchmark::State& state) {
    const QString sql = QString::fromUtf8(kLineSums).arg(QStringLiteral(" WHERE 商品编号 = :c"));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(sql, {{"c", BenchData::productCode(i++ * 7919 % 20000)}}));
}
BENCHMARK(BM_OneProductFloor)->Unit(benchmark::kMicrosecond);

// Every variant in every warehouse with the product columns the stock window shows.
Stock::Grouping allVariants() {
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                         QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = QStringList{QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("进价"),
                                   QStringLiteral("单价"), QStringLiteral("库存上限"), QStringLiteral("库存下限")};
    return g;
}

// One statement (Stock::groupedSql), all rows fetched.
void BM_AllVariantsStock(benchmark::State& state) {
    const QString sql = Stock::groupedSql(allVariants());
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q = Db::main().exec(sql);
        while (q.next()) ++rows;
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStock)->Unit(benchmark::kMillisecond);

// The same grouping summed in memory, as rows of values (Stock::groupedTable): the stock window's path.
void BM_AllVariantsStockInMemory(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on the caller's connection alone (a one-core computer, or inside a transaction).
void BM_AllVariantsStockOneReader(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    Stock::setParallelFromProducts(std::numeric_limits<int>::max());
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    Stock::setParallelFromProducts(5000);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockOneReader)->Unit(benchmark::kMillisecond);

// The same again as one map per row (Stock::groupedRows).
void BM_AllVariantsStockAsMaps(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedRows(Db::main(), g).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockAsMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllLinesFloor(benchmark::State& state) {
    const QString sql = QString::fromUtf8(kLineSums).arg(QString());
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_AllLinesFloor)->Unit(benchmark::kMillisecond);

void BM_SummaryRefresh(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RefreshSummary(Db::main(), QDate(2026, 3, 16)).lowStock);
}
BENCHMARK(BM_SummaryRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the indexes cost a save: one sales document of 20 lines, written and committed.
void BM_SaveTwentyLineDocument(benchmark::State& state) {
    const Db& db = Db::main();
    int n = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("XSBENCH%1").arg(n++, 6, 10, QLatin1Char('0'));
        Db::Transaction tx(db, Db::Transaction::Immediate);
        db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,有效) VALUES(:n,'2026-03-16','管理员',0,-1)"),
                {{"n", number}});
        for (int i = 0; i < 20; ++i) {
            const int p = (n * 20 + i) * 7919 % 20000;
            db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期) "
                                   "VALUES(:n,:c,'红','S',:b,NULL,1,1,'总仓',-1,'2026-03-16 10:00:00','2026-03-16')"),
                    {{"n", number}, {"c", BenchData::productCode(p)}, {"b", QStringLiteral("69%1").arg(p, 8, 10, QLatin1Char('0'))}});
        }
        tx.commit();
    }
    // Leave the shop as it was for the next run.
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 LIKE 'XSBENCH%'"));
    db.exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 LIKE 'XSBENCH%'"));
}
BENCHMARK(BM_SaveTwentyLineDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QByteArray folder = qgetenv("BENCH_DATA");
    BenchData::openShop(folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data")
                                         : QString::fromLocal8Bit(folder));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::main().close();
    return 0;
}
