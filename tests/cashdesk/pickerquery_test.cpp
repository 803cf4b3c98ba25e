// The picker's barcode search, narrowed to the barcode's product, finds what the whole warehouse's
// search finds.
#include <gtest/gtest.h>

#include "cashdesk/pickerquery.h"
#include "fixture.h"
#include "shop.h"

namespace {

class PickerQueryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (const char* c : {"A1", "B1", "C1"})
            Shop::product(db(), {.code = c, .name = "货", .cost = 6, .retail = 9});
        // A1 in two colours under one barcode and stock in two warehouses; B1 and C1 share a barcode.
        for (auto [code, colour, barcode, wh, qty] :
             {std::tuple{"A1", "红", "690001", "总店", 5}, {"A1", "蓝", "690001", "总店", 2}, {"A1", "红", "690001", "分店", 7},
              {"B1", " ", "690002", "总店", 1}, {"C1", " ", "690002", "总店", 3}})
            Shop::opening(db(), {.code = code, .colour = colour, .size = {}, .barcode = barcode, .batch = {}, .warehouse = wh,
                                 .qty = qty, .cost = {}});
        Shop::saleLine(db(), {.number = "X", .code = "A1", .barcode = "690001", .colour = "红", .size = {}, .batch = {},
                              .qty = 2, .warehouse = "总店"});
    }
    static PickerQuery::Request barcode(const QString& code) {
        PickerQuery::Request r;
        r.warehouse = QStringLiteral("总店");
        r.mode = PickerQuery::Mode::Barcode;
        r.code = code;
        return r;
    }
    // The rows as the whole warehouse's statement gives them.
    QList<QVariantMap> whole(const PickerQuery::Request& r) {
        QVariantMap params;
        const QString sql = PickerQuery::sql(r, &params);
        return db().rows(sql, params);
    }
};

}  // namespace

TEST_F(PickerQueryTest, ABarcodeIsLookedUpThroughItsProduct) {
    EXPECT_EQ(PickerQuery::narrowed(db(), barcode("690001")).productCode, QStringLiteral("A1"));
    // Shared by two products or stored for none: the whole warehouse is searched.
    EXPECT_TRUE(PickerQuery::narrowed(db(), barcode("690002")).productCode.isEmpty());
    EXPECT_TRUE(PickerQuery::narrowed(db(), barcode("999")).productCode.isEmpty());
    for (const char* code : {"690001", "690002", "999"}) {
        const QList<QVariantMap> rows = PickerQuery::search(db(), barcode(QString::fromUtf8(code)));
        EXPECT_EQ(rows, whole(barcode(QString::fromUtf8(code)))) << code;
    }
    const QList<QVariantMap> a = PickerQuery::search(db(), barcode("690001"));
    ASSERT_EQ(a.size(), 2);  // the two colours in this warehouse, least stock first
    EXPECT_EQ(a[0].value("颜色").toString(), QStringLiteral("蓝"));
    EXPECT_DOUBLE_EQ(a[1].value("库存数").toDouble(), 3);
    EXPECT_EQ(PickerQuery::search(db(), barcode("690002")).size(), 2);
}
