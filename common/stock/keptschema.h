#pragma once
// The kept figures' tables and triggers, generated from the sources: what a file must hold for
// the database to keep the current stock itself.
#include <QString>
#include <QStringList>
#include <vector>

class Db;

namespace Stock::detail {
struct Source;

// A line table and the union rows each of its lines makes (a transfer line makes two).
struct LineTable {
    QString table;
    std::vector<const Source*> sources;
};
std::vector<LineTable> lineTables();
// Every column of the table that changes where or whether its lines count.
QStringList watchedColumns(const LineTable& t);

// Creates the table where missing (or made again where it is of another layout) and every
// trigger whose text is missing or other; tells whether the table was made and whether a trigger
// was.
void ensureKeptParts(const Db& db, bool* createdTable, bool* madeTrigger);
// Whether the table and every trigger stand as this program makes them.
bool keptInPlace(const Db& db);

}  // namespace Stock::detail
