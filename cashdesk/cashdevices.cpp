/*
 * Turns a drawer command, an amount or a receipt into bytes and gets them to the device. A port
 * name is resolved to a path and opened in a local QFile, so the port closes on every return;
 * "USB" goes to the default printer as one job instead. The only thing kept here between calls is
 * the constant command table. Failures come back as false, with the reason in the caller's
 * optional error pointer.
 */
#include "cashdesk/cashdevices.h"

#include <QFile>

#include "cashdesk/cart.h"
#include "common/devices.h"
#include "platform/gbk.h"

namespace CashDevices {
namespace {

// The back office knows "CHR(27)+CHR(0)+CHR(112)+CHR(128)+CHR(128)" too; the cash desk does not.
const QStringList& cashCommands() {
    static const QStringList l = {
        QStringLiteral("CHR(27)+'p'+CHR(7)"),
        QStringLiteral("CHR(2)+CHR(77)"),
        QStringLiteral("CHR(27)+'p'+CHR(0)+CHR(60)+CHR(255)"),
        QStringLiteral("CHR(27)+'p'+CHR(0)+CHR(80)+CHR(255)"),
        QStringLiteral("CHR(27)+CHR(112)+CHR(0)+CHR(17)+CHR(8)"),
        QStringLiteral("CHR(27)+CHR(112)+CHR(0)+CHR(128)+CHR(128)"),
        QStringLiteral("CHR(27)+CHR(112)+CHR(0)+CHR(20)+CHR(80)"),
        QStringLiteral("CHR(27)+CHR(112)+CHR(1)+CHR(20)+CHR(80)"),
        QStringLiteral("CHR(27)+CHR(112)+CHR(0)+CHR(100)+CHR(100)"),
        QStringLiteral("#27+#112+#0+#50+#200"),
        QStringLiteral("CHR(27)+'p'+CHR(48)+CHR(25)+CHR(250)"),
    };
    return l;
}

// Left-aligned in at least `width` GBK bytes; a longer text is not cut.
QByteArray padded(const QString& text, int width) {
    // The width counts encoded bytes, not characters: a Chinese character is two bytes in GBK, so
    // "瓶" padded to 3 gets one blank.
    QByteArray b = Gbk::encode(text);
    if (b.size() < width) b.append(QByteArray(width - b.size(), ' '));
    return b;
}

}  // namespace

// The match is on the exact text, so a command written with other spacing gives no bytes, whatever
// the shared Devices::drawerBytes would make of it.
QByteArray drawerBytes(const QString& commandText) {
    return cashCommands().contains(commandText) ? Devices::drawerBytes(commandText) : QByteArray();
}

bool openMoneyBox(const QString& port, const QString& commandText, QString* error) {
    const QByteArray bytes = drawerBytes(commandText);
    if (port == QLatin1String("USB")) {
        // The printer pulses the drawer when it gets the command's bytes (never its text).
        if (bytes.isEmpty()) return true;
        return Devices::writeToPrinter(Devices::defaultPrinterName(), bytes, error);
    }
    // An empty path means the port name could not be resolved; stopping here lets the message name
    // the port as it was set.
    const QString path = Devices::devicePath(port);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("钱箱端口“%1”无效。").arg(port);
        return false;
    }
    QFile f(path);
    QString why;
    if (!Devices::openPort(f, &why)) {
        if (error) *error = QStringLiteral("钱箱端口 %1 无法打开：%2").arg(port, why);
        return false;
    }
    // Fewer bytes taken than asked, or -1, counts as a failure, since part of a command is no
    // drawer command.
    if (!bytes.isEmpty() && f.write(bytes) != bytes.size()) {
        if (error) *error = QStringLiteral("钱箱端口 %1 写入失败：%2").arg(port, Devices::writeError(f));
        return false;
    }
    return true;
}

bool showMoney(const QString& port, double amount, QString* error) {
    if (!Devices::displayPorts().contains(port)) {
        if (error) *error = Devices::kSerialPortOpenError;
        return false;
    }
    return Devices::showMoney(port, CartTable::plain(amount), error, 50);
}

QByteArray receiptStart() { return QByteArray("\x1B\x40\x1C\x26", 4); }

QByteArray receiptText(const Receipt& r) {
    const QByteArray crlf("\r\n");
    const QByteArray rule(31, '-');
    QByteArray out;
    const auto line = [&](const QByteArray& b) { out += b + crlf; };
    line(Gbk::encode(r.header));
    line(Gbk::encode(QStringLiteral("单号：") + r.number));
    line(rule);
    line(Gbk::encode(QStringLiteral("品名      规格 单位 数量 单价 小计")));
    for (const ReceiptLine& l : r.lines) {
        line(Gbk::encode(l.name));
        // A spec of up to 7 bytes is indented by 5 blanks, a longer one by 2, which gives the text
        // three more columns. A 7-byte spec ends its field at 5 + 8 = 13, and an 11-byte one also
        // ends at 2 + 11 = 13, so the unit still starts at the same place.
        QByteArray d(Gbk::byteLength(l.spec) > 7 ? 2 : 5, ' ');
        d += padded(l.spec, 8) + ' ' + padded(l.unit, 3) + ' ' + padded(CartTable::plain(l.quantity), 2) + ' ' +
             padded(CartTable::plain(l.price), 5) + ' ' + Gbk::encode(CartTable::plain(l.subtotal));
        line(d);
    }
    line(rule);
    line(Gbk::encode(QStringLiteral("客户支付：") + r.paid + QStringLiteral(" 元")));
    line(Gbk::encode(QStringLiteral("应找总额：") + r.change + QStringLiteral(" 元")));
    line(Gbk::encode(QStringLiteral("打印时间：") + r.printedAt));
    line(Gbk::encode(r.footer));
    for (int i = 0; i < 4; ++i) line("  ");
    return out;
}

bool printReceipt(const QString& port, const Receipt& r, int* step, QString* error) {
    const auto fail = [&](int s, const QString& why) {
        if (step) *step = s;
        if (error) *error = why;
        return false;
    };
    if (port == QLatin1String("USB")) {
        QString why;
        // Codes and text travel in one job here, so there are no later stages to tell apart and a
        // failure is always step 1.
        if (!Devices::writeToPrinter(Devices::defaultPrinterName(), receiptStart() + receiptText(r), &why))
            return fail(1, why);
        return true;
    }
    const QString path = Devices::devicePath(port);
    if (path.isEmpty()) return fail(1, QStringLiteral("小票打印机端口“%1”无效。").arg(port));
    QFile f(path);
    QString why;
    if (!Devices::openPort(f, &why)) return fail(1, why);
    const QByteArray text = receiptText(r);
    // receiptText() ends the header with CR LF even when it is empty, so the search finds a match:
    // "ABCD" gives 4 + 2 = 6 bytes, an empty header 2.
    const qsizetype firstLine = text.indexOf("\r\n") + 2;
    // The two codes are flushed one by one, then the header line; what fails there is step 2.
    if (f.write(QByteArray("\x1B\x40", 2)) != 2 || f.write(QByteArray("\x1C\x26", 2)) != 2 ||
        f.write(text.left(firstLine)) != firstLine)
        return fail(2, Devices::writeError(f));
    // Kept apart from the first writes so that step 3 tells the caller the header line had already
    // been accepted.
    const QByteArray rest = text.mid(firstLine);
    if (f.write(rest) != rest.size()) return fail(3, Devices::writeError(f));
    return true;
}

}  // namespace CashDevices
