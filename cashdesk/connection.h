#pragma once
// How the cash desk reaches the shop's database at start: the PostgreSQL server data/db.ini names,
// or data/data.mdb on this computer. A data file shared between computers over the network is
// refused: SQLite's write-ahead log cannot be shared that way, and the sales would be damaged.
#include <QString>

class Db;

namespace CashConnection {

// The file systems over which a folder is shared between computers (statfs magic numbers).
bool isNetworkFileSystem(quint64 magic);
// The file system of a folder as statfs tells it; 0 when it cannot be told.
using Probe = quint64 (*)(const QString& folder);
// Tests stand in for the operating system; nullptr restores it.
void setProbe(Probe probe);
bool onNetworkShare(const QString& folder);

QString networkShareMessage(const QString& file);
QString emptyServerMessage(const QString& shownServer);

// Opens Db for the cash desk, which never creates or upgrades the database: on a server
// installation the server (no file guard applies), which must hold the shop's data; else the
// data file, unless it lies on a network share. On failure one message has been shown, the
// connection is closed and nothing was written.
bool open(Db& db);

// What the login's 套账 box shows: the file's place, or the server and its database.
QString shownDatabase(const Db& db);

}  // namespace CashConnection
