// Account balances and the account ledger against a hand-computed shop: every kind of movement,
// drafts, refunds, placeholders, freight, and the period's edges.
#include <gtest/gtest.h>

#include "common/accounts.h"
#include "fixture.h"

namespace {

// Checks account balances and the running ledger against one small shop whose sums are worked out
// by hand. SetUp fills three accounts and movements from five sources: supplier payments, customer
// payments, income and expense lines, purchase freight and sales freight. The tests read them back
// through AccountBalance and AccountLedger, one of them after changing rows with plain SQL. A
// balance is opening - purchases - purchase freight + sales - sales freight + other income - other
// expense, for 现金 over all dates 100 - 25 - 4 + 42 - 8 + 17 - 7 = 115. A row added to SetUp shifts
// these figures in several tests.
class AccountsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        account("现金", 100);
        account("银行", 0);
        account("零户", 0);
        supplierPay("现金", 30, "2026-03-02", "JH01", "2026-03-02 09:00:00");
        supplierPay("现金", -5, "2026-03-10", "JH02", "2026-03-10 09:00:00");  // a refund from the supplier
        // Paid in February, so it counts over all dates (0 - 200 + 60 = -140) but not in March,
        // where the bank stands at 60.
        supplierPay("银行", 200, "2026-02-20", "JH03", "2026-02-20 09:00:00");
        customerPay("现金", 50, "2026-03-05", "XS01", "2026-03-05 09:00:00");
        customerPay("现金", -8, "2026-03-06", "XS02", "2026-03-06 09:00:00");  // a refund to the customer
        // No amount is given, and the ledger test expects no row for 7 March.
        db().exec("insert into 客户余额明细账(单号,付款方式,付款日期) values('FK09','现金','2026-03-07')");  // placeholder
        line("SZ01", "现金", 20, 0, -1, "2026-03-03", "2026-03-03 09:00:00");
        line("SZ02", "现金", 0, 7, -1, "2026-03-04", "2026-03-04 09:00:00");
        line("SZ03", "现金", 1000, 0, 0, "2026-03-04", "2026-03-04 10:00:00");  // a draft counts nothing
        line("SZ04", "现金", -3, 0, -1, "2026-03-05", "2026-03-05 10:00:00");   // negative income counts with its sign
        line("SZ05", "银行", 60, 0, -1, "2026-03-16", "2026-03-16 09:00:00");
        db().exec("insert into 采购明细表(单号,日期,时间,付款账户,运费,有效) values('JH01','2026-03-08','2026-03-08 09:00:00','现金',4,-1)");
        // 有效 is 0, so the 99 must stay out; a sum that ignored validity would show 103 of purchase
        // freight instead of 4.
        db().exec("insert into 采购明细表(单号,日期,时间,付款账户,运费,有效) values('JH04','2026-03-08','2026-03-08 09:00:00','现金',99,0)");
        db().exec("insert into 销售记录表(单号,日期,时间,收款账户,运费,有效) values('XS01','2026-03-09','2026-03-09 09:00:00','现金',6,-1)");
        // Dated later than midnight on the last day: outside a period that ends that day.
        db().exec("insert into 销售记录表(单号,日期,时间,收款账户,运费,有效) values('XS03','2026-03-16 10:00:00','2026-03-16 10:00:00','现金',2,-1)");
    }
    void account(const QString& name, double opening) {
        db().exec("insert into 现金银行表(帐号名称,期初金额) values(:n,:o)", {{"n", name}, {"o", opening}});
    }
    // 单号 is the same 'FK' on these rows, so a test that changes one has to pick it by 进货单号. A
    // positive amount takes money out of the account and a negative one brings it back.
    void supplierPay(const QString& acc, double amount, const QString& date, const QString& doc, const QString& time) {
        db().exec("insert into 供应商余额明细账(单号,付款方式,付款金额,付款日期,进货单号,时间,单位编号,单位名称) "
                  "values('FK',:a,:m,:d,:doc,:t,'G1','宏达')",
                  {{"a", acc}, {"m", amount}, {"d", date}, {"doc", doc}, {"t", time}});
    }
    // The sign works the other way round from supplierPay: a positive amount is money in, so the
    // -8 of XS02 lowers the balance.
    void customerPay(const QString& acc, double amount, const QString& date, const QString& doc, const QString& time) {
        db().exec("insert into 客户余额明细账(单号,付款方式,付款金额,付款日期,销售单号,时间,单位编号,单位名称) "
                  "values('FK',:a,:m,:d,:doc,:t,'K1','张三')",
                  {{"a", acc}, {"m", amount}, {"d", date}, {"doc", doc}, {"t", time}});
    }
    // The row the movement rows give, summed without the kept totals.
    Row fromLines(const QString& acc, const std::optional<AccountBalance::Period>& p) {
        // Kept independent of AccountBalance::row() on purpose of the comparison: when a kept
        // total goes stale, only row() changes and the two differ.
        const QList<Row> r = db().rows(AccountBalance::unionSql(p.has_value(), true), AccountBalance::params(p, acc));
        return r.isEmpty() ? Row{} : r.first();
    }
    // Pass -1 as valid for a line that counts and 0 for a draft. The date given here decides the
    // period the line falls in.
    void line(const QString& no, const QString& acc, double in, double out, int valid, const QString& date,
              const QString& time) {
        db().exec("insert into 临时收支明细记录(单号,费用名称,收入金额,支出金额,有效,操作账户,短日期,时间) "
                  "values(:n,'房租',:i,:o,:v,:a,:d,:t)",
                  {{"n", no}, {"i", in}, {"o", out}, {"v", valid}, {"a", acc}, {"d", date}, {"t", time}});
    }
};

// The opening amount does not depend on the period: movements before its start are left out, not
// carried in. From 5 to 6 March 现金 therefore gives 100 + 42 - 3 = 139, and a period that starts
// after its end gives the bare 100.
TEST_F(AccountsTest, BalanceOfEachAccountOverPeriods) {
    struct Case {
        const char* what;
        const char* account;
        std::optional<AccountBalance::Period> period;
        double opening, purchase, purchaseFreight, sales, salesFreight, otherIn, otherOut, balance;
    } cases[] = {
        {"all dates", "现金", std::nullopt, 100, 25, 4, 42, 8, 17, 7, 115},
        {"this month to today: the freight stamped 10:00 today is outside", "现金",
         AccountBalance::Period{QDate(2026, 3, 1), QDate(2026, 3, 16)}, 100, 25, 4, 42, 6, 17, 7, 117},
        {"two days", "现金", AccountBalance::Period{QDate(2026, 3, 5), QDate(2026, 3, 6)}, 100, 0, 0, 42, 0, -3, 0, 139},
        {"start after end: only the opening amount", "现金",
         AccountBalance::Period{QDate(2026, 3, 16), QDate(2026, 3, 1)}, 100, 0, 0, 0, 0, 0, 0, 100},
        {"bank, all dates", "银行", std::nullopt, 0, 200, 0, 0, 0, 60, 0, -140},
        {"bank, this month", "银行", AccountBalance::Period{QDate(2026, 3, 1), QDate(2026, 3, 16)}, 0, 0, 0, 0, 0, 60, 0, 60},
        {"no movements", "零户", std::nullopt, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Row r = AccountBalance::row(db(), QString::fromUtf8(c.account), c.period);
        EXPECT_DOUBLE_EQ(r.value("期初金额").toDouble(), c.opening);
        EXPECT_DOUBLE_EQ(r.value("进货金额").toDouble(), c.purchase);
        EXPECT_DOUBLE_EQ(r.value("进货运费").toDouble(), c.purchaseFreight);
        EXPECT_DOUBLE_EQ(r.value("销售金额").toDouble(), c.sales);
        EXPECT_DOUBLE_EQ(r.value("销售运费").toDouble(), c.salesFreight);
        EXPECT_DOUBLE_EQ(r.value("其他收入").toDouble(), c.otherIn);
        EXPECT_DOUBLE_EQ(r.value("其他支出").toDouble(), c.otherOut);
        EXPECT_DOUBLE_EQ(r.value("资金余额").toDouble(), c.balance);
        EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), QString::fromUtf8(c.account), c.period), c.balance);
        // Whole rows are compared, so row() and the plain sum must agree on every field, not just
        // on the eight checked above.
        EXPECT_EQ(fromLines(QString::fromUtf8(c.account), c.period), r);
    }
}

// The kept day totals follow every change of a movement row: new, changed in amount, account,
// date or validity, deleted; and a rebuild gives the same.
TEST_F(AccountsTest, KeptTotalsFollowEveryChange) {
    const AccountBalance::Period march{QDate(2026, 3, 1), QDate(2026, 3, 16)};
    // Compares four accounts, over all dates and over March. Both are needed: a movement booked on
    // the wrong day leaves the total over all dates right and shows up only in the period.
    auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        for (const char* acc : {"现金", "银行", "零户", "保险柜"})
            for (const auto& p : {std::optional<AccountBalance::Period>{}, std::optional<AccountBalance::Period>{march}})
                EXPECT_EQ(AccountBalance::row(db(), QString::fromUtf8(acc), p), fromLines(QString::fromUtf8(acc), p)) << acc;
    };
    // Has to exist before the first same(), which also looks at this account.
    account("保险柜", 5);
    same("as filled");
    // Brings in the 1000 that was held back as a draft: 115 + 1000 = 1115.
    db().exec("update 临时收支明细记录 set 有效=-1 where 单号='SZ03'");  // the draft confirmed
    same("confirmed");
    EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), "现金"), 1115);
    // Changes account and day in one update, so the 20 must leave one kept total and enter
    // another. 保险柜 then holds 25 over all dates but still 5 in March.
    db().exec("update 临时收支明细记录 set 操作账户='保险柜', 短日期='2026-02-01' where 单号='SZ01'");
    same("moved to another account and day");
    // The next three updates cover one change each: validity, freight, and a payment amount going
    // from 50 to 60.
    db().exec("update 销售记录表 set 有效=0 where 单号='XS01'");
    db().exec("update 采购明细表 set 运费=9 where 单号='JH01'");
    db().exec("update 客户余额明细账 set 付款金额=60 where 销售单号='XS01'");
    same("changed");
    db().exec("delete from 供应商余额明细账 where 进货单号='JH01'");
    db().exec("insert into 客户余额明细账(单号,付款方式,付款金额,付款日期) values('FK','零户',3.3,'2026-03-12')");
    same("deleted and added");
    // Without a where clause this also moves XS01, which no longer counts, so only the 2 of XS03
    // may pass from 现金 to 零户.
    db().exec("update 销售记录表 set 收款账户='零户'");
    same("renamed");
    // By hand this is 100 + 5 + 52 + 997 - 7 - 9 = 1138: the supplier refund, customers 60 - 8,
    // income 1000 - 3, expense, and purchase freight. The rebuild must arrive at the same figure
    // as the step-by-step updates.
    const double before = AccountBalance::balance(db(), "现金");
    AccountBalance::rebuildKept(db());
    EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), "现金"), before);
    same("rebuilt");
}

TEST_F(AccountsTest, ListFormHasEveryAccountByNameAndTotals) {
    const QList<Row> all = AccountBalance::list(db());
    ASSERT_EQ(all.size(), 3);
    QStringList names;
    double sum = 0;
    for (const Row& r : all) {
        names << r.value("帐号名称").toString();
        sum += r.value("资金余额").toDouble();
    }
    EXPECT_EQ(names, (QStringList{"零户", "现金", "银行"}));  // in pinyin order
    EXPECT_DOUBLE_EQ(sum, 115 - 140 + 0);
    const AccountBalance::Totals t = AccountBalance::totals(db());
    EXPECT_DOUBLE_EQ(t.balance, -25);
    EXPECT_DOUBLE_EQ(t.opening, 100);
    // An unknown account name yields 0 and no error.
    EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), "没有这个"), 0);
}

// The ledger opens with the opening amount, then runs in order of time across all sources. Money
// out is negative, so the supplier's refund of -5 appears as +5 in the last row. The draft, the
// placeholder, the invalid JH04 and the freight stamped 10:00 on the last day have no row.
TEST_F(AccountsTest, LedgerListsEveryMovementAndEndsOnTheBalance) {
    const AccountBalance::Period march{QDate(2026, 3, 1), QDate(2026, 3, 16)};
    const QList<Row> rows = AccountLedger::rows(db(), "现金", march);
    const double amounts[] = {100, -30, 20, -7, 50, -3, -8, -4, -6, 5};
    const double running[] = {100, 70, 90, 83, 133, 130, 122, 118, 112, 117};
    ASSERT_EQ(rows.size(), int(std::size(amounts)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(rows[i].value("操作资金").toDouble(), amounts[i]);
        EXPECT_DOUBLE_EQ(rows[i].value("当时余额").toDouble(), running[i]);
        EXPECT_EQ(rows[i].value("帐号名称").toString(), "现金");
    }
    EXPECT_EQ(rows[0].value("备注").toString(), "期初");
    EXPECT_EQ(rows[1].value("单号").toString(), "JH01");  // the document the payment belongs to
    // Ties the two classes together: the last running balance must equal what AccountBalance gives
    // for the same period.
    EXPECT_DOUBLE_EQ(rows.last().value("当时余额").toDouble(), AccountBalance::balance(db(), "现金", march));
}

// The two payments are alike in every column written here. If the sources were joined in a way
// that drops duplicates, one would vanish and the ledger would end on 10 instead of 20.
TEST_F(AccountsTest, TwoEqualMovementsAreTwoLedgerRows) {
    customerPay("零户", 10, "2026-03-11", "XS05", "2026-03-11 09:00:00");
    customerPay("零户", 10, "2026-03-11", "XS05", "2026-03-11 09:00:00");
    const AccountBalance::Period p{QDate(2026, 3, 1), QDate(2026, 3, 16)};
    const QList<Row> rows = AccountLedger::rows(db(), "零户", p);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows[1].value("当时余额").toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[2].value("当时余额").toDouble(), 20);
    EXPECT_DOUBLE_EQ(AccountBalance::balance(db(), "零户", p), 20);
}

// February's 200 is not brought forward: the ledger runs 0, then 60, as the balance for the same
// period does, and not -200 to -140.
TEST_F(AccountsTest, LedgerAfterTheOpeningDateStartsFromTheOpeningAmount) {
    const QList<Row> rows = AccountLedger::rows(db(), "银行", {QDate(2026, 3, 1), QDate(2026, 3, 16)});
    ASSERT_EQ(rows.size(), 2);  // opening, the voucher line; February's payment is outside
    EXPECT_DOUBLE_EQ(rows[1].value("当时余额").toDouble(), 60);
}

}  // namespace
