#pragma once
// The key codec: the values of a row's key as bytes that compare and hash as GROUP BY tells the
// values apart, so the readers and the check group lines without building a string per line.
#include "common/bytesmap.h"
#include "common/sqlitestatement.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Stock::detail {

// Keys are looked up by their bytes without building a string per line.
using BytesHash = Bytes::Hash;
using BytesMap = Bytes::Map<int>;

// One value of a key as GROUP BY tells values apart: numbers by value (2 and 2.0 are one group),
// text and blobs by their bytes, null as one value of its own.
void appendKey(std::string& key, sqlite3_value* v);
// A product code's key: text without regard to ASCII letter case, as COLLATE NOCASE compares it.
void appendCodeKey(std::string& key, sqlite3_value* v);
// Reads one value appendKey (or appendValue) wrote at pos and moves past it.
QVariant readKey(std::string_view key, size_t& pos);
// One value as it is, in the bytes readKey reads: integers as integers, -0.0 as itself.
void appendValue(std::string& out, sqlite3_value* v);
// A kept key as stored (keyColumn), as appendKey writes the value it stands for.
void appendStoredKey(std::string& key, sqlite3_value* v);
// Moves past one value appendKey wrote at pos.
void skipKey(std::string_view key, size_t& pos);
// Binds the six values of a kept key from parameter `first` on, as the kept table stores them.
void bindKey(Sqlite::Statement& st, int first, std::string_view key);
// A kept key for the check's message; code: the spelling of a text code.
QString describeKey(std::string_view key, const std::string& code);

}  // namespace Stock::detail
