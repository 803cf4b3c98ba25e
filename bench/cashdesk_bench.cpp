// The cash desk on a shop of 100,000 products with barcodes: a scan through the picker's barcode
// search into the cart, a fuzzy search, and the commit of a 20-line sale with full durability.
#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "bench/benchdata.h"
#include "cashdesk/cart.h"
#include "cashdesk/checkout.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/search/productsearch.h"
#include "common/stock.h"

namespace {

Db& shop() {
    static Db db(QStringLiteral("catalogue"));
    return db;
}

const QString kWarehouse = QStringLiteral("总仓");

// A picked row as a cart line, as the picker adds it.
QVariantMap cartLine(const QVariantMap& p) {
    const auto text = [&p](const char* k) { return p.value(QString::fromUtf8(k)).toString(); };
    const auto number = [&p](const char* k) { return p.value(QString::fromUtf8(k)).toDouble(); };
    const double discount = p.value(QStringLiteral("默认折扣")).isNull() ? 1 : number("默认折扣");
    return {{"ID", 0},
            {"商品编号", text("商品编号")},
            {"pinming", text("品名")},
            {"guige", text("规格")},
            {"tiaoma", text("条码")},
            {"yanse", text("颜色")},
            {"chima", text("尺码")},
            {"danwei", text("单位")},
            {"danjia", number("单价")},
            {"jinjia", number("进价")},
            {"kcshuliang", number("库存数")},
            {"shuliang", 1},
            {"zjma", text("助记码")},
            {"leibie", text("商品类别")},
            {"pifajia", number("批发价")},
            {"huiyuanjia", number("会员价")},
            {"zhekou", discount},
            {"yuanjia", number("单价")},
            {"pici", text("批次")},
            {"cangku", text("仓库")},
            {"shijia", number("单价") * discount}};
}

// The barcode found through the picker's exact mode and its line added to the cart (a new cart
// every 20 scans, as a sale would be).
void BM_ScanToCart(benchmark::State& state) {
    CartTable cart;
    int i = 0;
    for (auto _ : state) {
        ProductSearch::Query r;
        r.warehouse = kWarehouse;
        r.mode = ProductSearch::Mode::Barcode;
        r.barcode = BenchData::catalogueBarcode(i++ * 7919 % 100000);
        const QList<QVariantMap> rows = ProductSearch::find(shop(), r).maps();
        if (rows.size() != 1) state.SkipWithError("the barcode did not find its one product");
        cart.addLine(cartLine(rows.value(0)));
        if (cart.count() == 20) cart.clear();
    }
}
BENCHMARK(BM_ScanToCart)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// A scanned barcode that no variant row holds (it may be on lines): the warehouse's rows of that
// barcode picked by the database (before: the picker's statement over the whole warehouse).
void BM_ScanWholeWarehouse(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ProductSearch::Query r;
        r.warehouse = kWarehouse;
        r.mode = ProductSearch::Mode::Barcode;
        r.barcode = QStringLiteral("X") + BenchData::catalogueBarcode(i++ * 7919 % 100000);
        benchmark::DoNotOptimize(ProductSearch::find(shop(), r));
    }
}
BENCHMARK(BM_ScanWholeWarehouse)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The picker's fuzzy search: "商品1234" is found in 11 product names.
void BM_FuzzySearch(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) {
        ProductSearch::Query r;
        r.warehouse = kWarehouse;
        r.text = QStringLiteral("商品1234");
        const QList<QVariantMap> found = ProductSearch::find(shop(), r).maps();
        rows += size_t(found.size());
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_FuzzySearch)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The picker opened without a text: every variant of the warehouse with its stock.
void BM_PickerWholeList(benchmark::State& state) {
    size_t rows = 0;
    for (auto _ : state) {
        ProductSearch::Query r;
        r.warehouse = kWarehouse;
        rows += size_t(ProductSearch::find(shop(), r).size());
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_PickerWholeList)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// The same list as the picker read it before the one search: one statement over the grouped stock,
// ordered by the database, every row as a map.
void BM_PickerWholeListStatement(benchmark::State& state) {
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
              QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("商品类别"), QStringLiteral("特价"),
                        QStringLiteral("辅助单位"), QStringLiteral("单位系数"), QStringLiteral("单价"),
                        QStringLiteral("批发价"), QStringLiteral("会员价"), QStringLiteral("助记码"),
                        QStringLiteral("默认折扣"), QStringLiteral("单位"), QStringLiteral("品牌"), QStringLiteral("备注"),
                        QStringLiteral("进价")};
    g.source.warehouseParam = QStringLiteral(":w");
    const QString sql = QStringLiteral("select * from (%1) as 全表 order by 商品编号").arg(Stock::groupedSql(g));
    size_t rows = 0;
    for (auto _ : state) rows += size_t(shop().rows(sql, {{QStringLiteral(":w"), kWarehouse}}).size());
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(BM_PickerWholeListStatement)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

// A 20-line sale committed: header, lines, payment row and log row in one transaction, written
// through to the disk. The number is reserved outside the timing, as the window does it after the
// previous sale.
void BM_Commit20Lines(benchmark::State& state) {
    const Db& db = shop();
    const DocNumberUser user{QStringLiteral("收银员"), QStringLiteral("99"), false, 6};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Checkout::Sale s;
        s.number = DocNumber::reserve(db, QStringLiteral("销售记录表"), QDate(2026, 3, 16), QStringLiteral("运费"),
                                      QStringLiteral("日期"), user);
        s.date = QStringLiteral("2026-03-16");
        s.customerName = QStringLiteral("临时客户");
        s.customerCode = QStringLiteral("0");
        s.warehouse = kWarehouse;
        s.account = QStringLiteral("现金");
        s.uniformDiscount = QStringLiteral("1");
        s.currentUser = user.currentUser;
        for (int i = 0; i < 20; ++i) {
            const int p = (n * 20 + i) * 7919 % 100000;
            s.lines << QVariantMap{{"商品编号", BenchData::productCode(p)}, {"pinming", QStringLiteral("商品%1").arg(p)},
                                   {"tiaoma", BenchData::catalogueBarcode(p)}, {"yanse", QStringLiteral(" ")},
                                   {"chima", QStringLiteral(" ")}, {"pici", QStringLiteral(" ")},
                                   {"shuliang", 1}, {"zhekou", 1}, {"yuanjia", 3}, {"shijia", 3}, {"danjia", 3},
                                   {"jinjia", 2}, {"pifajia", 3}, {"huiyuanjia", 3}};
            s.total += 3;
        }
        s.paidText = QString::number(s.total);
        ++n;
        state.ResumeTiming();
        if (Checkout::commit(db, s) != Checkout::Result::Ok) state.SkipWithError("the commit failed");
    }
    // The shop as it was for the next run.
    db.exec(QStringLiteral("DELETE FROM 销售记录明细表 WHERE 录入员 = :u"), {{"u", user.currentUser}});
    db.exec(QStringLiteral("DELETE FROM 客户余额明细账 WHERE 操作员 = :u"), {{"u", user.currentUser}});
    db.exec(QStringLiteral("DELETE FROM 日志表 WHERE 操作员 = :u"), {{"u", user.currentUser}});
    db.exec(QStringLiteral("DELETE FROM 销售记录表 WHERE 操作员 = :u"), {{"u", user.currentUser}});
}
BENCHMARK(BM_Commit20Lines)->Unit(benchmark::kMillisecond)->Apply(BenchData::minMax);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString folder = BenchData::folder();
    BenchData::openCatalogue(shop(), folder + QStringLiteral("/catalogue"));
    // The durability the programs run with (2 = FULL).
    std::fprintf(stderr, "journal_mode=%s synchronous=%d\n",
                 shop().scalar(QStringLiteral("PRAGMA journal_mode")).toString().toUtf8().constData(),
                 shop().scalar(QStringLiteral("PRAGMA synchronous")).toInt());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shop().close();
    return 0;
}
