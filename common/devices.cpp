/*
 * Drives a till's cash drawer, raw printing and customer display on Linux. Port names such as COM1
 * or LPT1 become device files in devicePath(), where an override wins. Drawer commands are looked
 * up as bytes and written to the device, or for USB handed to the print program as a raw job; the
 * display is a serial port. The overrides, the print program and the open display port are shared
 * statics without locking. Functions that can fail return false and fill an optional error text,
 * which the two global functions at the end pass to Msg.
 */
#include "common/devices.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "platform/msg.h"

namespace Devices {
namespace {

QHash<QString, QString>& overrides() {
    static QHash<QString, QString> h;
    return h;
}

QString& rawPrintProgram() {
    static QString p = QStringLiteral("lp");
    return p;
}

// Stays open after showMoney() returns, until the next call replaces it or closeDisplay() drops
// it.
std::unique_ptr<QSerialPort>& displayPort() {
    static std::unique_ptr<QSerialPort> p;
    return p;
}

struct DrawerCommand {
    const char* text;
    QByteArray bytes;
};

// The lengths are given explicitly because some sequences contain a zero byte: without the 5,
// "\x1B\x70\x00\x3C\xFF" would end after two bytes. The text is the lookup key and must match the
// stored setting exactly.
const QList<DrawerCommand>& commandTable() {
    static const QList<DrawerCommand> t = {
        {"CHR(27)+'p'+CHR(7)", QByteArray("\x1B\x70\x07", 3)},
        {"CHR(2)+CHR(77)", QByteArray("\x02\x4D", 2)},
        {"CHR(27)+'p'+CHR(0)+CHR(60)+CHR(255)", QByteArray("\x1B\x70\x00\x3C\xFF", 5)},
        {"CHR(27)+'p'+CHR(0)+CHR(80)+CHR(255)", QByteArray("\x1B\x70\x00\x50\xFF", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(17)+CHR(8)", QByteArray("\x1B\x70\x00\x11\x08", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(128)+CHR(128)", QByteArray("\x1B\x70\x00\x80\x80", 5)},
        {"CHR(27)+CHR(0)+CHR(112)+CHR(128)+CHR(128)", QByteArray("\x1B\x00\x70\x80\x80", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(20)+CHR(80)", QByteArray("\x1B\x70\x00\x14\x50", 5)},
        {"CHR(27)+CHR(112)+CHR(1)+CHR(20)+CHR(80)", QByteArray("\x1B\x70\x01\x14\x50", 5)},
        {"CHR(27)+CHR(112)+CHR(0)+CHR(100)+CHR(100)", QByteArray("\x1B\x70\x00\x64\x64", 5)},
        {"#27+#112+#0+#50+#200", QByteArray("\x1B\x70\x00\x32\xC8", 5)},
        {"CHR(27)+'p'+CHR(48)+CHR(25)+CHR(250)", QByteArray("\x1B\x70\x30\x19\xFA", 5)},
        // Offered by the settings window without a byte sequence: the port is opened and closed.
        {"#27+#112+#0+#60+#255", {}},
        {"#27+#112+#0+#1+#20+#80", {}},
        {"#27+#112+#0+#0+#100+#100", {}},
        {"#27+#112+#0+#128+#128", {}},
    };
    return t;
}

}  // namespace

QStringList receiptPorts() {
    return {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
            QStringLiteral("LPT3"), QStringLiteral("LPT4"), QStringLiteral("USB")};
}

QStringList displayPorts() {
    return {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
}

QStringList drawerCommands() {
    QStringList l;
    // A text without a byte sequence would open nothing: it is not offered.
    for (const auto& c : commandTable())
        if (!c.bytes.isEmpty()) l << QString::fromLatin1(c.text);
    return l;
}

// An unknown text and one listed without a sequence both give an empty array, which openMoneyBox()
// treats as nothing to send, not as an error.
QByteArray drawerBytes(const QString& commandText) {
    for (const auto& c : commandTable())
        if (commandText == QLatin1String(c.text)) return c.bytes;
    return {};
}

QString devicePath(const QString& port) {
    // Overrides are looked up before the name is checked, so they may also serve names the pattern
    // below rejects.
    const auto it = overrides().constFind(port);
    if (it != overrides().constEnd()) return *it;
    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([1-9])$"));
    const auto m = re.match(port);
    if (!m.hasMatch()) return {};
    // Port names count from 1 and device files from 0: COM1 becomes /dev/ttyS0 and LPT2 becomes
    // /dev/lp1. COM10 does not match the pattern and gives an empty path.
    const int n = m.captured(2).toInt() - 1;
    if (m.captured(1) == QLatin1String("COM")) return QStringLiteral("/dev/ttyS%1").arg(n);
    // A printer on USB appears under /dev/usb when there is no parallel port of that number.
    const QString parallel = QStringLiteral("/dev/lp%1").arg(n);
    const QString usb = QStringLiteral("/dev/usb/lp%1").arg(n);
    // When neither file exists the parallel path is returned, and it is the one named in the error
    // from openPort().
    return !QFile::exists(parallel) && QFile::exists(usb) ? usb : parallel;
}

bool openPort(QFile& file, QString* error) {
    // ExistingOnly keeps a missing device from being created as an ordinary file, which would
    // swallow the bytes and look like success. Unbuffered makes write() report the device's own
    // failure instead of leaving it to a later flush.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly)) return true;
    if (error)
        *error = QFile::exists(file.fileName()) ? QStringLiteral("设备 %1 无法打开（没有权限或正被占用）").arg(file.fileName())
                                                : QStringLiteral("设备 %1 不存在").arg(file.fileName());
    return false;
}

QString writeError(const QFile& file) {
    return QStringLiteral("设备 %1 写入失败（打印机没有准备好或已断开）").arg(file.fileName());
}

void setDevicePath(const QString& port, const QString& path) {
    if (path.isEmpty()) overrides().remove(port);
    else overrides().insert(port, path);
}

void resetDevicePaths() { overrides().clear(); }

// An empty name restores lp. A name with a slash is run as a path, while a plain one is searched
// for in PATH.
void setRawPrintProgram(const QString& program) {
    rawPrintProgram() = program.isEmpty() ? QStringLiteral("lp") : program;
}

bool openMoneyBox(const QString& port, const QString& commandText, QString* error) {
    const QByteArray bytes = drawerBytes(commandText);
    // USB is handled before devicePath(), so an override for that name has no effect on the
    // drawer.
    if (port == QLatin1String("USB")) {
        // The drawer hangs on the printer: the command's bytes go as a raw job, so the printer pulses it.
        return bytes.isEmpty() || writeToPrinter(defaultPrinterName(), bytes, error);
    }
    const QString path = devicePath(port);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("端口“%1”无效。").arg(port);
        return false;
    }
    QFile f(path);
    QString why;
    if (!openPort(f, &why)) {
        if (error) *error = QStringLiteral("端口 %1 无法打开：%2").arg(port, why);
        return false;
    }
    // A short write counts as a failure. With no bytes, opening the port is all that happens, and
    // f closes it on leaving.
    if (!bytes.isEmpty() && f.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("端口 %1 写入失败：%2").arg(port, writeError(f));
        return false;
    }
    return true;
}

// "Till,driver,port" gives "Till"; an entry without a comma gives a null string.
QString printerNameFromDeviceEntry(const QString& entry) {
    const int comma = entry.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : entry.left(comma);
}

// "system default destination: till" gives "till". The reply that there is no default lacks the
// colon, so it does not match and gives a null string.
QString printerNameFromLpstat(const QString& output) {
    static const QRegularExpression re(QStringLiteral("system default destination:\\s*(\\S+)"));
    const auto m = re.match(output);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Takes the first of PRINTER and LPDEST that is not blank, and only then asks lpstat. An empty
// result means no default is known, and writeToPrinter() then leaves out -d.
QString defaultPrinterName() {
    const auto env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"PRINTER", "LPDEST"})
        if (const QString v = env.value(QString::fromLatin1(var)).trimmed(); !v.isEmpty()) return v;
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty()) return {};
    QProcess p;
    QProcessEnvironment e = env;
    // Forces the untranslated reply, the only wording printerNameFromLpstat() recognises.
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(e);
    p.start(lpstat, {QStringLiteral("-d")});
    if (!p.waitForFinished(5000)) {
        p.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        p.waitForFinished(1000);
        return {};
    }
    return printerNameFromLpstat(QString::fromLocal8Bit(p.readAllStandardOutput()));
}

bool writeToPrinter(const QString& printer, const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString program = rawPrintProgram().contains(QLatin1Char('/'))
                                ? rawPrintProgram()
                                : QStandardPaths::findExecutable(rawPrintProgram());
    if (program.isEmpty()) return fail(QStringLiteral("没有找到打印程序 %1").arg(rawPrintProgram()));
    QStringList args;
    if (!printer.isEmpty()) args << QStringLiteral("-d") << printer;
    // raw asks the spooler to pass the bytes on unfiltered; otherwise control sequences could be
    // treated as text to print.
    args << QStringLiteral("-o") << QStringLiteral("raw") << QStringLiteral("-t") << QStringLiteral("正在处理打印...");
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return fail(QStringLiteral("打印程序无法启动"));
    p.write(bytes);
    // Gives the program its end of input. Without it, lp would wait for more data until the time
    // limit below.
    p.closeWriteChannel();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        return fail(QStringLiteral("打印程序没有响应"));
    }
    // The exit status is checked first because the exit code means nothing after a crash. Success
    // says that the program took the job, not that the printer has finished it.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(QString::number(p.exitCode()));
    return true;
}

// LPT1 gets a fixed sequence without the amount. Elsewhere "12.50" makes 9 bytes: 3 of prefix, 5
// of text and a carriage return.
QByteArray displayBytes(const QString& port, const QString& amountText) {
    if (port == QLatin1String("LPT1")) return QByteArray("\x1B\x70\x00\x19\xFF", 5);
    return QByteArray("\x1B\x51\x41", 3) + amountText.toLatin1() + '\r';
}

bool showMoney(const QString& port, const QString& amountText, QString* error, int settleMs) {
    auto& sp = displayPort();
    // QSerialPort opens a device exclusively, so the previous port must be closed before the same
    // one can be opened again.
    if (sp) sp->close();
    const QString path = devicePath(port);
    if (path.isEmpty()) {
        if (error) *error = kSerialPortOpenError;
        return false;
    }
    sp = std::make_unique<QSerialPort>();
    sp->setPortName(path);
    if (!sp->open(QIODevice::ReadWrite)) {
        if (error) *error = kSerialPortOpenError;
        sp.reset();
        return false;
    }
    sp->setBaudRate(QSerialPort::Baud2400);
    sp->setDataBits(QSerialPort::Data8);
    sp->setParity(QSerialPort::NoParity);
    sp->setStopBits(QSerialPort::OneStop);
    sp->setFlowControl(QSerialPort::SoftwareControl);
    sp->setDataTerminalReady(true);
    // Setting this line by hand works because flow control is in software; QSerialPort refuses it
    // under hardware flow control.
    sp->setRequestToSend(true);
    // Blocks the calling thread; zero or less skips the pause.
    if (settleMs > 0) QThread::msleep(settleMs);
    sp->write(displayBytes(port, amountText));
    // write() only queues the bytes, and this wait sends them without needing an event loop. At
    // 2400 baud with 10 bits per byte on the line, 9 bytes take about 38 ms, far below the limit.
    sp->waitForBytesWritten(1000);
    return true;
}

void closeDisplay() { displayPort().reset(); }

}  // namespace Devices

// Turns the error text into a warning for the user, so callers need only the result.
bool P_WriteToPrinter(const QString& printer, const QByteArray& bytes) {
    QString why;
    if (Devices::writeToPrinter(printer, bytes, &why)) return true;
    Msg::warn(QStringLiteral("错误： ") + why);
    return false;
}

bool ShowMoney(const QString& port, const QString& amountText) {
    QString why;
    if (Devices::showMoney(port, amountText, &why)) return true;
    Msg::error(why);
    return false;
}
