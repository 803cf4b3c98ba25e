/*
 * Checks a sales order in three independent passes over plain values: header, totals and lines.
 * checkHeader returns at the first failing test, notices only sets flags, and checkLines walks the
 * rows collecting warnings until a required field is blank. No state is kept between them, so the
 * caller decides what each result leads to.
 */
#include "common/documents/salescheck.h"

#include <cmath>

#include "common/utils.h"
#include "platform/gbk.h"

namespace Sales {

namespace {
bool blank(const QString& s) { return s.trimmed().isEmpty(); }
// Rounds half away from zero; the 1e-9 lifts products that binary storage leaves just under a
// half.
double fourDecimals(double v) {
    const double r = std::floor(std::abs(v) * 10000 + 0.5 + 1e-9) / 10000;
    return v < 0 ? -r : r;
}
}  // namespace

HeaderRefusal checkHeader(const Header& h, const Typed& t) {
    if (h.customerName.trimmed().isEmpty()) return HeaderRefusal::NoCustomer;
    if (!IsDateText(t.date)) return HeaderRefusal::BadDate;
    if (blank(t.freight)) return HeaderRefusal::NoFreight;
    if (blank(t.paid)) return HeaderRefusal::NoPaid;
    if (blank(t.uniformDiscount)) return HeaderRefusal::NoUniformDiscount;
    // The limit counts GBK bytes, not characters: 100 Chinese characters make 200 bytes and still
    // pass, one more is refused.
    if (Gbk::byteLength(h.note) > 200) return HeaderRefusal::NoteTooLong;
    if (Gbk::byteLength(h.summary) > 200) return HeaderRefusal::SummaryTooLong;
    if (t.date == QLatin1String("1899-12-31")) return HeaderRefusal::NullDate;
    if (blank(t.balance)) return HeaderRefusal::NoBalance;
    return HeaderRefusal::None;
}

Notices notices(const Header& h) {
    Notices n;
    const double T = h.total, B = h.balance;
    n.prepaidCovers = B > 0 && T < B;
    n.owingReturn = B < 0 && T < 0;
    n.discountIsTotal = fourDecimals(T) == fourDecimals(h.discountAmount);
    return n;
}

LineReview checkLines(const QList<LineRow>& rows, const LineOptions& o) {
    static const char* const required[] = {"商品编号", "shuliang", "zhekou",  "jinjia",    "danjia",
                                           "shijia",   "yuanjia",  "pifajia", "huiyuanjia"};
    LineReview r;
    for (int i = 0; i < rows.size(); ++i) {
        const LineRow& row = rows.at(i);
        const QVariant price = row.value(QStringLiteral("shijia")), cost = row.value(QStringLiteral("jinjia"));
        const QString code = row.value(QStringLiteral("商品编号")).toString(),
                      name = row.value(QStringLiteral("pinming")).toString();
        const double qty = row.value(QStringLiteral("shuliang")).toDouble(),
                     stock = row.value(QStringLiteral("kcshuliang")).toDouble();
        // An empty price or cost would read as 0, so the comparison needs both; a price equal to
        // the cost gives no warning.
        if (!o.noLossWarning && !price.isNull() && !cost.isNull() && price.toDouble() < cost.toDouble())
            r.warnings << LineWarning{LineWarning::Kind::Loss, i, code, name, qty, stock};
        // Runs after the loss test, so a refused row can still carry a Loss warning but no
        // ShortStock one. A 0 is not blank and passes.
        for (const char* f : required)
            if (blank(row.value(QString::fromUtf8(f)).toString())) {
                r.refusedRow = i;
                r.blankField = QString::fromUtf8(f);
                return r;
            }
        if (o.qtyWarning && qty > stock) r.warnings << LineWarning{LineWarning::Kind::ShortStock, i, code, name, qty, stock};
    }
    return r;
}

}  // namespace Sales
