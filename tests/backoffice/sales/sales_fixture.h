/*
 * Puts a fixed clerk, rights, captions, warehouses, salesmen and accounts into the main form's
 * state, so that sales window tests start from known values. The base fixture is set up first, and
 * the state is then overwritten field by field. The helpers work on that same state and on the
 * test database, so a test can withdraw a right before or after its window opens.
 */
#pragma once
#include <QComboBox>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/partners/register_partners.h"
#include "backoffice/sales/register_sales.h"
#include "../core/backoffice_fixture.h"
#include "shop.h"

// A clerk of 总店 with every right, the shop's price names, two warehouses and a points rate of 2.
class SalesWindowTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小王");
        s.UserRights = QString(60, QLatin1Char('1'));
        s.UserDepartment = QStringLiteral("总店");
        s.RetailPriceCaption = QStringLiteral("零售价");
        s.WholesalePriceCaption = QStringLiteral("批发价");
        s.MemberPriceCaption = QStringLiteral("会员价");
        s.MemberPointsRate = 2;
        s.MemberDiscount = QStringLiteral("1");
        s.MinDiscount = QStringLiteral("0");
        s.CustomerCodeDigits = QStringLiteral("4");
        s.ProductCodeBase = QStringLiteral("0");
        s.DocNumberWidth = QStringLiteral("6");
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        s.warehouses.text = QStringLiteral("总店");
        s.salesmen.items = {QStringLiteral("小王"), QStringLiteral("小李")};
        s.salesmen.text = QStringLiteral("小王");
        s.accounts.items = {QStringLiteral("现金"), QStringLiteral("银行")};
        s.accounts.text = QStringLiteral("现金");
        s.CompanyName = QStringLiteral("小店");
        s.CompanyPhone = QStringLiteral("12345");
        s.CompanyUrl = QStringLiteral("东街1号");
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // Rights count from 1 and the string from 0, so denyRight(23) clears UserRights[22]. n must
    // lie between 1 and 60, the length given in SetUp.
    void denyRight(int n) { Form1().state().UserRights[n - 1] = QLatin1Char('0'); }
    // A value that does not convert gives 0, so an expected 0 also matches a null result.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
};
