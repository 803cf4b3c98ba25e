// The assembly windows as a shop uses them: ten gift sets built from three parts, the parts listed
// again from the set's last document, the document reopened, edited and deleted.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "../core/backoffice_fixture.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reportlaunchers.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/caizhuang_look.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/caizhuangmange.h"
#include "common/stock.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"

namespace {

using namespace Shop;

// Drives the assembly entry window, the list and the document view through their button handlers,
// and checks the outcome in the database as well as on screen. SetUp stocks 30 cups, 25 teas, 12
// boxes and no gift set; buildTenSets turns part of that into ten sets and is the starting point
// for two of the tests. Parts are picked through the shared chooser window, which has to be open
// before choose is called. Answers to questions are given to msg before the click that asks them.
class AssemblyWindowTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        // The fixed date puts the documents made here in March 2026, the range the summary is
        // later asked for.
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserJobNumber = QStringLiteral("07");
        s.UserDepartment = QStringLiteral("总店");
        // One character stands for each right and '1' grants it. Counting starts at 0, so right 55
        // is position 54, which the list test switches off and on again.
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        catalogueProduct("SET", "礼盒", 50, 30, 0, 0, {{"单位", "盒"}});
        openingStock("SET", "总店", 0, "SET");
        for (auto [code, name, qty] : {std::tuple{"CUP", "杯子", 30.0}, {"TEA", "茶叶", 25.0}, {"BOX", "包装盒", 12.0}}) {
            catalogueProduct(QString::fromUtf8(code), QString::fromUtf8(name), 5, 2);
            openingStock(QString::fromUtf8(code), "总店", qty, QString::fromUtf8(code));
        }
    }
    double stock(const QString& code, const QString& wh = "总店") {
        // The stock comes from the database through the program's own stock expression, with code
        // and warehouse bound as parameters, so it does not depend on what a window displays.
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    void choose(const QString& code) {
        TSales_SelectPro& c = Sales_SelectPro();
        // The row number in the result also serves as the row in the grid, and the first row with
        // the code is taken. A code that is not listed records a failure but does not stop the
        // test.
        for (int i = 0; i < c.resultCount(); ++i)
            if (c.result().at(i).value("商品编号").toString() == code) {
                c.DBGridEh1->setCurrentRow(i);
                c.SpeedButton1Click();
                return;
            }
        ADD_FAILURE() << "not listed: " << code.toStdString();
    }
    void setQuantity(MemTable& t, const QString& code, double q) {
        // Every row with the code gets the quantity, and post completes the edit of that row. A
        // code missing from the table changes nothing and raises no failure here.
        for (int r = 0; r < t.count(); ++r)
            if (t.value(r, "商品编号").toString() == code) {
                t.setValue(r, "shuliang", q);
                t.post(r);
            }
    }
    // Ten gift sets: 2 cups, 1 tea and 1 box each.
    void buildTenSets() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // would carry on with no sets built.
        ASSERT_TRUE(Commands::run("FlatButton9Click"));
        TCaiZhuangForm& w = CaiZhuangForm();
        w.grab();
        // Page 1 is the side that makes a product out of parts. The refusal test stays on the
        // first page and works with the apart fields instead.
        w.ui.RzPageControl1->setCurrentIndex(1);
        w.RzButtonEdit2ButtonClick();
        choose("SET");
        EXPECT_EQ(w.ui.made.name->text(), "礼盒");
        w.ui.made.count->setText("10");
        w.ToolButton9Click();
        for (const char* c : {"CUP", "TEA", "BOX"}) choose(QString::fromUtf8(c));
        Sales_SelectPro().close();
        // The quantities are totals for the whole document, not for one set: 10 sets with 2 cups
        // each take 20 cups. They add up to 20 + 10 + 10 = 40, the number the confirmation names.
        setQuantity(*w.ui.MemTableEh1, "CUP", 20);
        setQuantity(*w.ui.MemTableEh1, "TEA", 10);
        setQuantity(*w.ui.MemTableEh1, "BOX", 10);
        msg->answer(Msg::Answer::Yes);
        w.SpeedButton1Click();
    }
};

TEST_F(AssemblyWindowTest, TenGiftSetsFromThreeParts) {
    buildTenSets();
    EXPECT_TRUE(msg->saw("确认执行【组装】生成 礼盒 10盒 吗？,列表的库存商品总共会减少：40个"));
    EXPECT_EQ(msg->lastText(), "【组装】操作完毕!");
    // The sets rise from 0 to 10 while the parts fall by their totals: cups 30 - 20 = 10, tea 25 -
    // 10 = 15, boxes 12 - 10 = 2.
    EXPECT_DOUBLE_EQ(stock("SET"), 10);
    EXPECT_DOUBLE_EQ(stock("CUP"), 10);
    EXPECT_DOUBLE_EQ(stock("TEA"), 15);
    EXPECT_DOUBLE_EQ(stock("BOX"), 2);
    EXPECT_FALSE(CaiZhuangForm().isVisible());
    EXPECT_EQ(count("select count(*) from 拆装记录表 where 拆装数量 is null"), 0);

    // Next time, Enter in the code box lists the parts of the set's last document.
    ASSERT_TRUE(Commands::run("FlatButton9Click"));
    TCaiZhuangForm& w = CaiZhuangForm();
    w.ui.made.code->setText("SET");
    w.loadprolist();
    ASSERT_EQ(w.ui.MemTableEh1->count(), 3);
    EXPECT_EQ(w.ui.MemTableEh1->value(0, "商品编号").toString(), "CUP");
    EXPECT_DOUBLE_EQ(w.ui.MemTableEh1->value(0, "shuliang").toDouble(), 20);
    EXPECT_EQ(w.ui.MemTableEh1->value(0, "pinming").toString(), "杯子");
    EXPECT_DOUBLE_EQ(w.ui.MemTableEh1->value(0, "kcshuliang").toDouble(), 10);  // today's stock
    EXPECT_TRUE(w.ui.made.hint->isHidden());
    w.ui.made.code->setText("TEA");  // never a product of a document
    // A code without an earlier document brings up the hint and leaves the three lines already
    // listed untouched.
    w.loadprolist();
    EXPECT_FALSE(w.ui.made.hint->isHidden());  // the tab may be behind the other
    EXPECT_EQ(w.ui.MemTableEh1->count(), 3);
}

TEST_F(AssemblyWindowTest, RefusalsInTheOrderOfTheDirection) {
    ASSERT_TRUE(Commands::run("FlatButton9Click"));
    TCaiZhuangForm& w = CaiZhuangForm();
    // Each step repairs only the field just refused, so the next click reaches the next check:
    // quantity, code, name, warehouse. Changing the order of the checks in the window breaks this
    // test.
    w.ui.apart.count->clear();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "拆装数量不能为空，请检查是否没有库存了");
    w.ui.apart.count->setText("1");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "请选择拆开商品。");
    w.ui.apart.code->setText("SET");  // typed, not chosen
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "品名不能为空，请选择商品");
    // A single space counts as no warehouse. The button for adding parts refuses it too, with a
    // text of its own.
    w.ui.FlatComboBox2->setEditText(" ");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "仓库不能为空。");
    w.ToolButton9Click();
    EXPECT_EQ(msg->lastText(), "请选择仓库！");
    EXPECT_EQ(count("select count(*) from 拆装记录明细表"), 0);
}

TEST_F(AssemblyWindowTest, ListOpensEditsAndDeletes) {
    buildTenSets();
    ASSERT_TRUE(Commands::run("KucunList1:拆装明细"));
    TCaiZhuangMange& l = CaiZhuangMange();
    l.grab();
    ASSERT_EQ(l.ADOQuery1->count(), 1);
    l.FlatButton3Click();
    TCaiZhuang_LOOK& v = CaiZhuang_LOOK();
    ASSERT_TRUE(v.isVisible());
    v.grab();
    EXPECT_FALSE(v.ui.apartActive());
    EXPECT_EQ(v.ui.made.code->text(), "SET");
    EXPECT_EQ(v.ui.made.count->text(), "10");
    ASSERT_EQ(v.ui.MemTableEh1->count(), 3);
    Form1().state().UserRights[54] = QLatin1Char('0');
    // Starting the edit and saving it each check the right, so both are tried while it is off.
    v.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "您没有55号权限!");
    v.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "您没有55号权限!");
    Form1().state().UserRights[54] = QLatin1Char('1');
    v.ToolButton6Click();
    v.ui.made.count->setText("5");
    setQuantity(*v.ui.MemTableEh1, "CUP", 10);
    msg->answer(Msg::Answer::Yes);
    v.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "【组装】操作完毕!");
    // Saving replaces the document's earlier effect instead of adding to it. Cups are 30 - 10 =
    // 20; had the old 20 stayed deducted as well, none would be left. Tea keeps its 10 and so
    // stays at 15.
    EXPECT_DOUBLE_EQ(stock("SET"), 5);
    EXPECT_DOUBLE_EQ(stock("CUP"), 20);
    EXPECT_DOUBLE_EQ(stock("TEA"), 15);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '修改拆装单，单号：%'"), 1);

    // The summary keeps sets made and parts taken apart; the main window's menu reaches it too.
    PubDateSearch().close();
    // The date window was closed just before, so finding it visible now proves that the menu
    // handler opened it.
    ReportLaunchers::N135Click();
    ASSERT_TRUE(PubDateSearch().isVisible());
    EXPECT_EQ(PubDateSearch().TitleText->text(), "拆装明细汇总表");
    PubDateSearch().RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    PubDateSearch().RzDateTimeEdit2->setDate(QDate(2026, 3, 31));
    PubDateSearch().FlatButton89Click();
    const MemTable& r = *ShowSQLTable().ADOQuery1;
    bool seen = false;
    // Rows are found by product code, so their order does not matter, and seen makes an empty
    // result fail. A set counts only as made and a cup only as taken apart.
    for (int i = 0; i < r.count(); ++i)
        if (r.value(i, "商品编号").toString() == "SET") {
            seen = true;
            EXPECT_DOUBLE_EQ(r.value(i, "生成总数").toDouble(), 5);
            EXPECT_DOUBLE_EQ(r.value(i, "拆开总数").toDouble(), 0);
        } else if (r.value(i, "商品编号").toString() == "CUP") {
            EXPECT_DOUBLE_EQ(r.value(i, "拆开总数").toDouble(), 10);
        }
    EXPECT_TRUE(seen);

    l.ToolButton14Click();
    // Deleting the only document backs out both sides: sets 5 - 5 = 0 and cups 20 + 10 = 30, the
    // opening figures.
    msg->answer(Msg::Answer::Ok);
    l.ToolButton5Click();
    EXPECT_EQ(msg->lastText(), "操作完成，请稍候3-5秒再刷新。");
    EXPECT_DOUBLE_EQ(stock("SET"), 0);
    EXPECT_DOUBLE_EQ(stock("CUP"), 30);
    EXPECT_EQ(count("select count(*) from 拆装记录明细表"), 0);
}

}  // namespace
