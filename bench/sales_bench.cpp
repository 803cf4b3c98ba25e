// The sales order's two heavy moments on the benchmark shop: the product chooser's keyword search
// with live stock, and saving a large order in one transaction.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QSqlQuery>

#include "backoffice/sales/chooserservice.h"
#include "benchdata.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "common/stock.h"

namespace {

// A keyword over codes: "SP00123" matches 10 products, "SP0012" 100; each with its variants.
// Starts with nothing pending (folded), so runs in a row time the same thing.
void BM_ChooserKeywordSearch(benchmark::State& state, const char* keyword) {
    Stock::foldPending(Db::main());
    Chooser::Query q;
    q.warehouse = QStringLiteral("总仓");
    q.text = QString::fromUtf8(keyword);
    qint64 rows = 0;
    for (auto _ : state) rows += Chooser::rows(Db::main(), q).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK_CAPTURE(BM_ChooserKeywordSearch, ten_products, "SP00123")->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);
BENCHMARK_CAPTURE(BM_ChooserKeywordSearch, hundred_products, "SP0012")->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The same with the changes of 2,000 sold lines pending (half a minute of a very busy shop
// between two idle folds), folded again afterwards.
void BM_ChooserKeywordSearchPending(benchmark::State& state) {
    const Db& db = Db::main();
    Stock::foldPending(db);
    {
        Db::Transaction tx(db);
        QSqlQuery q(db.handle());
        q.prepare(QStringLiteral("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                                 "values('XSPEND',?,'红','S','',' ',1,'总仓',-1)"));
        for (int i = 0; i < 2000; ++i) {
            q.bindValue(0, BenchData::productCode(i * 7919 % BenchData::products()));
            q.exec();
        }
        tx.commit();
    }
    Chooser::Query q;
    q.warehouse = QStringLiteral("总仓");
    q.text = QStringLiteral("SP0012");
    qint64 rows = 0;
    for (auto _ : state) rows += Chooser::rows(db, q).size();
    state.counters["rows"] = double(rows) / double(state.iterations());
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 = 'XSPEND'"));
    Stock::foldPending(db);
}
BENCHMARK(BM_ChooserKeywordSearchPending)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The floor: reading the same products' 商品表 rows and their variant rows.
void BM_ChooserFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().rows(QStringLiteral(
            "select * from 商品表 p join 颜色尺码表 v on v.商品编号 = p.商品编号 where p.商品编号 like '%SP0012%'")));
}
BENCHMARK(BM_ChooserFloor)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// Saving a 1,000-line order: header, lines, a payment row and the log row in one transaction.
void BM_SaveThousandLineOrder(benchmark::State& state) {
    const Db& db = Db::main();
    const DocNumberUser user{QStringLiteral("管理员"), QString(), false, 6};
    QList<Sales::LineRow> lines;
    for (int i = 0; i < 1000; ++i) {
        const int p = i * 7919 % BenchData::products();
        lines << Sales::LineRow{{"商品编号", BenchData::productCode(p)}, {"pinming", QStringLiteral("商品%1").arg(p)},
                             {"yanse", QStringLiteral("红")}, {"chima", QStringLiteral("S")},
                             {"tiaoma", QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(0)},
                             {"shuliang", 1}, {"shijia", 9.5}, {"yuanjia", 10}, {"jinjia", 6}, {"zhekou", 0.95},
                             {"pifajia", 9}, {"huiyuanjia", 8}, {"cangku", QStringLiteral("总仓")}, {"SHday", i % 50 == 0 ? 30 : 0}};
    }
    Sales::Header h;
    h.date = QStringLiteral("2026-03-16");
    h.customerName = QStringLiteral("基准客户");
    h.customerCode = QStringLiteral("BENCH1");
    h.warehouse = QStringLiteral("总仓");
    h.account = QStringLiteral("现金");
    h.total = 9500;
    h.paid = 5000;
    QStringList numbers;
    Stock::foldPending(db);
    for (auto _ : state) {
        state.PauseTiming();
        h.number = DocNumber::reserve(db, QStringLiteral("销售记录表"), QDate(2026, 3, 16), QStringLiteral("运费"),
                                      QStringLiteral("日期"), user);
        numbers << h.number;
        state.ResumeTiming();
        Sales::save(db, h, lines, {QStringLiteral("管理员"), QStringLiteral("零售价"), 4, 0});
    }
    // Leave the shop as it was for the next run.
    Db::Transaction tx(db);
    for (const QString& n : numbers) {
        for (const char* t : {"销售记录明细表", "销售记录表", "售后记录表", "客户余额明细账"})
            db.exec(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(QString::fromUtf8(t)), {{"n", n}});
    }
    db.exec(QStringLiteral("DELETE FROM 日志表 WHERE 操作 LIKE '新建销售单，单号：%'"));
    tx.commit();
    Stock::foldPending(db);
}
BENCHMARK(BM_SaveThousandLineOrder)->Unit(benchmark::kMillisecond);

// The floor: 1,000 bare line rows (number, code, variant, quantity, warehouse) in one transaction.
void BM_InsertThousandLinesFloor(benchmark::State& state) {
    const Db& db = Db::main();
    for (auto _ : state) {
        Db::Transaction tx(db);
        QSqlQuery q(db.handle());
        q.prepare(QStringLiteral("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,数量,发货仓库,有效) values('XSFLOOR',?,'红','S',?,1,'总仓',-1)"));
        for (int i = 0; i < 1000; ++i) {
            const int p = i * 7919 % BenchData::products();
            q.bindValue(0, BenchData::productCode(p));
            q.bindValue(1, QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(0));
            q.exec();
        }
        tx.commit();
    }
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 单号 = 'XSFLOOR'"));
    Stock::foldPending(db);
}
BENCHMARK(BM_InsertThousandLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // the chooser's service lives beside its window
    benchmark::Initialize(&argc, argv);
    BenchData::openShop(BenchData::folder());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::main().close();
    return 0;
}
