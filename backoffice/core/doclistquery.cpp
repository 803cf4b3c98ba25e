/*
 * Builds the variable part of a document list's WHERE clause. The constructor binds the period's
 * two days, and each condition method appends its own AND piece to sql and, for typed text, a
 * value to params, so the two must be handed on together.
 */
#include "backoffice/core/doclistquery.h"

#include "common/utils.h"

Params periodParams(const QDate& from, const QDate& to) {
    return {{QStringLiteral("from"), from.toString(Qt::ISODate)}, {QStringLiteral("to"), to.toString(Qt::ISODate)}};
}

DocListWhere::DocListWhere(const QDate& from, const QDate& to) : params(periodParams(from, to)) {}

void DocListWhere::valid(bool valid) {
    sql += valid ? QStringLiteral(" AND h.有效 <> 0") : QStringLiteral(" AND COALESCE(h.有效, 0) = 0");
}

void DocListWhere::cleared(const QString& choice) {
    if (choice == QStringLiteral("已清款")) sql += QStringLiteral(" AND h.已清款 <> 0");
    else if (choice == QStringLiteral("未清款")) sql += QStringLiteral(" AND COALESCE(h.已清款, 0) = 0");
}

void DocListWhere::equal(const QString& text, const char* column, const char* name) {
    if (text.trimmed().isEmpty()) return;
    // Column and placeholder name become part of the statement itself and have to come from code;
    // only the text is bound. Two conditions must not share a name.
    sql += QStringLiteral(" AND h.%1 = :%2").arg(QString::fromUtf8(column), QString::fromUtf8(name));
    params.insert(QString::fromUtf8(name), text);
}

void DocListWhere::contains(const QString& text, const char* column, const char* name) {
    if (text.trimmed().isEmpty()) return;
    sql += QStringLiteral(" AND h.%1 LIKE :%2 ESCAPE '\\'").arg(QString::fromUtf8(column), QString::fromUtf8(name));
    params.insert(QString::fromUtf8(name), likeContains(text));
}

DocListSums listedSums(const QList<QVariantMap>& listed) {
    DocListSums s;
    for (const QVariantMap& r : listed) {
        s.discount += r.value(QStringLiteral("优惠金额")).toDouble();
        s.total += r.value(QStringLiteral("本次总额")).toDouble();
    }
    // Rounded once after adding, so the rounding of single rows does not pile up.
    s.discount = DbValue::money(s.discount);
    s.total = DbValue::money(s.total);
    s.count = int(listed.size());
    return s;
}
