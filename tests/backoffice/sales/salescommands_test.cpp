/*
 * Runs the sales list's commands on a small set of orders and reads the tables back with plain
 * SQL, so a command is judged by the headers, lines, ledger rows and log texts it leaves. SetUp()
 * books the orders; a test then calls SalesCommands with a number or with rows from list(), and
 * looks through count(), head() and logs(). Customer balances and points are recomputed from the
 * same tables, which shows whether an order and its payments moved together. In a balance a
 * payment adds and a valid order subtracts. Flags are stored as -1 for yes and 0 for no.
 */
#include <gtest/gtest.h>

#include "backoffice/sales/salescommands.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "common/partners.h"
#include "common/settlement.h"
#include "platform/clock.h"
#include "fixture.h"
#include "shop.h"
#include "refusewrite.h"

namespace {

using namespace Shop;

// Two orders of 张三 (XS1: 30 of goods, 2 off, 10 paid; XS2: no lines) and one of 李四 (XS3).
class SalesCommandsTest : public DbTest {
protected:
    // The base SetUp() must come first because the rows below go into its database. 张三 starts with
    // a balance of 10 − (10 × 3 − 2) = −18 and 李四 with −20; the tests' expected balances are
    // worked out from these.
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三");
        partner("C2", "李四");
        saleHeader("XS1", "C1", "张三", 2);
        saleLine("XS1", "C1", "张三", 10, 3);
        customerPayment("C1", "张三", 10, "XS1");
        saleHeader("XS2", "C1", "张三");
        saleHeader("XS3", "C2", "李四");
        saleLine("XS3", "C2", "李四", 5, 4);
    }
    // A null or missing scalar also reads as 0 here, since it goes through toInt().
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    // The column is joined into the statement because a column name cannot be bound as a
    // parameter; the order number is bound. Pass column names written in the test itself.
    QVariant head(const QString& number, const QString& column) {
        return db().scalar("select " + column + " from 销售记录表 where 单号=:n", {{"n", number}});
    }
    // Matches the whole text, so punctuation counts: the commands for one order log "，单号：XS1" with
    // full-width marks, while delete and the list commands log ",单号:XS1" with plain ones.
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
    // The list's rows with their 本次总额.
    QList<SalesCommands::Row> list() { return {{"XS1", "张三", 28}, {"XS2", "张三", 0}, {"XS3", "李四", 20}}; }
};

// The customer name in the row passed to remove() decides which payments go along with the order:
// 张三's do, while a payment of the same number under another name is kept.
TEST_F(SalesCommandsTest, DeleteRemovesTheOrderAndItsCustomersPayments) {
    // A row carrying the number in 销售单号 goes with it; one booked under another name stays.
    customerPayment("C9", "张三(旧名)", 5, "XS1");
    // Written by hand so that the ledger row's own number differs from the order's: 销售单号 alone
    // ties FK7 to XS1.
    db().exec("insert into 客户余额明细账(单号,付款金额,单位编号,单位名称,销售单号) values('FK7',3,'C1','张三','XS1')");
    customerPayment("C1", "张三", 50, "FK8");  // another payment of the customer stays
    // A service record of the order, which has to disappear with it.
    db().exec("insert into 售后记录表(服务日期,服务内容,单号) values('2026-04-01','售后服务:品P001','XS1')");
    SalesCommands::remove(db(), list()[0], "店长");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS1'"), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS1'"), 0);
    EXPECT_EQ(count("select count(*) from 售后记录表"), 0);
    // 张三 had three payments: 10 on XS1, 3 on FK7 and 50 on FK8. The first two belong to the order,
    // so FK8 is the one left.
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单位名称='张三'"), 1);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单位名称='张三(旧名)' and 单号='XS1'"), 1);
    EXPECT_EQ(count("select count(*) from 销售记录表"), 2);
    EXPECT_EQ(logs("删除销售单,单号:XS1"), 1);
    // The order's 28 is gone together with its 10 and 3, and XS2 has no lines to owe for, which
    // leaves FK8's 50.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 50);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C9"), 5);
}

// 张三's order settled by a batch payment, then given to 李四 and re-saved: the payment stays
// 张三's money, and deleting the order does not take it.
TEST_F(SalesCommandsTest, DeleteKeepsABatchPaymentOfTheFormerCustomer) {
    // The number is reserved before anything is saved, because the header, the settlement and the
    // final delete all refer to the order by it.
    const QString n = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
    Sales::Header h;
    h.number = n;
    h.date = "2026-03-16";
    h.customerName = "张三";
    h.customerCode = "C1";
    h.warehouse = "总店";
    h.account = "现金";
    h.priceType = "零售价";
    h.total = 60;
    const QList<Sales::LineRow> lines{{{"商品编号", "P1"}, {"pinming", "品P1"}, {"shijia", 20}, {"danjia", 20},
                                       {"yuanjia", 20}, {"shuliang", 3}, {"jinjia", 1}, {"zhekou", 1}, {"cangku", "总店"}}};
    ASSERT_EQ(Sales::save(db(), h, lines, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
    // Read after the save, when the order already weighs on 张三, so that the check after the
    // settlement measures the payment's 60 alone.
    const double before = PartnerBalance::customer(db(), "C1");

    // The plan names the order twice: once to update its header and once for the ledger entry.
    // Amounts pass through cents(). The payment is booked under its own number FK000009, not under
    // the order's.
    Settlement::Plan plan;
    plan.updates << Settlement::OrderUpdate{n, true, Settlement::cents(60), true};
    plan.ledger << Settlement::LedgerEntry{n, Settlement::cents(60)};
    Settlement::apply(db(), Settlement::customers(),
                      {"FK000009", QDate(2026, 3, 17), "现金", "店长", "张三", "C1", "", "总店"}, plan, false);
    ASSERT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), before + 60);

    // Only the customer changes; lines and total stay as saved. The order's 60 then leaves 张三's
    // account, while the 60 he paid remains: 10 − 28 + 60 = 42.
    h.customerName = "李四";
    h.customerCode = "C2";
    ASSERT_EQ(Sales::resave(db(), h, lines, {"店长", "零售价", 4, 0}).result, Sales::ResaveResult::Saved);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 10 - 28 + 60);  // XS1 and the batch payment

    // The row now carries the present customer, 李四. The batch payment is in 张三's name, so it does
    // not match and his balance is the same as before the delete.
    SalesCommands::remove(db(), {n, "李四", 60}, "店长");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号=:n", {{"n", n}}), 0);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单号='FK000009' and 单位名称='张三'"), 1);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 10 - 28 + 60);
}

// Making an order invalid removes its customer's payments for good: making it valid again brings
// back the debt but not the money.
TEST_F(SalesCommandsTest, InvalidThenValidLeavesTheOrderValidWithoutItsPayments) {
    // Puts the order in the settled state first; otherwise the checks that 已清款 and 付款单号 are
    // cleared would have nothing to show.
    db().exec("update 销售记录表 set 已清款=-1, 付款单号='FK1' where 单号='XS1'");
    customerPayment("C2", "李四", 7, "XS1");  // another name's row of the number stays
    SalesCommands::makeInvalid(db(), {"XS1", "张三", 28}, "店长");
    EXPECT_EQ(head("XS1", "有效").toInt(), 0);
    EXPECT_EQ(head("XS1", "已清款").toInt(), 0);
    EXPECT_EQ(head("XS1", "付款单号").toString(), "");
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS1' and 有效=0"), 1);
    // 张三's payment of 10 is gone; the row left is 李四's 7.
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单号='XS1'"), 1);
    // Neither side counts any more: the payment of 10 is deleted and the invalid order's 28 is no
    // longer owed.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 0);

    EXPECT_TRUE(SalesCommands::makeValid(db(), "XS1", "店长"));
    EXPECT_EQ(head("XS1", "有效").toInt(), -1);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS1' and 有效=-1"), 1);
    // −28 and not the −18 of SetUp(), because the payment of 10 was not restored.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -28);
    // Valid already: nothing written, no log.
    EXPECT_FALSE(SalesCommands::makeValid(db(), "XS1", "店长"));
    EXPECT_EQ(logs("销售单确认为有效，单号：XS1"), 1);
    EXPECT_EQ(logs("销售单改为无效状态，单号：XS1"), 1);
}

// The cases form one sequence: XS1 keeps the state the case before left it in, so their order
// matters. "list open" expects 28 paid on XS1 because "list settled" has just put it there.
TEST_F(SalesCommandsTest, SettledAndOpenOneByOneAndForTheList) {
    struct Case {
        const char* what;
        std::function<void()> run;
        double paid1, paid2;  // 已付金额 of XS1 and XS2 after
        int settled1;
        const char* log;
        int logCount;
    } cases[] = {
        {"selected settled", [&] { SalesCommands::settle(db(), list()[0], "店长"); }, 28, 13, -1,
         "销售单改为已清款状态，单号：XS1", 1},
        {"selected open", [&] { SalesCommands::unsettle(db(), "XS1", "店长"); }, 0, 13, 0, "销售单改为未清款状态，单号：XS1", 1},
        // An order without lines is paid 0.
        {"list settled", [&] { SalesCommands::settleAll(db(), list(), "店长"); }, 28, 0, -1, "销售单改为已清款,单号:XS2", 1},
        // The list form keeps the paid amounts.
        {"list open", [&] { SalesCommands::unsettleAll(db(), list(), "店长"); }, 28, 13, 0, "销售单改为未清款,单号:XS3", 1},
    };
    for (const Case& c : cases) {
        // XS2 is put back to 13 paid and open before each case. A 13 afterwards means the command
        // left the amount alone, and a 0 that it wrote the order's total, which is 0 without
        // lines.
        db().exec("update 销售记录表 set 已付金额=13, 已清款=0 where 单号='XS2'");
        c.run();
        EXPECT_DOUBLE_EQ(head("XS1", "已付金额").toDouble(), c.paid1) << c.what;
        EXPECT_DOUBLE_EQ(head("XS2", "已付金额").toDouble(), c.paid2) << c.what;
        EXPECT_EQ(head("XS1", "已清款").toInt(), c.settled1) << c.what;
        // The log is not emptied between cases; a count of 1 holds because each text looked for is
        // written by one case of the table.
        EXPECT_EQ(logs(c.log), c.logCount) << c.what;
    }
}

TEST_F(SalesCommandsTest, ReconciledAndTheListsProgress) {
    SalesCommands::reconcile(db(), "XS3", true, "店长");
    EXPECT_EQ(head("XS3", "已对账").toInt(), -1);
    SalesCommands::reconcile(db(), "XS3", false, "店长");
    EXPECT_EQ(head("XS3", "已对账").toInt(), 0);
    EXPECT_EQ(logs("销售单改为已对账状态，单号：XS3"), 1);
    EXPECT_EQ(logs("销售单改为未对账状态，单号：XS3"), 1);
    QStringList seen;
    // Progress is reported once per order and counts the order just handled, so it runs from 1 to
    // the length of the list and never shows 0.
    SalesCommands::reconcileAll(db(), list(), "店长", [&](int done, int n) { seen << QString("%1/%2").arg(done).arg(n); });
    EXPECT_EQ(seen, QStringList({"1/3", "2/3", "3/3"}));
    EXPECT_EQ(count("select count(*) from 销售记录表 where 已对账=-1"), 3);
    EXPECT_EQ(logs("销售单改为已对账,单号:XS2"), 1);
}

// A list command is all or nothing: when one order cannot be written, those handled before it are
// undone as well.
TEST_F(SalesCommandsTest, AListCommandFailingPartWayChangesNothing) {
    // The trigger refuses 已对账 on XS3, the last row of list(), so XS1 and XS2 come before the
    // failure and there is something to undo.
    RefuseWrite::make(db(), "no_xs3", "BEFORE UPDATE OF 已对账", "销售记录表", "new.单号='XS3'", "locked");
    EXPECT_THROW(SalesCommands::reconcileAll(db(), list(), "店长"), DbError);
    EXPECT_EQ(count("select count(*) from 销售记录表 where 已对账<>0"), 0);
    // The log rows have to be undone with the orders, or the log would tell of a change that did
    // not last.
    EXPECT_EQ(logs("销售单改为已对账,单号:XS1"), 0);
}

// Points follow the order's total after its discount, 30 − 2 = 28 for XS1. The mark is kept on the
// lines as 特价=-1, and a marked line earns nothing; taking the mark off gives the 28 back.
TEST_F(SalesCommandsTest, NoPointsMarkMovesThePoints) {
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 28);
    SalesCommands::markNoPoints(db(), {list()[0]}, true, "店长");
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 特价=-1"), 1);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 0);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C2"), 20);
    SalesCommands::markNoPoints(db(), list(), false, "店长");
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 28);
    EXPECT_EQ(logs("列表销售单改为特价不积分"), 1);
    EXPECT_EQ(logs("列表销售明细商品改为积分"), 1);
}

TEST_F(SalesCommandsTest, WarehouseRepairTakesTheHeadersWarehouse) {
    db().exec("update 销售记录表 set 仓库='总店'");
    db().exec("update 销售记录明细表 set 发货仓库='旧库'");
    // A line whose order has no header: there is no warehouse to take over, so the repair must
    // leave it as it is.
    saleLine("XS404", "C1", "张三", 1, 1);
    db().exec("update 销售记录明细表 set 发货仓库='旧库' where 单号='XS404'");
    SalesCommands::repairWarehouses(db());
    // The two are the lines of XS1 and XS3; XS2 has none.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 发货仓库='总店'"), 2);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS404' and 发货仓库='旧库'"), 1);
}

// Code '0' stands for an unknown customer and is looked up again by name. A name found among the
// partners gets its code back in header, lines and ledger; one not found gets an empty code.
TEST_F(SalesCommandsTest, CheckLinesRepairsCodeZeroAndBuildsMissingHeaders) {
    partner("C3", "张三");  // a second 张三: the first in table order wins
    db().exec("update 销售记录表 set 客户编号='0' where 单号='XS1'");
    db().exec("update 销售记录明细表 set 客户编号='0' where 单号='XS1'");
    db().exec("update 客户余额明细账 set 单位编号='0'");
    saleHeader("XS5", "0", "无名氏");
    // Two lines of an order whose header is gone.
    db().exec("insert into 销售记录明细表(单号,客户名,客户编号,销售员,发货仓库,付款方式,短日期,数量,实价,有效) "
              "values('XS9','李四','C2','小赵','分店','银行','2026-03-09',1,5,-1),"
              "('XS9','李四','C2','小赵','分店','银行','2026-03-09',2,5,-1)");
    // Returns the numbers of the headers it had to build. XS9 has two lines but is named once and
    // gets one header.
    const QStringList added = SalesCommands::checkLines(db(), "零售价");
    EXPECT_EQ(added, QStringList({"XS9"}));
    EXPECT_EQ(head("XS1", "客户编号").toString(), "C1");
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='XS1' and 客户编号='C1'"), 1);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单位编号='C1'"), 1);
    EXPECT_EQ(head("XS5", "客户编号").toString(), "");
    // The built header takes customer, salesman, warehouse, account and date from the order's
    // lines; the price type is the one passed in. 运费 is written as 0 and not left empty.
    const Row h = db().rows("select * from 销售记录表 where 单号='XS9'").first();
    EXPECT_EQ(h["客户名称"].toString(), "李四");
    EXPECT_EQ(h["客户编号"].toString(), "C2");
    EXPECT_EQ(h["业务员"].toString(), "小赵");
    EXPECT_EQ(h["仓库"].toString(), "分店");
    EXPECT_EQ(h["收款账户"].toString(), "银行");
    EXPECT_EQ(h["日期"].toString(), "2026-03-09");
    EXPECT_EQ(h["有效"].toInt(), -1);
    EXPECT_EQ(h["已清款"].toInt(), 0);
    EXPECT_EQ(h["备注"].toString(), "销售单");
    EXPECT_EQ(h["价格类型"].toString(), "零售价");
    EXPECT_DOUBLE_EQ(h["运费"].toDouble(), 0);
    // Run again: nothing more to add.
    EXPECT_TRUE(SalesCommands::checkLines(db(), "零售价").isEmpty());
    // XS3's 20 and the rebuilt XS9 with 1 × 5 + 2 × 5 = 15 are both owed by 李四 now.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C2"), -35);
}

}  // namespace
