#pragma once
// The sales header as a window's boxes hold it. The entry window and the view show the same
// fields in boxes of their own; both read them here.
#include "common/documents/sales.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QWidget;

namespace SalesHeader {

struct Boxes {
    const QDateEdit* date;
    const QWidget *customerName, *customerCode, *address, *phone, *contact, *salesman, *warehouse, *account, *note,
        *summary, *shipping, *priceType;
    const QLineEdit *freight, *discount, *paid;
    const QCheckBox* valid;
};

// An amount box's number; 0 when it holds none.
double amount(const QLineEdit* e);
// "运费“abc”不是数字。" for the first amount box that holds text but no number; empty when none.
QString amountRefusal(const Boxes& b);
// The fields the boxes hold; the number, the total and the balance are left to the window.
Sales::Header read(const Boxes& b);

}  // namespace SalesHeader
