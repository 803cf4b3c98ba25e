// A variant without colour, size, barcode or batch, bought through the windows (blank parts stored
// "") and sold on a line whose parts were blanked to " ": one stock row of 7 in the sales chooser,
// in the stock window and in the stock row's movement ledger.
#include <gtest/gtest.h>

#include "backoffice/catalogue/stockquery.h"
#include "backoffice/sales/chooserservice.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"

namespace {

class BlankVariantTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        Shop::stockProduct(db(), QStringLiteral("Q1"), QStringLiteral("毛巾"), 4, 9, QStringLiteral("日用"));
        Shop::purchase(db(), QStringLiteral("Q1"), 10, QStringLiteral("总店"), 4, QStringLiteral("2026-03-01"), -1,
                       {QString(), QString(), QString(), QString()});
        Shop::sale(db(), QStringLiteral("Q1"), 3, QStringLiteral("总店"), 9, QStringLiteral("2026-03-02"), -1,
                   {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")});
        // An old line with its parts null, valid and then taken back: it counts nowhere.
        Shop::saleLine(db(), {.number = "XS9", .code = "Q1", .barcode = {}, .colour = {}, .size = {}, .batch = {}, .qty = 5,
                              .warehouse = "总店", .valid = Shop::no, .day = "2026-03-03"});
    }
    static QString rowText(const QVariantMap& r) {
        return QStringLiteral("%1|%2|%3|%4=%5").arg(r["颜色"].toString(), r["尺码"].toString(), r["条码"].toString(), r["批次"].toString(),
                                                   QString::number(r["库存数"].toDouble()));
    }
};

TEST_F(BlankVariantTest, OneRowOfSevenInTheChooser) {
    for (int folded = 0; folded < 2; ++folded) {
        struct Case {
            const char* what;
            Chooser::Query q;
        };
        Chooser::Query keyword;
        keyword.warehouse = QStringLiteral("总店");
        keyword.text = QStringLiteral("毛巾");
        Chooser::Query everything = keyword;
        everything.text.clear();
        Chooser::Query hideZero = keyword;
        hideZero.hideZero = true;
        // The exact lookup a line stored with " " asks for, and one stored with "".
        Chooser::Query exactSpace = keyword;
        exactSpace.mode = QStringLiteral("精确查询");
        exactSpace.text = QStringLiteral("Q1");
        exactSpace.colour = exactSpace.size = exactSpace.barcode = exactSpace.batch = QStringLiteral(" ");
        Chooser::Query exactEmpty = exactSpace;
        exactEmpty.colour = exactEmpty.size = exactEmpty.barcode = exactEmpty.batch = QString();
        for (const Case& c : {Case{"keyword", keyword}, Case{"whole warehouse", everything}, Case{"小于1不显示", hideZero},
                              Case{"exact, blank as a space", exactSpace}, Case{"exact, blank as empty", exactEmpty}}) {
            QStringList shown;
            for (const Row& r : Chooser::rows(db(), c.q))
                if (r["商品编号"].toString() == QStringLiteral("Q1")) shown << rowText(r);
            EXPECT_EQ(shown, QStringList{QStringLiteral("|||=7")}) << c.what << (folded ? " (folded)" : " (pending)");
        }
        Stock::foldPending(db());
    }
}

TEST_F(BlankVariantTest, OneRowOfSevenInTheStockWindowAndItsLedger) {
    StockQuery::Filters f;
    for (const bool period : {false, true}) {
        if (period) f.to = QDate(2026, 12, 31);  // read from the lines, not the kept figures
        StockQuery::Result r(StockQuery::run(db(), f));
        QStringList shown;
        for (int i = 0; i < r.count(); ++i) shown << rowText(r.rowMap(i));
        EXPECT_EQ(shown, QStringList{QStringLiteral("|||=7")}) << (period ? "period" : "current");
    }
    // The ledger of the row lists both lines, whatever way its parts were stored.
    StockQuery::LedgerKey key;
    key.warehouse = QStringLiteral("总店");
    key.code = QStringLiteral("Q1");
    double sum = 0;
    int lines = 0;
    for (const Row& l : db().rows(StockQuery::ledgerSql(false, key.code), StockQuery::ledgerParams(key))) {
        sum += l["数量"].toDouble();
        ++lines;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_DOUBLE_EQ(sum, 7);
    key.pici = QStringLiteral(" ");  // the same row asked with the other spelling
    EXPECT_EQ(db().rows(StockQuery::ledgerSql(false, key.code), StockQuery::ledgerParams(key)).size(), 2);
}

}  // namespace
