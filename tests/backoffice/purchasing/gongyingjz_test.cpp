/*
 * Drives the supplier settlement window end to end against a test database: opening on a supplier,
 * spreading a payment over unpaid orders, editing and exporting the lists, previewing the
 * statement and searching. SetUp stores two suppliers and three orders, and open() brings the
 * window up through the registry. A test then puts values into the widgets, queues the answers for
 * coming dialogs in msg, calls the click handlers and checks both the widgets and the stored rows.
 * An answer has to be queued before the handler that asks for it, because the dialog is answered
 * while that handler runs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QTimer>

#include "backoffice/core/balloon.h"
#include "platform/ui/grid.h"

#include "backoffice/purchasing/gongyingjz.h"
#include "platform/ui/report.h"
#include "purchasing_fixture.h"

namespace {

// 宏达批发 (G01) owes 100 on JH01 and 200 on JH02; JH03 of 新华 is not his.
class GongyingJZTest : public PurchasingTest {
protected:
    // Stores an unpaid, valid order: a header with 已付金额 and 已清款 at 0 and 有效 at -1, the value these
    // tables use for true, then one goods line under the same number. The amount owed is price ×
    // qty, so 50 and 2 give JH01 its 100.
    void order(const QString& n, const QString& code, const QString& name, double price, double qty) {
        db().exec("insert into 采购明细表(单号,日期,商号,商名,仓库,运费,已付金额,已清款,有效) "
                  "values(:n,'2026-03-01',:c,:m,'总仓',0,0,0,-1)",
                  {{"n", n}, {"c", code}, {"m", name}});
        Shop::purchaseLine(n, code, name, price, qty);
    }
    // The base fixture comes first, then the window registration that open() depends on. The three
    // orders come to 50×2 = 100, 40×5 = 200 and 10×1 = 10, and the amounts expected in the tests
    // are built from these.
    void SetUp() override {
        PurchasingTest::SetUp();
        registerPurchasingWindows();
        Shop::partner("G01", "宏达批发", "供应商");
        Shop::partner("G02", "新华", "供应商");
        order("JH01", "G01", "宏达批发", 50, 2);
        order("JH02", "G01", "宏达批发", 40, 5);
        order("JH03", "G02", "新华", 10, 1);
    }
    // Passes the caption and supplier as a map from widget name to text, the way another window
    // would open this one, then fetches the window through its accessor. grab() renders the widget
    // to a pixmap, so it is laid out and painted before a test looks at it.
    TGongyingJZ& open(const QString& code = "G01", const QString& name = "宏达批发") {
        EXPECT_TRUE(WindowRegistry::open("TGongyingJZ", {{"windowTitle", "供应商余额明细账"},
                                                          {"Panel1", " " + name},
                                                          {"Label15", code},
                                                          {"Label12", name}}));
        TGongyingJZ& w = GongyingJZ();
        w.grab();
        return w;
    }
    // Counts ledger rows whose 付款金额 is still null. An open window holds one such row to reserve
    // its FK number, so tests that look for real payments filter on "is not null".
    int placeholders() { return count("select count(*) from 供应商余额明细账 where 付款金额 is null"); }
};

TEST_F(GongyingJZTest, OpensOnTheSupplierWithItsDebtSpread) {
    TGongyingJZ& w = open();
    EXPECT_EQ(w.windowTitle(), "供应商余额明细账");
    // The balance is shown negative while the shop owes, and the payment box proposes the same
    // amount as a positive number.
    EXPECT_EQ(w.Label7->text(), "-300");
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    ASSERT_EQ(w.DBGridEh5->rowCount(), 2);
    EXPECT_EQ(w.DBGridEh5->item(0, 3)->text(), "JH01");
    EXPECT_EQ(w.DBGridEh5->item(1, 9)->text(), "200");
    EXPECT_TRUE(w.RzEdit1->text().startsWith("FK"));
    EXPECT_EQ(placeholders(), 1);
    // The 件数 of 7 is the quantities of both orders, 2 + 5; the discount is 0 as neither order has
    // one.
    EXPECT_EQ(w.ListFooter->text(), "优惠金额 0    本次总额 300    件数 7");
}

// 250 is spread in list order: JH01 takes its full 100 and is settled, and the remaining 150 goes
// to JH02, which stays open with 50 owed.
TEST_F(GongyingJZTest, PaysTwoFifty) {
    TGongyingJZ& w = open();
    w.RzNumericEdit2->setText("250");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();
    EXPECT_TRUE(msg->saw("本次付款金额为：250，支付总额足够的进货单会被改为已清款，确认无误吗?"));
    EXPECT_TRUE(msg->saw("结帐操作完毕！"));
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH01' and 已清款=-1 and 已付金额=100"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH02' and 已清款=0 and 已付金额=150"), 1);
    // Sorting by 编号 makes the two indexes below dependable; without an order the database may
    // return the rows either way round.
    const auto ledger = db().rows("select 单号,付款金额,进货单号 from 供应商余额明细账 where 付款金额 is not null order by 编号");
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_DOUBLE_EQ(ledger[0].value("付款金额").toDouble(), 100);
    EXPECT_DOUBLE_EQ(ledger[1].value("付款金额").toDouble(), 150);
    EXPECT_EQ(ledger[1].value("进货单号").toString(), "JH02");
    EXPECT_TRUE(ledger[0].value("单号").toString().startsWith("FK"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(placeholders(), 0);  // the reservation went with the window
}

// Ticked rows are to be paid in full, so 120 is less than their sum of 300. The box is raised to
// 300 and the handler ends there, with no ledger row and no order settled.
TEST_F(GongyingJZTest, ABelowSumPaymentIsRaisedAndNothingWritten) {
    TGongyingJZ& w = open();
    w.SetTicked(1, true);  // both rows ticked in full: 300
    w.RzNumericEdit2->setText("120");
    w.ConfirmClick();
    EXPECT_EQ(w.RzNumericEdit2->text(), "300");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额 is not null"), 0);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 已清款<>0"), 0);
}

// A registered supplier without orders shows a plain "0", and confirming gives a message instead
// of a payment.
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

// After 100 is paid the balance is -300 + 100 = -200. Deleting that payment must take its ledger
// row away, while the opening row is refused.
TEST_F(GongyingJZTest, PaymentRecordsAndTheirDelete) {
    TGongyingJZ& w = open();
    w.RzNumericEdit2->setText("100");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();
    TGongyingJZ& again = open();
    EXPECT_EQ(again.Label7->text(), "-200");
    again.TogglePaymentsClick();
    ASSERT_EQ(again.DBGrideh1->rowCount(), 4);  // opening, two orders, the payment
    // This message would mean that the balance and the payment records disagree, so its absence
    // shows that the payment was entered in both.
    EXPECT_FALSE(msg->saw("往来余额的明细和付款记录明细不对应，请尝试在往来单位里面找到这个客户资料，然后按保存修改。"));
    // -1 stands for not found; the ASSERT below then ends the test before the value is used as a
    // row.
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
    // The template is copied into the test's own folder before the window opens, since ComboBox1
    // is expected to offer it straight away.
    folder->write("data/进货对账单格式/供应商交易表.fr3", src.readAll());
    TGongyingJZ& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "供应商交易表.fr3");
    QStringList texts;
    // Starts as true so that the EXPECT_FALSE below also fails when the hook is never called.
    bool builtin = true;
    // The hook holds references to this test's local variables, so it has to be reset before the
    // test returns.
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
    // Drops the first preview's texts, which contain JH02 and would fail the last check.
    texts.clear();
    empty.PreviewStatementClick();
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(texts.join('|').contains("JH0")) << texts.join('|').toStdString();
}

// The discount is written to the order, logged and reflected in the reloaded list: JH02 falls to
// 187.5, and with JH01's 100 the balance becomes -287.5.
TEST_F(GongyingJZTest, ChangesTheSelectedOrdersDiscount) {
    TGongyingJZ& w = open();
    w.DBGridEh5->setCurrentCell(1, 3);
    msg->answerInput("12.5");
    w.DiscountClick();
    EXPECT_DOUBLE_EQ(db().scalar("select 优惠金额 from 采购明细表 where 单号='JH02'").toDouble(), 12.5);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='修改优惠金额,进货单号:JH02'"), 1);
    EXPECT_TRUE(msg->saw("修改[优惠金额]保存成功，按确定自动刷新。"));
    // Amounts in orders() are whole hundredths, so 187.50 is 18750.
    EXPECT_EQ(w.orders().at(1).total, 18750);  // 200 − 12.5, listed again
    EXPECT_EQ(w.Label7->text(), "-287.5");
    // Without permission 3 nothing changes.
    denyRight(3);
    w.DBGridEh5->setCurrentCell(0, 3);
    w.DiscountClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_DOUBLE_EQ(db().scalar("select 优惠金额 from 采购明细表 where 单号='JH01'").toDouble(), 0);
}

// A code missing from the supplier records shows "00", unlike the "0" of a registered supplier
// without debt, and a warning is given.
TEST_F(GongyingJZTest, ASupplierNoLongerRegisteredIsSaidSo) {
    TGongyingJZ& w = open("G99", "已删除的供应商");
    EXPECT_EQ(w.Label7->text(), "00");
    EXPECT_TRUE(msg->saw("注意：供应商资料不存在，可能被删除了，可在[供应商管理]里新增这个供应商。"));
    EXPECT_EQ(w.RzNumericEdit2->text(), "0");
}

// 查看所选进货单 drives the purchase list by its class name, whoever builds it.
TEST_F(GongyingJZTest, ViewsTheSelectedOrderThroughThePurchaseList) {
    QList<QVariantMap> calls;
    // Records the arguments of every call in place of a real list window, so the test can check
    // exactly what is handed over.
    WindowRegistry::add("TJinHuoManger", [&](const QVariantMap& a) { calls << a; });
    TGongyingJZ& w = open();
    w.DBGridEh5->setCurrentCell(1, SettlementWindow::CNumber);
    w.ViewOrderClick();
    ASSERT_EQ(calls.size(), 1);
    const QVariantMap& a = calls.first();
    EXPECT_EQ(a.value("RzComboBox5").toString(), "JH02");
    // The range is wide enough that the order's date, here 2026-03-01, does not keep it out of the
    // list.
    EXPECT_EQ(a.value("RzDateTimeEdit1").toString(), "2001-01-01");
    EXPECT_EQ(a.value("RzDateTimeEdit2").toString(), "2079-01-01");
    for (const char* cleared : {"RzComboBox1", "RzComboBox2", "RzButtonEdit2", "RzComboBox3", "RzComboBox4"}) {
        // The key itself has to be present: value() on a missing key also gives an empty string,
        // so the emptiness check alone could not tell a cleared filter from one left as it was.
        EXPECT_TRUE(a.contains(cleared)) << cleared;
        EXPECT_TRUE(a.value(cleared).toString().isEmpty()) << cleared;
    }
    // 清款状态 and 有效 keep what the list has.
    EXPECT_FALSE(a.contains("RzComboBox6"));
    EXPECT_FALSE(a.contains("YouxiaoCheck"));
    EXPECT_TRUE(a.value("hidden").toBool());
    EXPECT_EQ(a.value("run").toString(), "SpeedButton1Click");
    EXPECT_EQ(a.value("then").toString(), "FlatButton1Click");
    denyRight(2);
    w.ViewOrderClick();
    EXPECT_EQ(msg->lastText(), "您没有2权限!");
    // Still the one call from before, so the refusal came ahead of opening the list.
    EXPECT_EQ(calls.size(), 1);
}

// Removing a row affects the window's list and the proposed payment, not the stored order. A row
// with an empty payment cell blocks the settlement until a number is entered, and 0 is enough.
TEST_F(GongyingJZTest, ARemovedRowIsLeftOutAndAnAppendedEmptyRowStopsTheSettlement) {
    TGongyingJZ& w = open();
    w.DBGridEh5->setCurrentCell(0, SettlementWindow::CNumber);
    msg->answer(Msg::Answer::No);
    w.DeleteRowClick();
    EXPECT_EQ(w.orders().size(), 2);  // the question said no
    msg->answer(Msg::Answer::Yes);
    w.DeleteRowClick();
    ASSERT_EQ(w.orders().size(), 1);
    EXPECT_EQ(w.orders().at(0).number, "JH02");
    EXPECT_EQ(w.RzNumericEdit2->text(), "200");  // the payment follows the rows left
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH01'"), 1);  // the order itself stays

    w.AppendRowClick();
    ASSERT_EQ(w.orders().size(), 2);
    EXPECT_TRUE(w.DBGridEh5->item(1, SettlementWindow::CPay)->text().isEmpty());
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "本次支付不能为空，请改为0");
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额 is not null"), 0);

    // A 0 typed into the new row lets the settlement go; only JH02 is paid.
    w.DBGridEh5->item(1, SettlementWindow::CPay)->setText("0");
    msg->answer(Msg::Answer::Yes);
    w.ConfirmClick();
    EXPECT_EQ(msg->lastText(), "结帐操作完毕！");
    // JH01 is still owed in full, because a settlement covers just the rows left in the list.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH01' and 已清款=0 and 已付金额=0"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH02' and 已清款=-1 and 已付金额=200"), 1);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额=200 and 进货单号='JH02'"), 1);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额 is not null"), 1);
}

// 已付金额 typed in the list counts for what is owed and for what the part payment writes.
TEST_F(GongyingJZTest, APaidAmountTypedInTheListIsWhatThePartPaymentAddsTo) {
    TGongyingJZ& w = open();
    w.DBGridEh5->item(1, SettlementWindow::CPaid)->setText("50");
    EXPECT_EQ(w.orders().at(1).paid, 5000);
    EXPECT_EQ(w.orders().at(1).owed(), 15000);
    // Text that is no number is refused with a message, and the 50 entered before stays in force.
    w.DBGridEh5->item(1, SettlementWindow::CPaid)->setText("5x");
    EXPECT_EQ(msg->lastText(), "已付金额必须为数字。");
    EXPECT_EQ(w.orders().at(1).paid, 5000);
    EXPECT_TRUE(w.DBGridEh5->item(0, SettlementWindow::CPaid)->flags() & Qt::ItemIsEditable);
    w.RzNumericEdit2->setText("160");
    msg->answer(Msg::Answer::Yes);
    w.PaymentEnter();  // JH01 100 in full, 60 towards JH02
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH01' and 已清款=-1 and 已付金额=100"), 1);
    // The typed 50 plus the 60 left after JH01's 100 gives 110, though the stored 已付金额 was 0. The
    // ledger records the 60 alone, as that is what this payment adds.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH02' and 已清款=0 and 已付金额=110"), 1);
    EXPECT_EQ(count("select count(*) from 供应商余额明细账 where 付款金额=60 and 进货单号='JH02'"), 1);
}

TEST_F(GongyingJZTest, BothListsAreExported) {
    TGongyingJZ& w = open();
    const QString orders = folder->file("orders.csv");
    msg->answerFile(orders, "CSV文件(*.csv)");
    w.ExportClick();
    EXPECT_EQ(msg->lastText(), "导出操作完毕");
    w.TogglePaymentsClick();
    const QString payments = folder->file("payments.csv");
    msg->answerFile(payments, "CSV文件(*.csv)");
    w.ExportPaymentsClick();
    EXPECT_EQ(msg->lastText(), "导出操作完毕");
    // EXPECT is used here because gtest's ASSERT macros need a function returning void, and this
    // lambda returns the file's bytes.
    auto read = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray o = read(orders);
    EXPECT_TRUE(o.contains("JH01") && o.contains("JH02")) << o.toStdString();
    EXPECT_FALSE(o.contains("JH03"));
    // Counting line breaks works because the last line ends in one too and no cell contains one.
    EXPECT_EQ(o.count('\n'), 3) << o.toStdString();  // titles and two orders
    const QByteArray p = read(payments);
    EXPECT_EQ(p.count('\n'), 4) << p.toStdString();  // titles, the opening row, two orders
    EXPECT_TRUE(p.contains("-200")) << p.toStdString();
}

// Code "0" with a blank name means that no supplier is chosen yet; this starts a 300 ms timer,
// after which the balloon appears.
TEST_F(GongyingJZTest, TheHintShowsWhenNoSupplierIsNamedAndActivationClosesIt) {
    TGongyingJZ& w = open("0", "");
    ASSERT_TRUE(w.HintTimer->isActive());
    EXPECT_EQ(w.HintTimer->interval(), 300);
    QElapsedTimer t;
    t.start();
    while (!Balloon().isVisible() && t.elapsed() < 3000) QCoreApplication::processEvents();
    ASSERT_TRUE(Balloon().isVisible());
    EXPECT_EQ(Balloon().Label1->text(), "提示：点击这里可以选择供应商。\n还可在这里只输入供应商姓氏\n或手机号后按回车键自动查询。");
    EXPECT_EQ(Balloon().pos(), w.pos() + QPoint(173, 95));
    // Entering the name leaves it; the window's activation closes it.
    w.Label12->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Balloon().isVisible());
    QEvent activate(QEvent::ActivationChange);
    w.activateWindow();
    // sendEvent calls the window's handler at once, without waiting for the platform to report the
    // activation.
    QCoreApplication::sendEvent(&w, &activate);
    if (w.isActiveWindow()) {  // where the platform lets a window be active
        EXPECT_FALSE(Balloon().isVisible());
    }
    // Closing has to hide the balloon as well, which matters where the window never became active
    // and the check above was skipped.
    w.close();
    EXPECT_FALSE(Balloon().isVisible());
    // A named supplier: no hint.
    TGongyingJZ& named = open();
    named.ShowHint();
    EXPECT_FALSE(Balloon().isVisible());
}

// Hides one column, moves another, and closes the window, which writes the layout of both lists to
// the settings file. After the changes are undone by hand, opening again must restore the saved
// layout.
TEST_F(GongyingJZTest, TheListsKeepTheirLayoutInTheGridSettings) {
    TGongyingJZ& w = open();
    // This pointer is used again after the second open(), which relies on the window and its grid
    // being the same objects.
    QHeaderView* h = w.DBGridEh5->horizontalHeader();
    // 附加说明 shown after 件数; 运费, 摘要, 采购员, 操作员 hidden.
    EXPECT_EQ(w.DBGridEh5->horizontalHeaderItem(SettlementWindow::CExtra)->text(), "附加说明");
    EXPECT_FALSE(w.DBGridEh5->isColumnHidden(SettlementWindow::CExtra));
    for (int c = SettlementWindow::CExtra + 1; c < w.DBGridEh5->columnCount(); ++c) EXPECT_TRUE(w.DBGridEh5->isColumnHidden(c));
    w.DBGridEh5->setColumnHidden(SettlementWindow::CWarehouse, true);
    // moveSection takes visual positions, so the column's logical index is translated first.
    h->moveSection(h->visualIndex(SettlementWindow::CPay), 1);
    w.close();
    QFile ini(DataGrid::layoutFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[GongyingJZ1]"));
    EXPECT_TRUE(text.contains("[GongyingJZ2]"));
    // Changed back by hand, then shown again: the saved layout returns.
    w.DBGridEh5->setColumnHidden(SettlementWindow::CWarehouse, false);
    // Position 1 now holds CPay, so this sends it to the far end, where finding it back at 1
    // proves the restore.
    h->moveSection(1, h->count() - 1);
    TGongyingJZ& again = open();
    EXPECT_TRUE(again.DBGridEh5->isColumnHidden(SettlementWindow::CWarehouse));
    EXPECT_EQ(h->visualIndex(SettlementWindow::CPay), 1);
}

// A blank name lists the suppliers only; a double-click in the name takes the search's row.
TEST_F(GongyingJZTest, TheSearchListsSuppliersAndADoubleClickInTheNameTakesItsRow) {
    Shop::partner("K01", "零售客", "客户");
    TGongyingJZ& w = open("0", "");
    w.SearchClick();
    QStringList codes;
    for (int r = 0; r < w.SearchGrid->rowCount(); ++r) codes << w.SearchGrid->item(r, 0)->text();
    // The customer K01 is left out, although the blank name matches everyone.
    EXPECT_EQ(codes.join(","), "G01,G02");
    w.Label12->setText("新华");
    w.SearchClick();
    ASSERT_EQ(w.SearchGrid->rowCount(), 1);
    // The double-click is built by hand and sent to the name box, where it takes the supplier
    // found by the search and loads his orders: G02 with JH03, 10 owed.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Label12, &dbl);
    EXPECT_EQ(w.Label15->text(), "G02");
    ASSERT_EQ(w.orders().size(), 1);
    EXPECT_EQ(w.orders().at(0).number, "JH03");
    EXPECT_EQ(w.RzNumericEdit2->text(), "10");
}

}  // namespace
