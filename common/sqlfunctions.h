#pragma once
// Collations and functions that statements need, registered on every connection in one place.
struct sqlite3;

namespace SqlFunctions {
// PINYIN: Chinese names in pinyin order, by their GBK bytes (GB2312 level 1 is in pinyin order).
void registerAll(sqlite3* db);
}  // namespace SqlFunctions
