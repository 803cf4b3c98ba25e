#pragma once
// A table that refuses a write, as a full disk or a broken line would: a test makes a save fail
// part-way and checks that nothing of it stays. Works on the file and on the server.
#include <QString>

class Db;

namespace Refusal {
// Inserts into `table` fail with `message` (only those rows for which `when`, written over NEW.,
// holds; every row when it is empty) until drop().
void onInsert(const Db& db, const QString& name, const QString& table, const QString& when = {},
              const QString& message = QStringLiteral("disk full"));
void drop(const Db& db, const QString& name, const QString& table);
}  // namespace Refusal
