/*
 * Drives the window that adds a business partner through its own widgets and click handlers, then
 * checks the boxes, the last message shown and the rows in 客户表. Most tests open it through the
 * window registry, while the permission test goes in through the partner register's add button.
 * The cases depend on state that the fixture holds: the database, the recorded messages and the
 * rights string on Form1. Saving has two endings, tested apart: the window normally stays open
 * with the next code, but closes when a sales order on screen takes the new partner.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/sales/register_sales.h"
#include "backoffice/sales/sales_dan.h"
#include "partners_fixture.h"
#include "platform/clock.h"

namespace {

using namespace Shop;

class KehuAddTest : public PartnersWindowTest {
protected:
    // The starting kind travels as a property named after the combo box it fills; an empty kind
    // sends an empty map, so the window picks its own. The check is EXPECT, not ASSERT, because
    // gtest's ASSERT macros can't be used in a function that returns a value.
    TKehu_ADD& open(const QString& kind = {}) {
        EXPECT_TRUE(WindowRegistry::open("TKehu_ADD", kind.isEmpty() ? QVariantMap{} : QVariantMap{{"FlatComboBox8", kind}}));
        return Kehu_ADD();
    }
};

TEST_F(KehuAddTest, ShowProposesTheNextCodeAndTheDefaults) {
    // With 0000 taken, the proposal must be 0001. An empty register starts at 0000, as the save
    // test below shows.
    partner("0000", "已有");
    TKehu_ADD& d = open("客户");
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.grab().isNull());
    EXPECT_EQ(d.FlatEdit3->text(), "0001");
    EXPECT_EQ(d.DBNumberEditEh2->text(), "0.95");
    EXPECT_EQ(d.FlatComboBox8->currentText(), "客户");
    EXPECT_EQ(d.FlatComboBox7->currentText(), "零售价");
    EXPECT_EQ(d.RzDateTimeEdit1->date(), Clock::today());
    EXPECT_EQ(d.FlatComboBox9->currentText(), "小王");
}

TEST_F(KehuAddTest, FromThePurchaseOrderTheKindIsSupplierAndThePriceStaysRetail) {
    TKehu_ADD& d = open("供应商");
    EXPECT_EQ(d.FlatComboBox8->currentText(), "供应商");
    EXPECT_EQ(d.FlatComboBox7->currentText(), "零售价");
}

TEST_F(KehuAddTest, SaveRefusesWithTheSystemsMessagesAndKeepsTheBoxes) {
    partner("0007", "老客户");
    // Each entry spoils one field of a form that is otherwise fit to save, so the message names
    // that field alone.
    struct Case {
        const char* what;
        std::function<void(TKehu_ADD&)> set;
        const char* message;
    } cases[] = {
        {"code", [](TKehu_ADD& d) { d.FlatEdit3->setText(" "); }, "客户编号不能为空。"},
        {"name", [](TKehu_ADD& d) { d.FlatEdit6->clear(); }, "客户名称不能为空。"},
        {"discount", [](TKehu_ADD& d) { d.DBNumberEditEh2->clear(); }, "会员折扣不能为空。"},
        {"price type", [](TKehu_ADD& d) { d.FlatComboBox7->setEditText(""); }, "价格类型不能为空。"},
        {"kind", [](TKehu_ADD& d) { d.FlatComboBox8->setEditText(""); }, "单位类型不能为空。"},
        {"opening balance", [](TKehu_ADD& d) { d.FlatEdit8->clear(); }, "期初余额不能为空。"},
        {"opening points", [](TKehu_ADD& d) { d.FlatEdit9->clear(); }, "期初积分不能为空。"},
        {"taken", [](TKehu_ADD& d) { d.FlatEdit3->setText("0007"); }, "该客户编号已经存在，请更改。"},
        {"not a number", [](TKehu_ADD& d) { d.FlatEdit8->setText("十元"); }, "期初余额必须是数字。"},
    };
    TKehu_ADD& d = open("客户");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Code, discount and price type are spoiled by some cases but not refilled below, so
        // FormShow has to bring them back; otherwise the next case would stop at the previous
        // one's message.
        d.FormShow();
        d.FlatComboBox8->setEditText("客户");
        d.FlatEdit6->setText("新客户");
        d.FlatEdit8->setText("0");
        d.FlatEdit9->setText("0");
        c.set(d);
        // Read after the case has changed the form, because the "name" case empties this box and
        // it must then stay empty.
        const QString name = d.FlatEdit6->text();
        d.FlatButton1Click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message));
        // The one row is 0007 from the start of the test, so a refused save has added nothing.
        EXPECT_EQ(count("select count(*) from 客户表"), 1);
        EXPECT_EQ(d.FlatEdit6->text(), name);
    }
}

TEST_F(KehuAddTest, SavedPartnerIsFoundAndTheDialogProposesTheNext) {
    TKehu_ADD& d = open("客户");
    // insert() changes the text but raises no key event, so the key release is sent separately;
    // the initials are expected after it. sendEvent delivers at once, so the result can be read on
    // the next line.
    auto type = [&d](const QString& ch) {
        d.FlatEdit6->insert(ch);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(d.FlatEdit6, &up);
    };
    type("张");
    EXPECT_EQ(d.FlatEdit10->text(), "");  // one Chinese character is not enough
    type("三");
    EXPECT_EQ(d.FlatEdit10->text(), "zs");
    d.FlatComboBox2->setText("13800001111");
    d.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "操作成功！");
    const Row r = db().rows("select * from 客户表").value(0);
    EXPECT_EQ(r["客户编号"].toString(), "0000");
    EXPECT_EQ(r["客户名称"].toString(), "张三");
    EXPECT_EQ(r["助记码"].toString(), "zs");
    EXPECT_EQ(r["联系方式"].toString(), "13800001111");
    EXPECT_TRUE(r["客户生日"].isNull());  // untouched birthday
    EXPECT_EQ(r["录入员"].toString(), "小王");
    EXPECT_DOUBLE_EQ(r["会员折扣"].toDouble(), 0.95);
    // Ready for the next one.
    EXPECT_TRUE(d.isVisible());
    // The saved row took 0000, so the next proposal is 0001.
    EXPECT_EQ(d.FlatEdit3->text(), "0001");
    EXPECT_EQ(d.FlatEdit6->text(), "");
    // An existing name warns but saves; a chosen birthday is kept.
    d.FlatEdit6->setText("张三");
    EXPECT_TRUE(d.Label15->isVisible());
    // The box opens on today, and an untouched date was stored as null above. Moving it back one
    // day makes it a chosen birthday.
    d.RzDateTimeEdit1->setDate(Clock::today().addDays(-1));
    d.FlatButton1Click();
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='张三'"), 2);
    EXPECT_EQ(db().scalar("select 客户生日 from 客户表 where 客户编号='0001'").toString(),
              Clock::today().addDays(-1).toString("yyyy-MM-dd"));
    // The register finds it by name, code, initials and phone.
    TKeHuForm& k = KeHuForm();
    k.show();
    // The phone is searched by its last seven digits, 0001111 out of 13800001111, so a match need
    // not begin at the start of the number.
    for (auto [box, text] : {std::pair{k.RzComboBox7, "张三"}, {k.RzComboBox2, "0000"}, {k.RzComboBox1, "zs"},
                             {k.RzComboBox10, "0001111"}}) {
        // All four boxes are emptied first, so that a term left from the previous round can't
        // narrow this search.
        for (QComboBox* b : {k.RzComboBox2, k.RzComboBox7, k.RzComboBox1, k.RzComboBox10}) setText(b, {});
        setText(box, QString::fromUtf8(text));
        k.RzBitBtn1Click();
        EXPECT_GE(k.rowCount(), 1) << text;
    }
}

TEST_F(KehuAddTest, ClearKeepsCodeKindPriceAndSalesman) {
    TKehu_ADD& d = open("会员");
    d.FlatEdit6->setText("某某");
    d.FlatEdit7->setText("联系人");
    d.FlatEdit8->setText("5");
    d.DBNumberEditEh2->setText("0.8");
    const QString code = d.FlatEdit3->text();
    d.FlatButton2Click();
    EXPECT_EQ(d.FlatEdit6->text(), "");
    EXPECT_EQ(d.FlatEdit7->text(), "");
    EXPECT_EQ(d.FlatEdit8->text(), "0");
    // Clearing sets the discount to 1, neither the 0.8 typed here nor the 0.95 proposed on
    // opening.
    EXPECT_EQ(d.DBNumberEditEh2->text(), "1");
    EXPECT_EQ(d.FlatEdit3->text(), code);
    EXPECT_EQ(d.FlatComboBox8->currentText(), "会员");
}

TEST_F(KehuAddTest, WithASalesOrderShowingTheNewCustomerGoesIntoIt) {
    Form1().state().UserDepartment = "总店";
    ASSERT_TRUE(WindowRegistry::open("TSales_Dan"));
    TSales_Dan& order = Sales_Dan();
    // A discount other than the new partner's 0.95, so that the check below proves it was
    // overwritten.
    order.FlatEdit4->setText("0.8");
    TKehu_ADD& d = open("客户");
    d.FlatEdit6->setText("赵六");
    d.FlatComboBox1->setEditText("北京路");
    d.FlatButton1Click();
    EXPECT_EQ(order.RzButtonEdit1->text(), "赵六");
    EXPECT_EQ(order.FlatEdit1->text(), "北京路");
    EXPECT_EQ(order.Label9->text(), "0000");
    EXPECT_EQ(order.Label6->text(), "0");
    EXPECT_EQ(order.FlatEdit4->text(), "0.95");
    EXPECT_FALSE(order.SearchKehu->isVisible());
    EXPECT_FALSE(d.isVisible());

    // Without a sales order window in the program the partner is still saved and staff are told.
    WindowRegistry::clear();
    // Only the partner windows are registered again, which leaves the sales order without an entry
    // in the registry.
    registerPartnerWindows();
    TKehu_ADD& again = open("客户");
    again.FlatEdit6->setText("王五");
    again.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "销售单窗口不能使用，新客户没有带入销售单。");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='王五'"), 1);
    EXPECT_TRUE(again.isVisible());
}

TEST_F(KehuAddTest, RegisterNewNeedsPermission29) {
    TKeHuForm& k = KeHuForm();
    k.show();
    denyRight(29);
    k.ToolButtonAddClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // Rights are a string counted from zero, so permission 29 is the character at index 28.
    Form1().state().UserRights[28] = '1';
    k.ToolButtonAddClick();
    EXPECT_TRUE(Kehu_ADD().isVisible());
    EXPECT_EQ(Kehu_ADD().FlatComboBox8->currentText(), "客户");
}

}  // namespace

