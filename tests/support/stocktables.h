#pragma once
// The tables that numbering, products and the stock formula read, for tests and the benchmark.
// Stop-gap while the full catalogue is being written: every statement is "if not exists", so once
// the schema creates these tables this creates nothing.
class Db;

namespace StockTables {
void ensure(const Db& db);
}
