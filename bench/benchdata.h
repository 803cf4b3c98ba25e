#pragma once
// A shop of realistic size for the benchmarks: 20,000 products, 60,000 variant rows over three
// warehouses, 1,000,000 movement lines across the five line tables, 5,000 partners with their
// sales and purchase documents and 20,000 customer payments. Generated once into
// <folder>/data/data.mdb and reused while its size marker matches.
#include <QString>

class Db;
namespace benchmark::internal {
class Benchmark;
}

namespace BenchData {
// Where the shops are kept: $BENCH_DATA, else bench-data beside the benchmark.
QString folder();
// The whole main() of a benchmark on the shop: opens it, runs the benchmarks, closes it.
int runOnShop(int argc, char** argv);
// Points appDir() at folder, opens Db::main() on the shop's file, generating it when missing.
void openShop(const QString& folder);
// The shop's size: BENCH_PRODUCTS products (20,000) and BENCH_LINES movement lines (1,000,000).
// Another size is kept in a folder of its own under folder().
int products();
int lines();
// Adds min and max to the statistics of repeated runs (--benchmark_repetitions=N).
void minMax(benchmark::internal::Benchmark* b);
// The floor of a whole-shop stock read: a bare scan of the kept rows, every column read, nothing
// done with the values. Returns the rows read.
long long scanKeptRows(const Db& db);
// A product code of the shop, 0 <= i < products() (of the catalogue, < 100,000).
QString productCode(int i);
// A partner code, 0 <= i < 5,000 (customers below 4,500, suppliers above); document numbers.
QString partnerCode(int i);
QString salesNumber(int i);
QString purchaseNumber(int i);
// The cash desk's catalogue: 100,000 products of one variant each and 300,000 sales lines, in
// <folder>/catalogue.mdb on the connection db, generated when missing.
void openCatalogue(Db& db, const QString& folder);
QString catalogueBarcode(int i);
}  // namespace BenchData
