// The till's picker shows a variant whose blank parts were stored "" on some lines and " " on
// others as one row.
#include <gtest/gtest.h>

#include "cashdesk/pickerquery.h"
#include "common/stock.h"
#include "fixture.h"

namespace {

class PickerBlankTest : public DbTest {};

TEST_F(PickerBlankTest, BlankPartsStoredEitherWayAreOneRow) {
    db().exec("insert into 商品表(商品编号,品名,单价,进价) values('Q1','毛巾',9,4)");
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('Q1','','','6901','','总店',0,4)");
    db().exec("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效,短日期) "
              "values('JH1','Q1','','','6901','',10,'总店',-1,'2026-03-01')");
    db().exec("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效,短日期) "
              "values('XS1','Q1',' ',' ','6901',' ',3,'总店',-1,'2026-03-02')");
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
