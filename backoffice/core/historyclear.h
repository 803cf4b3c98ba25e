#pragma once
// Emptying chosen groups of history tables (清空部分数据). The chosen items are cleared in one
// transaction: all of them or, when a statement fails, none.
#include <QList>
#include <QString>
#include <QStringList>

class Db;

namespace HistoryClear {

constexpr int kItems = 19;
// The captions of the 19 items, in order.
const QStringList& captions();

// Empties a table and restarts its autonumber. The key column names the autonumber; SQLite keeps
// one counter per table, so it only documents the call.
void EmptyTable(const Db& db, const QString& table, const QString& keyColumn);

struct Context {
    QString user;             // for the log row
    QString department;       // 部门 of the recreated first user
    QString defaultPassword;  // its password
};
// Runs the ticked items in item order and logs "清空部分数据！", all in one transaction.
// A failing statement throws DbError and nothing is changed.
void clear(const Db& db, const QList<int>& items, const Context& ctx);

}  // namespace HistoryClear
