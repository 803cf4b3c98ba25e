/*
 * Stocks the shop that the sales order tests run in and supplies short helpers that drive the
 * window. SetUp adds partners, products and opening stock on top of the base fixture, so tests
 * share known prices. A test calls open, then choose for the customer and scan for goods, and
 * edits or reads the order's grid by row and field name.
 */
#pragma once
// The new sales order window with its shop: three customers, three products in stock.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/partners.h"
#include "common/settings.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include "sales_fixture.h"
#include "shop.h"
#include "refusewrite.h"

using namespace Shop;

class SalesDanTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        partner("C1", "张三", "客户", 0, 0, {{"价格类型", "零售价"}, {"会员折扣", 1}, {"客户地址", "东街"}});
        partner("C2", "李四", "批发", 30, 0, {{"价格类型", "批发价"}, {"会员折扣", 0.9}});
        partner("S1", "大华", "供应商", 0, 0, {{"价格类型", "零售价"}});
        // P1 sells at 100 and costs 60; usePrice(1) gives 80 and usePrice(2) gives 70.
        catalogueProduct("P1", "可乐", 100, 60, 80, 70, {{"售后提醒", 30}});
        openingStock("P1", "总店", 10, "6901");
        openingStock("P1", "分店", 4, "6901");
        catalogueProduct("P2", "雪碧", 10, 6);
        openingStock("P2", "总店", 5, "6902");
        // The 特价 mark keeps P3's line at the retail 20 under usePrice, until OptSpecialPriceTiers
        // is set.
        catalogueProduct("P3", "特价面", 20, 12, 15, 14, {{"特价", -1}});
        openingStock("P3", "总店", 5, "6903");
    }
    TSales_Dan& open() {
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(WindowRegistry::open("TSales_Dan"));
        TSales_Dan& w = Sales_Dan();
        EXPECT_TRUE(w.isVisible());
        return w;
    }
    // Double-clicks whatever row the search leaves current, so the name must lead to the wanted
    // customer.
    void choose(TSales_Dan& w, const QString& name) {
        w.RzButtonEdit1->setText(name);
        w.RzButtonEdit1ButtonClick();
        w.DBGridEh2DblClick();
    }
    void scan(TSales_Dan& w, const QString& text) {
        w.RzButtonEdit2->setText(text);
        w.RzButtonEdit2ButtonClick();
    }
    // Types into a line's cell as a user would (the grid's edit).
    void type(TSales_Dan& w, int row, const char* field, const QVariant& v) {
        w.MemTableEh1->setData(w.MemTableEh1->index(row, w.MemTableEh1->fieldIndex(QString::fromUtf8(field))), v);
    }
    double line(TSales_Dan& w, int row, const char* field) {
        return w.MemTableEh1->value(row, QString::fromUtf8(field)).toDouble();
    }
    // A variant as the new-product window stores it: a blank part is empty text.
    void variant(const QString& code, const QString& barcode, const QString& colour, const QString& size,
                 const QString& warehouse, double qty) {
        Shop::opening(db(), {.code = code, .colour = colour, .size = size, .barcode = barcode, .warehouse = warehouse,
                             .qty = qty});
    }
    bool chooserShown() { return hasSales_SelectPro() && Sales_SelectPro().isVisible(); }
    // The template shipped in the source tree.
    static QByteArray shippedTemplate() {
        // An unreadable template yields an empty array, so callers should check for that.
        QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR) + QStringLiteral("/../data/销售单格式/销售单-简单.fr3"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
