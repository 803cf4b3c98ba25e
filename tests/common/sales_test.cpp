/*
 * Checks the rule that decides whether an order is settled, then what Sales::save writes for a new
 * order. The rule is tried as a plain function on totals, payments and balances. The save tests
 * start from a number reserved in SetUp, add the partners they need, save, and read header, lines,
 * reminders and ledger back with SQL. Success, a refusal and an exception are told apart, because
 * a refused or failed save must leave no rows behind and a failed one must keep the number
 * reserved.
 */
#include <gtest/gtest.h>

#include "common/docnumber.h"
#include "common/partners.h"
#include "common/documents/sales.h"
#include "fixture.h"
#include "platform/clock.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Shop;

// The order of the rules matters where signs mix. A return is settled by its refund, so -80 with 0
// paid stays open although 0 is more than -80. Money held can cover an order alone, as 50 does for
// 30, or together with a payment, as 70 + 30 does for 100.
TEST(SalesSettled, RulesInOrder) {
    struct Case {
        const char* what;
        // A balance above 0 is money held for the customer, below 0 money he owes. A negative
        // total is a return and a negative payment a refund. With -50 owed, a return of -30 and 20
        // paid, 20 - 50 = -30 meets the total; with 10 paid, -40 falls short of it.
        double total, paid, balance;
        bool settled;
    } cases[] = {
        {"paid in full", 100, 100, 0, true},
        {"paid more", 100, 120, 0, true},
        {"partly paid", 100, 60, 0, false},
        {"return without refund", -80, 0, 0, false},
        {"return refunded in full", -80, -80, 0, true},
        {"return partly refunded", -80, -30, 0, false},
        {"prepaid covers the order (rule 3)", 30, 0, 50, true},
        {"prepaid and payment make the total (rule 4)", 100, 70, 30, true},
        {"prepaid too small", 100, 0, 50, false},
        // The credit would cover it, but money paid back out is no payment: rule 3 wants P >= 0.
        {"prepaid covers the order, money paid back (rule 3 does not apply)", 50, -10, 100, false},
        {"prepaid covers the order, nothing paid (rule 3, P = 0)", 50, 0, 100, true},
        {"owed, overpaid to the debt (rule 5)", 100, 150, -50, true},
        {"owed, paid the order only", 100, 100, -50, true},
        {"owed, paid less", 100, 80, -50, false},
        // Owing 50, a return of 30 and 20 paid clear the account: only rule 5 settles it.
        {"owed, a return and a payment make the total (rule 5)", -30, 20, -50, true},
        {"owed, a return and too small a payment", -30, 10, -50, false},
        {"amounts equal after rounding", 0.3, 0.1 + 0.2, 0, true},
    };
    // The label is printed on failure, since the line number is the same for every case. The sum
    // 0.1 + 0.2 in the last one is not bit for bit equal to 0.3 as a double.
    for (const Case& c : cases) EXPECT_EQ(Documents::settled(c.total, c.paid, c.balance), c.settled) << c.what;
}

// Adds no partner in SetUp, so each test decides who exists. Two tests depend on that: one counts
// 客户表 down to 0 rows, another expects the new code 0001 after a single row.
class SalesSaveTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        number = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
    }
    // Leaves balance and valid at their defaults; tests that need other values set them on the
    // returned header. An empty code means the customer was only typed by name.
    Sales::Header order(double total, double paid, const QString& name = "张三", const QString& code = "C1") {
        Sales::Header h;
        h.number = number;
        h.date = "2026-03-16";
        h.customerName = name;
        h.customerCode = code;
        h.warehouse = "总店";
        h.account = "现金";
        h.salesman = "小李";
        h.priceType = "零售价";
        h.total = total;
        h.paid = paid;
        return h;
    }
    // The total in order() is not derived from these lines, so a caller keeps the two in step by
    // hand: 3 and 2 pieces at 10 go with a total of 50.
    static Sales::LineRow line(const QString& code, double price, double qty, int days = 0) {
        return {{"商品编号", code}, {"pinming", "品" + code}, {"shijia", price}, {"shuliang", qty}, {"yuanjia", price},
                {"jinjia", 1}, {"zhekou", 1}, {"cangku", "总店"}, {"SHday", days}, {"bujifen", false}};
    }
    Sales::Context ctx() const { return {"小王", "零售价", 4, 0}; }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    QString number;
};

// Follows one part-paid order through the tables it touches. The first line has an after-sales
// period and the second has none. Of the 50, 20 is paid, so 已清款 stays 0 and true flags such as 有效
// are stored as -1.
TEST_F(SalesSaveTest, WritesHeaderLinesAfterSalesAndPaymentAndLowersStock) {
    partner("C1", "张三");
    catalogueProduct("P1", "可乐", 10, 6);
    openingStock("P1", "总店", 20);
    const auto out = Sales::save(db(), order(50, 20), {line("P1", 10, 3, 15), line("P1", 10, 2)}, ctx());
    EXPECT_EQ(out.result, Sales::Result::Saved);
    const Row h = db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).first();
    EXPECT_EQ(h["客户编号"].toString(), "C1");
    // The reservation is marked in this column, so a plain 0 shows that the number has turned into
    // a saved order.
    EXPECT_EQ(h["运费"].toDouble(), 0);
    EXPECT_EQ(h["已付金额"].toDouble(), 20);
    EXPECT_EQ(h["客户支付"].toDouble(), 20);
    EXPECT_EQ(h["备注"].toString(), "销售单");
    EXPECT_EQ(h["已清款"].toInt(), 0);
    EXPECT_EQ(h["有效"].toInt(), -1);
    EXPECT_EQ(h["时间"].toString(), "2026-03-16 09:30:00");
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 付款说明='销售单' and 有效=-1 and 时间='2026-03-16 09:30:00'"), 2);
    // The reminder lies 15 days after today, before the line it belongs to.
    const Row a = db().rows("select * from 售后记录表").first();
    EXPECT_EQ(a["服务日期"].toString(), "2026-03-31");
    EXPECT_EQ(a["服务内容"].toString(), "售后服务:品P1");
    EXPECT_EQ(a["提前提醒"].toInt(), 3);
    // The payment row: dated the order's day, timed a day after the save.
    const Row p = db().rows("select * from 客户余额明细账").first();
    EXPECT_EQ(p["付款金额"].toDouble(), 20);
    EXPECT_EQ(p["付款日期"].toString(), "2026-03-16");
    EXPECT_EQ(p["时间"].toString(), "2026-03-17 09:30:00");
    EXPECT_EQ(p["销售单号"].toString(), number);
    // 20 received less 50 of goods: below 0 the customer owes.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -30);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 50);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '新建销售单，单号：%'"), 1);
}

// Each field of the line has its own value, so a column written from the wrong field shows.
TEST_F(SalesSaveTest, EveryLineColumnComesFromItsOwnField) {
    partner("C1", "张三");
    // The prices all differ so that a swap cannot hide. 单价 is expected from yuanjia, 100, and not
    // from danjia, 80; 实价 comes from shijia, and 3 pieces at 85 make the total of 255. The flag
    // bujifen ends up in 特价 as -1.
    Sales::LineRow l{{"商品编号", "P7"},   {"pinming", "衬衫"},  {"guige", "大号"},     {"danwei", "件"},
                  {"tiaoma", "6907"},   {"yuanjia", 100},     {"danjia", 80},        {"shijia", 85},
                  {"pifajia", 90},      {"huiyuanjia", 88},   {"jinjia", 60},        {"zhekou", 0.85},
                  {"shuliang", 3},      {"cangku", "分店"},   {"pinpai", "红豆"},    {"beizhu", "赠品"},
                  {"Beizhu2", "加急"},  {"SPbeizhu", "纯棉"}, {"leibie", "服装"},    {"zjma", "cs"},
                  {"yanse", "蓝"},      {"chima", "XL"},      {"pici", "B7"},        {"fzdanwei", "箱"},
                  {"fzxishu", 12},      {"fandian", 2.5},     {"jinhuodanhao", "JH7"}, {"bujifen", true},
                  {"SHday", 0}};
    Sales::Header h = order(255, 0);
    h.warehouse = "总店";  // the line leaves 分店: its own warehouse, not the header's
    ASSERT_EQ(Sales::save(db(), h, {l}, ctx()).result, Sales::Result::Saved);
    const Row r = db().rows("select * from 销售记录明细表").first();
    const struct {
        const char* column;
        QVariant value;
    } expected[] = {
        {"单价", 100},       {"实价", 85},        {"批发价", 90},      {"会员价", 88},     {"进价", 60},
        {"折扣", 0.85},      {"数量", 3},         {"发货仓库", "分店"}, {"品名", "衬衫"},   {"规格", "大号"},
        {"单位", "件"},      {"条码", "6907"},    {"品牌", "红豆"},    {"备注", "赠品"},   {"备注行二", "加急"},
        {"商品备注", "纯棉"}, {"商品类别", "服装"}, {"助记码", "cs"},    {"颜色", "蓝"},     {"尺码", "XL"},
        {"批次", "B7"},      {"辅助单位", "箱"},  {"单位系数", 12},    {"返点", 2.5},      {"进货单号", "JH7"},
        {"特价", -1},        {"客户名", "张三"},  {"客户编号", "C1"},  {"销售员", "小李"}, {"录入员", "小王"},
        {"付款方式", "现金"}, {"短日期", "2026-03-16"},
    };
    // Compared as text, so whole numbers, fractions and strings go through one check whatever type
    // the database hands back.
    for (const auto& e : expected) EXPECT_EQ(r[e.column].toString(), e.value.toString()) << e.column;
}

// A line without colour, size or batch is stored as the new-product window and the purchase save
// store the variant, so the shop's stock of it stays one row.
TEST_F(SalesSaveTest, BlankVariantPartsAreWrittenAsTheyAre) {
    partner("C1", "张三");
    Sales::LineRow blank = line("P1", 10, 3);
    // The keys are set to empty strings on purpose, since line() leaves them out altogether.
    blank.insert("yanse", "");
    blank.insert("chima", "");
    blank.insert("pici", "");
    Sales::LineRow red = line("P2", 10, 1);
    red.insert("yanse", "红");
    red.insert("chima", "M");
    red.insert("pici", "B1");
    Sales::save(db(), order(40, 0), {blank, red}, ctx());
    const QList<Row> rows = db().rows("select 商品编号, 颜色, 尺码, 批次 from 销售记录明细表 order by 商品编号");
    ASSERT_EQ(rows.size(), 2);
    for (const char* c : {"颜色", "尺码", "批次"}) {
        EXPECT_TRUE(rows[0][c].toString().isEmpty()) << c << " [" << rows[0][c].toString().toStdString() << "]";
        // SQL does not treat NULL and an empty string as equal, so a NULL here would split one
        // variant into two when stock is matched or grouped.
        EXPECT_FALSE(rows[0][c].isNull()) << c;
    }
    EXPECT_EQ(rows[1]["颜色"].toString(), "红");
    EXPECT_EQ(rows[1]["尺码"].toString(), "M");
    EXPECT_EQ(rows[1]["批次"].toString(), "B1");
}

TEST_F(SalesSaveTest, AnOrderSavedAsNotValidHasNoValidLine) {
    partner("C1", "张三");
    // The lines must take the header's 0. An order that is not valid does not count in the
    // customer's balance, hence 0 below and not -30.
    Sales::Header h = order(30, 0);
    h.valid = false;
    Sales::save(db(), h, {line("P1", 10, 2), line("P2", 10, 1)}, ctx());
    EXPECT_EQ(db().scalar("select 有效 from 销售记录表").toInt(), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 有效 = 0"), 2);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 有效 <> 0"), 0);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), 0);
}

// Periods of 0, 30 and -5 days: only the one above 0 produces a reminder, so a negative period
// acts like none.
TEST_F(SalesSaveTest, ARemindersOnlyForLinesWithAnAfterSalesPeriod) {
    partner("C1", "张三");
    Sales::save(db(), order(60, 0), {line("P1", 10, 1), line("P2", 20, 1, 30), line("P3", 30, 1, -5)}, ctx());
    const QList<Row> r = db().rows("select 服务内容, 服务日期, 单号, 客户编号, 客户名称 from 售后记录表");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0]["服务内容"].toString(), "售后服务:品P2");
    EXPECT_EQ(r[0]["服务日期"].toString(), "2026-04-15");  // today 2026-03-16 + 30 days
    EXPECT_EQ(r[0]["单号"].toString(), number);
    EXPECT_EQ(r[0]["客户编号"].toString(), "C1");
    EXPECT_EQ(r[0]["客户名称"].toString(), "张三");
}

// The minus sign comes from the quantity, -1 at 25.5, and the refund goes into the ledger with its
// sign. Refunded in full, the return counts as settled, stored as -1.
TEST_F(SalesSaveTest, AReturnIsMarkedAndItsRefundIsNegative) {
    partner("C1", "张三");
    Sales::save(db(), order(-25.5, -25.5), {line("P1", 25.5, -1)}, ctx());
    EXPECT_EQ(db().scalar("select 备注 from 销售记录表").toString(), "销售退货");
    EXPECT_EQ(db().scalar("select 已清款 from 销售记录表").toInt(), -1);
    EXPECT_EQ(db().scalar("select 付款说明 from 销售记录明细表").toString(), "销售退货");
    EXPECT_EQ(db().scalar("select 付款金额 from 客户余额明细账").toDouble(), -25.5);
}

// Settled without a payment: the 50 held covers the 30. A payment of 0 must not leave an empty
// ledger row, and the header carries the same 50 as the partner's opening balance.
TEST_F(SalesSaveTest, NoPaymentNoPaymentRow) {
    partner("C1", "张三", "客户", 50);
    Sales::Header h = order(30, 0);
    h.balance = 50;
    Sales::save(db(), h, {line("P1", 30, 1)}, ctx());
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    EXPECT_EQ(db().scalar("select 已清款 from 销售记录表").toInt(), -1);
}

// When name and code agree, the code decides. A lookup by name alone could not tell C1 from C2.
TEST_F(SalesSaveTest, TheChosenCustomerStaysEvenWhenAnotherHasTheName) {
    partner("C1", "张三");
    partner("C2", "张三");
    Sales::save(db(), order(10, 0, "张三", "C2"), {line("P1", 10, 1)}, ctx());
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表").toString(), "C2");
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录明细表").toString(), "C2");
}

// Suppliers and customers share 客户表, so the lookup has to go by type as well. The supplier is
// added first, so taking the first row of that name would give S1.
TEST_F(SalesSaveTest, ATypedNameFindsACustomerNeverASupplier) {
    partner("S1", "大华", "供应商");
    partner("C9", "大华", "客户");
    EXPECT_EQ(Sales::customerCodeByName(db(), "大华"), "C9");
    const auto out = Sales::save(db(), order(10, 0, "大华", ""), {line("P1", 10, 1)}, ctx());
    EXPECT_EQ(out.customerCode, "C9");
    EXPECT_FALSE(out.customerCreated);
}

// A supplier of the same name does not count as the customer. The first save refuses and leaves
// the number reserved, which is why the second can use it again and create the customer, with the
// address taken from the header.
TEST_F(SalesSaveTest, AnUnknownNameIsCreatedOnlyWhenAsked) {
    partner("S1", "新店", "供应商");
    auto out = Sales::save(db(), order(10, 0, "新店", ""), {line("P1", 10, 1)}, ctx(), false);
    EXPECT_EQ(out.result, Sales::Result::NoCustomer);
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    Sales::Header h = order(10, 0, "新店", "");
    h.address = "东街";
    out = Sales::save(db(), h, {line("P1", 10, 1)}, ctx(), true);
    ASSERT_EQ(out.result, Sales::Result::Saved);
    EXPECT_TRUE(out.customerCreated);
    const Row c = db().rows("select * from 客户表 where 客户编号=:c", {{"c", out.customerCode}}).first();
    EXPECT_EQ(c["客户名称"].toString(), "新店");
    EXPECT_EQ(c["客户类型"].toString(), "客户");
    EXPECT_EQ(c["价格类型"].toString(), "零售价");
    EXPECT_EQ(c["客户地址"].toString(), "东街");
    EXPECT_EQ(c["助记码"].toString(), "xd");
    EXPECT_EQ(out.customerCode, "0001");  // one 客户表 row before it
}

TEST_F(SalesSaveTest, ANumberNoLongerReservedIsRefusedAndNothingIsWritten) {
    partner("C1", "张三");
    // Setting the freight to 0 is what turns a reserved number into a saved one, as if another
    // window had used it first.
    db().exec("update 销售记录表 set 运费=0 where 单号=:n", {{"n", number}});
    EXPECT_FALSE(Sales::numberReserved(db(), number));
    EXPECT_TRUE(Sales::numberSaved(db(), number));
    // Creation is allowed and a payment is given, so a customer or a ledger row would appear if
    // the number were checked too late.
    const auto out = Sales::save(db(), order(10, 10, "新人", ""), {line("P1", 10, 1)}, ctx(), true);
    EXPECT_EQ(out.result, Sales::Result::NumberTaken);
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='新人'"), 0);
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
}

// The customer is new, the first line wants a reminder and the second is refused by the database.
// New customer, lines, reminder and payment must therefore belong to one transaction, or the
// counts below would not all be 0.
TEST_F(SalesSaveTest, AFailureInTheMiddleWritesNothing) {
    Refusal::onInsert(db(), "no_bad", "销售记录明细表", "new.商品编号='BAD'", "bad line");
    EXPECT_THROW(Sales::save(db(), order(30, 30, "新人", ""), {line("P1", 10, 1, 30), line("BAD", 20, 1)}, ctx(), true),
                 DbError);
    EXPECT_EQ(count("select count(*) from 客户表"), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_EQ(count("select count(*) from 售后记录表"), 0);
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    EXPECT_TRUE(Sales::numberReserved(db(), number));  // still reserved: the window can save again
}

}  // namespace
