#pragma once
// A profit report's rows as column -> value maps, as the other reports' tests read them.
#include <QDate>

#include "backoffice/finance/profitservice.h"
#include "common/db.h"

inline QList<Row> profitRows(const QString& report, bool average, const QDate& from, const QDate& to, const QString& warehouse) {
    const Profit::Table t = Profit::compute(Db::main(), report, average, from, to, warehouse);
    QList<Row> out;
    for (const QVariantList& values : t.rows) {
        Row r;
        for (int i = 0; i < t.columns.size(); ++i) r.insert(t.columns.at(i), values.value(i));
        out << r;
    }
    return out;
}
