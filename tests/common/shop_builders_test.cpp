#include <gtest/gtest.h>

#include "common/schema.h"
#include "fixture.h"
#include "shop.h"

namespace {

// The table's columns after its key, in creation order.
QStringList tableColumns(const char* table) {
    for (const Schema::Table& t : Schema::tables()) {
        if (QString::fromUtf8(t.name) != QString::fromUtf8(table)) continue;
        QStringList names;
        for (const Schema::Column& c : t.columns)
            if (!Schema::isAutoNumberColumn(QString::fromUtf8(c.name))) names << QString::fromUtf8(c.name);
        return names;
    }
    return {};
}

QStringList names(const Shop::Columns& columns) {
    QStringList out;
    for (const auto& [name, value] : columns) out << QString::fromUtf8(name);
    return out;
}

// Each row type names every column of its table, in the table's order, so a designated initializer
// reads like the table and a column added to the schema shows up here.
TEST(ShopBuilders, RowTypesFollowTheirTables) {
    const struct {
        const char* table;
        Shop::Columns columns;
    } cases[] = {
        {"商品表", Shop::ProductRow{}.columns()},
        {"颜色尺码表", Shop::OpeningRow{}.columns()},
        {"客户表", Shop::PartnerRow{}.columns()},
        {"客户余额明细账", Shop::PaymentRow{}.columns("销售单号")},
        {"供应商余额明细账", Shop::PaymentRow{}.columns("进货单号")},
        {"积分明细账", Shop::PointsRow{}.columns()},
        {"采购明细表", Shop::PurchaseRow{}.columns()},
        {"采购明细记录表", Shop::PurchaseLineRow{}.columns()},
        {"销售记录表", Shop::SaleRow{}.columns()},
        {"销售记录明细表", Shop::SaleLineRow{}.columns()},
        {"盘点记录表", Shop::StockTakeRow{}.columns()},
        {"盘点明细记录表", Shop::StockTakeLineRow{}.columns()},
        {"调拨表", Shop::TransferRow{}.columns()},
        {"调拨明细表", Shop::TransferLineRow{}.columns()},
        {"拆装记录表", Shop::AssemblyRow{}.columns()},
        {"拆装记录明细表", Shop::AssemblyLineRow{}.columns()},
        {"临时收支表", Shop::VoucherRow{}.columns()},
        {"临时收支明细记录", Shop::VoucherLineRow{}.columns()},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(tableColumns(c.table).isEmpty()) << c.table;
        EXPECT_EQ(names(c.columns), tableColumns(c.table)) << c.table;
    }
}

class ShopDocuments : public DbTest {};

// A document's lines take the header's number, partner, warehouse, date, validity and clerk unless
// a line says otherwise; a field left invalid keeps the column's schema default.
TEST_F(ShopDocuments, LinesTakeTheHeadersCopiesUnlessTheySayOtherwise) {
    Shop::sale(db(), {.number = "XS1", .date = "2026-03-05", .customerCode = "C1", .customerName = "张三", .warehouse = "分店",
                      .valid = Shop::no, .clerk = "小王"},
               {{.code = "P1", .qty = 2, .price = 3}, {.code = "P2", .qty = 1, .warehouse = "总店", .valid = Shop::yes}});
    const QList<Row> lines = db().rows(QStringLiteral("SELECT * FROM 销售记录明细表 ORDER BY 编号"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["单号"].toString(), "XS1");
    EXPECT_EQ(lines[0]["客户编号"].toString(), "C1");
    EXPECT_EQ(lines[0]["客户名"].toString(), "张三");
    EXPECT_EQ(lines[0]["发货仓库"].toString(), "分店");
    EXPECT_EQ(lines[0]["短日期"].toString(), "2026-03-05");
    EXPECT_EQ(lines[0]["有效"].toInt(), 0);
    EXPECT_EQ(lines[0]["录入员"].toString(), "小王");
    EXPECT_EQ(lines[0]["颜色"].toString(), "");
    EXPECT_FALSE(lines[0]["颜色"].isNull());  // blank parts are empty text, as the entry windows store them
    EXPECT_EQ(lines[1]["发货仓库"].toString(), "总店");
    EXPECT_EQ(lines[1]["有效"].toInt(), -1);
    EXPECT_TRUE(lines[0]["产地"].isNull());  // no window writes it
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 折扣 FROM 销售记录表")).toDouble(), 1);  // the schema's default

    Shop::purchase(db(), {.number = "JH1", .supplierCode = "S1", .supplierName = "甲", .warehouse = "总仓"},
                   {{.code = "P1", .qty = 4}});
    const Row p = db().rows(QStringLiteral("SELECT * FROM 采购明细记录表")).value(0);
    EXPECT_EQ(p["单号"].toString(), "JH1");
    EXPECT_EQ(p["商号"].toString(), "S1");
    EXPECT_EQ(p["商名"].toString(), "甲");
    EXPECT_EQ(p["仓库"].toString(), "总仓");
    EXPECT_EQ(p["有效"].toInt(), -1);
}

}  // namespace
