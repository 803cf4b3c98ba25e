// The stock-taking windows as a shop uses them: a shelf counted from a terminal's file and saved,
// a draft kept and read back, a sheet reopened from the list, edited and deleted, the summary report.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "../core/backoffice_fixture.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reportlaunchers.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/pandian_add.h"
#include "backoffice/stockops/pandian_look.h"
#include "backoffice/stockops/pandianmanger.h"
#include "common/stock.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/tone.h"
#include "shop.h"
#include "typing.h"

namespace {

using namespace Shop;

// These tests press the handlers of the entry window, the list and the sheet viewer directly, then
// read the result back from the database, the grid's table and the recorded messages. SetUp signs
// in a user and stocks two products, and openEntry brings up the entry window that the tests start
// from. A question box is answered through msg before the click that raises it, so the order of
// those two lines matters. Sheets saved by one window are the input of the next, so the longer
// tests depend on their steps running in sequence.
class StockTakeWindowTest : public BackofficeTest {
protected:
    // The base SetUp runs first, because the main form's state and the database are used right
    // after it. P1 starts with 10 in 总店 and P3 with 25, and the expected figures below are worked
    // out from these.
    void SetUp() override {
        BackofficeTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(17, 30)));
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserJobNumber = QStringLiteral("07");
        s.UserDepartment = QStringLiteral("总店");
        // Right number n is the character at index n-1, so 100 ones grant rights 1 to 100 and the
        // test for right 58 changes index 57.
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        s.salesmen.items = {QStringLiteral("小李"), QStringLiteral("老王")};
        // Differs from CurrentUser on purpose of the checks: the entry window must offer this
        // name, 老王, as the counting person and not the signed-in 小李.
        s.salesmen.text = QStringLiteral("老王");
        catalogueProduct("P1", "可乐", 3, 2, 2.8, 2.5, {{"商品类别", "饮料"}, {"单位系数", 0}});
        openingStock("P1", "总店", 10, "6901");
        // With 12 to a box, a count of 30 shows as 2箱6个. P1 has a factor of 0, which leaves it
        // without a box size.
        catalogueProduct("P3", "面包", 5, 3, 4.5, 4.8, {{"辅助单位", "箱"}, {"单位系数", 12}, {"单位", "个"}});
        openingStock("P3", "总店", 25, "6903");
        Tone::setHook([](int, int) {});  // no sound from the tests
    }
    void TearDown() override {
        // The hook is set through a static call and would outlast this test, so an empty one is
        // put back before the base cleans up.
        Tone::setHook({});
        BackofficeTest::TearDown();
    }
    // The stock expression is built around the two placeholder names, and the values are bound
    // here. A null result converts to 0, so an expected 0 does not tell missing rows from a zero
    // balance.
    double stock(const QString& code, const QString& wh) {
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Opens the window by the main window's command, so the command's registration is tested too.
    // grab() paints the window into a pixmap that is dropped, which runs the layout and drawing
    // code.
    TPandian_add& openEntry() {
        EXPECT_TRUE(Commands::run("FlatButton12Click"));
        TPandian_add& w = Pandian_add();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Finds a line by product, so that tests need not rely on the order of lines. Returns the
    // first match, or -1 when the product is not on the sheet.
    int lineOf(const MemTable& t, const QString& code) {
        for (int r = 0; r < t.count(); ++r)
            if (t.value(r, "商品编号").toString() == code) return r;
        return -1;
    }
    // Writes the file in GBK, one code and count per line with a tab between. The path is the same
    // on every call, so a later file takes the place of the earlier one.
    QString importFile(const QStringList& lines) {
        const QString path = folder->path() + "/data/盘点机.txt";
        EXPECT_TRUE(Gbk::writeLines(path, lines));
        return path;
    }
};

TEST_F(StockTakeWindowTest, ShelfCountedFromTheTerminalFileCorrectsTheStock) {
    TPandian_add& w = openEntry();
    EXPECT_TRUE(w.RzEdit1->text().startsWith("PD07"));
    EXPECT_EQ(w.FlatComboBox1->currentText(), "库存调整");  // no categories set up
    EXPECT_EQ(w.FlatComboBox4->currentText(), "老王");
    w.importFile(importFile({"6901\t7", "6903\t30", "无此码\t5", "6901\t1"}));
    // Four file lines give two sheet lines: 6901 occurs twice and is merged, and the unknown code
    // is skipped without stopping the import.
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    const int cola = lineOf(*w.MemTableEh1, "P1"), bread = lineOf(*w.MemTableEh1, "P3");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(cola, "shuliang").toDouble(), 8);  // 7, then one more of the same
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(cola, "kcshuliang").toDouble(), 10);
    // The difference is counted minus book stock, 8 - 10 = -2, so a loss is negative.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(cola, "shuliangcha").toDouble(), -2);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(bread, "shuliang").toDouble(), 30);
    EXPECT_EQ(w.MemTableEh1->value(bread, "fzshuliang").toString(), "2箱6个");
    // A number typed into 辅助数量 counts boxes.
    w.MemTableEh1->setValue(bread, "fzshuliang", "2");
    w.MemTableEh1->post(bread);
    // Two boxes of 12 give 24, replacing the 30 from the file. Against a book stock of 25 this
    // turns a gain of 5 into a loss of 1, which the totals below rely on.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(bread, "shuliang").toDouble(), 24);

    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("确认是否无误，保存吗?"));
    EXPECT_EQ(msg->lastText(), "盘点单保存完毕!");
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 8);
    EXPECT_DOUBLE_EQ(stock("P3", "总店"), 24);
    // The filter keeps first() from picking a header whose totals are still null.
    const Row h = db().rows("select * from 盘点记录表 where 盘盈总额 is not null").first();
    EXPECT_DOUBLE_EQ(h["损失总量"].toDouble(), -3);      // −2 and −1
    // Losses are valued at the purchase price. At the selling prices of 3 and 5 the total would be
    // -11 instead of -7.
    EXPECT_DOUBLE_EQ(h["损失总额"].toDouble(), -7);      // −2×2 and −1×3
    EXPECT_DOUBLE_EQ(h["盘盈总量"].toDouble(), 0);
    EXPECT_EQ(h["盘点仓库"].toString(), "总店");
    EXPECT_EQ(h["盘点人员"].toString(), "老王");
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    EXPECT_EQ(w.LossQty->text(), "0");
}

// A count the terminal did not make never reaches the sheet: the file is refused whole, before the
// sheet is started anew, so the lines already counted stay.
TEST_F(StockTakeWindowTest, TerminalFileWithACountThatIsNoNumberIsRefusedWhole) {
    // Each quantity becomes the second line of a file. " inf " is reported without its blanks,
    // 1e400 is too large for a double, and the last case is a proper number that is refused for
    // its range, hence the other message.
    struct Case {
        const char* quantity;
        const char* said;
    } cases[] = {
        {"nan", "盘点机数据文件第2行的数量“nan”不是数字。文件没有导入。"},
        {" inf ", "盘点机数据文件第2行的数量“inf”不是数字。文件没有导入。"},
        {"-Infinity", "盘点机数据文件第2行的数量“-Infinity”不是数字。文件没有导入。"},
        {"1e400", "盘点机数据文件第2行的数量“1e400”不是数字。文件没有导入。"},
        {"十", "盘点机数据文件第2行的数量“十”不是数字。文件没有导入。"},
        {"1000000000000000",
         "盘点机数据文件第2行的数量“1000000000000000”超出范围，必须在-922337203685477和922337203685477之间。文件没有导入。"},
    };
    TPandian_add& w = openEntry();
    // This scanned line and the sheet number read below are what a refused import must leave
    // untouched.
    w.RzButtonEdit2->setText("6903");
    w.RzButtonEdit2ButtonClick();
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    const QString number = w.RzEdit1->text();
    for (const Case& c : cases) {
        // The bad count sits between two good lines. An import that added lines while reading
        // would already have put P1 on the sheet before it met the error.
        w.importFile(importFile({"6901\t7", QString("6903\t") + c.quantity, "6901\t1"}));
        EXPECT_EQ(msg->lastText(), c.said) << c.quantity;
        ASSERT_EQ(w.MemTableEh1->count(), 1) << c.quantity;
        EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), "P3");
        EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shuliang").toDouble(), 1);
        EXPECT_EQ(w.RzEdit1->text(), number);
    }
    // The largest count 盘点数 holds, and a file line without a count, go in.
    w.importFile(importFile({"6901\t922337203685477", "6903\t"}));
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    // The limit is below 2 to the power of 53, so a double holds it exactly and the comparison
    // loses no digits.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(lineOf(*w.MemTableEh1, "P1"), "shuliang").toDouble(), 922337203685477.0);
    // The file line without a count goes in as 1. The P3 line scanned earlier also stood at 1, and
    // the result is not 2 because the accepted import began a new sheet.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(lineOf(*w.MemTableEh1, "P3"), "shuliang").toDouble(), 1);
    EXPECT_EQ(count("select count(*) from 盘点明细记录表"), 0);
}

TEST_F(StockTakeWindowTest, RefusalsLeaveNothingWritten) {
    TPandian_add& w = openEntry();
    w.SpeedButton1Click();  // no lines: nothing, no word
    EXPECT_TRUE(msg->texts().isEmpty());
    w.RzButtonEdit2->setText("6901");
    w.RzButtonEdit2ButtonClick();
    // A single blank must be treated as an empty name.
    w.FlatComboBox4->setEditText(" ");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "盘点人员不能为空!");
    // The person is still blank here, yet the message names the warehouse: the warehouse is
    // checked before the person.
    w.FlatComboBox2->setEditText("");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "盘点仓库不能为空!");
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "请选择盘点仓库！");
    EXPECT_EQ(count("select count(*) from 盘点明细记录表"), 0);
}

// The counted quantity is typed into the line as a user does: the cell editor keeps the keys.
TEST_F(StockTakeWindowTest, TypedCountEditsTheLine) {
    TPandian_add& w = openEntry();
    w.RzButtonEdit2->setText("6901");
    w.RzButtonEdit2ButtonClick();
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    // The scan left a count of 1, and the typed 4 has to replace it and not be appended to it.
    Typing::intoCell(w, *w.DBGridEh1, 0, w.MemTableEh1->fieldIndex("shuliang"), "4");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shuliang").toDouble(), 4);
    w.close();
}

TEST_F(StockTakeWindowTest, DraftMovesNothingAndComesBack) {
    TPandian_add& w = openEntry();
    w.RzButtonEdit2->setText("6901");
    w.RzButtonEdit2ButtonClick();
    w.MemTableEh1->setValue(0, "shuliang", 4);
    w.MemTableEh1->setValue(0, "pdbeizhu", "后仓");
    w.MemTableEh1->post(0);
    msg->answer(Msg::Answer::Ok);
    w.SpeedButton2Click();
    EXPECT_EQ(msg->lastText(), "保存草稿完成,下次可以用上面的[读取草稿]功能来导入本次的数据。");
    // A draft is stored without touching stock, so the book figure is still 10 although 4 were
    // counted.
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 10);
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    // Another user's draft is not read.
    db().exec("insert into 盘点记录表(单号,盘点日期,操作员,盘盈总额,有效) values('PD-Z','2026-03-10','小张',0,0)");
    // The draft belongs to 小张 while 小李 is signed in. With 有效 at 0 it looks like the user's own
    // draft except for the operator in its header.
    db().exec("insert into 盘点明细记录表(单号,商品编号,帐面数,盘点数,有效) values('PD-Z','P3',25,1,0)");

    msg->answer(Msg::Answer::Ok);
    w.ToolButton10Click();
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), "P1");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shuliang").toDouble(), 4);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "kcshuliang").toDouble(), 10);
    // The line's note 后仓 is not brought back with the draft; count and book stock are.
    EXPECT_TRUE(w.MemTableEh1->value(0, "pdbeizhu").toString().isEmpty());
    EXPECT_EQ(msg->lastText(), "已清空盘点草稿，现在可以添加或者修改盘点内容，修改后按【确定保存】来生效保存");
    // Reading a draft removes it from the database, so from then on its lines exist only in the
    // window until they are saved again.
    EXPECT_EQ(count("select count(*) from 盘点明细记录表 where 有效=0"), 1);  // 小张's
    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 4);
}

TEST_F(StockTakeWindowTest, ListOpensEditsDeletesAndReports) {
    TPandian_add& w = openEntry();
    w.RzButtonEdit2->setText("6901");
    w.RzButtonEdit2ButtonClick();
    w.RzButtonEdit2->setText("6903");
    w.RzButtonEdit2ButtonClick();
    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();  // counted 1 each
    w.close();
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 1);

    ASSERT_TRUE(Commands::run("KucunList1:盘点明细"));
    TPandianManger& l = PandianManger();
    l.grab();
    ASSERT_EQ(l.ADOQuery1->count(), 1);
    l.FlatButton2Click();
    TPandian_Look& v = Pandian_Look();
    ASSERT_TRUE(v.isVisible());
    v.grab();
    ASSERT_EQ(v.MemTableEh1->count(), 2);
    EXPECT_EQ(v.MemTableEh1->value(0, "商品编号").toString(), "P1");  // stored order
    // The right is taken away while the viewer is already open, so the refusal shows that it is
    // checked at the click and not when the window opens.
    Form1().state().UserRights[57] = QLatin1Char('0');
    v.ToolButton11Click();
    EXPECT_EQ(msg->lastText(), "您没有58号权限!");
    Form1().state().UserRights[57] = QLatin1Char('1');
    v.ToolButton11Click();
    // Row 0 is P1, as checked above. Its count goes from 1 to 6.
    v.MemTableEh1->setValue(0, "shuliang", 6);
    v.MemTableEh1->post(0);
    // Moving the clock into April before saving makes a line stamped with the time of the edit
    // show up in the check on 时间 below.
    Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    msg->answer(Msg::Answer::Ok);
    v.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "盘点单修改完毕!");
    // The edit takes the place of the first save: stock ends at the corrected count of 6 and does
    // not build on the 1 left before.
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 6);
    // The sheet stays in March: its lines keep their time.
    EXPECT_EQ(count("select count(*) from 盘点明细记录表 where 时间 like '2026-03-10%'"), 2);

    // The summary covers the whole end day (lines written at 17:22:48).
    ReportLaunchers::N147Click();
    TPubDateSearch& d = PubDateSearch();
    ASSERT_TRUE(d.isVisible());
    d.RzDateTimeEdit1->setDate(QDate(2026, 3, 1));
    d.RzDateTimeEdit2->setDate(QDate(2026, 3, 10));
    d.FlatButton89Click();
    // One row for each of the two products on the sheet. An end date taken as midnight would miss
    // the lines written later on March 10.
    EXPECT_EQ(ShowSQLTable().ADOQuery1->count(), 2);

    l.ToolButton14Click();
    msg->answer(Msg::Answer::Ok);
    l.ToolButton5Click();
    EXPECT_EQ(msg->lastText(), "操作完成，请稍候3-5秒再刷新。");
    // Deleting the sheet takes its correction back, so P1 returns to its opening stock of 10.
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 10);
    EXPECT_EQ(count("select count(*) from 盘点明细记录表"), 0);
    EXPECT_EQ(l.ADOQuery1->count(), 0);
}

}  // namespace
