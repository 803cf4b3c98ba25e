/*
 * Exercises the window that edits one partner: saving and renaming, password change and reset,
 * sales and returns queries, after-sales records, and stepping to the neighbouring partner. Tests
 * reach it as a user would, by finding the partner in the register and opening the selected row,
 * so the register's list also decides what previous and next mean. The seeded sales and a clock
 * fixed at 2026-03-10 make the expected totals and dates exact. Results are read from the window,
 * from the shared query window, from the tables and from the log.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuform.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "partners_fixture.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

using namespace Shop;

class KehuEditTest : public PartnersWindowTest {
protected:
    // The base SetUp runs first because the rows below need its database. For 0001 it seeds three
    // sale lines: P1 sold 3, P2 sold 1, and P1 returned 1 on a second order. P1 therefore nets 2,
    // and the return is worth 10 × -1 = -10.
    void SetUp() override {
        PartnersWindowTest::SetUp();
        partner("0001", "张三", "客户", 0, 0, {{"客户密码", Md5Hex("old")}});
        partner("0002", "李四");
        partner("0003", "王五");
        saleHeader("XS1", "0001", "张三", 0, "2026-03-05");
        saleLine("XS1", "0001", "张三", 10, 3, true, false, "P1", "2026-03-05");
        saleLine("XS1", "0001", "张三", 4, 1, true, false, "P2", "2026-03-05");
        saleHeader("XS2", "0001", "张三", 0, "2026-03-06");
        saleLine("XS2", "0001", "张三", 10, -1, true, false, "P1", "2026-03-06");
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    // Searches the register by code and opens the row found. The caller gets the shared window, so
    // a reference kept from an earlier load still points at it after a close and a second load.
    TKehu_EDIT& load(const QString& code) {
        TKeHuForm& k = KeHuForm();
        k.show();
        setText(k.RzComboBox2, code);
        k.RzBitBtn1Click();
        k.FlatButton10Click();
        return Kehu_EDIT();
    }
};

TEST_F(KehuEditTest, SaveChecksAndRenames) {
    TKehu_EDIT& e = load("0001");
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.grab().isNull());
    EXPECT_TRUE(e.Label15->isVisible());  // its own row matches
    struct Case {
        const char* what;
        std::function<void(TKehu_EDIT&)> set;
        const char* message;
    } cases[] = {
        {"code", [](TKehu_EDIT& w) { w.FlatEdit3->setText(" "); }, "客户编号不能为空。"},
        {"name", [](TKehu_EDIT& w) { w.FlatEdit6->setText(""); }, "客户名称不能为空。"},
        {"discount", [](TKehu_EDIT& w) { w.DBNumberEditEh2->setText(""); }, "会员折扣不能为空。"},
        {"taken", [](TKehu_EDIT& w) { w.FlatEdit3->setText("0002"); }, "该客户编号已经存在，请更改！"},
        {"birthday", [](TKehu_EDIT& w) { w.RzDateTimeEdit1->setText("明天"); }, "生日的日期格式不对，请按 2000-01-31 的格式填写。"},
    };
    // The four boxes are refilled before each case, since the window stays open after a refusal
    // and keeps what the last case typed. An empty birthday is valid: the successful save further
    // down has one too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.FlatEdit3->setText("0001");
        e.FlatEdit6->setText("张三");
        e.DBNumberEditEh2->setText("1");
        e.RzDateTimeEdit1->setText("");
        c.set(e);
        e.FlatButton6Click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message));
        EXPECT_TRUE(e.isVisible());
    }
    // None of the refused saves may have reached the table, so the row still has its first code
    // and name.
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='0001' and 客户名称='张三'"), 1);
    e.FlatEdit3->setText("0001");
    e.FlatEdit6->setText("张三丰");
    e.RzDateTimeEdit1->setText("");
    e.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "操作成功！");
    EXPECT_FALSE(e.isVisible());
    // Renaming carries through to the partner's sale lines, all three of them, with the return
    // included. The check after it shows that saving leaves the stored password hash alone.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 客户名='张三丰' and 客户编号='0001'"), 3);
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='张三丰' and 客户密码=:p", {{"p", Md5Hex("old")}}), 1);
}

TEST_F(KehuEditTest, PasswordChangeAndReset) {
    TKehu_EDIT& e = load("0001");
    EXPECT_EQ(e.Label9->text(), "有密码");
    EXPECT_FALSE(e.RzPanel2->isVisible());
    // Qt reports a widget as visible only if its parents are too, so the panel's tab must be in
    // front before the panel can be tested.
    e.RzPageControl1->setCurrentIndex(1);
    e.FlatButton11Click();
    EXPECT_TRUE(e.RzPanel2->isVisible());
    e.FlatEdit13->setText("wrong");
    e.FlatButton12Click();
    EXPECT_EQ(msg->lastText(), "原密码不对！，请重新输入。");
    e.FlatEdit13->setText("old");
    e.Edit2->setText("a");
    e.FlatEdit14->setText("b");
    e.FlatButton12Click();
    EXPECT_EQ(msg->lastText(), "两个新密码不一样！，请重新输入。");
    // A code typed into the box but not saved does not redirect the password.
    e.FlatEdit3->setText("0002");
    e.FlatEdit14->setText("a");
    // The No serves for one question only: the second click below goes through without another
    // answer being set.
    msg->answer(Msg::Answer::No);
    e.FlatButton12Click();
    EXPECT_EQ(msg->lastText(), "确定更改客户密码吗:张三");
    EXPECT_EQ(db().scalar("select 客户密码 from 客户表 where 客户编号='0001'").toString(), Md5Hex("old"));
    e.FlatButton12Click();
    EXPECT_EQ(msg->lastText(), "修改成功。");
    EXPECT_EQ(db().scalar("select 客户密码 from 客户表 where 客户编号='0001'").toString(), Md5Hex("a"));
    // 0002 was only typed into the code box; its password must still be empty after the change
    // went to 0001.
    EXPECT_TRUE(db().scalar("select 客户密码 from 客户表 where 客户编号='0002'").toString().isEmpty());
    EXPECT_FALSE(e.isVisible());

    load("0001");
    e.FlatButton14Click();
    // The reset asks first and reports afterwards, so the question is the last text but one.
    const QString question = msg->texts().value(msg->texts().size() - 2);
    EXPECT_TRUE(question.startsWith("确认将[张三]"));
    EXPECT_FALSE(question.contains(DbIni::value(DbIni::kDefaultPassword)));  // never shown
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_EQ(db().scalar("select 客户密码 from 客户表 where 客户编号='0001'").toString(),
              Md5Hex(DbIni::value(DbIni::kDefaultPassword)));
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='重置客户密码，客户名称：张三'"));
}

TEST_F(KehuEditTest, WithoutPermission30OpeningBalanceIsReadOnlyAndPasswordsAreRefused) {
    // Taken away before loading, since the state of the opening balance box is checked as soon as
    // the window is open.
    denyRight(30);
    TKehu_EDIT& e = load("0001");
    EXPECT_FALSE(e.FlatEdit8->isEnabled());
    e.FlatButton12Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // Emptied so that the whole list can be compared: the refusal must be the only text, with no
    // confirmation asked before it.
    msg->clear();
    e.FlatButton14Click();
    EXPECT_EQ(msg->texts(), QStringList({"您没有权限!"}));
}

TEST_F(KehuEditTest, SalesTabListsAndQueries) {
    TKehu_EDIT& e = load("0001");
    e.RzPageControl1->setCurrentIndex(2);
    // The range runs from the first of the clock's month to the day after its date: with 03-10,
    // that is 03-01 to 03-11.
    EXPECT_EQ(e.RzDateTimeEdit2->date(), QDate(2026, 3, 1));
    EXPECT_EQ(e.RzDateTimeEdit3->date(), QDate(2026, 3, 11));
    EXPECT_EQ(e.RecentQuery->count(), 3);
    EXPECT_EQ(e.RecentQuery->value(0, "数量").toDouble(), -1);  // newest first, returns included
    // Favourites add up quantities per product, returns included: P1 is 3 - 1 = 2 and P2 is 1, so
    // two rows with P1 on top.
    ASSERT_EQ(e.FavouriteQuery->count(), 2);
    EXPECT_EQ(e.FavouriteQuery->value(0, "品名").toString(), "品P1");
    EXPECT_DOUBLE_EQ(e.FavouriteQuery->value(0, "数量").toDouble(), 2);
    // Cost and profit only with permission 35 exactly "1".
    e.FlatButton7Click();
    TShowSQLTable& r = ShowSQLTable();
    EXPECT_EQ(r.RzPanel1->text(), "客户销售明细查询");
    EXPECT_EQ(r.ADOQuery1->count(), 3);
    EXPECT_GE(r.ADOQuery1->fieldIndex("当时利润"), 0);
    // Thirty-four ones end at permission 34, so number 35 has no character at all. A missing
    // character must hide the profit column just as a refusal would.
    Form1().state().UserRights = QString(34, QLatin1Char('1'));
    e.FlatButton7Click();
    EXPECT_EQ(r.ADOQuery1->fieldIndex("当时利润"), -1);
    e.RzCheckBox1->setChecked(true);
    e.FlatButton7Click();
    // The same three lines come back as two rows once the box is checked.
    EXPECT_EQ(r.ADOQuery1->count(), 2);
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='查看客户销售明细，客户编号：0001'"));
}

TEST_F(KehuEditTest, ReturnsQueryTakesItsTotalsFromTheLines) {
    TKehu_EDIT& e = load("0001");
    e.FlatButton8Click();
    TShowSQLTable& r = ShowSQLTable();
    EXPECT_EQ(r.RzPanel1->text(), "客户退货明细查询");
    // Only XS2 has a negative line, so XS1 must not appear. Its one line gives the totals: -1
    // piece and -10 in money.
    ASSERT_EQ(r.ADOQuery1->count(), 1);
    EXPECT_EQ(r.ADOQuery1->value(0, "销售单号").toString(), "XS2");
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, "件数").toDouble(), -1);
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, "本次总额").toDouble(), -10);
    e.RzCheckBox2->setChecked(true);
    e.FlatButton8Click();
    ASSERT_EQ(r.ADOQuery1->count(), 1);
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, "小计").toDouble(), -10);
}

TEST_F(KehuEditTest, AfterSalesTab) {
    db().exec("insert into 属性设置表(类别,下拉值) values('服务内容','上门维修')");
    TKehu_EDIT& e = load("0001");
    e.RzPageControl1->setCurrentIndex(4);
    EXPECT_EQ(e.AfterSalesQuery->count(), 0);
    // The proposed service date is 90 days after the clock's date: 21 days left in March, 30 in
    // April, 31 in May and 8 in June.
    EXPECT_EQ(e.cxDateEdit1->date(), QDate(2026, 6, 8));
    e.FlatButton15Click();
    EXPECT_TRUE(e.RzPanel4->isVisible());
    EXPECT_EQ(e.FlatComboBox13->currentText(), "小王");
    e.FlatComboBox10->setEditText("");
    e.FlatButton16Click();
    EXPECT_EQ(msg->lastText(), "服务内容不能为空白");
    e.FlatComboBox10->setEditText("上门维修");
    // A blank number of reminder days is accepted and stored as 0, unlike the blank service
    // content refused just above.
    e.FlatEdit15->setText(" ");
    e.FlatButton16Click();
    EXPECT_EQ(msg->lastText(), "添加保存完毕。");
    EXPECT_FALSE(e.RzPanel4->isVisible());
    ASSERT_EQ(e.AfterSalesQuery->count(), 1);
    EXPECT_EQ(e.AfterSalesQuery->value(0, "提前提醒").toInt(), 0);
    EXPECT_EQ(e.AfterSalesQuery->value(0, "服务日期").toString(), "2026-06-08");
    e.FlatButton15Click();
    e.FlatEdit15->setText("7");
    e.FlatButton16Click();
    ASSERT_EQ(e.AfterSalesQuery->count(), 2);
    // Cancel the selected reminder, then delete the row.
    e.DBGridEh3->setCurrentRow(1);
    e.FlatButton20Click();
    EXPECT_EQ(msg->lastText(), "所选操作完毕。");
    // Cancelling sets the reminder to 0 and keeps the record. The first record already had 0, so
    // this count proves that row 1 was the one with 7 days.
    EXPECT_EQ(count("select count(*) from 售后记录表 where 提前提醒 <> 0"), 0);
    denyRight(30);
    e.FlatButton18Click();
    EXPECT_EQ(msg->lastText(), "您没有30权限!");
    Form1().state().UserRights[29] = '1';
    // The row is selected again because the delete acts on the grid's current row.
    e.DBGridEh3->setCurrentRow(0);
    e.FlatButton18Click();
    EXPECT_EQ(msg->texts().value(msg->texts().size() - 2), "真的要删除这条记录?服务内容：上门维修");
    EXPECT_EQ(msg->lastText(), "删除完毕。");
    EXPECT_EQ(e.AfterSalesQuery->count(), 1);
    EXPECT_EQ(count("select count(*) from 售后记录表"), 1);
    // Closing discards the list; the next load reads it again on entering the tab.
    e.close();
    // The table still has one record here; only the window's copy of the list is dropped.
    EXPECT_EQ(e.AfterSalesQuery->count(), 0);
}

TEST_F(KehuEditTest, PreviousAndNextWalkTheRegistersList) {
    TKeHuForm& k = KeHuForm();
    k.show();
    // Sorted by code so that the walk has a known order, 0001, 0002, 0003. The buttons follow the
    // register's rows as listed and stop at both ends without wrapping.
    k.DBGridEh1->sortByColumn(k.DBGridEh1->columnIndex("客户编号"), Qt::AscendingOrder);
    k.DBGridEh1->setCurrentRow(0);
    k.FlatButton10Click();
    TKehu_EDIT& e = Kehu_EDIT();
    EXPECT_EQ(e.LoadedCode, "0001");
    e.FlatButton1Click();  // already the first
    EXPECT_EQ(e.LoadedCode, "0001");
    e.FlatButton2Click();
    EXPECT_EQ(e.LoadedCode, "0002");
    e.FlatButton2Click();
    EXPECT_EQ(e.LoadedCode, "0003");
    e.FlatButton2Click();
    EXPECT_EQ(e.LoadedCode, "0003");
    e.FlatButton1Click();
    EXPECT_EQ(e.LoadedCode, "0002");
    EXPECT_EQ(e.FlatEdit6->text(), "李四");
}

TEST_F(KehuEditTest, LeavingAChangedOpeningBalanceIsLogged) {
    TKehu_EDIT& e = load("0002");
    e.FlatEdit8->setText("15");
    e.OpeningBalanceExit();
    // Leaving the box a second time with the same value must not log again, hence exactly one
    // entry for the two calls.
    e.OpeningBalanceExit();
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改客户期初金额，客户名称：李四,客户编号：0002'"), 1);
}

}  // namespace
