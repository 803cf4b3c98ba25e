// The sales order list (销售明细) on the benchmark shop's 50,000 orders: the list with its totals
// and statistics panel over a month, over about 15,000 orders and over every order, each beside
// its floor; and opening a long order from it with the moving-average cost of each line.
// With BENCH_SERVER=<port> the same shop on a PostgreSQL server (serverdata.h).
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>

#include "backoffice/sales/saleslist.h"
#include "backoffice/sales/salesview.h"
#include "benchdata.h"
#include "serverdata.h"
#include "common/db.h"

namespace {

// The shop's orders are dated 2025-01-01 to 2026-03-16, about 114 a day.
struct Range {
    QDate from, to;
};
Range range(int which) {
    switch (which) {
    case 0: return {QDate(2026, 2, 1), QDate(2026, 2, 28)};    // a month, as the window opens
    case 1: return {QDate(2025, 11, 5), QDate(2026, 3, 16)};   // about 15,000 orders
    default: return {QDate(2001, 1, 1), QDate(2079, 1, 1)};   // 全部
    }
}

// Arg: 0 a month, 1 about 15,000 orders, 2 every order. The list, then its statistics panel.
void BM_SalesListWithTotals(benchmark::State& state) {
    const Range r = range(int(state.range(0)));
    SalesList::Filter f;
    f.from = r.from;
    f.to = r.to;
    f.cleared = QStringLiteral("全部");
    qint64 rows = 0;
    for (auto _ : state) {
        const QList<QVariantMap> listed = SalesList::orders(Db::main(), f);
        rows += listed.size();
        benchmark::DoNotOptimize(SalesList::totals(Db::main(), listed, f.from, f.to));
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_SalesListWithTotals)->Unit(benchmark::kMillisecond)->DenseRange(0, 2)->Apply(BenchData::minMax);

// The same list with 已付金额 from the payment rows (OptPaidFromPayments).
void BM_SalesListPaidFromPayments(benchmark::State& state) {
    const Range r = range(int(state.range(0)));
    SalesList::Filter f;
    f.from = r.from;
    f.to = r.to;
    f.paidFromPayments = true;
    for (auto _ : state) benchmark::DoNotOptimize(SalesList::orders(Db::main(), f));
}
BENCHMARK(BM_SalesListPaidFromPayments)->Unit(benchmark::kMillisecond)->Arg(1)->Apply(BenchData::minMax);

// The floor: the valid headers of the range read into maps, and one plain pass summing their lines
// and the all-time figures' tables.
void BM_SalesListFloor(benchmark::State& state) {
    const Range r = range(int(state.range(0)));
    const Params p{{QStringLiteral("from"), r.from.toString(Qt::ISODate)}, {QStringLiteral("to"), r.to.toString(Qt::ISODate)}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Db::main().rows(QStringLiteral("SELECT * FROM 销售记录表 WHERE 运费 IS NOT NULL AND 有效 <> 0 "
                                                                "AND 日期 >= :from AND 日期 <= :to"), p));
        benchmark::DoNotOptimize(Db::main().scalar(QStringLiteral("SELECT SUM(实价 * 数量) FROM 销售记录明细表")));
    }
}
BENCHMARK(BM_SalesListFloor)->Unit(benchmark::kMillisecond)->DenseRange(0, 2)->Apply(BenchData::minMax);

// A 1,000-line order of the shop's first variants, dated after their purchases; written once,
// untimed, and removed afterwards.
const QString kLongOrder = QStringLiteral("XSBENCHLONG");
void removeLongOrder(const Db& db) {
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 = :n"), {{"n", kLongOrder}});
    db.exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 单号 = :n"), {{"n", kLongOrder}});
}
void writeLongOrder(const Db& db) {
    Db::Transaction tx(db);
    removeLongOrder(db);
    db.exec(QStringLiteral("INSERT INTO 销售记录表(单号,日期,操作员,运费,有效,客户编号,客户名称,仓库,优惠金额) "
                           "VALUES(:n,'2026-03-16','管理员',0,-1,'K00001','单位1','总仓',0)"),
            {{"n", kLongOrder}});
    db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,实价,进价,发货仓库,有效,时间,短日期) "
                           "SELECT :n, v.商品编号, v.颜色, v.尺码, v.条码, v.批次, 1, p.单价, p.进价, '总仓', -1, "
                           "'2026-03-16 12:00:00', '2026-03-16' FROM (SELECT * FROM 颜色尺码表 ORDER BY 编号 LIMIT 1000) v "
                           "JOIN 商品表 p ON p.商品编号 = v.商品编号"),
            {{"n", kLongOrder}});
    tx.commit();
}

// Opening the long order from the list: header, lines and each line's moving-average cost over
// the shop's purchases.
void BM_OpenLongOrderWithAverageCost(benchmark::State& state) {
    writeLongOrder(Db::main());
    qint64 lines = 0;
    for (auto _ : state) lines += SalesView::load(Db::main(), kLongOrder).lines.size();
    state.counters["lines"] = double(lines) / double(state.iterations());
    removeLongOrder(Db::main());
}
BENCHMARK(BM_OpenLongOrderWithAverageCost)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The floor: the same order read without the average cost ("查看销售单不显示均价进价").
void BM_OpenLongOrderFloor(benchmark::State& state) {
    writeLongOrder(Db::main());
    for (auto _ : state)
        benchmark::DoNotOptimize(SalesView::load(Db::main(), kLongOrder, SalesView::LineOrder::ById, false));
    removeLongOrder(Db::main());
}
BENCHMARK(BM_OpenLongOrderFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) { return ServerData::runOnShop(argc, argv); }
