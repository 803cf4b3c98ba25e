/*
 * Drives the partner list, add and edit windows through one continuous session, calling their
 * click handlers directly and checking both the widgets and the tables behind them. The steps
 * depend on each other: the partners added first are the ones searched for, the last search
 * decides which row the edit window opens, and the renamed code is used by the later checks.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuform.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/partners.h"
#include "partners_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

using namespace Shop;

// What a new user does: opens 往来单位, adds a customer, a supplier and a member, finds them,
// opens one, renames it and sees its documents follow, resets its password, keeps an
// after-sales record.
TEST_F(PartnersWindowTest, WalkThroughAsANewUser) {
    ASSERT_TRUE(WindowRegistry::open("TKeHuForm"));
    TKeHuForm& k = KeHuForm();
    k.ToolButtonAddClick();
    TKehu_ADD& add = Kehu_ADD();
    const struct {
        const char* name;
        const char* kind;
        const char* phone;
    } partners[] = {{"陈小明", "客户", "13900000001"}, {"华丰商行", "供应商", "020-5555"}, {"林会员", "会员", "13700000002"}};
    for (const auto& p : partners) {
        add.FlatComboBox8->setEditText(QString::fromUtf8(p.kind));
        add.FlatEdit6->setText(QString::fromUtf8(p.name));
        // setText raises no key event, so the key handler is called by hand after the name is
        // filled in.
        add.NameKeyUp();
        add.FlatComboBox2->setText(QString::fromUtf8(p.phone));
        add.FlatButton1Click();
        // A failed add stops the test here, since the searches and the rename below need all three
        // partners.
        ASSERT_EQ(msg->lastText(), "操作成功！");
    }
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    EXPECT_EQ(db().scalar("select 助记码 from 客户表 where 客户名称='陈小明'").toString(), "cxm");
    add.close();

    auto find = [&](QComboBox* box, const QString& text) {
        // The five search boxes are emptied first, so a condition left from the previous search
        // cannot narrow this one.
        for (QComboBox* b : {k.RzComboBox2, k.RzComboBox7, k.RzComboBox6, k.RzComboBox1, k.RzComboBox10}) setText(b, {});
        setText(box, text);
        k.RzBitBtn1Click();
        return k.rowCount();
    };
    EXPECT_EQ(find(k.RzComboBox7, "陈小明"), 1);
    EXPECT_EQ(find(k.RzComboBox1, "lhy"), 1);
    EXPECT_EQ(find(k.RzComboBox10, "5555"), 0);  // suppliers are not listed without their kind
    EXPECT_EQ(find(k.RzComboBox6, "供应商"), 1);
    const QString code = db().scalar("select 客户编号 from 客户表 where 客户名称='陈小明'").toString();
    // Searching by code last leaves 陈小明 as the single listed row, which is the one the edit window
    // opens below.
    EXPECT_EQ(find(k.RzComboBox2, code), 1);

    // Some sales and a payment of the customer, then a rename.
    saleHeader("XS9", code, "陈小明", 2);
    saleLine("XS9", code, "陈小明", 30, 1);
    customerPayment(code, "陈小明", 10);
    // The sale comes to 30 - 2 = 28 and 10 was paid, so the balance is 10 - 28 = -18; a negative
    // figure means the customer owes the shop.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), code), -18);
    k.FlatButton10Click();
    TKehu_EDIT& e = Kehu_EDIT();
    EXPECT_EQ(e.FlatEdit1->text(), "-18");
    EXPECT_EQ(e.FlatEdit11->text(), "56");  // (30 - 2) × 2
    e.FlatEdit6->setText("陈大明");
    // The code changes along with the name, so from here on the old value in the variable code no
    // longer finds this partner.
    e.FlatEdit3->setText("C-001");
    e.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "操作成功！");
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C-001"), -18);
    EXPECT_EQ(PartnerBalance::customerRows(db(), "C-001").size(), 1);
    // The sales row was written under the old code and name; finding it under the new pair shows
    // that the rename reached the documents.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 客户编号='C-001' and 客户名称='陈大明'"), 1);

    // Open it again, reset its password, keep and remove an after-sales record.
    EXPECT_EQ(find(k.RzComboBox7, "陈大明"), 1);
    k.FlatButton10Click();
    // The window reference e was taken before the rename and is used again, so the second opening
    // must fill the same window object.
    e.FlatButton14Click();
    EXPECT_EQ(db().scalar("select 客户密码 from 客户表 where 客户编号='C-001'").toString(),
              Md5Hex(DbIni::value(DbIni::kDefaultPassword)));
    // Page indexes start at 0, so 4 is the fifth page.
    e.RzPageControl1->setCurrentIndex(4);
    e.FlatButton15Click();
    e.FlatComboBox10->setEditText("电话回访");
    e.FlatButton16Click();
    EXPECT_EQ(e.AfterSalesQuery->count(), 1);
    // A current row is set before the delete button is clicked, so the record to remove is
    // defined.
    e.DBGridEh3->setCurrentRow(0);
    e.FlatButton18Click();
    EXPECT_EQ(e.AfterSalesQuery->count(), 0);
    // The table is counted as well as the grid's query, which shows that the record left the
    // database and not just the view.
    EXPECT_EQ(count("select count(*) from 售后记录表"), 0);
}

}  // namespace
