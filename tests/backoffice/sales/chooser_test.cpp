/*
 * Checks the product chooser at two levels: Chooser::rows and Chooser::add called directly, and
 * the window that puts them to use. The fixture records stock through each kind of movement; rows
 * turns it into one row per product with its stock in a warehouse, and add places a chosen row in
 * the calling document's line table. For the window tests the caller, its line table and the
 * document kind are set first, because the window uses them to pick the warehouse and to decide
 * where a choice goes.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "backoffice/sales/chooserservice.h"
#include "backoffice/sales/sales_selectpro.h"
#include "platform/ui/memtable.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

// Stands in for a calling document: its warehouse boxes by their names, its line table.
struct Caller {
    // Owns the controls below as their Qt parent, so they are never deleted by hand. Declared
    // first because their initialisers need it.
    QWidget window;
    QComboBox* box2 = new QComboBox(&window);
    QComboBox* box3 = new QComboBox(&window);
    QLabel* price = new QLabel(QStringLiteral("零售价"), &window);
    QLineEdit* discount = new QLineEdit(QStringLiteral("1"), &window);
    MemTable lines;
    Caller() {
        // The window looks the boxes up by object name, so these names are part of what is tested.
        box2->setObjectName("FlatComboBox2");
        box3->setObjectName("FlatComboBox3");
        price->setObjectName("JiaLabel");
        discount->setObjectName("FlatEdit4");
        box2->addItems({"总店", "分店"});
        box3->addItems({"总店", "分店"});
        // The line table needs its fields before a row can be added: text first, then numbers,
        // then flags.
        for (const char* f : {"ID", "商品编号", "pinming", "guige", "tiaoma", "yanse", "chima", "danwei", "pici", "zjma",
                              "leibie", "cangku", "jinhuodanhao", "fzdanwei", "pinpai", "SPbeizhu"})
            lines.addField(QString::fromUtf8(f), QMetaType::QString);
        for (const char* f : {"danjia", "jinjia", "kcshuliang", "zhekou", "shijia", "pifajia", "huiyuanjia", "yuanjia",
                              "fzxishu", "shuliang", "moveshuliang", "SHday"})
            lines.addField(QString::fromUtf8(f), QMetaType::Double);
        for (const char* f : {"tejia", "bujifen"}) lines.addField(QString::fromUtf8(f), QMetaType::Bool);
    }
};

// Hand-computed stock of P1: 总店 10 +5 -3 (one invalid sale of 100 left out) -1 -2 -1 +4 = 12; 分店 2.
class ChooserTest : public SalesWindowTest {
protected:
    // The other products each serve an edge case: P2 holds half a unit, P3 has an auxiliary unit
    // and an explicit zero in 分店, and P4 exists in 分店 alone. P1 has no opening stock in 分店; its 2
    // there come from the transfer.
    void SetUp() override {
        SalesWindowTest::SetUp();
        catalogueProduct("P1", "可乐", 3, 2, 2.8, 2.5, {{"商品类别", "饮料"}, {"售后提醒", 7}, {"默认折扣", 0.9}});
        openingStock("P1", "总店", 10, "6901");
        purchaseStockLine("P1", "总店", 5, 2, "6901");
        salesStockLine("P1", "总店", 3, true, "6901");
        salesStockLine("P1", "总店", 100, false, "6901");
        stockTakeLine("P1", "总店", -1, "6901");
        transferLine("P1", "总店", "分店", 2, "6901");
        assemblyLine("P1", "总店", "拆开", 1, "6901");
        assemblyLine("P1", "总店", "生成", 4, "6901");
        catalogueProduct("P2", "雪碧", 3, 2, 0, 0, {{"商品类别", "饮料"}});
        openingStock("P2", "总店", 0.5, "6902");
        catalogueProduct("P3", "面包", 5, 3, 0, 0, {{"辅助单位", "箱"}, {"单位系数", 12}, {"单位", "个"}});
        openingStock("P3", "总店", 25, "6903");
        openingStock("P3", "分店", 0, "6903");
        catalogueProduct("P4", "只在分店", 5, 3);
        openingStock("P4", "分店", 8, "6904");
    }
    QList<Row> find(const QString& warehouse, const QString& text = {}, const QString& mode = {}) {
        Chooser::Query q;
        q.warehouse = warehouse;
        q.text = text;
        q.mode = mode;
        // The barcode is passed on its own as well as in the text, but only in the barcode mode.
        q.barcode = mode == "条码查询" ? text : QString();
        return Chooser::rows(db(), q);
    }
    // Returns the first row's stock, or −999 if the product has no row, which keeps "not listed"
    // apart from a stock of 0.
    static double stockOf(const QList<Row>& rows, const QString& code) {
        for (const Row& r : rows)
            if (r["商品编号"].toString() == code) return r["库存数"].toDouble();
        return -999;
    }
};

// Purchases, transfers in and assembled goods add to the stock; sales, transfers out and
// dismantled goods reduce it, and a stock-take line applies its signed difference.
TEST_F(ChooserTest, StockPerWarehouseFromEveryMovement) {
    const QList<Row> main = find("总店");
    EXPECT_DOUBLE_EQ(stockOf(main, "P1"), 12);
    EXPECT_DOUBLE_EQ(stockOf(main, "P2"), 0.5);
    EXPECT_DOUBLE_EQ(stockOf(main, "P3"), 25);
    EXPECT_DOUBLE_EQ(stockOf(main, "P4"), -999);  // its only row is in the other warehouse
    const QList<Row> branch = find("分店");
    EXPECT_DOUBLE_EQ(stockOf(branch, "P1"), 2);
    EXPECT_DOUBLE_EQ(stockOf(branch, "P4"), 8);
    const Row p1 = main.first();
    EXPECT_EQ(p1["商品编号"].toString(), "P1");
    // The parts are checked beside the total, as two wrong parts could still add up to 12.
    EXPECT_DOUBLE_EQ(p1["期初数量"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(p1["销售数量"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(p1["调出数量"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(p1["拆开数量"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(p1["生成数量"].toDouble(), 4);
    for (const Row& r : main)
        if (r["商品编号"] == "P3") {
            // 25 pieces at 12 to a box are 2 boxes and 1 piece.
            EXPECT_EQ(r["辅助数量"].toString(), "2箱1个");
        }
}

TEST_F(ChooserTest, SearchesByKeywordCodeAndBarcode) {
    EXPECT_EQ(find("总店", "可").size(), 1);
    EXPECT_EQ(find("总店", "p").size(), 3);  // any case, ordered by code
    // The plain search finds a product by its barcode too, without the barcode mode.
    EXPECT_EQ(find("总店", "6903").first()["商品编号"].toString(), "P3");
    EXPECT_EQ(find("总店", "6902", "条码查询").size(), 1);
    EXPECT_TRUE(find("总店", "0000", "条码查询").isEmpty());
    Chooser::Query exact;
    exact.warehouse = "总店";
    exact.mode = "精确查询";
    exact.text = "P1";
    // A single space stands for no colour, size or batch. It matches P1, whose stock was entered
    // without them, while 红 then finds nothing.
    exact.colour = exact.size = exact.batch = " ";
    exact.barcode = "6901";
    EXPECT_EQ(Chooser::rows(db(), exact).size(), 1);
    exact.colour = "红";
    EXPECT_TRUE(Chooser::rows(db(), exact).isEmpty());
}

// Hiding zero stock must compare the exact quantity: P3 with 0 in 分店 disappears, but the 0.5 of P2
// has to stay and would be lost if stock were rounded down first.
TEST_F(ChooserTest, ZeroStockFilterKeepsHalfUnitsAndCategoryFilters) {
    Chooser::Query q;
    q.warehouse = "分店";
    q.hideZero = true;
    const QList<Row> r = Chooser::rows(db(), q);
    EXPECT_DOUBLE_EQ(stockOf(r, "P3"), -999);
    EXPECT_DOUBLE_EQ(stockOf(r, "P4"), 8);
    q.warehouse = "总店";
    EXPECT_DOUBLE_EQ(stockOf(Chooser::rows(db(), q), "P2"), 0.5);
    q.category = "饮料";
    // P1 and P2 are the two drinks in 总店; the filter on zero stock is still on.
    EXPECT_EQ(Chooser::rows(db(), q).size(), 2);
    EXPECT_TRUE(Chooser::keepsZeroStock("拆装单组装成品"));
    EXPECT_FALSE(Chooser::keepsZeroStock("查看拆装单"));
}

// The same stock of P2, 0.5 without a cost and 2 at 2.2, is two rows when costs are kept apart and
// one when they are not.
TEST_F(ChooserTest, BatchCostGivesARowPerCost) {
    purchaseStockLine("P2", "总店", 2, 2.2, "6902");
    Chooser::Query q;
    q.warehouse = "总店";
    q.text = "P2";
    q.batchCost = true;
    EXPECT_EQ(Chooser::rows(db(), q).size(), 2);
    q.batchCost = false;
    EXPECT_EQ(Chooser::rows(db(), q).size(), 1);
}

// With the batch-cost option each cost is a row of its own, and choosing rows of two costs makes two
// order lines: P2 holds 0.5 from its opening stock (no opening cost) and 2 bought at 2.2.
TEST_F(ChooserTest, BatchCostRowsOfTwoCostsBecomeTwoLines) {
    purchaseStockLine("P2", "总店", 2, 2.2, "6902");
    Chooser::Query q;
    q.warehouse = "总店";
    q.text = "P2";
    q.batchCost = true;
    const QList<Row> rows = Chooser::rows(db(), q);
    ASSERT_EQ(rows.size(), 2);
    // The order of the two rows isn't relied on; the cost of the first decides which is which.
    const bool firstBought = rows.at(0)["进价"].toDouble() == 2.2;
    const Row& opening = rows.at(firstBought ? 1 : 0);
    const Row& bought = rows.at(firstBought ? 0 : 1);
    EXPECT_DOUBLE_EQ(opening["库存数"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(opening["进价"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(bought["库存数"].toDouble(), 2);
    Caller c;
    Chooser::Order o{"零售价", "零售价", "批发价", "会员价", "1"};
    Chooser::add(c.lines, opening, "新建销售单", o);
    Chooser::add(c.lines, bought, "新建销售单", o);
    // The second choice of the bought row joins its own line and not the opening one, so cost is
    // part of what makes two lines the same. That leaves quantities of 1 and 2.
    Chooser::add(c.lines, bought, "新建销售单", o);
    ASSERT_EQ(c.lines.count(), 2);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "jinjia").toDouble(), 0);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shuliang").toDouble(), 1);
    EXPECT_DOUBLE_EQ(c.lines.value(1, "jinjia").toDouble(), 2.2);
    EXPECT_DOUBLE_EQ(c.lines.value(1, "shuliang").toDouble(), 2);
}

TEST_F(ChooserTest, ChoosingTwiceMergesAndTwoLinesStaySeparate) {
    Caller c;
    // Held by value: the list returned by find is gone after this statement, and a reference into
    // it would dangle.
    const Row p1 = find("总店", "P1").first();
    Chooser::Order o{"零售价", "零售价", "批发价", "会员价", "1"};
    Chooser::add(c.lines, p1, "新建销售单", o);
    Chooser::add(c.lines, p1, "新建销售单", o);
    ASSERT_EQ(c.lines.count(), 1);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shuliang").toDouble(), 2);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "kcshuliang").toDouble(), 12);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shijia").toDouble(), 2.7);  // 3 × default discount 0.9
    EXPECT_DOUBLE_EQ(c.lines.value(0, "zhekou").toDouble(), 0.9);
    EXPECT_EQ(c.lines.value(0, "cangku").toString(), "总店");
    EXPECT_EQ(c.lines.value(0, "SHday").toInt(), 7);
    // The last flag asks for a line of its own even though the product is already in the table.
    Chooser::add(c.lines, p1, "新建销售单", o, false, true);
    EXPECT_EQ(c.lines.count(), 2);
    // A list add leaves an existing line as it is.
    Chooser::add(c.lines, p1, "新建销售单", o, true);
    EXPECT_EQ(c.lines.count(), 2);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shuliang").toDouble(), 2);
}

// The order's price type selects the price, and the kind of document can override it: a wholesale
// order uses 批发价, the sales view ignores that type, and a stock take carries no price.
TEST_F(ChooserTest, PriceByTheOrdersTypeAndTheOrderDiscount) {
    Caller c;
    const Row p2 = find("总店", "P2").first();
    Chooser::Order wholesale{"批发价", "零售价", "批发价", "会员价", "0.8"};
    const auto res = Chooser::add(c.lines, p2, "新建销售单", wholesale);
    // The flag leaves the order discount to the caller. The line keeps 3 and only notes 0.8;
    // applying it here as well would discount the price twice.
    EXPECT_TRUE(res.applyOrderDiscount);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shijia").toDouble(), 3);  // 批发价 = 单价 here; 总折 applied by the order
    EXPECT_DOUBLE_EQ(c.lines.value(0, "zhekou").toDouble(), 0.8);
    // The sales view prices at retail; a stock-taking line has no price.
    Chooser::add(c.lines, find("总店", "P3").first(), "查看销售单", wholesale);
    EXPECT_DOUBLE_EQ(c.lines.value(1, "shijia").toDouble(), 5);
    Caller take;
    // A stock-take line starts at quantity 0, to be filled in by counting, and its price is null
    // rather than 0.
    Chooser::add(take.lines, p2, "新建盘点单", wholesale, true, false, true);
    EXPECT_DOUBLE_EQ(take.lines.value(0, "shuliang").toDouble(), 0);
    EXPECT_TRUE(take.lines.value(0, "shijia").isNull());
}

// Choosing a product again in a transfer raises moveshuliang to 2 and leaves shuliang at 1, unlike
// a sales order, where shuliang itself grows.
TEST_F(ChooserTest, TransfersRaiseTheMovedQuantity) {
    Caller c;
    const Row p1 = find("总店", "P1").first();
    Chooser::Order o;
    Chooser::add(c.lines, p1, "调拨单", o);
    Chooser::add(c.lines, p1, "调拨单", o);
    ASSERT_EQ(c.lines.count(), 1);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "moveshuliang").toDouble(), 2);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "shuliang").toDouble(), 1);
    EXPECT_DOUBLE_EQ(c.lines.value(0, "kcshuliang").toDouble(), 12);
}

// A transfer searches the warehouse in FlatComboBox3 and a stock take the one in FlatComboBox2.
// The two boxes are set to different warehouses, so the kind alone decides which products appear.
TEST_F(ChooserTest, TheWindowReadsTheCallersWarehouseBoxByKind) {
    Caller c;
    TSales_SelectPro& w = Sales_SelectPro();
    w.ReturnForm = &c.window;
    w.TargetDataSet = &c.lines;
    w.DocKind = "调拨单";
    c.box2->setCurrentText("总店");
    c.box3->setCurrentText("分店");
    ASSERT_TRUE(w.FlatButton7Click());
    // P3 is listed although its stock there is 0, so this search doesn't hide empty stock.
    EXPECT_EQ(w.resultCount(), 3);  // 分店: P1, P3, P4
    w.DocKind = "新建盘点单";
    w.FlatButton7Click();
    EXPECT_EQ(w.resultCount(), 3);  // 总店: P1, P2, P3
    w.DocKind = "别的单";
    // An unknown kind names no warehouse box: the search returns false, shows the message and
    // clears the earlier results, so nothing stale can be added afterwards.
    EXPECT_FALSE(w.FlatButton7Click());
    EXPECT_EQ(msg->lastText(), "查询商品超时3，请确认连接状态。");
    EXPECT_EQ(w.resultCount(), 0);
    w.SpeedButton1Click();  // nothing to add
    EXPECT_EQ(c.lines.count(), 0);
}

// For assembly kinds the choice goes into the caller's own boxes, found by name, and not into a
// line table. Dismantling fills the code and its stock and must leave the box of the finished
// product empty.
TEST_F(ChooserTest, AssemblyKindsFillTheBoxes) {
    QWidget assembly;
    auto* wh = new QComboBox(&assembly);
    wh->setObjectName("FlatComboBox2");
    wh->addItem("总店");
    auto* code = new QComboBox(&assembly);
    code->setObjectName("FlatComboBox6");
    // The box has no items, and Qt ignores setCurrentText on a box that isn't editable when no
    // item matches.
    code->setEditable(true);
    auto* stock = new QLineEdit(&assembly);
    stock->setObjectName("FlatEdit10");
    auto* made = new QLineEdit(&assembly);
    made->setObjectName("RzButtonEdit2");
    TSales_SelectPro& w = Sales_SelectPro();
    w.ReturnForm = &assembly;
    w.DocKind = "拆装单拆开商品";
    w.FlatComboBox4->setEditText("P1");
    w.FlatButton7Click();
    w.SpeedButton1Click();
    EXPECT_EQ(code->currentText(), "P1");
    EXPECT_EQ(stock->text(), "12");
    EXPECT_TRUE(made->text().isEmpty());
}

// Adding the whole list ends the choosing: all three rows of 总店 become lines, the chooser hides,
// the caller is shown and the document kind is cleared for the next use.
TEST_F(ChooserTest, ListAddTakesEveryRowAndShowsTheCaller) {
    Caller c;
    TSales_SelectPro& w = Sales_SelectPro();
    w.ReturnForm = &c.window;
    w.TargetDataSet = &c.lines;
    w.DocKind = "新建盘点单";
    // Shown first, so that being hidden at the end is a real change; the caller's window is never
    // shown by the test itself.
    w.show();
    EXPECT_FALSE(w.grab().isNull());
    w.FlatButton7Click();
    w.FlatButton2Click();
    EXPECT_EQ(c.lines.count(), 3);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(c.window.isVisible());
    EXPECT_TRUE(w.DocKind.isEmpty());
}

}  // namespace
