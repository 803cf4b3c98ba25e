#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <QFile>

#include "backoffice/purchasing/gongyingjz.h"
#include "platform/ui/report.h"
#include "purchasing_fixture.h"

namespace {

// 宏达批发 (G01) owes 100 on JH01 and 200 on JH02; JH03 of 新华 is not his.
class GongyingJZTest : public PurchasingTest {
protected:
    void order(const QString& n, const QString& code, const QString& name, double price, double qty) {
        db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,已付金额,已清款,有效) "
                  "values(:n,'2026-03-01',:c,:m,'总仓',0,0,0,-1)",
                  {{"n", n}, {"c", code}, {"m", name}});
        Shop::purchaseLine(n, code, name, price, qty);
    }
    void SetUp() override {
        PurchasingTest::SetUp();
        registerPurchasingWindows();
        Shop::partner("G01", "宏达批发", "供应商");
        Shop::partner("G02", "新华", "供应商");
        order("JH01", "G01", "宏达批发", 50, 2);
        order("JH02", "G01", "宏达批发", 40, 5);
        order("JH03", "G02", "新华", 10, 1);
    }
    TGongyingJZ& open(const QString& code = "G01", const QString& name = "宏达批发") {
        EXPECT_TRUE(WindowRegistry::open("TGongyingJZ", {{"windowTitle", "供应商余额明细账"},
                                                          {"Panel1", " " + name},
                                                          {"Label15", code},
                                                          {"Label12", name}}));
        TGongyingJZ& w = GongyingJZ();
        w.grab();
        return w;
    }
    int placeholders() { return count("select count(*) from 供应商余额明细账 where 付款金额 is null"); }
};

TEST_F(GongyingJZTest, OpensOnTheSupplierWithItsDebtSpread) {
    TGongyingJZ& w = open();
    EXPECT_EQ(w.windowTitle(), "供应商余额明细账");
    EXPECT_EQ(w.Label7->text(), "-300");
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    ASSERT_EQ(w.DBGridEh5->rowCount(), 2);
    EXPECT_EQ(w.DBGridEh5->item(0, 3)->text(), "JH01");
    EXPECT_EQ(w.DBGridEh5->item(1, 9)->text(), "200");
    EXPECT_TRUE(w.RzEdit1->text().startsWith("FK"));
    EXPECT_EQ(placeholders(), 1);
}

TEST_F(GongyingJZTest, PaysTwoFifty) {
    TGongyingJZ& w = open();
    w.RzNumericEdit2->setText("250");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();
    EXPECT_TRUE(msg->saw("本次付款金额为：250，支付总额足够的进货单会被改为已清款，确认无误吗?"));
    EXPECT_TRUE(msg->saw("结帐操作完毕！"));
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH01' and 已清款=-1 and 已付金额=100"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH02' and 已清款=0 and 已付金额=150"), 1);
    const auto ledger = db().rows("select 单号,付款金额,进货单号 from 供应商余额明细账 where 付款金额 is not null order by 编号");
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_DOUBLE_EQ(ledger[0].value("付款金额").toDouble(), 100);
    EXPECT_DOUBLE_EQ(ledger[1].value("付款金额").toDouble(), 150);
    EXPECT_EQ(ledger[1].value("进货单号").toString(), "JH02");
    EXPECT_TRUE(ledger[0].value("单号").toString().startsWith("FK"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(placeholders(), 0);  // the reservation went with the window
}

TEST_F(GongyingJZTest, ABelowSumPaymentIsRaisedAndNothingWritten) {
    TGongyingJZ& w = open();
    w.SetTicked(1, true);  // both rows ticked in full: 300
    w.RzNumericEdit2->setText("120");
    w.ConfirmClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额 is not null"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 0);
}

TEST_F(GongyingJZTest, NoDebtAndNoOrders) {
    Shop::partner("G03", "空户", "供应商");
    TGongyingJZ& w = open("G03", "空户");
    EXPECT_EQ(w.Label7->text(), "0");
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "供应商当前没有欠款，如果要预存，请修改供应商资料里面的期初金额。");
    // Cancelling leaves nothing, and closing removes the reservation.
    w.close();
    EXPECT_EQ(placeholders(), 0);
}

TEST_F(GongyingJZTest, PaymentRecordsAndTheirDelete) {
    TGongyingJZ& w = open();
    w.RzNumericEdit2->setText("100");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();
    TGongyingJZ& again = open();
    EXPECT_EQ(again.Label7->text(), "-200");
    again.TogglePaymentsClick();
    ASSERT_EQ(again.DBGrideh1->rowCount(), 4);  // opening, two orders, the payment
    EXPECT_FALSE(msg->saw("往来余额的明细和付款记录明细不对应，请尝试在往来单位里面找到这个客户资料，然后按保存修改。"));
    int paymentRow = -1;
    for (int r = 0; r < again.DBGrideh1->rowCount(); ++r)
        if (again.DBGrideh1->item(r, 1)->text() == "付款") paymentRow = r;
    ASSERT_GE(paymentRow, 0);
    again.DBGrideh1->setCurrentCell(0, 0);  // the opening row cannot go
    again.DeletePaymentClick();
    EXPECT_EQ(msg->lastText(), "这个付款记录不能删除");
    again.DBGrideh1->setCurrentCell(paymentRow, 0);
    msg->answer(Msg::Answer::Ok);
    again.DeletePaymentClick();
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额 is not null"), 0);
}

TEST_F(GongyingJZTest, StatementPreviewThroughTheShippedTemplate) {
    QFile src(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/进货对账单格式/供应商交易表.fr3");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    folder->write("data/进货对账单格式/供应商交易表.fr3", src.readAll());
    TGongyingJZ& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "供应商交易表.fr3");
    QStringList texts;
    bool builtin = true;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        builtin = d.isBuiltin();
        texts = d.pageTexts(0);
    });
    w.PreviewStatementClick();
    EXPECT_FALSE(builtin);
    const QString all = texts.join('|');
    EXPECT_TRUE(texts.contains("单位名称：宏达批发 的对账清单")) << all.toStdString();
    EXPECT_TRUE(texts.contains("JH02")) << all.toStdString();
    EXPECT_FALSE(texts.contains("JH03")) << all.toStdString();  // another supplier's
    EXPECT_TRUE(texts.contains("300.00")) << all.toStdString();  // Σ 金额
    // Nothing listed: an empty statement.
    Shop::partner("G03", "空户", "供应商");
    TGongyingJZ& empty = open("G03", "空户");
    texts.clear();
    empty.PreviewStatementClick();
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(texts.join('|').contains("JH0")) << texts.join('|').toStdString();
}

TEST_F(GongyingJZTest, ChangesTheSelectedOrdersDiscount) {
    TGongyingJZ& w = open();
    w.DBGridEh5->setCurrentCell(1, 3);
    msg->answerInput("12.5");
    w.DiscountClick();
    EXPECT_DOUBLE_EQ(db().scalar("select 优惠金额 from 采购明细表 where 单号='JH02'").toDouble(), 12.5);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改优惠金额,进货单号:JH02'"), 1);
    EXPECT_TRUE(msg->saw("修改[优惠金额]保存成功，按确定自动刷新。"));
    EXPECT_EQ(w.orders().at(1).total, 18750);  // 200 − 12.5, listed again
    EXPECT_EQ(w.Label7->text(), "-287.5");
    // Without permission 3 nothing changes.
    denyRight(3);
    w.DBGridEh5->setCurrentCell(0, 3);
    w.DiscountClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_DOUBLE_EQ(db().scalar("select 优惠金额 from 采购明细表 where 单号='JH01'").toDouble(), 0);
}

TEST_F(GongyingJZTest, ASupplierNoLongerRegisteredIsSaidSo) {
    TGongyingJZ& w = open("G99", "已删除的供应商");
    EXPECT_EQ(w.Label7->text(), "00");
    EXPECT_TRUE(msg->saw("注意：供应商资料不存在，可能被删除了，可在[供应商管理]里新增这个供应商。"));
    EXPECT_EQ(w.RzNumericEdit2->text(), "0");
}

}  // namespace
