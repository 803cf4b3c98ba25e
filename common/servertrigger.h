#pragma once
// A row trigger on the PostgreSQL server from statements written as the file's triggers write
// them (NEW.列, OLD.列): one function per trigger, run after each row's insert, update or delete.
#include <QString>

class Db;

namespace ServerTrigger {
// Makes (or makes again) the trigger `name` on `table`. Each body runs for its event; an empty
// body: the trigger does not fire on that event. The update body sees both OLD and NEW.
void make(const Db& db, const QString& name, const QString& table, const QString& onInsert, const QString& onDelete,
          const QString& onUpdate);
// Whether the trigger stands.
bool exists(const Db& db, const QString& name, const QString& table);
}  // namespace ServerTrigger
