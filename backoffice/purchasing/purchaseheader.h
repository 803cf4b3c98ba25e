#pragma once
// The purchase header as a window's boxes hold it. The entry window and the view show the same
// fields in boxes of their own; both read them here.
#include "common/documents/purchase.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QWidget;

namespace PurchaseHeader {

struct Boxes {
    const QDateEdit* date;
    const QWidget *supplierName, *address, *phone, *contact, *handler, *warehouse, *account, *note, *summary;
    const QLineEdit *freight, *total, *paid, *discount;
    const QCheckBox* valid;
};

// An amount box's number, whether or not it shows the currency sign ("-￥12.00"); 0 when it holds none.
double amount(const QLineEdit* e);
// "运费“abc”不是数字。" for the first amount box that holds text but no number; empty when none.
QString amountRefusal(const Boxes& b);
// The fields the boxes hold; the number, the supplier's code, the balance and the total are left
// to the window.
Purchase::Header read(const Boxes& b);

}  // namespace PurchaseHeader
