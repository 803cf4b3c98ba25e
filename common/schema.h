#pragma once
// The current layout of data/data.mdb: every table, column and index, the default settings
// rows and the reserved first user. Everything here is safe to run again on a current file.
class Db;

namespace Schema {
// Creates what is missing: tables, columns, indexes, settings rows, the first user.
void ensure(const Db& db);
}  // namespace Schema
