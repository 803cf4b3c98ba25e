/*
 * Drives the sales order window as a user would, by filling its boxes, calling its button handlers
 * and sending keys, then checks the controls, the messages and the rows in the database. The
 * fixture seeds the same partners, products and stock before each test, and its helpers open the
 * window, pick a customer and scan products. Options, rights and the discount floor live in the
 * state of Form1(), mostly set before the window opens. The window reserves its number with a
 * placeholder row whose 运费 is null, so queries for saved orders ask for 运费 not null.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_selectpro.h"
#include "common/partners.h"
#include "common/settings.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include "sales_fixture.h"
#include "shop.h"
#include "refusewrite.h"
#include "pgproxy.h"
#include "testserver.h"

namespace {

using namespace Shop;

// The window comes from the registry and is handed out by reference, so the tests work on the live
// one and read its public controls directly. The seeded numbers are the base of the sums in the
// tests; a change to them shifts many expected totals.
class SalesDanTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        // C1 buys at the retail price with discount 1, so its lines start at list price. C2 has
        // another price type, discount 0.9 and an opening balance of 30. S1 is a supplier, there
        // to show where searches and name checks tell the two kinds apart.
        partner("C1", "张三", "客户", 0, 0, {{"价格类型", "零售价"}, {"会员折扣", 1}, {"客户地址", "东街"}});
        partner("C2", "李四", "批发", 30, 0, {{"价格类型", "批发价"}, {"会员折扣", 0.9}});
        partner("S1", "大华", "供应商", 0, 0, {{"价格类型", "零售价"}});
        // The numbers are the list price, the cost and then the prices that usePrice(1) and
        // usePrice(2) put on a line: 100, 60, 80 and 70.
        catalogueProduct("P1", "可乐", 100, 60, 80, 70, {{"售后提醒", 30}});
        openingStock("P1", "总店", 10, "6901");
        // The same barcode lies in two warehouses with different stock, so a quantity of 10, 4 or
        // 14 would tell which stock was read.
        openingStock("P1", "分店", 4, "6901");
        // P2 is given no further prices, so a switch to another price leaves it at its list price
        // of 10.
        catalogueProduct("P2", "雪碧", 10, 6);
        openingStock("P2", "总店", 5, "6902");
        catalogueProduct("P3", "特价面", 20, 12, 15, 14, {{"特价", -1}});
        openingStock("P3", "总店", 5, "6903");
    }
    TSales_Dan& open() {
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(WindowRegistry::open("TSales_Dan"));
        TSales_Dan& w = Sales_Dan();
        EXPECT_TRUE(w.isVisible());
        return w;
    }
    void choose(TSales_Dan& w, const QString& name) {
        w.RzButtonEdit1->setText(name);
        w.RzButtonEdit1ButtonClick();
        // Double-clicks the row on which the search list stands, so the name should match one
        // partner only. When the search finds nobody, nothing is chosen and the earlier customer's
        // details stay.
        w.DBGridEh2DblClick();
    }
    void scan(TSales_Dan& w, const QString& text) {
        w.RzButtonEdit2->setText(text);
        // Acts like Enter after a barcode. Depending on the text and the options, it adds a line,
        // raises a quantity, sets the quantity of the last scan or opens the chooser.
        w.RzButtonEdit2ButtonClick();
    }
    // Types into a line's cell as a user would (the grid's edit).
    void type(TSales_Dan& w, int row, const char* field, const QVariant& v) {
        // Goes through setData(), so the rules that tie price, discount, quantity and total
        // together run, and the cell may end up with another value than the one typed.
        w.MemTableEh1->setData(w.MemTableEh1->index(row, w.MemTableEh1->fieldIndex(QString::fromUtf8(field))), v);
    }
    double line(TSales_Dan& w, int row, const char* field) {
        // A blank or unreadable cell also reads as 0, so a check against 0 would not tell them
        // apart.
        return w.MemTableEh1->value(row, QString::fromUtf8(field)).toDouble();
    }
    // A variant as the new-product window stores it: a blank part is empty text.
    void variant(const QString& code, const QString& barcode, const QString& colour, const QString& size,
                 const QString& warehouse, double qty) {
        Shop::opening(db(), {.code = code, .colour = colour, .size = size, .barcode = barcode, .warehouse = warehouse,
                             .qty = qty});
    }
    // Asks first whether there is a chooser at all, so the accessor is not called when there is
    // none.
    bool chooserShown() { return hasSales_SelectPro() && Sales_SelectPro().isVisible(); }
    // The template shipped in the source tree.
    static QByteArray shippedTemplate() {
        // The path starts from the test's source folder, which the build passes in, so it does not
        // depend on the directory the test is run from.
        QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR) + QStringLiteral("/../data/销售单格式/销售单-简单.fr3"));
        // A file that cannot be opened gives an empty array. The callers assert on that first, so
        // a missing template shows up as such and not as a wrong page.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SalesDanTest, OpeningReservesANumberAndFillsTheBoxes) {
    TSales_Dan& w = open();
    EXPECT_FALSE(w.grab().isNull());
    EXPECT_EQ(w.RzEdit1->text(), "XS000001");
    // The number is reserved in the database as soon as the window opens: a header row with 运费
    // null holds it until the order is saved or the window closed.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000001' and 运费 is null"), 1);
    EXPECT_EQ(w.FlatComboBox2->currentText(), "总店");
    EXPECT_EQ(w.JiaLabel->text(), "零售价");
    EXPECT_EQ(w.FlatComboBox6->currentText(), "现金");
    EXPECT_EQ(w.FlatEdit4->text(), "1");
    w.close();
    EXPECT_EQ(count("select count(*) from 销售记录表"), 0);  // the placeholder goes with the window
}

TEST_F(SalesDanTest, WithoutPermissionsPrintExportDiscountAndWarehouseAreOff) {
    // The rights are taken away before the window opens, and the controls are then checked as they
    // come up.
    denyRight(26);
    denyRight(38);
    denyRight(39);
    denyRight(3);
    TSales_Dan& w = open();
    EXPECT_FALSE(w.N_print->isEnabled());
    EXPECT_FALSE(w.N_preview->isEnabled());
    EXPECT_FALSE(w.N_export->isEnabled());
    EXPECT_FALSE(w.N_gridPreview->isEnabled());
    EXPECT_FALSE(w.FlatComboBox2->isEnabled());
    EXPECT_FALSE(w.RzNumericEdit2->isEnabled());
    // The cost column is hidden and not just locked, so the cost cannot be read off the grid.
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnIndex("jinjia")));
}

TEST_F(SalesDanTest, CustomerSearchAndChoice) {
    customerPayment("C2", "李四", 20);
    TSales_Dan& w = open();
    w.RzButtonEdit1->clear();
    w.RzButtonEdit1ButtonClick();
    // C1 and C2; the supplier S1 is left out while the box is blank.
    EXPECT_EQ(w.customers->count(), 2);  // blank: customers only
    w.RzButtonEdit1->setText("大");
    w.RzButtonEdit1ButtonClick();
    EXPECT_EQ(w.customers->count(), 1);  // typed: suppliers too
    choose(w, "李四");
    EXPECT_EQ(w.Label9->text(), "C2");
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
    EXPECT_EQ(w.FlatEdit4->text(), "0.9");
    // The opening 30 plus the payment of 20.
    EXPECT_EQ(w.Label6->text(), "50");
    EXPECT_FALSE(w.SearchKehu->isVisible());
    // Typing in the customer box forgets the chosen code.
    QTest::keyClick(w.RzButtonEdit1, Qt::Key_A);
    // Without this, an edited name could be saved under the code of the customer chosen before.
    EXPECT_TRUE(w.Label9->text().isEmpty());
    // An empty search chooses nothing.
    w.RzButtonEdit1->setText("没有这个人");
    w.RzButtonEdit1ButtonClick();
    w.DBGridEh2DblClick();
    // The price type is still that of 李四, so a double-click on an empty list has changed nothing.
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
}

// A typed _ or % is looked for as itself, not as a wildcard.
TEST_F(SalesDanTest, TheCustomerSearchTakesUnderscoreAndPercentLiterally) {
    partner("C7", "百分%百", "客户", 0, 0, {{"价格类型", "零售价"}});
    partner("C8", "王_五", "客户", 0, 0, {{"价格类型", "零售价"}});
    TSales_Dan& w = open();
    struct Case {
        const char* typed;
        QStringList codes;
    } cases[] = {
        {"_", {"C8"}}, {"%", {"C7"}}, {"分%", {"C7"}}, {"王_", {"C8"}}, {"王%", {}}, {"张", {"C1"}},
    };
    // In an SQL LIKE, a bare _ or % would match every name here, and 王% would find C8. Taken
    // literally, 王% finds nobody, while 张 shows that a plain search still works.
    for (const Case& c : cases) {
        w.RzButtonEdit1->setText(QString::fromUtf8(c.typed));
        w.RzButtonEdit1ButtonClick();
        QStringList codes;
        for (int r = 0; r < w.customers->count(); ++r) codes << w.customers->value(r, "单位编号").toString();
        EXPECT_EQ(codes, c.codes) << c.typed;
    }
}

TEST_F(SalesDanTest, EnterInTheSearchListChoosesTheCustomer) {
    TSales_Dan& w = open();
    w.RzButtonEdit1->setText("李");
    QTest::keyClick(w.RzButtonEdit1, Qt::Key_Return);
    ASSERT_TRUE(w.SearchKehu->isVisible());
    ASSERT_EQ(w.customers->count(), 1);
    // The key goes to the list's inner view, the widget that has the focus when a user presses
    // Enter there.
    QTest::keyClick(w.DBGridEh2->view(), Qt::Key_Return);
    EXPECT_EQ(w.Label9->text(), "C2");
    EXPECT_EQ(w.RzButtonEdit1->text(), "李四");
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
    EXPECT_FALSE(w.SearchKehu->isVisible());
}

TEST_F(SalesDanTest, AddingNeedsAWarehouseACustomerAndAKnownPriceType) {
    TSales_Dan& w = open();
    w.ToolButton1Click();
    EXPECT_EQ(msg->lastText(), "请先选择一个客户！");
    w.RzButtonEdit1->setText("张三");
    // A name is now present, so the customer check passes and the next one, on the price type, can
    // be reached.
    w.JiaLabel->setText("出厂价");
    w.ToolButton1Click();
    EXPECT_EQ(msg->lastText(), "客户价格类型有误，请更改客户资料里面的价格类型，或者改选择其他客户。");
    // The price type is still wrong at this point, so the message about the warehouse shows that
    // the warehouse is checked before it.
    w.FlatComboBox2->setCurrentIndex(-1);
    w.ToolButton1Click();
    EXPECT_EQ(msg->lastText(), "请选择发货仓库！");
    EXPECT_FALSE(hasSales_SelectPro() && Sales_SelectPro().isVisible());
}

TEST_F(SalesDanTest, BarcodesAddLinesWithStockOfTheWarehouseAndAQuantityAfterTheComma) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    // The stock of 总店 alone, not the 14 of both warehouses together.
    EXPECT_DOUBLE_EQ(line(w, 0, "kcshuliang"), 10);
    // The same product again raises the quantity of its line instead of adding a second one.
    scan(w, "6901");
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 2);
    w.FlatComboBox2->setCurrentText("分店");
    scan(w, "P2");  // not a barcode: found by keyword; nothing in 分店
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    w.FlatComboBox2->setCurrentText("总店");
    // The full-width comma parts the product from its quantity. 12 is more than the 5 in stock,
    // and the line is still added.
    scan(w, "P2，12");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(line(w, 1, "shuliang"), 12);
    // 2 × 100 + 12 × 10 = 320.
    EXPECT_EQ(w.RzNumericEdit1->text(), "320");
    EXPECT_TRUE(w.RzButtonEdit2->text().isEmpty());
}

TEST_F(SalesDanTest, AScanThatFindsNothingOrSeveralShowsTheChooser) {
    catalogueProduct("P5", "衬衫", 50, 30);
    // Both colours carry one barcode, so the scan alone cannot decide between them and the choice
    // is left to the user.
    variant("P5", "6905", "红", "M", "总店", 3);
    variant("P5", "6905", "蓝", "M", "总店", 2);
    TSales_Dan& w = open();
    choose(w, "张三");
    ASSERT_FALSE(chooserShown());
    scan(w, "没有这个商品");
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    // The box is emptied even when nothing was added, ready for the next scan.
    EXPECT_TRUE(w.RzButtonEdit2->text().isEmpty());
    Sales_SelectPro().close();
    scan(w, "6905");  // two variants carry the barcode
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(Sales_SelectPro().resultCount(), 2);
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    Sales_SelectPro().close();
    scan(w, "6902");  // exactly one: added at once, no chooser
    EXPECT_FALSE(chooserShown());
    EXPECT_EQ(w.MemTableEh1->count(), 1);
}

// The 辅助数量 column shows "2箱1瓶"; typed back that way it sets the quantity, and a later edit
// of another cell leaves the quantity alone.
TEST_F(SalesDanTest, TypingTheAuxiliaryQuantityWithItsUnits) {
    // One 箱 holds 12 瓶, so 2箱1瓶 is 2 × 12 + 1 = 25. A bare number counts boxes: 3 gives 36. The
    // sign goes with each part, so -1箱-2瓶 is -12 - 2 = -14.
    catalogueProduct("P6", "啤酒", 5, 3, 0, 0, {{"辅助单位", "箱"}, {"单位系数", 12}, {"单位", "瓶"}});
    openingStock("P6", "总店", 100, "6906");
    catalogueProduct("P7", "散酒", 8, 4, 0, 0, {{"单位", "斤"}});
    openingStock("P7", "总店", 100, "6907");
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6906");
    scan(w, "6907");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    struct Case {
        int row;
        const char* typed;
        double quantity;
        const char* shown;
    } cases[] = {
        {0, "2箱", 24, "2箱0瓶"},  {0, "2箱1瓶", 25, "2箱1瓶"}, {0, "3", 36, "3箱0瓶"},
        {0, "5瓶", 5, "0箱5瓶"},   {0, "-1箱-2瓶", -14, "-1箱-2瓶"},
        {1, "3", 3, "斤"},          {1, "4斤", 4, "斤"},  // no box: the number is the quantity
    };
    for (const Case& c : cases) {
        // Puts the quantity at 7, which no case expects, so that a result left over from the case
        // before cannot pass.
        type(w, c.row, "shuliang", 7);
        msg->clear();
        type(w, c.row, "fzshuliang", QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(line(w, c.row, "shuliang"), c.quantity) << c.typed;
        EXPECT_EQ(w.MemTableEh1->value(c.row, "fzshuliang").toString(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_TRUE(msg->texts().isEmpty()) << c.typed;
    }
    type(w, 0, "fzshuliang", "2箱1瓶");
    // Editing the price and the note must not read the auxiliary text again and work out a new
    // quantity from it.
    type(w, 0, "shijia", 4.5);
    type(w, 0, "beizhu", "赠品");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 25);
    EXPECT_EQ(w.MemTableEh1->value(0, "fzshuliang").toString(), "2箱1瓶");
    // Another unit cannot be read: a message, and the quantity stays.
    type(w, 0, "fzshuliang", "2包");
    EXPECT_EQ(msg->lastText(), "辅助数量的格式不正确，请输入数字，或者按“2箱1瓶”的格式输入。");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 25);
    EXPECT_EQ(w.MemTableEh1->value(0, "fzshuliang").toString(), "2箱1瓶");
    // The database gets the plain quantity of 25 bottles, not the text with its units.
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_DOUBLE_EQ(db().scalar("select 数量 from 销售记录明细表 where 商品编号='P6'").toDouble(), 25);
}

// A variant without colour, size or batch, bought and then sold here, stays one stock row.
TEST_F(SalesDanTest, ASaleOfAVariantWithoutPartsKeepsItsStockOneRow) {
    catalogueProduct("P8", "毛巾", 12, 5);
    variant("P8", "6908", "", "", "总店", 10);
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6908");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    type(w, 0, "shuliang", 3);
    ASSERT_TRUE(w.SpeedButton1Click());
    const Row l = db().rows("select 颜色, 尺码, 批次 from 销售记录明细表 where 商品编号='P8'").first();
    // The parts read back blank, in keeping with the variant's opening stock.
    for (const char* c : {"颜色", "尺码", "批次"}) EXPECT_EQ(l[c].toString(), "") << c;
    Chooser::Query q;
    q.warehouse = "总店";
    q.text = "P8";
    const QList<Row> rows = Chooser::rows(db(), q);
    // If the sale were stored under other parts than the stock, two rows would appear, one with 10
    // and one with -3. One row with 10 - 3 = 7 shows that they match.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first()["库存数"].toDouble(), 7);
}

TEST_F(SalesDanTest, AQuantityAfterAShortCodeIsReadWhole) {
    TSales_Dan& w = open();
    choose(w, "张三");
    // The quantity has more characters than the code before it, so this fails if the quantity is
    // cut to the length of the code.
    scan(w, "P2，100");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 100);
}

TEST_F(SalesDanTest, AReturnLineAndItsRefund) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    w.DBGridEh1->setCurrentRow(0);
    // Turns the sale line into a return by changing its quantity from 1 to -1, which makes the
    // total -10.
    w.ToolButton7Click();  // 退货换货
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), -1);
    EXPECT_EQ(w.RzNumericEdit1->text(), "-10");
    w.text2->setText("10");
    // The refund is typed as a plain 10; leaving the box gives it the sign of the negative total.
    w.paidLeft();
    EXPECT_EQ(w.text2->text(), "-10");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(db().scalar("select 备注 from 销售记录表 where 运费 is not null").toString(), "销售退货");
    EXPECT_EQ(db().scalar("select 付款金额 from 客户余额明细账").toDouble(), -10);
}

TEST_F(SalesDanTest, GridMenuCommands) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    scan(w, "6902");
    type(w, 0, "shuliang", 3);
    // Copies the 3 of the first line to the others, so both lines have quantity 3 for the steps
    // that follow.
    w.firstQuantityToAll();
    EXPECT_DOUBLE_EQ(line(w, 1, "shuliang"), 3);
    w.DBGridEh1->setCurrentRow(1);
    // The answer has to be queued before the command that asks for it. 25 spread over 3 pieces
    // gives 8.33, rounded to cents.
    msg->answerInput("25");
    w.splitSubtotal();
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 8.33);
    w.wholePrices();
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 8);
    // Changes the list price along with the selling price, so the lines show no discount. P2 has
    // no such price and goes back to 10.
    w.listPriceTo(2);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    EXPECT_DOUBLE_EQ(line(w, 0, "yuanjia"), 70);
    // The profit is guarded by right 35, character 34 of the string. It is looked up at each
    // click, so granting it takes effect in the open window.
    denyRight(35);
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "没有35号权限");
    Form1().state().UserRights[34] = '1';
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "参考最新进价总额为：198，参考利润为：42.00");  // cost 3×60 + 3×6, total 3×70 + 3×10
    w.DBGridEh1->setCurrentRow(0);
    w.ToolButton3Click();
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(w.RzNumericEdit1->text(), "30");
}

TEST_F(SalesDanTest, QuantityPhaseWantsANumber) {
    // With this option the scan box takes turns: first a product, then its quantity, with 1
    // offered as the default.
    Form1().state().opt.OptBarcodeQtyMode = true;
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    EXPECT_TRUE(w.qtyPhase);
    EXPECT_EQ(w.RzButtonEdit2->text(), "1");
    // Text that is no number leaves the quantity phase on, so the next entry is still read as a
    // quantity and not as a barcode.
    scan(w, "abc");
    EXPECT_EQ(msg->lastText(), "第二次输入的数量必须为数字。");
    scan(w, "4");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 4);
    EXPECT_FALSE(w.qtyPhase);
}

TEST_F(SalesDanTest, DiscountAndPriceFollowEachOtherWithinTheFloor) {
    Form1().state().MinDiscount = "0.8";
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    // 70 on a list price of 100 would be a discount of 0.7. It is raised to the floor of 0.8, and
    // the price follows to 80.
    type(w, 0, "shijia", 70);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 0.8);
    type(w, 0, "zhekou", 0.5);
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 0.8);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
    type(w, 0, "zhekou", 0.9);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 90);
    EXPECT_EQ(w.RzNumericEdit1->text(), "90");
    // 总折 below the floor is raised to it and goes to every line.
    w.FlatEdit4->setText("0.5");
    // The line stood at 0.9 before, so a price of 80 shows that the overall discount replaces the
    // line's own.
    w.dozhekou();
    EXPECT_EQ(w.FlatEdit4->text(), "0.8");
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
}

TEST_F(SalesDanTest, PriceCommandsAndSpecialPriceLines) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    scan(w, "6903");
    // P3 is marked as a special price, so its line keeps 20 while P1 moves to 80. The list price
    // of P1 moves too, so no discount shows.
    w.usePrice(1);  // F3
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
    EXPECT_DOUBLE_EQ(line(w, 0, "danjia"), 80);
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 20);  // special price stays retail
    // The option is switched with the window open and works from the next price command on. P3
    // then takes its own price of 14 as well.
    Form1().state().opt.OptSpecialPriceTiers = true;
    w.usePrice(2);  // F4 releases it
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 14);
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 100);
    // The special-price line is marked to earn no points.
    EXPECT_TRUE(w.MemTableEh1->value(1, "bujifen").toBool());
}

TEST_F(SalesDanTest, LastPriceOfThisCustomer) {
    saleHeader("XS9", "C1", "张三");
    // An earlier sale of P1 to the same customer at 55, which is under its cost of 60.
    saleLine("XS9", "C1", "张三", 55, 1, true, false, "P1", "2026-02-01");
    Form1().state().opt.OptLastDealPrice = true;
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    EXPECT_DOUBLE_EQ(line(w, 0, "scdanjia"), 55);
    EXPECT_EQ(w.MemTableEh1->value(0, "scdate").toString(), "2026-02-01");
    // The last price is offered only down to the cost. The true 55 stays in its own column, and
    // useLastPrice() takes it from there after a warning.
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 60);  // never below the cost
    w.useLastPrice();
    EXPECT_EQ(msg->lastText(), "注意：商品编号:P1的售价低于进价!");
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 55);
}

TEST_F(SalesDanTest, RoundedTotalAndDiscountAmountRules) {
    Form1().state().opt.OptRoundTotal = true;
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    type(w, 0, "shijia", 8.86);
    type(w, 0, "shuliang", 10);
    // 10 × 8.86 is 88.6. Rounding the total down to 88 puts the 0.6 into the discount amount.
    EXPECT_EQ(w.RzNumericEdit2->text(), "0.6");
    EXPECT_EQ(w.RzNumericEdit1->text(), "88");
    w.text2->setText("50");
    w.RzNumericEdit2->setText("8");
    w.discountAmountChanged();
    // A discount typed by hand replaces the rounding: 88.6 - 8 = 80.6, not 88 - 8. The paid amount
    // follows the new total, even though 50 had been typed.
    EXPECT_EQ(w.RzNumericEdit1->text(), "80.6");
    EXPECT_EQ(w.text2->text(), "80.6");
    w.RzNumericEdit2->setText("-1");
    w.discountAmountChanged();
    EXPECT_EQ(msg->lastText(), "优惠金额不能小于0");
    EXPECT_EQ(w.RzNumericEdit2->text(), "0");
}

// Every round begins with a new order and damages a single field, so the message can only come
// from the check on that field.
TEST_F(SalesDanTest, SaveChecksInOrder) {
    struct Case {
        const char* what;
        std::function<void(TSales_Dan&)> set;
        const char* message;
    } cases[] = {
        {"customer", [](TSales_Dan& w) { w.RzButtonEdit1->clear(); }, "销售单需要选择一个客户，客户名称不能为空!"},
        {"freight", [](TSales_Dan& w) { w.DBNumberEditEh2->clear(); }, "运费不能为空，可以填写为0"},
        {"paid", [](TSales_Dan& w) { w.text2->clear(); }, "已付金额不能为空，可以填写为0"},
        {"discount", [](TSales_Dan& w) { w.FlatEdit4->clear(); }, "折扣不能为空，填写为1即不折扣"},
        {"note", [](TSales_Dan& w) { w.FlatComboBox4->setEditText(QString(101, QChar(0x4E2D))); }, "附加说明的长度过长!"},
        {"summary", [](TSales_Dan& w) { w.edit1->setEditText(QString(201, QLatin1Char('a'))); }, "摘要的长度过长!"},
        {"balance", [](TSales_Dan& w) { w.Label6->clear(); }, "请重新选择客户，往来余额不能为空"},
        {"quantity", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "shuliang", QVariant()); }, "数量不能为空！"},
        {"cost", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "jinjia", QVariant()); }, "进价不能为空！"},
        {"member price", [](TSales_Dan& w) { w.MemTableEh1->setValue(0, "huiyuanjia", QVariant()); }, "会员价不能为空！"},
    };
    TSales_Dan& w = open();
    for (const Case& c : cases) {
        w.ToolButton2Click();
        choose(w, "张三");
        scan(w, "6902");
        // Runs after the customer and the line are in place; choosing and scanning fill in fields
        // that the case wants blank.
        c.set(w);
        msg->clear();
        EXPECT_FALSE(w.SpeedButton1Click()) << c.what;
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message)) << c.what;
    }
    // A note of 100 Chinese characters (200 bytes) passes.
    w.ToolButton2Click();
    choose(w, "张三");
    scan(w, "6902");
    w.FlatComboBox4->setEditText(QString(100, QChar(0x4E2D)));
    EXPECT_TRUE(w.SpeedButton1Click());
    // The ten refused saves have left no detail line; the only one is that of the accepted order.
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 1);
}

TEST_F(SalesDanTest, SaveNoticesAndQuestionsInOrder) {
    Form1().state().opt.OptQtyWarning = true;
    TSales_Dan& w = open();
    choose(w, "李四");  // 30 prepaid plus 20 paid in: balance 30
    scan(w, "6902");
    type(w, 0, "shijia", 4);  // below cost 6
    // 6 pieces at 4 make 24, within the opening balance of 30, and one more than the 5 in stock.
    // The two edits lead to the loss and the stock notice.
    type(w, 0, "shuliang", 6);  // stock 5
    w.text2->setText("0");
    msg->clear();
    ASSERT_TRUE(w.SpeedButton1Click());
    const QStringList t = msg->texts();
    // Fatal, because the checks below read the list up to index 4.
    ASSERT_GE(t.size(), 5);
    EXPECT_EQ(t[0], "注意，客户有预存余额而且足够付清本次款项，已付金额建议填为0，这样就会自动从余额扣款。");
    EXPECT_EQ(t[1], "提醒：P2 是亏本销售。");
    EXPECT_EQ(t[2], "注意：雪碧 的库存数量不足，将要销售：6，所选商品的库存为：5");
    EXPECT_TRUE(t[3].startsWith("购货单位：李四，已付金额：0，本次总额：24"));
    EXPECT_EQ(t[4], "保存完毕!");
    EXPECT_EQ(db().scalar("select 已清款 from 销售记录表 where 运费 is not null").toInt(), -1);  // prepaid covers it
    // The window is cleared with a new number.
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_EQ(w.RzEdit1->text(), "XS000002");
}

TEST_F(SalesDanTest, EmptyListAndCancelledConfirmationSaveNothing) {
    TSales_Dan& w = open();
    choose(w, "张三");
    // Each save gets its own queued Cancel, as an answer is used for one question only.
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "商品列表为空,是否忽略?");
    scan(w, "6902");
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(count("select count(*) from 销售记录明细表"), 0);
    EXPECT_EQ(w.MemTableEh1->count(), 1);
}

TEST_F(SalesDanTest, ATypedNewNameIsCreatedAfterYes) {
    TSales_Dan& w = open();
    // Setting the text bypasses the search list, so the window has a name but no code, and a
    // supplier's name is not taken as a customer's.
    w.RzButtonEdit1->setText("大华");  // only a supplier has this name
    w.FlatComboBox2->setCurrentText("总店");
    scan(w, "6902");
    msg->answer(Msg::Answer::No);
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "新客户，是否创建并保存此客户资料？");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='大华'"), 1);
    ASSERT_TRUE(w.SpeedButton1Click());
    const QString code = db().scalar("select 客户编号 from 客户表 where 客户名称='大华' and 客户类型='客户'").toString();
    EXPECT_FALSE(code.isEmpty());
    // The order must refer to the newly made customer, although the supplier has the same name.
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 运费 is not null").toString(), code);
}

TEST_F(SalesDanTest, ANumberOfASavedOrderIsRefusedWhenTheBoxIsLeft) {
    saleHeader("XS000100", "C1", "张三");
    TSales_Dan& w = open();
    w.RzEdit1->setText("XS000100");
    w.numberChanged = true;
    w.numberLeft();
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    EXPECT_NE(w.RzEdit1->text(), "XS000100");
    w.RzEdit1->setText("XS000200");
    w.numberChanged = true;
    w.numberLeft();
    // A free number stays in the box and becomes the window's reservation in place of the earlier
    // one, so one placeholder is left.
    EXPECT_EQ(w.RzEdit1->text(), "XS000200");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000200' and 运费 is null"), 1);
    EXPECT_EQ(count("select count(*) from 销售记录表 where 运费 is null"), 1);
}

TEST_F(SalesDanTest, AFailedSaveKeepsTheLinesAndTheWindowUsable) {
    // Makes the database refuse detail lines, so that the save fails partway through.
    RefuseWrite::make(db(), "no_save", "BEFORE INSERT", "销售记录明细表");
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    w.text2->setText("10");
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_TRUE(msg->lastText().startsWith("保存销售单失败，单据没有保存，请重试。"));
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    // With the obstacle gone, the same window saves the lines it has kept, with no need to enter
    // them again.
    RefuseWrite::drop(db(), "no_save", "销售记录明细表");
    EXPECT_TRUE(w.SpeedButton1Click());
}

// The server went away with the save's COMMIT on its way: the window says the save's fate is not
// yet known and keeps the order; once the server answers, the next save finds the order that
// landed (with the customer it created) and stores nothing twice.
TEST_F(SalesDanTest, ASaveCutAtCommitIsFoundOutBeforeItIsSavedAgain) {
    if (!TestServer::active()) GTEST_SKIP() << "the server run";
    const auto proxy = PgProxy::route(Db::main(), folder->file("data/data.mdb"));
    ASSERT_TRUE(proxy);
    TSales_Dan& w = open();
    w.RzButtonEdit1->setText("王五");  // a new customer, created by the save
    w.FlatComboBox2->setCurrentText("总店");
    scan(w, "6902");
    const QString number = w.RzEdit1->text();
    // Two things happen at the commit: its answer is dropped, and the proxy then refuses
    // connections. The next save therefore cannot find out yet whether the order was stored.
    proxy->cutAtNextCommit(db(), [](PgProxy& p) {
        p.loseNextAnswer();
        p.setRefusing(true);
    });
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_EQ(msg->lastText(), "保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。\n" + DbError::keepDocumentText());
    EXPECT_EQ(w.MemTableEh1->count(), 1);

    msg->clear();
    EXPECT_FALSE(w.SpeedButton1Click());  // the server is still away
    EXPECT_EQ(msg->texts(), QStringList{DbError::stillUnknownText() + "\n" + DbError::keepDocumentText()});

    proxy->setRefusing(false);
    msg->clear();
    EXPECT_TRUE(w.SpeedButton1Click());
    // No question comes before it, which shows that the stored order was found and not written
    // again.
    EXPECT_EQ(msg->texts(), QStringList{"保存完毕!"});
    auto other = secondConnection();
    EXPECT_EQ(other->scalar("select count(*) from 销售记录表 where 运费 is not null").toInt(), 1);
    EXPECT_EQ(other->scalar("select count(*) from 销售记录明细表 where 单号=:n", {{"n", number}}).toInt(), 1);
    EXPECT_EQ(other->scalar("select count(*) from 客户表 where 客户名称='王五'").toInt(), 1);
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_NE(w.RzEdit1->text(), number);
}

TEST_F(SalesDanTest, AutoPrintNeedsThePrintRight) {
    int printed = 0;
    Report::setPrinterHookForTests([&](QPrinter& p, const QString&) {
        ++printed;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(folder->file("printed.pdf"));
    });
    Form1().state().opt.OptAutoPrint = true;
    denyRight(26);
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(printed, 0);
    // The string counts from 0, so character 25 is right 26. Granting it in the open window is
    // enough for the next save to print.
    Form1().state().UserRights[25] = '1';
    choose(w, "张三");
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(printed, 1);
    Report::setPrinterHookForTests(nullptr);
}

TEST_F(SalesDanTest, PrintValues) {
    customerPayment("C2", "李四", 20);
    saleHeader("XS8", "C2", "李四", 5);
    saleLine("XS8", "C2", "李四", 10, 3);
    TSales_Dan& w = open();
    choose(w, "李四");  // balance 30 + 20 - 25 = 25
    scan(w, "6901");
    // Sets the list price to 100 first, so that the typed 50 counts as a reduction of 50.
    w.usePrice(0);
    type(w, 0, "shijia", 50);
    w.text2->setText("20");
    w.DBNumberEditEh2->setText("5");
    // The unpaid part is 50 - 20 = 30; with the balance of 25 taken off, 5 is still owed in total.
    const double T = w.total();
    EXPECT_DOUBLE_EQ(T, 50);
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"单号", "XS000002"},        {"发货仓库", "总店"},       {"卡号", "C2"},          {"客户编号", "C2"},
        {"价格类型", "批发价"},      {"客户类型", "批发价"},     {"客户名称", "李四"},    {"购买单位", "李四"},
        {"应收金额", ""},            {"实收金额", "50"},         {"本次总额", "50"},      {"已付金额", "20"},
        {"未付金额", "30.000"},      {"本单欠款", "30.000"},     {"找零", "0"},           {"优惠", -50.0},
        {"总折", "0.9"},             {"总额运费", 55.0},         {"大写金额", "伍拾元整"}, {"公司名称", "小店"},
        {"公司地址", "东街1号"},     {"公司备注", "无"},         {"欠款余额", 30.0},      {"往来余额", "25"},
        {"欠款总额", 5.0},           {"运费", "5"},              {"操作员", "小王"},      {"数量", "1"},
        {"单价小计", "50"},          {"原价小计", "100"},        {"本次积分", 40.0},      {"累计消费", 75.0},
    };
    // Comparing text makes the format count as well: "30.000" and 30.0 are the same amount but
    // different results.
    for (const Case& c : cases)
        EXPECT_EQ(w.printValue(QString::fromUtf8(c.name)).toString(), c.value.toString()) << c.name;
    EXPECT_FALSE(w.printValue("没有这个").isValid());
}

TEST_F(SalesDanTest, PrintsWithTheShippedTemplate) {
    const QByteArray shipped = shippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    // The template must be in the data folder and named in the state before the window opens,
    // because the window's list is checked right after.
    folder->write("data/销售单格式/销售单-简单.fr3", shipped);
    Form1().state().SalesDocTemplate = "销售单-简单.fr3";
    TSales_Dan& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "销售单-简单.fr3");
    choose(w, "张三");
    scan(w, "6901");
    Report::Document doc = Report::Document::open("销售单格式", w.ComboBox1->currentText());
    // Shows that the shipped file was really used and that the report did not turn to a built-in
    // form.
    EXPECT_FALSE(doc.isBuiltin());
    doc.setModel(w.MemTableEh1);
    doc.setVariables([&w](const QString& n) { return w.printValue(n); });
    ASSERT_TRUE(doc.exportPdf(folder->file("order.pdf")));
    EXPECT_GT(QFileInfo(folder->file("order.pdf")).size(), 1000);
    const QString page = doc.pageTexts(0).join("|");
    EXPECT_TRUE(page.contains("单号：XS000001")) << page.toStdString();
    EXPECT_TRUE(page.contains("客户：张三"));
    EXPECT_TRUE(page.contains("可乐"));
    // The total of 100 written out in words, as the template asks for it.
    EXPECT_TRUE(page.contains("壹佰元整"));
    QString printedTo;
    Report::setPrinterHookForTests([&](QPrinter& p, const QString&) {
        printedTo = folder->file("printed.pdf");
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printedTo);
    });
    w.printOrder();
    Report::setPrinterHookForTests(nullptr);
    EXPECT_TRUE(QFileInfo::exists(printedTo));
}

TEST_F(SalesDanTest, TheShippedTemplatePrintsEachLinesColourAndSize) {
    const QByteArray shipped = shippedTemplate();
    ASSERT_FALSE(shipped.isEmpty());
    folder->write("data/销售单格式/销售单-简单.fr3", shipped);
    catalogueProduct("P5", "衬衫", 50, 30);
    variant("P5", "6915", "酒红", "XL", "总店", 3);
    variant("P5", "6925", "藏青", "XXS", "总店", 2);
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6915");
    scan(w, "6925");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    Report::Document doc = Report::Document::open("销售单格式", "销售单-简单.fr3");
    ASSERT_FALSE(doc.isBuiltin());
    doc.setModel(w.MemTableEh1);
    doc.setVariables([&w](const QString& n) { return w.printValue(n); });
    ASSERT_TRUE(doc.exportPdf(folder->file("order.pdf")));
    const QString page = doc.pageTexts(0).join("|");
    // The first two texts are the column headings, the others the values of both lines, so a
    // template without these columns fails here.
    for (const char* t : {"颜色", "尺码", "酒红", "XL", "藏青", "XXS"}) EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;
}

// 新建销售单 as a new user takes it: customer, chooser, barcode, price types, discount floor,
// partial payment, and a new customer made from the window.
TEST_F(SalesDanTest, WalkThroughANewOrder) {
    Form1().state().MinDiscount = "0.85";
    TSales_Dan& w = open();
    choose(w, "张三");
    // The chooser shows the stock of the order's warehouse.
    w.ToolButton1Click();
    TSales_SelectPro& c = Sales_SelectPro();
    ASSERT_TRUE(c.isVisible());
    EXPECT_FALSE(c.grab().isNull());
    ASSERT_EQ(c.resultCount(), 3);
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 10);
    w.FlatComboBox2->setCurrentIndex(1);
    // Emitted by hand, as Qt sends activated() only for a choice by the user. The open chooser
    // then lists the one product that 分店 has, with 4 in stock.
    emit w.FlatComboBox2->activated(1);
    EXPECT_EQ(c.resultCount(), 1);
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 4);
    w.FlatComboBox2->setCurrentIndex(0);
    emit w.FlatComboBox2->activated(0);
    c.DBGridEh1->setCurrentRow(0);
    c.SpeedButton1Click();
    c.SpeedButton1Click();
    c.close();
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 2);
    scan(w, "6902");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    QTest::keyClick(&w, Qt::Key_F2);
    type(w, 0, "zhekou", 0.5);
    // The floor of 0.85 holds back the typed 0.5, so 2 pieces at 85 and one at 10 give 180.
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 85);
    EXPECT_EQ(w.RzNumericEdit1->text(), "180");
    w.text2->setText("100");
    ASSERT_TRUE(w.SpeedButton1Click());
    const Row h = db().rows("select * from 销售记录表 where 运费 is not null").first();
    EXPECT_EQ(h["客户编号"].toString(), "C1");
    // Not cleared: 100 of 180 is paid, and the remaining 80 shows below as a balance of -80.
    EXPECT_EQ(h["已清款"].toInt(), 0);
    EXPECT_EQ(count("select count(*) from 销售记录明细表 where 单号=:n", {{"n", h["单号"]}}), 2);
    EXPECT_EQ(count("select count(*) from 售后记录表 where 单号=:n and 服务日期='2026-04-15'", {{"n", h["单号"]}}), 1);
    EXPECT_EQ(db().scalar("select 付款金额 from 客户余额明细账").toDouble(), 100);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -80);
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "C1"), 180);
    c.DocKind = "新建销售单";
    c.ReturnForm = &w;
    c.FlatComboBox4->setEditText({});
    c.FlatButton7Click();
    // The 2 pieces sold are gone from the stock of 10.
    EXPECT_DOUBLE_EQ(c.result().first()["库存数"].toDouble(), 8);
    // A new customer from the window continues the order.
    w.RzButtonEdit1ButtonClick();
    msg->clear();
    w.FlatButton3Click();
    TKehu_ADD& dialog = Kehu_ADD();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.FlatComboBox8->currentText(), "客户");
    dialog.FlatEdit6->setText("王五");
    dialog.FlatButton1Click();
    // Saving the dialog hands the new customer's name and code to the window, so the order goes on
    // without a search.
    EXPECT_EQ(w.RzButtonEdit1->text(), "王五");
    EXPECT_FALSE(w.Label9->text().isEmpty());
    scan(w, "6902");
    ASSERT_TRUE(w.SpeedButton1Click());
    EXPECT_EQ(db().scalar("select 客户名称 from 销售记录表 where 运费 is not null order by 编号 desc limit 1").toString(), "王五");
}

}  // namespace
