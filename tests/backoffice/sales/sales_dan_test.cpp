// The new sales order window: opening, the customer, the lines and the grid's commands.
#include "sales_dan_fixture.h"

namespace {

TEST_F(SalesDanTest, OpeningReservesANumberAndFillsTheBoxes) {
    TSales_Dan& w = open();
    EXPECT_FALSE(w.grab().isNull());
    EXPECT_EQ(w.RzEdit1->text(), "XS000001");
    EXPECT_EQ(count("select count(*) from 销售记录表 where 单号='XS000001' and 运费 is null"), 1);
    EXPECT_EQ(w.FlatComboBox2->currentText(), "总店");
    EXPECT_EQ(w.JiaLabel->text(), "零售价");
    EXPECT_EQ(w.FlatComboBox6->currentText(), "现金");
    EXPECT_EQ(w.FlatEdit4->text(), "1");
    w.close();
    EXPECT_EQ(count("select count(*) from 销售记录表"), 0);  // the placeholder goes with the window
}

TEST_F(SalesDanTest, WithoutPermissionsPrintExportDiscountAndWarehouseAreOff) {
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
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnIndex("jinjia")));
}

TEST_F(SalesDanTest, CustomerSearchAndChoice) {
    customerPayment("C2", "李四", 20);
    TSales_Dan& w = open();
    w.RzButtonEdit1->clear();
    w.RzButtonEdit1ButtonClick();
    EXPECT_EQ(w.customers->count(), 2);  // blank: customers only
    w.RzButtonEdit1->setText("大");
    w.RzButtonEdit1ButtonClick();
    EXPECT_EQ(w.customers->count(), 1);  // typed: suppliers too
    choose(w, "李四");
    EXPECT_EQ(w.Label9->text(), "C2");
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
    EXPECT_EQ(w.FlatEdit4->text(), "0.9");
    EXPECT_EQ(w.Label6->text(), "50");
    EXPECT_FALSE(w.SearchKehu->isVisible());
    // Typing in the customer box forgets the chosen code.
    QTest::keyClick(w.RzButtonEdit1, Qt::Key_A);
    EXPECT_TRUE(w.Label9->text().isEmpty());
    // An empty search chooses nothing.
    w.RzButtonEdit1->setText("没有这个人");
    w.RzButtonEdit1ButtonClick();
    w.DBGridEh2DblClick();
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
    w.JiaLabel->setText("出厂价");
    w.ToolButton1Click();
    EXPECT_EQ(msg->lastText(), "客户价格类型有误，请更改客户资料里面的价格类型，或者改选择其他客户。");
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
    EXPECT_DOUBLE_EQ(line(w, 0, "kcshuliang"), 10);
    scan(w, "6901");
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 2);
    w.FlatComboBox2->setCurrentText("分店");
    scan(w, "P2");  // not a barcode: found by keyword; nothing in 分店
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    w.FlatComboBox2->setCurrentText("总店");
    scan(w, "P2，12");
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(line(w, 1, "shuliang"), 12);
    EXPECT_EQ(w.RzNumericEdit1->text(), "320");
    EXPECT_TRUE(w.RzButtonEdit2->text().isEmpty());
}

TEST_F(SalesDanTest, AScanThatFindsNothingOrSeveralShowsTheChooser) {
    catalogueProduct("P5", "衬衫", 50, 30);
    variant("P5", "6905", "红", "M", "总店", 3);
    variant("P5", "6905", "蓝", "M", "总店", 2);
    TSales_Dan& w = open();
    choose(w, "张三");
    ASSERT_FALSE(chooserShown());
    scan(w, "没有这个商品");
    EXPECT_TRUE(chooserShown());
    EXPECT_EQ(w.MemTableEh1->count(), 0);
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
        type(w, c.row, "shuliang", 7);
        msg->clear();
        type(w, c.row, "fzshuliang", QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(line(w, c.row, "shuliang"), c.quantity) << c.typed;
        EXPECT_EQ(w.MemTableEh1->value(c.row, "fzshuliang").toString(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_TRUE(msg->texts().isEmpty()) << c.typed;
    }
    type(w, 0, "fzshuliang", "2箱1瓶");
    type(w, 0, "shijia", 4.5);
    type(w, 0, "beizhu", "赠品");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 25);
    EXPECT_EQ(w.MemTableEh1->value(0, "fzshuliang").toString(), "2箱1瓶");
    // Another unit cannot be read: a message, and the quantity stays.
    type(w, 0, "fzshuliang", "2包");
    EXPECT_EQ(msg->lastText(), "辅助数量的格式不正确，请输入数字，或者按“2箱1瓶”的格式输入。");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 25);
    EXPECT_EQ(w.MemTableEh1->value(0, "fzshuliang").toString(), "2箱1瓶");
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
    for (const char* c : {"颜色", "尺码", "批次"}) EXPECT_EQ(l[c].toString(), "") << c;
    Chooser::Query q;
    q.warehouse = "总店";
    q.text = "P8";
    const QList<Row> rows = Chooser::rows(db(), q);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first()["库存数"].toDouble(), 7);
}

TEST_F(SalesDanTest, AQuantityAfterAShortCodeIsReadWhole) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "P2，100");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 100);
}

TEST_F(SalesDanTest, AReturnLineAndItsRefund) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    w.DBGridEh1->setCurrentRow(0);
    w.ToolButton7Click();  // 退货换货
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), -1);
    EXPECT_EQ(w.RzNumericEdit1->text(), "-10");
    w.text2->setText("10");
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
    w.firstQuantityToAll();
    EXPECT_DOUBLE_EQ(line(w, 1, "shuliang"), 3);
    w.DBGridEh1->setCurrentRow(1);
    msg->answerInput("25");
    w.splitSubtotal();
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 8.33);
    w.wholePrices();
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 8);
    w.listPriceTo(2);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    EXPECT_DOUBLE_EQ(line(w, 0, "yuanjia"), 70);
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

}  // namespace
