#pragma once
// The checkout window's printing and devices: the plain and the template receipt, the preview, the
// reprint of the last sale, the cash drawer (Break, Home) and the pole display. Every device trouble
// is told once in the status bar and the log and never stops the sale.
#include <QString>
#include <QVariant>
#include <optional>

#include "common/db.h"  // Row

namespace Cash {

class Tform1;

// Sets the checkout window's device hooks (printReceipt, openDrawer, showOnDisplay, the cart's
// display of a new line's price).
void installDevices(Tform1& main);

void PrintPiao(Tform1& main);    // the plain receipt to the receipt printer's port
void PrintPiao22(Tform1& main);  // the template receipt (and its copy on the second printer)
void N4Click(Tform1& main);      // 直接打印小票 (Ctrl+Enter)
void N17Click(Tform1& main);     // 打印预览 (Alt+P)
void RzBitBtn13Click(Tform1& main);  // 打印上单 (F10)
void RzBitBtn12Click(Tform1& main);  // 开钱箱 (Break)
void N5Click(Tform1& main);          // 打印方式开钱箱 (Home)
// Tells a device trouble in the status bar and the log.
void deviceTrouble(Tform1& main, const QString& text);

// What the template receipt's variables are made of, read from the window once per print.
struct ReceiptValues {
    QString number, date, user, salesman, customerCode, warehouse, account;
    QString header, footer, note, summary, priceType, uniformDiscount;
    QString total, paid, change, original, discountAmount;  // the payment dialog's boxes
    QString points, balance;                                 // Label4, Label7
    QString customerName, contact, address, phone, customerType;
    QString companyName, companyUrl, companyPhone, shiftStart, now;
    double pointsRate = 0;
    double quantitySum = 0, subtotalSum = 0, originalSubtotalSum = 0;
    QString totalStock;                 // "0.00"
    std::optional<qint64> shiftCount;   // none while the operator has no open shift
    QString accumulated;                // 累计消费, whole yuan
};
ReceiptValues receiptValues(Tform1& main);
// frxReport1GetValue: a variable's value; invalid for a name it does not know (left untouched).
QVariant receiptValue(const ReceiptValues& v, const QString& name);

// The operator's valid sales since the open shift began; none without an open shift.
std::optional<qint64> shiftSales(const Db& db, const QString& user);
// A customer's accumulated spending over valid sales, whole yuan.
qint64 accumulatedSpending(const Db& db, const QString& customerCode);
// The operator's last valid sale (打印上单), its lines newest first; none when there is none.
struct LastSale {
    Row head;
    QList<Row> lines;
};
std::optional<LastSale> lastSale(const Db& db, const QString& user);
// The customer's 客户类型 (the first row of that code).
QString customerType(const Db& db, const QString& customerCode);
// The stock of every product in every warehouse, summed.
double totalStock(const Db& db);
// These reads throw DbError.

}  // namespace Cash
