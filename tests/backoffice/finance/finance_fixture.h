/*
 * Shared starting state for the finance tests: SetUp layers session values and database rows on
 * top of the base back-office fixture, and TearDown removes the windows before handing back to it.
 * Derived fixtures must call this SetUp first, then add their own rows. The helpers act on that
 * same state and database, so a test can withdraw a right, read a balance or make a save fail
 * midway.
 */
#pragma once
#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/finance/register_finance.h"
#include "common/accounts.h"
#include "../core/backoffice_fixture.h"
#include "refusewrite.h"

// A logged-in bookkeeper with every right, two accounts (现金 opening 100, 银行 opening 0) and the
// voucher lists a shop fills in.
class FinanceTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserJobNumber = QStringLiteral("07");
        s.UserDepartment = QStringLiteral("总仓");
        s.CompanyName = QStringLiteral("小店");
        // One character per right, '1' meaning granted; right n sits at index n - 1.
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总仓"), QStringLiteral("分店")};
        s.accounts.items = {QStringLiteral("现金"), QStringLiteral("银行")};
        s.accounts.text = QStringLiteral("现金");
        s.salesmen.items = {QStringLiteral("小李"), QStringLiteral("老王")};
        s.salesmen.text = QStringLiteral("小李");
        db().exec("insert into 现金银行表(帐号名称,期初金额) values('现金',100)");
        db().exec("insert into 现金银行表(帐号名称,期初金额) values('银行',0)");
        // The first entry names std::pair and so fixes the element type, which lets the rest be
        // bare braces.
        for (auto [c, v] : {std::pair{"收支单类别", "日常开支"}, {"收支单类别", "退款"}, {"收支单位", "房东"},
                            {"收支单费用名称", "房租"}, {"收支单摘要", "三月"}, {"收支单附加说明", "按月"}})
            db().exec("insert into 属性设置表(类别,下拉值) values(:c,:v)", {{"c", QString::fromUtf8(c)}, {"v", QString::fromUtf8(v)}});
    }
    void TearDown() override {
        destroyFinanceWindows();
        destroyShowSQLTable();
        destroyPubDateSearch();
        BackofficeTest::TearDown();
    }
    // n counts from 1 to 100: denyRight(37) clears index 36.
    void denyRight(int n) { Form1().state().UserRights[n - 1] = QLatin1Char('0'); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    double balance(const QString& account) { return AccountBalance::balance(db(), account); }
    // A statement that fails part-way through a save: any insert of a line whose item is "坏".
    void failLinesNamed(const QString& item) {
        // The item is pasted into a quoted SQL literal, so it must not contain a single quote.
        RefuseWrite::make(db(), "fail_line", "BEFORE INSERT", "临时收支明细记录", QStringLiteral("new.费用名称 = '%1'").arg(item));
    }
};
