#include "backoffice/core/joinedcolumns.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "common/db.h"

namespace JoinedColumns {

QString select(const Db& db, const QString& H, const QString& L) {
    auto columns = [&](const QString& table) {
        QStringList out;
        const QSqlRecord r = db.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")).record();
        for (int i = 0; i < r.count(); ++i) out << r.fieldName(i);
        return out;
    };
    const QStringList hc = columns(H), lc = columns(L);
    QStringList select;
    for (const QString& c : hc)
        select << QStringLiteral("h.\"%1\" AS \"%2\"").arg(c, lc.contains(c) ? H + QLatin1Char('.') + c : c);
    for (const QString& c : lc)
        select << QStringLiteral("l.\"%1\" AS \"%2\"").arg(c, hc.contains(c) ? L + QLatin1Char('.') + c : c);
    return select.join(QStringLiteral(", "));
}

}  // namespace JoinedColumns
