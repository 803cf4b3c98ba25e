/*
 * Checks what Sales::resave does to an order that is already stored, by reading the tables back
 * through SQL. The fixture reserves an order number, enter() stores an order under it with
 * Sales::save, and a test then re-saves that order as a second user. The last test goes without
 * enter() and turns the reserved row into a stored order with SQL. Expected dates and times rest
 * on the test clock, so a test that moves the clock does so after enter() and before the re-save.
 */
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "common/partners.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Shop;

// An order entered through the new order window's save, then re-saved as the view window would.
class SalesResaveTest : public DbTest {
protected:
    // The base goes first because the lines after it write through db(). The reservation is itself
    // a row in 销售记录表, and Sales::save accepts an order only under a number reserved this way.
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三", "客户", 0);
        partner("C2", "李四", "客户", 0);
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
    }
    // Total, paid and discount go in as given and are not worked out from lines: a caller with a
    // discount passes the total already reduced, such as 45 for goods of 50 less 5. The freight
    // lies outside the total, and the balances expected below do not include it.
    Sales::Header header(double total, double paid, double discount = 0) {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-16";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.address = "北街1号";
        h.phone = "13900000001";
        h.contact = "张太";
        h.warehouse = "总店";
        h.account = "现金";
        h.salesman = "小李";
        h.note = "送货";
        h.summary = "三月";
        h.shipping = "自提";
        h.priceType = "零售价";
        h.freight = 3;
        h.discountAmount = discount;
        h.total = total;
        h.paid = paid;
        return h;
    }
    // One price fills all three price fields, so a line is worth price times qty whichever of them
    // is read. A period in days above 0 leads to a reminder row; the default of 0 gives none.
    static Sales::LineRow line(const QString& code, double price, double qty, const QString& wh = "总店", int days = 0) {
        return {{"商品编号", code}, {"pinming", "品" + code}, {"shijia", price}, {"danjia", price}, {"yuanjia", price},
                {"shuliang", qty},  {"jinjia", 1},            {"zhekou", 1},     {"cangku", wh},     {"SHday", days}};
    }
    // Returns void because ASSERT_EQ may only be used in such a function. The user here is 小王 and
    // the one in editor() is 店长, so a stored name tells which of the two saves wrote the row.
    void enter(double total, double paid, const QList<Sales::LineRow>& lines) {
        ASSERT_EQ(Sales::save(db(), header(total, paid), lines, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
    }
    Sales::Context editor() const { return {"店长", "零售价", 4, 0}; }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Queries afresh on each call, so it shows the row as the latest save left it. first() needs a
    // row to exist, which the reservation in SetUp provides.
    Row headerRow() { return db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).first(); }
    QString number;
};

TEST_F(SalesResaveTest, RewritesHeaderAndLinesKeepingWhatTheWindowDoesNotEdit) {
    enter(50, 20, {line("P1", 10, 3, "总店", 15), line("P2", 10, 2, "分店")});
    // Keeps three days apart: entered on the 16th, order dated the 15th, re-saved on the 18th.
    // With fewer distinct days a column filled from the wrong one could still pass.
    Clock::setNow(QDateTime(QDate(2026, 3, 18), QTime(14, 5, 6)));
    Sales::Header h = header(45, 20, 5);
    h.date = "2026-03-15";
    h.salesman = "小赵";
    h.warehouse = "分店";  // the header's warehouse; the lines keep their own
    h.account = "银行";
    h.freight = 8;
    h.note = "改单";
    const auto out = Sales::resave(db(), h, {line("P1", 10, 3, "总店", 15), line("P2", 10, 2, "分店")}, editor());
    ASSERT_EQ(out.result, Sales::ResaveResult::Saved);
    EXPECT_EQ(out.customerCode, "C1");

    const Row r = headerRow();
    EXPECT_EQ(r["日期"].toString(), "2026-03-15");
    EXPECT_EQ(r["业务员"].toString(), "小赵");
    EXPECT_EQ(r["仓库"].toString(), "分店");
    EXPECT_EQ(r["收款账户"].toString(), "银行");
    EXPECT_EQ(r["附加说明"].toString(), "改单");
    EXPECT_DOUBLE_EQ(r["运费"].toDouble(), 8);
    EXPECT_DOUBLE_EQ(r["优惠金额"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(r["已付金额"].toDouble(), 20);
    // 20 paid on 45 with no money held for the customer leaves the order open.
    EXPECT_EQ(r["已清款"].toInt(), 0);
    EXPECT_EQ(r["备注"].toString(), "销售单");
    EXPECT_EQ(r["修改人"].toString(), "店长");
    EXPECT_EQ(r["修改时间"].toString(), "2026-03-18 14:05:06");
    // Left as entered.
    EXPECT_EQ(r["有效"].toInt(), -1);
    EXPECT_EQ(r["时间"].toString(), "2026-03-16 09:30:00");
    EXPECT_DOUBLE_EQ(r["客户支付"].toDouble(), 20);

    const QList<Row> lines = db().rows("select * from 销售记录明细表 where 单号=:n order by 编号", {{"n", number}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["发货仓库"].toString(), "总店");
    EXPECT_EQ(lines[1]["发货仓库"].toString(), "分店");
    for (const Row& l : lines) {
        EXPECT_EQ(l["有效"].toInt(), -1);
        EXPECT_EQ(l["付款说明"].toString(), "销售单");
        EXPECT_EQ(l["短日期"].toString(), "2026-03-15");
        // The new order date joined to the time of day of the entry, 09:30, and not to the 14:05
        // of the re-save.
        EXPECT_EQ(l["时间"].toString(), "2026-03-15 09:30:00");
        EXPECT_EQ(l["录入员"].toString(), "店长");
        EXPECT_EQ(l["销售员"].toString(), "小赵");
        EXPECT_EQ(l["付款方式"].toString(), "银行");
    }
    // One reminder, dated from the re-save's day.
    const QList<Row> after = db().rows("select * from 售后记录表");
    ASSERT_EQ(after.size(), 1);
    // March 18 plus the 15 days of P1 is April 2. Counting from the order date would give March
    // 30.
    EXPECT_EQ(after[0]["服务日期"].toString(), "2026-04-02");
    EXPECT_EQ(after[0]["操作员"].toString(), "店长");
    // 50 of goods less 5 off, 20 paid.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -25);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改销售单，单号：" + number + "'"), 1);
}

// Lines and reminders are replaced and not added to: after one entry and two re-saves there is
// still one of each.
TEST_F(SalesResaveTest, SavingTwiceGivesTheSameRows) {
    enter(30, 0, {line("P1", 10, 3, "总店", 7)});
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Sales::resave(db(), header(30, 0), {line("P1", 10, 3, "总店", 7)}, editor()).result,
                  Sales::ResaveResult::Saved);
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 1);
    EXPECT_EQ(count("select count(*) from 售后记录表"), 1);
}

// The good line comes before the refused one, so the failure strikes with the re-save under way.
// It must undo everything as one unit: the old lines, the reminder, the payment under C1 and the
// blank 修改人 all have to be back.
TEST_F(SalesResaveTest, AFailurePartWayLeavesTheStoredOrderWhole) {
    enter(50, 20, {line("P1", 10, 3, "总店", 15), line("P2", 10, 2)});
    Refusal::onInsert(db(), "no_bad", "销售记录明细表", "new.商品编号='BAD'", "bad line");
    Sales::Header h = header(80, 20);
    h.customerName = "李四";
    h.customerCode = "C2";
    EXPECT_THROW(Sales::resave(db(), h, {line("P1", 10, 3, "总店", 15), line("BAD", 50, 1)}, editor()), DbError);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号='" + number + "'"), 2);
    EXPECT_EQ(count("select count(*) from 售后记录表"), 1);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单位编号='C1' and 单位名称='张三'"), 1);
    EXPECT_EQ(headerRow()["客户编号"].toString(), "C1");
    EXPECT_TRUE(headerRow()["修改人"].toString().isEmpty());
}

// The typed name beats a code that belongs to somebody else. Header, lines and both ledger rows
// must move together, or the two balances would disagree with the order: C2 ends at 20 + 10 - 50 =
// -20 and C1 at 0.
TEST_F(SalesResaveTest, ANewCustomerTakesTheOrderAndItsPayments) {
    enter(50, 20, {line("P1", 10, 5)});
    // A payment added later in the view window carries the order number too.
    db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,销售单号) values(:n,10,'2026-03-17','C1','张三',:n)",
              {{"n", number}});
    Sales::Header h = header(50, 20);
    h.customerName = "李四";  // typed; the code box still holds the previous customer's code
    const auto out = Sales::resave(db(), h, {line("P1", 10, 5)}, editor());
    ASSERT_EQ(out.result, Sales::ResaveResult::Saved);
    EXPECT_EQ(headerRow()["客户编号"].toString(), "C2");
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 客户编号='C2' and 客户名='李四'"), 1);
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单位编号='C2' and 单位名称='李四'"), 2);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 0);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C2"), -20);
}

// Refusals come back as a result value, not as an exception. The checks at the end run once for
// all three attempts, so a write by any of them would show.
TEST_F(SalesResaveTest, RefusalsWriteNothing) {
    enter(50, 20, {line("P1", 10, 5)});
    {
        Sales::Header h = header(50, 20);
        h.customerName = "王五";  // no such customer
        const auto out = Sales::resave(db(), h, {line("P1", 10, 5)}, editor());
        EXPECT_EQ(out.result, Sales::ResaveResult::UnknownCustomer);
    }
    {
        // No code but a quantity of 2, so this is an unfinished line and not an empty grid row.
        // out.row counts from 0, which makes the second line row 1.
        Sales::LineRow blank = line("", 10, 2);
        const auto out = Sales::resave(db(), header(70, 20), {line("P1", 10, 5), blank}, editor());
        EXPECT_EQ(out.result, Sales::ResaveResult::BlankProduct);
        EXPECT_EQ(out.row, 1);
    }
    {
        Sales::Header h = header(50, 20);
        h.number = "XS-NONE";
        EXPECT_EQ(Sales::resave(db(), h, {line("P1", 10, 5)}, editor()).result, Sales::ResaveResult::NoOrder);
    }
    EXPECT_EQ(headerRow()["客户名称"].toString(), "张三");
    EXPECT_TRUE(headerRow()["修改人"].toString().isEmpty());
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 数量=5"), 1);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '修改销售单%'"), 0);
}

TEST_F(SalesResaveTest, AnEmptyGridRowIsLeftOut) {
    enter(50, 0, {line("P1", 10, 5)});
    // A code of spaces counts as blank, and with a quantity of 0 the row is dropped instead of
    // refused.
    Sales::LineRow empty{{"商品编号", " "}, {"shuliang", 0}};
    ASSERT_EQ(Sales::resave(db(), header(50, 0), {line("P1", 10, 5), empty}, editor()).result,
              Sales::ResaveResult::Saved);
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 1);
}

// 有效 is kept from the stored header whatever h.valid says, and the rewritten lines take the same
// 0.
TEST_F(SalesResaveTest, AnInvalidOrderStaysInvalid) {
    enter(50, 0, {line("P1", 10, 5)});
    db().exec("update 销售记录表 set 有效=0 where 单号=:n", {{"n", number}});
    Sales::Header h = header(50, 0);
    h.valid = true;  // whatever the window holds
    ASSERT_EQ(Sales::resave(db(), h, {line("P1", 10, 5)}, editor()).result, Sales::ResaveResult::Saved);
    EXPECT_EQ(headerRow()["有效"].toInt(), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 有效=0"), 1);
}

// 已清款 by the one rule, with B the customer's balance without this order.
TEST_F(SalesResaveTest, SettledFollowsTheOneRule) {
    // At a price of 10, a qty of 5 makes a total of 50 and -3 a return of -30. With 100 held the
    // 50 is covered, with 30 held it is not.
    struct Case {
        const char* what;
        double opening;  // 张三's 期初余额 (above 0: money held for him)
        double qty, paid;
        bool settled;
        // Expected 备注. A re-saved return reads 销售单退货, while Sales::save writes 销售退货.
        const char* note;
    } cases[] = {
        {"paid exactly", 0, 5, 50, true, "销售单"},
        {"a cent short", 0, 5, 49.99, false, "销售单"},
        {"a return not refunded", 0, -3, 0, false, "销售单退货"},
        {"a return refunded", 0, -3, -30, true, "销售单退货"},
        // Held 100 before the order: the order of 50 is covered though nothing was paid on it.
        {"prepaid covers it", 100, 5, 0, true, "销售单"},
        {"prepaid too small", 30, 5, 0, false, "销售单"},
    };
    for (const Case& c : cases) {
        // The cases share one order and one customer, so lines and payments of the case before
        // must go or they would count in the next balance.
        db().exec("delete from 销售记录明细表");
        db().exec("delete from 客户余额明细账");
        db().exec("update 客户表 set 期初余额=:o where 客户编号='C1'", {{"o", c.opening}});
        // A freight of 0 makes the reserved number count as saved, which takes the place of
        // enter() here.
        db().exec("update 销售记录表 set 运费=0, 客户编号='C1', 客户名称='张三' where 单号=:n", {{"n", number}});
        // The stored payment of the order, as its save books it.
        if (c.paid != 0)
            db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,销售单号) "
                      "values(:n,:p,'2026-03-16','C1','张三',:n)",
                      {{"n", number}, {"p", c.paid}});
        const double total = 10 * c.qty;
        const auto out = Sales::resave(db(), header(total, c.paid), {line("P1", 10, c.qty)}, editor());
        ASSERT_EQ(out.result, Sales::ResaveResult::Saved) << c.what;
        // The order's own total and payment are left out of this balance: with 49.99 booked it is
        // still the opening 0.
        EXPECT_DOUBLE_EQ(out.balance, c.opening) << c.what;
        EXPECT_EQ(headerRow()["已清款"].toInt() != 0, c.settled) << c.what;
        EXPECT_EQ(headerRow()["备注"].toString(), c.note) << c.what;
    }
}

}  // namespace
