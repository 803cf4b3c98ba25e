/*
 * Checks what the cash desk puts on paper and on the customer display, with ordinary files, PDF
 * output and a pseudo-terminal in place of the devices. The fixture logs a cashier in and points
 * LPT1 at a file in the test folder; tests then scan, sell and read that file back, or catch
 * template printing through a printer hook. Other tests call the receipt text, report variable and
 * shift count functions directly. Device paths and the hook outlive a single test's form, so the
 * teardown resets them.
 */
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QShortcut>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ptypair.h"
#include "cash_fixture.h"
#include "cashdesk/cashdevices.h"
#include "cashdesk/receipts.h"
#include "cashdesk/showprice.h"
#include "common/devices.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "platform/ui/report.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

// Apples cost 9 and bananas 4, so one of each makes 13; the amounts expected below rest on these
// prices.
class ReceiptsTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        product("1001", "苹果", "6901001", 9);
        product("1002", "香蕉", "6901002", 4);
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        lpt = folder->file("lpt1");
        // Creates the file empty. It has to exist beforehand, since printing to a missing path is
        // an error and does not create one.
        QFile(lpt).open(QIODevice::WriteOnly);
        Devices::setDevicePath("LPT1", lpt);
        CheckoutForm().state().ReceiptPrinterPort = "LPT1";
    }
    void TearDown() override {
        Devices::resetDevicePaths();
        // The hook set in the template test refers to that test's local variables, so it must not
        // survive the test.
        Report::setPrinterHookForTests(nullptr);
        CashTest::TearDown();
    }
    void product(const char* code, const char* name, const char* barcode, double price) {
        // Retail, wholesale and member price are equal, so the expected totals do not depend on
        // which of them applies.
        Shop::product(db(), {.code = code, .name = name, .unit = "个", .cost = 1, .retail = price, .wholesale = price,
                             .member = price},
                      {{.colour = {}, .size = {}, .barcode = barcode, .batch = {}, .warehouse = "总店", .qty = 10, .cost = {}}});
    }
    void scan(const char* barcode) {
        CheckoutForm().RzButtonEdit2->setText(barcode);
        CheckoutForm().SpeedButton2Click();
    }
    // Sells what is in the cart, paid 20, with the receipt printed.
    QString sell() {
        // Read before the sale, because the form moves on to another number afterwards.
        const QString number = CheckoutForm().RzEdit1->text();
        CheckoutForm().state().OptAutoPrint = true;
        CheckoutForm().SpeedButton1Click();
        // Typed after the payment window has been opened, then jisuanprice works out the change
        // from it before the button commits the sale.
        Cash::PriceForm().kehuEdit1->setText("20");
        Cash::PriceForm().jisuanprice();
        Cash::PriceForm().RzBitBtn2Click();
        return number;
    }
    QString printed() const {
        QFile f(lpt);
        f.open(QIODevice::ReadOnly);
        // Leaves out the first four bytes of the output and decodes the rest from GBK. The file is
        // opened without text mode, so the \r\n line ends stay as printed.
        return Gbk::decode(f.readAll().mid(4));
    }
    // Fires the shortcut's signal directly, so neither focus nor a visible window is needed. The
    // key must be spelt as in keyMap: an unknown one gives no shortcut to fire.
    void press(const char* key) { CheckoutForm().keyMap.value(key)->activated(); }
    QString lpt;
};

}  // namespace

TEST_F(ReceiptsTest, ASalePrintsItsReceiptAndF10PrintsItAgain) {
    scan("6901001");
    scan("6901002");
    const QString number = sell();
    ASSERT_TRUE(db().exists("select 1 from 销售记录表 where 单号=:n and 有效<>0", {{"n", number}}));
    const QString first = printed();
    EXPECT_TRUE(first.contains("单号：" + number)) << first.toStdString();
    // 9 + 4 = 13, and 20 - 13 leaves 7 in change.
    EXPECT_TRUE(first.contains("客户支付：20 元\r\n应找总额：7 元\r\n"));
    EXPECT_LT(first.indexOf("苹果"), first.indexOf("香蕉"));

    // Emptied so that whatever is read next comes from the reprint alone.
    QFile(lpt).open(QIODevice::WriteOnly | QIODevice::Truncate);
    press("F10");
    const QString again = printed();
    EXPECT_TRUE(again.contains("单号：" + number)) << again.toStdString();
    EXPECT_TRUE(again.contains("客户支付：20 元\r\n应找总额：7 元\r\n"));
    EXPECT_GT(again.indexOf("苹果"), again.indexOf("香蕉"));  // newest line first
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0);
    EXPECT_NE(CheckoutForm().RzEdit1->text(), number);
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='收银台,打印上单'"));
    // One reservation waits for the next sale, none is left behind.
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表 where 运费 is null").toInt(), 1);
}

// Alt+P refuses the preview but still fills in the payment fields, which is why they are checked
// after the message.
TEST_F(ReceiptsTest, NoEarlierSaleAndNoPreviewForThePlainReceipt) {
    press("F10");
    EXPECT_TRUE(msg->saw("没有上一单数据。"));
    scan("6901001");
    press("Alt+P");
    EXPECT_TRUE(msg->saw("此打印方式无法打印预览，只能直接打印。"));
    // Nothing paid yet: the preview takes the whole total as paid.
    EXPECT_EQ(Cash::PriceForm().kehuEdit1->text(), "9");
    EXPECT_EQ(Cash::PriceForm().FlatEdit27->text(), "0");
}

// A printer that is not there keeps the sale, is told to the cashier in a box (the customer waits
// for the slip), and never turns into a file where the device should be.
TEST_F(ReceiptsTest, APrinterThatCannotOpenDoesNotStopTheSaleAndIsShown) {
    // The first path lacks its folder, so opening it fails anyway. The second lies in an existing
    // folder, where a plain open for writing would create the file. The second round also shows
    // that the desk can sell on after a failed print.
    for (const char* missing : {"no/such/lp", "lp1"}) {
        const QString path = folder->file(QString::fromUtf8(missing));
        Devices::setDevicePath("LPT1", path);
        scan("6901001");
        // Drops the boxes of the scan and the previous round, so lastText can only come from this
        // sale.
        msg->clear();
        const QString number = sell();
        EXPECT_TRUE(db().exists("select 1 from 销售记录表 where 单号=:n and 有效<>0", {{"n", number}})) << missing;
        EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作 like '收银台,打印小票出错，错误号：1%'")) << missing;
        EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("打印小票出错，错误号：1"))) << msg->lastText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << missing;
        EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 0) << missing;
    }
}

// The detail line is indented 5 spaces while the 规格 text is at most 7 bytes long, 2 beyond.
TEST(ReceiptText, TheDetailIndentTurnsAfterSevenBytes) {
    // Lengths count in GBK, where a Chinese character takes 2 bytes: 50克/袋 is 2 + 2 + 1 + 2 = 7
    // and keeps 5 spaces, while 大号红色 has only four characters but 8 bytes and gets 2.
    const struct {
        const char* spec;
        int indent;
    } cases[] = {{"S", 5}, {"1234567", 5}, {"50克/袋", 5}, {"12345678", 2}, {"大号红色", 2}};
    for (const auto& c : cases) {
        CashDevices::Receipt r;
        r.lines << CashDevices::ReceiptLine{QStringLiteral("苹果"), QString::fromUtf8(c.spec), QStringLiteral("个"), 2, 4.5, 9};
        const QByteArray text = CashDevices::receiptText(r);
        const QByteArray name = Gbk::encode(QStringLiteral("苹果")) + "\r\n";
        const int at = text.indexOf(name);
        ASSERT_GE(at, 0) << c.spec;
        // The detail is the line right after the name: from the end of the name's \r\n up to the
        // next one.
        const QByteArray detail = text.mid(at + name.size(), text.indexOf("\r\n", at + name.size()) - at - name.size());
        // Together with the next check this fixes the exact width: that many spaces, then
        // something else.
        EXPECT_EQ(detail.left(c.indent), QByteArray(c.indent, ' ')) << c.spec;
        EXPECT_NE(detail.at(c.indent), ' ') << c.spec << " [" << detail.toStdString() << "]";
    }
}

TEST_F(ReceiptsTest, TemplateReceiptGoesToTheDefaultPrinterAndTheSecondOne) {
    QStringList printers;
    // Turns each print job into a PDF in the test folder. The name is recorded first, so the files
    // count from copy1.pdf and the second copy does not overwrite the first. An empty name stands
    // for the default printer.
    Report::setPrinterHookForTests([&](QPrinter& p, const QString& name) {
        printers << name;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(folder->file(QStringLiteral("copy%1.pdf").arg(printers.size())));
    });
    Cash::Tform1& m = CheckoutForm();
    m.state().OptDefaultPrinter = true;
    m.state().OptAskPrinter = true;
    m.state().DuplicateReceiptPrinter = "二号机";
    scan("6901001");
    press("Ctrl+Return");
    // Asking for a printer is switched on too, but a named second printer takes precedence: both
    // copies go out without a dialog.
    EXPECT_EQ(printers, (QStringList{QString(), "二号机"}));
    for (const auto& s : msg->shown()) EXPECT_NE(s.kind, "printer");  // no dialog with a second printer

    printers.clear();
    m.state().DuplicateReceiptPrinter.clear();
    // With no second printer the dialog does appear; the prepared answer is the only printer used.
    msg->answerPrinter("前台");
    press("Ctrl+Return");
    EXPECT_EQ(printers, QStringList{"前台"});
}

// Points: 90 × 0.5 gives 45 for this sale, and the 50 already held make 95. An empty text and an
// invalid QVariant are different results: 公司备注 is known but blank, while an unknown name has no
// value at all.
TEST_F(ReceiptsTest, ReportVariables) {
    Cash::ReceiptValues v;
    v.total = "90";
    v.paid = "100";
    v.change = "10";
    v.discountAmount = "10";
    v.balance = "0";
    v.points = "50";
    v.pointsRate = 0.5;
    v.address = "北京路1号";
    v.customerType = "会员";
    v.quantitySum = 3;
    v.subtotalSum = 100;
    v.originalSubtotalSum = 110;
    const struct {
        const char* name;
        QVariant want;
    } cases[] = {
        {"本次总额", "90"},       {"应收金额", "90"},   {"发运方式", " "},    {"应找金额", "10"},
        {"找零", "10"},           {"已付金额", "100"},  {"累计积分", "95"},   {"本次积分", "45"},
        {"客户类型", "会员"},     {"客户地址", "北京路1号"}, {"件数", "3"},    {"剩余余额", "0"},
        {"欠款总额", "-10"},      {"优惠", "-10"},      {"欠款余额", "-10"},  {"大写金额", MaxtoMin(90)},
        {"运费", "0"},            {"公司备注", ""},     {"当班单数", QVariant()}, {"不认识", QVariant()},
    };
    for (const auto& c : cases) EXPECT_EQ(Cash::receiptValue(v, c.name), c.want) << c.name;

    // Prepaid money: no change is printed, the payment reads "有预存".
    v.balance = "200";
    const struct {
        const char* name;
        QVariant want;
    } prepaid[] = {{"应找金额", ""}, {"找零", ""}, {"已付金额", "有预存"}, {"往来余额", "有预存"},
                   {"欠款余额", "有预存"}, {"剩余余额", "100"}, {"余额", "200"}};
    for (const auto& c : prepaid) EXPECT_EQ(Cash::receiptValue(v, c.name), c.want) << c.name;
}

TEST_F(ReceiptsTest, ShiftCountAndSpendingComeFromTheDatabase) {
    // The login clocked the cashier in; a sale since then counts, another cashier's does not.
    scan("6901001");
    sell();
    // Valid and timed now, so the cashier's name is what keeps this row out of the count.
    db().exec("insert into 销售记录表(单号,操作员,有效,时间) values('X9','别人',-1,:t)", {{"t", Clock::nowText()}});
    const auto count = Cash::shiftSales(db(), "小王");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(*count, 1);
    // No value, rather than 0, for someone without a shift: the caller can tell "not clocked in"
    // from "nothing sold yet".
    EXPECT_FALSE(Cash::shiftSales(db(), "没上班的人").has_value());
    // The 9 owed for the apple, not the 20 handed over.
    EXPECT_EQ(Cash::accumulatedSpending(db(), "0"), 9);
}

TEST_F(ReceiptsTest, TheDisplayShowsEachLinesPriceThenTheTotal) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Devices::setDevicePath("COM2", pty.path);
    CheckoutForm().state().HasDisplay = true;
    CheckoutForm().state().DisplayPort = "COM2";
    scan("6901001");
    scan("6901002");
    sell();
    // Each message is ESC, QA, the amount and a carriage return. The total of 13 comes twice, and
    // the second time depends on sell() having switched receipt printing on.
    const QByteArray want = QByteArray("\x1BQA9\r\x1BQA4\r\x1BQA13\r\x1BQA13\r");  // lines, commit, receipt
    EXPECT_EQ(pty.read(want.size()), want);
    // Closes the port before COM2 is pointed elsewhere, so the next scan has to open the new path.
    Devices::closeDisplay();

    // A display that is not there never stops a line; the serial component's words are shown once.
    Devices::setDevicePath("COM2", folder->file("no/such/tty"));
    msg->clear();
    scan("6901001");
    scan("6901002");
    EXPECT_EQ(CheckoutForm().MemTableEh1->count(), 2);
    // Two scans but a single box: the failure must not interrupt the cashier at each line.
    EXPECT_EQ(msg->texts(), QStringList{"打开串口出错\n此串口不存在或被占用"});
    // The log holds one entry as well, with the message's line break turned into a space.
    EXPECT_EQ(db().column("select 操作 from 日志表 where 操作 like '收银台,顾客显示屏%'"),
              QVariantList{"收银台,顾客显示屏COM2：打开串口出错 此串口不存在或被占用"});
}
