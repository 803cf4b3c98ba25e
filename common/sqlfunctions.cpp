/*
 * Gives a connection the PINYIN collation and the stock functions; SQLite keeps both per
 * connection, so a new one needs this before preparing statements that use them.
 */
#include "common/sqlfunctions.h"

#include <QString>
#include <cstring>
#include <sqlite3.h>

#include "common/stock.h"
#include "platform/gbk.h"

namespace {

int pinyinCompare(void*, int n1, const void* s1, int n2, const void* s2) {
    const QByteArray a = Gbk::encode(QString::fromUtf8(static_cast<const char*>(s1), n1));
    const QByteArray b = Gbk::encode(QString::fromUtf8(static_cast<const char*>(s2), n2));
    const int n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.constData(), b.constData(), size_t(n));
    if (c != 0) return c;
    // When the shared bytes are equal the shorter name sorts first: 张 (2 bytes) against 张三 (4)
    // gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

namespace SqlFunctions {
void registerAll(sqlite3* db) {
    if (!db) return;
    sqlite3_create_collation(db, "PINYIN", SQLITE_UTF8, nullptr, pinyinCompare);
    Stock::registerFunctions(db);
}
}  // namespace SqlFunctions
