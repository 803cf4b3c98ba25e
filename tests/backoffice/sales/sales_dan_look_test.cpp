#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_look.h"
#include "common/docnumber.h"
#include "common/documents/sales.h"
#include "common/partners.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "sales_fixture.h"

namespace {

using namespace Shop;

// 张三's order of 100 (可乐 3 × 30, 雪碧 -1 × 10 returned, 20 of P3 … see enter), 40 paid, entered
// through the new order window's save.
class SalesLookTest : public SalesWindowTest {
protected:
    void SetUp() override {
        SalesWindowTest::SetUp();
        partner("C1", "张三", "客户", 0, 0, {{"价格类型", "零售价"}, {"客户地址", "东街"}});
        partner("C2", "李四", "客户", 0, 0, {{"价格类型", "批发价"}});
        catalogueProduct("P1", "可乐", 40, 25);
        openingStock("P1", "总店", 10, "6901");
        catalogueProduct("P2", "雪碧", 10, 6);
        openingStock("P2", "总店", 5, "6902");
        number = enter(true);
    }
    // Lines 可乐 3 at 40 (原价) sold at 36 (0.9), 雪碧 -1 at 10 marked 不积分: 108 − 10 = 98, 8 off: 90.
    QString enter(bool valid) {
        const QString n = DocNumber::reserve(db(), "销售记录表", Clock::today(), "运费", "日期", {"小王", "", false, 6});
        Sales::Header h;
        h.number = n;
        h.date = "2026-03-16";
        h.customerName = "张三";
        h.customerCode = "C1";
        h.warehouse = "总店";
        h.account = "现金";
        h.salesman = "小李";
        h.note = "送货";
        h.priceType = "零售价";
        h.freight = 5;
        h.discountAmount = 8;
        h.total = 90;
        h.paid = 40;
        h.valid = valid;
        const QList<Sales::LineRow> lines{
            {{"商品编号", "P1"}, {"pinming", "可乐"}, {"yuanjia", 40}, {"danjia", 40}, {"shijia", 36}, {"zhekou", 0.9},
             {"shuliang", 3}, {"jinjia", 25}, {"pifajia", 35}, {"huiyuanjia", 33}, {"cangku", "总店"}, {"fzxishu", 0}},
            {{"商品编号", "P2"}, {"pinming", "雪碧"}, {"yuanjia", 10}, {"danjia", 10}, {"shijia", 10}, {"zhekou", 1},
             {"shuliang", -1}, {"jinjia", 6}, {"pifajia", 9}, {"huiyuanjia", 8}, {"cangku", "分店"}, {"bujifen", true},
             {"fzxishu", 0}}};
        EXPECT_EQ(Sales::save(db(), h, lines, {"小王", "零售价", 4, 0}).result, Sales::Result::Saved);
        return n;
    }
    TSales_Dan_Look& open(const QString& n) {
        EXPECT_TRUE(WindowRegistry::open("TSales_Dan_Look", {{"单号", n}}));
        TSales_Dan_Look& w = Sales_Dan_Look();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    void type(TSales_Dan_Look& w, int row, const char* field, const QVariant& v) {
        w.MemTableEh1->setData(w.MemTableEh1->index(row, w.MemTableEh1->fieldIndex(QString::fromUtf8(field))), v);
    }
    double line(TSales_Dan_Look& w, int row, const char* field) {
        return w.MemTableEh1->value(row, QString::fromUtf8(field)).toDouble();
    }
    QVariant head(const char* column) {
        return db().scalar(QString("select %1 from 销售记录表 where 单号=:n").arg(column), {{"n", number}});
    }
    QString number;
};

TEST_F(SalesLookTest, OpensTheStoredOrderLocked) {
    TSales_Dan_Look& w = open(number);
    EXPECT_EQ(w.windowTitle(), "查看销售单");
    EXPECT_EQ(w.FlatPanel2->text(), number);
    EXPECT_EQ(w.FlatComboBox3->currentText(), "张三");
    EXPECT_EQ(w.FlatComboBox1->text(), "C1");
    EXPECT_EQ(w.FlatComboBox2->currentText(), "总店");
    EXPECT_EQ(w.RzComboBox2->currentText(), "小李");
    EXPECT_EQ(w.RzNumericEdit4->text(), "8");
    EXPECT_EQ(w.RzNumericEdit3->text(), "40");
    EXPECT_EQ(w.FlatEdit1->text(), "5");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "90");
    EXPECT_EQ(w.RzComboBox3->text(), "小王");
    EXPECT_TRUE(w.RzCheckBox1->isChecked());
    EXPECT_FALSE(w.RzCheckBox2->isChecked());
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_TRUE(w.MemTableEh1->value(1, "tejia").toBool());
    EXPECT_EQ(w.MemTableEh1->value(1, "cangku").toString(), "分店");
    // Locked: nothing can be typed or added until 编  辑.
    EXPECT_TRUE(w.DBGridEh1->isReadOnly());
    EXPECT_FALSE(w.ToolButton2->isEnabled());
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.FlatButton2->isEnabled());
    EXPECT_FALSE(w.RzNumericEdit4->isEnabled());
    denyRight(23);
    w.ToolButton1Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_FALSE(w.FlatButton2->isEnabled());
    Form1().state().UserRights[22] = '1';
    w.ToolButton1Click();
    EXPECT_FALSE(w.DBGridEh1->isReadOnly());
    EXPECT_TRUE(w.ToolButton2->isEnabled());
    EXPECT_TRUE(w.FlatButton2->isEnabled());
    EXPECT_GE(w.FlatComboBox3->findText("李四"), 0);
}

TEST_F(SalesLookTest, EditedAndResavedInOneGo) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    type(w, 0, "shuliang", 5);  // 180 − 10 = 170
    EXPECT_EQ(w.DBNumberEditEh2->text(), "162");
    w.RzNumericEdit4->setText("12");
    emit w.RzNumericEdit4->textEdited("12");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "158");
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.FlatButton2Click());
    EXPECT_DOUBLE_EQ(head("优惠金额").toDouble(), 8);
    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(w.FlatButton2Click());
    EXPECT_TRUE(msg->saw("本次总额为：158 ,确认修改吗？"));
    EXPECT_EQ(msg->lastText(), "修改销售单成功，请稍候3-5秒再刷新查看");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_DOUBLE_EQ(head("优惠金额").toDouble(), 12);
    EXPECT_EQ(head("修改人").toString(), "小王");
    EXPECT_EQ(db().scalar("select 数量 from 销售记录明细表 where 商品编号='P1'").toDouble(), 5);
    // The 不积分 mark of the returned line survives the re-save.
    EXPECT_EQ(db().scalar("select 特价 from 销售记录明细表 where 商品编号='P2'").toInt(), -1);
    EXPECT_EQ(db().scalar("select 发货仓库 from 销售记录明细表 where 商品编号='P2'").toString(), "分店");
    // 180 − 10 − 12 owed, 40 paid.
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "C1"), -118);
}

TEST_F(SalesLookTest, DiscountAndPriceFollowEachOther) {
    Form1().state().MinDiscount = "0.8";
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    type(w, 0, "zhekou", 0.5);  // below 最低打折
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 0.8);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 32);
    type(w, 0, "shijia", 40);  // the retail price: discount 1
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 1);
    w.listPrice(1);  // 批发价
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 35);
    EXPECT_DOUBLE_EQ(line(w, 0, "danjia"), 35);
    EXPECT_EQ(w.DBNumberEditEh2->text(), "88");  // 105 − 9 − 8
}

TEST_F(SalesLookTest, SortingByATitleKeepsUnsavedEdits) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    type(w, 0, "shuliang", 7);
    w.DBGridEh1->sortByColumn(w.DBGridEh1->columnIndex("shuliang"), Qt::AscendingOrder);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 7);
    EXPECT_EQ(w.DBGridEh1->text(0, w.DBGridEh1->columnIndex("商品编号")), "P2");
}

TEST_F(SalesLookTest, PaymentsOfTheOrder) {
    TSales_Dan_Look& w = open(number);
    w.RzBitBtn1Click();
    EXPECT_TRUE(w.PaymentPanel->isVisible());
    ASSERT_EQ(w.payments->count(), 1);
    // Still owed 50: paying 50 settles the order.
    msg->answerInput("50");
    w.FlatButton4Click();
    EXPECT_EQ(msg->shown().at(msg->shown().size() - 2).text, "请输入付款金额,付款方式为:现金             ");
    EXPECT_EQ(msg->lastText(), "操作完毕。");
    EXPECT_EQ(w.payments->count(), 2);
    EXPECT_NE(head("已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(head("已付金额").toDouble(), 90);
    // Change the selected (first) payment, then delete it.
    w.DBGridEh3->setCurrentRow(0);
    msg->answerInput("35");
    w.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_DOUBLE_EQ(w.payments->value(0, "付款金额").toDouble(), 35);
    w.DBGridEh3->setCurrentRow(0);
    msg->answer(Msg::Answer::Ok);
    w.FlatButton7Click();
    EXPECT_TRUE(msg->saw("确定删除所选付款记录吗？付款单号：" + number));
    EXPECT_EQ(w.payments->count(), 1);
    EXPECT_NE(head("已清款").toInt(), 0);  // deleting leaves the header
    // Cancel, an empty answer and a refused right write nothing.
    msg->answerInputCancel();
    w.FlatButton4Click();
    msg->answerInput("  ");
    w.FlatButton4Click();
    denyRight(23);
    w.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_EQ(db().scalar("select count(*) from 客户余额明细账").toInt(), 1);
}

TEST_F(SalesLookTest, AReturnStartsANewOrderWithNegatedLinesAndNothingPaid) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton11Click();
    EXPECT_FALSE(w.isVisible());
    TSales_Dan& d = Sales_Dan();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(d.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(0, "shuliang").toDouble(), -3);
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(1, "shuliang").toDouble(), -1);
    EXPECT_TRUE(d.MemTableEh1->value(1, "bujifen").toBool());
    EXPECT_FALSE(d.MemTableEh1->value(1, "tejia").toBool());
    EXPECT_EQ(d.MemTableEh1->value(1, "cangku").toString(), "分店");
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(0, "shijia").toDouble(), 36);
    EXPECT_EQ(d.Label9->text(), "C1");
    EXPECT_EQ(d.text2->text(), "0");
    EXPECT_TRUE(d.CopyFlag.isEmpty());
}

TEST_F(SalesLookTest, AnInvalidOrderIsNotReturned) {
    const QString invalid = enter(false);
    TSales_Dan_Look& w = open(invalid);
    w.ToolButton11Click();
    EXPECT_EQ(msg->lastText(), "未过账的销售单不能退货！");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(hasSales_Dan() && Sales_Dan().isVisible());
}

TEST_F(SalesLookTest, CopiesAddToTheNewOrdersLines) {
    for (int i = 0; i < 2; ++i) {
        TSales_Dan_Look& w = open(number);
        w.ToolButton10Click();
    }
    TSales_Dan& d = Sales_Dan();
    ASSERT_EQ(d.MemTableEh1->count(), 4);
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(2, "shuliang").toDouble(), 3);
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(3, "shuliang").toDouble(), -1);
    // A customer the search no longer finds: said, and the balance shows 0.
    db().exec("update 客户表 set 客户名称='张三丰' where 客户编号='C1'");
    TSales_Dan_Look& w = open(number);
    w.ToolButton10Click();
    EXPECT_EQ(msg->lastText(), "找不到此客户资料，请重新选择购货单位");
    EXPECT_EQ(d.Label6->text(), "0");
}

TEST_F(SalesLookTest, TipsAndAnUnknownCustomer) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton6Click();
    // Cost 3 × 25 − 6 = 69; 90 − 69 = 21.
    EXPECT_EQ(msg->lastText(), "参考最新进价总额为：69，参考利润为：21.00");
    w.ToolButton1Click();
    w.FlatComboBox3->setEditText("王五");
    w.customerLeft();
    EXPECT_EQ(msg->lastText(), "查不到这个客户名称，请更改。");
    EXPECT_EQ(w.FlatComboBox1->text(), "C1");
    // Saving with the unknown name is refused; nothing changes.
    msg->answer(Msg::Answer::Ok);
    EXPECT_FALSE(w.FlatButton2Click());
    EXPECT_EQ(msg->lastText(), "查不到这个客户名称，请更改。");
    EXPECT_EQ(head("客户名称").toString(), "张三");
    w.FlatComboBox3->setEditText("李四");
    w.customerLeft();
    EXPECT_EQ(w.FlatComboBox1->text(), "C2");
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
}

}  // namespace
