// The key codec (keycodec.h).
#include "common/stock/keycodec.h"

#include <QStringList>
#include <cstring>

namespace Stock::detail {

// One value of a key as GROUP BY tells values apart: numbers by value (2 and 2.0 are one group),
// text and blobs by their bytes, null as one value of its own.
void appendKey(std::string& key, sqlite3_value* v) {
    const auto appendBytes = [&key](char tag, const void* p, int n) {
        key += tag;
        const quint32 len = quint32(n);
        key.append(reinterpret_cast<const char*>(&len), sizeof len);
        if (n > 0) key.append(static_cast<const char*>(p), size_t(n));
    };
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: key += 'n'; return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i > (sqlite3_int64(1) << 53) || i < -(sqlite3_int64(1) << 53)) {  // beyond a double's exact range
            key += 'i';
            key.append(reinterpret_cast<const char*>(&i), sizeof i);
            return;
        }
        [[fallthrough]];
    }
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(v);
        if (d == 0) d = 0;  // -0.0 groups with 0
        key += 'd';
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        appendBytes('t', p, sqlite3_value_bytes(v));
        return;
    }
    default: {
        const void* p = sqlite3_value_blob(v);
        appendBytes('b', p, sqlite3_value_bytes(v));
        return;
    }
    }
}

// A product code's key: text without regard to ASCII letter case, as COLLATE NOCASE compares it.
void appendCodeKey(std::string& key, sqlite3_value* v) {
    const size_t at = key.size();
    appendKey(key, v);
    if (key[at] != 't') return;
    for (size_t i = at + 1 + sizeof(quint32); i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = char(key[i] - 'A' + 'a');
}

void appendValue(std::string& out, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        out += 'i';
        out.append(reinterpret_cast<const char*>(&i), sizeof i);
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        out += 'd';
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    default: appendKey(out, v);  // null, text and blobs as they are
    }
}

// Reads one value appendKey wrote at pos and moves past it.
QVariant readKey(std::string_view key, size_t& pos) {
    const char tag = key[pos++];
    switch (tag) {
    case 'n': return QVariant();
    case 'i': {
        qint64 i;
        std::memcpy(&i, key.data() + pos, sizeof i);
        pos += sizeof i;
        return QVariant(qlonglong(i));
    }
    case 'd': {
        double d;
        std::memcpy(&d, key.data() + pos, sizeof d);
        pos += sizeof d;
        return QVariant(d);
    }
    default: {
        quint32 len;
        std::memcpy(&len, key.data() + pos, sizeof len);
        pos += sizeof len;
        const char* p = key.data() + pos;
        pos += len;
        if (tag == 't') return QString::fromUtf8(p, qsizetype(len));
        return QByteArray(p, qsizetype(len));
    }
    }
}

// A kept key as stored (keyColumn), as appendKey writes the value it stands for.
void appendStoredKey(std::string& key, sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) {
        appendKey(key, v);
        return;
    }
    const int n = sqlite3_value_bytes(v);
    if (n == 0) {
        key += 'n';
        return;
    }
    key += 'b';
    const quint32 len = quint32(n - 1);
    key.append(reinterpret_cast<const char*>(&len), sizeof len);
    key.append(static_cast<const char*>(sqlite3_value_blob(v)) + 1, size_t(n - 1));
}

// Moves past one value appendKey wrote at pos.
void skipKey(std::string_view key, size_t& pos) {
    const char tag = key[pos++];
    if (tag == 'n') return;
    if (tag == 'd' || tag == 'i') {
        pos += 8;
        return;
    }
    quint32 len;
    std::memcpy(&len, key.data() + pos, sizeof len);
    pos += sizeof len + len;
}

void bindKey(Sqlite::Statement& st, int first, std::string_view key) {
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const char tag = key[pos++];
        const int idx = first + i;
        if (tag == 'n') {
            st.bindEmptyBlob(idx);  // null and blobs as the kept table stores them (keyColumn)
        } else if (tag == 'i' || tag == 'd') {
            if (tag == 'i') {
                qint64 v;
                std::memcpy(&v, key.data() + pos, sizeof v);
                st.bind(idx, sqlite3_int64(v));
            } else {
                double v;
                std::memcpy(&v, key.data() + pos, sizeof v);
                st.bind(idx, v);
            }
            pos += 8;
        } else {
            quint32 len;
            std::memcpy(&len, key.data() + pos, sizeof len);
            pos += sizeof len;
            if (tag == 't') {
                st.bindText(idx, key.substr(pos, len));
            } else {
                std::string blob(1, '\0');
                blob.append(key.data() + pos, len);
                st.bindBlob(idx, blob);
            }
            pos += len;
        }
    }
}

QString describeKey(std::string_view key, const std::string& code) {
    QStringList parts;
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const QVariant v = readKey(key, pos);
        if (i == 0 && !code.empty()) parts << QString::fromStdString(code);
        else parts << (v.isNull() ? QStringLiteral("(空)") : v.toString());
    }
    return parts.join(QLatin1Char('/'));
}

}  // namespace Stock::detail
