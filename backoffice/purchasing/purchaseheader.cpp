/*
 * Turns the boxes of a purchase window into a Purchase::Header. Amounts pass through withoutSign
 * first, so a displayed currency sign does not stop them from being read as numbers.
 */
#include "backoffice/purchasing/purchaseheader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include "backoffice/core/formgrid.h"
#include "platform/numberinput.h"

namespace PurchaseHeader {

namespace {
// text() returns a copy, so the box itself keeps its sign: "-￥12.00" is read as "-12.00".
QString withoutSign(const QLineEdit* e) { return e->text().remove(QChar(0xFFE5)); }  // ￥
}  // namespace

// Text that is no number also gives 0, so a typing error looks like a real zero here;
// amountRefusal is what tells them apart.
double amount(const QLineEdit* e) { return NumberInput::read(withoutSign(e)).value_or(0); }

QString amountRefusal(const Boxes& b) {
    return NumberInput::firstRefusal({{QStringLiteral("运费"), withoutSign(b.freight)},
                                      {QStringLiteral("优惠金额"), withoutSign(b.discount)},
                                      {QStringLiteral("已付金额"), withoutSign(b.paid)}});
}

Purchase::Header read(const Boxes& b) {
    using H = Purchase::Header;
    H h;
    h.date = b.date->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The amounts are taken as text here and as numbers below, so the header carries both forms.
    FormGrid::readTexts<H>(h, {{&H::supplierName, b.supplierName}, {&H::address, b.address}, {&H::phone, b.phone},
                               {&H::contact, b.contact}, {&H::handler, b.handler}, {&H::warehouse, b.warehouse},
                               {&H::account, b.account}, {&H::note, b.note}, {&H::summary, b.summary},
                               {&H::freightText, b.freight}, {&H::totalText, b.total}, {&H::paidText, b.paid},
                               {&H::discountText, b.discount}});
    h.freight = amount(b.freight);
    h.discount = amount(b.discount);
    h.paid = amount(b.paid);
    h.valid = b.valid->isChecked();
    return h;
}

}  // namespace PurchaseHeader
