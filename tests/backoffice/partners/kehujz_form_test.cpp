#include <QComboBox>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "backoffice/partners/kehujz_form.h"
#include "backoffice/partners/kehuform.h"
#include "common/partners.h"
#include "partners_fixture.h"
#include "platform/clock.h"

namespace {

using namespace Shop;

// 0001 张三 owes 300 on XS1 (100) and XS2 (200), in 单号 order.
class KehuJZTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        MainState& s = Form1().state();
        s.UserDepartment = QStringLiteral("总店");
        s.accounts.items = {QStringLiteral("现金"), QStringLiteral("银行")};
        s.accounts.text = QStringLiteral("银行");
        partner("0001", "张三");
    }
    void TearDown() override {
        Clock::reset();
        PartnersWindowTest::TearDown();
    }
    void twoOrders() {
        saleHeader("XS1", "0001", "张三");
        saleLine("XS1", "0001", "张三", 100, 1);
        saleHeader("XS2", "0001", "张三");
        saleLine("XS2", "0001", "张三", 100, 2);
    }
    TKehuJZ_Form& open(const QString& code = "0001", const QString& name = "张三") {
        EXPECT_TRUE(WindowRegistry::open("TKehuJZ_Form", {{"windowTitle", "往来客户批量结帐"},
                                                          {"Panel1", " " + name},
                                                          {"Label15", code},
                                                          {"Label12", name}}));
        TKehuJZ_Form& w = KehuJZ_Form();
        w.grab();
        return w;
    }
    void pay(TKehuJZ_Form& w, const QString& amount) {
        w.RzNumericEdit2->setText(amount);
        w.AutoAllocateClick();
    }
    QString ledger() {
        QStringList out;
        for (const Row& r : db().rows("select 付款金额, 销售单号, 单号 from 客户余额明细账 where 付款金额 is not null order by 编号"))
            out << QString::number(r.value("付款金额").toDouble()) + ":" + r.value("销售单号").toString();
        return out.join(",");
    }
    Row header(const QString& number) { return db().rows("select * from 销售记录表 where 单号=:n", {{"n", number}}).value(0); }
};

TEST_F(KehuJZTest, OpeningListsTheOrdersAndProposesTheWholeDebt) {
    twoOrders();
    TKehuJZ_Form& w = open();
    EXPECT_EQ(w.windowTitle(), "往来客户批量结帐");
    EXPECT_EQ(w.Label7->text(), "-300");
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    ASSERT_EQ(w.orders().size(), 2);
    EXPECT_TRUE(w.orders().at(0).ticked);
    EXPECT_TRUE(w.orders().at(1).ticked);
    EXPECT_TRUE(w.RzEdit1->text().startsWith("FK"));
    EXPECT_EQ(w.FlatComboBox6->currentText(), "银行");
    EXPECT_EQ(w.cxDateEdit1->date(), QDate(2010, 1, 1));
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='往来客户批量结帐'"), 1);
}

TEST_F(KehuJZTest, APartPaymentSettlesTheFirstOrderAndPaysTowardsTheSecond) {
    twoOrders();
    TKehuJZ_Form& w = open();
    pay(w, "250");
    EXPECT_EQ(*w.orders().at(0).pay, 10000);
    EXPECT_TRUE(w.orders().at(0).ticked);
    EXPECT_EQ(*w.orders().at(1).pay, 15000);
    EXPECT_FALSE(w.orders().at(1).ticked);
    const QString fk = w.RzEdit1->text();
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "结帐操作完毕！");
    EXPECT_TRUE(msg->saw("本次付款金额为：250，选中的单据将会被改为已清款，确认无误吗?"));
    EXPECT_EQ(ledger(), "100:XS1,150:XS2");
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 单号=:n and 付款方式='银行' and 单位编号='0001' and 仓库='总店'",
                    {{"n", fk}}),
              2);
    EXPECT_NE(header("XS1").value("已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(header("XS1").value("已付金额").toDouble(), 100);
    EXPECT_EQ(header("XS1").value("付款单号").toString(), fk);
    EXPECT_EQ(header("XS2").value("已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(header("XS2").value("已付金额").toDouble(), 150);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -50);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='销售单改为已清款状态，单号：XS1'"), 1);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='销售单部分付款，单号：XS2'"), 1);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='客户批量结帐,客户名:张三'"), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 付款金额 is null"), 0);
}

TEST_F(KehuJZTest, TooMuchIsKeptAsAPrepaymentWhenEnterSettles) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.RzNumericEdit2->setText("350");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();
    EXPECT_TRUE(msg->saw("提示：付款总额过多，将会预存到客户往来余额里面。"));
    EXPECT_EQ(ledger(), "100:XS1,200:XS2,50:");
    EXPECT_NE(header("XS2").value("已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), 50);
}

TEST_F(KehuJZTest, AReturnBeforeASaleAddsToWhatIsLeft) {
    saleHeader("XS1", "0001", "张三");
    saleLine("XS1", "0001", "张三", 50, -1);
    saleHeader("XS2", "0001", "张三");
    saleLine("XS2", "0001", "张三", 200, 1);
    TKehuJZ_Form& w = open();
    pay(w, "150");
    EXPECT_EQ(*w.orders().at(0).pay, -5000);
    EXPECT_TRUE(w.orders().at(0).ticked);
    EXPECT_EQ(*w.orders().at(1).pay, 20000);
    EXPECT_TRUE(w.orders().at(1).ticked);
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_EQ(ledger(), "-50:XS1,200:XS2");
    EXPECT_DOUBLE_EQ(header("XS1").value("已付金额").toDouble(), -50);
}

TEST_F(KehuJZTest, WithoutOpenOrdersAnOpeningDebtIsPaidWithoutAnOrder) {
    db().exec("update 客户表 set 期初余额=-100 where 客户编号='0001'");
    TKehuJZ_Form& w = open();
    EXPECT_TRUE(w.orders().isEmpty());
    w.RzNumericEdit2->setText("100");
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_EQ(ledger(), "100:");
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='批量结帐,客户名:张三'"), 1);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), 0);
}

TEST_F(KehuJZTest, ABalanceOfZeroRefusesAndNothingIsWritten) {
    TKehuJZ_Form& w = open();
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "客户当前没有欠款，如果需要预存可以在【会员管理】里面充值。");
    twoOrders();
    customerPayment("0001", "张三", 300, "FK9");
    w.QueryClick();
    ASSERT_EQ(w.orders().size(), 2);
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(),
              "客户当前往来余额为0，不能批量结帐，要把销售单改为已清款，可直接在【销售明细】按右键使用【所选已清款】选项");
    EXPECT_EQ(ledger(), "300:");
    EXPECT_EQ(header("XS1").value("已清款").toInt(), 0);
}

TEST_F(KehuJZTest, APaymentBelowTheRowsIsRaisedAndNothingWritten) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.RzNumericEdit2->setText("50");  // typed after the allocation gave 300
    w.ConfirmClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    EXPECT_EQ(ledger(), "");
}

TEST_F(KehuJZTest, ATickedOrderWithNothingPaidIsSettledWithoutALedgerRow) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.SetPay(0, "0");  // XS1 stays ticked
    EXPECT_EQ(w.RzNumericEdit2->text(), "200");
    ASSERT_TRUE(w.orders().at(0).ticked);
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_EQ(ledger(), "200:XS2");
    EXPECT_NE(header("XS1").value("已清款").toInt(), 0);
    EXPECT_DOUBLE_EQ(header("XS1").value("已付金额").toDouble(), 100);
    EXPECT_TRUE(header("XS1").value("付款单号").toString().isEmpty());
}

TEST_F(KehuJZTest, ClosingWithoutSettlingLeavesNoPlaceholder) {
    TKehuJZ_Form& w = open();
    EXPECT_EQ(count("select count(*) from 客户余额明细账 where 付款金额 is null"), 1);
    w.close();
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    EXPECT_TRUE(w.Label12->text().isEmpty());
}

TEST_F(KehuJZTest, TheDiscountOfTheSelectedOrderNeedsPermission23) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.DBGridEh5->setCurrentCell(1, 3);
    denyRight(23);
    w.DiscountClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[22] = '1';
    msg->answerInput("20");
    w.DiscountClick();
    EXPECT_EQ(msg->lastText(), "修改[优惠金额]保存成功，按确定自动刷新。");
    EXPECT_DOUBLE_EQ(header("XS2").value("优惠金额").toDouble(), 20);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改优惠金额,销售单号:XS2'"), 1);
    EXPECT_EQ(w.orders().at(1).total, 18000);
    EXPECT_EQ(w.Label7->text(), "-280");
}

TEST_F(KehuJZTest, TheRegisterOpensItForTheSelectedCustomerAndTheSearchPicksAnother) {
    twoOrders();
    partner("0002", "李四");
    saleHeader("XS3", "0002", "李四");
    saleLine("XS3", "0002", "李四", 40, 1);
    TKeHuForm& k = KeHuForm();
    k.show();
    setText(k.RzComboBox2, "0001");
    k.RzBitBtn1Click();
    k.FlatButton11Click();
    TKehuJZ_Form& w = KehuJZ_Form();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.Label15->text(), "0001");
    EXPECT_EQ(w.orders().size(), 2);
    w.Label12->setText("李");
    w.SearchClick();
    ASSERT_EQ(w.SearchGrid->rowCount(), 1);
    w.SearchPick(0);
    EXPECT_EQ(w.Label15->text(), "0002");
    ASSERT_EQ(w.orders().size(), 1);
    EXPECT_EQ(w.orders().at(0).number, "XS3");
    EXPECT_EQ(w.RzNumericEdit2->text(), "40");
}

TEST_F(KehuJZTest, TheListIsExportedThroughTheGridExport) {
    twoOrders();
    TKehuJZ_Form& w = open();
    pay(w, "250");
    const QString path = folder->file("jz.csv");
    msg->answerFile(path, "CSV文件(*.csv)");
    w.ExportClick();
    EXPECT_EQ(msg->lastText(), "导出操作完毕");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("XS2")) << text.toStdString();
    EXPECT_TRUE(text.contains("150")) << text.toStdString();
}

}  // namespace
