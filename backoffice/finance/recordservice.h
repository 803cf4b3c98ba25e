#pragma once
// The generic record windows' statements: one row of a table added or updated from a list of
// "column=type" lines. Table and column names come only from the program's own lists: a table
// outside kTables or a column the table does not have is refused before any statement is built;
// every value is bound.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Db;

namespace Records {

// The tables these windows may write.
const QStringList& tables();

struct Field {
    QString column;
    QString type;  // string, stringlist, integer, float, date, boolean
};
// "资产编号=string" lines; a line without "=" or with an unknown type is left out.
QList<Field> parse(const QStringList& fieldList);
// Whether every field is a column of the table and the table is one of tables().
bool allowed(const Db& db, const QString& table, const QList<Field>& fields);

// The next free code of the first "string" column: the row count plus one, raised while a row has
// it, at least three digits.
QString nextCode(const Db& db, const QString& table, const QString& column);

enum class Check { Ok, MissingKey, KeyExists, MissingName, NameExists, NotAllowed, NotNumber, OutOfRange };
struct Result {
    Check check = Check::Ok;
    QString column;  // the column the check names
};
// "请输入资产编号", "该资产编号已经存在！", "资产名称不能为空!", ...
QString text(const Result& r);

// Values by column, as the controls hold them (a check box "1" or "0").
using Values = QMap<QString, QString>;

// Adds a row: position 1 (the key) and 2 (the name) must be filled and unique. One insert, with
// the log row `caption`. Throws DbError (nothing written).
Result insert(const Db& db, const QString& table, const QList<Field>& fields, const Values& values,
              const QString& caption, const QString& user);
// Updates the row of that ID: position 2 must be filled; an empty date keeps the stored one.
Result update(const Db& db, const QString& table, const QList<Field>& fields, const Values& values, qint64 id);

// The printed text: "column: value" padded to 80 characters, one line per field.
QStringList printLines(const QList<Field>& fields, const Values& values);

}  // namespace Records
