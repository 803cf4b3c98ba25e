/*
 * Sets up a small shop in the test database and gives the tests of the purchase order view a few
 * short ways to reach it. Settings, partners, orders and supplier payments are stored before a
 * test body runs, so a window opened later finds them as if the shop had been at work. From there
 * a test works on two sides: open() and type() act on the window and its grid table, while head()
 * and lines() read what the database holds. Comparing the two shows whether an edit is still in
 * the window or has been saved.
 */
#pragma once
// The stored orders the purchase order view's tests open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/jinhuodan_look.h"
#include "backoffice/sales/sales_dan.h"
#include "common/partners.h"
#include "common/utils.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include "purchasing_fixture.h"

using namespace Shop;

// 宏达批发's order JH0001 as the entry window stores it: 可乐 3 at 2.5, T恤 红/M 2 at 20, 雪碧 12 at 2.5
// in boxes of 10 (7.5 + 40 + 30 = 77.5, 5 off: 72.5), paid 20 with it; a settlement row of 7 names it.
// JH0002 (新华贸易, 可乐 1 at 2.8) and JH0003 (新华贸易, no lines, 2 off) follow it in the list.
class PurchaseLookTest : public PurchasingTest {
protected:
    // The base set-up runs first, because the steps below already use the main window's state and
    // the database.
    void SetUp() override {
        PurchasingTest::SetUp();
        MainState& s = Form1().state();
        s.CompanyName = "小店";
        s.CompanyPhone = "12345";
        s.CompanyUrl = "东街9号";
        s.accounts.items = {"现金", "银行"};
        s.salesmen.items = {"小王", "小李"};
        partner(db(), PartnerRow{.code = "G01", .name = "宏达批发", .kind = "供应商", .contact = "老李",
                                 .phone = "13900000001", .address = "东街1号"});
        partner(db(), PartnerRow{.code = "G02", .name = "新华贸易", .kind = "供应商", .contact = "小赵",
                                 .phone = "13800000002", .address = "西路2号"});
        // A customer among the suppliers, so that a test can tell whether the supplier list leaves
        // him out.
        partner(db(), PartnerRow{.code = "C01", .name = "张三", .kind = "客户"});
        // The cost, price, list, wholesale and member values differ within a line, so a value
        // loaded into the wrong column shows up in a test.
        purchase(db(),
                 PurchaseRow{.number = "JH0001", .date = "2026-03-05", .time = "2026-03-05 09:30:00", .clerk = "小李",
                             .supplierCode = "G01", .supplierName = "宏达批发", .address = "东街1号",
                             .phone = "13900000001", .contact = "老李", .buyer = "小王", .warehouse = "总仓",
                             .account = "银行", .freight = 4.0, .discount = 5.0, .paid = 20.0, .summary = "三月",
                             .note = "急用"},
                 {PurchaseLineRow{.code = "P001", .barcode = "6901234567890", .qty = 3.0, .cost = 2.0, .price = 2.5,
                                  .list = 3.2, .wholesale = 3.1, .member = 3.0, .name = "可乐", .spec = "500ml",
                                  .unit = "瓶", .remark = "冰镇", .handler = "小王"},
                  PurchaseLineRow{.code = "P002", .colour = "红", .size = "M", .barcode = "2000000000011", .qty = 2.0,
                                  .cost = 18.0, .price = 20.0, .list = 48.0, .wholesale = 47.9, .member = 47.8,
                                  .name = "T恤", .unit = "件", .handler = "小王"},
                  PurchaseLineRow{.code = "P003", .barcode = "6907777777777", .qty = 12.0, .cost = 2.4, .price = 2.5,
                                  .list = 3.5, .wholesale = 3.4, .member = 3.3, .name = "雪碧", .unit = "瓶",
                                  .box = "箱", .perBox = 10.0, .handler = "小王"}});
        // The order's own payment: its number and the document it pays are both JH0001.
        supplierPayment(db(), PaymentRow{.number = "JH0001", .warehouse = "总仓", .amount = 20.0, .date = "2026-03-05",
                                         .account = "银行", .clerk = "小李", .partnerCode = "G01",
                                         .partnerName = "宏达批发", .remark = "进货单", .document = "JH0001"});
        // The settlement has its own number, FK9, and refers to the order through the document
        // alone. Both rows together make 27 paid, against 20 in the order's header.
        supplierPayment(db(), PaymentRow{.number = "FK9", .warehouse = "总仓", .amount = 7.0, .date = "2026-03-06",
                                         .account = "现金", .partnerCode = "G01", .partnerName = "宏达批发",
                                         .remark = "批量结帐", .document = "JH0001"});
        // This order's date matters: it is the other purchase of P001 against which a re-dated
        // JH0001 is compared.
        purchase(db(),
                 PurchaseRow{.number = "JH0002", .date = "2026-03-07", .supplierCode = "G02", .supplierName = "新华贸易",
                             .warehouse = "分店"},
                 {PurchaseLineRow{.code = "P001", .qty = 1.0, .cost = 2.0, .price = 2.8, .list = 3.2, .name = "可乐"}});
        purchase(db(), PurchaseRow{.number = "JH0003", .date = "2026-03-08", .supplierCode = "G02",
                                   .supplierName = "新华贸易", .discount = 2.0});
    }
    // The number replaces any 单号 already in the extra arguments. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value. Grabbing the window renders it, so
    // its painting runs too.
    TJinHuoDan_Look& open(const QString& n = "JH0001", QVariantMap more = {}) {
        more.insert("单号", n);
        EXPECT_TRUE(WindowRegistry::open("TJinHuoDan_Look", more));
        TJinHuoDan_Look& w = JinHuoDan_Look();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Writes straight to the table behind the grid, so the grid's own lock does not stop it. The
    // row counts in the table, not in the order the grid shows.
    void type(TJinHuoDan_Look& w, int row, const char* field, const QVariant& v) {
        w.MemTableEh1->setData(w.MemTableEh1->index(row, w.MemTableEh1->fieldIndex(QString::fromUtf8(field))), v);
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text; the order
    // number is bound.
    QVariant head(const char* column, const QString& n = "JH0001") {
        return db().scalar(QString("select %1 from 采购明细表 where 单号=:n").arg(column), {{"n", n}});
    }
    int lines(const QString& n = "JH0001") { return count("select count(*) from 采购明细记录表 where 单号=:n", {{"n", n}}); }
};
