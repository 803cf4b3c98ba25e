#pragma once
// The purchase list over a small shop whose totals are summed by hand below.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "common/schema.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/purchasing/jinhuomanger.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "purchasing_fixture.h"

using Shop::PurchaseLineRow;
using Shop::PurchaseRow;

// Today is 2026-03-16 (the fixture's clock). Suppliers G01 宏达批发 (opening 100) and G02 新华贸易
// (opening -30); K01 城东便利店 is a customer (opening 50, never counted).
//   JH001 03-02 G01 总店 小王  discount 1, paid 20, freight 5, note 急用: P001 10 × 2.5 + P003 4 × 3
//         = 37 → 本次总额 36, 件数 14, 欠款 16
//   JH002 03-10 G02 分店 小李  settled, paid 0: P002 2 × 18 + an invalid line P001 3 × 2
//         = 42 (lines counted valid or not), 件数 5, 欠款 42
//   JH003 03-15 G01 总店 a return, paid -5: P001 -2 × 2.5 = -5, 件数 -2, 欠款 0
//   JH004 03-12 G01 总店 invalid: P003 1 × 3, P001 -1 × 2 (a return line) = 1
//   JH005 02-20 G02 分店 paid 20, settled: P002 1 × 20
//   JH006 03-16 a reserved number (运费 empty): never listed
// Payments: JH001 20 (03-02), JH003 -5 (03-15), JH005 20 (02-20), FK001 10 naming JH001 (03-16).
class JinHuoMangerTest : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        Shop::PartnerRow g1;
        g1.code = "G01", g1.name = "宏达批发", g1.kind = "供应商", g1.contact = "王经理", g1.openingBalance = 100.0;
        Shop::partner(db(), g1);
        Shop::PartnerRow g2;
        g2.code = "G02", g2.name = "新华贸易", g2.kind = "供应商", g2.address = "解放路 8 号", g2.openingBalance = -30.0;
        Shop::partner(db(), g2);
        Shop::PartnerRow k1;
        k1.code = "K01", k1.name = "城东便利店", k1.kind = "客户", k1.remark = "宏达介绍", k1.openingBalance = 50.0;
        Shop::partner(db(), k1);

        PurchaseRow h1;
        h1.number = "JH001", h1.date = "2026-03-02", h1.supplierCode = "G01", h1.supplierName = "宏达批发";
        h1.buyer = "小王", h1.warehouse = "总店", h1.discount = 1.0, h1.paid = 20.0, h1.freight = 5.0;
        h1.note = "急用", h1.summary = "春季";
        Shop::purchase(db(), h1, {line("P001", 10, 2.5), line("P003", 4, 3)});
        PurchaseRow h2;
        h2.number = "JH002", h2.date = "2026-03-10", h2.supplierCode = "G02", h2.supplierName = "新华贸易";
        h2.buyer = "小李", h2.warehouse = "分店", h2.settled = Shop::yes, h2.note = "补货";
        PurchaseLineRow off = line("P001", 3, 2);
        off.valid = Shop::no;
        Shop::purchase(db(), h2, {line("P002", 2, 18), off});
        PurchaseRow h3;
        h3.number = "JH003", h3.date = "2026-03-15", h3.supplierCode = "G01", h3.supplierName = "宏达批发";
        h3.paid = -5.0, h3.remark = "进货退货";
        Shop::purchase(db(), h3, {line("P001", -2, 2.5)});
        PurchaseRow h4;
        h4.number = "JH004", h4.date = "2026-03-12", h4.supplierCode = "G01", h4.supplierName = "宏达批发";
        h4.valid = Shop::no;
        PurchaseLineRow l41 = line("P003", 1, 3);
        l41.list = 4.2, l41.wholesale = 4.0, l41.member = 3.8;
        Shop::purchase(db(), h4, {l41, line("P001", -1, 2)});
        PurchaseRow h5;
        h5.number = "JH005", h5.date = "2026-02-20", h5.supplierCode = "G02", h5.supplierName = "新华贸易";
        h5.warehouse = "分店", h5.paid = 20.0, h5.settled = Shop::yes;
        Shop::purchase(db(), h5, {line("P002", 1, 20)});
        db().exec("insert into 采购明细表(单号,日期,操作员) values('JH006','2026-03-16','小王')");

        pay("JH001", "JH001", 20, "2026-03-02", "G01", "宏达批发");
        pay("JH003", "JH003", -5, "2026-03-15", "G01", "宏达批发");
        pay("JH005", "JH005", 20, "2026-02-20", "G02", "新华贸易");
        pay("FK001", "JH001", 10, "2026-03-16", "G01", "宏达批发");

        viewed.clear();
        WindowRegistry::add("TJinHuoDan_Look", [this](const QVariantMap& args) { viewed << args; });
    }

    static PurchaseLineRow line(const char* code, double qty, double price) {
        PurchaseLineRow l;
        l.code = code, l.qty = qty, l.cost = price, l.price = price;
        return l;
    }
    void pay(const char* number, const char* order, double amount, const char* day, const char* code, const char* name) {
        Shop::PaymentRow p;
        p.number = number, p.document = order, p.amount = amount, p.date = day, p.partnerCode = code, p.partnerName = name;
        Shop::supplierPayment(db(), p);
    }

    TJinHuoManger& open(const QVariantMap& args = {}) {
        EXPECT_TRUE(WindowRegistry::open("TJinHuoManger", args));
        TJinHuoManger& w = JinHuoManger();
        w.grab();
        return w;
    }
    static QStringList numbers(TJinHuoManger& w) {
        QStringList out;
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r) out << w.DBGridEh1->value(r, w.DBGridEh1->columnIndex("单号")).toString();
        out.sort();
        return out;
    }
    static QVariant cell(TJinHuoManger& w, const QString& number, const QString& field) {
        DataGrid& g = *w.DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, g.columnIndex("单号")).toString() == number) return g.value(r, g.columnIndex(field));
        return {};
    }
    static void select(TJinHuoManger& w, const QString& number) {
        DataGrid& g = *w.DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.value(r, g.columnIndex("单号")).toString() == number) g.setCurrentRow(r);
        ASSERT_EQ(w.currentRow().value("单号").toString(), number);
    }
    static void click(QLabel* l) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(l, &press);
        QCoreApplication::sendEvent(l, &release);
    }
    // The autonumber of a table: rows in the order they were written, on either database.
    static QString key(const char* table) {
        for (const Schema::Table& t : Schema::tables())
            if (qstrcmp(t.name, table) == 0)
                for (const Schema::Column& c : t.columns)
                    if (Schema::isAutoNumberType(c.type)) return QString::fromUtf8(c.name);
        return QStringLiteral("1");
    }
    // Everything a command may touch, to see that a refusal changes nothing.
    QString snapshot() {
        QString s;
        for (const char* t : {"采购明细表", "采购明细记录表", "供应商余额明细账", "商品表", "日志表"})
            for (const Row& r : db().rows(QStringLiteral("select * from %1 order by %2").arg(QString::fromUtf8(t), key(t))))
                for (auto it = r.begin(); it != r.end(); ++it) s += it.key() + '=' + it.value().toString() + ';';
        return s;
    }
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
    QVariant header(const QString& number, const QString& column) {
        return db().scalar(QStringLiteral("select %1 from 采购明细表 where 单号=:n").arg(column), {{"n", number}});
    }
    double productPrice(const char* code, const char* column) {
        return db().scalar(QStringLiteral("select %1 from 商品表 where 商品编号=:p").arg(QString::fromUtf8(column)),
                           {{"p", QString::fromUtf8(code)}}).toDouble();
    }

    QList<QVariantMap> viewed;  // what the view was asked to open
};

