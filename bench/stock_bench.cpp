// Stock as the windows ask for it, beside the floor (a plain sum over the same line tables) and
// beside the union of the lines that the kept figures (当前库存表, plus the changes pending in
// 当前库存变动) replace for current stock. With BENCH_SERVER=<port> the same shop is timed on a
// PostgreSQL server (serverdata.h), where the triggers write 当前库存表 directly.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <cstdio>
#include <limits>

#include "backoffice/core/summarypanel.h"
#include "benchdata.h"
#include "serverdata.h"
#include "stockbench.h"
#include "common/db.h"
#include "common/stock.h"
#include "common/stock/keptserver.h"

#include <libpq-fe.h>

namespace {

using StockBench::fetchAll;
using StockBench::Pending;

const char* const kLineSums =
    "SELECT (SELECT sum(数量) FROM 采购明细记录表%1) + (SELECT sum(数量) FROM 销售记录明细表%1)"
    " + (SELECT sum(数量差) FROM 盘点明细记录表%1) + (SELECT sum(调拨数) FROM 调拨明细表%1)"
    " + (SELECT sum(数量) FROM 拆装记录明细表%1) + (SELECT sum(期初数量) FROM 颜色尺码表%1)";

// ---- One product ----

void BM_OneProductStock(benchmark::State& state) {
    const Pending pending(Db::main(), int(state.range(0)), BenchData::products());
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Stock::loadkucun_number(Db::main(), BenchData::productCode(i++ * 7919 % BenchData::products())));
    Pending::label(state);
}
BENCHMARK(BM_OneProductStock)->Arg(0)->Arg(2000)->Arg(20000)->ArgName("pending")->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

void BM_OneProductUnion(benchmark::State& state) {
    const QString sql = StockBench::oneProductUnionSql();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"code", BenchData::productCode(i++ * 7919 % BenchData::products())}}));
}
BENCHMARK(BM_OneProductUnion)->Unit(benchmark::kMicrosecond);

void BM_OneProductFloor(benchmark::State& state) {
    // Codes compared as the stock compares them, without regard to case.
    const QString sql = QString::fromUtf8(kLineSums).arg(QStringLiteral(" WHERE 商品编号 = :c COLLATE NOCASE"));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(sql, {{"c", BenchData::productCode(i++ * 7919 % BenchData::products())}}));
}
BENCHMARK(BM_OneProductFloor)->Unit(benchmark::kMicrosecond);

// ---- The whole shop: every variant in every warehouse with the stock window's product columns ----

Stock::Grouping allVariants(bool fromLines = false) {
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                         QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = QStringList{QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("进价"),
                                   QStringLiteral("单价"), QStringLiteral("库存上限"), QStringLiteral("库存下限")};
    g.fromLines = fromLines;
    return g;
}

// The kept figures, in memory (Stock::groupedTable): one connection, one thread.
void BM_AllVariantsStock(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    StockBench::timeWithPending(state, [&] { return qint64(Stock::groupedTable(Db::main(), g).rowCount()); });
}
BENCHMARK(BM_AllVariantsStock)->Arg(0)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The same on one connection (the file: one reader of its kept rows; the server: one libpq reader).
void BM_AllVariantsStockOneReader(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    Stock::setParallelFromProducts(std::numeric_limits<int>::max());
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    Stock::setParallelFromProducts(5000);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockOneReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// The same with N readers whatever the shop's size, up to one per core (the file: N connections
// of one snapshot; the server: N libpq readers of one exported snapshot), wall time.
void BM_AllVariantsStockReaders(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    Stock::foldPending(Db::main());
    Stock::setMaxReaders(int(state.range(0)));
    Stock::setKeptProductsPerReader(1);
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    Stock::setKeptProductsPerReader(0);
    Stock::setMaxReaders(0);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockReaders)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("readers")->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// The kept figures as one statement (Stock::groupedSql), every row fetched.
void BM_AllVariantsStockStatement(benchmark::State& state) {
    const Pending pending(Db::main(), int(state.range(0)), BenchData::products());
    const QString sql = Stock::groupedSql(allVariants());
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql);
    state.counters["rows"] = double(rows) / double(state.iterations());
    Pending::label(state);
}
BENCHMARK(BM_AllVariantsStockStatement)->Arg(0)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMillisecond);

// The kept figures as one map per row (Stock::groupedRows).
void BM_AllVariantsStockAsMaps(benchmark::State& state) {
    const Stock::Grouping g = allVariants();
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedRows(Db::main(), g).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsStockAsMaps)->Unit(benchmark::kMillisecond);

// The union it replaces, summed in memory on one connection (a one-core computer).
void BM_AllVariantsUnionOneReader(benchmark::State& state) {
    const Stock::Grouping g = allVariants(true);
    Stock::setParallelFromProducts(std::numeric_limits<int>::max());
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    Stock::setParallelFromProducts(5000);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsUnionOneReader)->Unit(benchmark::kMillisecond);

// The same union with up to 8 readers (wall time).
void BM_AllVariantsUnionReaders(benchmark::State& state) {
    const Stock::Grouping g = allVariants(true);
    qint64 rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_AllVariantsUnionReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reference, not what a window does: six plain totals over every line, no grouping at all.
void BM_LinesSixPlainTotals(benchmark::State& state) {
    const QString sql = QString::fromUtf8(kLineSums).arg(QString());
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_LinesSixPlainTotals)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The second reference: what a peer without kept figures runs, one grouped SQL over the lines
// (every variant in every warehouse), every row fetched.
void BM_LinesGroupedSql(benchmark::State& state) {
    const QString sql = Stock::groupedSql(allVariants(true));
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_LinesGroupedSql)->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(BenchData::minMax);

// The floor of a whole-shop read of the kept figures: a bare scan of the kept rows, every column
// read, nothing done with the values.
void BM_KeptBareScan(benchmark::State& state) {
    Stock::foldPending(Db::main());
    qint64 rows = 0;
    for (auto _ : state) rows += Db::main().isServer() ? ServerData::scanKeptRows(Db::main()) : BenchData::scanKeptRows(Db::main());
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_KeptBareScan)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// A lower floor on the server: the same scan through libpq, every value's text and length read
// where the server left them, no value made (what Qt's driver costs on top is left out).
void BM_KeptBareScanLibpq(benchmark::State& state) {
    PGconn* conn = Db::main().isServer() ? Stock::detail::serverConnection(Db::main()) : nullptr;
    if (!conn) {
        state.SkipWithError("server only (BENCH_SERVER)");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        PGresult* res = PQexec(conn, "SELECT * FROM 当前库存表");
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(res));
            PQclear(res);
            break;
        }
        const int n = PQntuples(res), columns = PQnfields(res);
        size_t bytes = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < columns; ++c) {
                benchmark::DoNotOptimize(PQgetvalue(res, r, c));
                bytes += size_t(PQgetlength(res, r, c));
            }
        benchmark::DoNotOptimize(bytes);
        rows += n;
        PQclear(res);
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_KeptBareScanLibpq)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// ---- One warehouse, filtered by category ----

Stock::Grouping oneWarehouse(bool fromLines) {
    Stock::Grouping g = allVariants(fromLines);
    g.productColumns << QStringLiteral("商品类别");
    g.source.warehouseParam = QStringLiteral(":wh");
    return g;
}

void BM_WarehouseByCategory(benchmark::State& state) {
    const QString sql = Stock::groupedSql(oneWarehouse(false)) + QStringLiteral(" WHERE p.商品类别 = :cat");
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql, {{"wh", QStringLiteral("门店一")}, {"cat", QStringLiteral("类别7")}});
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_WarehouseByCategory)->Unit(benchmark::kMillisecond);

// The union's way: the warehouse's groups summed in memory, the category picked from them.
void BM_WarehouseByCategoryUnion(benchmark::State& state) {
    const Stock::Grouping g = oneWarehouse(true);
    Stock::setParallelFromProducts(std::numeric_limits<int>::max());
    qint64 rows = 0;
    for (auto _ : state) {
        const Stock::GroupedTable t = Stock::groupedTable(Db::main(), g, {{"wh", QStringLiteral("门店一")}});
        const int cat = int(t.columns.indexOf(QStringLiteral("商品类别")));
        for (int r = 0; r < t.rowCount(); ++r) rows += t.value(r, cat).toString() == QStringLiteral("类别7");
    }
    Stock::setParallelFromProducts(5000);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_WarehouseByCategoryUnion)->Unit(benchmark::kMillisecond);

// ---- The cash desk's scan with stock, 100,000 products ----

Db& catalogue() {
    static Db db(QStringLiteral("catalogue"));
    return db;
}

// The kept keys of the variant row v (blank parts are kept as "").
QString keptVariant() {
    QStringList terms;
    for (const char* c : {"颜色", "尺码", "条码", "批次"})
        terms << QStringLiteral("k.%1 = %2").arg(QString::fromUtf8(c), Stock::variantPart(QStringLiteral("v.") + QString::fromUtf8(c)));
    return terms.join(QStringLiteral(" AND "));
}

QString scanSql(bool withStock) {
    return QStringLiteral("SELECT v.商品编号, p.品名, p.单价, v.颜色, v.尺码%1 FROM 颜色尺码表 v JOIN 商品表 p ON p.商品编号 = v.商品编号 "
                          "WHERE v.条码 = :bc LIMIT 1")
        .arg(withStock ? QString(", (SELECT coalesce(sum(期初数量+进货数量-销售数量+盘点数量差-调出数量+调入数量-拆开数量+生成数量),0) "
                                        "FROM 当前库存表 k WHERE k.商品编号 = v.商品编号 AND " + keptVariant() + " AND k.仓库 = :wh)"
                                        // and the changes not folded yet
                                        " + (SELECT coalesce(sum(期初数量+进货数量-销售数量+盘点数量差-调出数量+调入数量-拆开数量+生成数量),0) "
                                        "FROM 当前库存变动 k WHERE k.商品编号 = v.商品编号 AND " + keptVariant() + " AND k.仓库 = :wh) AS 库存数")
                       : QString());
}

void BM_CashDeskScan(benchmark::State& state) {
    const Pending pending(catalogue(), int(state.range(0)), 100000);
    Pending::label(state);
    const QString sql = scanSql(true);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchAll(sql, {{"bc", BenchData::catalogueBarcode(i++ * 7919 % 100000)}, {"wh", QStringLiteral("总仓")}},
                                          catalogue()));
}
BENCHMARK(BM_CashDeskScan)->Arg(0)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMicrosecond);

void BM_CashDeskScanFloor(benchmark::State& state) {
    const QString sql = scanSql(false);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchAll(sql, {{"bc", BenchData::catalogueBarcode(i++ * 7919 % 100000)}}, catalogue()));
}
BENCHMARK(BM_CashDeskScanFloor)->Unit(benchmark::kMicrosecond);

// The union's way: the scanned variant's stock in the desk's warehouse from its lines.
void BM_CashDeskScanUnion(benchmark::State& state) {
    const QString sql = scanSql(false);
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("条码"), QStringLiteral("批次")};
    g.source.productParam = QStringLiteral(":code");
    g.source.warehouseParam = QStringLiteral(":wh");
    g.fromLines = true;
    const QString stock = Stock::groupedSql(g);
    int i = 0;
    for (auto _ : state) {
        QSqlQuery q = catalogue().exec(sql, {{"bc", BenchData::catalogueBarcode(i++ * 7919 % 100000)}});
        if (q.next()) benchmark::DoNotOptimize(fetchAll(stock, {{"code", q.value(0)}, {"wh", QStringLiteral("总仓")}}, catalogue()));
    }
}
BENCHMARK(BM_CashDeskScanUnion)->Unit(benchmark::kMicrosecond);

// The cash desk's picker as it is written today: every variant of the desk's warehouse
// (Stock::groupedSql), the scanned barcode picked from them by an outer condition.
Stock::Grouping pickerGrouping() {
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                         QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = QStringList{QStringLiteral("品名"), QStringLiteral("单价")};
    g.source.warehouseParam = QStringLiteral(":w");
    return g;
}

void BM_CashDeskPickerByBarcode(benchmark::State& state) {
    const QString sql = QStringLiteral("SELECT * FROM (%1) AS 全表 WHERE 条码=:bc ORDER BY 库存数").arg(Stock::groupedSql(pickerGrouping()));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchAll(sql, {{"bc", BenchData::catalogueBarcode(i++ * 7919 % 100000)}, {"w", QStringLiteral("总仓")}},
                                          catalogue()));
}
BENCHMARK(BM_CashDeskPickerByBarcode)->Unit(benchmark::kMicrosecond);

// The same with the barcode's product code found first and handed to the grouping.
void BM_CashDeskPickerByCode(benchmark::State& state) {
    Stock::Grouping g = pickerGrouping();
    g.source.productParam = QStringLiteral(":p");
    const QString sql = QStringLiteral("SELECT * FROM (%1) AS 全表 WHERE 条码=:bc ORDER BY 库存数").arg(Stock::groupedSql(g));
    int i = 0;
    for (auto _ : state) {
        const QString barcode = BenchData::catalogueBarcode(i++ * 7919 % 100000);
        for (const QVariant& code :
             catalogue().column(QStringLiteral("SELECT DISTINCT 商品编号 FROM 颜色尺码表 WHERE 条码=:bc"), {{"bc", barcode}}))
            benchmark::DoNotOptimize(fetchAll(sql, {{"bc", barcode}, {"w", QStringLiteral("总仓")}, {"p", code}}, catalogue()));
    }
}
BENCHMARK(BM_CashDeskPickerByCode)->Unit(benchmark::kMicrosecond);

// ---- The summary panel ----

void BM_SummaryRefresh(benchmark::State& state) {
    const Pending pending(Db::main(), int(state.range(0)), BenchData::products());
    for (auto _ : state) benchmark::DoNotOptimize(RefreshSummary(Db::main(), QDate(2026, 3, 16)).lowStock);
    Pending::label(state);
}
BENCHMARK(BM_SummaryRefresh)->Arg(0)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMillisecond);

// ---- What the triggers cost a save: one sales document of n lines, written and committed ----

void dropTriggers(const Db& db) {
    if (db.isServer()) {
        // Made again (and the kept stock counted again) by Stock::ensureKept afterwards.
        db.exec(QStringLiteral("ALTER TABLE 销售记录明细表 DISABLE TRIGGER \"库存_销售记录明细表\""));
        return;
    }
    for (const QVariant& name : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE '库存!_%' ESCAPE '!'")))
        db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name.toString()));
}

void BM_SaveDocument(benchmark::State& state) {
    const Db& db = Db::main();
    const int lines = int(state.range(0));
    const bool triggers = state.range(1) != 0;
    // The saves of the programs prepare the line statement once per document; a statement
    // prepared per line also compiles the triggers each time.
    const bool preparedOnce = state.range(2) != 0;
    // 1: idle folds and log copies between saves, off the clock (the programs' idle timers);
    // 0: none, a save's commit copies the log (and the folded pages, were a fold to run) itself.
    const bool idle = state.range(3) != 0;
    if (!triggers) dropTriggers(db);
    const QString lineSql = QStringLiteral(
        "INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期) "
        "VALUES(:n,:c,'红','S',:b,NULL,1,1,'总仓',-1,'2026-03-16 10:00:00','2026-03-16')");
    int n = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("XSBENCH%1").arg(n++, 6, 10, QLatin1Char('0'));
        Db::Transaction tx(db, Db::Transaction::Immediate);
        db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,有效) VALUES(:n,'2026-03-16','管理员',0,-1)"),
                {{"n", number}});
        QSqlQuery insert(db.handle());
        if (preparedOnce) insert.prepare(lineSql);
        for (int i = 0; i < lines; ++i) {
            const int p = (n * lines + i) * 7919 % BenchData::products();
            const Params values{{"n", number}, {"c", BenchData::productCode(p)}, {"b", QStringLiteral("69%1").arg(p, 8, 10, QLatin1Char('0'))}};
            if (!preparedOnce) {
                db.exec(lineSql, values);
                continue;
            }
            for (auto it = values.cbegin(); it != values.cend(); ++it) insert.bindValue(QLatin1Char(':') + it.key(), it.value());
            if (!insert.exec()) state.SkipWithError("insert failed");
        }
        tx.commit();
        // Off the clock, every ~2,000 lines with and without the triggers alike: the idle timer's
        // fold (with the triggers) and a copy of the log into the file, as the idle timer does
        // after its fold, so neither side pays the other's pages in a save's checkpoint.
        if (idle && n % (lines >= 1000 ? 2 : 100) == 0) {
            state.PauseTiming();
            if (triggers) Stock::foldPending(db);
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            state.ResumeTiming();
        }
    }
    state.SetLabel(std::string(triggers ? "with triggers" : "without triggers") +
                   (preparedOnce ? ", prepared once" : ", prepared per line") + (idle ? ", idle folds" : ""));
    // Leave the shop as it was for the next run (without triggers, the kept figures never saw the lines).
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 LIKE 'XSBENCH%'"));
    db.exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 LIKE 'XSBENCH%'"));
    if (!triggers) Stock::ensureKept(db);
    Stock::foldPending(db);
}
BENCHMARK(BM_SaveDocument)
    ->ArgsProduct({{20, 1000}, {1, 0}, {0, 1}, {1, 0}})
    ->ArgNames({"lines", "triggers", "prepared_once", "idle"})
    ->Unit(benchmark::kMillisecond);

// The same save (with the triggers, prepared once) under two settings of how large the log may
// grow before the committing connection copies it into the file (wal_autocheckpoint, in pages).
void BM_SaveDocumentCheckpoint(benchmark::State& state) {
    const Db& db = Db::main();
    const int lines = int(state.range(0));
    const QVariant before = db.scalar(QStringLiteral("PRAGMA wal_autocheckpoint"));
    db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(state.range(1)));
    const QString lineSql = QStringLiteral(
        "INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效,时间,短日期) "
        "VALUES(?,?,'红','S',?,NULL,1,1,'总仓',-1,'2026-03-16 10:00:00','2026-03-16')");
    int n = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("XSCKPT%1").arg(n++, 6, 10, QLatin1Char('0'));
        Db::Transaction tx(db, Db::Transaction::Immediate);
        QSqlQuery insert(db.handle());
        insert.prepare(lineSql);
        for (int i = 0; i < lines; ++i) {
            const int p = (n * lines + i) * 7919 % BenchData::products();
            insert.bindValue(0, number);
            insert.bindValue(1, BenchData::productCode(p));
            insert.bindValue(2, QStringLiteral("69%1").arg(p, 8, 10, QLatin1Char('0')));
            if (!insert.exec()) state.SkipWithError("insert failed");
        }
        tx.commit();
    }
    db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(before.toInt()));
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 LIKE 'XSCKPT%'"));
    Stock::foldPending(db);
}
BENCHMARK(BM_SaveDocumentCheckpoint)
    ->ArgsProduct({{20, 1000}, {1000, 4096}})
    ->ArgNames({"lines", "wal_pages"})
    ->Unit(benchmark::kMillisecond);

// The idle fold: n pending changes (sales lines over the catalogue) folded into the kept rows.
void BM_FoldPending(benchmark::State& state) {
    const Db& db = Db::main();
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号='XSFOLD'"));  // leaves pending changes too
        Stock::foldPending(db);
        Db::Transaction tx(db, Db::Transaction::Immediate);
        QSqlQuery insert(db.handle());
        insert.prepare(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效) "
                                      "VALUES('XSFOLD',?,' ',' ',' ',' ',1,1,'总仓',-1)"));
        for (int i = 0; i < n; ++i) {
            insert.bindValue(0, BenchData::productCode(i * 7919 % BenchData::products()));
            insert.exec();
        }
        tx.commit();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Stock::foldPending(db));
    }
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号='XSFOLD'"));
    Stock::foldPending(db);
}
BENCHMARK(BM_FoldPending)->Arg(100)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMillisecond)->Iterations(10);

// The check: every line summed and compared with the kept figures.
void BM_CheckKept(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Stock::checkKept(Db::main(), QStringLiteral("bench")).differences);
}
BENCHMARK(BM_CheckKept)->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(BenchData::minMax);

// The check's floor: one grouped SQL over the lines, grouped as the check groups them (the code
// with its ASCII letters folded, the five other keys) with the eight sums and the count, in a
// transaction with the check's settings on the server; the groups summed again where they are
// made (a bare count of them would let the server leave the sums out).
void BM_CheckKeptFloor(benchmark::State& state) {
    const Db& db = Db::main();
    QStringList sums, totals;
    int i = 0;
    for (const char* c : {"期初数", "进货数", "销售数", "数量差", "调出", "调入", "拆开", "生成"}) {
        sums << QStringLiteral("sum(%1) AS s%2").arg(QString::fromUtf8(c)).arg(i);
        totals << QStringLiteral("sum(s%1)").arg(i++);
    }
    const QString sql = QStringLiteral("SELECT count(*), %1, sum(n) FROM (SELECT lower(商品编号), 颜色, 尺码, 条码, 批次, 仓库, %2, count(*) AS n "
                                       "FROM (%3) AS u GROUP BY lower(商品编号), 颜色, 尺码, 条码, 批次, 仓库) AS g")
                            .arg(totals.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")), Stock::unionSql());
    for (auto _ : state) {
        Db::Transaction tx(db, Db::Transaction::Deferred);
        if (db.isServer()) {
            db.exec(QStringLiteral("SET LOCAL jit = off"));
            db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        }
        benchmark::DoNotOptimize(db.scalar(sql));
    }
}
BENCHMARK(BM_CheckKeptFloor)->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString folder = BenchData::folder();
    BenchData::openShop(folder);
    // On the server: the shop only (the cash desk's catalogue is the file's).
    if (ServerData::wanted()) ServerData::moveShopToServer();
    else BenchData::openCatalogue(catalogue(), folder + QStringLiteral("/catalogue"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (catalogue().isOpen()) catalogue().close();
    Db::main().close();
    return 0;
}
