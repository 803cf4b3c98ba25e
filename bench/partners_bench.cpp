// Balances and points are recomputed from the documents and ledgers whenever a window shows them.
// These cases time one partner's figures and the register listing every partner with its balance,
// each beside its floor: a plain sum over the same rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include "benchdata.h"
#include "common/db.h"
#include "common/partners.h"
#include "partnerdata.h"

namespace {

QString someCustomer(int& i) { return PartnerData::customerCode(i++ * 7919 % PartnerData::kCustomers); }

void BM_CustomerBalance(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PartnerBalance::customer(Db::main(), someCustomer(i)));
}
BENCHMARK(BM_CustomerBalance)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

void BM_CustomerPoints(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PartnerPoints::raw(Db::main(), someCustomer(i)));
}
BENCHMARK(BM_CustomerPoints)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// The same rows of one customer, summed without grouping by document or name.
void BM_CustomerFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT (SELECT sum(实价 * 数量) FROM 销售记录明细表 WHERE 客户编号 = :c AND 有效 = -1)"
        " + (SELECT sum(付款金额) FROM 客户余额明细账 WHERE 单位编号 = :c)"
        " + (SELECT sum(期初余额) FROM 客户表 WHERE 客户编号 = :c)");
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"c", someCustomer(i)}}));
}
BENCHMARK(BM_CustomerFloor)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// What the register does with "显示往来余额" ticked and no search: every non-supplier row, then
// each code's balance.
void BM_RegisterWithBalances(benchmark::State& state) {
    for (auto _ : state) {
        QStringList codes;
        QSqlQuery q = Db::main().exec(QStringLiteral("SELECT *, 0 AS 往来余额 FROM 客户表 WHERE COALESCE(客户类型, '') <> '供应商'"));
        while (q.next()) codes << q.value(1).toString();
        benchmark::DoNotOptimize(PartnerBalance::customerTotals(Db::main(), codes));
    }
}
BENCHMARK(BM_RegisterWithBalances)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The same partners and every row their balances read (lines, ledger rows, headers), summed per
// code without grouping by document or name.
void BM_RegisterFloor(benchmark::State& state) {
    for (auto _ : state) {
        QSqlQuery q = Db::main().exec(QStringLiteral("SELECT *, 0 AS 往来余额 FROM 客户表 WHERE COALESCE(客户类型, '') <> '供应商'"));
        int rows = 0;
        while (q.next()) ++rows;
        QSqlQuery s = Db::main().exec(QStringLiteral(
            "SELECT 客户编号, sum(实价 * 数量) FROM 销售记录明细表 WHERE 有效 = -1 GROUP BY 客户编号"));
        while (s.next()) ++rows;
        QSqlQuery l = Db::main().exec(QStringLiteral("SELECT 单位编号, sum(付款金额) FROM 客户余额明细账 GROUP BY 单位编号"));
        while (l.next()) ++rows;
        // The document discounts are read from the headers.
        benchmark::DoNotOptimize(Db::main().scalar(QStringLiteral("SELECT sum(优惠金额) FROM 销售记录表")));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RegisterFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_AllSupplierBalances(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PartnerBalance::suppliers(Db::main()));
}
BENCHMARK(BM_AllSupplierBalances)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchData::openShop(BenchData::folder());
    PartnerData::addPartners();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::main().close();
    return 0;
}
