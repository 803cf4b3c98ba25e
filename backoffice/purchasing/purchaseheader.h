#pragma once
// The purchase header as a window's boxes hold it. The entry window and the view show the same
// fields in boxes of their own; both read them here.
#include <functional>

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
    // How the window reads an amount box (the view's may show the currency sign and separators).
    std::function<double(const QLineEdit*)> amount;
};

// The fields the boxes hold; the number, the supplier's code, the balance and the total are left
// to the window.
Purchase::Header read(const Boxes& b);

}  // namespace PurchaseHeader
