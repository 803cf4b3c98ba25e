// The transfer windows as a shop uses them, through the main window's commands: goods picked in the
// chooser, scanned and read from a terminal's file, saved, reopened from the list, edited, confirmed
// and deleted, with the stock checked after each.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "../core/backoffice_fixture.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reportlaunchers.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/diaobo_look.h"
#include "backoffice/stockops/diaobomanger.h"
#include "common/stock.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"
#include "typing.h"

namespace {

using namespace Shop;

// Takes transfers through their whole life: entered, saved, reopened from the list, edited,
// confirmed and deleted, with stock in both warehouses compared along the way. The entry window
// reserves its number by writing a header row whose 件数 is null; many checks count such rows to
// show that a reservation is made, replaced or released. openEntry, scan and choose act as the
// user's hands, and msg holds the answer for a question or file dialog and must be given it before
// the click.
class TransferWindowTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserJobNumber = QStringLiteral("07");
        // The user's own department becomes the target of a new transfer, and 总店, where the goods
        // are, its source.
        s.UserDepartment = QStringLiteral("分店");
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        s.salesmen.items = {QStringLiteral("小李"), QStringLiteral("老王")};
        s.salesmen.text = QStringLiteral("老王");
        catalogueProduct("P1", "可乐", 3, 2, 2.8, 2.5, {{"商品类别", "饮料"}});
        openingStock("P1", "总店", 10, "6901");
        catalogueProduct("P3", "面包", 5, 3, 4.5, 4.8, {{"辅助单位", "箱"}, {"单位系数", 12}, {"单位", "个"}});
        openingStock("P3", "总店", 25, "6903");
        // 补货 is inserted first of the two reasons, and it is the one a new transfer is expected to
        // show. The third row supplies the text of the note.
        for (auto [c, v] : {std::pair{"调拨原因", "补货"}, {"调拨原因", "退仓"}, {"调拨单附加说明", "周转"}})
            db().exec("insert into 属性设置表(类别,下拉值) values(:c,:v)", {{"c", QString::fromUtf8(c)}, {"v", QString::fromUtf8(v)}});
    }
    // Takes the number as the messages show it, counted from 1. Right 60 is therefore index 59,
    // which the tests use when they grant it again.
    void denyRight(int n) { Form1().state().UserRights[n - 1] = QLatin1Char('0'); }
    // Works the stock out from the database and not from the window, so it shows what was really
    // saved. A null result reads as 0.
    double stock(const QString& code, const QString& wh) {
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    TDiaobo_ADD& openEntry() {
        EXPECT_TRUE(Commands::run("FlatButton18Click"));
        TDiaobo_ADD& w = Diaobo_ADD();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Picks the chooser's row of that product.
    void choose(const QString& code) {
        TSales_SelectPro& c = Sales_SelectPro();
        // The row number in the chooser's result is also the row in its grid, so the match can be
        // made current before the pick button is pressed.
        for (int i = 0; i < c.resultCount(); ++i)
            if (c.result().at(i).value("商品编号").toString() == code) {
                c.DBGridEh1->setCurrentRow(i);
                c.SpeedButton1Click();
                return;
            }
        // Records a failure without ending the test, so later checks may fail as a consequence of
        // this one.
        ADD_FAILURE() << "not listed: " << code.toStdString();
    }
    // Enters text as a scanner would. In quantity mode a second call is taken as the quantity for
    // the line just scanned and not as a code.
    void scan(TDiaobo_ADD& w, const QString& text) {
        w.RzButtonEdit2->setText(text);
        w.RzButtonEdit2ButtonClick();
    }
    // Gives the first line of that product, or -1. Callers check for -1 before using the result as
    // a row, or have already made sure that the product is there.
    int lineOf(const MemTable& t, const QString& code) {
        for (int r = 0; r < t.count(); ++r)
            if (t.value(r, "商品编号").toString() == code) return r;
        return -1;
    }
};

TEST_F(TransferWindowTest, PickScanAndSaveMovesTheStock) {
    TDiaobo_ADD& w = openEntry();
    const QString number = w.RzEdit1->text();
    EXPECT_TRUE(number.startsWith("DB07"));
    EXPECT_EQ(w.FlatComboBox3->currentText(), "总店");
    EXPECT_EQ(w.FlatComboBox1->currentText(), "分店");
    EXPECT_EQ(w.FlatComboBox4->currentText(), "补货");
    EXPECT_EQ(w.edit1->text(), "周转");
    EXPECT_EQ(w.ComboBox1->currentText(), "调拨单.fr3");
    // The open window already holds its number through this one unfinished header.
    EXPECT_EQ(count("select count(*) from 调拨表 where 件数 is null"), 1);

    w.ToolButton6Click();
    ASSERT_TRUE(Sales_SelectPro().isVisible());
    choose("P1");
    choose("P1");  // the same variant again: one line, 2 moved
    Sales_SelectPro().close();
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "moveshuliang").toDouble(), 2);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "kcshuliang").toDouble(), 10);

    scan(w, "6903");
    const int bread = lineOf(*w.MemTableEh1, "P3");
    ASSERT_GE(bread, 0);
    w.MemTableEh1->setValue(bread, "moveshuliang", 30);
    w.MemTableEh1->post(bread);
    // 30 pieces at 12 to a box are 2 boxes and 6 left over.
    EXPECT_EQ(w.MemTableEh1->value(bread, "fzshuliang").toString(), "2箱6个");
    // A number typed into 辅助数量 counts whole boxes.
    w.MemTableEh1->setValue(bread, "fzshuliang", "3");
    w.MemTableEh1->post(bread);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(bread, "moveshuliang").toDouble(), 36);  // more than the 25 in stock
    EXPECT_EQ(w.MemTableEh1->value(bread, "fzshuliang").toString(), "3箱0个");

    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();
    // Moving more than is in stock is a warning and not a refusal: the save goes on and P3 ends at
    // 25 - 36 = -11 in 总店.
    EXPECT_TRUE(msg->saw("注意：面包 的移动数量大于库存数，这样操作会导致负数。"));
    // The total counts pieces over both lines, 2 + 36 = 38.
    EXPECT_TRUE(msg->saw("向[分店]仓库共移动[38]件商品，确认无误吗？"));
    EXPECT_EQ(msg->lastText(), "操作完成!");
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 8);
    EXPECT_DOUBLE_EQ(stock("P1", "分店"), 2);
    EXPECT_DOUBLE_EQ(stock("P3", "总店"), -11);
    EXPECT_DOUBLE_EQ(stock("P3", "分店"), 36);
    const Row h = db().rows("select * from 调拨表 where 单号=:n", {{"n", number}}).first();
    EXPECT_DOUBLE_EQ(h["件数"].toDouble(), 38);
    EXPECT_EQ(h["经手人"].toString(), "老王");
    EXPECT_EQ(h["附加说明"].toString(), "周转");
    const Row bookOfBread = db().rows("select 数量,单价,进价,辅助单位,单位系数 from 调拨明细表 where 商品编号='P3'").first();
    // 数量 keeps the source's stock from before the move, 25, and not the 36 that were moved.
    EXPECT_DOUBLE_EQ(bookOfBread["数量"].toDouble(), 25);
    EXPECT_DOUBLE_EQ(bookOfBread["单价"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(bookOfBread["进价"].toDouble(), 3);
    EXPECT_EQ(bookOfBread["辅助单位"].toString(), "箱");
    // The window starts the next transfer; header boxes stay, reason and note are emptied.
    EXPECT_NE(w.RzEdit1->text(), number);
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    EXPECT_EQ(w.FlatComboBox1->currentText(), "分店");
    EXPECT_TRUE(w.FlatComboBox4->currentText().isEmpty());
    // The next line of P1 to 分店 knows its last price.
    scan(w, "6901");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "scdanjia").toDouble(), 3);
    w.close();
    // Closing the window releases the number reserved for the next transfer, so no unfinished
    // header stays behind.
    EXPECT_EQ(count("select count(*) from 调拨表 where 件数 is null"), 0);
}

// The quantity is typed into the line as a user does: the cell editor keeps the keys.
TEST_F(TransferWindowTest, TypedQuantityEditsTheLine) {
    TDiaobo_ADD& w = openEntry();
    scan(w, "6903");
    const int bread = lineOf(*w.MemTableEh1, "P3");
    ASSERT_GE(bread, 0);
    // The scan set the quantity to 1, and the typed 30 replaces it.
    Typing::intoCell(w, *w.DBGridEh1, bread, w.MemTableEh1->fieldIndex("moveshuliang"), "30");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(bread, "moveshuliang").toDouble(), 30);
    w.close();
}

TEST_F(TransferWindowTest, RefusalsAndTheLostReservation) {
    TDiaobo_ADD& w = openEntry();
    w.FlatComboBox1->setEditText("总店");
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "调拨到的仓库和来源仓库不能一样!");
    // The accessor is called only after the first check reports that a chooser exists, so the test
    // does not ask for one itself.
    EXPECT_FALSE(hasSales_SelectPro() && Sales_SelectPro().isVisible());
    w.SpeedButton1Click();
    // Picking goods and saving each check the two warehouses, with wording of their own, so both
    // paths are tried for the same mistake.
    EXPECT_EQ(msg->lastText(), "目标仓库和来源仓库不能一样!");
    w.FlatComboBox1->setEditText(" ");
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "请选择调拨到哪个仓库！");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "目标仓库不能为空!");

    w.FlatComboBox1->setEditText("分店");
    scan(w, "6901");
    const QString number = w.RzEdit1->text();
    db().exec("delete from 调拨表 where 单号=:n", {{"n", number}});  // gone, as from another computer
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    // The failed save has already reserved another number and put it in the box, while no line has
    // been written.
    EXPECT_EQ(count("select count(*) from 调拨表 where 件数 is null and 单号='" + w.RzEdit1->text() + "'"), 1);
    EXPECT_EQ(count("select count(*) from 调拨明细表"), 0);
    msg->answer(Msg::Answer::Ok);
    // The scanned line survived the change of number, so saving again needs no new entry.
    w.SpeedButton1Click();  // saves under the new number
    EXPECT_EQ(msg->lastText(), "操作完成!");
    EXPECT_EQ(count("select count(*) from 调拨明细表"), 1);

    // Cancel at the question: nothing written.
    scan(w, "6901");
    msg->answer(Msg::Answer::Cancel);
    w.SpeedButton1Click();
    // Still the one line from the save before.
    EXPECT_EQ(count("select count(*) from 调拨明细表"), 1);
}

TEST_F(TransferWindowTest, TypedNumberOfASavedTransferIsRefused) {
    TDiaobo_ADD& w = openEntry();
    scan(w, "6901");
    const QString saved = w.RzEdit1->text();
    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();
    const QString fresh = w.RzEdit1->text();
    w.RzEdit1->setText(saved);
    // setText does not emit textEdited in Qt, so the signal is sent by hand to make the new text
    // count as typed by the user. The exit handler is called by hand as well.
    emit w.RzEdit1->textEdited(saved);
    w.RzEdit1Exit();
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    EXPECT_NE(w.RzEdit1->text(), saved);
    // The saved transfer keeps its header: refusing its number must not release or duplicate it.
    EXPECT_EQ(count("select count(*) from 调拨表 where 单号='" + saved + "'"), 1);
    // A free typed number is reserved in place of the window's.
    w.RzEdit1->setText("DB-手写1");
    emit w.RzEdit1->textEdited("DB-手写1");
    w.RzEdit1Exit();
    EXPECT_EQ(count("select count(*) from 调拨表 where 单号='DB-手写1' and 件数 is null"), 1);
    // Taking the typed number gives up the one reserved earlier, so a window does not hold two.
    EXPECT_EQ(count("select count(*) from 调拨表 where 单号='" + fresh + "'"), 0);
}

TEST_F(TransferWindowTest, TerminalFileAddsOneLinePerKnownCode) {
    TDiaobo_ADD& w = openEntry();
    const QString path = folder->path() + "/data/盘点机.txt";
    // The unknown code and the line without a tab are dropped, and the rest of the file is still
    // read. The last line names P1 by product number and not by barcode.
    ASSERT_TRUE(Gbk::writeLines(path, {"6901\t3", "6903\t12", "无此码\t5", "没有制表符", "P1\t100"}));
    msg->answerFile(path);
    scan(w, "6903");  // a line of the document before: the import starts a new transfer
    w.ToolButton9Click();
    // The import began a new transfer, and the reservation of the one before did not stay behind.
    EXPECT_EQ(count("select count(*) from 调拨表 where 件数 is null"), 1);
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    // "P1" finds P1's line again (one stock row): its 100 go to that line, read whole, not to the last line.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(lineOf(*w.MemTableEh1, "P1"), "moveshuliang").toDouble(), 103);
    // 12 and not 13, because the P3 line scanned before the import went with the old transfer.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(lineOf(*w.MemTableEh1, "P3"), "moveshuliang").toDouble(), 12);
    // Quantity mode was only for the import: a scan now adds at once without waiting for a quantity.
    scan(w, "6903");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(lineOf(*w.MemTableEh1, "P3"), "moveshuliang").toDouble(), 13);
    // In quantity mode the box would now hold a 1 waiting to be confirmed, as the next test shows.
    EXPECT_TRUE(w.RzButtonEdit2->text().isEmpty());
}

TEST_F(TransferWindowTest, QuantityModeTakesTheSecondEntry) {
    // Switched on before the window is opened, so the entry starts in this mode.
    Form1().state().opt.OptBarcodeQtyMode = true;
    TDiaobo_ADD& w = openEntry();
    scan(w, "6901");
    EXPECT_EQ(w.RzButtonEdit2->text(), "1");
    scan(w, "5a");
    EXPECT_EQ(msg->lastText(), "第二次输入的数量必须为数字。");
    // A refused quantity leaves the line at the 1 it got from the scan.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "moveshuliang").toDouble(), 1);
    scan(w, "5");
    // The second entry sets the quantity and is not added to the first: 5, not 6.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "moveshuliang").toDouble(), 5);
}

TEST_F(TransferWindowTest, ChangingTheSourceEmptiesTheLines) {
    TDiaobo_ADD& w = openEntry();
    scan(w, "6901");
    w.FlatComboBox3->setCurrentIndex(1);
    // Changing the index in code does not emit the signal Qt sends for a user's choice, so the
    // handler is called directly.
    w.FlatComboBox3Select();
    EXPECT_EQ(msg->lastText(), "仓库被改变，请重新添加商品。");
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    // Even after the lines are cleared, the number in the box has its reservation.
    EXPECT_EQ(count("select count(*) from 调拨表 where 件数 is null and 单号='" + w.RzEdit1->text() + "'"), 1);
    // 全部调拨 moves each line's whole stock.
    w.FlatComboBox3->setCurrentIndex(0);
    w.FlatComboBox3Select();
    w.FlatComboBox1->setEditText("分店");
    scan(w, "6903");
    w.ToolButton1Click();
    // The scan gave 1; the button raises it to the 25 that 总店 holds.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "moveshuliang").toDouble(), 25);
    EXPECT_EQ(msg->lastText(), "列表商品的移动数量已全部改为库存数");
}

TEST_F(TransferWindowTest, ListOpensEditsConfirmsAndDeletes) {
    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    TDiaobo_ADD& w = openEntry();
    scan(w, "6901");
    scan(w, "6903");
    w.RzCheckBox1->setChecked(false);  // saved unconfirmed
    msg->answer(Msg::Answer::Ok);
    w.SpeedButton1Click();
    w.close();
    // An unconfirmed transfer is stored but moves no stock, so 分店 still has none.
    EXPECT_DOUBLE_EQ(stock("P1", "分店"), 0);

    ASSERT_TRUE(Commands::run("KucunList1:调拨明细"));
    TDiaoboManger& l = DiaoboManger();
    ASSERT_TRUE(l.isVisible());
    l.grab();
    ASSERT_EQ(l.ADOQuery1->count(), 1);
    const QString number = l.currentRow().value("单号").toString();

    // Confirm: header and lines count, a second confirm is refused.
    msg->answer(Msg::Answer::Yes);
    l.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "操作完毕，有3-5秒的延迟，请稍后刷新。");
    // Confirming makes the stored line count: the 1 scanned for P1 arrives in 分店.
    EXPECT_DOUBLE_EQ(stock("P1", "分店"), 1);
    l.ToolButton14Click();
    l.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "该调拨单已是有效状态！");

    l.FlatButton1Click();
    TDiaobo_Look& v = Diaobo_Look();
    ASSERT_TRUE(v.isVisible());
    v.grab();
    EXPECT_EQ(v.RzEdit1->text(), number);
    EXPECT_TRUE(v.RzCheckBox1->isChecked());
    ASSERT_EQ(v.MemTableEh1->count(), 2);
    EXPECT_EQ(v.MemTableEh1->value(0, "商品编号").toString(), "P3");  // newest first
    // The viewer opens locked. This button becomes enabled once the edit button has been pressed
    // by a user with right 60.
    EXPECT_FALSE(v.ToolButton12->isEnabled());

    denyRight(60);
    v.ToolButton11Click();
    EXPECT_EQ(msg->lastText(), "您没有60号权限!");
    EXPECT_FALSE(v.ToolButton12->isEnabled());
    Form1().state().UserRights[59] = QLatin1Char('1');
    v.ToolButton11Click();
    EXPECT_TRUE(v.ToolButton12->isEnabled());
    // Row 1 is P1, since the later scanned P3 is listed first.
    v.MemTableEh1->setValue(1, "moveshuliang", 4);
    v.MemTableEh1->post(1);
    v.FlatComboBox4->setEditText("退仓");
    msg->answer(Msg::Answer::Ok);
    v.FlatButton2Click();
    // 4 of P1 and the unchanged 1 of P3 make 5.
    EXPECT_TRUE(msg->saw("向[分店]仓库共移动[5]件商品，确认无误吗？"));
    EXPECT_EQ(msg->lastText(), "操作完成!");
    EXPECT_DOUBLE_EQ(stock("P1", "分店"), 4);
    // 10 - 4 = 6: the edit replaces the earlier move of 1. If both counted, 总店 would be down to 5.
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 6);
    EXPECT_EQ(db().scalar("select 调拨原因 from 调拨表 where 单号=:n", {{"n", number}}).toString(), "退仓");
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改调拨单，单号：" + number + "'"), 1);

    // Delete: without 60 refused; with it the stock returns.
    l.ToolButton14Click();
    // The same right guards both editing and deleting.
    denyRight(60);
    l.ToolButton5Click();
    EXPECT_EQ(msg->lastText(), "您没有60号权限!");
    Form1().state().UserRights[59] = QLatin1Char('1');
    msg->answer(Msg::Answer::Ok);
    l.ToolButton5Click();
    EXPECT_TRUE(msg->saw("确认删除这张调拨单吗?单号：" + number));
    EXPECT_EQ(msg->lastText(), "操作完毕！请稍后3-5秒刷新数据。");
    EXPECT_DOUBLE_EQ(stock("P1", "分店"), 0);
    // With its lines gone the transfer no longer counts, and P1 is back at its opening 10 in 总店.
    EXPECT_DOUBLE_EQ(stock("P1", "总店"), 10);
    EXPECT_EQ(count("select count(*) from 调拨明细表"), 0);
    EXPECT_EQ(l.ADOQuery1->count(), 0);
}

TEST_F(TransferWindowTest, ViewRefusesEmptyFiguresOfStoredLines) {
    // Header and line are written straight into the tables, because the line needs a 进价 of null to
    // set up the case.
    db().exec("insert into 调拨表(日期,单号,目标仓库,来源仓库,件数,有效,操作员) values('2026-03-04','DB9','分店','总店',2,-1,'小李')");
    db().exec("insert into 调拨明细表(单号,商品编号,品名,数量,调拨数,单价,进价,批发价,会员价,单位系数,来源仓库,目标仓库,有效,日期) "
              "values('DB9','P1','可乐',10,2,3,null,2.8,2.5,0,'总店','分店',-1,'2026-03-04')");
    TDiaobo_Look& v = Diaobo_Look();
    v.load("DB9");
    v.ToolButton11Click();
    v.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "进价不能为空！");
    // The refusal leaves the stored line in place.
    EXPECT_EQ(count("select count(*) from 调拨明细表 where 单号='DB9'"), 1);
}

TEST_F(TransferWindowTest, ReportsThroughTheDateRangeDialog) {
    ReportLaunchers::N153Click();  // the main window's 调拨明细汇总表
    TPubDateSearch& d = PubDateSearch();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.TitleText->text(), "调拨明细汇总表");
    EXPECT_EQ(d.FilterField, "目标仓库");
    EXPECT_TRUE(d.SelectHead.contains("进价小计"));
    d.close();
    // Right 35 decides whether the purchase price columns are in the query. It is withdrawn before
    // the click, because the query text is put together when the report is asked for.
    denyRight(35);
    DiaoboManger().FlatButton3Click();
    // d is the same dialog as before, now filled by the list window's button, so its fields show
    // the new query.
    EXPECT_FALSE(d.SelectHead.contains("进价"));
    EXPECT_TRUE(d.SelectTail.endsWith("group by 目标仓库,来源仓库,商品编号,品名,规格,单位"));
}

}  // namespace
