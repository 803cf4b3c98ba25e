#pragma once
// The PostgreSQL server's plan of a statement, for the tests that a question is answered through
// indexes.
#include <QStringList>
#include <algorithm>

#include "common/db.h"

namespace StockPlan {

// The plan's lines. The parameters are written in as literals (the server plans no prepared
// EXPLAIN), and table scans are made as dear as they go: a "Seq Scan" left means no index serves.
inline QStringList serverPlan(const Db& db, QString sql, const Params& params) {
    QStringList names = params.keys();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& n : names) {
        QString value = params.value(n).toString();
        value.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql.replace(n.startsWith(QLatin1Char(':')) ? n : QLatin1Char(':') + n, QLatin1Char('\'') + value + QLatin1Char('\''));
    }
    db.exec(QStringLiteral("SET enable_seqscan = off"));
    QStringList out;
    for (const QVariant& line : db.column(QStringLiteral("EXPLAIN ") + sql)) out << line.toString();
    db.exec(QStringLiteral("RESET enable_seqscan"));
    return out;
}

// The lines of the plan that read a whole table of those named.
inline QStringList tableScans(const QStringList& plan, const QStringList& tables) {
    QStringList out;
    for (const QString& line : plan)
        for (const QString& t : tables)
            // The server quotes names that are not plain ASCII.
            for (const QString& name : {t, QLatin1Char('"') + t + QLatin1Char('"')})
                if (line.contains(QStringLiteral("Seq Scan on ") + name + QLatin1Char(' ')) ||
                    line.endsWith(QStringLiteral("Seq Scan on ") + name))
                    out << line.trimmed();
    return out;
}

}  // namespace StockPlan
