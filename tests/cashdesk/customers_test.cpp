/*
 * Checks the till's customer handling against a real table, both through the CashCustomers
 * functions and through the windows built on them. The fixture lays down two customers and one
 * supplier, and the tests search them, choose one into the checkout panel, work out points and
 * balance, and add new ones. Expected codes and counts depend on exactly those three rows, so a
 * change to the fixture data reaches into nearly every test. Tests that go through a window log in
 * first.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "cash_fixture.h"
#include "cashdesk/customers.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/showprice.h"
#include "platform/clock.h"
#include "shop.h"

namespace {

class CustomersTest : public CashTest {
protected:
    // The rows are chosen to collide: 001 and the supplier 003 both have phones starting with 139,
    // and only 002 has an opening balance and a password.
    void SetUp() override {
        CashTest::SetUp();
        customer("001", "张三", "会员", "13900001111", "会员价", 0.9, 0, "");
        customer("002", "李四", "普通客户", "13800002222", "单价", 1, 100, "x");
        customer("003", "百货批发", "供应商", "13900003333", "单价", 1, 0, "");
        // The supplier type sits between the other two so that leaving it out of the type list can
        // be seen while the order of the rest is kept.
        db().exec("insert into 属性设置表(类别,下拉值) values('客户类型','普通客户'),('客户类型','供应商'),"
                  "('客户类型','会员')");
    }
    void customer(const char* code, const char* name, const char* type, const char* phone, const char* price,
                  double discount, double opening, const char* password) {
        Shop::partner(db(), {.code = code, .name = name, .kind = type, .priceType = price, .phone = phone,
                             .discount = discount, .password = password, .openingBalance = opening});
    }
    // Keeps the order of the rows, so comparisons with a list check the sorting as well as the
    // matches.
    static QStringList codes(const QList<Row>& rows) {
        QStringList l;
        for (const Row& r : rows) l << r.value("客户编号").toString();
        return l;
    }
};

}  // namespace

// Typed '_' and '%' are characters to find, not wildcards.
TEST_F(CustomersTest, TheSearchTakesTypedTextLiterally) {
    // The two names hold the wildcard characters themselves. As a wildcard, "5%" would match 004
    // by its name; taken literally it matches nothing.
    customer("004", "5_折会员", "会员", "13700004444", "会员价", 0.5, 0, "");
    customer("005", "满100%返", "会员", "13600005555", "会员价", 0.8, 0, "");
    const struct {
        const char* text;
        QStringList want;
    } cases[] = {
        {"_", {"004"}}, {"5_", {"004"}}, {"%", {"005"}}, {"0%", {"005"}}, {"5%", {}}, {"会员", {"004"}},
    };
    // The text 会员 finds only 004, whose name contains it; 001 and 005 merely have it as their
    // type, which the search does not look at.
    for (const auto& c : cases)
        EXPECT_EQ(codes(CashCustomers::search(db(), QString::fromUtf8(c.text))), c.want) << c.text;
    // Through the search window as the cashier types it.
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::TSelectKeHuForm& w = Cash::KehuForm();
    w.FormShow();
    w.FlatComboBox4->setEditText(QStringLiteral("_"));
    w.FlatButton7Click();
    EXPECT_EQ(w.DBGrideh1->rowCount(), 1);
}

TEST_F(CustomersTest, SearchModesNeverListSuppliers) {
    const struct {
        const char* text;
        QStringList want;
    } cases[] = {
        {"", {"001", "002"}},
        {"%", {}},  // as typed: no wildcard
        {"139", {"001"}},       // by phone; the supplier's phone matches too but is left out
        {" 002 ", {"002"}},     // by card number, blanks trimmed
        {"李", {"002"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(CashCustomers::search(db(), QString::fromUtf8(c.text))), c.want) << c.text;
    // Listing by type goes through a separate query, so the supplier has to be kept out here too:
    // 所有客户 gives two rows, not three.
    EXPECT_EQ(codes(CashCustomers::ofType(db(), "会员")), QStringList{"001"});
    EXPECT_EQ(codes(CashCustomers::ofType(db(), "所有客户")).size(), 2);
    EXPECT_EQ(CashCustomers::typeNodes(db()), (QStringList{"所有客户", "普通客户", "会员"}));
}

TEST_F(CustomersTest, EnterInTheCustomerBoxSearchesAndChoosingFillsThePanel) {
    ASSERT_TRUE(login("小王", "123"));
    Cash::Tform1& m = Cash::CheckoutForm();
    // Part of a phone number: only 002, with 13800002222, contains it, so the search window must
    // open with a single row.
    m.FlatEdit1->setText("13800");
    Cash::loadmember(m);
    Cash::TSelectKeHuForm& f = Cash::KehuForm();
    ASSERT_EQ(f.DBGrideh1->rowCount(), 1);
    EXPECT_EQ(f.DBGrideh1->item(0, 2)->text(), "李四");
    f.grab();
    // The choice is taken from the current row, so a cell has to be selected before the button's
    // handler runs.
    f.DBGrideh1->setCurrentCell(0, 0);
    f.SpeedButton1Click();
    EXPECT_EQ(m.FlatEdit1->text(), "002");
    EXPECT_EQ(m.Label12->text(), "李四");
    EXPECT_EQ(m.Label7->text(), "100");
    EXPECT_TRUE(msg->saw("该客户有预存余额，如果要从预存余额中扣除减少，结帐时，请把【客户支付】改为0，才会从预存余额扣除。"));
    Cash::TShowPrice& d = Cash::PriceForm();
    // Choosing also hands the password state and the stored digest to the payment window; the
    // digest must not show up in the panel's tooltip.
    EXPECT_EQ(d.passwordState, Checkout::PasswordState::HasPassword);
    EXPECT_EQ(d.customerDigest, "x");
    EXPECT_NE(m.Label7->toolTip(), "x");
    EXPECT_FALSE(f.isVisible());

    // Enter in an empty box does nothing.
    m.FlatEdit1->clear();
    // A marker text that must survive the call, showing that an empty box starts no search.
    f.FlatComboBox4->setEditText("unchanged");
    Cash::loadmember(m);
    EXPECT_EQ(f.FlatComboBox4->currentText(), "unchanged");
}

TEST_F(CustomersTest, PointsCountEachDocumentsDiscountOnce) {
    // One sale of 300 with a discount of 20, its lines in two remark groups.
    Shop::sale(db(), {.number = "XS1", .date = "2026-12-01", .customerCode = "001", .customerName = "张三", .discount = 20},
               {{.code = "P1", .remark = "a", .qty = 2, .price = 100}, {.code = "P1", .remark = "b", .qty = 1, .price = 100}});
    // Taking the discount off once per remark group would give (300 - 40) × 0.5 = 130 instead of
    // 140. The balance is what the customer owes: opening 0 less the 280 of the sale.
    const CashCustomers::Standing s = CashCustomers::standing(db(), "001", 0.5);
    EXPECT_DOUBLE_EQ(s.points, 140);  // (300 - 20) × 0.5
    EXPECT_DOUBLE_EQ(s.balance, -280);
    EXPECT_DOUBLE_EQ(CashCustomers::standing(db(), "nobody", 1).points, 0);
}

// Each step mends only the field just complained about, so the sequence also pins the order of the
// checks: empty code, empty name, blank discount, then code already taken, then name already
// taken.
TEST_F(CustomersTest, NewCustomerChecks) {
    const QDate today = Clock::today();
    CashCustomers::NewCustomer c;
    c.discount = "1";
    EXPECT_EQ(CashCustomers::save(db(), c, "小王", today).error, "客户编号不能为空。");
    // This code is already taken, but the missing name and then the blank discount are reported
    // before the duplicate is.
    c.code = "003";
    EXPECT_EQ(CashCustomers::save(db(), c, "小王", today).error, "客户名称不能为空。");
    c.name = "王五";
    c.discount = " ";
    EXPECT_EQ(CashCustomers::save(db(), c, "小王", today).error, "会员折扣不能为空。");
    c.discount = "1";
    EXPECT_EQ(CashCustomers::save(db(), c, "小王", today).error, "该客户编号已经存在，请更改。");  // a supplier's
    c.code = "004";
    // The code is free now, so the supplier's name alone causes the refusal: names must be unique
    // across customers and suppliers alike.
    c.name = "百货批发";
    EXPECT_EQ(CashCustomers::save(db(), c, "小王", today).error, "该客户名称已经存在，请更改。");
    c.name = "王五";
    // A birthday equal to the date passed in counts as not entered and is stored as null.
    c.birthday = today;
    EXPECT_TRUE(CashCustomers::save(db(), c, "小王", today).error.isEmpty());
    EXPECT_TRUE(db().scalar("select 客户生日 from 客户表 where 客户编号='004'").isNull());
    // One log row after five refusals and one success: a refused customer leaves no entry.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='收银台新增客户'").toInt(), 1);
    c.code = "005";
    c.name = "赵六";
    // One day earlier is already a real birthday and is stored.
    c.birthday = today.addDays(-1);
    EXPECT_TRUE(CashCustomers::save(db(), c, "小王", today).error.isEmpty());
    EXPECT_TRUE(db().scalar("select 客户生日 from 客户表 where 客户编号='005'").toString().startsWith(
        today.addDays(-1).toString("yyyy-MM-dd")));
}

TEST_F(CustomersTest, NewCustomerWindowSavesTwiceInOneShowing) {
    ASSERT_TRUE(login("小王", "123"));
    Cash::TQRV_KehuADD& w = Cash::KehuAddForm();
    w.show();
    w.grab();
    // The window proposes the next code after 003, the highest in the fixture, even though that
    // one belongs to a supplier.
    EXPECT_EQ(w.FlatEdit1->text(), "004");
    EXPECT_EQ(w.FlatComboBox8->currentText(), "普通客户");
    w.FlatEdit6->setText("客户");
    // setText sends no key event, so the handler that builds the mnemonic is called by hand.
    w.FlatEdit6KeyUp();
    EXPECT_EQ(w.mnemonic->text(), "kh");
    w.FlatEdit6->setText("王楠");  // the cash desk's shorter list: the back office would give wn
    w.FlatEdit6KeyUp();
    // A character outside the list stays in the mnemonic as it is.
    EXPECT_EQ(w.mnemonic->text(), "w楠");
    w.FlatEdit6->setText("客户");
    w.FlatEdit6KeyUp();
    w.FlatComboBox8->setEditText("会员");
    // Leaving the type box sets the matching price type, which the saved row must then carry.
    w.FlatComboBox8Exit();
    EXPECT_EQ(w.FlatComboBox7->currentText(), "会员价");
    w.FlatButton6Click();
    EXPECT_TRUE(msg->saw("操作成功！"));
    EXPECT_EQ(db().scalar("select 价格类型 from 客户表 where 客户编号='004'").toString(), "会员价");
    // The next code is proposed right after saving, without the window being shown again; a second
    // save with the old code would be refused as a duplicate.
    EXPECT_EQ(w.FlatEdit1->text(), "005");
    w.FlatEdit6->setText("第二位");
    w.FlatButton6Click();
    EXPECT_EQ(db().scalar("select 客户名称 from 客户表 where 客户编号='005'").toString(), "第二位");
}
