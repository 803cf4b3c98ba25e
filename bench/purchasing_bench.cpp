// A purchase order is saved in one transaction: header, lines, new variants, price write-back
// and payment. These cases time a 1,000-line order over the benchmark shop and the purchase
// picker's keyword search over its 20,000 products, each beside a floor. With BENCH_SERVER the
// same shop is timed on a PostgreSQL server (serverdata.h).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>

#include "backoffice/purchasing/purchaselistcommands.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/settlement.h"
#include "benchdata.h"
#include "serverdata.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/stock.h"

namespace {

// 1,000 lines of 1,000 products at their catalogue prices. Nine lines in ten name the product's
// first variant as the shop has it (红, its size, its barcode, no batch); every tenth line is a
// variant the catalogue does not have yet.
QList<QVariantMap> thousandLines(int run) {
    static const char* const sizes[] = {"S", "M", "L"};
    QList<QVariantMap> lines;
    for (int i = 0; i < 1000; ++i) {
        const int p = (i * 7919 + run * 31) % BenchData::products();
        const double cost = 1 + p % 97;
        const bool fresh = i % 10 == 0;
        const QString barcode = fresh ? QStringLiteral("NEW%1-%2").arg(run).arg(i)
                                      : QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(0);
        lines << QVariantMap{{"商品编号", BenchData::productCode(p)}, {"pinming", QStringLiteral("商品%1").arg(p)},
                             {"shuliang", 1 + i % 5}, {"shijia", cost}, {"jinjia", cost}, {"danjia", cost * 1.5},
                             {"pifajia", cost * 1.3}, {"huiyuanjia", cost * 1.4}, {"fzxishu", 0},
                             {"tiaoma", barcode}, {"yanse", fresh ? QStringLiteral("黑") : QStringLiteral("红")},
                             {"chima", QString::fromUtf8(sizes[p % 3])}, {"pici", QString()}};
    }
    return lines;
}

// Pending changes folded and the log copied into the file (the server keeps nothing pending).
void settle(const Db& db) {
    if (db.isServer()) return;
    Stock::foldPending(db);
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// The order removed again after a timed save, with the variants it made and the supplier it wrote
// into its products, and the pending changes folded: the next save starts from the state the first
// did, in this run and the next.
void removeOrder(const Db& db, const QString& number) {
    Db::Transaction tx(db);
    for (const char* t : {"采购明细记录表", "采购明细表", "供应商余额明细账"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE 单号 = :n").arg(QString::fromUtf8(t)), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 进货单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 条码 LIKE 'NEW%'"));
    // The products go back to no supplier, so every save writes its 1,000 products' rows anew.
    db.exec(QStringLiteral("UPDATE 商品表 SET 供应商编号 = NULL WHERE 供应商编号 = 'G001'"));
    db.exec(QStringLiteral("DELETE FROM 日志表 WHERE 操作 LIKE '%' || :n || '%'"), {{"n", number}});
    tx.commit();
    settle(db);
}

// 1,000 lines of 250 products, four lines each, as an order of a product's colours and sizes
// comes: its three variants as the shop has them, then one it does not have yet.
QList<QVariantMap> linesOf250Products(int run) {
    static const char* const colours[] = {"红", "蓝", "黑"};
    static const char* const sizes[] = {"S", "M", "L"};
    QList<QVariantMap> lines;
    for (int i = 0; i < 1000; ++i) {
        const int p = ((i / 4) * 7919 + run * 31) % BenchData::products(), v = i % 4;
        const double cost = 1 + p % 97;
        const bool fresh = v == 3;
        const QString barcode = fresh ? QStringLiteral("NEW%1-%2").arg(run).arg(i)
                                      : QStringLiteral("69%1%2").arg(p, 8, 10, QLatin1Char('0')).arg(v);
        lines << QVariantMap{{"商品编号", BenchData::productCode(p)}, {"pinming", QStringLiteral("商品%1").arg(p)},
                             {"shuliang", 1 + i % 5}, {"shijia", cost}, {"jinjia", cost}, {"danjia", cost * 1.5},
                             {"pifajia", cost * 1.3}, {"huiyuanjia", cost * 1.4}, {"fzxishu", 0},
                             {"tiaoma", barcode}, {"yanse", QString::fromUtf8(colours[fresh ? 0 : v])},
                             {"chima", fresh ? QStringLiteral("XL") : QString::fromUtf8(sizes[(p + v) % 3])},
                             {"pici", QString()}};
    }
    return lines;
}

// The save as the shop waits for it: begun, written and committed (the commit writes the log).
// Start state: nothing pending, the log copied into the file; the order is removed after each
// timed save, untimed.
void saveOrders(benchmark::State& state, QList<QVariantMap> (*makeLines)(int)) {
    const Db& db = Db::main();
    Purchase::SaveContext ctx;
    ctx.user = QStringLiteral("管理员");
    ctx.department = QStringLiteral("总仓");
    int run = 0;
    settle(db);
    for (auto _ : state) {
        const QList<QVariantMap> lines = makeLines(run++);
        DocNumberUser u;
        u.currentUser = ctx.user;
        Purchase::Header h;
        h.number = DocNumber::reserve(db, QStringLiteral("采购明细表"), QDate(2026, 3, 5), QStringLiteral("运费"),
                                      QStringLiteral("日期"), u);
        h.date = QStringLiteral("2026-03-05");
        h.supplierName = QStringLiteral("供应商");
        h.supplierCode = QStringLiteral("G001");
        h.balanceText = QStringLiteral("0");
        h.warehouse = QStringLiteral("总仓");
        h.account = QStringLiteral("现金");
        h.paid = 100;
        h.total = 1000;
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(Purchase::save(db, h, lines, ctx, false));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removeOrder(db, h.number);
    }
}

// 1,000 lines of 1,000 products.
void BM_SaveThousandLineOrder(benchmark::State& state) { saveOrders(state, thousandLines); }
BENCHMARK(BM_SaveThousandLineOrder)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime()->Apply(BenchData::minMax);

// 1,000 lines of 250 products.
void BM_SaveThousandLinesOf250Products(benchmark::State& state) { saveOrders(state, linesOf250Products); }
BENCHMARK(BM_SaveThousandLinesOf250Products)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime()->Apply(BenchData::minMax);

// The floor: 1,000 plain line inserts in one transaction, committed, from the same start state.
void BM_ThousandInsertsFloor(benchmark::State& state) {
    const Db& db = Db::main();
    settle(db);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            Db::Transaction tx(db);
            QSqlQuery q(db.handle());
            q.prepare(QStringLiteral("INSERT INTO 采购明细记录表(单号,商品编号,数量,实价) VALUES('JHX',?,?,?)"));
            for (int i = 0; i < 1000; ++i) {
                q.bindValue(0, BenchData::productCode(i));
                q.bindValue(1, 1);
                q.bindValue(2, 2.0);
                q.exec();
            }
            tx.commit();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        removeOrder(db, QStringLiteral("JHX"));
    }
}
BENCHMARK(BM_ThousandInsertsFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime()->Apply(BenchData::minMax);

// Arg: 0 a name (11 products), 1 a code prefix (10), 2 nothing found, 3 a 规格 every
// product has (20,000), 4 initials every product has (20,000).
void BM_PickerKeywordSearch(benchmark::State& state) {
    const QStringList keys = {QStringLiteral("商品1234"), QStringLiteral("SP0199"), QStringLiteral("不存在"),
                              QStringLiteral("500ml"), QStringLiteral("sp")};
    const QString key = keys.at(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Purchase::findProducts(Db::main(), key, false));
}
BENCHMARK(BM_PickerKeywordSearch)->Unit(benchmark::kMillisecond)->DenseRange(0, 4);

// The same keyword over one column, counted.
void BM_PickerFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(QStringLiteral("SELECT count(*) FROM 商品表 WHERE instr(品名, :k) > 0"),
                                                   {{"k", QStringLiteral("商品1234")}}));
}
BENCHMARK(BM_PickerFloor)->Unit(benchmark::kMillisecond);

// ---- After the order: the list, the summaries, the settlement's allocation ----

// The purchase list over every one of the shop's 15,000 orders, with its totals panel.
void BM_PurchaseListWithTotals(benchmark::State& state) {
    PurchaseList::Filter f;
    f.from = QDate(2001, 1, 1);
    f.to = QDate(2079, 1, 1);
    for (auto _ : state) {
        const QList<QVariantMap> rows = PurchaseList::orders(Db::main(), f);
        benchmark::DoNotOptimize(PurchaseList::totals(Db::main(), rows, f.from, f.to));
    }
}
BENCHMARK(BM_PurchaseListWithTotals)->Unit(benchmark::kMillisecond);

// The floor: the headers alone, read into maps.
void BM_PurchaseListFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().rows(QStringLiteral("SELECT * FROM 采购明细表 WHERE 运费 IS NOT NULL")));
}
BENCHMARK(BM_PurchaseListFloor)->Unit(benchmark::kMillisecond);

// Arg: the summary kind (0..7) over every line, all warehouses.
void BM_PurchaseSummary(benchmark::State& state) {
    const QString kind = PurchaseSummary::kinds().at(int(state.range(0)));
    const auto s = PurchaseSummary::statement(kind, QDate(2001, 1, 1), QDate(2079, 1, 1), {}, BenchData::partnerCode(1));
    for (auto _ : state) benchmark::DoNotOptimize(Db::main().rows(s->sql, s->params));
}
BENCHMARK(BM_PurchaseSummary)->Unit(benchmark::kMillisecond)->DenseRange(0, 7);

// The floor: one pass over the purchase lines, summed.
void BM_PurchaseSummaryFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Db::main().scalar(QStringLiteral("SELECT SUM(数量 * 实价) FROM 采购明细记录表 WHERE 有效 <> 0")));
}
BENCHMARK(BM_PurchaseSummaryFloor)->Unit(benchmark::kMillisecond);

// One payment spread over 1,000 open orders, in memory as the window does it.
void BM_AllocateOverThousandOrders(benchmark::State& state) {
    QList<Settlement::Order> orders;
    for (int i = 0; i < 1000; ++i) {
        Settlement::Order o;
        o.number = BenchData::purchaseNumber(i);
        o.total = 1000 + (i * 7919) % 50000;
        o.paid = i % 3 == 0 ? 500 : 0;
        orders << o;
    }
    for (auto _ : state) {
        QList<Settlement::Order> rows = orders;
        Settlement::allocate(rows, 12345678, -12345678);
        benchmark::DoNotOptimize(Settlement::plan(rows, 12345678));
    }
}
BENCHMARK(BM_AllocateOverThousandOrders)->Unit(benchmark::kMicrosecond);

// The floor: copying the orders and summing what they owe.
void BM_AllocateFloor(benchmark::State& state) {
    QList<Settlement::Order> orders(1000);
    for (int i = 0; i < 1000; ++i) orders[i].total = 1000 + i;
    for (auto _ : state) {
        QList<Settlement::Order> rows = orders;
        qint64 s = 0;
        for (const auto& o : rows) s += o.owed();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_AllocateFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return ServerData::runOnShop(argc, argv); }
