#pragma once
// Rows of 缺省值设定表, read by their fixed keys. A key with no row reads as empty.
#include <QString>

class Db;

namespace Settings {
QString read(const Db& db, const QString& key);
// Writes the value of an existing row, or adds the row.
void write(const Db& db, const QString& key, const QString& value);
}  // namespace Settings
