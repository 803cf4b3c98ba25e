// The whole-shop stock read while changes are pending (saved, not folded yet by the idle fold):
// every figure as a plain sum over the lines, read on one connection or split by product code
// between readers, and the pending changes taken from the snapshot the readers share.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "readercount.h"
#include "common/stock.h"
#include "common/stock/keptread.h"
#include "fixture.h"
#include "shop.h"
#include "testserver.h"

namespace {

constexpr int kProducts = 12;

QString code(int i) { return QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')); }
QString name(int i) { return QStringLiteral("品%1").arg(i, 2, 10, QLatin1Char('0')); }

const QStringList kVariantKeys{QStringLiteral("商品编号"), QStringLiteral("仓库"), QStringLiteral("颜色"),
                               QStringLiteral("尺码"),     QStringLiteral("条码"), QStringLiteral("批次")};

// A group's key as text, then its eight sums and its stock.
using Figures = std::map<std::string, std::vector<double>>;

// Every variant key's eight sums straight from the lines, written here without the program's
// union or its kept figures; the key as kVariantKeys lists it.
std::map<QStringList, std::vector<double>> plainSums(const Db& db) {
    const QString sql = QStringLiteral(
        "SELECT c, w, co, si, ba, bt, sum(q0) AS s0, sum(q1) AS s1, sum(q2) AS s2, sum(q3) AS s3, sum(q4) AS s4, "
        "sum(q5) AS s5, sum(q6) AS s6, sum(q7) AS s7 FROM ("
        " SELECT 商品编号 AS c, 期初仓库 AS w, 颜色 AS co, 尺码 AS si, 条码 AS ba, 批次 AS bt, 期初数量 AS q0,"
        "  0.0 AS q1, 0.0 AS q2, 0.0 AS q3, 0.0 AS q4, 0.0 AS q5, 0.0 AS q6, 0.0 AS q7 FROM 颜色尺码表"
        " UNION ALL SELECT 商品编号, 仓库, 颜色, 尺码, 条码, 批次, 0, 数量, 0, 0, 0, 0, 0, 0 FROM 采购明细记录表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 发货仓库, 颜色, 尺码, 条码, 批次, 0, 0, 数量, 0, 0, 0, 0, 0 FROM 销售记录明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 仓库, 颜色, 尺码, 条码, 批次, 0, 0, 0, 数量差, 0, 0, 0, 0 FROM 盘点明细记录表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 来源仓库, 颜色, 尺码, 条码, 批次, 0, 0, 0, 0, 调拨数, 0, 0, 0 FROM 调拨明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 目标仓库, 颜色, 尺码, 条码, 批次, 0, 0, 0, 0, 0, 调拨数, 0, 0 FROM 调拨明细表 WHERE 有效 <> 0"
        " UNION ALL SELECT 商品编号, 仓库, 颜色, 尺码, 条码, 批次, 0, 0, 0, 0, 0, 0, 数量, 0 FROM 拆装记录明细表 WHERE 拆装类别 = '拆开'"
        " UNION ALL SELECT 商品编号, 仓库, 颜色, 尺码, 条码, 批次, 0, 0, 0, 0, 0, 0, 0, 数量 FROM 拆装记录明细表 WHERE 拆装类别 = '生成'"
        ") AS u GROUP BY c, w, co, si, ba, bt");
    std::map<QStringList, std::vector<double>> out;
    for (const Row& r : db.rows(sql)) {
        const QStringList key{r["c"].toString(), r["w"].toString(), r["co"].toString(),
                              r["si"].toString(), r["ba"].toString(), r["bt"].toString()};
        std::vector<double> sums;
        for (int i = 0; i < 8; ++i) sums.push_back(r[QStringLiteral("s%1").arg(i)].toDouble());
        out[key] = sums;
    }
    return out;
}

// 期初 + 进货 - 销售 + 盘点差 - 调出 + 调入 - 拆开 + 生成.
double stockOf(const std::vector<double>& s) { return s[0] + s[1] - s[2] + s[3] - s[4] + s[5] - s[6] + s[7]; }

struct Question {
    const char* what;
    QStringList keys;
    QString warehouse;  // the warehouse filter, or none
    QString product;    // one product, or the whole shop
};

// What a grouping must give: the plain sums added up per its keys, with the product's name where
// the code is among them.
Figures expected(const std::map<QStringList, std::vector<double>>& sums, const Question& q) {
    std::map<std::string, std::vector<double>> added;
    for (const auto& [key, s] : sums) {
        if (!q.warehouse.isEmpty() && key[1] != q.warehouse) continue;
        if (!q.product.isEmpty() && key[0] != q.product) continue;
        QStringList parts;
        for (const QString& k : q.keys) parts << key[int(kVariantKeys.indexOf(k))];
        if (q.keys.contains(QStringLiteral("商品编号"))) parts << name(key[0].mid(1).toInt());
        std::vector<double>& a = added[parts.join(QLatin1Char('/')).toStdString()];
        a.resize(8, 0.0);
        for (int i = 0; i < 8; ++i) a[size_t(i)] += s[size_t(i)];
    }
    if (q.keys.isEmpty() && added.empty()) added[""] = std::vector<double>(8, 0.0);  // one total row, even of nothing
    Figures out;
    for (auto& [key, a] : added) {
        a.push_back(stockOf(a));
        for (double& v : a) v = DbValue::money(v);
        out[key] = a;
    }
    return out;
}

Figures read(const Db& db, const Question& q) {
    Stock::Grouping g;
    g.keys = q.keys;
    Params params;
    if (q.keys.contains(QStringLiteral("商品编号"))) g.productColumns = QStringList{QStringLiteral("品名")};
    if (!q.warehouse.isEmpty()) {
        g.source.warehouseParam = QStringLiteral(":wh");
        params.insert(QStringLiteral("wh"), q.warehouse);
    }
    if (!q.product.isEmpty()) {
        g.source.productParam = QStringLiteral(":code");
        params.insert(QStringLiteral("code"), q.product);
    }
    const Stock::GroupedTable t = Stock::groupedTable(db, g, params);
    Figures out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList parts;
        for (const QString& k : q.keys) parts << t.value(r, int(t.columns.indexOf(k))).toString();
        if (!g.productColumns.isEmpty()) parts << t.value(r, int(t.columns.indexOf(QStringLiteral("品名")))).toString();
        const std::string key = parts.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(out.count(key), 0u) << "two rows for " << key;
        std::vector<double> v;
        for (const char* n : {"期初数量", "进货数量", "销售数量", "盘点数量差", "调出数量", "调入数量", "拆开数量", "生成数量"})
            v.push_back(DbValue::money(t.value(r, int(t.columns.indexOf(QString::fromUtf8(n)))).toDouble()));
        v.push_back(t.stock(r));
        out[key] = v;
    }
    return out;
}

const Question kQuestions[] = {
    {"every variant in every warehouse",
     {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("条码"),
      QStringLiteral("批次")},
     {},
     {}},
    {"per product and warehouse", {QStringLiteral("商品编号"), QStringLiteral("仓库")}, {}, {}},
    {"per warehouse", {QStringLiteral("仓库")}, {}, {}},
    {"per product, one warehouse", {QStringLiteral("商品编号")}, QStringLiteral("分店"), {}},
    {"one product's variants", {QStringLiteral("仓库"), QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("条码"),
                                QStringLiteral("批次"), QStringLiteral("商品编号")}, {}, QStringLiteral("K04")},
    {"the shop's total", {}, {}, {}},
};

class StockPendingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (int i = 1; i <= kProducts; ++i) {
            const QString c = code(i), n = QString::number(i);
            Shop::product(db(), {.code = c, .name = name(i), .cost = 2, .retail = 5});
            Shop::opening(db(), {.code = c, .colour = "红", .size = "L", .barcode = "69" + n, .batch = "B1", .warehouse = "总店",
                                 .qty = 10 + i, .cost = 2});
            Shop::opening(db(), {.code = c, .colour = "蓝", .size = "M", .barcode = "79" + n, .batch = "B2", .warehouse = "分店",
                                 .qty = 20 + i, .cost = 2});
            // A key with one line only, on every other product.
            if (i % 2 == 0)
                Shop::opening(db(), {.code = c, .colour = "黑", .size = "XL", .barcode = "89" + n, .batch = "B3",
                                     .warehouse = "三店", .qty = 5, .cost = 2});
            purchase(i, 3 + i);
            purchase(i, 100, Shop::no);  // not counted
            sale(i, 1 + i % 3);
            Shop::transferLine(db(), {.number = "DB" + n, .from = "总店", .to = "分店", .code = c, .barcode = "69" + n,
                                      .qty = 2, .batch = "B1", .colour = "红", .size = "L", .cost = 2});
            Shop::stockTakeLine(db(), {.number = "PD" + n, .code = c, .difference = -1, .cost = 2, .warehouse = "分店",
                                       .barcode = "79" + n, .colour = "蓝", .size = "M", .batch = "B2"});
            Shop::assemblyLine(db(), {.kind = "生成", .number = "CZ" + n, .code = c, .barcode = "69" + n, .qty = 4,
                                      .cost = 2, .warehouse = "总店", .batch = "B1", .colour = "红", .size = "L"});
            Shop::assemblyLine(db(), {.kind = "拆开", .number = "CZ" + n, .code = c, .barcode = "79" + n, .qty = 1,
                                      .cost = 2, .warehouse = "分店", .batch = "B2", .colour = "蓝", .size = "M"});
        }
        Stock::foldPending(db());  // the kept rows hold every line; nothing pending
    }
    void TearDown() override {
        Stock::setParallelFromProducts(5000);
        Stock::setKeptProductsPerReader(0);
        Stock::setMaxReaders(0);
        Stock::setReaderHook({});
        Stock::detail::setPendingReadHook({});
        DbTest::TearDown();
    }

public:
    void purchase(int i, double qty, const QVariant& valid = Shop::yes, const QString& colour = QStringLiteral("红"),
                  const QString& warehouse = QStringLiteral("总店"), const Db* on = nullptr) const {
        const QString n = QString::number(i);
        Shop::purchaseLine(on ? *on : db(), {.number = "JH" + n, .code = code(i), .colour = colour, .size = "L", .batch = "B1",
                                             .barcode = "69" + n, .qty = qty, .cost = 2, .price = 2, .warehouse = warehouse,
                                             .valid = valid});
    }
    void sale(int i, double qty, const QString& colour = QStringLiteral("红"), const QString& size = QStringLiteral("L"),
              const QString& barcode = {}, const QString& batch = QStringLiteral("B1"),
              const QString& warehouse = QStringLiteral("总店")) const {
        const QString n = QString::number(i);
        Shop::saleLine(db(), {.number = "XS" + n, .code = code(i), .barcode = barcode.isEmpty() ? "69" + n : barcode,
                              .colour = colour, .size = size, .batch = batch, .qty = qty, .price = 5, .cost = 2,
                              .warehouse = warehouse});
    }

protected:
    bool pending() const { return db().exists(QStringLiteral("SELECT 1 FROM 当前库存变动")); }

    // Each question on one connection and split between readers (two, three: the cuts fall
    // elsewhere; as many as the cores): every figure as the lines give it.
    void expectPlainSums(const std::string& label) {
        const auto sums = plainSums(db());
        for (const int most : {1, 2, 3, 0}) {
            const bool several = most != 1;
            const std::string how = several ? ", readers up to " + std::to_string(most) : ", one reader";
            std::atomic<int> readers{0};
            Stock::setReaderHook(countReaders(readers));
            Stock::setParallelFromProducts(several ? 1 : std::numeric_limits<int>::max());
            Stock::setKeptProductsPerReader(several ? 1 : 0);
            Stock::setMaxReaders(most);
            for (const Question& q : kQuestions) {
                readers = 0;
                EXPECT_EQ(read(db(), q), expected(sums, q)) << label << ", " << q.what << how;
                if (several && q.product.isEmpty() && !TestServer::active() && std::thread::hardware_concurrency() > 1) {
                    EXPECT_GT(readers.load(), 1) << label << ", " << q.what << how << ": the shop was not split";
                    if (most > 0 && unsigned(most) <= std::thread::hardware_concurrency()) {
                        EXPECT_EQ(readers.load(), most) << label << ", " << q.what << how;
                    }
                }
            }
        }
        Stock::setReaderHook({});
        Stock::setParallelFromProducts(5000);
        Stock::setKeptProductsPerReader(0);
        Stock::setMaxReaders(0);
    }
};

struct PendingCase {
    const char* name;
    std::function<void(StockPendingTest&, const Db&)> edit;
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class StockPendingCases : public StockPendingTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(StockPendingCases, EveryFigureIsThePlainSumOfTheLines) {
    GetParam().edit(*this, db());
    if (!TestServer::active() && std::string(GetParam().name) != "NothingPending") {
        ASSERT_TRUE(pending()) << "the edits left nothing pending";
    }
    expectPlainSums(GetParam().name);
}

const PendingCase kCases[] = {
    {"NothingPending", [](StockPendingTest&, const Db&) {}},
    // Sales of kept variants on every third product.
    {"SomeProducts",
     [](StockPendingTest& t, const Db&) {
         for (int i = 2; i <= kProducts; i += 3) t.sale(i, 1);
     }},
    // Every product: the first and the last code of every reader's range among them.
    {"EveryProduct",
     [](StockPendingTest& t, const Db&) {
         for (int i = 1; i <= kProducts; ++i) t.purchase(i, 7);
     }},
    // The first and the last code of the shop only.
    {"FirstAndLastCode",
     [](StockPendingTest&, const Db& db) {
         Shop::stockTakeLine(db, {.number = "PD99", .code = "K01", .difference = 2, .cost = 2, .warehouse = "分店",
                                  .barcode = "791", .colour = "蓝", .size = "M", .batch = "B2"});
         Shop::transferLine(db, {.number = "DB99", .from = "分店", .to = "总店", .code = "K12", .barcode = "7912", .qty = 1,
                                 .batch = "B2", .colour = "蓝", .size = "M", .cost = 2});
     }},
    // Keys that only pending changes have: a new variant, a new warehouse, a sale from a warehouse
    // that never had the variant.
    {"KeysWithNoKeptRow",
     [](StockPendingTest& t, const Db& db) {
         t.purchase(5, 6, Shop::yes, QStringLiteral("绿"));
         Shop::opening(db, {.code = "K07", .colour = "红", .size = "L", .barcode = "697", .batch = "B1", .warehouse = "四店",
                            .qty = 8, .cost = 2});
         t.sale(3, 2, QStringLiteral("黑"), QStringLiteral("XL"), QStringLiteral("893"), QStringLiteral("B3"), QStringLiteral("三店"));
     }},
    // A key whose last line goes (its 行数 comes to 0), also at the first and the last code; a
    // line added and removed again before the fold.
    {"LastLineOfAKeyGoes",
     [](StockPendingTest& t, const Db& db) {
         db.exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 期初仓库 = '三店' AND 商品编号 IN ('K04', 'K12')"));
         for (const char* table : {"颜色尺码表", "盘点明细记录表", "拆装记录明细表"})
             db.exec(QStringLiteral("DELETE FROM %1 WHERE 商品编号 = 'K01' AND 颜色 = '蓝'").arg(QString::fromUtf8(table)));
         t.purchase(6, 9, Shop::yes, QStringLiteral("粉"));
         db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 商品编号 = 'K06' AND 颜色 = '粉'"));
     }},
    // Lines changed in place: a quantity, a line made invalid, an invalid one made valid, a
    // transfer sent to another warehouse.
    {"LinesChanged",
     [](StockPendingTest&, const Db& db) {
         db.exec(QStringLiteral("UPDATE 销售记录明细表 SET 数量 = 5 WHERE 商品编号 = 'K09'"));
         db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = 0 WHERE 商品编号 = 'K10' AND 数量 = 13"));
         db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = -1 WHERE 商品编号 = 'K01' AND 数量 = 100"));
         db.exec(QStringLiteral("UPDATE 调拨明细表 SET 目标仓库 = '三店' WHERE 商品编号 = 'K02'"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, StockPendingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PendingCase>& info) { return std::string(info.param.name); });

// A fold and a save that another program commits after the readers took their snapshot, just
// before the pending changes are read: the read shows the shop as it was at the snapshot, the
// changes the fold took counted once, the new save not at all.
TEST_F(StockPendingTest, PendingChangesComeFromTheReadersSnapshot) {
    SKIP_ON_SERVER("the file's readers of one snapshot and its pending changes; the server keeps nothing pending");
    const QString path = db().path();
    for (const bool several : {false, true}) {
        for (int i = 1; i <= kProducts; ++i) sale(i, 1);
        ASSERT_TRUE(pending());
        const auto before = plainSums(db());
        int folded = 0;
        bool hooked = false;
        Stock::detail::setPendingReadHook([&] {
            if (hooked) return;
            hooked = true;
            std::thread other([&] {
                {
                    Db writer(QStringLiteral("pending_writer"));
                    ASSERT_TRUE(writer.openFile(path));
                    folded = Stock::foldPending(writer);
                    for (int i = 1; i <= kProducts; ++i) purchase(i, 50, Shop::yes, QStringLiteral("红"), QStringLiteral("总店"), &writer);
                }
                QSqlDatabase::removeDatabase(QStringLiteral("pending_writer"));
            });
            other.join();  // the readers go on only once it is committed
        });
        Stock::setParallelFromProducts(several ? 1 : std::numeric_limits<int>::max());
        Stock::setKeptProductsPerReader(several ? 1 : 0);
        const Question& q = kQuestions[0];
        const Figures got = read(db(), q);
        Stock::detail::setPendingReadHook({});
        ASSERT_TRUE(hooked);
        ASSERT_GT(folded, 0) << "the other program folded nothing";
        EXPECT_EQ(got, expected(before, q)) << (several ? "several readers" : "one reader");
        // The next read has the fold and the save.
        const auto after = plainSums(db());
        EXPECT_NE(after, before);
        EXPECT_EQ(read(db(), q), expected(after, q));
    }
}

}  // namespace
