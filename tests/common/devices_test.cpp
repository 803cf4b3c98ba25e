#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ptypair.h"
#include "common/devices.h"
#include "fixture.h"

namespace {

class DevicesTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so Devices has let go of the test's paths and script
    // while the folder object still exists. A setting left behind would carry into the next test
    // in the same process.
    void TearDown() override {
        Devices::closeDisplay();
        Devices::resetDevicePaths();
        Devices::setRawPrintProgram({});
    }
    // An absent file reads as "<missing>", so a test that expects no bytes passes only if the file
    // exists and is empty.
    QByteArray read(const QString& relative) const {
        QFile f(folder.file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A stand-in for `lp`: keeps its arguments and the job's bytes, and exits with the given code.
    void fakeLp(int exitCode = 0) {
        const QString script = folder.file(QStringLiteral("lp.sh"));
        // Both paths go in with a single arg call, so a "%2" inside the first path would not be
        // replaced by the second. The paths stand in single quotes in the script, so they may hold
        // spaces but no quote of that kind.
        folder.write(QStringLiteral("lp.sh"),
                     QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\ncat > '%2'\nexit %3\n")
                         .arg(folder.file(QStringLiteral("args")), folder.file(QStringLiteral("job")))
                         .arg(exitCode)
                         .toUtf8());
        // setPermissions replaces the whole set: execute lets the script be started by its path,
        // and the shell still needs read to run it.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Devices::setRawPrintProgram(script);
    }
    ProgramFolder folder;
    ScriptedMsg msg;
};

}  // namespace

TEST_F(DevicesTest, DrawerWritesTheCommandsBytesExactlyToThePort) {
    // The lengths are given because a QByteArray made from a bare literal stops at the first NUL:
    // 1B 70 00 32 C8 would shrink to two bytes. The numbers in a command are decimal, so #50 is
    // 0x32 and #200 is 0xC8.
    const struct {
        const char* command;
        QByteArray bytes;
    } cases[] = {
        {"CHR(27)+'p'+CHR(7)", QByteArray("\x1B\x70\x07", 3)},
        {"CHR(27)+CHR(0)+CHR(112)+CHR(128)+CHR(128)", QByteArray("\x1B\x00\x70\x80\x80", 5)},  // NUL kept
        {"#27+#112+#0+#50+#200", QByteArray("\x1B\x70\x00\x32\xC8", 5)},
        {"#27+#112+#0+#60+#255", QByteArray()},  // offered, but without bytes: nothing written
        {"不认识的指令", QByteArray()},
    };
    for (const auto& c : cases) {
        // The file must be there before the drawer opens it, and starting empty keeps one case's
        // bytes out of the next.
        folder.write(QStringLiteral("lpt1"), {});
        Devices::setDevicePath(QStringLiteral("LPT1"), folder.file(QStringLiteral("lpt1")));
        OpenMoneyBox(QStringLiteral("LPT1"), QString::fromUtf8(c.command));
        EXPECT_EQ(read(QStringLiteral("lpt1")), c.bytes) << c.command;
    }
    EXPECT_EQ(Devices::drawerCommands().size(), 12);  // the four without bytes are not offered
    EXPECT_FALSE(Devices::drawerCommands().contains(QStringLiteral("#27+#112+#0+#60+#255")));
    EXPECT_TRUE(msg.texts().isEmpty());  // the drawer is silent
}

// COM and LPT numbers count from one and the Linux devices from zero, hence COM2 is ttyS1 and LPT1
// is lp0. A full path, a relative path, a name without its number and an empty name all map to no
// device.
TEST_F(DevicesTest, OnlyTheOfferedPortNamesReachADevice) {
    EXPECT_EQ(Devices::devicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(Devices::devicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
    const QString typed = folder.file(QStringLiteral("typed"));
    for (const QString& port : {typed, QStringLiteral("../x"), QStringLiteral("COM"), QString()}) {
        EXPECT_TRUE(Devices::devicePath(port).isEmpty()) << port.toStdString();
        OpenMoneyBox(port, QStringLiteral("CHR(27)+'p'+CHR(7)"));
    }
    EXPECT_FALSE(QFileInfo::exists(typed));
    // A port that cannot be opened leaves the drawer shut without a word.
    Devices::setDevicePath(QStringLiteral("LPT2"), folder.file(QStringLiteral("no/such/dir/lpt2")));
    OpenMoneyBox(QStringLiteral("LPT2"), QStringLiteral("CHR(27)+'p'+CHR(7)"));
    EXPECT_TRUE(msg.texts().isEmpty());
}

TEST_F(DevicesTest, UsbDrawerSendsTheBytesAsOneRawJob) {
    fakeLp();
    // The USB port has no device path here; the job goes to the printer named in PRINTER, which
    // shows up after -d in the arguments.
    qputenv("PRINTER", "小票机");
    OpenMoneyBox(QStringLiteral("USB"), QStringLiteral("CHR(27)+'p'+CHR(7)"));
    qunsetenv("PRINTER");
    EXPECT_EQ(read(QStringLiteral("job")), QByteArray("\x1B\x70\x07", 3));
    // The script's echo joins the arguments with blanks and ends with a newline, which trimmed()
    // takes off.
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("args"))).trimmed(),
              QStringLiteral("-d 小票机 -o raw -t 正在处理打印..."));
}

// Two ways to fail: the program runs and exits with 3, which becomes the number in the message, or
// it cannot be started, where just the prefix is checked.
TEST_F(DevicesTest, RawJobFailureShowsTheReason) {
    fakeLp(3);
    EXPECT_FALSE(P_WriteToPrinter(QStringLiteral("POS58"), QByteArray("abc")));
    EXPECT_EQ(msg.lastText(), QStringLiteral("错误： 3"));
    Devices::setRawPrintProgram(folder.file(QStringLiteral("missing-lp")));
    EXPECT_FALSE(P_WriteToPrinter(QStringLiteral("POS58"), QByteArray("abc")));
    EXPECT_TRUE(msg.lastText().startsWith(QStringLiteral("错误： ")));
}

// The name is what stands before the first comma, or after the colon in lpstat's line. Without
// that separator the result is empty, not the whole text.
TEST_F(DevicesTest, DefaultPrinterNameFromTheEntries) {
    EXPECT_EQ(Devices::printerNameFromDeviceEntry(QStringLiteral("POS-58,winspool,Ne00:")), QStringLiteral("POS-58"));
    EXPECT_EQ(Devices::printerNameFromDeviceEntry(QStringLiteral("POS-58")), QString());
    EXPECT_EQ(Devices::printerNameFromLpstat(QStringLiteral("system default destination: POS58\n")),
              QStringLiteral("POS58"));
    EXPECT_EQ(Devices::printerNameFromLpstat(QStringLiteral("no system default destination\n")), QString());
}

TEST_F(DevicesTest, DisplayGetsEscQATheAmountAndCarriageReturn) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Devices::setDevicePath(QStringLiteral("COM2"), pty.path);
    QString why;
    ASSERT_TRUE(Devices::showMoney(QStringLiteral("COM2"), QStringLiteral("12.50"), &why, 0)) << why.toStdString();
    // Three lead bytes, five for "12.50" and the carriage return make the nine that are read.
    EXPECT_EQ(pty.read(9).toHex(' '), QByteArray("1b 51 41 31 32 2e 35 30 0d"));
    // The pseudo-terminal is local to this test and is gone before TearDown runs, so the display
    // is closed here first.
    Devices::closeDisplay();
    EXPECT_EQ(Devices::displayBytes(QStringLiteral("LPT1"), QStringLiteral("1")), QByteArray("\x1B\x70\x00\x19\xFF", 5));
}

// The serial component's own words, whether the device is missing or the name maps to none.
TEST_F(DevicesTest, DisplayThatCannotOpenSaysTheSerialComponentsText) {
    Devices::setDevicePath(QStringLiteral("COM3"), folder.file(QStringLiteral("no/such/tty")));
    for (const QString& port : {QStringLiteral("COM3"), QStringLiteral("COM9x")}) {
        // Dropping the earlier message lets the comparison below demand exactly one for each port.
        msg.clear();
        EXPECT_FALSE(ShowMoney(port, QStringLiteral("88888.88")));
        EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("打开串口出错\n此串口不存在或被占用")}) << port.toStdString();
    }
}

// A device that is not there is a failure; opening never creates a file in its place.
TEST_F(DevicesTest, AMissingDeviceIsAFailureAndNeverBecomesAFile) {
    const QString path = folder.file(QStringLiteral("lp1"));
    Devices::setDevicePath(QStringLiteral("LPT2"), path);
    QString why;
    EXPECT_FALSE(Devices::openMoneyBox(QStringLiteral("LPT2"), QStringLiteral("CHR(27)+'p'+CHR(7)"), &why));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(why.contains(QStringLiteral("不存在"))) << why.toStdString();
    // QFile creates a missing file when opened for writing, so openPort is also tried directly,
    // apart from the drawer call above.
    QFile file(path);
    EXPECT_FALSE(Devices::openPort(file, &why));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A pseudo-terminal that gets no bytes gives the test an empty answer in about two seconds.
TEST(PtyPair, ReadingBytesThatNeverComeEndsAtTheDeadline) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(pty.read(5).isEmpty());
    // The bound is well above the expected two seconds, so a slow machine does not fail the test.
    EXPECT_LT(t.elapsed(), 5000);
    // Three bytes arrive where five are asked for, so read runs to its limit and returns the
    // three.
    ASSERT_EQ(::write(pty.slave, "abc", 3), 3);
    EXPECT_EQ(pty.read(5, 300), QByteArray("abc"));  // what came by the deadline
}
