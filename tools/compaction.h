#pragma once
// Compacting data/data.mdb: the engine writes a compacted copy to data/temp.mdb, the copy is
// checked, and it takes the name of the database. The database itself is only read until then.
#include <QString>
#include <QStringList>

#include "common/stock.h"

namespace Compaction {

QString source();      // data/data.mdb
QString tempFile();    // data/temp.mdb

enum class Result {
    Done,
    InUse,        // a program of this folder runs: nothing was done
    Failed,       // no compacted copy: the database is as it was, no temp.mdb is left
    NotReplaced,  // the copy is in temp.mdb, the database could not be replaced and is as it was
    OnServer,     // the database is on a PostgreSQL server: no file was touched
};
struct Outcome {
    Result result = Result::Failed;
    QStringList running;  // InUse: the programs that run
    QString detail;       // Failed, NotReplaced: what went wrong, in the system's words
    Stock::CheckResult check;  // Done: the kept stock figures of the compacted copy
};
// A temp.mdb left by an earlier run is removed first.
Outcome compact();
// What the tool says on a server installation: the server keeps its own space, no file is compacted.
QString serverMessage();

inline const QString kLogUser = QStringLiteral("Squallet");

}  // namespace Compaction
