// The sales summaries and the daily sales report on the benchmark shop (50,000 sales orders,
// about 450,000 sales lines over 440 days, 20,000 customer payments), each beside its floor.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include "backoffice/core/joinedcolumns.h"
#include "backoffice/sales/dailysales.h"
#include "backoffice/sales/salessummary.h"
#include "benchdata.h"
#include "platform/ui/report.h"
#include "common/db.h"
#include "serverdata.h"

namespace {

// The window asks for a month at a time.
const QDate kFrom(2025, 3, 1), kTo(2025, 3, 31);

// Arg: the mode (0..15), every value, one month; every row read into maps.
void BM_SalesSummaryMonth(benchmark::State& state) {
    const QString mode = SalesSummary::modes().at(int(state.range(0)));
    const auto s = SalesSummary::statement(mode, SalesSummary::kAll, kFrom, kTo);
    qint64 rows = 0;
    for (auto _ : state) rows += Db::main().rows(s->sql, s->params).size();
    state.SetLabel(mode.toStdString());
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_SalesSummaryMonth)->Unit(benchmark::kMillisecond)->DenseRange(0, 15);

// The same over the whole shop (every day of it).
void BM_SalesSummaryAll(benchmark::State& state) {
    const QString mode = SalesSummary::modes().at(int(state.range(0)));
    const auto s = SalesSummary::statement(mode, SalesSummary::kAll, QDate(2001, 1, 1), QDate(2079, 1, 1));
    qint64 rows = 0;
    for (auto _ : state) rows += Db::main().rows(s->sql, s->params).size();
    state.SetLabel(mode.toStdString());
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_SalesSummaryAll)->Unit(benchmark::kMillisecond)->DenseRange(0, 15)->Iterations(3);

// The floors: one summed pass over the month's lines, and over the month's ledger rows.
void BM_SalesSummaryLinesFloor(benchmark::State& state) {
    const Params p{{"from", kFrom.toString(Qt::ISODate)}, {"after", kTo.addDays(1).toString(Qt::ISODate)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(
            QStringLiteral("SELECT SUM(数量 * 实价) FROM 销售记录明细表 WHERE 有效 <> 0 AND 短日期 >= :from AND 短日期 < :after"), p));
}
BENCHMARK(BM_SalesSummaryLinesFloor)->Unit(benchmark::kMillisecond);
// The floor of the modes that list line by line: the month's lines, fifteen columns into maps.
void BM_SalesSummaryRowsFloor(benchmark::State& state) {
    const Params p{{"from", kFrom.toString(Qt::ISODate)}, {"after", kTo.addDays(1).toString(Qt::ISODate)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT 发货仓库, 单号, 商品编号, 品名, 规格, 单位, 品牌, 折扣, 销售员, 特价, 数量, 备注, 单价, 实价, "
                           "数量 * 实价 AS 小计 FROM 销售记录明细表 WHERE 有效 <> 0 AND 短日期 >= :from AND 短日期 < :after"),
            p));
}
BENCHMARK(BM_SalesSummaryRowsFloor)->Unit(benchmark::kMillisecond);
void BM_SalesSummaryLedgerFloor(benchmark::State& state) {
    const Params p{{"from", kFrom.toString(Qt::ISODate)}, {"after", kTo.addDays(1).toString(Qt::ISODate)}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(
            QStringLiteral("SELECT SUM(付款金额) FROM 客户余额明细账 WHERE 付款日期 >= :from AND 付款日期 < :after"), p));
}
BENCHMARK(BM_SalesSummaryLedgerFloor)->Unit(benchmark::kMillisecond);

// The daily report as the window asks for it: the fields its shipped template shows (rows) and its
// values; arg: the days (1: one day, 31: the month).
QStringList shippedFields() {
    static const QStringList fields = [] {
        QFile f(QStringLiteral(SOURCE_DIR "/data/销售日报表格式/销售日报表.fr3"));
        if (!f.open(QIODevice::ReadOnly)) return QStringList();
        const auto t = Report::parseTemplate(f.readAll());
        return t ? Report::datasetFields(*t) : QStringList();
    }();
    return fields;
}
DailySales::Filter days(const benchmark::State& state) {
    DailySales::Filter f;
    f.from = kFrom;
    f.to = kFrom.addDays(int(state.range(0)) - 1);
    return f;
}
Params dayParams(const benchmark::State& state) {
    return {{"from", kFrom.toString(Qt::ISODate)}, {"after", kFrom.addDays(int(state.range(0))).toString(Qt::ISODate)}};
}

void BM_DailyReport(benchmark::State& state) {
    const DailySales::Filter f = days(state);
    const DailySales::Context c{"小店", "", "", "管理员", "所有仓库", "所有员工", "所有员工", "", "", QDateTime::currentDateTime()};
    qint64 rows = 0;
    for (auto _ : state) {
        rows += DailySales::rows(Db::main(), f, shippedFields()).size();
        benchmark::DoNotOptimize(DailySales::variables(Db::main(), f, c));
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_DailyReport)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

// The rows alone: the shipped template's fields with each order's total.
void BM_DailyReportRows(benchmark::State& state) {
    const DailySales::Filter f = days(state);
    qint64 rows = 0;
    for (auto _ : state) rows += DailySales::rows(Db::main(), f, shippedFields()).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_DailyReportRows)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

// The rows with every column of both tables, as the built-in layout (no template file) asks.
void BM_DailyReportAllColumns(benchmark::State& state) {
    const DailySales::Filter f = days(state);
    for (auto _ : state) benchmark::DoNotOptimize(DailySales::rows(Db::main(), f));
}
BENCHMARK(BM_DailyReportAllColumns)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

// For comparison, the statement the report ran before: every column of both tables and each
// order's total by a subquery run once per line.
void BM_DailyReportRowsBefore(benchmark::State& state) {
    const Params p = dayParams(state);
    const QString sql = QStringLiteral("SELECT ") +
                        JoinedColumns::select(Db::main(), QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表")) +
                        QStringLiteral(", l.实价 * l.数量 AS 金额, (SELECT SUM(x.数量 * x.实价) FROM 销售记录明细表 x "
                                       "WHERE x.单号 = h.单号) AS 本次总额 FROM 销售记录表 h JOIN 销售记录明细表 l "
                                       "ON l.单号 = h.单号 WHERE h.有效 <> 0 AND h.日期 >= :from AND h.日期 < :after "
                                       "ORDER BY h.单号, l.编号");
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().rows(sql, p));
}
BENCHMARK(BM_DailyReportRowsBefore)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

// The floor of the rows: the same headers and lines joined, the template's columns into maps, no totals.
void BM_DailyReportRowsFloor(benchmark::State& state) {
    const Params p = dayParams(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT h.日期, h.单号, h.客户名称, l.商品编号, l.品名, l.规格, l.单位, l.数量, l.实价, "
                           "l.实价 * l.数量 AS 金额 FROM 销售记录表 h JOIN 销售记录明细表 l ON l.单号 = h.单号 "
                           "WHERE h.有效 <> 0 AND h.日期 >= :from AND h.日期 < :after"),
            p));
}
BENCHMARK(BM_DailyReportRowsFloor)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

// The floor of the whole: the same headers and lines joined, every column read into maps.
void BM_DailyReportFloor(benchmark::State& state) {
    const Params p = dayParams(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().rows(
            QStringLiteral("SELECT h.*, l.* FROM 销售记录表 h JOIN 销售记录明细表 l ON l.单号 = h.单号 "
                           "WHERE h.有效 <> 0 AND h.日期 >= :from AND h.日期 < :after"),
            p));
}
BENCHMARK(BM_DailyReportFloor)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(31);

}  // namespace

int main(int argc, char** argv) { return ServerData::runOnShop(argc, argv); }
