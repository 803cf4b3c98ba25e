#pragma once
// The current layout of data/data.mdb: every table, column and index, the default settings
// rows and the reserved first user. Everything here is safe to run again on a current file.
#include <QList>
#include <QString>
#include <QStringList>

class Db;

namespace Schema {

struct Column {
    const char* name;
    const char* type;  // SQLite type with its constraint or default
};

struct Table {
    const char* name;
    QList<Column> columns;  // in creation order
};

struct Index {
    const char* name;
    const char* table;
    const char* columns;  // "a,b,c"
};

struct Setting {
    const char* key;
    const char* value;
};

// The whole catalogue, as the code creates it.
const QList<Table>& tables();
const QList<Index>& indexes();
// Settings rows a new file gets (an existing row keeps its value).
const QList<Setting>& settings();

// Creates what is missing: tables, columns, indexes, settings rows, the first user.
// An existing table gets its missing columns by ALTER TABLE ADD COLUMN; nothing is dropped.
void ensure(const Db& db);

// Inserts every settings row that is missing, with its default.
void insertMissingSettings(const Db& db);

// Whether a column of that name is a yes/no (-1/0) or an autonumber column in the layout. Result
// windows use it: such columns hold numbers but are not summed.
bool isFlagColumn(const QString& column);
bool isAutoNumberColumn(const QString& column);
// Whether a layout type is the autonumber key.
bool isAutoNumberType(const char* type);
// The server's autonumber of a table's key column: the sequence it takes numbers from, and the
// trigger (and its function) that numbers a row bringing none. Unquoted names.
QString serverSequence(const QString& table, const QString& column);
QString serverNumbering(const QString& table, const QString& column);

// Option string of a new file.
QString defaultOptionString();
}  // namespace Schema
