/*
 * Exercises a stored purchase order after its entry: loading it, saving it again, handling its
 * payments and copying it to other documents. SetUp writes one order through the entry window's
 * own save and keeps its number, and the tests read it back with stored(), alter the copy and pass
 * it to resave. The outcome is then read from the tables themselves: order header, lines, supplier
 * payments, product prices and log. A second supplier and a separate settlement payment show which
 * rows a re-save may touch and which it has to leave alone.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "common/docnumber.h"
#include "common/partners.h"
#include "purchasing_fixture.h"
#include "refusewrite.h"

using namespace Purchase;

namespace {

// A stored order made by the entry window's own save: 3 可乐 at 2.5 and 2 T恤 红/M at 20, 5 off,
// paid 20 (7.5 + 40 − 5 = 42.5, owed 22.5), for 宏达批发 (G01).
class PurchaseViewTest : public PurchasingTest {
protected:
    // Both suppliers are created before the order; G02 is unused here and serves the tests that
    // move the order to another supplier.
    void SetUp() override {
        PurchasingTest::SetUp();
        Shop::partner("G01", "宏达批发", "供应商");
        Shop::partner("G02", "新华贸易", "供应商");
        Header h;
        DocNumberUser u;
        u.currentUser = "小王";
        // The generated number goes into the header and into the member, since the tests find the
        // order's rows by it.
        h.number = number = *Makenewdanhao(db(), "采购明细表", QDate(2026, 3, 5), "运费", "日期", u);
        h.date = "2026-03-05";
        h.supplierName = "宏达批发";
        h.supplierCode = "G01";
        h.balanceText = "0";
        h.address = "东街1号";
        h.phone = "13900000001";
        h.contact = "老李";
        h.warehouse = "总仓";
        h.account = "现金";
        h.handler = "小王";
        h.note = "急用";
        h.summary = "三月";
        h.freight = 4;
        h.freightText = "4";
        h.discount = 5;
        h.paid = 20;
        // The total is given ready made, as is its text; both have to agree with the lines,
        // freight aside: 7.5 + 40 − 5.
        h.total = 42.5;
        h.totalText = "42.5";
        SaveContext c;
        c.user = "小王";
        c.department = "总仓";
        c.retailCaption = "零售价";
        c.keepsPrices = false;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // order that was not stored.
        ASSERT_EQ(save(db(), h, {line("P001", 3, 2.5, 3.2), line("P002", 2, 20, 48, "红", "M", "2000000000011")}, c, false)
                      .status,
                  SaveStatus::Saved);
        // A settlement payment of the supplier that names this order but carries its own number.
        db().exec("insert into 供应商余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称,进货单号) "
                  "values('FK9',7,'2026-03-06','银行','G01','宏达批发',:n)",
                  {{"n", number}});
    }
    // Builds a grid row with the field names save and resave read. The cost fills both shijia and
    // jinjia, and the wholesale and member prices are derived from the retail price: 48 gives 47.9
    // and 47.8.
    static QVariantMap line(const QString& code, double qty, double cost, double retail, const QString& colour = {},
                            const QString& size = {}, const QString& barcode = {}) {
        return {{"商品编号", code}, {"pinming", "品" + code}, {"shuliang", qty},   {"shijia", cost},
                {"jinjia", cost},  {"danjia", retail},      {"pifajia", retail - 0.1}, {"huiyuanjia", retail - 0.2},
                {"fzxishu", 0},    {"tiaoma", barcode},     {"yanse", colour},   {"chima", size},
                {"pici", ""}};
    }
    // User and department differ from those of the first save, so values written by a re-save can
    // be told from the stored ones. pricesEdited says whether the product prices may be changed.
    ResaveContext context(bool pricesEdited = false) {
        ResaveContext c;
        c.user = "小张";
        c.department = "分店";
        c.pricesEdited = pricesEdited;
        return c;
    }
    // Reads the order anew on each call. If it can't be loaded the failure is recorded and an
    // empty order returned, so the caller doesn't dereference an empty optional. paidFromPayments
    // takes the paid amount from the payment rows instead of the header.
    StoredOrder stored(bool paidFromPayments = false) {
        auto o = load(db(), number, paidFromPayments);
        EXPECT_TRUE(o.has_value());
        return o.value_or(StoredOrder{});
    }
    QString number;
};

// Save and load have to agree field by field, including those that live on the lines, such as
// warehouse, colour and wholesale price.
TEST_F(PurchaseViewTest, LoadsWhatTheSaveStored) {
    const StoredOrder o = stored();
    const Header& h = o.header;
    EXPECT_EQ(h.number, number);
    EXPECT_EQ(h.date, "2026-03-05");
    EXPECT_EQ(h.supplierCode, "G01");
    EXPECT_EQ(h.supplierName, "宏达批发");
    EXPECT_EQ(h.address, "东街1号");
    EXPECT_EQ(h.phone, "13900000001");
    EXPECT_EQ(h.contact, "老李");
    EXPECT_EQ(h.note, "急用");
    EXPECT_EQ(h.summary, "三月");
    EXPECT_DOUBLE_EQ(h.freight, 4);
    EXPECT_DOUBLE_EQ(h.discount, 5);
    EXPECT_DOUBLE_EQ(h.paid, 20);
    EXPECT_DOUBLE_EQ(h.total, 42.5);
    EXPECT_EQ(o.operatorName, "小王");
    ASSERT_EQ(o.lines.size(), 2);
    EXPECT_EQ(o.lines[0].value("商品编号").toString(), "P001");
    EXPECT_EQ(o.lines[1].value("yanse").toString(), "红");
    EXPECT_EQ(o.lines[1].value("cangku").toString(), "总仓");
    EXPECT_DOUBLE_EQ(o.lines[1].value("pifajia").toDouble(), 47.9);
    // The payments made with it (20) and the settlement row naming it (7).
    EXPECT_DOUBLE_EQ(stored(true).header.paid, 27);
    // An unknown number gives an empty optional, not an order with blank fields.
    EXPECT_FALSE(load(db(), "JH-none", false).has_value());
}

// Changes supplier, amounts and lines in one go: one line altered, one removed, one added and one
// left blank as in an unused grid row. Afterwards the tables must hold the new order alone, under
// its old number.
TEST_F(PurchaseViewTest, ResaveReplacesTheOrderAndRepointsItsOwnPayments) {
    StoredOrder o = stored();
    Header h = o.header;
    h.supplierCode = "G02";
    h.supplierName = "新华贸易";
    h.paid = 10;
    h.discount = 2.5;
    o.lines[0]["shuliang"] = 4;                           // 4 × 2.5 = 10
    o.lines.removeAt(1);                                  // T恤 dropped
    o.lines << line("P002", 1, 20, 48, "蓝", "XL", "");   // a variant new to the product
    o.lines << QVariantMap{{"商品编号", ""}, {"shuliang", QVariant()}};  // an empty grid row
    // 4 × 2.5 for 可乐 and 1 × 20 for the new variant make 30, less the new discount of 2.5.
    h.total = 30 - 2.5;
    h.totalText = "27.5";
    const ResaveResult r = resave(db(), h, o.lines, context());
    ASSERT_EQ(r.status, ResaveStatus::Saved);
    // 10 paid against 27.5 leaves the order open.
    EXPECT_FALSE(r.settled);

    const Row head = db().rows("select * from 采购明细表 where 单号=:n", {{"n", number}}).first();
    EXPECT_EQ(head.value("商号").toString(), "G02");
    EXPECT_DOUBLE_EQ(head.value("已付金额").toDouble(), 10);
    EXPECT_DOUBLE_EQ(head.value("优惠金额").toDouble(), 2.5);
    EXPECT_EQ(head.value("付款账户").toString(), "现金");  // not changed
    const auto lines = db().rows("select 商品编号,数量,颜色,尺码,商号,商名,有效,录入员 from 采购明细记录表 "
                                 "where 单号=:n order by 编号", {{"n", number}});
    // Two rows prove three things at once: the old lines were replaced, not added to, the removed
    // one is gone, and the blank row was skipped instead of being stored or refused.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].value("数量").toDouble(), 4);
    EXPECT_EQ(lines[1].value("尺码").toString(), "XL");
    EXPECT_EQ(lines[1].value("商名").toString(), "新华贸易");
    EXPECT_EQ(lines[1].value("有效").toInt(), -1);
    // The re-saving user is recorded on the line, not 小王 who first entered the order.
    EXPECT_EQ(lines[1].value("录入员").toString(), "小张");
    // A colour and size the product didn't have yet is registered with zero opening stock. Its
    // warehouse is the department from the context, 分店, although the order itself belongs to 总仓.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='P002' and 颜色='蓝' and 尺码='XL' "
                    "and 期初数量=0 and 期初仓库='分店'"), 1);
    // The order's own payment follows; the settlement row keeps its supplier.
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 单号=:n", {{"n", number}}).toString(), "G02");
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 单号='FK9'").toString(), "G01");
    EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", "修改进货单，单号：" + number}}), 1);
    // Stock of the dropped T恤 variant is gone with its line.
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n and 颜色='红'", {{"n", number}}), 0);
}

// A blank total, a blank freight or a quantity without a product must stop the re-save before any
// write. Text of spaces counts as blank. The third case differs from the empty grid row accepted
// above in that its quantity, 2, is still filled in.
TEST_F(PurchaseViewTest, ResaveRefusesBeforeWriting) {
    const StoredOrder o = stored();
    struct Case {
        const char* name;
        std::function<void(Header&, QList<QVariantMap>&)> change;
        QString message;
    } cases[] = {
        {"empty total", [](Header& h, QList<QVariantMap>&) { h.totalText = " "; }, "实收总额不能为空!"},
        {"empty freight", [](Header& h, QList<QVariantMap>&) { h.freightText = ""; }, "运费不能为空!"},
        {"a quantity without a product",
         [](Header&, QList<QVariantMap>& l) { l[1]["商品编号"] = " "; },
         "提醒：商品编号不能为空，请填上商品编号。"},
    };
    for (const Case& c : cases) {
        // Each case works on fresh copies, so one case's defect doesn't carry over into the next.
        Header h = o.header;
        QList<QVariantMap> lines = o.lines;
        // The new supplier name acts as a marker: if the header were written before the refusal,
        // the count of 新华贸易 below would no longer be 0.
        h.supplierName = "新华贸易";
        c.change(h, lines);
        const ResaveResult r = resave(db(), h, lines, context());
        EXPECT_EQ(r.status, ResaveStatus::Refused) << c.name;
        EXPECT_EQ(r.refusal, c.message) << c.name;
        EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n", {{"n", number}}), 2) << c.name;
        EXPECT_EQ(count("select count(*) from 采购明细表 where 商名='新华贸易'"), 0) << c.name;
    }
}

// A re-save touches several tables, so an error in one of them must undo the work in all. The test
// breaks one insert and then looks at lines, header, payment, price and log in turn.
TEST_F(PurchaseViewTest, AFailurePartWayLeavesTheStoredOrderAsItWas) {
    // Only a line of P003 is refused. It is appended behind the two stored lines, so those are
    // ahead of it in the list when the insert fails.
    RefuseWrite::make(db(), "refuse", "BEFORE INSERT", "采购明细记录表", "new.商品编号='P003'");
    StoredOrder o = stored();
    Header h = o.header;
    h.supplierCode = "G02";
    h.supplierName = "新华贸易";
    o.lines << line("P003", 1, 2.5, 3.5);
    // The database error has to reach the caller; it isn't turned into a refused status.
    EXPECT_THROW(resave(db(), h, o.lines, context(true)), DbError);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n", {{"n", number}}), 2);
    EXPECT_EQ(db().scalar("select 商号 from 采购明细表 where 单号=:n", {{"n", number}}).toString(), "G01");
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 单号=:n", {{"n", number}}).toString(), "G01");
    // 3.2 is the retail price given for P001 in SetUp.
    EXPECT_DOUBLE_EQ(db().scalar("select 单价 from 商品表 where 商品编号='P001'").toDouble(), 3.2);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '修改进货单%'"), 0);
}

// Product prices follow a re-save on two conditions: the prices were edited, and no later purchase
// of that product exists. Three re-saves of the same altered order try them: not edited, edited
// but outdated, edited and newest.
TEST_F(PurchaseViewTest, PricesChangeOnlyWhenEditedAndNewest) {
    StoredOrder o = stored();
    o.lines[0]["danjia"] = 9.9;
    o.lines[0]["shijia"] = 2.6;
    // Not edited: the product keeps its prices.
    ASSERT_EQ(resave(db(), o.header, o.lines, context(false)).status, ResaveStatus::Saved);
    EXPECT_DOUBLE_EQ(db().scalar("select 单价 from 商品表 where 商品编号='P001'").toDouble(), 3.2);
    // Edited, and a later purchase of 可乐 exists: still kept.
    db().exec("insert into 采购明细记录表(单号,商品编号,实价,数量,有效,短日期) values('JH-later','P001',2,1,-1,'2026-04-01')");
    ASSERT_EQ(resave(db(), o.header, o.lines, context(true)).status, ResaveStatus::Saved);
    EXPECT_DOUBLE_EQ(db().scalar("select 单价 from 商品表 where 商品编号='P001'").toDouble(), 3.2);
    // Edited and this order is the newest: the prices follow.
    db().exec("delete from 采购明细记录表 where 单号='JH-later'");
    // An earlier purchase doesn't stand in the way: the dates are compared, not the mere presence
    // of another order.
    db().exec("insert into 采购明细记录表(单号,商品编号,实价,数量,有效,短日期) values('JH-older','P001',2,1,-1,'2026-02-01')");
    ASSERT_EQ(resave(db(), o.header, o.lines, context(true)).status, ResaveStatus::Saved);
    EXPECT_DOUBLE_EQ(db().scalar("select 单价 from 商品表 where 商品编号='P001'").toDouble(), 9.9);
    // The cost price comes from the line's shijia, the only cost field changed here.
    EXPECT_DOUBLE_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 2.6);
}

// 已清款 of a re-save, by the one rule, with B the balance before this order.
TEST_F(PurchaseViewTest, SettledByTheOneRule) {
    struct Case {
        const char* name;
        double total, paid;
        double opening;  // the supplier's 期初余额 (the balance before this order)
        bool settled;
    } cases[] = {
        {"paid in full", 37.5, 37.5, 0, true},
        {"paid less", 37.5, 20, 0, false},
        {"paid more", 37.5, 40, 0, true},
        {"a return paid 0 is not settled", -37.5, 0, 0, false},
        {"a return refunded in full", -37.5, -37.5, 0, true},
        {"credit held with the supplier covers it", 37.5, 0, 50, true},
        {"credit and payment together make the total", 37.5, 17.5, 20, true},
        // The order's own payment of 20 is no credit held before it: 17.5 + 20 makes the total.
        {"the order's own payment is not counted twice", 37.5, 20, 17.5, true},
    };
    // The settlement payment of 7 is for the same supplier; without it the opening balance set in
    // each case is the whole balance before the order.
    db().exec("delete from 供应商余额明细账 where 单号='FK9'");
    StoredOrder o = stored();
    for (const Case& c : cases) {
        // A positive opening balance is credit held with the supplier, as the case with 50 and no
        // payment shows.
        db().exec("update 客户表 set 期初余额=:b where 客户编号='G01'", {{"b", c.opening}});
        Header h = o.header;
        QList<QVariantMap> lines = o.lines;
        // The quantities turn negative along with the total, so the lines also describe a return.
        // They are copies, and the next case starts from the positive ones again.
        if (c.total < 0)
            for (auto& l : lines) l["shuliang"] = -l.value("shuliang").toDouble();
        h.total = c.total;
        h.paid = c.paid;
        const ResaveResult r = resave(db(), h, lines, context());
        ASSERT_EQ(r.status, ResaveStatus::Saved) << c.name;
        EXPECT_EQ(r.settled, c.settled) << c.name;
        // The flag is stored as -1 for settled and 0 for open, and it must agree with the result
        // handed back to the caller.
        EXPECT_EQ(db().scalar("select 已清款 from 采购明细表 where 单号=:n", {{"n", number}}).toInt(), c.settled ? -1 : 0)
            << c.name;
    }
}

// Follows one refund through adding, changing and deleting. The supplier's balance moves with it,
// while the amount stored in the order header does not.
TEST_F(PurchaseViewTest, PaymentsOfTheOrder) {
    const double before = PartnerBalance::supplier(db(), "G01");
    // A negative amount is money coming back from the supplier, so the balance drops by 3.5.
    addPayment(db(), {number, "G01", "宏达批发", "银行", "小张", "分店", -3.5, QDate(2026, 3, 8)});
    auto rows = payments(db(), number, "宏达批发");
    ASSERT_EQ(rows.size(), 3);  // with the order, the settlement row naming it, this refund
    const Row& added = rows.last();
    EXPECT_DOUBLE_EQ(added.value("付款金额").toDouble(), -3.5);
    EXPECT_EQ(added.value("备注").toString(), "查看进货单付款");
    EXPECT_EQ(added.value("单号").toString(), number);
    EXPECT_EQ(added.value("日期").toString().left(10), "2026-03-08");
    EXPECT_EQ(added.value("付款方式").toString(), "银行");
    EXPECT_EQ(added.value("操作员").toString(), "小张");
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "G01"), before - 3.5);
    // The header's paid amount stays until a re-save.
    EXPECT_DOUBLE_EQ(db().scalar("select 已付金额 from 采购明细表 where 单号=:n", {{"n", number}}).toDouble(), 20);

    // The row's own id is needed from here on, because the order's first payment carries the same
    // 单号 as the added one.
    const qint64 id = added.value("编号").toLongLong();
    changePayment(db(), id, 6, number, "小张");
    // The change replaces the amount, it doesn't add to it: −3.5 becomes 6, and the sum is 33.
    EXPECT_DOUBLE_EQ(paymentSum(db(), number, "宏达批发"), 20 + 7 + 6);
    deletePayment(db(), id, number, "小张");
    EXPECT_EQ(payments(db(), number, "宏达批发").size(), 2);
    // Each of the three actions leaves exactly one log entry ending in the order number.
    for (const char* t : {"添加付款记录,进货单号:", "修改付款记录,进货单号:", "删除付款记录,进货单号:"})
        EXPECT_EQ(count("select count(*) from 日志表 where 操作=:t", {{"t", QString::fromUtf8(t) + number}}), 1) << t;
    // Another supplier name: not this order's payments.
    EXPECT_TRUE(payments(db(), number, "新华贸易").isEmpty());
}

// Covers the three ways to reuse a stored order: as a return, as a new purchase and as a sale. The
// return is also opened in the real entry window, to see that the copied values arrive in its
// controls.
TEST_F(PurchaseViewTest, ReturnAndCopyFillTheEntryWindow) {
    StoredOrder o = stored();
    o.lines[1]["shuliang"] = -2;  // a line already returned stays negative in a return
    // A return takes the negative of the quantity's size, not the flipped sign: 3 becomes −3 and
    // −2 stays −2. Flipping would turn the returned line back into a purchase.
    const QVariantMap ret = entryCopy(o, CopyKind::Return);
    EXPECT_DOUBLE_EQ(ret.value("paid").toDouble(), 0);  // nothing paid back before the return is saved
    QList<double> quantities;
    for (const QVariant& l : ret.value("lines").toList()) quantities << l.toMap().value("shuliang").toDouble();
    EXPECT_EQ(quantities, (QList<double>{-3, -2}));
    const QVariantMap copy = entryCopy(o, CopyKind::Purchase);
    // A purchase copy proposes the full total of 42.5 as paid, not the 20 paid on the original.
    EXPECT_DOUBLE_EQ(copy.value("paid").toDouble(), 42.5);
    quantities.clear();
    for (const QVariant& l : copy.value("lines").toList()) quantities << l.toMap().value("shuliang").toDouble();
    EXPECT_EQ(quantities, (QList<double>{3, -2}));

    // The registry can open the window only under a registered name, so this has to come before
    // open.
    registerPurchasingWindows();
    ASSERT_TRUE(WindowRegistry::open("TJinHuoDan", ret));
    TJinHuoDan& w = JinHuoDan();
    w.grab();
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shuliang").toDouble(), -3);
    EXPECT_EQ(w.MemTableEh1->value(1, "yanse").toString(), "红");
    EXPECT_EQ(w.MemTableEh1->value(1, "gybianhao").toString(), "G01");
    EXPECT_EQ(w.FlatComboBox1->text(), "宏达批发");
    EXPECT_EQ(w.FlatComboBox3, "G01");  // the supplier taken from the register
    EXPECT_EQ(w.DBNumberEditEh1->text(), "0");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "4");
    EXPECT_EQ(w.FlatComboBox4->currentText(), "急用");
    EXPECT_EQ(w.edit1->currentText(), "三月");

    // 转销售: cost from the purchase price, sale price from the retail price.
    const QList<QVariantMap> sales = salesCopyLines(o);
    ASSERT_EQ(sales.size(), 2);
    EXPECT_DOUBLE_EQ(sales[0].value("jinjia").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(sales[0].value("shijia").toDouble(), 3.2);
    EXPECT_DOUBLE_EQ(sales[0].value("yuanjia").toDouble(), 3.2);
    EXPECT_EQ(sales[0].value("cangku").toString(), "总仓");
    EXPECT_DOUBLE_EQ(sales[1].value("shuliang").toDouble(), -2);
}

}  // namespace
