/*
 * Packs the kept rows of each product into one blob and unpacks them again for a whole-shop read.
 * repack walks the kept table in key order, collects one product's distinct key values and its
 * rows, and writes them when the code changes. read undoes this byte for byte, so a put function
 * and its get counterpart must change together, and kFormat with them. A blob is the format byte,
 * the number of values, the values, then the rows, which refer to values by position. The triggers
 * delete a packed row when a kept row changes, so repack has to run after the change, not before
 * it.
 */
#include "common/stocksnapshot.h"

#include "common/db.h"

#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace Stock::Snapshot {
namespace {

constexpr const char* kTable = "当前库存快照";
constexpr const char* kKept = "当前库存表";
// The first byte of every packed row; a reader meeting another one reads the kept table.
constexpr char kFormat = 2;
// repack fetches these by position: 0 is the code, 1 to 5 the keys in the order of Row::keys, 6
// the row count and 7 to 14 the sums in the order of Row::q.
constexpr const char* kColumns =
    "商品编号, 颜色, 尺码, 条码, 批次, 仓库, 行数, 期初数量, 进货数量, 销售数量, 盘点数量差, 调出数量, 调入数量, 拆开数量, 生成数量";

// Seven bits go into each byte, lowest first, and the top bit says that more follow: 300 becomes
// AC 02, while anything below 128 takes one byte.
void putVarint(std::string& out, quint64 v) {
    while (v >= 0x80) {
        out += char(v | 0x80);
        v >>= 7;
    }
    out += char(v);
}

// Fails when the bytes run out or ten of them pass without an end mark. p has moved even then, so
// the caller gives up on the whole blob.
bool getVarint(const char*& p, const char* end, quint64& v) {
    v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const auto b = quint8(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

void putFixed(std::string& out, const void* p) { out.append(static_cast<const char*>(p), 8); }

// Folds the sign into the lowest bit, so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 z) { return qint64(z >> 1) ^ -qint64(z & 1); }

// A sum: a whole number as a varint (low bit 0), anything else as its 8 bytes (low bit 1).
void putNumber(std::string& out, double d) {
    // Whole numbers below 2^52 in size pass through qint64 exactly and leave room for the sign and
    // marker bits. So 3 is zigzagged to 6 and written as 12, one byte, while 2.5 is the byte 1 and
    // then its eight bytes. Negative zero, infinities and NaN take the long form too.
    constexpr double kWhole = double(qint64(1) << 52);
    if (d == std::floor(d) && std::fabs(d) < kWhole && !(d == 0 && std::signbit(d))) {
        putVarint(out, zigzag(qint64(d)) << 1);
        return;
    }
    putVarint(out, 1);
    putFixed(out, &d);
}

bool getNumber(const char*& p, const char* end, double& d) {
    quint64 z;
    if (!getVarint(p, end, z)) return false;
    if (!(z & 1)) {
        d = double(unzigzag(z >> 1));
        return true;
    }
    if (end - p < 8) return false;
    std::memcpy(&d, p, 8);
    p += 8;
    return true;
}

// A kept key value, grouped as GROUP BY groups it: numbers by value (2 and 2.0 alike, -0 as 0).
void putValue(std::string& out, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: out += 'n'; return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        // Up to 2^53 either way an integer has an exact double, so 2 and 2.0 give the same bytes
        // and share one entry. Larger ones stay integers, since rounding could merge neighbours.
        if (i > (sqlite3_int64(1) << 53) || i < -(sqlite3_int64(1) << 53)) {
            out += 'i';
            putFixed(out, &i);
            return;
        }
        [[fallthrough]];
    }
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(v);
        // -0.0 compares equal to 0, so this assignment drops its sign; otherwise the two zeros
        // would differ in their bytes and count as two values.
        if (d == 0) d = 0;
        out += 'd';
        putFixed(out, &d);
        return;
    }
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert the encoding and so
        // change the byte count.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        out += 't';
        putVarint(out, quint64(n));
        out.append(p, size_t(n));
        return;
    }
    default: {
        const int n = sqlite3_value_bytes(v);
        if (n == 0) {  // how the kept table stores null
            out += 'n';
            return;
        }
        out += 'b';
        putVarint(out, quint64(n));
        out.append(static_cast<const char*>(sqlite3_value_blob(v)), size_t(n));
        return;
    }
    }
}

// Sets only the fields that belong to the tag; the others may still hold an earlier product's
// data, as read reuses its values. For text and blobs, data points into the packed blob itself,
// without a copy.
bool getValue(const char*& p, const char* end, Value& v) {
    if (p >= end) return false;
    v.tag = *p++;
    switch (v.tag) {
    case 'n': return true;
    case 'd':
    case 'i':
        if (end - p < 8) return false;
        if (v.tag == 'd') std::memcpy(&v.number, p, 8);
        else std::memcpy(&v.integer, p, 8);
        p += 8;
        return true;
    case 't':
    case 'b': {
        quint64 n;
        if (!getVarint(p, end, n) || quint64(end - p) < n) return false;
        v.data = p;
        v.len = quint32(n);
        p += n;
        return true;
    }
    default: return false;
    }
}

// Whether two kept codes are one product's: text alike but for ASCII letter case (as COLLATE
// NOCASE compares), other values alike.
bool sameCode(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    // 2 and 2.0 are one code, but the number 2 and the text '2' are two.
    if (na || nb) return na && nb && sqlite3_value_double(a) == sqlite3_value_double(b);
    if (ta != tb) return false;
    const int n = sqlite3_value_bytes(a);
    if (n != sqlite3_value_bytes(b)) return false;
    if (ta == SQLITE_TEXT)
        return sqlite3_strnicmp(reinterpret_cast<const char*>(sqlite3_value_text(a)), reinterpret_cast<const char*>(sqlite3_value_text(b)),
                                n) == 0;
    return n == 0 || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(n)) == 0;
}

// The caller has to finalize the statement returned. On failure the message is taken first, as a
// later call on the connection may replace it.
sqlite3_stmt* prepare(sqlite3* h, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        throw DbError(err, sql);
    }
    return st;
}

void bindTop(sqlite3_stmt* st, qint64 top) {
    // The index is 0 when the statement has no :top; then nothing is bound, so conditions without
    // the parameter take the same path.
    if (const int i = sqlite3_bind_parameter_index(st, ":top")) sqlite3_bind_int64(st, i, top);
}

// For statements that return no rows: a single step carries them out, and a row coming back counts
// as a failure.
void run(sqlite3* h, const QString& sql, qint64 top) {
    sqlite3_stmt* st = prepare(h, sql);
    bindTop(st, top);
    const int rc = sqlite3_step(st);
    const QString err = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(err, sql);
}

}  // namespace

// The code column has no declared type, so a number stays a number and a text a text. NOCASE on
// the key makes codes that differ only in ASCII letter case one row, in line with sameCode.
QString tableSql() {
    // 行数: the kept rows packed in 数据, so a reader can tell a missing product from the count.
    return QStringLiteral("CREATE TABLE 当前库存快照 (商品编号 NOT NULL COLLATE NOCASE PRIMARY KEY, 行数 INTEGER NOT NULL, "
                          "数据 BLOB NOT NULL) WITHOUT ROWID");
}

std::vector<Trigger> triggers() {
    const auto make = [](const QString& what, const QString& event, const QString& codes) {
        const QString name = QStringLiteral("快照_当前库存表_%1").arg(what);
        return Trigger{name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON 当前库存表 FOR EACH ROW BEGIN "
                                            "DELETE FROM 当前库存快照 WHERE 商品编号 IN (%3); END")
                                 .arg(name, event, codes)};
    };
    // An update names both codes, as changing a row's code alters two products: the one it leaves
    // and the one it joins.
    return {make(QStringLiteral("新增"), QStringLiteral("INSERT"), QStringLiteral("NEW.商品编号")),
            make(QStringLiteral("删除"), QStringLiteral("DELETE"), QStringLiteral("OLD.商品编号")),
            make(QStringLiteral("修改"), QStringLiteral("UPDATE"), QStringLiteral("OLD.商品编号, NEW.商品编号"))};
}

// keptCondition is applied to both tables, so it may use only columns they share. It has to take
// all rows of a product or none, since the packed row is rebuilt from just the rows selected. A
// product with no kept rows left simply loses its packed row.
void repack(sqlite3* h, const QString& keptCondition, qint64 top) {
    // A file the upgrade has not reached has no packed rows to keep.
    sqlite3_stmt* probe = nullptr;
    const bool exists = sqlite3_prepare_v2(h, "SELECT 1 FROM 当前库存快照 LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!exists) return;
    const QString where = keptCondition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + keptCondition;
    run(h, QStringLiteral("DELETE FROM %1%2").arg(QString::fromUtf8(kTable), where), top);

    const QString select = QStringLiteral("SELECT %1 FROM %2%3").arg(QString::fromUtf8(kColumns), QString::fromUtf8(kKept), where);
    sqlite3_stmt* st = prepare(h, select);
    bindTop(st, top);
    sqlite3_stmt* insert = nullptr;
    sqlite3_value* code = nullptr;
    // Set up before the second prepare, so that a throw there or in the loop still releases all
    // three; each of these calls accepts null.
    const auto done = qScopeGuard([&] {
        sqlite3_finalize(st);
        sqlite3_finalize(insert);
        sqlite3_value_free(code);
    });
    insert = prepare(h, QStringLiteral("INSERT OR REPLACE INTO %1(商品编号, 行数, 数据) VALUES(?, ?, ?)").arg(QString::fromUtf8(kTable)));

    // A product's rows share few distinct key values (its variants, the warehouses): each is
    // written once, and the rows refer to them by number.
    std::vector<std::string> values;
    std::unordered_map<std::string, size_t> index;
    std::string rows, value, data;
    qint64 count = 0;
    const auto flush = [&] {
        if (!code) return;
        data.assign(1, kFormat);
        putVarint(data, values.size());
        for (const std::string& v : values) data += v;
        data += rows;
        // A stepped statement must be reset before it takes new bindings. data is bound without a
        // copy, so it has to stay unchanged until the step is done.
        sqlite3_reset(insert);
        sqlite3_bind_value(insert, 1, code);
        sqlite3_bind_int64(insert, 2, count);
        sqlite3_bind_blob(insert, 3, data.data(), int(data.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("当前库存快照"));
        sqlite3_value_free(code);
        code = nullptr;
    };
    int rc;
    // The kept table's key order puts the rows of one code (in any letter case) side by side.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        sqlite3_value* c = sqlite3_column_value(st, 0);
        if (!code || !sameCode(code, c)) {
            flush();
            // A column value lasts only until the next step, so the code is copied. The product is
            // stored under the spelling of its first row.
            code = sqlite3_value_dup(c);
            if (!code) throw DbError(QStringLiteral("out of memory"), select);
            values.clear();
            index.clear();
            rows.clear();
            count = 0;
        }
        ++count;
        for (int i = 1; i <= 5; ++i) {
            value.clear();
            putValue(value, sqlite3_column_value(st, i));
            // (a product of many batches has many values: those are found through a map)
            size_t at = 0;
            if (values.size() <= 16) {
                while (at < values.size() && values[at] != value) ++at;
            } else {
                // An empty map means it is not built yet for this product. With 17 values the
                // first lookup enters them all, and from then on each new value must be added to
                // both containers.
                if (index.empty())
                    for (size_t i = 0; i < values.size(); ++i) index.emplace(values[i], i);
                const auto it = index.find(value);
                at = it == index.end() ? values.size() : it->second;
            }
            if (at == values.size()) {
                values.push_back(value);
                if (!index.empty()) index.emplace(value, at);
            }
            putVarint(rows, at);
        }
        putVarint(rows, zigzag(sqlite3_column_int64(st, 6)));
        double q[8];
        // Bit i is set when sum i is not zero, and only those sums are written. Opening 10 and
        // sales 3 set bits 0 and 2, so the mask is 5, followed by the bytes 40 and 12.
        quint8 mask = 0;
        for (int i = 0; i < 8; ++i) {
            q[i] = sqlite3_column_double(st, 7 + i);
            if (q[i] != 0) mask |= quint8(1u << i);
        }
        rows += char(mask);
        for (int i = 0; i < 8; ++i)
            if (mask & (1u << i)) putNumber(rows, q[i]);
    }
    // Checked before the last flush, so a scan broken off midway does not store its last product
    // with rows missing.
    if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), select);
    flush();
}

bool formatCurrent(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    bool current = false;
    if (sqlite3_prepare_v2(h, "SELECT substr(数据, 1, 1) = ? FROM 当前库存快照 LIMIT 1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_blob(st, 1, &kFormat, 1, SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        // An empty table counts as current, having nothing of another format; a missing one fails
        // to prepare and leaves false. One row stands for the table here, while read tests the
        // format byte of each.
        current = rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 1);
    }
    sqlite3_finalize(st);
    return current;
}

// Rows are handed over while decoding, so -1 can come after many calls of row, and the caller must
// then discard what it has gathered. The code and the bytes behind the keys are valid only during
// the call.
qint64 read(sqlite3* h, const std::function<void(sqlite3_value*, const Row&)>& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT 商品编号, 行数, 数据 FROM 当前库存快照", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;  // a file the upgrade has not reached
    }
    const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
    qint64 total = 0;
    std::vector<Value> values;
    Row r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 2));
        const char* end = p + sqlite3_column_bytes(st, 2);
        if (!p || *p++ != kFormat) return -1;
        quint64 n;
        // A value takes at least one byte, so a count above the bytes left is corrupt; refusing it
        // here also prevents a huge resize.
        if (!getVarint(p, end, n) || n > quint64(end - p)) return -1;
        values.resize(n);
        for (Value& v : values)
            if (!getValue(p, end, v)) return -1;
        const qint64 count = sqlite3_column_int64(st, 1);
        sqlite3_value* code = sqlite3_column_value(st, 0);
        for (qint64 i = 0; i < count; ++i) {
            for (Value& v : r.keys) {
                quint64 at;
                if (!getVarint(p, end, at) || at >= values.size()) return -1;
                v = values[at];
            }
            quint64 z;
            if (!getVarint(p, end, z) || p >= end) return -1;
            r.rows = unzigzag(z);
            const auto mask = quint8(*p++);
            for (int k = 0; k < 8; ++k) {
                // r is reused from row to row, so a sum missing from the mask has to be set back
                // to 0.
                r.q[k] = 0;
                if ((mask & (1u << k)) && !getNumber(p, end, r.q[k])) return -1;
            }
            row(code, r);
        }
        // Bytes left over mean that 行数 and the blob disagree, so the product cannot be relied on.
        if (p != end) return -1;
        total += count;
    }
    if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("当前库存快照"));
    return total;
}

}  // namespace Stock::Snapshot
