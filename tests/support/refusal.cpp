/*
 * Narrows RefuseWrite to inserts: both functions pass their arguments on, and onInsert fixes the
 * event to BEFORE INSERT.
 */
#include "refusal.h"

#include "refusewrite.h"

namespace Refusal {
void onInsert(const Db& db, const QString& name, const QString& table, const QString& when, const QString& message) {
    RefuseWrite::make(db, name, QStringLiteral("BEFORE INSERT"), table, when, message);
}

void drop(const Db& db, const QString& name, const QString& table) { RefuseWrite::drop(db, name, table); }
}  // namespace Refusal
