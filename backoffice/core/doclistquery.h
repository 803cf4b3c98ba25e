#pragma once
// What the document lists' queries share: the period and the filter conditions on the header
// table (aliased h), each typed value bound, and the sums of the listed headers.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "common/db.h"

class DocListWhere {
public:
    // Binds :from and :to, the period's days.
    DocListWhere(const QDate& from, const QDate& to);

    void valid(bool valid);                // 有效 or not (a blank counts as not)
    void cleared(const QString& choice);   // "已清款", "未清款"; anything else adds nothing
    // Nothing for a blank text; the text itself is bound as it stands.
    void equal(const QString& text, const char* column, const char* name);
    void contains(const QString& text, const char* column, const char* name);

    QString sql;  // " AND …" for each condition, in the order added
    Params params;
};

// 本次总额 and 优惠金额 of the listed headers, rounded as money (DbValue::money), and their count.
struct DocListSums {
    int count = 0;
    double total = 0, discount = 0;
};
DocListSums listedSums(const QList<QVariantMap>& listed);

// The listed headers' figures into a list's totals.
template <class Totals>
void setListed(Totals& t, const QList<QVariantMap>& listed) {
    const DocListSums s = listedSums(listed);
    t.periodCount = s.count;
    t.periodTotal = s.total;
    t.periodDiscount = s.discount;
}

// The period's days bound as :from and :to.
Params periodParams(const QDate& from, const QDate& to);
