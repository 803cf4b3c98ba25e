/*
 * Checks settling several open orders of a customer with one payment. Opening the window lists the
 * orders and spreads the proposed debt over them; a typed amount can be spread again, rows can be
 * changed by hand, and ConfirmClick then writes the ledger rows and updates the order headers. The
 * tests look at orders(), where money is held in hundredths (10000 is 100), and at the database,
 * where it is in plain units, through ledger and header. Balances are negative when the customer
 * owes. Answers for message boxes have to be set on msg before the call that asks.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTabWidget>
#include <QTimer>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "backoffice/core/balloon.h"
#include "backoffice/partners/kehujz_form.h"
#include "platform/ui/grid.h"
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
        // The default is not the first item, so finding 银行 selected shows that this text was used
        // and not the top of the list.
        s.accounts.text = QStringLiteral("银行");
        partner("0001", "张三");
    }
    void TearDown() override {
        Clock::reset();
        PartnersWindowTest::TearDown();
    }
    // Called by the tests that need it, since others start without open orders or with a return
    // among them.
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
    // Enters an amount and spreads it over the orders from the first on: 250 over 100 and 200
    // gives 100 and 150.
    void pay(TKehuJZ_Form& w, const QString& amount) {
        w.RzNumericEdit2->setText(amount);
        w.AutoAllocateClick();
    }
    // Lists the payments as amount:order, in the order of 编号. Rows without an amount are skipped
    // because an open window keeps such a placeholder in the table. A payment not tied to an order
    // ends in a bare colon, as in 50:.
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

// The first order takes its 100 in full and keeps its tick; the 150 left do not cover the 200 of
// XS2, so it loses the tick and is marked as partly paid. The balance goes from −300 to −50.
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

// Of 350, the orders take 100 and 200. The 50 left become a third ledger row with no order, and
// the balance ends at −300 + 350 = 50. Enter settles by itself here, with no call of
// AutoAllocateClick.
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

// A return counts as a negative payment, so it raises what is left for later orders: 150 − (−50) =
// 200, just enough for XS2. The ledger rows −50 and 200 still add up to the 150 received.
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

// Owing 10 from the opening balance, a return and a sale of 100 each: the proposed 10 follows the
// orders to 0, and 0 settles both orders without a ledger row.
TEST_F(KehuJZTest, AReturnAndASaleThatCancelOutSettleWithoutMoney) {
    // The two orders cancel out, so the debt of 10 comes from the opening balance alone. It is
    // needed because a balance of 0 would be refused before any order is settled.
    db().exec("update 客户表 set 期初余额=-10 where 客户编号='0001'");
    saleHeader("XS1", "0001", "张三");
    saleLine("XS1", "0001", "张三", 100, -1);
    saleHeader("XS2", "0001", "张三");
    saleLine("XS2", "0001", "张三", 100, 1);
    TKehuJZ_Form& w = open();
    EXPECT_EQ(w.Label7->text(), "-10");
    ASSERT_EQ(w.orders().size(), 2);
    EXPECT_EQ(*w.orders().at(0).pay, -10000);
    EXPECT_TRUE(w.orders().at(0).ticked);
    // 10 − (−100) = 110 is available here, so the sale gets its full 100. The 10 left over belong
    // to no order and drop out of the proposed payment, which is the sum of −100 and 100.
    EXPECT_EQ(*w.orders().at(1).pay, 10000);
    EXPECT_TRUE(w.orders().at(1).ticked);
    EXPECT_EQ(w.RzNumericEdit2->text(), "0");
    const QString fk = w.RzEdit1->text();
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_FALSE(msg->saw("提示：付款总额过多，将会预存到客户往来余额里面。"));
    EXPECT_TRUE(msg->saw("本次付款金额为：0，选中的单据将会被改为已清款，确认无误吗?"));
    EXPECT_EQ(msg->lastText(), "结帐操作完毕！");
    EXPECT_EQ(ledger(), "");
    for (auto [n, paid] : {std::pair{"XS1", -100.0}, {"XS2", 100.0}}) {
        EXPECT_NE(header(n).value("已清款").toInt(), 0) << n;
        EXPECT_DOUBLE_EQ(header(n).value("已付金额").toDouble(), paid) << n;
        EXPECT_EQ(header(n).value("付款单号").toString(), fk) << n;  // each was given money, if no ledger row
    }
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -10);
}

// A typed amount stays through 自动分摊 and the rest is prepaid; a change of the list by hand makes
// the payment follow the amounts given to the orders again.
TEST_F(KehuJZTest, ATypedPaymentSurvivesTheAllocationUntilTheListIsChanged) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.RzNumericEdit2->setFocus();
    w.RzNumericEdit2->selectAll();
    QTest::keyClicks(w.RzNumericEdit2, "300");  // typed, though the proposal was 300 too
    w.AutoAllocateClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    pay(w, "350");
    EXPECT_EQ(w.RzNumericEdit2->text(), "350");
    EXPECT_EQ(*w.orders().at(0).pay, 10000);
    EXPECT_EQ(*w.orders().at(1).pay, 20000);
    w.AutoAllocateClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "350");
    // XS1 was ticked, so the double click takes its amount away and the payment becomes 0 + 200.
    // The next one gives the full 100 back, and the sum of 300 replaces the typed 350.
    w.RowDblClick(0);  // XS1 gets nothing
    EXPECT_EQ(w.RzNumericEdit2->text(), "200");
    w.RowDblClick(0);  // paid in full again
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    pay(w, "350");
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_TRUE(msg->saw("提示：付款总额过多，将会预存到客户往来余额里面。"));
    EXPECT_TRUE(msg->saw("本次付款金额为：350，选中的单据将会被改为已清款，确认无误吗?"));
    EXPECT_EQ(ledger(), "100:XS1,200:XS2,50:");
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), 50);
}

// With nothing to spread the payment over, the whole 100 goes into a single row without an order,
// and the log uses a shorter text than for a settlement with orders.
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

// Two different refusals: without open orders the message points to the top-up, and with open
// orders but a balance of 0 it points to the sales list.
TEST_F(KehuJZTest, ABalanceOfZeroRefusesAndNothingIsWritten) {
    TKehuJZ_Form& w = open();
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "客户当前没有欠款，如果需要预存可以在【会员管理】里面充值。");
    twoOrders();
    // The payment names no order, so both orders stay open although −300 + 300 leaves a balance of
    // 0.
    customerPayment("0001", "张三", 300, "FK9");
    w.QueryClick();
    ASSERT_EQ(w.orders().size(), 2);
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(),
              "客户当前往来余额为0，不能批量结帐，要把销售单改为已清款，可直接在【销售明细】按右键使用【所选已清款】选项");
    EXPECT_EQ(ledger(), "300:");
    EXPECT_EQ(header("XS1").value("已清款").toInt(), 0);
}

// The rows hold 100 + 200, more than the 50 in the box. ConfirmClick sets the box back to 300 and
// stops, so the user has to confirm once more.
TEST_F(KehuJZTest, APaymentBelowTheRowsIsRaisedAndNothingWritten) {
    twoOrders();
    TKehuJZ_Form& w = open();
    w.RzNumericEdit2->setText("50");  // typed after the allocation gave 300
    w.ConfirmClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    EXPECT_EQ(ledger(), "");
}

// A tick without an amount means the order counts as settled: 已付金额 becomes its total of 100, but
// with no money given there is neither a ledger row nor a payment number in the header.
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

// Opening writes a ledger row without an amount, and closing has to remove it, or the table would
// collect empty payments. The name is emptied too, so it does not carry over to the next opening.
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
    // Permissions are numbered from 1 but stored from index 0, so number 23 is character 22.
    Form1().state().UserRights[22] = '1';
    msg->answerInput("20");
    w.DiscountClick();
    EXPECT_EQ(msg->lastText(), "修改[优惠金额]保存成功，按确定自动刷新。");
    EXPECT_DOUBLE_EQ(header("XS2").value("优惠金额").toDouble(), 20);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改优惠金额,销售单号:XS2'"), 1);
    // 200 − 20 = 180 for the order, in hundredths, and the debt falls from 300 to 280.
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
    // Label12 is also the search box: part of a name is enough, and 李 fits 李四 but not 张三. Picking
    // the hit reloads the window for that customer, with a new proposal of 40.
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
    // 150 is the part given to XS2, an amount neither order has as its total, so it can be traced
    // to the allocation.
    EXPECT_TRUE(text.contains("150")) << text.toStdString();
}

// 查看所选销售单 drives the sales list by its class name, whoever builds it.
TEST_F(KehuJZTest, ViewsTheSelectedOrderThroughTheSalesList) {
    twoOrders();
    QList<QVariantMap> calls;
    // Registers a recorder under the sales list's name, so the arguments can be inspected without
    // building that window.
    WindowRegistry::add("TSales_Manger", [&](const QVariantMap& a) { calls << a; });
    TKehuJZ_Form& w = open();
    w.DBGridEh5->setCurrentCell(1, SettlementWindow::CNumber);
    w.ViewOrderClick();
    ASSERT_EQ(calls.size(), 1);
    const QVariantMap& a = calls.first();
    EXPECT_EQ(a.value("RzComboBox5").toString(), "XS2");
    EXPECT_EQ(a.value("RzComboBox6").toString(), "全部");
    EXPECT_EQ(a.value("RzDateTimeEdit1").toString(), "2001-01-01");
    EXPECT_EQ(a.value("RzDateTimeEdit2").toString(), "2079-01-01");
    // A key with an empty value is checked apart from a missing one: value() gives an empty string
    // for both, so contains is needed to tell them apart.
    for (const char* cleared : {"RzComboBox2", "RzButtonEdit2", "RzComboBox3", "RzComboBox4"}) {
        EXPECT_TRUE(a.contains(cleared)) << cleared;
        EXPECT_TRUE(a.value(cleared).toString().isEmpty()) << cleared;
    }
    EXPECT_FALSE(a.contains("RzComboBox1"));  // the warehouse keeps its value
    EXPECT_TRUE(a.value("hidden").toBool());
    EXPECT_EQ(a.value("run").toString(), "SpeedButton1Click");
    EXPECT_EQ(a.value("then").toString(), "FlatButton1Click");
    denyRight(10);
    w.ViewOrderClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_EQ(calls.size(), 1);
}

// 业务员 shows after 件数; 运费, 有效, 附加说明, 摘要 and 时间 come hidden, each with its order's value.
TEST_F(KehuJZTest, TheListShowsTheSalesmanAndHidesTheOtherHeaderColumns) {
    twoOrders();
    db().exec("update 销售记录表 set 业务员='小李', 运费=5, 附加说明='送货上门', 摘要='月结', 时间='2026-03-01 10:20:30' "
              "where 单号='XS2'");
    TKehuJZ_Form& w = open();
    QStringList titles;
    for (int c = SettlementWindow::CExtra; c < w.DBGridEh5->columnCount(); ++c) {
        titles << w.DBGridEh5->horizontalHeaderItem(c)->text();
        // Among the columns from CExtra on, the first is shown and the others start hidden; their
        // cells are filled all the same.
        EXPECT_EQ(w.DBGridEh5->isColumnHidden(c), c != SettlementWindow::CExtra) << c;
    }
    EXPECT_EQ(titles.join(","), "业务员,运费,有效,附加说明,摘要,时间");
    QStringList xs2;
    for (int c = SettlementWindow::CExtra; c < w.DBGridEh5->columnCount(); ++c) xs2 << w.DBGridEh5->item(1, c)->text();
    EXPECT_EQ(xs2.join(","), "小李,5,-1,送货上门,月结,2026-03-01 10:20:30");
    EXPECT_TRUE(w.DBGridEh5->item(0, SettlementWindow::CExtra)->text().isEmpty());
    customerPayment("0001", "张三", 30, "FK8");
    db().exec("update 销售记录表 set 已付金额=30, 优惠金额=2.5 where 单号='XS1'");
    w.QueryClick();
    // Summed over both orders: 300 − 2.5 = 297.5 after the discount, and 1 + 2 pieces.
    EXPECT_EQ(w.ListFooter->text(), "优惠金额 2.5    本次总额 297.5    已付金额 30    件数 3");
}

// 本次总额 may be corrected in the list: what is owed and what a ticked order is settled at follow it.
TEST_F(KehuJZTest, ATotalTypedInTheListIsWhatATickedOrderIsSettledAt) {
    twoOrders();
    TKehuJZ_Form& w = open();
    EXPECT_FALSE(w.DBGridEh5->item(0, SettlementWindow::CPaid)->flags() & Qt::ItemIsEditable);
    w.DBGridEh5->item(1, SettlementWindow::CTotal)->setText("180");
    EXPECT_EQ(w.orders().at(1).total, 18000);
    // A double click pays an order at its current total, so off and on again gives 180 and the
    // payment becomes 100 + 180 = 280.
    w.RowDblClick(1);  // ticked: nothing
    w.RowDblClick(1);  // paid in full: 180
    EXPECT_EQ(*w.orders().at(1).pay, 18000);
    EXPECT_EQ(w.RzNumericEdit2->text(), "280");
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_DOUBLE_EQ(header("XS2").value("已付金额").toDouble(), 180);
    EXPECT_EQ(ledger(), "100:XS1,180:XS2");
}

TEST_F(KehuJZTest, TheHintShowsWhenNoCustomerIsNamedAndTypingANameClosesIt) {
    TKehuJZ_Form& w = open("0", "");
    // The hint comes from a timer, so the loop below keeps handling events until it appears, for
    // at most about three seconds.
    QElapsedTimer t;
    t.start();
    while (!Balloon().isVisible() && t.elapsed() < 3000) QCoreApplication::processEvents();
    ASSERT_TRUE(Balloon().isVisible());
    EXPECT_EQ(Balloon().Label1->text(), "提示：点击这里可以选择一个客户。\n还可以在这里只输入客户姓氏\n或手机号后按回车键自动查询。");
    EXPECT_EQ(Balloon().pos(), w.pos() + QPoint(173, 95));
    w.Label12->setFocus();
    // Setting the text from code does not emit textEdited, so the signal is sent by hand.
    w.Label12->textEdited("张");
    EXPECT_FALSE(Balloon().isVisible());
    // A customer named by the opener: the timer fires and nothing shows.
    w.close();
    TKehuJZ_Form& named = open();
    named.ShowHint();
    EXPECT_FALSE(Balloon().isVisible());
}

TEST_F(KehuJZTest, TheListAndTheStatementPagesKeepTheirLayouts) {
    twoOrders();
    TKehuJZ_Form& w = open();
    QHeaderView* h = w.DBGridEh5->horizontalHeader();
    // Both columns are switched to the opposite of how they start, so the defaults cannot pass for
    // a restored layout.
    w.DBGridEh5->setColumnHidden(SettlementWindow::CExtra, true);            // 业务员
    w.DBGridEh5->setColumnHidden(SettlementWindow::CExtra + 3, false);       // 附加说明
    // moveSection takes positions and not column numbers, which is why visualIndex looks up where
    // CPay stands now.
    h->moveSection(h->visualIndex(SettlementWindow::CPay), 0);
    const int remark = w.PageGrid[1]->columnIndex("备注");
    w.PageGrid[1]->setColumnVisible(remark, false);
    w.close();
    QFile ini(DataGrid::layoutFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    for (const char* section : {"[KehuJZ1]", "[KehuJZ2]", "[KehuJZ3]", "[KehuJZ4]", "[KehuJZ5]"})
        EXPECT_TRUE(text.contains(section)) << section;
    // Put back by hand; the next showing restores what was saved.
    w.DBGridEh5->setColumnHidden(SettlementWindow::CExtra, false);
    w.DBGridEh5->setColumnHidden(SettlementWindow::CExtra + 3, true);
    h->moveSection(0, h->count() - 1);
    w.PageGrid[1]->setColumnVisible(remark, true);
    TKehuJZ_Form& again = open();
    EXPECT_TRUE(again.DBGridEh5->isColumnHidden(SettlementWindow::CExtra));
    EXPECT_FALSE(again.DBGridEh5->isColumnHidden(SettlementWindow::CExtra + 3));
    EXPECT_EQ(h->visualIndex(SettlementWindow::CPay), 0);
    EXPECT_FALSE(again.PageGrid[1]->isColumnVisible(remark));
}

}  // namespace
