// The money windows' figures on the benchmark shop: one account's balance over 200,000 movements,
// the business analysis of one month, and the five profit reports on both cost bases, each beside
// its floor (a plain scan of the rows it reads).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include "backoffice/finance/analysisservice.h"
#include "backoffice/finance/profitservice.h"
#include "benchdata.h"
#include "serverdata.h"
#include "common/accounts.h"
#include "common/costhistory.h"
#include "common/db.h"

namespace {

const QString kAccount = QStringLiteral("基准账户");

// 200,000 movements of one account (customer and supplier payments, voucher lines), added once to
// the shop and kept.
void ensureAccount() {
    const Db& db = Db::main();
    // A shop generated before the balances kept their day totals, or before the purchase cost
    // history, gets them now (filled once).
    AccountBalance::ensureKept(db);
    CostHistory::ensureKept(db);
    // members_bench writes the partners' payment rows afresh (its own marker), the account's
    // among them: each kind is added again where it is missing.
    const Params a{{"a", kAccount}};
    const bool payments = db.exists(QStringLiteral("SELECT 1 FROM 客户余额明细账 WHERE 付款方式 = :a"), a);
    const bool vouchers = db.exists(QStringLiteral("SELECT 1 FROM 临时收支明细记录 WHERE 操作账户 = :a"), a);
    if (payments && vouchers) return;
    Db::Transaction t(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM 现金银行表 WHERE 帐号名称 = :a"), a))
        db.exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称, 期初金额) VALUES(:a, 1000)"), a);
    const QDate first(2025, 1, 1);
    for (int i = 0; i < 200000; ++i) {
        const QString date = first.addDays(i % 440).toString(QStringLiteral("yyyy-MM-dd"));
        switch (i % 4) {
        case 0:
            if (!payments)
                db.exec(QStringLiteral("INSERT INTO 客户余额明细账(单号, 付款金额, 付款日期, 付款方式) VALUES('FKB', :m, :d, :a)"),
                        {{"m", 10 + i % 7}, {"d", date}, {"a", kAccount}});
            break;
        case 1:
            if (!payments)
                db.exec(QStringLiteral("INSERT INTO 供应商余额明细账(单号, 付款金额, 付款日期, 付款方式) VALUES('FKB', :m, :d, :a)"),
                        {{"m", 5 + i % 3}, {"d", date}, {"a", kAccount}});
            break;
        default:
            if (!vouchers)
                db.exec(QStringLiteral("INSERT INTO 临时收支明细记录(单号, 收入金额, 支出金额, 短日期, 有效, 操作账户) VALUES('SZB', :i, :o, :d, -1, :a)"),
                        {{"i", i % 2 ? 3 : 0}, {"o", i % 2 ? 0 : 2}, {"d", date}, {"a", kAccount}});
        }
    }
    t.commit();
}

void BM_AccountBalanceOne(benchmark::State& state) {
    ensureAccount();
    for (auto _ : state) benchmark::DoNotOptimize(AccountBalance::balance(Db::main(), kAccount));
}
BENCHMARK(BM_AccountBalanceOne)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

void BM_AccountBalanceOneMonth(benchmark::State& state) {
    ensureAccount();
    const AccountBalance::Period p{QDate(2026, 2, 1), QDate(2026, 2, 28)};
    for (auto _ : state) benchmark::DoNotOptimize(AccountBalance::balance(Db::main(), kAccount, p));
}
BENCHMARK(BM_AccountBalanceOneMonth)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// The kept day totals of the account, summed bare: the floor of the two cases above.
void BM_AccountBalanceKeptFloor(benchmark::State& state) {
    ensureAccount();
    const QString sql = QStringLiteral(
        "SELECT SUM(销售金额 - 进货金额 + 其他收入 - 其他支出 - 销售运费 - 进货运费) FROM 资金日结表 WHERE 帐号名称 = :a");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"a", kAccount}}));
}
BENCHMARK(BM_AccountBalanceKeptFloor)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// The same figure summed from the movement rows themselves (what the kept day totals replace).
void BM_AccountBalanceOneFromRows(benchmark::State& state) {
    ensureAccount();
    const QString sql = AccountBalance::unionSql(false, true);
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().rows(sql, AccountBalance::params(std::nullopt, kAccount)));
}
BENCHMARK(BM_AccountBalanceOneFromRows)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// The movement rows, summed bare.
void BM_AccountBalanceFloor(benchmark::State& state) {
    ensureAccount();
    const QString sql = QStringLiteral(
        "SELECT (SELECT SUM(付款金额) FROM 客户余额明细账 WHERE 付款方式 = :a) - (SELECT SUM(付款金额) FROM 供应商余额明细账 "
        "WHERE 付款方式 = :a) + (SELECT SUM(收入金额 - 支出金额) FROM 临时收支明细记录 WHERE 操作账户 = :a)");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().scalar(sql, {{"a", kAccount}}));
}
BENCHMARK(BM_AccountBalanceFloor)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

void BM_AnalysisMonth(benchmark::State& state) {
    ensureAccount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Analysis::compute(Db::main(), {QDate(2026, 2, 1), QDate(2026, 2, 28)}, Analysis::kAllWarehouses));
}
BENCHMARK(BM_AnalysisMonth)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Every row the month's figures read, scanned bare: the month's headers and lines, the ledgers,
// the balances' sources, the kept stock and the accounts.
void BM_AnalysisMonthFloor(benchmark::State& state) {
    const QStringList sqls = {
        "SELECT COUNT(*), SUM(运费), SUM(优惠金额) FROM 销售记录表 WHERE 日期 >= '2026-02-01' AND 日期 <= '2026-02-28'",
        "SELECT SUM(数量), SUM(实价 * 数量) FROM 销售记录明细表 WHERE 短日期 >= '2026-02-01' AND 短日期 <= '2026-02-28'",
        "SELECT COUNT(*), SUM(运费) FROM 采购明细表 WHERE 日期 >= '2026-02-01' AND 日期 <= '2026-02-28'",
        "SELECT SUM(数量), SUM(实价 * 数量) FROM 采购明细记录表 WHERE 短日期 >= '2026-02-01' AND 短日期 <= '2026-02-28'",
        "SELECT SUM(付款金额) FROM 客户余额明细账", "SELECT SUM(付款金额) FROM 供应商余额明细账",
        "SELECT SUM(实价 * 数量) FROM 销售记录明细表 WHERE 有效 <> 0", "SELECT SUM(实价 * 数量) FROM 采购明细记录表 WHERE 有效 <> 0",
        "SELECT SUM(收入金额), SUM(支出金额) FROM 临时收支明细记录"};
    for (auto _ : state) {
        for (const QString& s : sqls) benchmark::DoNotOptimize(Db::main().rows(s));
        benchmark::DoNotOptimize(Db::main().isServer() ? ServerData::scanKeptRows(Db::main()) : BenchData::scanKeptRows(Db::main()));
    }
}
BENCHMARK(BM_AnalysisMonthFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_ProfitReport(benchmark::State& state) {
    const QString report = Profit::reports().at(int(state.range(0)));
    const bool average = state.range(1) != 0;
    state.SetLabel((report + (average ? QStringLiteral(" 均价") : QStringLiteral(" 当时进价"))).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Profit::compute(Db::main(), report, average, QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("所有仓库")).rows.size());
}
BENCHMARK(BM_ProfitReport)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The month's valid sales lines with their headers, read bare.
void BM_ProfitFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT l.单号, l.商品编号, l.实价, l.进价, l.数量, h.优惠金额 FROM 销售记录明细表 l LEFT JOIN 销售记录表 h ON h.单号 = l.单号 "
        "WHERE l.有效 <> 0 AND l.短日期 >= '2026-02-01' AND l.短日期 <= '2026-02-28'");
    for (auto _ : state) {
        QSqlQuery q = Db::main().exec(sql);
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ProfitFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) { return ServerData::runOnShop(argc, argv, ensureAccount); }
