#pragma once
// Moving a shop from its data file to the PostgreSQL server: an existing data/data.mdb is copied
// into the EMPTY server database that data/db.ini names, whole and verified, or not at all.
//
// The file is read from a snapshot (the file itself is only read). On the server, in one
// transaction: the layout is made as for a new database, every table's rows are written with their
// own autonumbers (the tables' triggers held off, so the totals they keep are copied as the file
// has them rather than counted twice) and each sequence is moved past its numbers; the kept stock
// is not copied but built again from the copied documents. Before the commit, the row count and
// the sum of every numeric column of every table are compared with the file; any difference, any
// failure, rolls the whole copy back and leaves the server database empty, as it was.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ServerCopy {

enum class Result {
    Done,
    NotServer,       // data/db.ini names no server
    InUse,           // a program of this folder runs
    SourceProblem,   // no data file, not a database, damaged, another program's, too old to read
    ConnectFailed,   // the server cannot be reached or refuses the login
    TargetNotEmpty,  // the server database already holds tables: nothing was changed
    Failed,          // a row could not be written: nothing was left on the server
    Mismatch,        // the figures differ after the copy: nothing was left on the server
};

struct Outcome {
    Result result = Result::Failed;
    QString text;             // what staff read, in the system's words
    QStringList differences;  // Mismatch: one line per difference
    int tables = 0;           // Done: tables copied
    qint64 rows = 0;          // Done: rows copied
};

// Copies the file (data/data.mdb when empty) into the server database data/db.ini names.
Outcome copy(const QString& sourceFile = QString());

// The figures compared: row count and the sum of each numeric column, per table.
struct Figures {
    qint64 rows = 0;
    QMap<QString, double> sums;  // column (lower case) -> sum
};
// The differences between the file's and the server's figures, in the system's words; empty when
// they agree (sums to within rounding of the last digits).
QStringList compare(const QMap<QString, Figures>& file, const QMap<QString, Figures>& server);

// Tables that are never copied: the kept stock and the kept purchase cost history, which the
// server builds from the documents.
bool isKeptStockTable(const QString& table);

}  // namespace ServerCopy
