#pragma once
// The benchmark shop on a PostgreSQL server, to time the stock there beside the file: with
// BENCH_SERVER=<port> (a server on BENCH_SERVER_HOST, default 127.0.0.1, as BENCH_SERVER_USER,
// default postgres, trusted login), the shop of the file is copied into the server database
// BENCH_SERVER_DB (default storvane_bench) once, row for row, its kept stock counted there, and
// kept while its marker matches the file's (and the rows other benchmarks add to the file, counted).
#include <functional>

class Db;

namespace ServerData {
// Whether BENCH_SERVER names a server.
bool wanted();
// Copies the shop on Db::main() (its file) to the server where the server's copy is missing or of
// another generator, and leaves Db::main() open on the server.
void moveShopToServer();
// A benchmark program's main: opens the benchmark shop, lets fill add its own rows to the file, moves
// the shop to the server where one is wanted (so its copy holds those rows too), runs the benchmarks.
int runOnShop(int argc, char** argv, const std::function<void()>& fill = {});
// The floor of a whole-shop read of the kept figures on the server: every kept row fetched, every
// column read, nothing done with the values. Returns the rows read.
long long scanKeptRows(const Db& db);
}  // namespace ServerData
