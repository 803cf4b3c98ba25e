// The member and settlement windows on the benchmark shop: a 5,000-row partner import, the points
// ledger of the busiest member, one customer's settlement list and allocation over 1,000 open
// orders, and the four pages of a customer's statement beside the settlement list. Writes run inside a transaction that is rolled back, so the shop stays as generated.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>

#include "backoffice/partners/customerstatement.h"
#include "backoffice/partners/partnerimport.h"
#include "backoffice/partners/pointsledger.h"
#include "benchdata.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/settlement.h"
#include "partnerdata.h"
#include "serverdata.h"

namespace {

const QString kSettled = QStringLiteral("BENCHJZ");

// One customer with 1,000 open orders of two lines each (added once; its own marker).
void addOpenOrders() {
    const Db& db = Db::main();
    if (db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户编号 = :c"), {{"c", kSettled}})) return;
    Db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 客户表(客户编号, 客户名称, 客户类型, 期初余额, 期初积分, 会员折扣) "
                           "VALUES (:c, '结帐客户', '客户', 0, 0, 1)"),
            {{"c", kSettled}});
    for (int i = 0; i < 1000; ++i) {
        const QString n = QStringLiteral("JZ%1").arg(i, 6, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO 销售记录表(单号, 日期, 客户编号, 客户名称, 优惠金额, 运费, 有效, 已清款, 已付金额) "
                               "VALUES (:n, '2026-03-01', :c, '结帐客户', 1, 0, -1, 0, 0)"),
                {{"n", n}, {"c", kSettled}});
        for (int l = 0; l < 2; ++l)
            db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号, 商品编号, 客户编号, 客户名, 实价, 数量, 有效, 特价, 短日期) "
                                   "VALUES (:n, 'P1', :c, '结帐客户', 12.5, 2, -1, 0, '2026-03-01')"),
                    {{"n", n}, {"c", kSettled}});
    }
    t.commit();
}

void BM_ImportFiveThousandPartners(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<QVariantMap> rows;
        for (int i = 0; i < 5000; ++i) {
            const QString code = QStringLiteral("IMP%1-%2").arg(run).arg(i);
            rows << PartnerImport::withDefaults({{"bianhao", code}, {"name", code}, {"phone", "13800000000"}},
                                                QStringLiteral("零售价"));
        }
        state.ResumeTiming();
        {
            Db::Transaction outer(Db::main());
            benchmark::DoNotOptimize(PartnerImport::saveRows(Db::main(), rows));
        }  // rolled back
        // The server keeps a rolled-back import's rows as dead ones, which every later import would
        // scan and index past: each import starts from the same register, as on the file.
        if (Db::main().isServer()) {
            state.PauseTiming();
            Db::main().exec(QStringLiteral("VACUUM 客户表"));
            state.ResumeTiming();
        }
        ++run;
    }
}
BENCHMARK(BM_ImportFiveThousandPartners)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_PointsLedgerOfABusyMember(benchmark::State& state) {
    const QString code = PartnerData::customerCode(0);
    for (auto _ : state) benchmark::DoNotOptimize(PointsLedger::rows(Db::main(), code));
}
BENCHMARK(BM_PointsLedgerOfABusyMember)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

// Its floor: the same member's figure, one grouped union.
void BM_PointsOfTheSameMember(benchmark::State& state) {
    const QString code = PartnerData::customerCode(0);
    for (auto _ : state) benchmark::DoNotOptimize(PartnerPoints::raw(Db::main(), code));
}
BENCHMARK(BM_PointsOfTheSameMember)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

void BM_SettlementOverThousandOrders(benchmark::State& state) {
    for (auto _ : state) {
        QList<Settlement::Order> rows = Settlement::openOrders(Db::main(), Settlement::customers(), kSettled,
                                                               QDate(2010, 1, 1), QDate(2079, 1, 1));
        const qint64 balance = Settlement::cents(PartnerBalance::customer(Db::main(), kSettled));
        Settlement::allocate(rows, -balance, balance);
        benchmark::DoNotOptimize(Settlement::plan(rows, -balance));
    }
}
BENCHMARK(BM_SettlementOverThousandOrders)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Its floor: the customer's orders with their lines summed, read bare.
void BM_SettlementFloor(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "SELECT h.单号, h.日期, h.已付金额, h.优惠金额, h.运费, SUM(l.实价 * l.数量) FROM 销售记录表 h "
        "JOIN 销售记录明细表 l ON l.单号 = h.单号 WHERE h.客户编号 = :c GROUP BY h.单号, h.日期, h.已付金额, h.优惠金额, h.运费");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().rows(sql, {{"c", kSettled}}));
}
BENCHMARK(BM_SettlementFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

void BM_SettlementWritesOverThousandOrders(benchmark::State& state) {
    for (auto _ : state) {
        Db::Transaction outer(Db::main());
        QList<Settlement::Order> rows = Settlement::openOrders(Db::main(), Settlement::customers(), kSettled,
                                                               QDate(2010, 1, 1), QDate(2079, 1, 1));
        qint64 owed = 0;
        for (const auto& r : rows) owed += r.owed();
        Settlement::allocate(rows, owed, -owed);
        Settlement::Payment p;
        p.number = QStringLiteral("FKBENCH");
        p.date = QDate(2026, 4, 1);
        p.partnerCode = kSettled;
        p.partnerName = QStringLiteral("结帐客户");
        Settlement::apply(Db::main(), Settlement::customers(), p, Settlement::plan(rows, owed), false);
    }  // rolled back
}
BENCHMARK(BM_SettlementWritesOverThousandOrders)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// A customer's statement pages over every date (the window's 从 2010-01-01 to today); arg: the page
// (0 running, 1 payments, 2 sales, 3 returns). A customer of the generated shop: about 11 orders,
// 100 lines and 40 payment rows.
const QString kStatementCustomer = PartnerData::customerCode(1234);

CustomerStatement::Range statementRange() {
    return {kStatementCustomer, QString(), QDate(2010, 1, 1), QDate(2079, 1, 1)};
}

void BM_StatementPage(benchmark::State& state) {
    const auto page = CustomerStatement::Page(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) rows += CustomerStatement::rows(Db::main(), page, statementRange()).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_StatementPage)->Unit(benchmark::kMicrosecond)->DenseRange(0, 3)->Apply(BenchData::minMax);

// Its floor: the same customer's valid lines, its payment rows and its opening row, read bare.
void BM_StatementFloor(benchmark::State& state) {
    const Params p{{"code", kStatementCustomer}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT 单号, 短日期, 付款说明, 客户名, 客户编号, 录入员, 付款方式, 实价, 数量 FROM 销售记录明细表 "
                           "WHERE 客户编号 = :code AND 有效 <> 0"),
            p));
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT 编号, 时间, 单号, 付款日期, 付款金额, 备注, 单位名称, 单位编号, 操作员, 付款方式, 销售单号 "
                           "FROM 客户余额明细账 WHERE 单位编号 = :code"),
            p));
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT 时间, 期初余额, 客户名称, 客户编号 FROM 客户表 WHERE 客户编号 = :code"), p));
    }
}
BENCHMARK(BM_StatementFloor)->Unit(benchmark::kMicrosecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) {
    return ServerData::runOnShop(argc, argv, [] {
        PartnerData::addPartners();
        addOpenOrders();
    });
}
