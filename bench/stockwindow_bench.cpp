// The stock window, the movement ledger and the batch creation as the windows run them, each
// beside its floor.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include "backoffice/catalogue/batchproduct.h"
#include "backoffice/catalogue/stockquery.h"
#include "benchdata.h"
#include "common/db.h"
#include "platform/ui/memtable.h"
#include "common/stock.h"


namespace {

const char* const kLineSums =
    "SELECT (SELECT sum(数量) FROM 采购明细记录表%1) + (SELECT sum(数量) FROM 销售记录明细表%1)"
    " + (SELECT sum(数量差) FROM 盘点明细记录表%1) + (SELECT sum(调拨数) FROM 调拨明细表%1)"
    " + (SELECT sum(数量) FROM 拆装记录明细表%1) + (SELECT sum(期初数量) FROM 颜色尺码表%1)";

// The window's default run: every variant in every warehouse with the product columns it shows.
void BM_StockWindowWholeShop(benchmark::State& state) {
    StockQuery::Filters f;
    f.positiveOnly = false;
    qint64 rows = 0;
    for (auto _ : state) {
        StockQuery::Result r(StockQuery::run(Db::main(), f));
        rows += r.count();
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockWindowWholeShop)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// What the user waits for before the window shows anything: the first 500 rows that pass the
// window's filters (the whole shop, every warehouse), read as the window reads them.
void BM_StockWindowFirstRows(benchmark::State& state) {
    StockQuery::Filters f;
    f.positiveOnly = false;
    Stock::foldPending(Db::main());  // starts with nothing pending
    qint64 rows = 0;
    for (auto _ : state) {
        StockQuery::Reader reader(Db::main(), f);
        for (const StockQuery::Rows& piece : reader.next(500, 50000)) rows += qint64(piece.rows.size());
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockWindowFirstRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// The whole shop as the window streams it: the first rows, then pieces of 50,000 stored rows,
// each into the grid's model as the window adds them (the event loop's turns left out).
void BM_StockWindowStreamed(benchmark::State& state) {
    StockQuery::Filters f;
    f.positiveOnly = false;
    Stock::foldPending(Db::main());
    qint64 rows = 0;
    for (auto _ : state) {
        StockQuery::Result result;
        StockQuery::Reader reader(Db::main(), f);
        std::vector<StockQuery::Rows> first = reader.next(500, 50000);
        result.append(std::move(first));
        while (!reader.atEnd()) result.append(reader.next(50000, 50000));
        rows += result.count();
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockWindowStreamed)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// Floor of both: a bare scan of the kept rows, every column read, nothing done with the values.
void BM_StockWindowKeptScanFloor(benchmark::State& state) {
    qint64 rows = 0;
    for (auto _ : state) rows += BenchData::scanKeptRows(Db::main());
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockWindowKeptScanFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Floor: a plain sum over the same line tables.
void BM_StockWindowFloor(benchmark::State& state) {
    const QString sql = QString::fromUtf8(kLineSums).arg(QString());
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_StockWindowFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// One warehouse, one category.
void BM_StockWindowWarehouseCategory(benchmark::State& state) {
    StockQuery::Filters f;
    f.warehouse = QStringLiteral("门店一");
    f.category = QStringLiteral("类别7");
    qint64 rows = 0;
    for (auto _ : state) rows += StockQuery::Result(StockQuery::run(Db::main(), f)).count();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StockWindowWarehouseCategory)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

// Floor: the same lines of that warehouse summed.
void BM_StockWindowWarehouseFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT (SELECT sum(数量) FROM 采购明细记录表 WHERE 仓库=:w) + (SELECT sum(数量) FROM 销售记录明细表 WHERE 发货仓库=:w)"
        " + (SELECT sum(数量差) FROM 盘点明细记录表 WHERE 仓库=:w) + (SELECT sum(调拨数) FROM 调拨明细表 WHERE 来源仓库=:w)"
        " + (SELECT sum(调拨数) FROM 调拨明细表 WHERE 目标仓库=:w) + (SELECT sum(数量) FROM 拆装记录明细表 WHERE 仓库=:w)"
        " + (SELECT sum(期初数量) FROM 颜色尺码表 WHERE 期初仓库=:w)");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"w", QStringLiteral("门店一")}}));
}
BENCHMARK(BM_StockWindowWarehouseFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

QString busyProduct() {
    static const QString code =
        Db::main().scalar(QStringLiteral("SELECT 商品编号 FROM 销售记录明细表 GROUP BY 商品编号 ORDER BY count(*) DESC LIMIT 1")).toString();
    return code;
}

StockQuery::LedgerKey busyKey() {
    const Row r = Db::main()
                      .rows(QStringLiteral("SELECT 发货仓库, 颜色, 尺码, 条码, 批次 FROM 销售记录明细表 WHERE 商品编号=:c COLLATE NOCASE LIMIT 1"),
                            {{"c", busyProduct()}})
                      .value(0);
    StockQuery::LedgerKey k;
    k.code = busyProduct();
    k.warehouse = r.value(QStringLiteral("发货仓库")).toString();
    k.yanse = r.value(QStringLiteral("颜色")).toString();
    k.chima = r.value(QStringLiteral("尺码")).toString();
    k.tiaoma = r.value(QStringLiteral("条码")).toString();
    k.pici = r.value(QStringLiteral("批次")).toString();
    return k;
}

// The ledger of the busiest product's variant, all rows fetched as the result window loads them.
void BM_LedgerBusyProduct(benchmark::State& state) {
    const StockQuery::LedgerKey k = busyKey();
    const QString sql = StockQuery::ledgerSql(false, k.code);
    const QVariantMap params = StockQuery::ledgerParams(k);
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q = Db::main().exec(sql, params);
        MemTable m;
        m.loadQuery(q);
        rows += m.count();
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_LedgerBusyProduct)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Floor: the same product's lines summed through the code indexes.
void BM_LedgerFloor(benchmark::State& state) {
    const QString sql = QString::fromUtf8(kLineSums).arg(QStringLiteral(" WHERE 商品编号 = :c COLLATE NOCASE"));
    const QString code = busyProduct();
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"c", code}}));
}
BENCHMARK(BM_LedgerFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// 5,000 pasted rows: checked, completed, then saved as new products in one transaction.
void BM_Paste5000Products(benchmark::State& state) {
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringList{QStringLiteral("PB%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("粘贴类"),
                             QStringLiteral("粘贴商品%1号").arg(i), "500ml", QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0')),
                             "白", "均码", "瓶", "1.5", "2", "农夫", "", "24", "总仓"}
                     .join(QLatin1Char('\t'));
    const QString text = lines.join(QStringLiteral("\r\n"));
    BatchProduct::Context c;
    c.department = QStringLiteral("总仓");
    c.codeDigits = 6;
    for (auto _ : state) {
        MemTable m;
        BatchProduct::addFields(m);
        m.setPostHook([&c](MemTable& t, int r) { BatchProduct::complete(Db::main(), t, r, c); });
        const auto pasted = m.pasteText(text, 0, BatchProduct::defaultPasteOrder(false));
        if (!pasted.ok || BatchProduct::check(m)) state.SkipWithError("paste refused");
        const auto saved = BatchProduct::save(Db::main(), m, QStringLiteral("管理员"));
        benchmark::DoNotOptimize(saved.products);
        state.PauseTiming();
        // Leave the shop as it was for the next run.
        Db::main().exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 商品编号 LIKE 'PB%'"));
        Db::main().exec(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号 LIKE 'PB%'"));
        Db::main().exec(QStringLiteral("DELETE FROM 日志表 WHERE 操作 LIKE '批量新建商品编号：PB%'"));
        Db::main().exec(QStringLiteral("DELETE FROM 类别表 WHERE 类别名 = '粘贴类'"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste5000Products)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(BenchData::minMax);

// Floor: the same 5,000 product rows and variant rows inserted by prepared statements.
void BM_Insert5000ProductsFloor(benchmark::State& state) {
    for (auto _ : state) {
        {
            Db::Transaction tx(Db::main());
            QSqlQuery p(Db::main().handle()), v(Db::main().handle());
            p.prepare(QStringLiteral("INSERT INTO 商品表(商品编号,品名,进价,单价) VALUES(?,?,1.5,2)"));
            v.prepare(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,期初数量,期初仓库) VALUES(?,'白','均码',?,24,'总仓')"));
            for (int i = 0; i < 5000; ++i) {
                const QString code = QStringLiteral("PB%1").arg(i, 5, 10, QLatin1Char('0'));
                p.bindValue(0, code);
                p.bindValue(1, QStringLiteral("粘贴商品%1号").arg(i));
                p.exec();
                v.bindValue(0, code);
                v.bindValue(1, QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0')));
                v.exec();
            }
            tx.commit();
        }
        state.PauseTiming();
        Db::main().exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 商品编号 LIKE 'PB%'"));
        Db::main().exec(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号 LIKE 'PB%'"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert5000ProductsFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) { return BenchData::runOnShop(argc, argv); }
