#include <gtest/gtest.h>

#include "queryplan.h"
#include "common/partners.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Shop;

// Every figure below is worked out by hand from the rows of this shop.
class PartnersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三");                        // nothing at all
        customerPayment("C1", "张三", QVariant());   // a placeholder counts nothing
        partner("C2", "李四", "客户", 50);           // opening balance only
        // 20 + 30 + 50 with 10 off, paid 90; lines with different remarks, the discount once.
        partner("C3", "王五", "会员");
        saleHeader("XS1", "C3", "王五", 10);
        saleLine("XS1", "C3", "王五", 20, 1);
        saleLine("XS1", "C3", "王五", 15, 2);
        saleLine("XS1", "C3", "王五", 50, 1);
        db().exec("update 销售记录明细表 set 备注=编号 where 单号='XS1'");
        customerPayment("C3", "王五", 90);
        // A special-price line counts in the balance only.
        partner("C4", "赵六", "批发");
        saleHeader("XS2", "C4", "赵六");
        saleLine("XS2", "C4", "赵六", 100, 1);
        saleLine("XS2", "C4", "赵六", 40, 1, true, true);
        // An invalidated document counts nowhere; opening points and a manual points row do.
        partner("C5", "孙七", "会员", 0, 25);
        saleHeader("XS3", "C5", "孙七");
        saleLine("XS3", "C5", "孙七", 100, 1, false);
        pointsRow("C5", "孙七", -5);
        // Two customers of one name stay apart.
        partner("C6", "周八");
        partner("C7", "周八");
        saleHeader("XS4", "C6", "周八");
        saleLine("XS4", "C6", "周八", 10, 1);
        customerPayment("C7", "周八", 5);
        // Lines whose header is missing count nothing.
        partner("C8", "郑九");
        saleLine("XS404", "C8", "郑九", 70, 1);
        // Lines carrying another form of the name give a second group.
        partner("C9", "吴九", "客户", 3);
        saleHeader("XS5", "C9", "吴九九");
        saleLine("XS5", "C9", "吴九九", 8, 1);
        // A payment, then a refund.
        partner("C10", "冯十");
        customerPayment("C10", "冯十", 100);
        customerPayment("C10", "冯十", -30);
        // A supplier: opening 30, two purchases with 5 off each, paid 60.
        partner("S1", "供货商甲", "供应商", 30, 7);
        purchaseHeader("JH1", "S1", "供货商甲", 5);
        purchaseLine("JH1", "S1", "供货商甲", 100, 1);
        purchaseHeader("JH2", "S1", "供货商甲", 5);
        purchaseLine("JH2", "S1", "供货商甲", 25, 2);
        purchaseLine("JH2", "S1", "供货商甲", 9, 1, false);
        supplierPayment("S1", "供货商甲", 60);
    }
};

TEST_F(PartnersTest, CustomerBalanceAndPointsOfOnePartner) {
    struct Case {
        const char* code;
        double balance, points;
    } cases[] = {
        {"C1", 0, 0},      {"C2", 50, 0},  {"C3", 0, 90}, {"C4", -140, 100}, {"C5", 0, 20},
        {"C6", -10, 10},   {"C7", 5, 0},   {"C8", 0, 0},  {"C10", 70, 0},    {"nobody", 0, 0},
        {"S1", 0, 0},  // a supplier's opening values never reach the customer figures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), c.code), c.balance);
        EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), c.code), c.points);
    }
    EXPECT_DOUBLE_EQ(PartnerPoints::shown(db(), "C3", 0.5), 45);
}

TEST_F(PartnersTest, SupplierBalance) {
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "S1"), 30 + (5 - 100) + (5 - 50) + 60);
    // A customer's opening balance is not a supplier's.
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "C2"), 0);
    const QList<Row> all = PartnerBalance::suppliers(db());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]["单位名称"].toString(), "供货商甲");
    EXPECT_DOUBLE_EQ(all[0]["余额"].toDouble(), -50);
}

TEST_F(PartnersTest, AnotherFormOfTheNameGivesASecondRowRegisterNameFirst) {
    const QList<Row> rows = PartnerBalance::customerRows(db(), "C9");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["客户名称"].toString(), "吴九");
    EXPECT_DOUBLE_EQ(rows[0]["余额"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C9"), 3);
    EXPECT_EQ(PartnerPoints::rows(db(), "C9").size(), 2);
    EXPECT_DOUBLE_EQ(PartnerBalance::customerTotals(db(), {"C9"}).value("C9"), -5);
}

TEST_F(PartnersTest, ListFormsAgreeWithTheSinglePartnerForm) {
    QStringList codes;
    for (const QVariant& c : db().column("select 客户编号 from 客户表")) codes << c.toString();
    const QHash<QString, double> few = PartnerBalance::customerTotals(db(), codes);
    for (const Row& r : PartnerBalance::customers(db())) {
        SCOPED_TRACE(r["客户编号"].toString().toStdString());
        const QString code = r["客户编号"].toString();
        if (code == "C9") continue;  // two groups, checked above
        if (code == "C6" || code == "C7") continue;  // one name, two codes: each its own group
        EXPECT_DOUBLE_EQ(r["余额"].toDouble(), PartnerBalance::customer(db(), code));
        EXPECT_DOUBLE_EQ(few.value(code), PartnerBalance::customer(db(), code));
    }
    EXPECT_DOUBLE_EQ(few.value("C6"), -10);
    EXPECT_DOUBLE_EQ(few.value("C7"), 5);
    // Suppliers are not customers.
    for (const Row& r : PartnerBalance::customers(db())) EXPECT_NE(r["客户编号"].toString(), "S1");
    // The points summary: raw points with the opening points beside them.
    const QList<Row> summary = db().rows(PartnerPoints::summarySql());
    bool sawC5 = false;
    for (const Row& r : summary)
        if (r["客户编号"] == "C5") {
            sawC5 = true;
            EXPECT_DOUBLE_EQ(r["期初积分"].toDouble(), 25);
            EXPECT_DOUBLE_EQ(r["往来积分"].toDouble(), 20);
        }
    EXPECT_TRUE(sawC5);
}

TEST_F(PartnersTest, ManyCodesAtOnceGiveTheSameTotalsAsOneByOne) {
    for (int i = 0; i < 320; ++i) partner(QStringLiteral("M%1").arg(i), QStringLiteral("会员%1").arg(i), "会员", i % 7);
    QStringList codes;
    for (const QVariant& c : db().column("select 客户编号 from 客户表")) codes << c.toString();
    ASSERT_GT(codes.size(), 300);
    const QHash<QString, double> all = PartnerBalance::customerTotals(db(), codes);
    for (const QString& code : codes)
        EXPECT_DOUBLE_EQ(all.value(code), PartnerBalance::customerTotals(db(), {code}).value(code)) << code.toStdString();
    EXPECT_DOUBLE_EQ(all.value("C9"), -5);
    EXPECT_DOUBLE_EQ(all.value("M6"), 6);
}

TEST_F(PartnersTest, OnePartnersBalanceIsReadThroughTheIndexes) {
    const QStringList plan = QueryPlan::of(db(), PartnerBalance::customerSql(true), {{"code", "C3"}});
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_FALSE(QueryPlan::scansWhole(db(), plan, "销售记录明细表", "d")) << plan.join('\n').toStdString();
    EXPECT_FALSE(QueryPlan::scansWhole(db(), plan, "客户余额明细账")) << plan.join('\n').toStdString();
}

TEST_F(PartnersTest, NextPartnerCodeSkipsTakenCodes) {
    db().exec("delete from 客户表");
    EXPECT_EQ(PartnerCode::next(db(), 4, 0), "0000");  // the core's routine: only a bare "0" becomes 1
    EXPECT_EQ(PartnerCode::next(db(), 1, 0), "1");
    partner("0001", "甲");
    partner("0002", "乙");
    db().exec("delete from 客户表 where 客户编号='0001'");
    // one row: count 1 → "0001" is free again
    EXPECT_EQ(PartnerCode::next(db(), 4, 0), "0001");
    partner("0001", "甲");
    EXPECT_EQ(PartnerCode::next(db(), 4, 0), "0003");
    EXPECT_EQ(PartnerCode::next(db(), 4, 100), "0102");
}

}  // namespace
