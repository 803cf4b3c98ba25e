/*
 * Tests an order's header and rows as values and stops at the first blank or bad one, so a caller
 * corrects one thing at a time. Header and row checks don't call each other; both treat whitespace
 * as blank, while numeric reads turn unreadable text into 0.
 */
#include "common/documents/purchasecheck.h"

#include "common/utils.h"
#include "platform/gbk.h"

namespace Purchase {

namespace {
bool blank(const QString& s) { return s.trimmed().isEmpty(); }
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
double number(const QVariantMap& row, const char* field) {
    return row.value(QString::fromUtf8(field)).toString().trimmed().toDouble();
}
}  // namespace

HeaderRefusal checkHeader(const Header& h) {
    if (blank(h.warehouse)) return HeaderRefusal::NoWarehouse;
    if (blank(h.account)) return HeaderRefusal::NoAccount;
    if (blank(h.supplierName)) return HeaderRefusal::NoSupplierName;
    if (h.supplierCode.isEmpty()) return HeaderRefusal::NoSupplierCode;
    if (blank(h.balanceText)) return HeaderRefusal::NoBalance;
    // Counted in GBK bytes, not characters: 100 Chinese characters make 200 and still pass.
    if (Gbk::byteLength(h.note) > 200) return HeaderRefusal::NoteTooLong;
    if (Gbk::byteLength(h.summary) > 200) return HeaderRefusal::SummaryTooLong;
    if (blank(h.totalText)) return HeaderRefusal::NoTotal;
    if (blank(h.freightText)) return HeaderRefusal::NoFreight;
    if (!IsDateText(h.date)) return HeaderRefusal::BadDate;
    return HeaderRefusal::None;
}

Notices notices(const Header& h) {
    Notices n;
    // Both comparisons are strict, so a zero or unreadable balance gives no notice.
    n.owingReturn = h.balance() < 0 && h.total < 0;
    return n;
}

LineCheck checkLines(const QList<QVariantMap>& rows, bool noLossWarning) {
    static const char* const required[] = {"shuliang", "shijia", "danjia", "pifajia", "huiyuanjia", "jinjia", "fzxishu"};
    LineCheck r;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap& row = rows.at(i);
        if (blank(row.value(QStringLiteral("商品编号")))) {
            r.refusedRow = i;
            r.blankField = QStringLiteral("商品编号");
            return r;
        }
        // Runs before the blank test below, so an empty danjia counts as 0: with shijia 5 the row
        // is listed as a loss, then refused. Equal prices are no loss.
        if (!noLossWarning && number(row, "danjia") < number(row, "shijia")) r.lossRows << i;
        // Array order decides which blank is reported; a typed "0" passes.
        for (const char* f : required)
            if (blank(row.value(QString::fromUtf8(f)))) {
                r.refusedRow = i;
                r.blankField = QString::fromUtf8(f);
                return r;
            }
    }
    return r;
}

}  // namespace Purchase
