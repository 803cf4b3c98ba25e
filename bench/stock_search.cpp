// The product searches with stock (stock_bench): the chooser's list and the one product search
// every picker asks, each beside the same search without stock.
#include <benchmark/benchmark.h>

#include "benchdata.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "common/stock.h"
#include "stockbench.h"

namespace {

using StockBench::fetchAll;
using StockBench::Pending;

// ---- The product chooser's keyword search with stock ----

QString chooserSql(bool withStock) {
    return QStringLiteral("SELECT p.商品编号, p.品名, p.规格, p.单价%1 FROM 商品表 p "
                          "WHERE p.商品编号 LIKE :kw OR p.品名 LIKE :kw OR p.助记码 LIKE :kw")
        .arg(withStock ? QStringLiteral(", ") + Stock::currentStockOf(QStringLiteral("p.商品编号")) + QStringLiteral(" AS 库存数")
                       : QString());
}

void BM_ChooserSearch(benchmark::State& state) {
    const Pending pending(Db::main(), int(state.range(0)), BenchData::products());
    const QString sql = chooserSql(true);
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql, {{"kw", QStringLiteral("%商品123%")}});
    state.counters["rows"] = double(rows) / double(state.iterations());
    Pending::label(state);
}
BENCHMARK(BM_ChooserSearch)->Arg(0)->Arg(2000)->Arg(20000)->ArgName("pending")->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ChooserSearchFloor(benchmark::State& state) {
    const QString sql = chooserSql(false);
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql, {{"kw", QStringLiteral("%商品123%")}});
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_ChooserSearchFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The union's way: the found products' stock one by one.
void BM_ChooserSearchUnion(benchmark::State& state) {
    const QString sql = chooserSql(false);
    const QString stock = StockBench::oneProductUnionSql();
    qint64 rows = 0;
    for (auto _ : state) {
        // The found codes first: a server connection runs one statement at a time.
        for (const QVariant& code : Db::main().column(sql, {{"kw", QStringLiteral("%商品123%")}})) {
            benchmark::DoNotOptimize(Db::main().scalar(stock, {{"code", code}}));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_ChooserSearchUnion)->Unit(benchmark::kMillisecond);

// The one product search every picker asks (ProductSearch::find): the keyword "商品123" finds 111
// products at 20,000 and 1,111 at 200,000, each variant with its stock in the warehouse; beside
// the same search without stock (ProductSearch::products), its floor.
void BM_ProductSearchFind(benchmark::State& state) {
    ProductSearch::Query q;
    q.warehouse = QStringLiteral("总仓");
    q.text = QStringLiteral("商品123");
    StockBench::timeWithPending(state, [&] { return qint64(ProductSearch::find(Db::main(), q).size()); });
}
BENCHMARK(BM_ProductSearchFind)->Arg(0)->Arg(2000)->ArgName("pending")->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ProductSearchFloor(benchmark::State& state) {
    qint64 rows = 0;
    ProductSearch::ProductQuery query;
    query.text = QStringLiteral("商品123");
    for (auto _ : state) rows += ProductSearch::products(Db::main(), query).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_ProductSearchFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The same search without stock as find makes it: the products whose texts or a variant's barcode
// hold the keyword, read with their variant rows.
void BM_ProductSearchNoStockFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT p.*, v.颜色, v.尺码, v.条码, v.批次 FROM 商品表 p JOIN 颜色尺码表 v ON v.商品编号 = p.商品编号 WHERE p.商品编号 IN "
        "(SELECT 商品编号 FROM 商品表 WHERE 商品编号 LIKE :t ESCAPE '\\' OR 品名 LIKE :t ESCAPE '\\' OR 备注 LIKE :t ESCAPE '\\' "
        "OR 规格 LIKE :t ESCAPE '\\' OR 助记码 LIKE :t ESCAPE '\\' OR 品牌 LIKE :t ESCAPE '\\' "
        "UNION SELECT 商品编号 FROM 颜色尺码表 WHERE 条码 LIKE :t ESCAPE '\\')");
    qint64 rows = 0;
    for (auto _ : state) rows += fetchAll(sql, {{"t", QStringLiteral("%商品123%")}});
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_ProductSearchNoStockFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace
