#pragma once
// Rows into one server table through COPY ... FROM STDIN: one stream for the whole table, where an
// insert per row costs a round trip each. Values go in COPY's text form; the server checks each
// one as an insert would and refuses the whole copy at the first it cannot take.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Db;
struct pg_conn;

class ServerCopyIn {
public:
    enum class Kind { Text, Number, Bytes };
    // Starts the copy of these columns (as the server spells them); throws DbError.
    ServerCopyIn(const Db& server, const QString& table, const QStringList& columns, const QList<Kind>& kinds);
    ~ServerCopyIn();  // a copy not finished is abandoned: the server keeps none of its rows
    ServerCopyIn(const ServerCopyIn&) = delete;
    ServerCopyIn& operator=(const ServerCopyIn&) = delete;

    // One row, its values in the columns' order. A blank text in a number column is no number: null.
    void addRow(const QList<QVariant>& values);
    // Ends the copy. On a refusal throws DbError with the server's text; *refusedRow then holds the
    // row (from 1) the server named, 0 when it named none.
    void finish(qint64* refusedRow = nullptr);

private:
    static constexpr qsizetype kFlushAt = 1 << 16;
    void flush();
    pg_conn* conn_ = nullptr;
    QString table_;
    QList<Kind> kinds_;
    QByteArray buffer_;
    bool open_ = false;
};
