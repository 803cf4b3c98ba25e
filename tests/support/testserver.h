#pragma once
// The whole suite runs a second time against a PostgreSQL server (scripts/test-server starts a
// private one and names it in STORVANE_TEST_PGPORT): every program folder then gets a database of
// its own on that server, named in its data/db.ini, and dropped with the folder.
#include <QString>

namespace TestServer {
// Whether this run is against the server.
bool active();
// A new empty database for the current program folder, written into its data/db.ini.
void attach();
// Drops the current folder's database (every connection to it is ended first).
void detach();
// The database name of the current folder ("" on the file).
QString database();
// Ends every connection to the current folder's database, as a server that restarts would;
// returns how many there were.
int dropConnections();
}  // namespace TestServer

// Skips a test of the data file itself (its bytes, side files, copies) in the server run.
#define SKIP_ON_SERVER(why)                                      \
    do {                                                         \
        if (TestServer::active()) GTEST_SKIP() << (why);        \
    } while (0)
