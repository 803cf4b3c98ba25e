/*
 * Checks the sales list against orders summed by hand: which orders a filter picks, the columns
 * computed for each, the statistics beside the list, the number format and the customer search.
 * Tests start from march() and change a field or two; numbers() and order() then run the same
 * SalesList::orders() query. The rows of that query are also what SalesList::totals() takes,
 * together with the dates of the period.
 */
#include <gtest/gtest.h>

#include "backoffice/sales/saleslist.h"
#include "fixture.h"
#include "shop.h"

namespace {

using namespace Shop;

// March 2026 of a small shop (hand-summed below):
//   XS001 03-05 总店 张三 小王 "送货"/"急", 2 off, 10 paid: 3 × 10 (cost 6), 1 × 5 (cost 4)
//         → 本次总额 33, 参考利润 12+1−2 = 11, 件数 4, 欠款 23
//   XS002 03-10 分店 李四 小李, settled, 20 paid: 2 × 10 (cost 7) → 20, profit 6, owed 0
//   XS003 03-12 总店 张三, no lines
//   XS004 02-20 总店 张三: 1 × 100 and a return −1 × 30 → 70
//   XS005 03-15 总店 王五, invalid: −2 × 10 (line invalid too) → −20
//   XS006 a reserved number (运费 empty): never listed
// Payments: 15 on XS001 (03-06), 20 on XS002 (02-01), 4 on XS001 booked under another name.
class SalesListTest : public DbTest {
protected:
    // The opening balances 50, −20 and 100 matter only to allOpening in the statistics test. The
    // orders differ in warehouse, salesman, settled state and validity, so that each filter has
    // something to find and something to leave out.
    void SetUp() override {
        DbTest::SetUp();
        partner("C1", "张三", "客户", 50);
        partner("C2", "李四", "会员", -20);
        partner("S1", "供货商甲", "供应商", 100);
        // Cost is given per unit, so a line's profit is its quantity times price less cost: 3 ×
        // (10 − 6) = 12 for XS001's first line.
        auto line = [](double qty, double price, double cost, const char* day) {
            return SaleLineRow{.qty = qty, .price = price, .cost = cost, .day = day};
        };
        sale(db(), {.number = "XS001", .date = "2026-03-05", .customerCode = "C1", .customerName = "张三", .salesman = "小王",
                    .discount = 2.0, .paid = 10.0, .note = "送货", .summary = "急"},
             {line(3, 10, 6, "2026-03-05"), line(1, 5, 4, "2026-03-05")});
        sale(db(), {.number = "XS002", .date = "2026-03-10", .customerCode = "C2", .customerName = "李四", .salesman = "小李",
                    .warehouse = "分店", .paid = 20.0, .settled = yes},
             {line(2, 10, 7, "2026-03-10")});
        sale(db(), {.number = "XS003", .date = "2026-03-12", .customerCode = "C1", .customerName = "张三"});
        sale(db(), {.number = "XS004", .date = "2026-02-20", .customerCode = "C1", .customerName = "张三"},
             {line(1, 100, 60, "2026-02-20"), line(-1, 30, 20, "2026-02-20")});
        // Invalid and negative at once: it stays off the normal list, yet its line still turns up
        // in the period's returns.
        sale(db(), {.number = "XS005", .date = "2026-03-15", .customerCode = "C9", .customerName = "王五", .valid = no},
             {line(-2, 10, 5, "2026-03-15")});
        // Dated in March and marked invalid too, so the empty 运费 is the one thing that keeps it
        // off the list when 有效 is unticked.
        sale(db(), {.number = "XS006", .date = "2026-03-16", .freight = QVariant(), .valid = no});
        payment("FK1", 15, "2026-03-06", "张三", "XS001");
        payment("FK2", 20, "2026-02-01", "李四", "XS002");
        // Belongs to XS001 by number but not by name, which separates a sum over the number (15 +
        // 4) from a sum over the customer's own rows (15).
        payment("FK3", 4, "2026-02-02", "张三(旧)", "XS001");
    }
    // The partner code is C1 on each row, even on 李四's, so in these tests payments are told apart
    // by name and order number, not by code.
    void payment(const char* number, double amount, const char* date, const char* name, const char* order) {
        db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,销售单号) values(:n,:a,:d,'C1',:c,:o)",
                  {{"n", number}, {"a", amount}, {"d", date}, {"c", name}, {"o", order}});
    }
    // The base filter. Both days are included. Left at their defaults, the other fields list valid
    // orders, whether settled or not.
    static SalesList::Filter march() {
        SalesList::Filter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        return f;
    }
    // Keeps the order in which the query returns the rows, so an expected list checks the sorting
    // as well.
    QStringList numbers(const SalesList::Filter& f) {
        QStringList out;
        for (const QVariantMap& r : SalesList::orders(db(), f)) out << r.value("单号").toString();
        return out;
    }
    // An order the filter leaves out gives an empty map, whose values read as null, 0 or an empty
    // text.
    QVariantMap order(const SalesList::Filter& f, const QString& number) {
        for (const QVariantMap& r : SalesList::orders(db(), f))
            if (r.value("单号") == number) return r;
        return {};
    }
};

TEST_F(SalesListTest, FiltersPickTheOrders) {
    struct Case {
        const char* what;
        std::function<void(SalesList::Filter&)> set;
        QStringList expected;
    } cases[] = {
        {"the month, valid", [](SalesList::Filter&) {}, {"XS001", "XS002", "XS003"}},
        {"有效 unticked: only the invalid", [](SalesList::Filter& f) { f.valid = false; }, {"XS005"}},
        {"未清款", [](SalesList::Filter& f) { f.cleared = "未清款"; }, {"XS001", "XS003"}},
        {"已清款", [](SalesList::Filter& f) { f.cleared = "已清款"; }, {"XS002"}},
        {"全部", [](SalesList::Filter& f) { f.cleared = "全部"; }, {"XS001", "XS002", "XS003"}},
        {"warehouse equal", [](SalesList::Filter& f) { f.warehouse = "分店"; }, {"XS002"}},
        {"warehouse not a part", [](SalesList::Filter& f) { f.warehouse = "店"; }, {}},
        {"salesman", [](SalesList::Filter& f) { f.salesman = "小王"; }, {"XS001"}},
        {"customer contains", [](SalesList::Filter& f) { f.customer = "三"; }, {"XS001", "XS003"}},
        {"note trimmed", [](SalesList::Filter& f) { f.note = " 送 "; }, {"XS001"}},
        {"summary", [](SalesList::Filter& f) { f.summary = "急"; }, {"XS001"}},
        {"number contains", [](SalesList::Filter& f) { f.number = "2"; }, {"XS002"}},
        {"a typed % is a plain character", [](SalesList::Filter& f) { f.customer = "%"; }, {}},
        {"the end day counts", [](SalesList::Filter& f) { f.from = f.to = QDate(2026, 3, 12); }, {"XS003"}},
        {"every date", [](SalesList::Filter& f) { f.from = QDate(2001, 1, 1); f.to = QDate(2079, 1, 1); },
         {"XS001", "XS002", "XS003", "XS004"}},
    };
    for (const Case& c : cases) {
        // A fresh filter for each case, so that one case's setting cannot narrow the next.
        SalesList::Filter f = march();
        c.set(f);
        EXPECT_EQ(numbers(f), c.expected) << c.what;
    }
}

// The discount comes off the order once, not once per line, in both the total and the profit.
TEST_F(SalesListTest, ComputedColumnsComeFromEveryLineAndTheHeader) {
    const QVariantMap a = order(march(), "XS001");
    EXPECT_DOUBLE_EQ(a.value("本次总额").toDouble(), 33);
    EXPECT_DOUBLE_EQ(a.value("参考利润").toDouble(), 11);
    EXPECT_DOUBLE_EQ(a.value("件数").toDouble(), 4);
    // The amount kept in the header. The payment rows of XS001 add up to 19, but they are used
    // only when paidFromPayments is set.
    EXPECT_DOUBLE_EQ(a.value("已付金额").toDouble(), 10);
    EXPECT_DOUBLE_EQ(a.value("欠款余额").toDouble(), 23);
    EXPECT_EQ(a.value("仓库").toString(), "总店");
    EXPECT_EQ(a.value("业务员").toString(), "小王");
    EXPECT_EQ(a.value("客户编号").toString(), "C1");
    // No lines: empty totals.
    const QVariantMap c = order(march(), "XS003");
    // Null and not 0, so an order without lines can be told from one whose lines cancel out. The
    // order itself is still listed.
    for (const char* col : {"本次总额", "参考利润", "件数", "欠款余额"}) EXPECT_TRUE(c.value(col).isNull()) << col;
    // An invalid order's invalid lines still make its total.
    SalesList::Filter invalid = march();
    invalid.valid = false;
    EXPECT_DOUBLE_EQ(order(invalid, "XS005").value("本次总额").toDouble(), -20);
}

// One number is summed in two ways: the list takes the payments by order number alone, the
// single-order function by number and customer name.
TEST_F(SalesListTest, PaidFromPaymentsSumsTheRowsOfTheNumber) {
    SalesList::Filter f = march();
    // Reaches back past February so that XS004, which has no payments, is listed too.
    f.from = QDate(2001, 1, 1);
    f.paidFromPayments = true;
    // Every row carrying the number, whatever its name: 15 + 4.
    EXPECT_DOUBLE_EQ(order(f, "XS001").value("已付金额").toDouble(), 19);
    // 33 − 19: what is owed follows the payment rows here and not the 10 in the header.
    EXPECT_DOUBLE_EQ(order(f, "XS001").value("欠款余额").toDouble(), 14);
    // No payment rows: 0 paid, all of it owed.
    EXPECT_DOUBLE_EQ(order(f, "XS004").value("已付金额").toDouble(), 0);
    EXPECT_DOUBLE_EQ(order(f, "XS004").value("欠款余额").toDouble(), 70);
    // The view counts the rows under the customer's name only.
    EXPECT_DOUBLE_EQ(SalesList::paidFromPayments(db(), "XS001", "张三"), 15);
    EXPECT_DOUBLE_EQ(SalesList::paidFromPayments(db(), "XS003", "张三"), 0);
}

// The period figures do not all come from the rows passed in: the returns include XS005, which the
// filter leaves out, so they are read by date from the database. The period's payments go by their
// own date, so FK2 and FK3 of February are not counted although their orders are from March.
TEST_F(SalesListTest, StatisticsOfThePeriodAndOfEverything) {
    const SalesList::Filter f = march();
    const SalesList::Totals t = SalesList::totals(db(), SalesList::orders(db(), f), f.from, f.to);
    EXPECT_EQ(t.periodCount, 3);
    EXPECT_DOUBLE_EQ(t.periodTotal, 53);     // 33 + 20 + nothing
    EXPECT_DOUBLE_EQ(t.periodDiscount, 2);
    EXPECT_DOUBLE_EQ(t.periodPaid, 15);      // FK1 only falls in March
    EXPECT_DOUBLE_EQ(t.periodReturns, -20);  // XS005's line, invalid as it is
    // XS001 to XS004; XS005 is invalid and XS006 is just a reserved number.
    EXPECT_EQ(t.allCount, 4);                // valid and saved
    EXPECT_DOUBLE_EQ(t.allDiscount, 2);
    EXPECT_DOUBLE_EQ(t.allTotal, 123);       // 35 + 20 + 100 − 30, less 2
    EXPECT_DOUBLE_EQ(t.allPaid, 39);
    // XS004's returned line. Unlike the period's figure, this one leaves out the invalid XS005.
    EXPECT_DOUBLE_EQ(t.allReturns, -30);
    // 张三's 50 and 李四's −20.
    EXPECT_DOUBLE_EQ(t.allOpening, 30);      // the supplier's 100 left out
}

// 0.1 + 0.2 is held slightly above 0.3 and must not show its tail. Seven digits must not turn into
// an exponent, and a negative zero loses its sign.
TEST_F(SalesListTest, FiguresAreShortDecimals) {
    EXPECT_EQ(SalesList::figure(0.1 + 0.2), "0.3");
    EXPECT_EQ(SalesList::figure(1234567), "1234567");
    EXPECT_EQ(SalesList::figure(-12.5), "-12.5");
    EXPECT_EQ(SalesList::figure(-0.0), "0");
}

// An empty text lists the customers and members and leaves out the supplier. A typed text is
// trimmed and looked for in the name or the code of any partner, so the supplier can be found as
// well.
TEST_F(SalesListTest, CustomerSearchListsCustomersOrFindsAnyPartner) {
    auto names = [&](const QString& text) {
        QStringList out;
        for (const QVariantMap& r : SalesList::customers(db(), text)) out << r.value("客户名称").toString();
        return out;
    };
    EXPECT_EQ(names(""), (QStringList{"张三", "李四"}));
    EXPECT_EQ(names(" 供货 "), (QStringList{"供货商甲"}));
    EXPECT_EQ(names("C2"), (QStringList{"李四"}));
}

}  // namespace
