#pragma once
// Lists edited in place (款式表, 品名表): each posted grid row is written at once.
#include <QString>
#include <QStringList>

class Db;
class MemTable;

namespace RowStore {
// Inserts the row (its key field empty) or updates the stored row with that key; the new key is
// put into the row. Columns come from the program; values are bound.
void store(const Db& db, MemTable& rows, int row, const QString& table, const QString& keyField, const QStringList& fields);
void remove(const Db& db, MemTable& rows, int row, const QString& table, const QString& keyField);
}  // namespace RowStore
