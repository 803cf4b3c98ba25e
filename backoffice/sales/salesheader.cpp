/*
 * Turns a window's header boxes into a Sales::Header and, as a separate step, words a refusal for
 * amount text that is no number. Reading does not report a bad amount: it comes out as 0. A caller
 * that must not save a mistyped amount as 0 therefore has to ask for the refusal before it reads.
 */
#include "backoffice/sales/salesheader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include "backoffice/core/formgrid.h"
#include "platform/numberinput.h"

namespace SalesHeader {

double amount(const QLineEdit* e) { return NumberInput::read(e->text()).value_or(0); }

QString amountRefusal(const Boxes& b) {
    // The list order decides which box is named when several are wrong: freight first, then
    // discount, then paid.
    return NumberInput::firstRefusal({{QStringLiteral("运费"), b.freight->text()},
                                      {QStringLiteral("优惠金额"), b.discount->text()},
                                      {QStringLiteral("已付金额"), b.paid->text()}});
}

Sales::Header read(const Boxes& b) {
    using H = Sales::Header;
    H h;
    h.date = b.date->date().toString(QStringLiteral("yyyy-MM-dd"));
    FormGrid::readTexts<H>(h, {{&H::customerName, b.customerName}, {&H::customerCode, b.customerCode},
                               {&H::address, b.address}, {&H::phone, b.phone}, {&H::contact, b.contact},
                               {&H::salesman, b.salesman}, {&H::warehouse, b.warehouse}, {&H::account, b.account},
                               {&H::note, b.note}, {&H::summary, b.summary}, {&H::shipping, b.shipping},
                               {&H::priceType, b.priceType}});
    h.valid = b.valid->isChecked();
    h.freight = amount(b.freight);
    h.discountAmount = amount(b.discount);
    h.paid = amount(b.paid);
    return h;
}

}  // namespace SalesHeader
