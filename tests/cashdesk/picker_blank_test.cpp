// The till's picker shows a variant whose blank parts were stored "" on some lines and " " on
// others as one row.
#include <gtest/gtest.h>

#include "cashdesk/pickerquery.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"

namespace {

class PickerBlankTest : public DbTest {};

TEST_F(PickerBlankTest, BlankPartsStoredEitherWayAreOneRow) {
    // The entry windows store blank parts as empty text; an older till stored " ".
    Shop::product(db(), {.code = "Q1", .name = "毛巾", .cost = 4, .retail = 9},
                  {{.barcode = "6901", .warehouse = "总店", .cost = 4}});
    Shop::purchaseLine(db(), {.number = "JH1", .code = "Q1", .barcode = "6901", .qty = 10, .warehouse = "总店"});
    Shop::saleLine(db(), {.number = "XS1", .code = "Q1", .barcode = "6901", .colour = " ", .size = " ", .batch = " ",
                          .qty = 3, .warehouse = "总店", .day = "2026-03-02"});
    for (int folded = 0; folded < 2; ++folded) {
        PickerQuery::Request fuzzy;
        fuzzy.warehouse = QStringLiteral("总店");
        fuzzy.text = QStringLiteral("毛巾");
        PickerQuery::Request scan = fuzzy;
        scan.mode = PickerQuery::Mode::Barcode;
        scan.code = QStringLiteral("6901");
        PickerQuery::Request hideZero = fuzzy;
        hideZero.hideZeroStock = true;
        for (const PickerQuery::Request& r : {fuzzy, scan, hideZero}) {
            QStringList shown;
            for (const QVariantMap& row : PickerQuery::search(db(), r))
                shown << QStringLiteral("%1|%2|%3=%4").arg(row["颜色"].toString(), row["尺码"].toString(), row["批次"].toString(),
                                                          QString::number(row["库存数"].toDouble()));
            EXPECT_EQ(shown, QStringList{QStringLiteral("||=7")}) << int(r.mode) << (folded ? " folded" : " pending");
        }
        Stock::foldPending(db());
    }
}

}  // namespace
