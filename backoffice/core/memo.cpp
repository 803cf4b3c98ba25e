/*
 * Overwrites one column of the row with the given ID, once the table and column are known to
 * exist.
 */
#include "backoffice/core/memo.h"

#include "common/db.h"

namespace Memo {
Result save(const Db& db, const QString& table, const QString& column, const QString& rowId, const QString& text) {
    if (!db.tableExists(table) || !db.columns(table).contains(column, Qt::CaseInsensitive))
        return Result::UnknownColumn;
    // Names cannot be bound, so they are quoted: a"b becomes "a""b".
    const auto quoted = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    db.exec(QStringLiteral("update %1 set %2=:s1 where ID=:s2").arg(quoted(table), quoted(column)),
            {{"s1", text}, {"s2", rowId}});
    return Result::Ok;
}
}  // namespace Memo
