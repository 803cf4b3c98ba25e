// Stock operations on the benchmark shop: a 2,000-line stock-taking sheet and a 500-line transfer
// saved (each in one transaction), and the whole shop's stock read after the shop's movement lines
// of every kind (the three stock-operation kinds among them), each beside its floor.
// With BENCH_SERVER=<port> the same shop on a PostgreSQL server (serverdata.h).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>

#include "benchdata.h"
#include "serverdata.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/stocktake.h"
#include "common/documents/transfer.h"
#include "common/stock.h"

namespace {

DocNumberUser benchUser() {
    DocNumberUser u;
    u.currentUser = QStringLiteral("管理员");
    return u;
}

void settle(const Db& db) {
    Stock::foldPending(db);
    if (!db.isServer()) db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// Takes a saved document out again: lines, header and the log entries whose text ends with the
// number, in one transaction. The deletes leave pending stock changes of their own, so settle
// follows the commit.
void removeDoc(const Db& db, const QString& header, const QString& lines, const QString& number) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(lines), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(header), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 日志表 WHERE 操作 LIKE '%' || :n"), {{"n", number}});
    tx.commit();
    settle(db);
}

// The number, the header and the lines are made before the timer starts, and the cleanup runs
// after it is read, so the reported time is that of StockTake::save alone.
void BM_SaveStockTakeSheet2000(benchmark::State& state) {
    const Db& db = Db::main();
    settle(db);
    for (auto _ : state) {
        StockTake::Header h;
        h.number = DocNumber::reserve(db, StockTake::kTable, QDate(2026, 3, 5), StockTake::kMarker,
                                      QStringLiteral("盘点日期"), benchUser());
        h.date = QStringLiteral("2026-03-05");
        h.taker = h.warehouse = QStringLiteral("总仓");
        QList<StockTake::Line> lines;
        for (int i = 0; i < 2000; ++i) {
            StockTake::Line l;
            // Stepping by the prime 7919 scatters the lines over the catalogue instead of taking
            // neighbouring codes. With 20,000 products the first four indexes are 0, 7919, 15838
            // and 3757, and no index repeats within the 2,000 lines.
            l.code = BenchData::productCode((i * 7919) % BenchData::products());
            l.book = 10;
            // Counts of 9, 10 and 11 against a book figure of 10 give a shortage, a match and a
            // surplus in turn.
            l.counted = 9 + i % 3;
            l.cost = 2;
            lines << l;
        }
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(StockTake::save(db, h, lines, false, QStringLiteral("管理员"), QDateTime::currentDateTime()));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removeDoc(db, StockTake::kTable, StockTake::kLines, h.number);
    }
}
// UseManualTime makes the library report what SetIterationTime was given. The run count is fixed
// because each run also has untimed work.
BENCHMARK(BM_SaveStockTakeSheet2000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime()->Apply(BenchData::minMax);

void BM_SaveTransfer500(benchmark::State& state) {
    const Db& db = Db::main();
    settle(db);
    for (auto _ : state) {
        Transfer::Header h;
        h.number = DocNumber::reserve(db, Transfer::kTable, QDate(2026, 3, 5), Transfer::kMarker, QStringLiteral("日期"),
                                      benchUser());
        h.date = QStringLiteral("2026-03-05");
        h.source = QStringLiteral("总仓");
        h.target = QStringLiteral("分店");
        QList<Transfer::Line> lines;
        for (int i = 0; i < 500; ++i) {
            Transfer::Line l;
            l.code = BenchData::productCode((i * 7919) % BenchData::products());
            l.book = 10;
            // Quantities cycle through 1 to 4, so the 500 lines move 1,250 pieces in all.
            l.moved = 1 + i % 4;
            l.price = 3;
            l.cost = 2;
            lines << l;
        }
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(Transfer::saveNew(db, h, lines, QStringLiteral("管理员"), QStringLiteral("2026-03-05 10:00:00")));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removeDoc(db, Transfer::kTable, Transfer::kLines, h.number);
    }
}
BENCHMARK(BM_SaveTransfer500)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime()->Apply(BenchData::minMax);

// The floor of both saves: n bare line inserts into the line table, committed.
void BM_LineInsertsFloor(benchmark::State& state) {
    const Db& db = Db::main();
    // The argument is both the number of lines and the choice of table: 2000 stands beside the
    // stock-taking save, 500 beside the transfer.
    const bool sheet = state.range(0) == 2000;
    const QString table = sheet ? StockTake::kLines : Transfer::kLines;
    const QString column = sheet ? QStringLiteral("数量差") : QStringLiteral("调拨数");
    settle(db);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            // The inner block ends the transaction and its query before the time is read and
            // before removeDoc opens a transaction of its own.
            Db::Transaction tx(db);
            QSqlQuery q(db.handle());
            // Table and column names cannot be bound as parameters, so they are put into the text.
            // The fixed number FLOOR is what removeDoc later finds the lines by.
            q.prepare(QStringLiteral("INSERT INTO %1(单号,商品编号,%2,有效) VALUES('FLOOR',?,?,-1)").arg(table, column));
            for (int i = 0; i < state.range(0); ++i) {
                q.bindValue(0, BenchData::productCode((i * 7919) % BenchData::products()));
                q.bindValue(1, 1);
                q.exec();
            }
            tx.commit();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removeDoc(db, sheet ? StockTake::kTable : Transfer::kTable, table, QStringLiteral("FLOOR"));
    }
}
BENCHMARK(BM_LineInsertsFloor)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime()->Apply(BenchData::minMax);

// The whole shop's stock per warehouse and variant, with the stock-operation lines in it: Arg 0 from
// the kept figures, Arg 1 summed from the lines themselves (the union).
void BM_StockUnionWholeShop(benchmark::State& state) {
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
              QStringLiteral("条码"), QStringLiteral("批次")};
    g.fromLines = state.range(0) == 1;
    long long rows = 0;
    for (auto _ : state) rows += Stock::groupedTable(Db::main(), g).rowCount();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockUnionWholeShop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// One floor for both arguments of the whole-shop benchmark: a scan of the kept rows, with the scan
// function chosen by the kind of database behind Db::main().
void BM_StockUnionFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().isServer() ? ServerData::scanKeptRows(Db::main()) : BenchData::scanKeptRows(Db::main()));
}
BENCHMARK(BM_StockUnionFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) { return ServerData::runOnShop(argc, argv); }
