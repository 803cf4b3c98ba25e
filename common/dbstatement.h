#pragma once
// One statement prepared once and run many times with positional values ("?"), for a save that
// writes or asks a thousand times in one transaction (the purchase order's lines, variants and
// prices). On the file it speaks to SQLite directly: Qt's binding builds a name for every
// positional value it binds, which cost a 1,000-line order more than the engine's own inserts.
// On the server it is Db's prepared query, translated as every statement is.
//
// Values are bound as Qt's drivers bind them: a null QVariant or a null QString is NULL, an empty
// QString is '', numbers and yes/no values are numbers (bind -1/0 for a flag, as DbValue::flag
// gives). Each run takes the values bound since the one before. run() throws DbError on an engine
// error, with the engine's text and the statement. A statement lives inside the work that makes it
// (one save), never longer than its connection.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Db;

class DbStatement {
public:
    DbStatement(const Db& db, const QString& sql);  // throws DbError
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    // The value of the index-th "?" (from 0) for the next run.
    void bind(int index, const QVariant& value);
    // The same for a value whose kind is known, without a QVariant: a text (null: NULL), a text
    // already in UTF-8 (null: NULL), a number, a whole number.
    void bindText(int index, const QString& text);
    void bindUtf8(int index, const QByteArray& text);
    void bindNumber(int index, double value);
    void bindInteger(int index, qint64 value);
    // Runs with the values bound; true when the statement gives a row (value() reads it).
    bool run();
    // `row` n times, comma-separated: the VALUES of a statement for n rows.
    static QString repeated(const QString& row, qsizetype n);
    // Binds values from the first "?" on and runs.
    bool run(const QVariantList& values);
    // The next row of a select; false after the last.
    bool next();
    // Gives up the rows not read (what a select holds open until its end).
    void reset();
    // A column of the current row: text as QString, whole numbers as qint64, others as double,
    // NULL as a null QVariant.
    QVariant value(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A question or a write of many rows, `batch` rows to a statement: on a server each statement is a
// round trip, and a document of a thousand lines would otherwise make a thousand. makeSql(n) gives
// the statement for n rows (each size prepared once); bindRow(q, at, i) binds row i's values from
// parameter `at` on; read (may be empty) takes each row a statement gives. Throws DbError.
void runInBatches(const Db& db, qsizetype count, int columns, const std::function<QString(qsizetype)>& makeSql,
                  const std::function<void(DbStatement&, int, qsizetype)>& bindRow,
                  const std::function<void(DbStatement&)>& read = {}, qsizetype batch = 100);
