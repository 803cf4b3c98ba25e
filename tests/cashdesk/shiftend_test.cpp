/*
 * Checks how a cashier's shift is closed: the figures, the question, the settlement rows and the
 * slip. ShiftTest logs in, seeds sales that should and should not count, then moves the clock to
 * 17:45. A test queues its answers in msg first, because the dialogs are answered while Alt+X or
 * RzBitBtn3Click is still running, and afterwards reads the tables back. With OptPosNoPrinting on,
 * one Yes is enough; with it off, a stored settlement asks a second question about the slip. The
 * state's Tag tells whether the run came to its end.
 */
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ptypair.h"
#include "cash_fixture.h"
#include "cashdesk/shiftend.h"
#include "common/devices.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/ui/report.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

// Price comes before quantity, so {9, -1} is one item at 9 taken back and {4, 3} adds up to 12.
struct L {
    double price, qty;
};

class ShiftTest : public CashTest {
protected:
    // Leaves one open shift from 09:30 to be closed at 17:45. Sales A to D belong to it, while E,
    // F, G and the top-up each break one condition, so a wrong filter changes the figures in a way
    // that can be traced.
    void SetUp() override {
        CashTest::SetUp();
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));  // clocks in at 09:30
        CashState& s = CheckoutForm().state();
        s.OptPosNoPrinting = false;
        s.OptDefaultPrinter = false;
        s.ReceiptPrinterPort = QStringLiteral("COM1");
        // The shift's figures by hand: sales 22 - 9 + 12 + 5 = 30, received 22 - 9 + 5 = 18, four sales.
        sale("A", "小王", {{9, 2}, {4, 1}}, 22);
        // The negative quantity and payment lower both totals by 9, yet the return still counts as
        // one of the four sales.
        sale("B", "小王", {{9, -1}}, -9);                   // a return, money handed back
        // No payment row is written, so C adds 12 to the sales and nothing to the money received.
        // This is what separates 30 from 18.
        sale("C", "小王", {{4, 3}}, std::nullopt);         // paid from a prepaid balance
        // Counted in spite of its old date: what matters is that it is unsettled, not the day it
        // was made.
        sale("D", "小王", {{5, 1}}, 5, false, true, "2026-01-05");  // left by an earlier shift
        // Dated the same day as the shift but already settled, so its 100 must stay out.
        sale("E", "小王", {{100, 1}}, 100, true);           // settled by an earlier shift
        sale("F", "别人", {{50, 1}}, 50);
        sale("G", "小王", {{30, 1}}, std::nullopt, false, false);  // a held order
        // Carries no document number, so it belongs to no sale and its 1000 must not show up in
        // the 18 received.
        payment({.number = "FK0001", .amount = 1000, .clerk = "小王"});  // a top-up
        // Has to follow the login, otherwise the shift would start and end at the same moment.
        Clock::setNow(QDateTime(QDate(2026, 3, 16), QTime(17, 45, 0)));
    }
    // Device paths and the preview hook are set outside the fixture and would reach into the next
    // test. The hooks also hold references to local variables of the test body, which are gone by
    // now.
    void TearDown() override {
        Devices::resetDevicePaths();
        Report::setPreviewHookForTests(nullptr);
        CashTest::TearDown();
    }
    // Writes a sale and, if paid holds a value, a payment tied to it by document number. The lines
    // share product 1001, so price and quantity alone make the amounts; the time is fixed at 10:00
    // on the given date.
    void sale(const QString& number, const QString& user, const QList<L>& lines, std::optional<double> paid,
              bool settled = false, bool valid = true, const QString& date = "2026-03-16") {
        QList<Shop::SaleLineRow> rows;
        for (const L& l : lines) rows << Shop::SaleLineRow{.code = "1001", .qty = l.qty, .price = l.price};
        Shop::sale(db(), {.number = number, .date = date, .time = date + " 10:00:00", .valid = DbValue::flag(valid),
                          .closed = DbValue::flag(settled), .clerk = user},
                   rows);
        // Asks whether there is a value, not whether it is positive, so the -9 of a return is
        // written too.
        if (paid) payment({.number = number, .amount = *paid, .clerk = user, .document = number});
    }
    // A till money row: no date, account or warehouse of its own.
    void payment(Shop::PaymentRow p) {
        // Blanks these fields whatever the caller put in them; p is a copy, so the caller's row
        // stays as it was.
        p.warehouse = p.date = p.account = p.remark = QVariant();
        Shop::payment(db(), p);
    }
    // The flag is stored as -1 for yes, so tests compare with -1 and 0. A null would read as 0 as
    // well.
    int settled(const QString& number) {
        return db().scalar("select 已结算 from 销售记录表 where 单号=:n", {{"n", number}}).toInt();
    }
    // The order by 编号 lets a test take its first settlement at index 0 and its second at index 1.
    QList<Row> settlements() { return db().rows("select * from 结算表 order by 编号"); }
    // Counts open shifts of all cashiers, not just the one logged in.
    int openShifts() { return db().scalar("select count(*) from 上班表 where 下班时间 is null").toInt(); }
    // The start time is fixed, so this fits only the shift that SetUp opened; the caller supplies
    // the tail with the figures.
    QString question(const char* figures) {
        return QStringLiteral("确定现在下班登记吗？软件将保存下班时间并登记。\r上班时间为：2026-03-16 09:30:00\r"
                              "本次当班销售总额为：") +
               QString::fromUtf8(figures);
    }
};

}  // namespace

TEST_F(ShiftTest, FiguresCountThisCashiersValidUnsettledSalesOnly) {
    const ShiftEnd::Figures f = ShiftEnd::figures(db(), "小王");
    EXPECT_DOUBLE_EQ(f.sales, 30);
    EXPECT_DOUBLE_EQ(f.received, 18);
    EXPECT_EQ(f.count, 4);
    // A cashier without sales has nothing to add up; the result has to be plain zeros.
    const ShiftEnd::Figures none = ShiftEnd::figures(db(), "新人");
    EXPECT_EQ(none.sales, 0);
    EXPECT_EQ(none.received, 0);
    EXPECT_EQ(none.count, 0);
}

TEST_F(ShiftTest, AnsweringNoLeavesEverythingAsItWas) {
    msg->answer(Msg::Answer::No);
    CheckoutForm().runKey("Alt+X");
    // Comparing the whole list also proves that no other message followed the No.
    EXPECT_EQ(msg->texts(), QStringList{question("30元,收款总额:18元，单数：4单")});
    EXPECT_EQ(openShifts(), 1);
    EXPECT_TRUE(settlements().isEmpty());
    for (const char* n : {"A", "B", "C", "D"}) EXPECT_EQ(settled(n), 0) << n;
    // Tag stays 0 when the clock-out is called off and is 1 after one that ran to its end.
    EXPECT_EQ(CheckoutForm().state().Tag, 0);
}

TEST_F(ShiftTest, WithoutAnOpenShiftNothingHappens) {
    // Removes the row that the login wrote. No answer is queued, since the notice takes the place
    // of the question.
    db().exec("delete from 上班表");
    CheckoutForm().runKey("Alt+X");
    EXPECT_EQ(msg->texts(), QStringList{QStringLiteral("您还没有进行上班登记，无法执行下班操作。")});
    EXPECT_TRUE(settlements().isEmpty());
    EXPECT_EQ(settled("A"), 0);
}

TEST_F(ShiftTest, TheSettlementClockOutAndMarksLandTogetherAndTheProgramEnds) {
    CheckoutForm().state().OptPosNoPrinting = true;
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_EQ(msg->texts(), (QStringList{question("30元,收款总额:18元，单数：4单"),
                                         QStringLiteral("下班登记完成，点击确定关闭软件。")}));
    const QList<Row> rows = settlements();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("时间").toString(), QStringLiteral("2026-03-16"));
    EXPECT_EQ(rows[0].value("结算员").toString(), QStringLiteral("小王"));
    EXPECT_EQ(rows[0].value("起时").toString(), QStringLiteral("2026-03-16 09:30:00"));
    EXPECT_EQ(rows[0].value("止时").toString(), QStringLiteral("2026-03-16 17:45:00"));
    EXPECT_EQ(rows[0].value("收费次数").toInt(), 4);
    // The 总额 column takes the money received, 18, and not the sales of 30.
    EXPECT_DOUBLE_EQ(rows[0].value("总额").toDouble(), 18);
    EXPECT_EQ(openShifts(), 0);
    EXPECT_EQ(db().scalar("select 下班时间 from 上班表").toString(), QStringLiteral("2026-03-16 17:45:00"));
    // E was -1 from the start; A to D are the ones marked here.
    for (const char* n : {"A", "B", "C", "D", "E"}) EXPECT_EQ(settled(n), -1) << n;
    // Another cashier's sale and a held order must not be swept along with the marks.
    for (const char* n : {"F", "G"}) EXPECT_EQ(settled(n), 0) << n;
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='下班登记'").toInt(), 1);
    EXPECT_EQ(CheckoutForm().state().Tag, 1);
    EXPECT_FALSE(CheckoutForm().isVisible());

    // The next shift starts from nothing: its row says 0 and 0.
    db().exec("insert into 上班表(上班时间,操作员) values('2026-03-16 18:00:00','小王')");
    // Empties the list so that the text at index 0 below is the second shift's question.
    msg->clear();
    msg->answer(Msg::Answer::Yes);
    // Calls the handler directly, where the first round went through the key.
    Cash::RzBitBtn3Click(CheckoutForm());
    EXPECT_TRUE(msg->texts().value(0).endsWith(QStringLiteral("本次当班销售总额为：0元,收款总额:0元，单数：0单")));
    ASSERT_EQ(settlements().size(), 2);
    EXPECT_EQ(settlements()[1].value("收费次数").toInt(), 0);
    EXPECT_EQ(settlements()[1].value("总额").toDouble(), 0);
}

TEST_F(ShiftTest, ASaleSavedWhileTheQuestionIsOpenWaitsForTheNextShift) {
    CheckoutForm().state().OptPosNoPrinting = true;
    // A sale saved while the question is open waits for the next shift.
    msg->setWhileOpen([this](const ScriptedMsg::Shown& s) {
        // The test on the text keeps the sale from being inserted again when the closing notice
        // appears.
        if (s.text.startsWith(QStringLiteral("确定现在下班登记吗"))) sale("N", "小王", {{7, 1}}, 7);
    });
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_EQ(settlements().value(0).value("收费次数").toInt(), 4);
    // Marking must keep to the sales that were counted. Marking whatever is unsettled after the
    // answer would settle N without its 7 ever being in a total.
    EXPECT_EQ(settled("N"), 0);
    EXPECT_EQ(settled("A"), -1);
}

TEST_F(ShiftTest, ASaleSettledElsewhereWhileTheQuestionIsOpenWritesNothing) {
    // Takes B away between the question and the answer, so the confirmed 30 and 18 no longer match
    // what can be settled.
    msg->setWhileOpen([this](const ScriptedMsg::Shown& s) {
        if (s.text.startsWith(QStringLiteral("确定现在下班登记吗")))
            db().exec("update 销售记录表 set 已结算=-1 where 单号='B'");
    });
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_EQ(msg->lastText(), QStringLiteral("当班数据已被改变，本次下班登记没有保存，请重新下班。"));
    EXPECT_TRUE(settlements().isEmpty());
    EXPECT_EQ(openShifts(), 1);
    // A was untouched by the change and still stays open: the settlement is refused as a whole,
    // not cut down to the remaining sales.
    EXPECT_EQ(settled("A"), 0);
    EXPECT_EQ(CheckoutForm().state().Tag, 0);
}

TEST_F(ShiftTest, ASettlementThatFailsPartWayLeavesTheShiftOpenAndNothingSettled) {
    CheckoutForm().state().OptPosNoPrinting = true;
    // Makes the insert of the settlement row fail, to show that the other writes of the clock-out
    // do not survive without it.
    refuseInserts(db(), "fail_settlement", "结算表");
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    // Only the beginning is compared, which leaves the rest of the message free.
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("下班登记失败，本次下班登记没有保存。")));
    EXPECT_EQ(openShifts(), 1);
    EXPECT_TRUE(settlements().isEmpty());
    for (const char* n : {"A", "B", "C", "D"}) EXPECT_EQ(settled(n), 0) << n;
    // The log entry has to vanish with the rest, or the log would tell of a clock-out that never
    // took place.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='下班登记'").toInt(), 0);
    EXPECT_EQ(CheckoutForm().state().Tag, 0);
}

TEST_F(ShiftTest, TheRawTicketReachesThePrinter) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // The till writes to the pseudo-terminal as if it were COM1, and the test reads the bytes back
    // through pty.
    Devices::setDevicePath("COM1", pty.path);
    // The first Yes confirms the clock-out, the second asks for the slip.
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_TRUE(msg->saw(QStringLiteral("下班登记完成，选[是]则打印或导出结算明细小票。")));
    // The ticket is plain GBK text with CR LF after each line, blank lines included. Its 总额 is the
    // 18 received, as in the settlement row.
    QByteArray want;
    for (const char* line : {"  ", "下班结算小票", "  ", "结算时间：2026-03-16", "结 算 员：小王",
                             "上班时间：2026-03-16 09:30:00", "下班时间：2026-03-16 17:45:00", "总    额：18",
                             "实收总额：  ", "签    名：  ", "  ", "  ", "  "})
        want += Gbk::encode(QString::fromUtf8(line)) + "\r\n";
    EXPECT_EQ(pty.read(want.size()), want);
    EXPECT_EQ(settled("A"), -1);
    EXPECT_EQ(CheckoutForm().state().Tag, 1);
}

TEST_F(ShiftTest, APortThatFailsKeepsTheSettlementAndNothingIsCountedTwice) {
    // The folders on this path do not exist, so the port cannot be opened.
    Devices::setDevicePath("COM1", folder->file("no/such/tty"));
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_EQ(msg->lastText(), QStringLiteral("端口错误，无法打印小票!"));
    // The settlement is stored before the slip is printed, so a printer error must neither undo it
    // nor write it twice.
    ASSERT_EQ(settlements().size(), 1);
    EXPECT_DOUBLE_EQ(settlements()[0].value("总额").toDouble(), 18);
    for (const char* n : {"A", "B", "C", "D"}) EXPECT_EQ(settled(n), -1) << n;
    EXPECT_EQ(openShifts(), 0);
    EXPECT_EQ(CheckoutForm().state().Tag, 0);  // the window stays open

    // The next shift counts only its own sale.
    db().exec("insert into 上班表(上班时间,操作员) values('2026-03-16 18:00:00','小王')");
    sale("H", "小王", {{7, 1}}, 7);
    // Printing is off for the second round, so a single Yes carries it through.
    CheckoutForm().state().OptPosNoPrinting = true;
    msg->clear();
    msg->answer(Msg::Answer::Yes);
    Cash::RzBitBtn3Click(CheckoutForm());
    // Had the first round's marks been lost, this would read 37 and 25 in five sales, not 7 and 7
    // in one.
    EXPECT_TRUE(msg->texts().value(0).endsWith(QStringLiteral("本次当班销售总额为：7元,收款总额:7元，单数：1单")));
    ASSERT_EQ(settlements().size(), 2);
    EXPECT_EQ(settlements()[1].value("收费次数").toInt(), 1);
    EXPECT_DOUBLE_EQ(settlements()[1].value("总额").toDouble(), 7);
}

TEST_F(ShiftTest, TheTemplateSlipShowsTheSettledSalesOfTheShift) {
    CheckoutForm().state().OptDefaultPrinter = true;
    CheckoutForm().state().SettlementSlipTemplate = QStringLiteral("结算小票.fr3");
    // The file name has to match SettlementSlipTemplate, and the till looks for it in the 其他格式
    // folder of the test's data.
    folder->write("data/其他格式/结算小票.fr3", R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="结算" dataset="SalesMainDB">
  <page width="80" height="200" margin="2"/>
  <band type="title" height="6"><text left="0" top="0" width="76" height="5">上班：[上班时间] 下班：[下班时间]</text></band>
  <band type="data" height="5"><text left="0" top="0" width="76" height="5">[SalesMainDB."单号"] [SalesMainDB."小计"]</text></band>
  <band type="summary" height="6"><text left="0" top="0" width="76" height="5">单数：[当班单数] 合计：[SUM(SalesMainDB."小计")]</text></band>
</report>)");
    QStringList texts;
    // Takes the place of the preview: the report is laid out and the texts of its first page are
    // kept for comparison.
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        d.prepare();
        texts = d.pageTexts(0);
    });
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    // The data band prints once per sale line, so A gives two rows, 18 and 4, but counts once in
    // the 4 sales. E is settled too and still absent, because it was not part of this shift.
    EXPECT_EQ(texts, (QStringList{"上班：2026-03-16 09:30:00 下班：2026-03-16 17:45:00", "A 18", "A 4", "B -9",
                                  "C 12", "D 5", "单数：4 合计：30"}));
    EXPECT_EQ(settled("A"), -1);
    EXPECT_EQ(CheckoutForm().state().Tag, 1);
}

TEST_F(ShiftTest, TheShippedSlipTemplateAddsUpTheShift) {
    // Reads the template from the source tree, so a change to the shipped file is tested as it
    // stands.
    QFile shipped(QStringLiteral(QT_TESTCASE_SOURCEDIR) +
                  QStringLiteral("/../data/其他格式/销售单-收银结算小票.fr3"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray xml = shipped.readAll();
    QString why;
    // Parsed on its own first, so that a broken template is reported with its reason and not as a
    // missing text further down.
    ASSERT_TRUE(Report::parseTemplate(xml, &why).has_value()) << why.toStdString();
    folder->write("data/其他格式/销售单-收银结算小票.fr3", xml);
    CheckoutForm().state().OptDefaultPrinter = true;
    CheckoutForm().state().SettlementSlipTemplate = QStringLiteral("销售单-收银结算小票.fr3");
    QStringList texts;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        d.prepare();
        texts = d.pageTexts(0);
    });
    msg->answer(Msg::Answer::Yes);
    msg->answer(Msg::Answer::Yes);
    CheckoutForm().runKey("Alt+X");
    EXPECT_TRUE(texts.contains(QStringLiteral("销售总额：30.00"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("当班单数：4")));
    EXPECT_TRUE(texts.contains(QStringLiteral("结 算 员：小王")));
}

// Clocking out closes the open shift only: an earlier shift keeps its own end, another cashier's
// open shift stays open.
TEST_F(ShiftTest, ClockingOutClosesOnlyThisCashiersOpenShift) {
    // This cashier's earlier shift already has an end; an update by cashier name alone would
    // overwrite it.
    db().exec("insert into 上班表(上班时间,下班时间,操作员) values('2026-03-15 08:00:00','2026-03-15 16:10:00','小王')");
    // An open shift of someone else; an update by empty end time alone would close it.
    db().exec("insert into 上班表(上班时间,操作员) values('2026-03-16 08:15:00','别人')");
    CheckoutForm().state().OptPosNoPrinting = true;
    msg->answer(Msg::Answer::Yes);
    Cash::RzBitBtn3Click(CheckoutForm());
    // Start times differ between the three rows, so one is enough to pick a shift.
    const auto end = [this](const char* start) {
        return db().scalar("select 下班时间 from 上班表 where 上班时间=:s", {{"s", start}});
    };
    EXPECT_EQ(end("2026-03-16 09:30:00").toString(), QStringLiteral("2026-03-16 17:45:00"));
    EXPECT_EQ(end("2026-03-15 08:00:00").toString(), QStringLiteral("2026-03-15 16:10:00"));
    EXPECT_TRUE(end("2026-03-16 08:15:00").isNull());
}
