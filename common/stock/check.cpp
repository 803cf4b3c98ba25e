#include "common/stock.h"
#include "common/stock/keptschema.h"
#include "common/stock/keptsql.h"
#include "common/stock/keycodec.h"
#include "common/stock/sources.h"
#include "common/db.h"
#include "common/oplog.h"

#include <QScopeGuard>
#include <cmath>
#include <functional>

namespace Stock {
using namespace detail;

namespace {

// The union's sums per variant and warehouse, codes missing from 商品表 included, as the kept
// table holds them.
struct Tally {
    double q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    qint64 rows = 0;
    std::string code;  // a text code as first met (the key holds it folded)
};

// The key of a kept or union row: its code folded, the other keys as they are.
void appendRowKey(std::string& key, sqlite3_stmt* st) {
    appendCodeKey(key, sqlite3_column_value(st, 0));
    for (int i = 1; i < 6; ++i) appendKey(key, sqlite3_column_value(st, i));
}

void noteSpelling(Tally& t, sqlite3_stmt* st) {
    if (t.code.empty() && sqlite3_column_type(st, 0) == SQLITE_TEXT)
        t.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
}
using TallyMap = std::unordered_map<std::string, Tally, BytesHash, BytesEq>;

void stepAll(sqlite3* h, const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    const QString err = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(err, sql);
}

// One pass over each line table's covering index, in variant order.
TallyMap tallyLines(sqlite3* h) {
    TallyMap m;
    std::string key, lastKey;
    Tally* last = nullptr;
    for (const Source& s : kSources) {
        const int col = columnIndex(s);
        QString sql = QStringLiteral("SELECT 商品编号, %1, %2, %3, %4, %5, %6 FROM %7")
                          .arg(partValue(QStringLiteral("颜色")), partValue(QStringLiteral("尺码")), partValue(QStringLiteral("条码")),
                               partValue(QStringLiteral("批次")), QString::fromUtf8(s.warehouse), QString::fromUtf8(s.quantity),
                               QString::fromUtf8(s.table));
        if (s.condition) sql += QStringLiteral(" WHERE ") + QString::fromUtf8(s.condition);
        last = nullptr;
        stepAll(h, sql, [&](sqlite3_stmt* st) {
            key.clear();
            appendRowKey(key, st);
            if (!last || key != lastKey) {
                last = &m[key];
                lastKey = key;
                noteSpelling(*last, st);
            }
            ++last->rows;
            if (sqlite3_column_type(st, 6) != SQLITE_NULL) last->q[col] += sqlite3_column_double(st, 6);
        });
    }
    return m;
}

// Sums added in another order differ in the last bits only.
bool same(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

TallyMap readKept(sqlite3* h, bool withPending = true) {
    TallyMap m;
    std::string key;
    QStringList keys;
    for (const QString& k : QString::fromUtf8(kKeyList).split(QLatin1Char(','))) keys << keyColumn(k);
    const QString select = QStringLiteral("SELECT %1, %2, 行数 FROM ").arg(keys.join(QStringLiteral(", ")), sumList());
    stepAll(h, select + QStringLiteral("当前库存表"),
            [&](sqlite3_stmt* st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);  // a second row of one key (never made by the triggers) adds up
                for (int i = 0; i < 8; ++i) t.q[i] += sqlite3_column_double(st, 6 + i);
                t.rows += sqlite3_column_int64(st, 14);
            });
    if (!withPending) return m;
    // The pending changes add to their key; a key they bring to 0 rows and 0 stock is gone.
    stepAll(h, select + QStringLiteral("当前库存变动 ORDER BY ID"),
            [&](sqlite3_stmt* st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);
                for (int i = 0; i < 8; ++i) t.q[i] += sqlite3_column_double(st, 6 + i);
                t.rows += sqlite3_column_int64(st, 14);
            });
    for (auto it = m.begin(); it != m.end();) {
        bool empty = it->second.rows == 0;
        for (int i = 0; i < 8 && empty; ++i) empty = same(it->second.q[i], 0);
        it = empty ? m.erase(it) : std::next(it);
    }
    return m;
}


bool same(const Tally& a, const Tally& b) {
    if (a.rows != b.rows) return false;
    for (int i = 0; i < 8; ++i)
        if (!same(a.q[i], b.q[i])) return false;
    return true;
}

double stockOf(const Tally& t) { return t.q[0] + t.q[1] - t.q[2] + t.q[3] - t.q[4] + t.q[5] - t.q[6] + t.q[7]; }

void writeKept(const Db& db, const TallyMap& lines) {
    sqlite3* h = db.sqliteHandle();
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    db.exec(QStringLiteral("DELETE FROM 当前库存变动"));
    const char* sql =
        "INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,期初数量,进货数量,销售数量,盘点数量差,调出数量,调入数量,"
        "拆开数量,生成数量,行数) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromUtf8(sql));
    const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
    for (const auto& [key, t] : lines) {
        sqlite3_reset(st);
        bindKey(st, 1, key);
        if (!t.code.empty()) sqlite3_bind_text(st, 1, t.code.data(), int(t.code.size()), SQLITE_STATIC);  // as the lines spell it
        for (int i = 0; i < 8; ++i) sqlite3_bind_double(st, 7 + i, t.q[i]);
        sqlite3_bind_int64(st, 15, t.rows);
        if (sqlite3_step(st) != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromUtf8(sql));
    }
}
}  // namespace

void ensureKept(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    bool created = false, madeTrigger = false;
    ensureKeptParts(db, &created, &madeTrigger);
    // A trigger made again: lines may have changed without it, or the kept keys were written
    // another way by an earlier version. Either way the kept figures are filled again.
    if (created || madeTrigger) writeKept(db, tallyLines(db.sqliteHandle()));
    t.commit();
    foldPending(db);
}

void rebuildKept(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    writeKept(db, tallyLines(db.sqliteHandle()));
    t.commit();
}

namespace {

// Counts the rows whose kept figures differ from the lines' and describes the first few.
void compare(const TallyMap& lines, const TallyMap& kept, CheckResult& r) {
    r.differences = 0;
    r.examples.clear();
    const auto note = [&](const std::string& key, const Tally* k, const Tally* l) {
        ++r.differences;
        if (r.examples.size() >= 5) return;
        r.examples << QStringLiteral("%1：记录%2，单据%3")
                          .arg(describeKey(key, (l ? l : k)->code), k ? QString::number(DbValue::money(stockOf(*k))) : QStringLiteral("无"),
                               l ? QString::number(DbValue::money(stockOf(*l))) : QStringLiteral("无"));
    };
    for (const auto& [key, l] : lines) {
        const auto it = kept.find(std::string_view(key));
        if (it == kept.end()) note(key, nullptr, &l);
        else if (!same(it->second, l)) note(key, &it->second, &l);
    }
    for (const auto& [key, k] : kept)
        if (lines.find(std::string_view(key)) == lines.end()) note(key, &k, nullptr);
}
}  // namespace

CheckResult checkKept(const Db& db, const QString& user) {
    CheckResult r;
    sqlite3* h = db.sqliteHandle();
    bool clean = false;
    {
        // The usual case, all in order, is read from one snapshot while the cash desk goes on saving.
        Db::Transaction read(db, Db::Transaction::Deferred);
        if (keptInPlace(db)) {
            compare(tallyLines(h), readKept(h), r);
            clean = r.differences == 0;
        }
        read.commit();
    }
    if (!clean) {
        // Again under the write lock, so nothing is saved between the reading and the rebuilding.
        Db::Transaction t(db, Db::Transaction::Immediate);
        bool created = false;
        ensureKeptParts(db, &created, &r.repairedTriggers);
        const TallyMap lines = tallyLines(h);
        compare(lines, readKept(h), r);
        // A table made just now was empty: that is no finding.
        if (created) r.differences = 0, r.examples.clear();
        if (r.differences > 0 || created) {
            writeKept(db, lines);
            r.rebuilt = true;
        }
        t.commit();
    }
    QStringList found;
    if (r.repairedTriggers) found << QStringLiteral("库存记录规则缺失或被改动，已重新建立");
    if (r.differences > 0)
        found << QStringLiteral("%1处库存数与单据不符，已按单据重新计算（%2）")
                     .arg(r.differences)
                     .arg(r.examples.join(QStringLiteral("；")) + (r.differences > r.examples.size() ? QStringLiteral("……") : QString()));
    if (found.isEmpty()) {
        r.text = QStringLiteral("库存核对完毕，库存数与单据相符。");
    } else {
        r.text = QStringLiteral("库存核对：") + found.join(QStringLiteral("；")) + QStringLiteral("。");
        AddLog(db, user, r.text);
    }
    return r;
}

}  // namespace Stock
