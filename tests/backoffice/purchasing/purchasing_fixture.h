/*
 * Prepares a logged-in buyer with a small catalogue and supplies the steps of working in the
 * purchase window. PurchasingTest fills the main form's shared state and creates the products;
 * PurchaseWindowTest builds on it, opens the window through the registry and drives its controls
 * and handlers as a buyer would. State such as user rights has to be changed before the step that
 * reads it.
 */
#pragma once
#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/partners/register_partners.h"
#include "backoffice/purchasing/register_purchasing.h"
#include "platform/ui/memtable.h"
#include "../core/backoffice_fixture.h"
#include "shop.h"

// A logged-in buyer with every right, one warehouse, two accounts and a small catalogue:
// P001 可乐 (one variant, barcode 6901234567890), P002 T恤 (three variants), P003 雪碧 (one).
class PurchasingTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        // A reference to the main form's own state, so the assignments below take effect for the
        // code under test.
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小王");
        s.UserDepartment = QStringLiteral("总仓");
        s.UserRights = QString(60, QLatin1Char('1'));
        s.RetailPriceCaption = QStringLiteral("零售价");
        s.CustomerCodeDigits = QStringLiteral("3");
        s.ProductCodeBase = QStringLiteral("1");
        s.warehouses.items = {QStringLiteral("总仓"), QStringLiteral("分店")};
        s.accounts.items = {QStringLiteral("现金"), QStringLiteral("银行")};
        s.accounts.text = QStringLiteral("现金");
        s.salesmen.items = {QStringLiteral("小王")};
        s.salesmen.text = QStringLiteral("小王");
        Shop::productWithVariants("P001", "可乐", 2, 3, {{"", "", "6901234567890", ""}});
        Shop::productWithVariants("P002", "T恤", 20, 50,
                                  {{"红", "M", "2000000000011", ""}, {"红", "L", "2000000000012", ""},
                                   {"蓝", "M", "2000000000013", ""}});
        Shop::productWithVariants("P003", "雪碧", 2.5, 3.5, {{"", "", "6907777777777", ""}});
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // Rights are numbered from 1 while the string starts at 0, so right 5 is character 4. n must
    // lie between 1 and 60, the length set in SetUp.
    void denyRight(int n) { Form1().state().UserRights[n - 1] = QLatin1Char('0'); }
    // A missing or null result counts as 0.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
};

// The purchase window opened through its command, with the steps a buyer takes in it.
class PurchaseWindowTest : public PurchasingTest {
protected:
    TJinHuoDan& open(const QVariantMap& args = {}) {
        EXPECT_TRUE(WindowRegistry::open("TJinHuoDan", args));
        TJinHuoDan& w = JinHuoDan();
        w.grab();
        return w;
    }
    // Searches by part of the name, then takes the current row of the result list by double click.
    // The supplier must have been created by the test, as this fixture adds none.
    void chooseSupplier(TJinHuoDan& w, const QString& key = "宏达") {
        w.FlatComboBox1->setText(key);
        w.FlatComboBox1ButtonClick();
        w.DBGridEh2DblClick();
    }
    // Sets the text and calls the enter handler directly, so no key event is needed.
    void scan(TJinHuoDan& w, const QString& code) {
        w.RzButtonEdit2->setText(code);
        w.BarcodeEnter();
    }
    double qty(TJinHuoDan& w, int row) { return w.MemTableEh1->value(row, "shuliang").toDouble(); }
};
