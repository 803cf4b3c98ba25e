// The new sales order window's prices: quantities, discounts, price types, last price, rounding.
#include "sales_dan_fixture.h"

namespace {

TEST_F(SalesDanTest, QuantityPhaseWantsANumber) {
    // In this mode an entry takes two steps: the barcode adds the line and puts 1 in the box, then
    // the next text is read as its quantity.
    Form1().state().opt.OptBarcodeQtyMode = true;
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6902");
    EXPECT_TRUE(w.qtyPhase);
    EXPECT_EQ(w.RzButtonEdit2->text(), "1");
    scan(w, "abc");
    EXPECT_EQ(msg->lastText(), "第二次输入的数量必须为数字。");
    // The refused text did not end the quantity phase, so 4 still goes to the same line.
    scan(w, "4");
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 4);
    EXPECT_FALSE(w.qtyPhase);
}

TEST_F(SalesDanTest, DiscountAndPriceFollowEachOtherWithinTheFloor) {
    Form1().state().MinDiscount = "0.8";
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    // 70 of 100 would be a discount of 0.7, so price and discount are both raised to the floor, 80
    // and 0.8.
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
    w.dozhekou();
    EXPECT_EQ(w.FlatEdit4->text(), "0.8");
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
}

TEST_F(SalesDanTest, PriceCommandsAndSpecialPriceLines) {
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    scan(w, "6903");
    w.usePrice(1);  // F3
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 80);
    EXPECT_DOUBLE_EQ(line(w, 0, "danjia"), 80);
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 20);  // special price stays retail
    // With this option special price lines follow the tiers as well, so P3 drops from 20 to 14.
    Form1().state().opt.OptSpecialPriceTiers = true;
    w.usePrice(2);  // F4 releases it
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 70);
    EXPECT_DOUBLE_EQ(line(w, 1, "shijia"), 14);
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 100);
    EXPECT_TRUE(w.MemTableEh1->value(1, "bujifen").toBool());
}

TEST_F(SalesDanTest, LastPriceOfThisCustomer) {
    saleHeader("XS9", "C1", "张三");
    // The earlier sale at 55 lies below P1's cost of 60, which separates the price remembered from
    // the price applied.
    saleLine("XS9", "C1", "张三", 55, 1, true, false, "P1", "2026-02-01");
    Form1().state().opt.OptLastDealPrice = true;
    TSales_Dan& w = open();
    choose(w, "张三");
    scan(w, "6901");
    EXPECT_DOUBLE_EQ(line(w, 0, "scdanjia"), 55);
    EXPECT_EQ(w.MemTableEh1->value(0, "scdate").toString(), "2026-02-01");
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 60);  // never below the cost
    // Asking for the last price outright takes the 55 despite the cost; the window only warns.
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
    // 10 × 8.86 = 88.6: the total is cut to 88 and the 0.6 taken off becomes the discount amount.
    EXPECT_EQ(w.RzNumericEdit2->text(), "0.6");
    EXPECT_EQ(w.RzNumericEdit1->text(), "88");
    w.text2->setText("50");
    w.RzNumericEdit2->setText("8");
    w.discountAmountChanged();
    // The typed 8 replaces the 0.6 and is taken from the full sum, 88.6 − 8 = 80.6, which is not
    // rounded again.
    EXPECT_EQ(w.RzNumericEdit1->text(), "80.6");
    // The 50 entered before is overwritten with the new total.
    EXPECT_EQ(w.text2->text(), "80.6");
    w.RzNumericEdit2->setText("-1");
    w.discountAmountChanged();
    EXPECT_EQ(msg->lastText(), "优惠金额不能小于0");
    // A negative discount is not just refused: the box is reset to 0.
    EXPECT_EQ(w.RzNumericEdit2->text(), "0");
}

}  // namespace
