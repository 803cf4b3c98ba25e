/*
 * Checks what the cash desk sends to its receipt printer, cash drawer and customer display, byte
 * by byte. The fixture maps port names such as LPT1 to plain files in the test folder, puts a
 * script in place of the raw print program, and a pseudo terminal serves as the serial port. Tests
 * call the cash desk's own functions or keys and then read back what arrived. A path has to be set
 * before the call that uses it. The failure tests look at the result, the reason text, the log
 * table and whether a file was created by mistake.
 */
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QShortcut>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "cash_fixture.h"
#include "ptypair.h"
#include "cashdesk/cashdevices.h"
#include "cashdesk/receipts.h"
#include "cashdesk/shiftend.h"
#include "cashdesk/showprice.h"
#include "common/devices.h"

namespace {

// Gives a marker instead of empty bytes when the file cannot be opened, so a device that received
// nothing is not confused with one that is absent.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}


class CashDevicesTest : public CashTest {
protected:
    // Paths and print program are set through static calls and would carry over into the next
    // test, so they are reset here before the base class takes down its own part.
    void TearDown() override {
        Devices::closeDisplay();
        Devices::resetDevicePaths();
        Devices::setRawPrintProgram({});
        CashTest::TearDown();
    }
    // Creates the file before mapping the name to it, because a write to a device path that does
    // not exist is refused. WriteOnly also truncates, so a second call for the same name starts
    // again from zero bytes.
    QString port(const QString& name) {
        const QString path = folder->file(QStringLiteral("dev_") + name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        Devices::setDevicePath(name, path);
        return path;
    }
    // The script saves its arguments in the file args and its standard input in the file job. Both
    // are written with >, so they hold the latest job alone. TearDown does not touch PRINTER; a
    // test that calls this unsets it at its end.
    void fakeLp() {
        const QString script = folder->file(QStringLiteral("lp.sh"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // Both paths go into one arg() call, which fills %1 and %2 together. Chained calls could
        // replace a "%2" that happened to be part of the first path.
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\ncat > '%2'\n")
                    .arg(folder->file(QStringLiteral("args")), folder->file(QStringLiteral("job")))
                    .toUtf8());
        // Closing flushes the script and gives up the write handle; Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Devices::setRawPrintProgram(script);
        qputenv("PRINTER", "receipts");
    }
};

}  // namespace

// The byte arrays state their length because a zero byte would otherwise end them: 1B 70 00 3C FF
// would shrink to two bytes. Numbers are decimal in the command and hexadecimal in the result, so
// #50 gives 32 and CHR(48) gives 30, the character 0 and not a zero byte.
TEST_F(CashDevicesTest, DrawerTableOfTheCashDesk) {
    const struct {
        const char* command;
        QByteArray bytes;
    } cases[] = {
        {"CHR(27)+'p'+CHR(7)", QByteArray("\x1B\x70\x07", 3)},
        {"CHR(2)+CHR(77)", QByteArray("\x02\x4D", 2)},
        {"CHR(27)+'p'+CHR(0)+CHR(60)+CHR(255)", QByteArray("\x1B\x70\x00\x3C\xFF", 5)},
        {"CHR(27)+'p'+CHR(0)+CHR(80)+CHR(255)", QByteArray("\x1B\x70\x00\x50\xFF", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(17)+CHR(8)", QByteArray("\x1B\x70\x00\x11\x08", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(128)+CHR(128)", QByteArray("\x1B\x70\x00\x80\x80", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(20)+CHR(80)", QByteArray("\x1B\x70\x00\x14\x50", 5)},
        {"CHR(27)+CHR(112)+CHR(1)+CHR(20)+CHR(80)", QByteArray("\x1B\x70\x01\x14\x50", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(100)+CHR(100)", QByteArray("\x1B\x70\x00\x64\x64", 5)},
        {"#27+#112+#0+#50+#200", QByteArray("\x1B\x70\x00\x32\xC8", 5)},
        {"CHR(27)+'p'+CHR(48)+CHR(25)+CHR(250)", QByteArray("\x1B\x70\x30\x19\xFA", 5)},
        // Known to the back office only: the cash desk sends nothing for it.
        {"CHR(27)+CHR(0)+CHR(112)+CHR(128)+CHR(128)", QByteArray()},
        {"", QByteArray()},
    };
    for (const auto& c : cases) {
        // Empties the file again for each command, so bytes left by the previous one cannot be
        // counted in.
        const QString path = port(QStringLiteral("LPT1"));
        QString why;
        // True is expected for the empty and the unknown command as well: having nothing to send
        // is not a failure.
        EXPECT_TRUE(CashDevices::openMoneyBox(QStringLiteral("LPT1"), QString::fromUtf8(c.command), &why)) << c.command;
        EXPECT_EQ(readFile(path).toHex(' '), c.bytes.toHex(' ')) << c.command;
    }
}

TEST_F(CashDevicesTest, DrawerOnUsbSendsTheBytesAsARawJob) {
    fakeLp();
    ASSERT_TRUE(CashDevices::openMoneyBox(QStringLiteral("USB"), QStringLiteral("CHR(2)+CHR(77)")));
    EXPECT_EQ(readFile(folder->file(QStringLiteral("job"))), QByteArray("\x02\x4D", 2));
    // Only the start of the arguments is compared; what follows "raw" is left open.
    EXPECT_TRUE(readFile(folder->file(QStringLiteral("args"))).startsWith("-d receipts -o raw"));
    qunsetenv("PRINTER");
}

TEST_F(CashDevicesTest, BreakLogsTheDrawerOnlyWhenItWasReached) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& m = Cash::CheckoutForm();
    m.state().DrawerCommand = QStringLiteral("CHR(2)+CHR(77)");
    m.state().ReceiptPrinterPort = QStringLiteral("LPT1");
    const QString path = port(QStringLiteral("LPT1"));
    // Emits the shortcut's signal directly, so the test depends on neither focus nor a key event.
    m.keyMap.value(QStringLiteral("Pause"))->activated();
    EXPECT_EQ(readFile(path), QByteArray("\x02\x4D", 2));
    const QString logged = db().scalar("select 操作 from 日志表 order by 编号 desc limit 1").toString();
    EXPECT_EQ(logged, QStringLiteral("开钱箱,小王,单号:") + m.RzEdit1->text());

    // The parent folder does not exist, so this port cannot be opened.
    Devices::setDevicePath(QStringLiteral("LPT1"), folder->file(QStringLiteral("no/such/lp")));
    m.keyMap.value(QStringLiteral("Pause"))->activated();
    const QString failed = db().scalar("select 操作 from 日志表 order by 编号 desc limit 1").toString();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("钱箱没有打开,小王"))) << failed.toStdString();
    EXPECT_TRUE(m.statusBar()->currentMessage().startsWith(QStringLiteral("钱箱没有打开")));
    // The failure is told in the status bar and the log, not in a message box. isEmpty() comes
    // first because last() must not be called on an empty list.
    EXPECT_TRUE(msg->texts().isEmpty() || !msg->texts().last().contains(QStringLiteral("钱箱")));
}

TEST_F(CashDevicesTest, DisplayFrameArrivesOnTheSerialPort) {
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    Devices::setDevicePath(QStringLiteral("COM2"), pty.path);
    QString why;
    ASSERT_TRUE(CashDevices::showMoney(QStringLiteral("COM2"), 12.5, &why)) << why.toStdString();
    // ESC Q A, then "12.5" as ASCII 31 32 2e 35, then a carriage return: eight bytes, hence
    // read(8).
    EXPECT_EQ(pty.read(8).toHex(' '), QByteArray("1b 51 41 31 32 2e 35 0d"));
    // LPT1 is never a display at the cash desk.
    EXPECT_FALSE(CashDevices::showMoney(QStringLiteral("LPT1"), 1, &why));
}

TEST_F(CashDevicesTest, ReceiptBytesFollowTheLayout) {
    CashDevices::Receipt r;
    r.header = QStringLiteral("欢迎光临");
    r.number = QStringLiteral("XS-001");
    r.lines = {{QStringLiteral("可口可乐"), QStringLiteral("500ml"), QStringLiteral("瓶"), 2, 3.5, 7},
               {QStringLiteral("长规格商品"), QStringLiteral("大号加长款"), QStringLiteral("件"), 1, 12.25, 12.25}};
    r.paid = QStringLiteral("20");
    r.change = QStringLiteral("0.75");
    r.printedAt = QStringLiteral("2026-12-17 10:00:00");
    r.footer = QStringLiteral("谢谢惠顾");
    const QString path = port(QStringLiteral("LPT2"));
    int step = 0;
    ASSERT_TRUE(CashDevices::printReceipt(QStringLiteral("LPT2"), r, &step));
    const QByteArray got = readFile(path);
    // Widths on the receipt count GBK bytes, two for a Chinese character, so the expected text is
    // encoded the same way before comparing.
    const auto g = [](const char* s) { return Gbk::encode(QString::fromUtf8(s)); };
    QByteArray want("\x1B\x40\x1C\x26", 4);
    want += g("欢迎光临\r\n单号：XS-001\r\n-------------------------------\r\n");
    want += g("品名      规格 单位 数量 单价 小计\r\n");
    // "500ml" is 5 bytes: 5 spaces, padded to 8; "瓶" is 2 bytes, padded to 3.
    want += g("可口可乐\r\n     500ml    瓶  2  3.5   7\r\n");
    // "大号加长款" is 10 bytes: 2 spaces, nothing cut.
    want += g("长规格商品\r\n  大号加长款 件  1  12.25 12.25\r\n");
    want += g("-------------------------------\r\n客户支付：20 元\r\n应找总额：0.75 元\r\n");
    want += g("打印时间：2026-12-17 10:00:00\r\n谢谢惠顾\r\n  \r\n  \r\n  \r\n  \r\n");
    EXPECT_EQ(got.toHex(' '), want.toHex(' '));

    // The printer's bytes read as text once through iconv.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    if (iconv.waitForStarted()) {
        // Skips the four printer control bytes, which are not text. The channel must then be
        // closed, because iconv reads until its input ends and would otherwise keep
        // waitForFinished() waiting.
        iconv.write(got.mid(4));
        iconv.closeWriteChannel();
        iconv.waitForFinished();
        EXPECT_TRUE(QString::fromUtf8(iconv.readAllStandardOutput()).contains(QStringLiteral("  大号加长款 件  1  12.25 12.25")));
    }
}

// The step tells how far printing got; 1 stands for a port that could not be opened.
TEST_F(CashDevicesTest, ReceiptOnAPortThatCannotOpenIsStepOne) {
    Devices::setDevicePath(QStringLiteral("LPT3"), folder->file(QStringLiteral("no/such/lp")));
    int step = 0;
    EXPECT_FALSE(CashDevices::printReceipt(QStringLiteral("LPT3"), {}, &step));
    EXPECT_EQ(step, 1);
    EXPECT_FALSE(CashDevices::printReceipt(QStringLiteral("/etc/passwd"), {}, &step));  // never a typed path
    EXPECT_EQ(step, 1);
}

TEST_F(CashDevicesTest, UsbReceiptAndHomeGoToTheDefaultPrinterAsRawJobs) {
    fakeLp();
    CashDevices::Receipt r;
    r.number = QStringLiteral("XS-9");
    ASSERT_TRUE(CashDevices::printReceipt(QStringLiteral("USB"), r));
    const QByteArray job = readFile(folder->file(QStringLiteral("job")));
    EXPECT_TRUE(job.startsWith(QByteArray("\x1B\x40\x1C\x26", 4)));
    EXPECT_TRUE(job.contains(Gbk::encode(QStringLiteral("单号：XS-9\r\n"))));

    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& m = Cash::CheckoutForm();
    m.state().DrawerCommand = QStringLiteral("CHR(27)+'p'+CHR(7)");
    m.keyMap.value(QStringLiteral("Home"))->activated();
    // The script overwrote the receipt job, so an exact comparison shows that the drawer bytes
    // travel as a job of their own.
    EXPECT_EQ(readFile(folder->file(QStringLiteral("job"))), QByteArray("\x1B\x70\x07", 3));
    EXPECT_EQ(db().scalar("select 操作 from 日志表 order by 编号 desc limit 1").toString(),
              QStringLiteral("开钱箱,小王,单号:") + m.RzEdit1->text());
    qunsetenv("PRINTER");
}

// A device that is not there is a failure, and the bytes never land in a new file in its place.
TEST_F(CashDevicesTest, AMissingDeviceFailsAndIsNeverCreated) {
    const QString path = folder->file(QStringLiteral("lp1"));
    Devices::setDevicePath(QStringLiteral("LPT2"), path);
    // Wraps three writers with different parameters in one signature, so they go through the same
    // checks.
    const struct {
        const char* what;
        std::function<bool(QString*)> write;
    } cases[] = {
        {"drawer", [](QString* why) { return CashDevices::openMoneyBox("LPT2", "CHR(27)+'p'+CHR(7)", why); }},
        {"receipt",
         [](QString* why) {
             int step = 0;
             const bool ok = CashDevices::printReceipt("LPT2", CashDevices::Receipt{}, &step, why);
             EXPECT_EQ(step, 1);
             return ok;
         }},
        {"shift slip", [](QString* why) { return ShiftEnd::printTicket("LPT2", "slip", why); }},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(c.write(&why)) << c.what;
        // Checked after each writer, since a file created by one would make the path exist for the
        // next and hide its failure.
        EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
        EXPECT_TRUE(why.contains(QStringLiteral("不存在"))) << c.what << why.toStdString();
    }
    // The drawer key logs that the drawer did not open.
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& m = Cash::CheckoutForm();
    m.state().ReceiptPrinterPort = QStringLiteral("LPT2");
    m.state().DrawerCommand = QStringLiteral("CHR(27)+'p'+CHR(7)");
    Cash::RzBitBtn12Click(m);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作 like '钱箱没有打开,小王%'"));
    EXPECT_FALSE(db().exists("select 1 from 日志表 where 操作 like '开钱箱%'"));
}
