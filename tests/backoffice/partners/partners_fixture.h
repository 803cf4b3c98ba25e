/*
 * Prepares the shared main-form state and the partner kinds that the partner windows read, so a
 * test can open a window straight away. Tests derive from the fixture, narrow the rights where
 * needed, and query the database through its helpers.
 */
#pragma once
#include <QComboBox>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/partners/register_partners.h"
#include "../core/backoffice_fixture.h"
#include "shop.h"

// A logged-in clerk with every right, the shop's price names and a points rate of 2.
class PartnersWindowTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小王");
        // One character stands for one right, and '1' grants it.
        s.UserRights = QString(60, QLatin1Char('1'));
        s.RetailPriceCaption = QStringLiteral("零售价");
        s.WholesalePriceCaption = QStringLiteral("批发价");
        s.MemberPriceCaption = QStringLiteral("会员价");
        s.MemberPointsRate = 2;
        s.MemberDiscount = QStringLiteral("0.95");
        s.CustomerCodeDigits = QStringLiteral("4");
        s.ProductCodeBase = QStringLiteral("0");
        s.salesmen.items = {QStringLiteral("小王"), QStringLiteral("小李")};
        s.salesmen.text = QStringLiteral("小王");
        for (const char* kind : {"客户", "会员", "批发", "供应商"})
            db().exec("insert into 属性设置表(类别,下拉值) values('客户类型',:v)", {{"v", QString::fromUtf8(kind)}});
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // Rights count from 1, so denyRight(1) clears character 0; n must stay within 1 to 60.
    void denyRight(int n) { Form1().state().UserRights[n - 1] = QLatin1Char('0'); }
    static void setText(QComboBox* box, const QString& text) {
        // Dropping the selection first matters, because doing it after setEditText would clear the
        // typed text again.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
};
