#pragma once
// The kept figures on a PostgreSQL server: 当前库存表 written directly by a PL/pgSQL trigger on the
// opening rows and each line table, in the line's own transaction. Nothing is pending there: the
// server's row locks keep a key's row exact under several writers, so the readers, the check and
// the rebuild read 当前库存表 alone.
#include <QString>
#include <QStringList>
#include <QVariant>

class Db;
struct pg_conn;

namespace Stock::detail {

// Whether SQL written now is for the server (the program's connection).
bool serverSql();
// libpq's connection under a server Db; null for another.
pg_conn* serverConnection(const Db& db);
// Whether a server connection is inside a transaction (a failed statement there spoils it).
bool serverInTransaction(const Db& db);

// Table, index, functions and triggers, made where missing or other; tells whether the table was
// made (it is then empty) and whether a function or trigger was.
void ensureServerKept(const Db& db, bool* createdTable, bool* madeTrigger);
// Whether the table and every function and trigger stand as this program makes them.
bool serverKeptInPlace(const Db& db);
// Empties 当前库存表 and fills it from the lines, inside the caller's write transaction; other
// writers wait for the table until it commits.
void rebuildServerKept(const Db& db);

// One key whose kept figures differ from the lines'.
struct ServerDifference {
    QString key;          // 商品编号/颜色/尺码/条码/批次/仓库, "(空)" for a null
    QVariant code;        // 商品编号 as one of the rows spells it
    bool inLines = false, inKept = false;
    double lineStock = 0, keptStock = 0;
};
// Every key whose kept figures differ from the lines', in key order. Inside the caller's
// transaction, whose settings for large reads (jit, work_mem) it sets for the rest of it.
QList<ServerDifference> compareServerKept(const Db& db);

}  // namespace Stock::detail
