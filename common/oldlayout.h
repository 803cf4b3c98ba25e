#pragma once
// Data files of the older generation of the system: telling them apart, and reading their tables,
// as they are, into a new SQLite file that the conversion then works on. The old file is only read.
//
// An Access file (.mdb) is read with mdbtools' commands, each run with an argument list (never a
// shell): mdb-tables for the table names, mdb-schema (Access types) for the columns, mdb-export for
// the rows as CSV. Text comes as quoted fields, a null as an empty unquoted one; yes/no as 1/0,
// stored -1/0; dates as "yyyy-MM-dd HH:mm:ss", a date at midnight as "yyyy-MM-dd"; pictures and
// other binary columns are left out. A column 编号 or ID of whole numbers first in its table is the
// table's autonumber key. An SQLite file of the old layout is copied whole.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Db;

namespace OldLayout {

enum class Kind {
    None,       // not an old file (missing, current layout, or something else entirely)
    Access,     // a Jet/Access data file
    OldSqlite,  // an SQLite file of the shop whose 款式表 has no 尺码
};
// Reads only the first bytes, and for SQLite a read-only connection.
Kind detect(const QString& file);

struct Column {
    QString name;
    QString accessType;  // as mdb-schema writes it: "Text (50)", "Currency", "Boolean", ...
    bool key = false;    // the autonumber key
    QString sqliteType() const;  // the type the column gets in the new file; empty: left out
};

struct Table {
    QString name;
    QList<Column> columns;
};

// One CSV field as mdb-export writes it.
struct Field {
    QString text;
    bool quoted = false;
};

// Parsers of the commands' output.
QStringList parseTables(const QByteArray& out);          // mdb-tables -1
QList<Table> parseSchema(const QByteArray& out);          // mdb-schema <file> access
// Records of mdb-export; quotes doubled inside a quoted field, line breaks kept there.
QList<QList<Field>> parseCsv(const QByteArray& out);
// The same, fed the output as it comes (a table of a million lines is never held whole).
class CsvReader {
public:
    explicit CsvReader(std::function<void(const QList<Field>&)> onRecord);
    ~CsvReader();
    void feed(const QByteArray& chunk);
    void finish();  // the last record, when the output does not end with a line break

private:
    void take(QChar c);
    std::function<void(const QList<Field>&)> onRecord_;
    struct Decoder;
    Decoder* decoder_;
    QList<Field> record_;
    Field field_;
    bool inQuotes_ = false, quoteSeen_ = false, any_ = false;
};
// The stored value of a field of the column.
QVariant value(const Field& field, const Column& column);

// Runs a program with an argument list and hands its standard output to `sink` as it comes; false
// with the error text when it cannot start or fails.
using Sink = std::function<void(const QByteArray& chunk)>;
using Runner = std::function<bool(const QString& program, const QStringList& args, const Sink& sink, QString* error)>;
Runner processRunner();

using Progress = std::function<void(const QString& text)>;

// Reads every table of the Access file into target (a new, empty database), each table as it is.
// False with the reason in the system's words (and the tool's text) in *error.
bool importAccess(const QString& mdbFile, const Db& target, const Runner& runner, QString* error,
                  const Progress& progress = {});

// A copy of an SQLite file of the old layout at target (a new file), read through a read-only
// connection. False with the engine's text in *error.
bool copySqlite(const QString& file, const QString& target, QString* error);

}  // namespace OldLayout
