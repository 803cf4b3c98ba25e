// The reminders' lists and a report of the report menu on the benchmark shop, each beside its floor:
// a plain scan of the same rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reminders.h"
#include "backoffice/core/reportlaunchers.h"
#include "benchdata.h"
#include "common/db.h"

namespace {

int rows(QSqlQuery q) {
    int n = 0;
    while (q.next()) ++n;
    return n;
}

// Low stock: every line of the shop summed per warehouse and product.
void BM_ReminderLowStock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Reminders::stockAlarms(Db::main(), false).rows.size());
}
BENCHMARK(BM_ReminderLowStock)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(BenchData::minMax);

void BM_ReminderLowStockFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT (SELECT sum(数量) FROM 采购明细记录表) + (SELECT sum(数量) FROM 销售记录明细表)"
        " + (SELECT sum(数量差) FROM 盘点明细记录表) + (SELECT sum(调拨数) FROM 调拨明细表)"
        " + (SELECT sum(数量) FROM 拆装记录明细表) + (SELECT sum(期初数量) FROM 颜色尺码表)");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_ReminderLowStockFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Debtors: every valid sales line per document, every payment, every partner's opening balance.
void BM_ReminderDebtors(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Reminders::debtors(Db::main()).rows.size());
}
BENCHMARK(BM_ReminderDebtors)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ReminderDebtorsFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT (SELECT sum(实价*数量) FROM 销售记录明细表 WHERE 有效=-1) + (SELECT sum(优惠金额) FROM 销售记录表)"
        " + (SELECT sum(付款金额) FROM 客户余额明细账) + (SELECT sum(期初余额) FROM 客户表 WHERE 客户类型<>'供应商')");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_ReminderDebtorsFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// 进货每月成本表 over the shop's whole period, as the date-range dialog completes it.
void BM_ReportMonthlyPurchaseCost(benchmark::State& state) {
    const ReportLaunchers::DatedReport* r = nullptr;
    for (const auto& d : ReportLaunchers::datedReports())
        if (QByteArray(d.handler) == "N126Click") r = &d;
    const DateSearch::Statement s =
        DateSearch::build(QString::fromUtf8(r->head), QString::fromUtf8(r->dateField), QString::fromUtf8(r->tail),
                          QString::fromUtf8(r->filterColumn), QString(), QDate(2025, 1, 1), QDate(2026, 3, 31));
    for (auto _ : state) benchmark::DoNotOptimize(rows(Db::main().exec(s.sql, s.params)));
}
BENCHMARK(BM_ReportMonthlyPurchaseCost)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ReportMonthlyPurchaseCostFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT sum(实价*数量) FROM 采购明细记录表 WHERE 有效=-1 AND 短日期 >= '2025-01-01' AND 短日期 <= '2026-03-31'");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql));
}
BENCHMARK(BM_ReportMonthlyPurchaseCostFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) { return BenchData::runOnShop(argc, argv); }
