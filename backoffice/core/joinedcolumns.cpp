/*
 * Builds the select list for a header table joined with its lines, taking the column names from
 * the database.
 */
#include "backoffice/core/joinedcolumns.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "common/db.h"

namespace JoinedColumns {

QList<Column> columns(const Db& db, const QString& H, const QString& L) {
    auto names = [&](const QString& table) {
        QStringList out;
        // The condition is false for each row, so no data is fetched, yet the result still
        // describes its columns.
        const QSqlRecord r = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")).record();
        for (int i = 0; i < r.count(); ++i) out << r.fieldName(i);
        return out;
    };
    const QStringList hc = names(H), lc = names(L);
    QList<Column> out;
    // With 单号 in both tables, the loops give H.单号 from h and L.单号 from l; other names stay bare.
    for (const QString& c : hc)
        out << Column{lc.contains(c) ? H + QLatin1Char('.') + c : c, QStringLiteral("h.\"%1\"").arg(c)};
    for (const QString& c : lc)
        out << Column{hc.contains(c) ? L + QLatin1Char('.') + c : c, QStringLiteral("l.\"%1\"").arg(c)};
    return out;
}

QString select(const Db& db, const QString& H, const QString& L) {
    QStringList select;
    // The quotes make a dotted name one identifier.
    for (const Column& c : columns(db, H, L)) select << QStringLiteral("%1 AS \"%2\"").arg(c.expr, c.name);
    return select.join(QStringLiteral(", "));
}

}  // namespace JoinedColumns
