/*
 * Checks payments added to an order after it was saved: adding, listing, changing and removing
 * them, and reading a typed amount. The fixture saves one order through Sales::save, which books
 * the first payment of 40 in the ledger. Each later payment is another ledger row tied to the
 * order by number and customer. Adding exactly what is still owed also updates the order header,
 * whereas changing or removing a row leaves the header alone.
 */
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "common/documents/salespayments.h"
#include "common/partners.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"

namespace {

using namespace Shop;

// An order of 100 with 40 paid, saved by the new order window's save.
class SalesPaymentsTest : public DbTest {
protected:
    // Customers and a reserved number have to exist before the save. ASSERT_EQ is used because the
    // tests build on this order; a fatal failure in SetUp keeps the test body from running.
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三");
        partner("C2", "李四");
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-16";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.account = "现金";
        h.warehouse = "总店";
        h.total = 100;
        h.paid = 40;
        const Sales::LineRow l{{"商品编号", "P1"}, {"pinming", "可乐"}, {"shijia", 10}, {"shuliang", 10}, {"cangku", "总店"}};
        ASSERT_EQ(Sales::save(db(), h, {l}, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
    }
    // The account is 银行 where the stored order has 现金, so a payment row shows that its 付款方式 came
    // from here. The last two figures are the total and the paid amount.
    SalesPayments::Order order() const { return {number, "C1", "张三", "银行", 100, 40}; }
    Row headerRow() { return db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).first(); }
    int logs(const QString& text) { return db().scalar("select count(*) from 日志表 where 操作=:t", {{"t", text}}).toInt(); }
    QString number;
};

// Owed is 100 - 40 = 60, and only that amount settles. With 50 or 60.01 the ledger row is booked,
// but 已清款 and 已付金额 keep their old values.
TEST_F(SalesPaymentsTest, ThePaymentOwedSettlesTheOrderAnyOtherOnlyBooksIt) {
    struct Case {
        double amount;
        bool settles;
    } cases[] = {{60, true}, {50, false}, {60.01, false}};
    for (const Case& c : cases) {
        // Puts the order back to 40 paid and open, and the delete drops only payments added here,
        // recognised by 备注. The log is not cleared, so it holds three entries after the loop.
        db().exec("update 销售记录表 set 已清款=0, 已付金额=40 where 单号=:n", {{"n", number}});
        db().exec("delete from 客户余额明细账 where 备注='查看销售单付款'");
        const auto r = SalesPayments::add(db(), order(), c.amount, "店长", "门市部");
        EXPECT_EQ(r == SalesPayments::Added::PaymentAndSettled, c.settles) << c.amount;
        EXPECT_EQ(headerRow()["已清款"].toInt() != 0, c.settles) << c.amount;
        EXPECT_DOUBLE_EQ(headerRow()["已付金额"].toDouble(), c.settles ? 100 : 40) << c.amount;
    }
    EXPECT_EQ(logs("添加付款记录,销售单号:" + number), 3);
}

TEST_F(SalesPaymentsTest, APaymentIsALedgerRowOfTheOrderAndCountsInTheBalance) {
    // Four days after the order, so the payment date must come from the clock and not from the
    // order.
    Clock::setNow(QDateTime(QDate(2026, 3, 20), QTime(11, 0)));
    SalesPayments::add(db(), order(), 25, "店长", "门市部");
    const Row p = db().rows("select * from 客户余额明细账 where 备注='查看销售单付款'").first();
    EXPECT_EQ(p["单号"].toString(), number);
    EXPECT_EQ(p["销售单号"].toString(), number);
    EXPECT_DOUBLE_EQ(p["付款金额"].toDouble(), 25);
    EXPECT_EQ(p["付款日期"].toString(), "2026-03-20");
    EXPECT_EQ(p["付款方式"].toString(), "银行");
    EXPECT_EQ(p["操作员"].toString(), "店长");
    EXPECT_EQ(p["单位编号"].toString(), "C1");
    EXPECT_EQ(p["单位名称"].toString(), "张三");
    EXPECT_EQ(p["仓库"].toString(), "门市部");
    // Owed 60 after the order; 25 more received.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -35);
    // The panel lists both payments of the order, oldest first.
    const auto rows = SalesPayments::list(db(), "C1", number);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0]["付款金额"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(rows[1]["付款金额"].toDouble(), 25);
    EXPECT_EQ(rows[1]["类型"].toString(), "付款");
    EXPECT_EQ(rows[1]["日期"].toString(), "2026-03-20");
}

// Two rows that must stay out: a payment of C2, and a row with this order's number that is booked
// to C2. The list has to match customer and order together.
TEST_F(SalesPaymentsTest, ThePanelListsOnlyTheCustomersPaymentsOfTheOrder) {
    customerPayment("C2", "李四", 70);
    db().exec("insert into 客户余额明细账(单号,付款金额,单位编号,单位名称,销售单号) values(:n,15,'C2','李四',:n)", {{"n", number}});
    const auto rows = SalesPayments::list(db(), "C1", number);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0]["付款金额"].toDouble(), 40);
}

TEST_F(SalesPaymentsTest, ChangeAndDeleteTouchOnlyTheRowAndLeaveTheHeader) {
    SalesPayments::add(db(), order(), 60, "店长", "门市部");  // settles
    const auto rows = SalesPayments::list(db(), "C1", number);
    ASSERT_EQ(rows.size(), 2);
    // The row ids are taken while both payments are listed; change and remove address a row by its
    // id.
    const qint64 first = rows[0]["编号"].toLongLong(), second = rows[1]["编号"].toLongLong();
    SalesPayments::change(db(), first, 30, number, "店长");
    SalesPayments::remove(db(), second, number, "店长");
    const auto left = SalesPayments::list(db(), "C1", number);
    ASSERT_EQ(left.size(), 1);
    EXPECT_DOUBLE_EQ(left[0]["付款金额"].toDouble(), 30);
    // The rows now add up to 30, yet the header still says settled with 100 paid: it is not worked
    // out again from the ledger.
    EXPECT_NE(headerRow()["已清款"].toInt(), 0);
    EXPECT_DOUBLE_EQ(headerRow()["已付金额"].toDouble(), 100);
    EXPECT_EQ(logs("修改付款记录,销售单号:" + number), 1);
    EXPECT_EQ(logs("删除付款记录,进货单号:" + number), 1);
}

TEST(SalesPaymentsAmount, TypedTexts) {
    const struct {
        const char* typed;
        // Spaces around the number, a full-width ￥ and thousands commas are accepted, and so is a
        // minus sign. No value means the text is not a number: blank, written in Chinese numerals,
        // or with letters after the digits.
        std::optional<double> value;
    } cases[] = {{" 60 ", 60.0}, {"￥1,250.5", 1250.5}, {"-20", -20.0}, {"", std::nullopt}, {"六十", std::nullopt},
                 {"12a", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(SalesPayments::amount(QString::fromUtf8(c.typed)), c.value) << c.typed;
}

}  // namespace
