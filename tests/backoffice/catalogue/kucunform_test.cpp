/*
 * Covers the stock window: its filters, periods, alarms, ledger, hand-over to the purchase order,
 * permissions and the commands that rewrite stock data. The fixture stores two products in two
 * warehouses with small quantities, so that expected rows and totals can be worked out by hand. A
 * test logs in, opens the window through the registry, sets filters and runs a query or command,
 * then looks at the grid, the messages and the tables. Login must come first, because it also
 * loads the warehouse and category lists the window offers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "backoffice/catalogue/kucunform.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/balloon.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"
#include "tests/backoffice/core/backoffice_fixture.h"
#include "../backupcopy.h"
#include "../hinttimer.h"

namespace {

// Keeps the login apart from SetUp so that each test can choose its rights before the window is
// built.
class KuCunFormTest : public BackofficeTest {
protected:
    // The stock that follows from this is P1 with 10 - 9 = 1 in 总店 and 3 in 分店, and P2 with 8 in
    // 总店: three rows, 12 pieces. P1 alone gets limits, 5 and 50.
    void SetUp() override {
        BackofficeTest::SetUp();
        const Db& d = db();
        Shop::warehouse(d, "总店", "A");
        Shop::warehouse(d, "分店", "B");
        Shop::category(d, "饮料", "01", "");
        Shop::category(d, "日用", "02", "");
        Shop::stockProduct(d, "P1", "可乐", 2, 3, "饮料");
        Shop::limits(d, "P1", 5, 50);
        Shop::stockProduct(d, "P2", "毛巾", 4, 6, "日用");
        Shop::opening(d, "P1", 10, "总店");
        Shop::opening(d, "P1", 3, "分店");
        Shop::opening(d, "P2", 8, "总店", 4, {"", "", "800", ""});
        Shop::sale(d, "P1", 9, "总店");
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // The shop's lower stock level and the pick lists live in the main window's state, so they are
    // set after the login and before any stock window opens. The level 2 is what the row colouring
    // compares with.
    void login(const QString& rights = QString(100, QLatin1Char('1'))) {
        addUser("小王", "abc", rights, "总店");
        ASSERT_TRUE(loginAs("小王", "abc"));
        MainState& s = Form1().state();
        s.StockLowerLimit = 2;
        LoadWarehouseCombo(db(), s);
        LoadCategoryTree(db(), s);
    }
    // Opens by registered name, as other windows do, and paints the window once through grab(), so
    // drawing runs as well.
    TKuCunForm& open() {
        EXPECT_TRUE(WindowRegistry::open("TKuCunForm"));
        TKuCunForm& w = KuCunForm();
        w.grab();
        return w;
    }
    // Gives -1 when no row matches both warehouse and code, so callers use it only for rows that
    // the current filter lists.
    int rowOf(TKuCunForm& w, const QString& wh, const QString& code) {
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r)
            if (w.DBGridEh1->text(r, w.DBGridEh1->columnIndex("仓库")) == wh &&
                w.DBGridEh1->text(r, w.DBGridEh1->columnIndex("商品编号")) == code)
                return r;
        return -1;
    }
    // Builds a rights string from the permissions to refuse. Permissions count from 1 and the
    // string from 0, so refusing 3 clears index 2; numbers must lie between 1 and 100.
    static QString rights(std::initializer_list<int> refused) {
        QString r(100, QLatin1Char('1'));
        for (int n : refused) r[n - 1] = QLatin1Char('0');
        return r;
    }
};

TEST_F(KuCunFormTest, ShowingPreparesWithoutRunningAndFiltersByWarehouseAndCategory) {
    login();
    TKuCunForm& w = open();
    EXPECT_EQ(w.CangkuBox->currentText(), QStringLiteral("总店"));
    EXPECT_EQ(w.StartDate->date(), QDate(2001, 1, 1));
    // Opening only prepares the filters; no rows appear until a query is started.
    EXPECT_EQ(w.DBGridEh1->rowCount(), 0);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 日志表 WHERE 操作='查看库存信息'"));
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), QStringLiteral("所有类别"));

    w.RzBitBtn1->click();
    // The warehouse was preset from the user, so the 分店 row of P1 is left out.
    EXPECT_EQ(w.DBGridEh1->rowCount(), 2);  // 总店: P1 1, P2 8
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录数：2"));

    // The category tree picks a category and runs.
    const QList<QTreeWidgetItem*> found = w.TreeView1->findItems("饮料", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    w.TreeView1Click(found[0]);
    EXPECT_EQ(w.LeibieBox->currentText(), QStringLiteral("饮料"));
    // The tree changes only the category; the warehouse filter stays on 总店, which leaves P1 with
    // its single piece there.
    ASSERT_EQ(w.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(w.DBGridEh1->text(0, w.DBGridEh1->columnIndex("商品编号")), QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(w.DBGridEh1->footerValue(w.DBGridEh1->columnIndex("库存数")).toDouble(), 1);

    w.ShowAllClick();  // every warehouse and category
    EXPECT_EQ(w.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(w.CangkuBox->currentText(), QString());
    // 1 + 3 + 8 over the three rows.
    EXPECT_DOUBLE_EQ(w.DBGridEh1->footerValue(w.DBGridEh1->columnIndex("库存数")).toDouble(), 12);
}

TEST_F(KuCunFormTest, TheColumnsHintShowsOnceInTheRunBeforeAnyQuery) {
    login();
    TKuCunForm& w = open();
    ASSERT_TRUE(w.HintTimer->isActive());
    EXPECT_EQ(w.HintTimer->interval(), 300);
    waitForHintTimer(*w.HintTimer);
    ASSERT_TRUE(Balloon().isVisible());
    EXPECT_EQ(Balloon().Label1->text(), "提示：点击这里可隐藏或显示其他列。\n这个功能在很多地方都会用到");
    // The balloon is placed relative to the window, so the check holds wherever the window was
    // put.
    EXPECT_EQ(Balloon().pos(), w.pos() + QPoint(201, 120));
    // Closing the window takes the hint with it; showing the window again brings no second one.
    w.close();
    EXPECT_FALSE(Balloon().isVisible());
    open();
    EXPECT_FALSE(w.HintTimer->isActive());
    w.close();
}

TEST_F(KuCunFormTest, NoColumnsHintWhenHintsAreOffOrAResultIsShown) {
    login();
    // The first pass turns hints off by option; the second leaves them on but runs a query before
    // the timer fires.
    for (const bool hintsOff : {true, false}) {
        SCOPED_TRACE(hintsOff ? "grid hints off" : "a query ran first");
        // A new window gets its timer armed again, which the second pass needs.
        destroyKuCunForm();
        Form1().state().opt.OptNoGridHints = hintsOff;
        TKuCunForm& w = open();
        // The timer runs in both passes, so whether to show the hint is decided when it fires, not
        // when the window opens.
        ASSERT_TRUE(w.HintTimer->isActive());
        if (!hintsOff) w.RzBitBtn1->click();
        waitForHintTimer(*w.HintTimer);
        EXPECT_FALSE(Balloon().isVisible());
        w.close();
    }
}

TEST_F(KuCunFormTest, LowStockRowsAreColouredAndListedByTheAlarm) {
    login();
    TKuCunForm& w = open();
    w.ShowAllClick();
    // Reads the background the grid's model reports for the first cell of a row; an invalid colour
    // means the row is not shaded.
    const auto shadeOf = [&](const char* wh, const char* code) {
        const int r = rowOf(w, wh, code);
        return w.DBGridEh1->view()->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(shadeOf("总店", "P1"), QColor(0xEB, 0xF2, 0xFC));  // 1: at or below the shop's level 2
    EXPECT_FALSE(shadeOf("总店", "P2").isValid());               // 8
    w.LowButton->click();
    EXPECT_EQ(w.alarm(), StockQuery::Alarm::Low);
    // The alarm goes by the product's own limit 5, not the shop level 2 used for colouring. This
    // is why P1 with 3 in 分店 is listed here as well as P1 with 1 in 总店.
    EXPECT_EQ(w.DBGridEh1->rowCount(), 2);  // P1 in both warehouses is below its limit 5
    w.RzBitBtn1Click();  // stays in force
    EXPECT_EQ(w.DBGridEh1->rowCount(), 2);
    w.AllClick();
    // Going back to all rows ends the alarm, which a plain query keeps.
    EXPECT_EQ(w.alarm(), StockQuery::Alarm::None);
    EXPECT_EQ(w.DBGridEh1->rowCount(), 3);
    w.XiaoyuCheck->click();  // runs; nothing at or below zero here
    EXPECT_EQ(w.DBGridEh1->rowCount(), 3);
}

TEST_F(KuCunFormTest, PeriodButtonsSetTheDatesAndKeepTheWarehouse) {
    login();
    TKuCunForm& w = open();
    // The fixed date makes the periods predictable. In January, last month also has to step back
    // into the previous year, and this month and this year end today, not at the end of the
    // period.
    Clock::setNow(QDateTime(QDate(2026, 1, 20), QTime(10, 0)));
    // A typed code has to be emptied by the period buttons, while the warehouse must survive them.
    w.BianhaoEdit->setText("P1");
    const struct {
        QPushButton* button;
        QDate from, to;
    } cases[] = {{w.ThisMonthButton, {2026, 1, 1}, {2026, 1, 20}},
                 {w.LastMonthButton, {2025, 12, 1}, {2025, 12, 31}},
                 {w.ThisYearButton, {2026, 1, 1}, {2026, 1, 20}},
                 {w.AllButton, {2001, 1, 1}, {2079, 1, 1}}};
    for (const auto& c : cases) {
        c.button->click();
        EXPECT_EQ(w.StartDate->date(), c.from) << c.button->text().toStdString();
        EXPECT_EQ(w.EndDate->date(), c.to);
        EXPECT_EQ(w.BianhaoEdit->text(), QString());
        EXPECT_EQ(w.CangkuBox->currentText(), QStringLiteral("总店"));
    }
    // The sale of 2026-03-02 lies outside January: 总店 shows its opening stock.
    w.ThisMonthButton->click();
    // The loop ended with all dates, where the sale counts and 10 - 9 = 1 would show. No query is
    // started by hand here, so the value 10 also shows that the button runs one.
    EXPECT_DOUBLE_EQ(w.DBGridEh1->value(rowOf(w, "总店", "P1"), w.DBGridEh1->columnIndex("库存数")).toDouble(), 10);
}

TEST_F(KuCunFormTest, LedgerOfTheCurrentRowOpensInTheResultWindow) {
    login();
    TKuCunForm& w = open();
    w.RzBitBtn1Click();
    // The ledger is made for the current row, so its warehouse and product decide what is listed.
    w.DBGridEh1->setCurrentRow(rowOf(w, "总店", "P1"));
    w.FlatButton5->click();
    TShowSQLTable& r = ShowSQLTable();
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.RzPanel1->text(), QStringLiteral("所选商品的进销存明细"));
    // The opening stock and the sale make two lines, and their quantities 10 and -9 add up to 1,
    // the same as the stock shown.
    EXPECT_EQ(r.ADOQuery1->count(), 2);
    EXPECT_DOUBLE_EQ(r.DBGridEh1->footerValue(r.DBGridEh1->columnIndex("数量")).toDouble(), 1);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 日志表 WHERE 操作='查看所选商品的进销存明细'"));

    // In this mode a row stands for a whole product and no longer for one variant, so the ledger
    // is refused.
    w.ChongdieCheck->click();
    msg->clear();
    w.FlatButton5Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("重叠状态下不能查看商品明细账。"));
}

TEST_F(KuCunFormTest, AddingToThePurchaseOrderHandsOverTheLine) {
    login();
    TKuCunForm& w = open();
    w.BianhaoEdit->setText("无此商品");
    w.RzBitBtn1Click();
    msg->clear();
    w.N2Click();  // nothing listed: nothing happens
    EXPECT_TRUE(msg->texts().isEmpty());

    w.BianhaoEdit->setText("P1");
    w.RzBitBtn1Click();
    WindowRegistry::clear();  // a program without the purchase order window first
    w.N2Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("此功能在本版本中暂未提供。"));

    // The handler stands in for the order window and keeps what it is given. It holds a reference
    // to got, which must outlive each call.
    QVariantMap got;
    WindowRegistry::add("TJinHuoDan", [&got](const QVariantMap& args) { got = args; });
    w.AddToPurchaseButton->click();
    EXPECT_EQ(got.value("仓库").toString(), QStringLiteral("总店"));
    // The warehouse is passed once for the order, the product as an entry in a list of lines. The
    // quantity proposed is 1, and the price is the cost 2, not the selling price 3.
    const QVariantMap line = got.value("lines").toList().value(0).toMap();
    EXPECT_EQ(line.value("商品编号").toString(), QStringLiteral("P1"));
    EXPECT_EQ(line.value("yanse").toString(), QStringLiteral("红"));
    EXPECT_EQ(line.value("shuliang").toInt(), 1);
    EXPECT_DOUBLE_EQ(line.value("shijia").toDouble(), 2);
    EXPECT_EQ(line.value("gybianhao").toString(), QStringLiteral("0"));

    w.ChongdieCheck->click();
    // Emptied first, so that a hand-over despite the refusal would be noticed.
    got.clear();
    w.N2Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("重叠状态下不能添加到进货单。"));
    EXPECT_TRUE(got.isEmpty());
}

TEST_F(KuCunFormTest, TheRemindersAddALowStockRowWithoutShowingTheWindow) {
    login();
    QVariantMap got;
    WindowRegistry::add("TJinHuoDan", [&got](const QVariantMap& args) { got = args; });
    // The arguments fill the filter boxes and ask for the command at once. 分店 differs from the
    // user's own 总店, so the check below shows that the passed warehouse wins over the preset one.
    ASSERT_TRUE(WindowRegistry::open("TKuCunForm", {{"N2Click", true}, {"CangkuBox", "分店"}, {"BianhaoEdit", "P1"},
                                                    {"PinmingBox", "可乐"}, {"GuigeBox", ""}}));
    EXPECT_FALSE(KuCunForm().isVisible());
    EXPECT_EQ(got.value("仓库").toString(), QStringLiteral("分店"));
    EXPECT_EQ(got.value("lines").toList().value(0).toMap().value("商品编号").toString(), QStringLiteral("P1"));
}

TEST_F(KuCunFormTest, PermissionsOfTheWindow) {
    login(rights({3, 11, 52, 62}));
    TKuCunForm& w = open();
    EXPECT_FALSE(w.CangkuBox->isEnabled());
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnIndex("进价")));
    w.RzBitBtn1Click();
    ASSERT_GT(w.DBGridEh1->rowCount(), 0);
    // The cost must be missing from the data too, not just from the visible columns.
    EXPECT_TRUE(w.DBGridEh1->value(0, w.DBGridEh1->columnIndex("进价")).isNull());
    w.ExportClick();
    EXPECT_EQ(msg->lastText(), QStringLiteral("您没有52权限!"));
    // The four handlers share one signature, so they can be called through member pointers. Each
    // must stop at the permission.
    for (auto f : {&TKuCunForm::UnifyBarcodeClick, &TKuCunForm::BlankVariantClick, &TKuCunForm::DeleteProductClick,
                   &TKuCunForm::FlatButton6Click}) {
        msg->clear();
        (w.*f)();
        EXPECT_EQ(msg->lastText(), QStringLiteral("您没有11权限!"));
    }
    // Moving all stock to one warehouse was the last command tried; the 分店 row still being there
    // shows that it did nothing.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 颜色尺码表 WHERE 期初仓库='分店'").toInt(), 1);
}

TEST_F(KuCunFormTest, UnifyingBarcodesAsksBacksUpAndRewritesTheProduct) {
    login();
    // A second variant with barcode 691 gives P1 two different barcodes, so there is something to
    // unify.
    Shop::opening(db(), "P1", 1, "总店", 2, {"蓝", "M", "691", " "});
    TKuCunForm& w = open();
    w.BianhaoEdit->setText("P1");
    w.RzBitBtn1Click();
    ASSERT_EQ(w.DBGridEh1->rowCount(), 2);
    // Refusing the prompt must leave both barcodes in place.
    msg->answer(Msg::Answer::No);
    w.UnifyBarcodeClick();
    EXPECT_EQ(db().scalar("SELECT count(DISTINCT 条码) FROM 颜色尺码表 WHERE 商品编号='P1'").toInt(), 2);

    // The current row supplies the barcode for the whole product. It is read before the command
    // runs, because the rows change afterwards.
    const QString barcode = w.DBGridEh1->text(w.DBGridEh1->currentRow(), w.DBGridEh1->columnIndex("条码"));
    msg->answer(Msg::Answer::Yes);
    w.UnifyBarcodeClick();
    EXPECT_TRUE(msg->saw(QStringLiteral("已备份到自动备份,确定后开始操作。")));
    EXPECT_TRUE(msg->saw(QStringLiteral("操作完毕！")));
    EXPECT_TRUE(QFileInfo::exists(BackupCopy::path(db(), folder->file("data/自动备份.mdb"))));
    // The count covers every warehouse, so the 分店 row was rewritten too although the filter showed
    // only 总店.
    EXPECT_EQ(db().scalar("SELECT count(DISTINCT 条码) FROM 颜色尺码表 WHERE 商品编号='P1'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT 条码 FROM 销售记录明细表 WHERE 商品编号='P1'").toString(), barcode);

    // Per product there is no barcode to unify to: refused, nothing blanked.
    w.ChongdieCheck->click();
    msg->clear();
    w.UnifyBarcodeClick();
    EXPECT_EQ(msg->lastText(), QStringLiteral("重叠状态下不能统一条码。"));
    EXPECT_EQ(db().scalar("SELECT 条码 FROM 颜色尺码表 WHERE 商品编号='P1' LIMIT 1").toString(), barcode);
}

TEST_F(KuCunFormTest, MovingAllStockIntoTheDefaultWarehouse) {
    login();
    TKuCunForm& w = open();
    msg->answer(Msg::Answer::Yes);
    w.FlatButton6->click();
    EXPECT_TRUE(msg->saw(QStringLiteral("操作完毕，请刷新。")));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='分店'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 日志表 WHERE 操作='全部库存统一到默认仓库：总店'"));
    // The stock of every variant is now in the default warehouse.
    EXPECT_EQ(w.DBGridEh1->rowCount(), 2);
    EXPECT_DOUBLE_EQ(w.DBGridEh1->value(rowOf(w, "总店", "P1"), w.DBGridEh1->columnIndex("库存数")).toDouble(), 4);
}

TEST_F(KuCunFormTest, DeletingAProductAndItsDuplicates) {
    login();
    TKuCunForm& w = open();
    w.BianhaoEdit->setText("P2");
    w.RzBitBtn1Click();
    msg->answer(Msg::Answer::Yes);
    w.DeleteProductClick();
    EXPECT_TRUE(msg->saw(QStringLiteral("已删除，请刷新。")));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 商品表 WHERE 商品编号='P2'"));
    // With a single product row for the code, its variants are deleted along with it.
    EXPECT_FALSE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 商品编号='P2'"));

    // A second row under the same code turns the command into a clean-up of duplicates: the row
    // stored first, 可乐, stays and the copy goes, leaving one P1.
    Shop::stockProduct(db(), "P1", "可乐副本");
    w.BianhaoEdit->setText("P1");
    w.RzBitBtn1Click();
    msg->answer(Msg::Answer::Yes);
    w.DeleteProductClick();
    EXPECT_TRUE(msg->saw(QStringLiteral("已删除全部重复的商品编号，请刷新。")));
    EXPECT_EQ(db().scalar("SELECT 品名 FROM 商品表 WHERE 商品编号='P1'").toString(), QStringLiteral("可乐"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 商品表 WHERE 商品编号='P1'").toInt(), 1);
}

}  // namespace
