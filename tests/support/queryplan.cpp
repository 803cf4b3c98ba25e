/*
 * Asks the database for a statement's plan and judges the plan's lines by their wording. of()
 * turns both dialects into a list of text lines, and the two checks search those lines for the
 * phrases SQLite or PostgreSQL uses. The checks run nothing themselves, so a plan from of() can be
 * passed to both.
 */
#include "queryplan.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace QueryPlan {
QStringList of(const Db& db, const QString& sql, const Params& params) {
    QStringList out;
    if (!db.isServer()) {
        QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
        while (q.next()) out << q.value(3).toString();
        return out;
    }
    // The server prepares no EXPLAIN: the values go into the text.
    QString text = sql;
    QStringList keys = params.keys();
    // Longest names first: were :id replaced before :id2, the latter would become the value of :id
    // followed by a stray 2.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (QString key : keys) {
        QString value = params.value(key).toString();
        // Quotes are doubled for the SQL literal: O'Neil goes in as 'O''Neil'.
        value.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (key.startsWith(QLatin1Char(':'))) key.remove(0, 1);
        text.replace(QLatin1Char(':') + key, QLatin1Char('\'') + value + QLatin1Char('\''));
    }
    // This setting belongs to the session, so it is reset once the plan has been read; otherwise
    // later statements on db would be planned with it too.
    db.exec(QStringLiteral("SET enable_seqscan = off"));
    QSqlQuery q = db.exec(QStringLiteral("EXPLAIN ") + text);
    while (q.next()) out << q.value(0).toString().trimmed();
    db.exec(QStringLiteral("RESET enable_seqscan"));
    return out;
}

bool usesIndex(const QStringList& plan, bool search) {
    static const QRegularExpression file(QStringLiteral("USING (COVERING )?INDEX"));
    for (const QString& step : plan) {
        if (step.contains(QLatin1String("Index Scan")) || step.contains(QLatin1String("Index Only Scan"))) return true;
        // SQLite writes SEARCH for a lookup by key and SCAN for a walk through everything, which
        // can also name an index; `search` accepts only the first.
        if (step.contains(file) && (!search || step.startsWith(QLatin1String("SEARCH ")))) return true;
    }
    return false;
}

bool scansWhole(const Db& db, const QStringList& plan, const QString& table, const QString& alias) {
    for (const QString& step : plan) {
        if (db.isServer()) {
            // PostgreSQL folds unquoted names to lower case, and its plan shows them so.
            if (step.contains(QStringLiteral("Seq Scan on ") + table.toLower())) return true;
        } else if (step.startsWith(QStringLiteral("SCAN ") + table) ||
                   (!alias.isEmpty() && (step == QStringLiteral("SCAN ") + alias ||
                                         step.startsWith(QStringLiteral("SCAN ") + alias + QLatin1Char(' '))))) {
            return true;
        }
    }
    return false;
}
}  // namespace QueryPlan
