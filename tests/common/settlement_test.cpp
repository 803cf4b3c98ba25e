/*
 * Exercises the settling of a partner's open orders with one payment, from spreading the money to
 * writing the tables. The first tests work on rows in memory: allocate spreads a payment,
 * setTicked and toggle change a single row, review checks the result, and plan turns rows into
 * order updates and ledger entries. The SettlementDb tests run the whole path, openOrders,
 * allocate, plan, then apply, and read the tables back. Amounts in memory are whole cents, while
 * the tables hold decimal amounts, so 200.00 is 20000 here. A negative balance is an open debt and
 * a positive one is money prepaid.
 */
#include <gtest/gtest.h>

#include "common/settlement.h"
#include "fixture.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Settlement;

// Builds an unticked row with a pay of 0, the state allocate and review start from. The paid
// argument is what earlier payments covered, so owed is total minus paid.
Order order(const QString& number, qint64 total, qint64 paid = 0) {
    Order r;
    r.number = number;
    r.total = total;
    r.paid = paid;
    return r;
}

// pay is optional like the field it is compared with, because an emptied amount differs from an
// amount of 0.
struct Want {
    std::optional<qint64> pay;
    bool ticked;
};

// One payment spread over the rows in list order. The balance is passed separately and need not
// equal minus the sum of the rows: the prepaid case lists 300 of orders beside a balance of +50.
struct AllocationCase {
    const char* name;
    QList<Order> rows;
    qint64 payment, balance;
    QList<Want> want;
};

// Amounts in cents, worked out by hand from the allocation rules.
TEST(SettlementAllocation, SpreadsThePaymentInListOrder) {
    // Paying 25000 against 10000 and 20000 fills A, leaves 15000 for B and so keeps B unticked. A
    // return works the other way: R takes -5000 out of 15000, which leaves 20000, just enough to
    // tick S. A row is ticked when its whole rest is covered, so 1998 against 1999 stays open. An
    // order of total 0 is passed over and stays unticked.
    const QList<AllocationCase> cases = {
        {"owed 100 and 200, pay 250", {order("A", 10000), order("B", 20000)}, 25000, -30000,
         {{10000, true}, {15000, false}}},
        {"owed 100 and 200, pay 350: both in full, 50 left", {order("A", 10000), order("B", 20000)}, 35000, -30000,
         {{10000, true}, {20000, true}}},
        {"a return before a sale adds to what is left", {order("R", -5000), order("S", 20000)}, 15000, -15000,
         {{-5000, true}, {20000, true}}},
        {"an order of total 0 keeps what it had", {order("Z", 0), order("A", 10000)}, 10000, -10000,
         {{0, false}, {10000, true}}},
        {"part paid before: only the rest is owed", {order("A", 10000, 4000), order("B", 5000)}, 8000, -11000,
         {{6000, true}, {2000, false}}},
        {"prepaid partner: the first order gets the negative payment", {order("A", 10000), order("B", 20000)}, -5000,
         5000, {{-5000, false}, {0, false}}},
        {"payment equal to the debt but below the first order", {order("A", 10000), order("B", 20000)}, 6000, -6000,
         {{6000, false}, {0, false}}},
        {"cents are exact: 0.1 + 0.2 fits 0.3", {order("A", 10), order("B", 20)}, 30, -30, {{10, true}, {20, true}}},
        {"one cent short leaves the order open", {order("A", 1999)}, 1998, -1999, {{1998, false}}},
    };
    for (const AllocationCase& c : cases) {
        QList<Order> rows = c.rows;
        allocate(rows, c.payment, c.balance);
        // Stops the test on a size mismatch, since the loop below indexes both lists.
        ASSERT_EQ(rows.size(), c.want.size()) << c.name;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].pay, c.want[i].pay) << c.name << " row " << i;
            EXPECT_EQ(rows[i].ticked, c.want[i].ticked) << c.name << " row " << i;
        }
        // Twice with the same payment: the same rows.
        QList<Order> again = rows;
        // These rows already carry the pay of the first run. allocate has to replace those
        // amounts; adding to them, or counting them as paid, would change the result when the
        // payment is entered again.
        allocate(again, c.payment, c.balance);
        for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(again[i].pay, rows[i].pay) << c.name << " again " << i;
    }
}

// Of 10000, 2500 was paid before, so ticking fills in the remaining 7500 and not the total.
// Unticking sets pay to 0 and doesn't empty it, which review would refuse as EmptyPay. toggle
// moves pay and the tick together.
TEST(SettlementAllocation, TickingAndDoubleClick) {
    Order r = order("A", 10000, 2500);
    setTicked(r, true);
    EXPECT_EQ(r.pay, 7500);
    setTicked(r, false);
    EXPECT_EQ(r.pay, 0);
    toggle(r);
    EXPECT_EQ(r.pay, 7500);
    EXPECT_TRUE(r.ticked);
    toggle(r);
    EXPECT_EQ(r.pay, 0);
    EXPECT_FALSE(r.ticked);
}

TEST(SettlementReview, ChecksBeforeAsking) {
    {  // an emptied 本次支付 stops everything
        QList<Order> rows = {order("A", 10000), order("B", 100)};
        // reset leaves no value at all, which is not the same as 0. Row A is fine, so one empty
        // row is enough to stop the settlement.
        rows[1].pay.reset();
        EXPECT_EQ(review(rows, 10000, -10100).check, Check::EmptyPay);
    }
    {  // nothing listed and nothing owed
        QList<Order> rows;
        // The same balance of 0 gives a different answer depending on the list: NothingOwed when
        // it is empty, BalanceZero when it has orders.
        EXPECT_EQ(review(rows, 10000, 0).check, Check::NothingOwed);
    }
    {  // listed orders but a balance of 0
        QList<Order> rows = {order("A", 10000)};
        EXPECT_EQ(review(rows, 10000, 0).check, Check::BalanceZero);
    }
    {  // an unreadable balance is not a balance of 0
        QList<Order> rows;
        EXPECT_EQ(review(rows, 10000, std::nullopt).check, Check::Go);
    }
    {  // a balance of one cent is not 0
        QList<Order> rows;
        EXPECT_EQ(review(rows, 100, -1).check, Check::Go);
    }
    {  // several orders, payment below their sum: raised to the sum, stop
        QList<Order> rows = {order("A", 10000), order("B", 20000)};
        setTicked(rows[0], true);
        setTicked(rows[1], true);
        // The ticks ask for 10000 + 20000 = 30000 but the payment is 25000. review returns the
        // raised payment together with a result other than Go, so the caller has to take over the
        // new amount and start again.
        const Review r = review(rows, 25000, -30000);
        EXPECT_EQ(r.check, Check::PaymentRaised);
        EXPECT_EQ(r.payment, 30000);
    }
    {  // several orders, payment above their sum: the rest is prepaid
        QList<Order> rows = {order("A", 10000), order("B", 20000)};
        setTicked(rows[0], true);
        setTicked(rows[1], true);
        const Review r = review(rows, 35000, -30000);
        EXPECT_EQ(r.check, Check::Go);
        EXPECT_TRUE(r.excess);
        EXPECT_EQ(r.sum, 30000);
    }
    {  // one order of 100, payment 150 typed after the allocation: allocated again
        QList<Order> rows = {order("A", 10000)};
        // The row still has a pay of 0 when review is called. With a single order review allocates
        // by itself and changes the caller's row: 10000 of the 15000 goes to A, which becomes
        // ticked.
        const Review r = review(rows, 15000, -10000);
        EXPECT_EQ(r.check, Check::Go);
        EXPECT_EQ(r.sum, 10000);
        EXPECT_EQ(rows[0].pay, 10000);
        EXPECT_TRUE(rows[0].ticked);
    }
    {  // the customer window with its list entered keeps the hand-set amount
        QList<Order> rows = {order("A", 10000)};
        rows[0].pay = 3000;
        // The last argument switches the new allocation off. Without it the single row would be
        // filled up to 10000 and the typed 3000 lost.
        const Review r = review(rows, 15000, -10000, false);
        EXPECT_EQ(r.sum, 3000);
        EXPECT_EQ(rows[0].pay, 3000);
    }
}

TEST(SettlementPlan, WritesForEachKindOfRow) {
    // The tick and the amount are set by hand, so that each row shows one combination of the two
    // and plan is tested apart from allocate.
    QList<Order> rows = {order("A", 10000), order("B", 20000, 1000), order("C", 5000), order("D", 7000)};
    rows[0].ticked = true;  // settled in full, paid 100
    rows[0].pay = 10000;
    rows[1].pay = 15000;    // part paid
    rows[2].ticked = true;  // ticked with nothing paid: settled without money
    rows[2].pay = 0;
    // D: untouched
    const Plan p = plan(rows, 30000);
    ASSERT_EQ(p.updates.size(), 3);
    EXPECT_EQ(p.updates[0].number, "A");
    EXPECT_TRUE(p.updates[0].settle);
    EXPECT_EQ(p.updates[0].paid, 10000);
    EXPECT_TRUE(p.updates[0].stampPayment);
    EXPECT_EQ(p.updates[1].number, "B");
    EXPECT_FALSE(p.updates[1].settle);
    // The earlier 1000 plus the 15000 paid now: an update carries the new running total, not the
    // increase.
    EXPECT_EQ(p.updates[1].paid, 16000);
    EXPECT_TRUE(p.updates[1].stampPayment);
    EXPECT_EQ(p.updates[2].number, "C");
    EXPECT_TRUE(p.updates[2].settle);
    // A ticked row is written as paid up to its total even though no money moved. It therefore
    // gets no payment stamp and no ledger entry.
    EXPECT_EQ(p.updates[2].paid, 5000);
    EXPECT_FALSE(p.updates[2].stampPayment);
    ASSERT_EQ(p.ledger.size(), 3);
    EXPECT_EQ(p.ledger[0].order, "A");
    EXPECT_EQ(p.ledger[0].amount, 10000);
    EXPECT_EQ(p.ledger[1].order, "B");
    EXPECT_EQ(p.ledger[1].amount, 15000);
    EXPECT_EQ(p.ledger[2].order, "");  // 300 − 250 prepaid
    EXPECT_EQ(p.ledger[2].amount, 5000);
}

// The return frees 5000, which covers the sale exactly, so both orders settle with a payment of 0.
// Their pays of -5000 and 5000 cancel out and no ledger row is written.
TEST(SettlementPlan, ZeroPaymentSettlesWithoutLedgerRows) {
    QList<Order> rows = {order("R", -5000), order("S", 5000)};
    allocate(rows, 0, -100);
    const Plan p = plan(rows, 0);
    ASSERT_EQ(p.updates.size(), 2);
    EXPECT_TRUE(p.updates[0].settle);
    EXPECT_EQ(p.updates[0].paid, -5000);
    EXPECT_TRUE(p.updates[1].settle);
    EXPECT_TRUE(p.ledger.isEmpty());
    // Nothing listed: the whole payment without an order.
    const Plan prepay = plan({}, 10000);
    ASSERT_EQ(prepay.ledger.size(), 1);
    EXPECT_EQ(prepay.ledger[0].order, "");
    EXPECT_EQ(prepay.ledger[0].amount, 10000);
}

// Gives each test two orders with money owed, one of total 0, and a set of rows that openOrders
// must leave out, each for a different reason.
class SettlementDb : public DbTest {
protected:
    // Takes decimal amounts as the table stores them, not cents. Flags use -1 for yes and 0 for
    // no, so the defaults describe a valid order that isn't settled.
    void header(const QString& n, const QString& date, const QString& code, double discount, double paid,
                int valid = -1, int settled = 0) {
        db().exec(QStringLiteral("insert into 采购明细表(单号,日期,商号,商名,仓库,优惠金额,已付金额,运费,有效,已清款) "
                                 "values(:n,:d,:c,'宏达','总仓',:x,:p,0,:v,:s)"),
                  {{"n", n}, {"d", date}, {"c", code}, {"x", discount}, {"p", paid}, {"v", valid}, {"s", settled}});
    }
    void SetUp() override {
        // Has to run first: the inserts below need the database that the base fixture prepares.
        DbTest::SetUp();
        Shop::partner("G01", "宏达", "供应商");
        header("JH03", "2026-03-05", "G01", 0.5, 10);  // 3 × 33.5 − 0.5 = 100, paid 10
        Shop::purchaseLine("JH03", "G01", "宏达", 33.5, 3);
        header("JH01", "2026-03-01", "G01", 0, 0);  // 2 × 100 = 200
        Shop::purchaseLine("JH01", "G01", "宏达", 100, 2);
        header("JH02", "2026-03-02", "G01", 0, 0);  // no lines: total 0
        header("JH04", "2026-03-03", "G01", 0, 0, 0);   // invalid
        header("JH05", "2026-03-03", "G01", 0, 0, -1, -1);  // settled
        header("JH06", "2026-04-01", "G01", 0, 0);  // outside the range
        header("JH07", "2026-03-03", "G02", 0, 0);  // another supplier
        db().exec("insert into 采购明细表(单号,日期,商号,操作员) values('JH08','2026-03-03','G01','我')");  // a placeholder
    }
};

TEST_F(SettlementDb, ListsTheSuppliersOpenOrders) {
    // The orders come back by date although JH03 was inserted first. allocate depends on this
    // order, as the earlier rows are paid first.
    const QList<Order> rows = openOrders(db(), suppliers(), "G01", QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].number, "JH01");
    EXPECT_EQ(rows[0].total, 20000);
    EXPECT_EQ(rows[0].pieces, 2);
    EXPECT_EQ(rows[1].number, "JH02");
    EXPECT_EQ(rows[1].total, 0);
    EXPECT_EQ(rows[2].number, "JH03");
    EXPECT_EQ(rows[2].total, 10000);
    EXPECT_EQ(rows[2].discount, 50);
    EXPECT_EQ(rows[2].paid, 1000);
    EXPECT_EQ(rows[2].owed(), 9000);
    EXPECT_EQ(rows[2].warehouse, "总仓");
    EXPECT_EQ(rows[2].partnerName, "宏达");
    // Four other orders are dated 3 March, inside this narrower range, yet only JH02 is returned.
    EXPECT_EQ(openOrders(db(), suppliers(), "G01", QDate(2026, 3, 2), QDate(2026, 3, 4)).size(), 1);
}

TEST_F(SettlementDb, ApplyWritesOrdersLedgerAndLogTogether) {
    QList<Order> rows = openOrders(db(), suppliers(), "G01", QDate(2026, 3, 1), QDate(2026, 3, 31));
    // JH02 lies between the two in the list, but its total of 0 takes nothing from the payment.
    allocate(rows, 25000, -29000);  // 200 to JH01 in full, 50 of the 90 owed on JH03
    const Payment pay{"FK0001", QDate(2026, 3, 9), "现金", "我", "宏达", "G01", "月结", "总仓"};
    apply(db(), suppliers(), pay, plan(rows, 25000), false);

    EXPECT_EQ(db().scalar("select 已清款 from 采购明细表 where 单号='JH01'").toInt(), -1);
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号='JH01'").toDouble(), 200);
    EXPECT_EQ(db().scalar("select 付款单号 from 采购明细表 where 单号='JH01'").toString(), "FK0001");
    EXPECT_EQ(db().scalar("select 已清款 from 采购明细表 where 单号='JH03'").toInt(), 0);
    // The 10 paid before plus 50 now. The order still lacks 40 and so stays unsettled.
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号='JH03'").toDouble(), 60);
    // Neither paid nor ticked, so the plan has no update for it and its payment number stays null.
    EXPECT_TRUE(db().scalar("select 付款单号 from 采购明细表 where 单号='JH02'").isNull());

    const auto ledger = db().rows("select 单号,付款金额,付款日期,付款方式,操作员,单位名称,单位编号,备注,仓库,进货单号 "
                                  "from 供应商余额明细账 order by 编号");
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger[0].value("进货单号").toString(), "JH01");
    EXPECT_DOUBLE_EQ(ledger[0].value("付款金额").toDouble(), 200);
    EXPECT_EQ(ledger[1].value("进货单号").toString(), "JH03");
    EXPECT_DOUBLE_EQ(ledger[1].value("付款金额").toDouble(), 50);
    for (const auto& l : ledger) {
        EXPECT_EQ(l.value("单号").toString(), "FK0001");
        EXPECT_EQ(l.value("付款日期").toString().left(10), "2026-03-09");
        EXPECT_EQ(l.value("付款方式").toString(), "现金");
        EXPECT_EQ(l.value("操作员").toString(), "我");
        EXPECT_EQ(l.value("单位名称").toString(), "宏达");
        EXPECT_EQ(l.value("单位编号").toString(), "G01");
        EXPECT_EQ(l.value("备注").toString(), "月结");
        EXPECT_EQ(l.value("仓库").toString(), "总仓");
    }
    // Collects all log texts, so the checks below look for single entries and don't depend on what
    // else was logged.
    const QStringList logs = [&] {
        QStringList out;
        for (const auto& r : db().rows("select 操作 from 日志表 order by 编号")) out << r.value("操作").toString();
        return out;
    }();
    EXPECT_TRUE(logs.contains("进货单付款已清款，单号：JH01"));
    EXPECT_TRUE(logs.contains("进货单部分付款，单号：JH03"));
    EXPECT_TRUE(logs.contains("供应商批量结帐,供货商:宏达"));
}

TEST_F(SettlementDb, AFailedLedgerRowLeavesTheOrdersAsTheyWere) {
    Refusal::onInsert(db(), "refuse", "供应商余额明细账", {}, "full");
    QList<Order> rows = openOrders(db(), suppliers(), "G01", QDate(2026, 3, 1), QDate(2026, 3, 31));
    // 29000 covers both debts, 20000 + 9000, so a completed apply would settle JH01 and JH03.
    allocate(rows, 29000, -29000);
    const Payment pay{"FK0001", QDate(2026, 3, 9), "现金", "我", "宏达", "G01", "", "总仓"};
    // The refused ledger insert must undo the order updates and log entries too. Otherwise orders
    // would count as paid with no payment recorded for them.
    EXPECT_THROW(apply(db(), suppliers(), pay, plan(rows, 29000), false), DbError);
    EXPECT_EQ(db().scalar("select count(*) from 采购明细表 where 已清款 <> 0").toInt(), 1);  // JH05 alone
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号='JH03'").toDouble(), 10);
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作 like '%JH0%'").toInt(), 0);
}

TEST_F(SettlementDb, CustomerFamilyWritesTheSalesTables) {
    Shop::partner("C01", "张三");
    Shop::saleHeader("XS01", "C01", "张三");
    Shop::saleLine("XS01", "C01", "张三", 40, 2);
    // The sale was added without naming a date, so the range covers the whole year.
    QList<Order> rows = openOrders(db(), customers(), "C01", QDate(2026, 1, 1), QDate(2026, 12, 31));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].total, 8000);
    // 80 is owed and 100 paid: the ledger gets 80 for the order and 20 without an order number.
    allocate(rows, 10000, -8000);
    const Payment pay{"FK0002", QDate(2026, 3, 9), "银行", "我", "张三", "C01", "", "总仓"};
    apply(db(), customers(), pay, plan(rows, 10000), false);
    EXPECT_EQ(db().scalar("select 已清款 from 销售记录表 where 单号='XS01'").toInt(), -1);
    const auto ledger = db().rows("select 付款金额, 销售单号 from 客户余额明细账 order by 编号");
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_DOUBLE_EQ(ledger[0].value("付款金额").toDouble(), 80);
    EXPECT_EQ(ledger[0].value("销售单号").toString(), "XS01");
    EXPECT_DOUBLE_EQ(ledger[1].value("付款金额").toDouble(), 20);
    EXPECT_EQ(ledger[1].value("销售单号").toString(), "");
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='客户批量结帐,客户名:张三'").toInt(), 1);
}

}  // namespace
