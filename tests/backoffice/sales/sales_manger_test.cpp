/*
 * Drives the sales list window against a small set of orders and checks the listed rows, the
 * statistics, the messages, the log and the database. Four orders are written before the window
 * opens, differing in month, warehouse, customer and settled state, so each filter leaves a
 * recognisable subset. Tests call the window's handlers directly or send keys and clicks, then
 * read the grid back by order number. Questions are answered in advance through the message stub,
 * so an answer has to be queued before the command that asks. Several tests go on into the order
 * view or the customer settlement, which share the same database and main form state.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "backoffice/core/commands.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehujz_form.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_look.h"
#include "backoffice/sales/sales_manger.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

// Today is 2026-03-20; the clerk works in 总店.
//   XS001 03-05 总店 张三: 3 × 10, 10 paid          XS002 03-10 分店 李四: 2 × 10, settled
//   XS003 03-12 总店 张三: 1 × 8                     XS004 02-20 总店 张三: 1 × 100 (last month)
class SalesMangerTest : public SalesWindowTest {
protected:
    // The base comes first because the orders need its database. The clock is fixed before any
    // window opens, since the list takes its starting month from today's date.
    void SetUp() override {
        SalesWindowTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        partner("C1", "张三");
        partner("C2", "李四");
        // List price and price are the same, so no line carries a discount and an order's total is
        // simply quantity times price.
        auto line = [](double qty, double price, const char* code) {
            return SaleLineRow{.code = code, .name = QString("品") + code, .qty = qty, .list = price, .price = price};
        };
        sale(db(), {.number = "XS001", .date = "2026-03-05", .customerCode = "C1", .customerName = "张三", .paid = 10.0},
             {line(3, 10, "P1")});
        sale(db(), {.number = "XS002", .date = "2026-03-10", .customerCode = "C2", .customerName = "李四", .warehouse = "分店",
                    .paid = 20.0, .settled = yes},
             {line(2, 10, "P2")});
        sale(db(), {.number = "XS003", .date = "2026-03-12", .customerCode = "C1", .customerName = "张三"},
             {line(1, 8, "P3")});
        sale(db(), {.number = "XS004", .date = "2026-02-20", .customerCode = "C1", .customerName = "张三"},
             {line(1, 100, "P4")});
    }
    void TearDown() override {
        Clock::reset();
        SalesWindowTest::TearDown();
    }
    // Rendering the window once with grab() makes Qt finish polishing and laying it out before a
    // test reads the widgets. The reference returned is to the one shared window, so a second
    // open() in the same test gives the same object.
    TSales_Manger& open() {
        EXPECT_TRUE(WindowRegistry::open("TSales_Manger"));
        TSales_Manger& w = Sales_Manger();
        w.grab();
        return w;
    }
    // Reads the order numbers as the grid shows them, from top to bottom, so comparisons check the
    // sorting as well as the filter. The column is looked up by field name and may stand anywhere.
    static QStringList listed(const TSales_Manger& w) {
        QStringList out;
        for (int r = 0; r < w.DBGrideh1->rowCount(); ++r) out << w.DBGrideh1->text(r, w.DBGrideh1->columnIndex("单号"));
        return out;
    }
    static QString stat(const TSales_Manger& w, int i) { return w.Stats[i]->text(); }
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
    // A column name cannot be a bound parameter, so it is joined into the statement and must be a
    // literal from the test; the number is bound.
    QVariant head(const QString& number, const QString& column) {
        return db().scalar("select " + column + " from 销售记录表 where 单号=:n", {{"n", number}});
    }
    // The number must be in the list: indexOf gives -1 for a missing one, and that would be passed
    // on as the row.
    void selectRow(TSales_Manger& w, const QString& number) {
        w.DBGrideh1->setCurrentRow(int(listed(w).indexOf(number)));
    }
};

TEST_F(SalesMangerTest, OpensOnThisMonthOfTheUsersWarehouseWithItsStatistics) {
    TSales_Manger& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 3, 20));
    EXPECT_EQ(w.RzComboBox1->currentText(), "总店");
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS003"}));
    // 3 × 10 from XS001 and 1 × 8 from XS003 make 38.
    EXPECT_EQ(w.DBGrideh1->footerText(w.DBGrideh1->columnIndex("本次总额")), "38.00");
    EXPECT_EQ(w.DBGrideh1->caption(w.DBGrideh1->columnIndex("客户名称")), "购货单位");
    EXPECT_EQ(logs("查看销售明细"), 1);
    EXPECT_TRUE(w.RzPanel3->isVisible());
    EXPECT_EQ(stat(w, 0), "2");    // 本期销售单数
    EXPECT_EQ(stat(w, 1), "38");   // 本期销售总额
    EXPECT_EQ(stat(w, 5), "4");    // 全部销售单数
    // The overall figures ignore both month and warehouse: 30 + 20 + 8 + 100 = 158 over four
    // orders.
    EXPECT_EQ(stat(w, 6), "158");  // 全部销售总额

    // 全部 keeps the warehouse; emptied, every warehouse shows.
    w.ToolButton19Click();
    // Dropping the dates brings in XS004 of February, while XS002 stays out because it belongs to
    // 分店.
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS003", "XS004"}));
    w.RzComboBox1->setEditText("");
    w.SpeedButton1Click();
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS002", "XS003", "XS004"}));
    // 上月 and 今天.
    w.ToolButton17Click();
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 2, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 2, 28));
    EXPECT_EQ(listed(w), (QStringList{"XS004"}));
    w.ToolButton12Click();
    // No order is dated 2026-03-20, so today's list is empty.
    EXPECT_TRUE(listed(w).isEmpty());
}

TEST_F(SalesMangerTest, StatisticsNeedPermission23AndTheProfitColumn35) {
    denyRight(23);
    denyRight(35);
    TSales_Manger& w = open();
    EXPECT_FALSE(w.RzPanel3->isVisible());
    const int c = w.DBGrideh1->columnIndex("参考利润");
    w.DBGrideh1->setColumnVisible(c, true);  // as a saved layout may
    // Running the query again must hide the column even though it was just switched on.
    w.SpeedButton1Click();
    EXPECT_FALSE(w.DBGrideh1->isColumnVisible(c));
    // The value is missing from the data too, not only from the display.
    EXPECT_TRUE(w.ADOQuery1->value(0, "参考利润").isNull());
}

TEST_F(SalesMangerTest, TheMainWindowListsTheOpenOrdersOfEveryDateAndWarehouse) {
    Commands::runEntry("ListView1", "未清款销售单列表");
    TSales_Manger& w = Sales_Manger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.RzComboBox6->currentText(), "未清款");
    // XS002 is the only settled order and the only one left out; XS004 appears although it is from
    // last month.
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS003", "XS004"}));
    // 销售明细 only shows it, filters as they are.
    w.close();
    Commands::runEntry("SalesList1", "销售明细");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS003"}));
}

TEST_F(SalesMangerTest, NewOrderAndNewCustomerNeedTheirPermissions) {
    TSales_Manger& w = open();
    denyRight(21);
    w.ToolButton3Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // hasSales_Dan() is asked first, so Sales_Dan() is not called when the window was never
    // created.
    EXPECT_FALSE(hasSales_Dan() && Sales_Dan().isVisible());
    Form1().state().UserRights[20] = '1';
    w.ToolButton3Click();
    EXPECT_TRUE(Sales_Dan().isVisible());
    denyRight(29);
    w.SearchNewClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_FALSE(Kehu_ADD().isVisible());
    Form1().state().UserRights[28] = '1';
    w.SearchNewClick();
    EXPECT_TRUE(Kehu_ADD().isVisible());
}

TEST_F(SalesMangerTest, OpeningARowShowsTheOrderAndThePageButtonsWalkTheList) {
    TSales_Manger& w = open();
    w.ToolButton19Click();  // XS001, XS003, XS004
    // No row was chosen, so this opens the first one, XS001.
    w.FlatButton1Click();
    TSales_Dan_Look& v = Sales_Dan_Look();
    v.grab();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), "查看销售单");
    EXPECT_EQ(v.FlatPanel2->text(), "XS001");
    EXPECT_FALSE(v.ToolButton2->isEnabled());  // locked
    // 上页 at the first order: nothing changes.
    v.ToolButton8Click();
    EXPECT_EQ(v.FlatPanel2->text(), "XS001");
    EXPECT_EQ(v.MemTableEh1->count(), 1);
    v.ToolButton9Click();
    EXPECT_EQ(v.FlatPanel2->text(), "XS003");
    EXPECT_EQ(v.MemTableEh1->value(0, "商品编号").toString(), "P3");
    v.ToolButton9Click();
    EXPECT_EQ(v.FlatPanel2->text(), "XS004");
    v.ToolButton1Click();  // edit mode
    v.ToolButton9Click();  // the last: the mode and the lines stay
    EXPECT_EQ(v.FlatPanel2->text(), "XS004");
    EXPECT_TRUE(v.ToolButton2->isEnabled());
    v.ToolButton8Click();
    EXPECT_EQ(v.FlatPanel2->text(), "XS003");
    // Moving to another order shows it locked again, so the edit mode switched on at XS004 does
    // not carry over to XS003.
    EXPECT_FALSE(v.ToolButton2->isEnabled());
    // The list's current row moves along with the view, which keeps row commands on the order
    // being looked at.
    EXPECT_EQ(listed(w).at(w.DBGrideh1->currentRow()), "XS003");
    // Enter and a double click on the list open the row too.
    v.close();
    selectRow(w, "XS004");
    // The key goes to the inner table view, the widget that receives keyboard input, and not to
    // the grid around it.
    QTest::keyClick(w.DBGrideh1->view(), Qt::Key_Return);
    EXPECT_EQ(v.FlatPanel2->text(), "XS004");
}

TEST_F(SalesMangerTest, TheCustomerSettlementOpensTheChosenOrderThroughTheHiddenList) {
    // Dated 2025-12-01, the order lies outside the list's starting month, so it is found only if
    // the settlement changes the filter.
    sale(db(), {.number = "XS101", .date = "2025-12-01", .customerCode = "C1", .customerName = "张三"},
         {SaleLineRow{.code = "P9", .qty = 1.0, .list = 50.0, .price = 50.0}});
    ASSERT_TRUE(WindowRegistry::open("TKehuJZ_Form", {{"windowTitle", "往来客户批量结帐"}, {"Panel1", " 张三"},
                                                      {"Label15", "C1"}, {"Label12", "张三"}}));
    TKehuJZ_Form& k = KehuJZ_Form();
    k.grab();
    // The row is searched by number so that the test does not depend on the order of the
    // customer's list. If nothing matches, row stays -1 and the assertion stops the test before a
    // cell is chosen.
    int row = -1;
    for (int r = 0; r < k.orders().size(); ++r)
        if (k.orders().at(r).number == "XS101") row = r;
    ASSERT_GE(row, 0);
    k.DBGridEh5->setCurrentCell(row, 0);
    // Clears whatever opening the settlement may have said, so the check below covers
    // ViewOrderClick alone.
    msg->clear();
    k.ViewOrderClick();
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join("|").toStdString();
    // The list window does the lookup without being shown: its number box is set to XS101 and its
    // rows shrink to that order.
    EXPECT_FALSE(Sales_Manger().isVisible());
    EXPECT_EQ(Sales_Manger().RzComboBox5->currentText(), "XS101");
    EXPECT_EQ(listed(Sales_Manger()), (QStringList{"XS101"}));
    TSales_Dan_Look& v = Sales_Dan_Look();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.FlatPanel2->text(), "XS101");
    EXPECT_EQ(v.MemTableEh1->value(0, "商品编号").toString(), "P9");
}

TEST_F(SalesMangerTest, CustomerSearchPutsTheChosenNameIntoTheFilter) {
    partner("S1", "供货商", "供应商");
    TSales_Manger& w = open();
    // The only order of 李四 is in 分店, so with the warehouse filter left at 总店 the final list would
    // be empty.
    w.RzComboBox1->setEditText("");
    w.RzButtonEdit2->setText("");
    w.RzButtonEdit2ButtonClick();
    EXPECT_TRUE(w.SearchPanel->isVisible());
    ASSERT_EQ(w.ADOQuery2->count(), 2);  // customers only
    // Row 1 is the second customer, 李四; Enter then takes the name, closes the panel and runs the
    // filter.
    w.DBGridEh2->setCurrentRow(1);
    QTest::keyClick(w.DBGridEh2->view(), Qt::Key_Return);
    EXPECT_EQ(w.RzButtonEdit2->text(), "李四");
    EXPECT_FALSE(w.SearchPanel->isVisible());
    EXPECT_EQ(listed(w), (QStringList{"XS002"}));
}

TEST_F(SalesMangerTest, DeleteNeedsPermissionAndTheAnswer) {
    TSales_Manger& w = open();
    denyRight(23);
    w.DeleteClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[22] = '1';
    // The answer is queued first because the command asks its question while it runs.
    msg->answer(Msg::Answer::Cancel);
    w.DeleteClick();
    EXPECT_EQ(msg->lastText(), "确认删除这张销售单吗?单号：XS001");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS001'"), 1);
    // Payments carrying the number: the customer's go with the order, one under another name stays.
    payment(db(), {.number = "FK000007", .amount = 6.0, .partnerCode = "C1", .partnerName = "张三", .document = "XS001"});
    payment(db(), {.number = "FK000008", .amount = 4.0, .partnerCode = "C2", .partnerName = "李四", .document = "XS001"});
    msg->answer(Msg::Answer::Ok);
    QTest::keyClick(w.DBGrideh1->view(), Qt::Key_Delete);
    EXPECT_EQ(msg->lastText(), "操作完成，请稍候3-5秒再刷新，如果需要全部删除，请在[基础设置]中清空。");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS001'"), 0);
    // Looks for the number in both 单号 and 销售单号, since a payment row may carry it in either.
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where (单号='XS001' or 销售单号='XS001') and 单位名称='张三'"), 0);
    // The one row left is FK000008 of 李四, so the deletion matched on the customer's name as well
    // as the order number.
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 销售单号='XS001'"), 1);
    EXPECT_EQ(logs("删除销售单,单号:XS001"), 1);
    EXPECT_EQ(listed(w), (QStringList{"XS003"}));
}

TEST_F(SalesMangerTest, CurrentRowCommandsAskWriteLogAndReopen) {
    TSales_Manger& w = open();
    selectRow(w, "XS003");
    msg->answer(Msg::Answer::Ok);
    w.SettleClick();
    EXPECT_TRUE(msg->saw("确认改为已清款?单号：XS003"));
    EXPECT_EQ(msg->lastText(), "操作完毕,请刷新。");
    // True is stored as -1 in these flag columns.
    EXPECT_EQ(head("XS003", "已清款").toInt(), -1);
    // Settling raises the paid amount to the order's total, here from nothing to 1 × 8.
    EXPECT_DOUBLE_EQ(head("XS003", "已付金额").toDouble(), 8);
    EXPECT_EQ(logs("销售单改为已清款状态，单号：XS003"), 1);

    selectRow(w, "XS001");
    msg->answer(Msg::Answer::Ok);
    w.MakeInvalidClick();
    EXPECT_TRUE(msg->saw("确认要把这个销售单改为无效状态吗，此销售单的付款记录同时会被删除，单号：XS001"));
    EXPECT_EQ(head("XS001", "有效").toInt(), 0);
    EXPECT_EQ(listed(w), (QStringList{"XS003"}));  // reopened: the invalid order left the list

    // Valid again: asked Yes/No, the list is not reopened.
    w.YouxiaoCheck->setChecked(false);
    w.SpeedButton1Click();
    ASSERT_EQ(listed(w), (QStringList{"XS001"}));
    msg->answer(Msg::Answer::No);
    w.MakeValidClick();
    EXPECT_EQ(msg->lastText(), "确定所选销售单设为生效吗?");
    EXPECT_EQ(head("XS001", "有效").toInt(), 0);
    msg->answer(Msg::Answer::Yes);
    // Goes through the button itself, so its connection to the command is checked along with the
    // effect.
    w.FlatButton2->click();
    EXPECT_EQ(msg->lastText(), "操作完毕，有3-5秒的延迟，请稍后刷新。");
    EXPECT_EQ(head("XS001", "有效").toInt(), -1);
    EXPECT_EQ(listed(w), (QStringList{"XS001"}));
    // For an order that is already valid the command reports so, and the earlier question is not
    // the last message.
    w.MakeValidClick();
    EXPECT_EQ(msg->lastText(), "该销售单已是有效状态！");
}

TEST_F(SalesMangerTest, WholeListCommandsNeedPermission23AndWorkOnTheListedRows) {
    TSales_Manger& w = open();  // XS001, XS003 of 总店
    // Pairs each command with its refusal, because the wording differs from one to the next.
    struct Refusal {
        void (TSales_Manger::*run)();
        const char* text;
    } refusals[] = {{&TSales_Manger::SettleAllClick, "您没有权限23!"},
                    {&TSales_Manger::UnsettleAllClick, "您没有权限!"},
                    {&TSales_Manger::ReconcileAllClick, "您没有权限!"},
                    {&TSales_Manger::RepairWarehousesClick, "您没有23权限!"}};
    denyRight(23);
    for (const Refusal& r : refusals) {
        (w.*r.run)();
        EXPECT_EQ(msg->lastText(), r.text);
    }
    // Right 23 is still denied here, yet the message now names 3, so right 3 is tested before 23.
    denyRight(3);
    w.RepairWarehousesClick();
    EXPECT_EQ(msg->lastText(), "您没有3权限!");
    EXPECT_EQ(msg->unusedAnswers(), 0);
    // Only 23 is given back; right 3 stays denied, and the commands below work without it.
    Form1().state().UserRights[22] = '1';

    msg->answer(Msg::Answer::Ok);
    w.SettleAllClick();
    EXPECT_TRUE(msg->saw("确认把列表销售单都改为已清款状态吗?"));
    EXPECT_EQ(msg->lastText(), "操作完成，请稍候3-5秒再刷新。");
    // Both listed orders were processed, out of the four in the database.
    EXPECT_EQ(w.StatusPanel2->text(), "操作进度：2/2");
    // XS001 had 10 paid and goes up to its full 3 × 10.
    EXPECT_DOUBLE_EQ(head("XS001", "已付金额").toDouble(), 30);
    EXPECT_DOUBLE_EQ(head("XS003", "已付金额").toDouble(), 8);
    EXPECT_EQ(head("XS002", "已清款").toInt(), -1);  // not listed, as it was
    EXPECT_EQ(head("XS004", "已清款").toInt(), 0);
    EXPECT_EQ(logs("销售单改为已清款,单号:XS003"), 1);

    msg->answer(Msg::Answer::Ok);
    w.NoPointsAllClick(true);
    EXPECT_TRUE(msg->saw("确定要把列表销售单的商品全部标记为特价商品不积分吗?"));
    // One line each for XS001 and XS003; the lines of the unlisted orders keep their mark unset.
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 特价<>0"), 2);
    EXPECT_EQ(logs("列表销售单改为特价不积分"), 1);
}

TEST_F(SalesMangerTest, TheBatchSettlementOpensForTheRowsCustomer) {
    TSales_Manger& w = open();
    denyRight(28);
    w.FlatButton3->click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[27] = '1';
    w.FlatButton3->click();
    TKehuJZ_Form& k = KehuJZ_Form();
    EXPECT_TRUE(k.isVisible());
    EXPECT_EQ(k.windowTitle(), "往来客户批量结帐");
    // Code and name come from the list's current row, XS001.
    EXPECT_EQ(k.Label15->text(), "C1");
    EXPECT_EQ(k.Label12->text(), "张三");
    // 全部客户往来余额: the result window.
    w.FlatButton4->click();
    EXPECT_TRUE(ShowSQLTable().isVisible());
}

TEST_F(SalesMangerTest, RefreshKeepsTheStatisticsWhichTheirOwnButtonRecomputes) {
    TSales_Manger& w = open();
    // Written straight to the database behind the open window, so the list and the figures are
    // both out of date until asked to reload.
    sale(db(), {.number = "XS005", .date = "2026-03-18", .customerCode = "C1", .customerName = "张三"},
         {SaleLineRow{.code = "P5", .qty = 1.0, .list = 5.0, .price = 5.0}});
    w.ToolButton14Click();  // 刷新
    EXPECT_EQ(listed(w), (QStringList{"XS001", "XS003", "XS005"}));
    // The list already has three orders while the month's count still says 2: refreshing reloads
    // the rows and leaves the statistics alone.
    EXPECT_EQ(stat(w, 0), "2");
    EXPECT_EQ(stat(w, 5), "4");
    w.RefreshStats->click();
    EXPECT_EQ(stat(w, 0), "3");
    // 30 + 8 + 5 = 43 with the new order.
    EXPECT_EQ(stat(w, 1), "43");
    EXPECT_EQ(stat(w, 5), "5");
    // Double-clicking the warehouse or number box empties it.
    QTest::mouseDClick(w.RzComboBox1->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(w.RzComboBox1->currentText(), "");
    w.RzComboBox5->setEditText("XS00");
    QTest::mouseDClick(w.RzComboBox5->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(w.RzComboBox5->currentText(), "");
}

TEST_F(SalesMangerTest, ManyValidOrdersAdviseAYearEndClose) {
    // One recursive statement numbers 1 to 5000 and inserts a header for each, much quicker than
    // 5,000 calls. No lines are added, since only the headers matter here.
    db().exec("with recursive n(i) as (select 1 union all select i+1 from n where i < 5000) "
              "insert into 销售记录表(单号,日期,运费,有效) select 'XT'||i, '2025-01-01', 0, -1 from n");
    TSales_Manger& w = open();  // 5,004 valid orders
    // The text looked for is 5000, not the actual count of 5004.
    EXPECT_TRUE(w.StatusPanel2->text().contains("5000")) << w.StatusPanel2->text().toStdString();
}

TEST_F(SalesMangerTest, TheAverageCostIsLeftOutWhenTheMenuSaysSo) {
    // The only purchase of P1 is 10 at 6, so its average cost is exactly 6.
    purchase(db(), {.number = "JH1", .date = "2026-02-01", .supplierCode = "G1", .supplierName = "供货商"},
             {PurchaseLineRow{.time = "2026-02-01 09:00:00", .code = "P1", .qty = 10.0, .price = 6.0}});
    TSales_Manger& w = open();
    EXPECT_FALSE(w.NoAverageCost->isChecked());
    w.FlatButton1Click();
    TSales_Dan_Look& v = Sales_Dan_Look();
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "junjiajinjia").toDouble(), 6);
    // The tick takes effect when an order is opened, so the same row is opened again to see the
    // cost drop to 0.
    w.NoAverageCost->setChecked(true);
    w.FlatButton1Click();
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "junjiajinjia").toDouble(), 0);
    // Shown again, the item is unticked.
    w.close();
    // The reference w is used again after closing, so the window object has to outlive close().
    open();
    EXPECT_FALSE(w.NoAverageCost->isChecked());
}

// The average cost never stops the order from opening: its failure is told, not shown as 0.
TEST_F(SalesMangerTest, AFailedAverageCostIsToldAndTheOrderStillOpens) {
    TSales_Manger& w = open();
    // Renaming the purchase table makes the cost query fail while the sales tables stay readable.
    db().exec("alter table 采购明细记录表 rename to 采购明细记录表_别处");
    msg->clear();
    w.FlatButton1Click();
    EXPECT_TRUE(msg->texts().contains("计算均价进价出错。")) << msg->texts().join("|").toStdString();
    TSales_Dan_Look& v = Sales_Dan_Look();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.windowTitle(), "查看销售单");
    // Stops here if no lines were loaded, since the next check reads row 0.
    ASSERT_GT(v.MemTableEh1->count(), 0);
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "junjiajinjia").toDouble(), 0);
    // Without the cost, nothing is said.
    msg->clear();
    w.NoAverageCost->setChecked(true);
    w.FlatButton1Click();
    EXPECT_FALSE(msg->texts().contains("计算均价进价出错。"));
}

TEST_F(SalesMangerTest, CheckingTheLinesTellsEachOrderItGaveAHeader) {
    TSales_Manger& w = open();
    msg->answer(Msg::Answer::Ok);
    w.CheckLinesClick();
    // Every order has its header at this point, so nothing is reported as repaired.
    EXPECT_EQ(msg->texts().size(), 1);  // the question only
    // Adds a line without a header, the case the check is meant to find.
    saleLine(db(), SaleLineRow{.number = "XS9", .code = "P1", .qty = 1.0, .price = 3.0, .customerCode = "C1",
                               .customerName = "张三"});
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.CheckLinesClick();
    EXPECT_EQ(msg->lastText(), "找到错误单据，已初步修复，单号：XS9");
    // The header created for XS9 takes the retail caption that the fixture put into the state.
    EXPECT_EQ(head("XS9", "价格类型").toString(), "零售价");
    msg->answer(Msg::Answer::Cancel);
    w.RepairWarehousesClick();
    EXPECT_EQ(msg->lastText(), "确认进行-所有销售单仓库问题修复?");
}

// The view opened from the list: paid from the payment rows, no grid hints, Enter to the next cell.
TEST_F(SalesMangerTest, TheViewFollowsTheOptions) {
    // Both payments name XS001 and code C1 but differ in the customer's name, which separates the
    // two ways of adding them up below.
    db().exec("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称,销售单号) values"
              "('FK1',12,'2026-03-06','C1','张三','XS001'),('FK2',5,'2026-03-06','C1','别人','XS001')");
    // The options are set before the window opens, so its first query already follows them.
    Form1().state().opt.OptPaidFromPayments = true;
    Form1().state().opt.OptNoGridHints = true;
    TSales_Manger& w = open();
    // The list adds every payment for the order, 12 + 5 = 17, in place of the 10 stored with it.
    EXPECT_EQ(w.ADOQuery1->value(0, "已付金额").toDouble(), 17);
    w.FlatButton1Click();
    TSales_Dan_Look& v = Sales_Dan_Look();
    // The view counts only the payment under the order's own customer name, so FK2 is left out and
    // 12 remains.
    EXPECT_EQ(v.RzNumericEdit3->text(), "12");
    EXPECT_TRUE(v.DBGridEh1->toolTip().isEmpty());
    v.ToolButton1Click();
    // The paid amount is derived from payment rows, so its box stays disabled even in edit mode.
    EXPECT_FALSE(v.RzNumericEdit3->isEnabled());
    const int qty = v.DBGridEh1->columnIndex("shuliang");
    v.DBGridEh1->view()->setCurrentIndex(v.DBGridEh1->view()->model()->index(0, qty));
    QTest::keyClick(v.DBGridEh1->view(), Qt::Key_Return);
    // Checks that Enter left the quantity column, without fixing which column comes next.
    EXPECT_NE(v.DBGridEh1->currentColumn(), qty);
}

}  // namespace
