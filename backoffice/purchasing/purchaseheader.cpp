#include "backoffice/purchasing/purchaseheader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include "backoffice/core/formgrid.h"

namespace PurchaseHeader {

Purchase::Header read(const Boxes& b) {
    using H = Purchase::Header;
    H h;
    h.date = b.date->date().toString(QStringLiteral("yyyy-MM-dd"));
    FormGrid::readTexts<H>(h, {{&H::supplierName, b.supplierName}, {&H::address, b.address}, {&H::phone, b.phone},
                               {&H::contact, b.contact}, {&H::handler, b.handler}, {&H::warehouse, b.warehouse},
                               {&H::account, b.account}, {&H::note, b.note}, {&H::summary, b.summary},
                               {&H::freightText, b.freight}, {&H::totalText, b.total}, {&H::paidText, b.paid},
                               {&H::discountText, b.discount}});
    h.freight = b.amount(b.freight);
    h.discount = b.amount(b.discount);
    h.paid = b.amount(b.paid);
    h.valid = b.valid->isChecked();
    return h;
}

}  // namespace PurchaseHeader
