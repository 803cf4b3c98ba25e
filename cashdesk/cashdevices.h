#pragma once
// The cash desk's own drawer, pole display and plain receipt. They write through the shared device
// layer (common/devices.h) with the cash desk's values: its shorter drawer table, a 50 ms pause
// before the display's frame, and no drawer on the display's port.
#include <QByteArray>
#include <QList>
#include <QString>

namespace CashDevices {

// The bytes the cash desk sends for a drawer command text; empty for a text it does not know.
QByteArray drawerBytes(const QString& commandText);

// Sends the drawer command through the receipt printer's port ("USB": one raw job to the default
// printer). False with the reason when the drawer was not reached; a text without bytes reaches it
// (the port is opened and closed) and sends nothing.
bool openMoneyBox(const QString& port, const QString& commandText, QString* error = nullptr);

// Shows an amount on the pole display (COM ports only). False with the reason when the port cannot
// be opened; the port stays open until the next call.
bool showMoney(const QString& port, double amount, QString* error = nullptr);

// One line of the plain receipt.
struct ReceiptLine {
    QString name, spec, unit;  // pinming, guige, danwei
    double quantity = 0, price = 0, subtotal = 0;
};
struct Receipt {
    QString header, number, footer;
    QList<ReceiptLine> lines;
    QString paid, change;  // as the payment dialog shows them
    QString printedAt;     // yyyy-MM-dd HH:mm:ss
};
// Everything after the two opening codes, in GBK, each line ended by CR LF.
QByteArray receiptText(const Receipt& r);
// The two opening codes: initialise (ESC @) and Chinese characters (FS &).
QByteArray receiptStart();

// Writes the receipt to the printer at the port. On failure *step is 1 (the port could not be
// opened) or 2 (the first writes failed) or 3 (later), and *error says why.
bool printReceipt(const QString& port, const Receipt& r, int* step = nullptr, QString* error = nullptr);

}  // namespace CashDevices
