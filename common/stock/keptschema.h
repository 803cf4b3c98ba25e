#pragma once
// The kept figures' tables and triggers, generated from the sources: what a file must hold for
// the database to keep the current stock itself.
#include <QString>
#include <vector>

class Db;

namespace Stock::detail {

// Creates the table where missing (or made again where it is of another layout) and every
// trigger whose text is missing or other; tells whether the table was made and whether a trigger
// was.
void ensureKeptParts(const Db& db, bool* createdTable, bool* madeTrigger);
// Whether the table and every trigger stand as this program makes them.
bool keptInPlace(const Db& db);

}  // namespace Stock::detail
