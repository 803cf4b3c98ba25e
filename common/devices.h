#pragma once
// The shop's hardware on Linux: the cash drawer that hangs on the receipt printer, raw jobs for the
// receipt printer, and the customer pole display on a serial port. Ports are the names the settings
// offer ("COM1", "LPT1", "USB"), each mapped to one device file; a typed path is never opened.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace Devices {

// The names the settings windows offer.
QStringList receiptPorts();   // COM1 COM2 LPT1 LPT2 LPT3 LPT4 USB
QStringList displayPorts();   // COM1 ... COM4
QStringList drawerCommands(); // the command texts that have bytes, in the settings window's order

// The bytes of a drawer command text; empty for a text without a byte sequence.
QByteArray drawerBytes(const QString& commandText);

// The device file of a port name: COMn -> /dev/ttyS(n-1), LPTn -> /dev/lp(n-1) (or /dev/usb/lp(n-1)
// when only that one exists); empty for any other name.
QString devicePath(const QString& port);
// Opens a port's device file for writing. A device that is not there is never created (a file
// written under /dev would swallow the receipt): false with the reason in Chinese.
bool openPort(QFile& file, QString* error = nullptr);
// Why writing to an opened device failed, in Chinese.
QString writeError(const QFile& file);
// Tests point a port at a file of their own; an empty path restores the device.
void setDevicePath(const QString& port, const QString& path);
void resetDevicePaths();

// The program that takes a raw job (CUPS `lp`); tests substitute their own. Arguments:
// -d <printer> (when one is named) -o raw -t <job name>; the bytes come on its standard input.
void setRawPrintProgram(const QString& program);

// Pulses the drawer through the port: on a device port the command's bytes are written to the
// device; on "USB" they go as one raw job to the default printer. Silent: false with the reason when
// the port or printer could not be reached (a text without bytes reaches the port and sends nothing).
bool openMoneyBox(const QString& port, const QString& commandText, QString* error = nullptr);

// The default printer's name; empty when none is set.
QString defaultPrinterName();
// The printer name of a "name,driver,port" entry; empty when the entry has no comma.
QString printerNameFromDeviceEntry(const QString& entry);
// The default destination named in `lpstat -d` output; empty when there is none.
QString printerNameFromLpstat(const QString& output);

// One raw job of the bytes to the printer (empty name: the default printer). False with the
// reason in *error when the job could not be handed over.
bool writeToPrinter(const QString& printer, const QByteArray& bytes, QString* error = nullptr);

// The bytes the pole display gets for an amount: ESC Q A, the text, CR; the port "LPT1" gets the
// drawer pulse 1B 70 00 19 FF instead.
QByteArray displayBytes(const QString& port, const QString& amountText);
// What the serial component says when the display's port is not there or another program has it.
inline const QString kSerialPortOpenError = QStringLiteral("打开串口出错\n此串口不存在或被占用");
// Shows the amount on the display at the port (2400 baud, 8N1, XON/XOFF). The port stays open
// until the next call. False with kSerialPortOpenError when the port cannot be opened.
bool showMoney(const QString& port, const QString& amountText, QString* error = nullptr, int settleMs = 300);
// Closes the display's port (program end).
void closeDisplay();

}  // namespace Devices

// The names the back office's main window used for these routines.
inline void OpenMoneyBox(const QString& port, const QString& commandText) { Devices::openMoneyBox(port, commandText); }
inline QString GetDefaultPrinterName() { return Devices::defaultPrinterName(); }
// Shows "错误： " and the reason when the printer cannot take the job.
bool P_WriteToPrinter(const QString& printer, const QByteArray& bytes);
// Shows the port's error when the display cannot be opened.
bool ShowMoney(const QString& port, const QString& amountText);
