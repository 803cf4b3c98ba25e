/*
 * Drives the sales summary window TSaleHuizong together with its two pickers and the result window
 * ShowSQLTable. The chosen mode decides what the value box offers, whether a picker opens and how
 * the query is narrowed; the result is then read from ShowSQLTable's query. Changing the mode by
 * code doesn't refresh the value list, so the tests call the box's exit handler or send it a focus
 * event. Windows are reached through accessors that return the same object again, so a picker's
 * text and mode last from one step to the next unless opening it resets them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "backoffice/core/commands.h"
#include "backoffice/core/dataini.h"
#include "backoffice/sales/salehuizong.h"
#include "backoffice/sales/selectgongyingshang.h"
#include "backoffice/sales/selectproform.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

// Today is 2026-03-16 (the fixture's clock). Two orders this month, one in February.
class SaleHuizongTest : public SalesWindowTest {
protected:
    // The February order XS0 has the same customer as XS1 and the same product P002, so only the
    // date range keeps it out of the results. The remembered mode must be in the state before the
    // window opens, because opening reads it.
    void SetUp() override {
        SalesWindowTest::SetUp();
        product(db(), {.code = "P001", .name = "可乐", .spec = "330ml", .unit = "瓶", .retail = 3.0, .category = "饮料"});
        product(db(), {.code = "P002", .name = "饼干", .spec = "100g", .unit = "包", .retail = 6.0, .category = "零食"});
        product(db(), {.code = "P003", .name = "薯片", .spec = "70g", .unit = "袋", .retail = 8.0, .category = "零食"});
        partner(db(), {.code = "K01", .name = "张三"});
        partner(db(), {.code = "K02", .name = "李四商行", .kind = "批发"});
        partner(db(), {.code = "G01", .name = "宏达供应", .kind = "供应商"});
        sale(db(), {.number = "XS1", .date = "2026-03-02", .customerCode = "K01", .customerName = "张三"},
             {{.code = "P001", .name = "可乐", .qty = 10.0, .price = 3.0}, {.code = "P002", .name = "饼干", .qty = 4.0, .price = 6.0}});
        sale(db(), {.number = "XS2", .date = "2026-03-05", .customerCode = "K02", .customerName = "李四商行",
                    .warehouse = "分店"},
             {{.code = "P002", .name = "饼干", .qty = 2.0, .price = 6.0}});
        sale(db(), {.number = "XS0", .date = "2026-02-27", .customerCode = "K01", .customerName = "张三"},
             {{.code = "P002", .name = "饼干", .qty = 50.0, .price = 6.0}});
        Form1().state().SalesQueryMode = "按仓库汇总";
        Form1().state().PosAccount = "现金";
    }
    // Returns a reference to the shared window, so calling it twice in a test shows the same
    // object again. grab() renders it, which runs its painting code without a person looking at
    // it.
    TSaleHuizong& open() {
        EXPECT_TRUE(WindowRegistry::open("TSaleHuizong"));
        TSaleHuizong& w = SaleHuizong();
        w.grab();
        return w;
    }
    // Keeps the box's order, so comparisons also check that 全部 comes last.
    QStringList listed(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Reads the result of the latest query, so a query must have been run through FlatButton89
    // first.
    QString resultValue(int row, const char* field) {
        return ShowSQLTable().ADOQuery1->value(row, QString::fromUtf8(field)).toString();
    }
};

TEST_F(SaleHuizongTest, OpensOnTheRememberedModeAndShowsTheSummary) {
    TSaleHuizong& w = open();
    EXPECT_EQ(w.FlatComboBox10->currentText(), "按仓库汇总");
    EXPECT_EQ(w.FlatComboBox10->count(), 16);
    EXPECT_EQ(listed(w.RzButtonEdit1), (QStringList{"总店", "分店", "全部"}));
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "全部");
    // The range opens as the first of the current month up to today, which takes in XS1 and XS2
    // and leaves out 27 February.
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.RzDateTimeEdit2->date(), QDate(2026, 3, 16));

    w.FlatButton89->click();
    ASSERT_TRUE(ShowSQLTable().isVisible());
    EXPECT_EQ(ShowSQLTable().RzPanel1->text(), " 仓库-全部");
    ASSERT_EQ(ShowSQLTable().ADOQuery1->count(), 2);  // February's order left out
    // Running a summary also writes one log entry under the current operator.
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='商品销量汇总查询' and 操作员='小王'"), 1);

    // Leaving the mode box refills the value list for the mode now shown.
    w.FlatComboBox10->setCurrentText("按业务员汇总");
    // Setting the text by code moves no focus, so the exit handler is called directly to refill
    // the value list.
    w.FlatComboBox10Exit();
    EXPECT_EQ(listed(w.RzButtonEdit1), (QStringList{"小王", "小李", "全部"}));
    w.FlatComboBox10->setCurrentText("按客户名称");
    w.FlatComboBox10Exit();
    // Customers are not listed, as they are chosen through the picker; the editable box still
    // shows 全部 with no items in it.
    EXPECT_EQ(w.RzButtonEdit1->count(), 0);
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "全部");
    // Typed into the box and left: the list of the typed mode.
    w.FlatComboBox10->setCurrentText("按付款方式查询");
    QFocusEvent out(QEvent::FocusOut);
    // An editable combo box keeps its focus in the inner line edit, so the event goes there. This
    // checks that leaving the box really reaches the handler, which the direct calls above bypass.
    QApplication::sendEvent(w.FlatComboBox10->lineEdit(), &out);
    EXPECT_EQ(listed(w.RzButtonEdit1), (QStringList{"现金", "银行", "全部"}));

    // A text that is no mode opens nothing.
    ShowSQLTable().close();
    w.FlatComboBox10->setCurrentText("按天汇总");
    // The result window was closed just before, so if it is visible now this click must have
    // opened it.
    w.FlatButton89Click();
    EXPECT_FALSE(ShowSQLTable().isVisible());
}

TEST_F(SaleHuizongTest, ClosingRemembersTheModeInTheDataFile) {
    TSaleHuizong& w = open();
    w.FlatComboBox10->setCurrentText("按品牌汇总");
    w.close();
    EXPECT_EQ(Form1().state().SalesQueryMode, "按品牌汇总");
    const QStringList lines = Gbk::readLines(DataIni::path());
    // The mode is stored at index 49, the fiftieth line; the size check keeps a shorter file from
    // being read past its end.
    ASSERT_GT(lines.size(), 49);
    EXPECT_EQ(lines[49], "按品牌汇总");
    // Shown again: the remembered mode and its list.
    TSaleHuizong& again = open();
    EXPECT_EQ(again.FlatComboBox10->currentText(), "按品牌汇总");
}

TEST_F(SaleHuizongTest, TheProductPickerFillsTheCodeOrTheName) {
    TSaleHuizong& w = open();
    w.FlatComboBox10->setCurrentText("按商品编号");
    w.FlatComboBox10Exit();
    w.RzButtonEdit1Button->click();
    TSelectProForm& p = SelectProForm();
    ASSERT_TRUE(p.isVisible());
    p.grab();
    EXPECT_EQ(p.rowCount(), 3);  // an empty search lists every product
    EXPECT_EQ(p.DBGrideh1->caption(p.DBGrideh1->columnIndex("单价")), "零售价");
    // The spaces around the text must be ignored: the category matches P002 and P003, leaving two
    // rows.
    p.FlatComboBox4->setCurrentText(" 零食 ");  // found by category too
    p.FlatButton7Click();
    EXPECT_EQ(p.rowCount(), 2);
    p.FlatComboBox4->setCurrentText("饼");
    p.FlatButton7Click();
    ASSERT_EQ(p.rowCount(), 1);
    p.FlatButton1->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "P002");
    // The box takes the code and the tooltip the name; in name mode the two change places.
    EXPECT_EQ(w.RzButtonEdit1->toolTip(), "饼干");
    EXPECT_EQ(w.FlatComboBox10->currentText(), "按商品编号");  // the summary kept its state
    w.FlatButton89Click();
    EXPECT_EQ(ShowSQLTable().RzPanel1->text(), " 商品编号-P002");
    // P002 was sold in XS1, XS2 and XS0, but XS0 is from February, so two rows remain.
    ASSERT_EQ(ShowSQLTable().ADOQuery1->count(), 2);
    EXPECT_EQ(resultValue(0, "单号"), "XS1");
    EXPECT_EQ(resultValue(1, "单号"), "XS2");

    // Name mode: the name, with the code as the hint; Enter in the grid chooses.
    w.FlatComboBox10->setCurrentText("按品名汇总");
    w.FlatComboBox10Exit();
    w.RzButtonEdit1ButtonClick();
    EXPECT_EQ(p.PickMode, kPickByName);
    p.FlatComboBox4->setCurrentText("可乐");
    p.FlatButton7Click();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the grid's inner view, which is where key presses arrive when the grid has the
    // focus.
    QApplication::sendEvent(p.DBGrideh1->view(), &enter);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "可乐");
    EXPECT_EQ(w.RzButtonEdit1->toolTip(), "P001");

    // Nothing found: choosing puts empty texts.
    w.FlatComboBox10->setCurrentText("按商品编号");
    w.RzButtonEdit1ButtonClick();
    // The picker still held the name mode from its last use; opening it for a code mode must clear
    // that, or the name would be filled in again.
    EXPECT_TRUE(p.PickMode.isEmpty());
    p.FlatComboBox4->setCurrentText("没有这种商品");
    p.FlatButton7Click();
    EXPECT_EQ(p.rowCount(), 0);
    // With no row to choose, this picker overwrites the box with empty text, whereas the partner
    // picker below leaves it alone.
    p.SelectClick();
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "");

    // A mode without a picker opens none.
    p.close();
    w.FlatComboBox10->setCurrentText("按仓库");
    w.RzButtonEdit1ButtonClick();
    EXPECT_FALSE(p.isVisible());
}

TEST_F(SaleHuizongTest, ThePartnerPickerFillsTheCustomerName) {
    TSaleHuizong& w = open();
    w.FlatComboBox10->setCurrentText("按客户名称");
    w.FlatComboBox10Exit();
    w.RzButtonEdit1Button->click();
    TSelectGongYingShang& p = SelectGongYingShang();
    ASSERT_TRUE(p.isVisible());
    p.grab();
    // Without a kind set, suppliers are listed beside customers, so G01 makes the third row.
    EXPECT_EQ(p.rowCount(), 3);  // every partner of the register
    p.FlatComboBox4->setCurrentText("李四");
    p.FlatButton7Click();
    ASSERT_EQ(p.rowCount(), 1);
    p.FlatButton1->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "李四商行");
    // The name goes into the box because this mode filters by name; the code is kept only as the
    // tooltip.
    EXPECT_EQ(w.RzButtonEdit1->toolTip(), "K02");
    w.FlatButton89Click();
    EXPECT_EQ(ShowSQLTable().RzPanel1->text(), " 按客户名称李四商行");
    ASSERT_EQ(ShowSQLTable().ADOQuery1->count(), 1);
    EXPECT_EQ(resultValue(0, "单号"), "XS2");

    // An empty list chooses nothing and the picker stays.
    w.RzButtonEdit1ButtonClick();
    p.FlatComboBox4->setCurrentText("无此单位");
    p.FlatButton7Click();
    p.SelectClick();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(w.RzButtonEdit1->currentText(), "李四商行");

    // Opened as the supplier picker it lists the suppliers alone.
    p.close();
    // Kind is changed while the picker is closed, and the opening that follows applies it to both
    // the title and the list.
    p.Kind = PartnerSearch::Kind::Suppliers;
    WindowRegistry::open("TSelectGongYingShang");
    EXPECT_EQ(p.windowTitle(), "请选择一个供应商");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.DBGridEh1->text(0, p.DBGridEh1->columnIndex("商名")), "宏达供应");
}

TEST_F(SaleHuizongTest, TheMainWindowCommandTestsPermission24) {
    denyRight(24);
    msg->clear();
    Commands::run("SalesList1:销量查询");
    EXPECT_TRUE(msg->saw("您没有权限!"));
    // The accessor gives the window object without showing it, so it can be asked even though the
    // command opened nothing.
    EXPECT_FALSE(SaleHuizong().isVisible());
}

}  // namespace
