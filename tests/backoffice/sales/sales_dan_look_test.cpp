/*
 * Exercises the window that shows a stored sales order: the locked view, editing and re-saving,
 * payments, returns and copies, and printing. SetUp saves an order through Sales::save and keeps
 * its number; a test opens the window by that number, acts through the window's handlers and
 * compares its boxes and the database with sums worked out by hand. Those sums rest on the two
 * lines written in enter, so a change there shifts figures in many tests. Replies to questions are
 * queued on msg before the action that asks them. Receipt bytes are checked on their own first,
 * then through a pseudo-terminal in place of the printer port.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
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
#include "common/settlement.h"
#include "platform/clock.h"
#include "common/devices.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include <QFile>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>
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
        // Comes last because the order refers to the customer and the products added above.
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
        // 40 of 90 leaves 50 owed, the amount that the payment test settles.
        h.paid = 40;
        // With false the order is stored as not posted, the kind that the return button refuses.
        h.valid = valid;
        // The second line differs from the header on purpose: its warehouse is 分店 while the header
        // says 总店, and its quantity is negative. Tests can thus tell values kept per line from
        // values taken from the header.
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
        // Rendering the window once makes Qt settle the layout and run the paint code, even in
        // tests that look only at values.
        w.grab();
        return w;
    }
    void type(TSales_Dan_Look& w, int row, const char* field, const QVariant& v) {
        w.MemTableEh1->setData(w.MemTableEh1->index(row, w.MemTableEh1->fieldIndex(QString::fromUtf8(field))), v);
    }
    double line(TSales_Dan_Look& w, int row, const char* field) {
        return w.MemTableEh1->value(row, QString::fromUtf8(field)).toDouble();
    }
    // A column name cannot be a bound parameter, so it is put into the text, while the order
    // number is bound. Reads the order saved by SetUp, not one from a later call of enter.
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
    // The mark was saved as bujifen and comes back in this window as tejia. A return has to move
    // it to bujifen again for the new order window.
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
    // Right 23 is character 22 of the string, as rights are numbered from 1.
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
    // 5 × 36 = 180, less 10 for the returned line and the discount of 8, makes 162.
    EXPECT_EQ(w.DBNumberEditEh2->text(), "162");
    w.RzNumericEdit4->setText("12");
    // setText does not emit textEdited, so the signal is sent by hand to trigger the new total:
    // 170 − 12 = 158.
    emit w.RzNumericEdit4->textEdited("12");
    EXPECT_EQ(w.DBNumberEditEh2->text(), "158");
    msg->answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.FlatButton2Click());
    // After Cancel the box still shows 12 but the stored discount must remain 8.
    EXPECT_DOUBLE_EQ(head("优惠金额").toDouble(), 8);
    msg->answer(Msg::Answer::Ok);
    ASSERT_TRUE(w.FlatButton2Click());
    EXPECT_TRUE(msg->saw("本次总额为：158 ,确认修改吗？"));
    EXPECT_EQ(msg->lastText(), "修改销售单成功，请稍候3-5秒再刷新查看");
    EXPECT_FALSE(w.isVisible());
    // A successful save hides the window and empties its lines; the checks that follow therefore
    // read the database.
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

// A header box that holds text but no number is refused by its name before the question; the stored
// order stays as it was.
TEST_F(SalesLookTest, AHeaderAmountThatIsNoNumberIsRefused) {
    struct Case {
        QLineEdit* TSales_Dan_Look::*box;
        const char* typed;
        const char* message;
    } cases[] = {
        {&TSales_Dan_Look::FlatEdit1, "abc", "运费“abc”不是数字。"},
        {&TSales_Dan_Look::RzNumericEdit3, "nan", "已付金额“nan”不是数字。"},
        {&TSales_Dan_Look::RzNumericEdit4, "inf", "优惠金额“inf”不是数字。"},
    };
    for (const Case& c : cases) {
        TSales_Dan_Look& w = open(number);
        w.ToolButton1Click();
        (w.*c.box)->setText(QString::fromUtf8(c.typed));
        msg->clear();
        // Ok is queued although no question is expected: if the window did ask, the save would go
        // on and the comparison with exactly one message would fail.
        msg->answer(Msg::Answer::Ok);
        EXPECT_FALSE(w.FlatButton2Click()) << c.typed;
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_DOUBLE_EQ(head("优惠金额").toDouble(), 8) << c.typed;
        // Closed so that the next round opens the stored order afresh, with just one bad box at a
        // time.
        w.close();
    }
}

TEST_F(SalesLookTest, ThePaidBoxRemindsOfThePaymentRowsAndTakesTheTotal) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    QFocusEvent in(QEvent::FocusIn);
    // The focus events are sent directly, so the test does not depend on the platform really
    // giving the window the focus.
    QCoreApplication::sendEvent(w.RzNumericEdit3, &in);
    EXPECT_FALSE(w.HintPanel->isHidden());
    EXPECT_EQ(w.HintPanel->text(), " 提示：还要修改付款记录");
    QTest::mouseDClick(w.RzNumericEdit3, Qt::LeftButton);
    // The double-click fills in the whole total of 90, not the 50 still owed.
    EXPECT_EQ(w.RzNumericEdit3->text(), "90");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w.RzNumericEdit3, &out);
    EXPECT_TRUE(w.HintPanel->isHidden());
}

TEST_F(SalesLookTest, DiscountAndPriceFollowEachOther) {
    Form1().state().MinDiscount = "0.8";
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    // 0.5 is raised to the floor of 0.8, and the price follows from the original price: 40 × 0.8 =
    // 32.
    type(w, 0, "zhekou", 0.5);  // below 最低打折
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 0.8);
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 32);
    type(w, 0, "shijia", 40);  // the retail price: discount 1
    EXPECT_DOUBLE_EQ(line(w, 0, "zhekou"), 1);
    // The tier reaches both lines, 35 for 可乐 and 9 for 雪碧, and replaces danjia as well as shijia.
    // The discount of 8 stays in the total.
    w.listPrice(1);  // 批发价
    EXPECT_DOUBLE_EQ(line(w, 0, "shijia"), 35);
    EXPECT_DOUBLE_EQ(line(w, 0, "danjia"), 35);
    EXPECT_EQ(w.DBNumberEditEh2->text(), "88");  // 105 − 9 − 8
}

TEST_F(SalesLookTest, SortingByATitleKeepsUnsavedEdits) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton1Click();
    type(w, 0, "shuliang", 7);
    // Sorting changes the order shown, not the table's rows: −1 comes before 7, so the grid shows
    // P2 first while row 0 of MemTableEh1 is still the edited P1.
    w.DBGridEh1->sortByColumn(w.DBGridEh1->columnIndex("shuliang"), Qt::AscendingOrder);
    EXPECT_DOUBLE_EQ(line(w, 0, "shuliang"), 7);
    EXPECT_EQ(w.DBGridEh1->text(0, w.DBGridEh1->columnIndex("商品编号")), "P2");
}

TEST_F(SalesLookTest, PaymentsOfTheOrder) {
    TSales_Dan_Look& w = open(number);
    w.RzBitBtn1Click();
    EXPECT_TRUE(w.PaymentPanel->isVisible());
    // The 40 paid when the order was saved is already a ledger row of its own.
    ASSERT_EQ(w.payments->count(), 1);
    // Still owed 50: paying 50 settles the order.
    msg->answerInput("50");
    w.FlatButton4Click();
    // The question is the last message but one, because the confirmation is shown after it.
    EXPECT_EQ(msg->shown().at(msg->shown().size() - 2).text, "请输入付款金额,付款方式为:现金             ");
    EXPECT_EQ(msg->lastText(), "操作完毕。");
    EXPECT_EQ(w.payments->count(), 2);
    // Compared with 0 rather than 1, since a true flag may be stored as −1, as 特价 is.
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
    // The single row is the payment of 50 left after the deletion, so none of the three attempts
    // added one.
    EXPECT_EQ(db().scalar("select count(*) from 客户余额明细账").toInt(), 1);
}

// A batch settlement books its row under its own number, naming the order in 销售单号; the panel
// finds it there. A row of the order under another customer's code is not listed.
TEST_F(SalesLookTest, ThePanelListsABatchSettlementsRow) {
    Settlement::Plan plan;
    // The order is set to 90 paid, the earlier 40 plus the 50 that goes into the ledger row.
    plan.updates << Settlement::OrderUpdate{number, true, Settlement::cents(90), true};
    plan.ledger << Settlement::LedgerEntry{number, Settlement::cents(50)};
    Settlement::apply(db(), Settlement::customers(),
                      {"FK000009", QDate(2026, 3, 18), "银行", "店长", "张三", "C1", "", "总店"}, plan, false);
    payment(db(), {.number = "FK000010", .amount = 7.0, .partnerCode = "C2", .partnerName = "李四", .document = number});
    TSales_Dan_Look& w = open(number);
    w.RzBitBtn1Click();
    QStringList shown;
    for (int r = 0; r < w.DBGridEh3->rowCount(); ++r) shown << w.DBGridEh3->text(r, 0);
    // Sorted so that the sequence in which the panel lists its rows does not matter.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"FK000009", number}));
    EXPECT_EQ(w.DBGridEh3->caption(0), "付款单号");
}

// Deleting a payment is a sales right (23), not the purchase manager's (3).
TEST_F(SalesLookTest, DeletingAPaymentNeedsRight23) {
    TSales_Dan_Look& w = open(number);
    w.RzBitBtn1Click();
    ASSERT_EQ(w.payments->count(), 1);
    denyRight(23);
    w.DBGridEh3->setCurrentRow(0);
    // Cleared so that texts() holds only what this attempt shows, which proves that the refusal
    // comes without the deletion question.
    msg->clear();
    w.FlatButton7Click();
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 销售单号=:n", {{"n", number}}), 1);

    Form1().state().UserRights[22] = '1';
    // Right 23 is back and right 3 is gone; the deletion must now pass, so right 3 plays no part
    // in it.
    denyRight(3);
    msg->clear();
    msg->answer(Msg::Answer::Ok);
    w.FlatButton7Click();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 销售单号=:n", {{"n", number}}), 0);
}

TEST_F(SalesLookTest, AReturnStartsANewOrderWithNegatedLinesAndNothingPaid) {
    TSales_Dan_Look& w = open(number);
    w.ToolButton11Click();
    EXPECT_FALSE(w.isVisible());
    TSales_Dan& d = Sales_Dan();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(d.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(d.MemTableEh1->value(0, "shuliang").toDouble(), -3);
    // The line that was already a return stays at −1 instead of turning into +1: the sign is
    // forced to negative, not flipped.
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
    // hasSales_Dan is asked first, so Sales_Dan() is not reached when there is no such window.
    EXPECT_FALSE(hasSales_Dan() && Sales_Dan().isVisible());
}

TEST_F(SalesLookTest, CopiesAddToTheNewOrdersLines) {
    for (int i = 0; i < 2; ++i) {
        TSales_Dan_Look& w = open(number);
        w.ToolButton10Click();
    }
    TSales_Dan& d = Sales_Dan();
    ASSERT_EQ(d.MemTableEh1->count(), 4);
    // The second copy is appended as rows 2 and 3. Unlike a return, a copy keeps the signs: 3
    // stays 3 and −1 stays −1.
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
    // Called by hand because setEditText alone does not count as leaving the box.
    w.customerLeft();
    EXPECT_EQ(msg->lastText(), "查不到这个客户名称，请更改。");
    // The code box keeps the old C1 although the name now reads 王五. Saving must therefore check
    // the name, or the order would go to the former customer.
    EXPECT_EQ(w.FlatComboBox1->text(), "C1");
    // Saving with the unknown name is refused; nothing changes.
    msg->answer(Msg::Answer::Ok);
    EXPECT_FALSE(w.FlatButton2Click());
    EXPECT_EQ(msg->lastText(), "查不到这个客户名称，请更改。");
    EXPECT_EQ(head("客户名称").toString(), "张三");
    w.FlatComboBox3->setEditText("李四");
    w.customerLeft();
    EXPECT_EQ(w.FlatComboBox1->text(), "C2");
    // Changing the customer also brings that partner's price type.
    EXPECT_EQ(w.JiaLabel->text(), "批发价");
}

}  // namespace

namespace {

using namespace Shop;

TEST(SalesReceipt, BytesOfARawReceipt) {
    SalesView::Receipt r;
    r.date = "2026-03-16";
    r.number = "XS000001";
    r.totalText = "￥90";
    r.printedAt = "2026-03-16 09:30:00";
    r.lines = {{"可乐", "ABCDEFGH", "瓶", 3, 36, 108}, {"雪碧", "AB", "个", -1, 10, -10}, {"面", "四个汉字", "包", 12, 2.5, 30}};
    const QByteArray b = SalesView::receiptBytes(r);
    // Splitting at the line feed leaves a carriage return at the end of each piece. Each product
    // takes two pieces, the name and then the figures, so three products fill 5 to 10, the closing
    // rule is 11 and the total is 12.
    const QList<QByteArray> lines = b.split('\n');
    EXPECT_TRUE(b.startsWith(QByteArray("\x1b\x40\r\n", 4)));
    EXPECT_EQ(lines[1], "\r");  // no header text in the back office
    EXPECT_EQ(Gbk::decode(lines[2]), "日期:2026-03-16  单号：XS000001\r");
    EXPECT_EQ(lines[3], QByteArray(31, '-') + "\r");
    EXPECT_EQ(Gbk::decode(lines[4]), "品名      规格 单位 数量 单价 小计\r");
    EXPECT_EQ(Gbk::decode(lines[5]), "可乐\r");
    // An 8-byte 规格: indent 2, nothing added after it.
    EXPECT_EQ(Gbk::decode(lines[6]), "  ABCDEFGH 瓶  3  36    108\r");
    EXPECT_EQ(Gbk::decode(lines[8]), "     AB       个  -1 10    -10\r");
    // Four Chinese characters are 8 bytes.
    EXPECT_EQ(Gbk::decode(lines[10]), "  四个汉字 包  12 2.5   30\r");
    EXPECT_EQ(Gbk::decode(lines[12]), "实收总额：￥90 元\r");
    EXPECT_EQ(Gbk::decode(lines[13]), "打印时间：2026-03-16 09:30:00\r");
    // The length is given because the cut command contains a zero byte, at which a plain C string
    // would end: 4 × 4 + 4 + 2 = 22.
    EXPECT_TRUE(b.endsWith(QByteArray("  \r\n  \r\n  \r\n  \r\n\x1d\x56\x42\x00\r\n", 22)));
    // No lines: the rules around nothing.
    const QList<QByteArray> empty = SalesView::receiptBytes({}).split('\n');
    // Without products the closing rule moves up from piece 11 to piece 5, right after the column
    // titles.
    EXPECT_EQ(empty[3], empty[5]);
}

// Adds nothing to the fixture; it gives the printing tests a suite name of their own with the same
// stored order.
class SalesLookPrintTest : public SalesLookTest {};

// A pseudo-terminal stands for the receipt printer: everything written to the port is read back.
class Pty {
public:
    Pty() {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        // On failure name_ stays empty, which the test asserts on, and the destructor still closes
        // a master that was opened.
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        name_ = QString::fromLocal8Bit(ptsname(master_));
        // Without an open slave, the master's reads can fail once the writer closes the port. Raw
        // mode matters too, since normal output processing would turn each line feed into CR LF.
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);  // kept open, raw: bytes pass unchanged
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        // Non-blocking, so that read() ends when the buffer is drained instead of waiting for more
        // bytes.
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Pty() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    QString name() const { return name_; }
    // Returns only what has arrived so far, so it belongs after the call that prints.
    QByteArray read() {
        QByteArray all;
        char buf[4096];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) all.append(buf, int(n));
        return all;
    }

private:
    int master_ = -1, slave_ = -1;
    QString name_;
};

TEST_F(SalesLookPrintTest, TheReceiptGoesToThePortThenTheDrawer) {
    Pty pty;
    ASSERT_FALSE(pty.name().isEmpty());
    // The window keeps using the name COM1 while its bytes go to the pseudo-terminal.
    Devices::setDevicePath("COM1", pty.name());
    MainState& s = Form1().state();
    s.ReceiptPrinterPort = "COM1";
    s.opt.OptDrawerAfterReceipt = true;
    s.DrawerCommand = Devices::drawerCommands().value(0);
    TSales_Dan_Look& w = open(number);
    w.FlatButton1Click();
    const QByteArray b = pty.read();
    EXPECT_TRUE(b.startsWith(QByteArray("\x1b\x40\r\n", 4)));
    EXPECT_TRUE(Gbk::decode(b).contains("实收总额：￥90 元"));
    EXPECT_TRUE(Gbk::decode(b).contains("可乐\r\n"));
    const int cut = b.indexOf(QByteArray("\x1d\x56\x42\x00", 4));
    ASSERT_GT(cut, 0);
    // The drawer's pulse follows the cut.
    EXPECT_EQ(b.mid(cut + 6), Devices::drawerBytes(s.DrawerCommand));
    Devices::resetDevicePaths();
    // A port that cannot be opened is said.
    s.ReceiptPrinterPort = "LPT4";
    // The directory missing does not exist, so the port cannot be opened or created there.
    Devices::setDevicePath("LPT4", folder->file("missing/lpt4"));
    s.opt.OptDrawerAfterReceipt = false;
    w.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "打印出错，无法打印小票!");
    Devices::resetDevicePaths();
}

TEST_F(SalesLookPrintTest, PrintingNeedsThePrintRight) {
    folder->write("data/销售单格式/销售单-简单.fr3", "<report/>");
    denyRight(26);
    TSales_Dan_Look& w = open(number);
    EXPECT_FALSE(w.ToolButton4->isEnabled());
    EXPECT_FALSE(w.FlatButton1->isEnabled());
    // Closed and opened again, so that the buttons are set up with the right in place.
    w.close();
    Form1().state().UserRights[25] = '1';
    TSales_Dan_Look& again = open(number);
    EXPECT_TRUE(again.ToolButton4->isEnabled());
    EXPECT_GE(again.ComboBox1->findText("销售单-简单.fr3"), 0);
}

TEST_F(SalesLookPrintTest, PreviewShowsTheLines) {
    QStringList page;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) { page = d.pageTexts(0); });
    TSales_Dan_Look& w = open(number);
    w.previewOrder();
    // The hook holds a reference to the local page, so it must be removed before the test returns.
    Report::setPreviewHookForTests(nullptr);
    EXPECT_TRUE(page.join('|').contains("可乐")) << page.join('|').toStdString();
}

TEST_F(SalesLookPrintTest, PrintValues) {
    // Another order of 张三: 20 of goods less 2; a ledger payment of 5; opening points 7.
    saleHeader("XS9", "C1", "张三", 2);
    saleLine("XS9", "C1", "张三", 10, 2);
    customerPayment("C1", "张三", 5, "FK9");
    db().exec("update 客户表 set 期初积分=7 where 客户编号='C1'");
    // Points are shown multiplied by this rate: 本次积分 is 90 × 0.5 = 45.
    Form1().state().MemberPointsRate = 0.5;
    TSales_Dan_Look& w = open(number);
    // 30 handed over now is separate from the 40 stored as paid; 未付金额 goes by the 30, 欠款余额 by the
    // 40.
    w.text2->setText("30");
    // The subtotals differ by the price used: 3 × 36 − 10 = 98 as charged and 3 × 40 − 10 = 110 at
    // retail. The quantity of 2 is 3 − 1.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"单号", number},
        {"会员卡", "C1"},
        {"购买单位", "张三"},
        {"发货仓库", "总店"},
        {"业务员", "小李"},
        {"付款方式", "现金"},
        {"已付金额", 40.0},
        {"未付金额", 60.0},  // 90 − 30 handed over
        {"欠款余额", 50.0},
        {"本次总额", "90"},
        {"优惠金额", 8.0},
        {"优惠", -12.0},  // 98 − 110 at the retail prices
        {"数量", "2"},
        {"单价小计", "98"},
        {"原价小计", "110"},
        {"本次积分", 45.0},
        {"运费", "5"},
        {"操作员", "小王"},
        {"客户类型", "零售价"},
        {"公司备注", "无"},
        {"应找金额", "0"},
        {"顶部文字", ""},
        // Owes 90 − 40 here and 18 there, 5 paid: −63, 优惠金额 counted once per order.
        {"往来余额", "-63"},
        {"欠款总额", "-63"},
        // Raw points: 108 − 8 (the 不积分 line left out) + 20 − 2 + 7 = 125, shown × 0.5.
        {"积分", "62.5"},
        // 90 + 18 bought.
        {"累计消费", 108.0},
    };
    for (const auto& c : cases) EXPECT_EQ(w.printValue(QString::fromUtf8(c.name)), c.value) << c.name;
    // An unknown name gives an invalid variant, unlike 顶部文字, which is known and gives empty text.
    EXPECT_FALSE(w.printValue("没有这个").isValid());
}

}  // namespace
