#pragma once
// A table that refuses one kind of write (a full disk, a lock held elsewhere): a test makes a save
// or a list command fail part-way and checks that nothing of it stays. Works on the file and on
// the server.
#include <QString>

class Db;

namespace RefuseWrite {
// `event` as a trigger names it: "BEFORE INSERT", "AFTER INSERT", "BEFORE UPDATE", "BEFORE UPDATE
// OF 已清款", "BEFORE DELETE". The write fails with `message` for the rows where `when` (written
// over new. / old.) holds, every row when it is empty, until drop().
void make(const Db& db, const QString& name, const QString& event, const QString& table, const QString& when = {},
          const QString& message = QStringLiteral("disk full"));
void drop(const Db& db, const QString& name, const QString& table);
}  // namespace RefuseWrite
