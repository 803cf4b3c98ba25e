// The smaller promises of the stock-operation windows: the view adds up the partial counts as the
// entry does, the terminal import sounds its tone for each code it cannot place, the assembly
// hint blinks, 下  页 on the last assembly document, and the list's deletion of every listed sheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "../core/backoffice_fixture.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/caizhuang_look.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/caizhuangmange.h"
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
#include "refusewrite.h"

namespace {

using namespace Shop;

// Checks details of the stock-take and assembly windows that lie outside the usual round of
// entering and saving. SetUp fixes the clock, grants the rights, stocks 10 of P1 and 25 of P3, and
// records sounded tones in the shared list tones. Most stock-take tests write sheets straight into
// the database, open the list by its command and go on from there to the view. Stock is read back
// from the database, so the checks cover what was stored and not only what is shown.
class StockOpsDetailTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(17, 30)));
        MainState& s = Form1().state();
        s.CurrentUser = QStringLiteral("小李");
        s.UserJobNumber = QStringLiteral("07");
        s.UserDepartment = QStringLiteral("总店");
        s.UserRights = QString(100, QLatin1Char('1'));
        s.warehouses.items = {QStringLiteral("总店"), QStringLiteral("分店")};
        s.salesmen.items = {QStringLiteral("小李"), QStringLiteral("老王")};
        s.salesmen.text = QStringLiteral("老王");
        // P1 has a unit factor of 0, so it has no larger unit, while P3 comes 12 to a 箱. Both
        // codes begin with P, which the import test uses for a code that fits two products.
        catalogueProduct("P1", "可乐", 3, 2, 2.8, 2.5, {{"单位系数", 0}});
        openingStock("P1", "总店", 10, "6901");
        catalogueProduct("P3", "面包", 5, 3, 4.5, 4.8, {{"辅助单位", "箱"}, {"单位系数", 12}, {"单位", "个"}});
        openingStock("P3", "总店", 25, "6903");
        // The hook keeps a pointer to this fixture and appends the pitch in hertz and the length
        // in milliseconds, so a test can count the tones.
        Tone::setHook([this](int hz, int ms) { tones << QPair<int, int>(hz, ms); });
    }
    void TearDown() override {
        // The hook has to go before the fixture does; a tone sounded later would otherwise write
        // into a destroyed list.
        Tone::setHook({});
        BackofficeTest::TearDown();
    }
    double stock(const QString& code, const QString& wh = "总店") {
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    QList<QPair<int, int>> tones;
};

TEST_F(StockOpsDetailTest, TerminalImportSoundsTheToneForEachCodeItCannotPlace) {
    ASSERT_TRUE(Commands::run("FlatButton12Click"));
    TPandian_add& w = Pandian_add();
    const QString path = folder->path() + "/data/盘点机.txt";
    // A known code, an unknown one, one that names both products, and a line without a code.
    ASSERT_TRUE(Gbk::writeLines(path, {"6901\t7", "无此码\t5", "P\t4", "\t2"}));
    w.importFile(path);
    // The four lines give two tones of 300 Hz for 55 ms and two rows. The code P fits both
    // products, yet P1 keeps the 7 from its own line and only P3 comes in with 4; adding the two
    // would have made P1 11.
    EXPECT_EQ(tones, (QList<QPair<int, int>>{{300, 55}, {300, 55}}));
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), "P1");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shuliang").toDouble(), 7);  // not raised by the listed rows
    EXPECT_EQ(w.MemTableEh1->value(1, "商品编号").toString(), "P3");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(1, "shuliang").toDouble(), 4);

    // Codes typed by hand never sound it: the chooser opens instead.
    tones.clear();
    w.RzButtonEdit2->setText("无此码");
    w.RzButtonEdit2ButtonClick();
    EXPECT_TRUE(tones.isEmpty());
}

TEST_F(StockOpsDetailTest, ViewAddsUpThePartialCountsOfLinesEditedWhileTheyAreShown) {
    // The sheet starts out with partial counts of 0 beside a counted 8, so a sum made at the wrong
    // moment would show up as 0.
    stockTake(db(), {.number = "PD-1", .date = "2026-03-05", .counter = "老王", .lossQty = -2, .lossAmount = -4, .gainQty = 0,
                     .gainAmount = 0, .time = "2026-03-05 09:00:00"},
              {{.code = "P1", .name = "可乐", .book = 10, .counted = 8, .difference = -2, .cost = 2, .costDifference = -4,
                .c1 = 0, .c2 = 0, .c3 = 0, .c4 = 0, .c5 = 0, .perBox = 0}});
    ASSERT_TRUE(Commands::run("KucunList1:盘点明细"));
    TPandianManger& l = PandianManger();
    ASSERT_EQ(l.ADOQuery1->count(), 1);
    l.FlatButton2Click();
    TPandian_Look& v = Pandian_Look();
    ASSERT_TRUE(v.isVisible());
    DataGrid& g = *v.DBGridEh1;
    // The partial counts take part in the quantity only while their columns are shown, so the test
    // shows them itself rather than relying on the layout.
    g.setColumnVisible(g.columnIndex("c1"), true);
    g.setColumnVisible(g.columnIndex("c2"), true);
    // Loading again with the parts shown keeps the stored count: the sheet was counted without them.
    l.FlatButton2Click();
    v.grab();
    ASSERT_EQ(v.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "shuliang").toDouble(), 8);

    v.ToolButton11Click();
    // Posting the row adds the parts into the quantity: 3 + 4 + 0.5 = 7.5. The difference is taken
    // against the book figure: 7.5 - 10 = -2.5. c5 counts although only c1 and c2 were switched on
    // here.
    v.MemTableEh1->setValue(0, "c1", 3);
    v.MemTableEh1->setValue(0, "c2", 4);
    v.MemTableEh1->setValue(0, "c5", 0.5);
    v.MemTableEh1->post(0);
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "shuliang").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "shuliangcha").toDouble(), -2.5);
    msg->answer(Msg::Answer::Ok);
    v.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "盘点单修改完毕!");
    // The saved line carries the new sum, the difference and the parts themselves. The stock
    // follows the new difference in place of the old -2: 10 - 2.5 = 7.5.
    const Row r = db().rows("select * from 盘点明细记录表 where 单号='PD-1'").first();
    EXPECT_DOUBLE_EQ(r["盘点数"].toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(r["数量差"].toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(r["c1"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(r["c2"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(stock("P1"), 7.5);

    // With the parts hidden an edited count stands as typed.
    l.ToolButton14Click();
    l.FlatButton2Click();
    // Parts adding up to 7.5 are stored by now, so a sum taken on post would overwrite the typed
    // 9. Hiding c2 is enough for the typed figure to stand.
    g.setColumnVisible(g.columnIndex("c2"), false);
    v.ToolButton11Click();
    v.MemTableEh1->setValue(0, "shuliang", 9);
    v.MemTableEh1->post(0);
    EXPECT_DOUBLE_EQ(v.MemTableEh1->value(0, "shuliang").toDouble(), 9);
}

TEST_F(StockOpsDetailTest, OptionsHideColumnsWhateverTheSavedLayoutShows) {
    ASSERT_TRUE(Commands::run("FlatButton12Click"));
    // The grid pointer is used again after the window was closed and reopened, so the test relies
    // on closing not destroying the window.
    DataGrid* g = Pandian_add().DBGridEh1;
    for (const char* f : {"yanse", "chima", "pici"}) g->setColumnVisible(g->columnIndex(f), true);
    Pandian_add().close();  // the layout is saved with them shown
    MainState& s = Form1().state();
    s.opt.OptHideColourSize = true;
    s.opt.OptHideBatch = true;
    s.opt.OptNoGridHints = true;
    ASSERT_TRUE(Commands::run("FlatButton12Click"));
    for (const char* f : {"yanse", "chima", "pici"}) EXPECT_FALSE(g->isColumnVisible(g->columnIndex(f))) << f;
    // A column outside the options has to stay visible; without this check, hiding the whole grid
    // would pass as well.
    EXPECT_TRUE(g->isColumnVisible(g->columnIndex("shuliang")));
    EXPECT_TRUE(g->toolTip().isEmpty());
}

TEST_F(StockOpsDetailTest, EnterMovesToTheNextCellInTheViewedSheet) {
    // Two lines are needed here, because with only one the check on the row could not tell a move
    // to the next cell from a move down.
    stockTake(db(), {.number = "PD-1", .date = "2026-03-05", .gainQty = 0, .gainAmount = 0},
              {{.code = "P1", .book = 10, .counted = 8, .difference = -2}, {.code = "P3", .book = 25, .counted = 25}});
    ASSERT_TRUE(Commands::run("KucunList1:盘点明细"));
    PandianManger().FlatButton2Click();
    TPandian_Look& v = Pandian_Look();
    v.ToolButton11Click();
    QTableView* view = v.DBGridEh1->view();
    const int counted = v.DBGridEh1->columnIndex("shuliang");
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, counted));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().row(), 0);
    // The columns are compared by their place on screen, since the model's numbering can differ
    // from the displayed order and hidden columns lie in between.
    EXPECT_EQ(v.DBGridEh1->visualIndex(view->currentIndex().column()), v.DBGridEh1->visualIndex(counted) + 1);
}

TEST_F(StockOpsDetailTest, DeletingEveryListedSheetTakesEachWithItsLinesAndNothingElse) {
    // Two sheets and another user's reservation this month; a sheet of February stays out of the list.
    stockTake(db(), {.number = "PD-A", .date = "2026-03-02", .gainQty = 0, .gainAmount = 0},
              {{.code = "P1", .book = 10, .counted = 12, .difference = 2}});
    stockTake(db(), {.number = "PD-B", .date = "2026-03-03", .gainQty = 0, .gainAmount = 0, .valid = no},
              {{.code = "P3", .book = 25, .counted = 20, .difference = -5}});
    stockTake(db(), {.number = "PD-C", .date = "2026-03-04", .clerk = "小张", .time = {}});
    stockTake(db(), {.number = "PD-OLD", .date = "2026-02-20", .gainQty = 0, .gainAmount = 0},
              {{.code = "P3", .book = 25, .counted = 26, .difference = 1}});
    // P1 gains 2 from PD-A: 10 + 2 = 12. PD-B is marked as not valid, so its -5 does not count,
    // and P3 moves only through the February sheet: 25 + 1 = 26.
    EXPECT_DOUBLE_EQ(stock("P1"), 12);
    EXPECT_DOUBLE_EQ(stock("P3"), 26);

    ASSERT_TRUE(Commands::run("KucunList1:盘点明细"));
    TPandianManger& l = PandianManger();
    l.grab();
    ASSERT_EQ(l.ADOQuery1->count(), 3);

    // The right is checked before the question is asked: without it the last message is the
    // refusal. Cancelling the question then leaves the four sheets in place.
    Form1().state().UserRights[57] = QLatin1Char('0');
    l.N3Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[57] = QLatin1Char('1');
    msg->answer(Msg::Answer::Cancel);
    l.N3Click();
    EXPECT_EQ(msg->lastText(), "确认删除列表的全部盘点单吗?");
    EXPECT_EQ(count("select count(*) from 盘点记录表"), 4);

    msg->answer(Msg::Answer::Ok);
    l.N3Click();
    EXPECT_EQ(msg->lastText(), "操作完成，请稍候3-5秒再刷新。");
    EXPECT_EQ(l.StatusProgress->text(), "操作进度：3/3");
    // Only the February sheet and its one line remain, because the deletion follows the list and
    // not the table. The sheet that is not valid and the one without lines go too, each with its
    // own log row in list order.
    EXPECT_EQ(db().column("select 单号 from 盘点记录表").size(), 1);
    EXPECT_EQ(db().scalar("select 单号 from 盘点记录表").toString(), "PD-OLD");
    EXPECT_EQ(count("select count(*) from 盘点明细记录表"), 1);
    EXPECT_EQ(db().column("select 操作 from 日志表 where 操作 like '删除盘点单,单号:%' order by 编号"),
              (QVariantList{"删除盘点单,单号:PD-A", "删除盘点单,单号:PD-B", "删除盘点单,单号:PD-C"}));
    EXPECT_EQ(l.ADOQuery1->count(), 0);
    // P1 returns to its opening 10 as PD-A's 2 goes. P3 stays at 26: PD-B never counted and the
    // February sheet is still there.
    EXPECT_DOUBLE_EQ(stock("P1"), 10);
    EXPECT_DOUBLE_EQ(stock("P3"), 26);
}

TEST_F(StockOpsDetailTest, DeletingEveryListedSheetStopsWholeAtASheetThatCannotGo) {
    for (const char* n : {"PD-A", "PD-B", "PD-C"})
        stockTake(db(), {.number = QString::fromUtf8(n), .date = "2026-03-02", .gainQty = 0, .gainAmount = 0},
                  {{.code = "P1", .book = 10, .counted = 11, .difference = 1}});
    // The database itself refuses to delete the header of PD-B, so the failure comes in the middle
    // of the run, with one sheet done and one still waiting.
    RefuseWrite::make(db(), "keep_b", "BEFORE DELETE", "盘点记录表", "old.单号 = 'PD-B'", "kept");
    ASSERT_TRUE(Commands::run("KucunList1:盘点明细"));
    TPandianManger& l = PandianManger();
    msg->answer(Msg::Answer::Ok);
    l.N3Click();
    EXPECT_TRUE(msg->lastText().startsWith("删除没有全部完成。"));
    // The first went whole; the second stays whole with its lines and its log row unwritten; the
    // third was not reached.
    EXPECT_EQ(db().column("select 单号 from 盘点记录表 order by 单号"), (QVariantList{"PD-B", "PD-C"}));
    EXPECT_EQ(count("select count(*) from 盘点明细记录表 where 单号='PD-B'"), 1);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '删除盘点单,单号:%'"), 1);
    // Three sheets of +1 had brought P1 to 13, and only PD-A's is gone. If PD-B had lost its line
    // while keeping its header, this would be 11.
    EXPECT_DOUBLE_EQ(stock("P1"), 12);
}

// Adds a gift set with no stock to the products of the stock-take tests, so that P1 can serve as
// its part and P3 as a code that was never assembled.
class AssemblyDetailTest : public StockOpsDetailTest {
protected:
    void SetUp() override {
        StockOpsDetailTest::SetUp();
        catalogueProduct("SET", "礼盒", 50, 30, 0, 0, {{"单位", "盒"}});
        openingStock("SET", "总店", 0, "SET");
    }
    static bool waitFor(const std::function<bool()>& f) {
        // Waits up to 60 times 50 ms, about three seconds, and qWait keeps the event loop running
        // so that timers fire. The condition is asked once more for the return value, so it must
        // be free of side effects.
        for (int i = 0; i < 60 && !f(); ++i) QTest::qWait(50);
        return f();
    }
};

TEST_F(AssemblyDetailTest, TheHintBlinksUntilItIsHidden) {
    ASSERT_TRUE(Commands::run("FlatButton9Click"));
    TCaiZhuangForm& w = CaiZhuangForm();
    w.ui.RzPageControl1->setCurrentIndex(1);
    BlinkLabel& hint = *w.ui.made.hint;
    EXPECT_FALSE(hint.blinking());
    w.ui.made.code->setText("P3");  // never the product of a document
    w.loadprolist();
    ASSERT_FALSE(hint.isHidden());
    EXPECT_TRUE(hint.blinking());
    // The starting phase is not fixed, so it is remembered first. Seeing the hint change and then
    // change back proves that it keeps blinking and did not merely switch once.
    const bool lit = hint.lit();
    EXPECT_TRUE(waitFor([&] { return hint.lit() != lit; }));
    EXPECT_TRUE(waitFor([&] { return hint.lit() == lit; }));

    // A click on the hint dismisses it and stops the blinking; listing the same code again brings
    // both back.
    QTest::mouseClick(&hint, Qt::LeftButton);
    EXPECT_TRUE(hint.isHidden());
    EXPECT_FALSE(hint.blinking());

    w.loadprolist();
    EXPECT_TRUE(hint.blinking());
    w.ToolButton2Click();  // 清空
    EXPECT_TRUE(hint.isHidden());
    EXPECT_FALSE(hint.blinking());
    // Clearing can happen in the dark phase, so the hint has to be left lit and not frozen dark.
    EXPECT_TRUE(hint.lit());
}

TEST_F(AssemblyDetailTest, NextPageOnTheLastDocumentLoadsItOnceMore) {
    // Each document has two lines, the set as its product and twice as many P1 as its part: 2 sets
    // with 4 for CZ-1, 3 sets with 6 for CZ-2.
    for (auto [n, day, qty] : {std::tuple{"CZ-1", "2026-03-02", 2}, {"CZ-2", "2026-03-03", 3}})
        assembly(db(), {.kind = "生成", .number = n, .date = day, .qty = qty},
                 {{.code = "SET", .name = "礼盒", .qty = qty, .madeCode = "SET", .target = yes},
                  {.kind = "拆开", .code = "P1", .name = "可乐", .qty = qty * 2, .madeCode = "SET", .target = no}});
    ASSERT_TRUE(Commands::run("KucunList1:拆装明细"));
    TCaiZhuangMange& l = CaiZhuangMange();
    ASSERT_EQ(l.ADOQuery1->count(), 2);
    l.ToolButton2Click();  // 末条
    l.FlatButton3Click();
    TCaiZhuang_LOOK& v = CaiZhuang_LOOK();
    ASSERT_EQ(v.ui.RzEdit1->text(), "CZ-2");
    // The number reads CZ-2 whether or not anything is loaded, so the lines are emptied first and
    // their count tells. One line means a fresh load, since the set itself stands in the fields
    // above the list; 0 means that nothing happened.
    v.ui.MemTableEh1->clear();
    v.ToolButton2Click();
    EXPECT_EQ(v.ui.RzEdit1->text(), "CZ-2");
    EXPECT_EQ(v.ui.MemTableEh1->count(), 1);  // loaded again
    v.ui.MemTableEh1->clear();
    v.ToolButton2Click();  // past the end: nothing
    EXPECT_EQ(v.ui.MemTableEh1->count(), 0);

    // Going back still works after the step past the end, and one more step at the first document
    // stays on CZ-1. The return to CZ-2 also loads its quantity of 3.
    v.ToolButton1Click();
    EXPECT_EQ(v.ui.RzEdit1->text(), "CZ-1");
    v.ToolButton1Click();  // at the first: nothing
    EXPECT_EQ(v.ui.RzEdit1->text(), "CZ-1");
    v.ToolButton2Click();
    EXPECT_EQ(v.ui.RzEdit1->text(), "CZ-2");
    EXPECT_DOUBLE_EQ(v.ui.made.count->text().toDouble(), 3);
}

}  // namespace
