/*
 * Writes single rows of an in-memory list to a database table and deletes them there, keeping the
 * two in step. The row's key field decides the path: while it is empty the row counts as not
 * stored yet, so it is inserted, or on removal only dropped from the list.
 */
#include "backoffice/catalogue/rowstore.h"

#include "common/db.h"
#include "platform/ui/memtable.h"

namespace RowStore {

void store(const Db& db, MemTable& rows, int row, const QString& table, const QString& keyField, const QStringList& fields) {
    Params p;
    QStringList sets, names;
    for (int i = 0; i < fields.size(); ++i) {
        const QString n = QStringLiteral("v%1").arg(i);
        const QVariant v = rows.value(row, fields[i]);
        // A null cell is written as empty text, so no listed column is set to NULL here.
        p.insert(n, v.isNull() ? QVariant(QStringLiteral("")) : v);
        sets << fields[i] + QStringLiteral("=:") + n;
        names << QLatin1Char(':') + n;
    }
    const QVariant key = rows.value(row, keyField);
    if (key.isNull() || key.toString().isEmpty()) {
        const qint64 id = db.insert(
            QStringLiteral("insert into %1(%2) values(%3)").arg(table, fields.join(QLatin1Char(',')), names.join(QLatin1Char(','))), p);
        // With the new id in the row, its next store takes the update path instead of inserting a
        // second copy.
        rows.setValue(row, keyField, id);
    } else {
        p.insert(QStringLiteral("key"), key);
        db.exec(QStringLiteral("update %1 set %2 where %3=:key").arg(table, sets.join(QLatin1Char(',')), keyField), p);
    }
}

void remove(const Db& db, MemTable& rows, int row, const QString& table, const QString& keyField) {
    const QVariant key = rows.value(row, keyField);
    if (!key.isNull() && !key.toString().isEmpty())
        db.exec(QStringLiteral("delete from %1 where %2=:key").arg(table, keyField), {{QStringLiteral("key"), key}});
    rows.removeAt(row);
}

}  // namespace RowStore
