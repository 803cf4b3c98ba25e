// The check of the kept figures against the lines, and the rebuild from the lines.
#include "common/stock.h"
#include "common/stock/keptschema.h"
#include "common/stock/keptserver.h"
#include "common/stock/keptsql.h"
#include "common/stock/keycodec.h"
#include "common/stock/sources.h"
#include "common/db.h"
#include "common/sqlitestatement.h"
#include "common/oplog.h"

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
void appendRowKey(std::string& key, const Sqlite::Statement& st) {
    appendCodeKey(key, st.value(0));
    for (int i = 1; i < 6; ++i) appendKey(key, st.value(i));
}

void noteSpelling(Tally& t, const Sqlite::Statement& st) {
    if (t.code.empty() && st.type(0) == SQLITE_TEXT) t.code.assign(st.bytes(0));
}
using TallyMap = Bytes::Map<Tally>;

void stepAll(sqlite3* h, const QString& sql, const std::function<void(const Sqlite::Statement&)>& row) {
    Sqlite::Statement st(h, sql);
    while (st.step()) row(st);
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
        stepAll(h, sql, [&](const Sqlite::Statement& st) {
            key.clear();
            appendRowKey(key, st);
            if (!last || key != lastKey) {
                last = &m[key];
                lastKey = key;
                noteSpelling(*last, st);
            }
            ++last->rows;
            if (st.type(6) != SQLITE_NULL) last->q[col] += st.real(6);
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
            [&](const Sqlite::Statement& st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);  // a second row of one key (never made by the triggers) adds up
                for (int i = 0; i < 8; ++i) t.q[i] += st.real(6 + i);
                t.rows += st.int64(14);
            });
    if (!withPending) return m;
    // The pending changes add to their key; a key they bring to 0 rows and 0 stock is gone.
    stepAll(h, select + QStringLiteral("当前库存变动 ORDER BY ID"),
            [&](const Sqlite::Statement& st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);
                for (int i = 0; i < 8; ++i) t.q[i] += st.real(6 + i);
                t.rows += st.int64(14);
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


void writeKept(const Db& db, const TallyMap& lines) {
    sqlite3* h = db.sqliteHandle();
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    db.exec(QStringLiteral("DELETE FROM 当前库存变动"));
    Sqlite::Statement st(h, QStringLiteral("INSERT INTO 当前库存表(%1,%2,行数) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                .arg(QString::fromUtf8(kKeyList), sumList()));
    for (const auto& [key, t] : lines) {
        st.reset();
        bindKey(st, 1, key);
        if (!t.code.empty()) st.bindStatic(1, t.code);  // as the lines spell it
        for (int i = 0; i < 8; ++i) st.bind(7 + i, t.q[i]);
        st.bind(15, sqlite3_int64(t.rows));
        st.run();
    }
}
}  // namespace

void ensureKept(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    if (db.isServer()) {
        bool created = false, madeTrigger = false;
        ensureServerKept(db, &created, &madeTrigger);
        if (created || madeTrigger) rebuildServerKept(db);
        t.commit();
        return;
    }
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
    if (db.isServer()) {
        rebuildServerKept(db);
        t.commit();
        return;
    }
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
                          .arg(describeKey(key, (l ? l : k)->code), k ? QString::number(DbValue::money(stockOf(k->q))) : QStringLiteral("无"),
                               l ? QString::number(DbValue::money(stockOf(l->q))) : QStringLiteral("无"));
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

namespace {
// The server's differences as the check reports them.
void noteServer(const QList<ServerDifference>& found, CheckResult& r) {
    r.differences = int(found.size());
    r.examples.clear();
    for (const ServerDifference& d : found) {
        if (r.examples.size() >= 5) break;
        r.examples << QStringLiteral("%1：记录%2，单据%3")
                          .arg(d.key, d.inKept ? QString::number(DbValue::money(d.keptStock)) : QStringLiteral("无"),
                               d.inLines ? QString::number(DbValue::money(d.lineStock)) : QStringLiteral("无"));
    }
}

// The check on the server: the same steps, the comparison made by the server in one statement.
void checkServer(const Db& db, CheckResult& r) {
    bool clean = false;
    {
        const bool own = !serverInTransaction(db);
        Db::Transaction read(db, Db::Transaction::Deferred);
        // One snapshot for every statement of the check, as the file's reading transaction has
        // (a caller's transaction keeps its own).
        if (own) db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        if (serverKeptInPlace(db)) {
            noteServer(compareServerKept(db), r);
            clean = r.differences == 0;
        }
        read.commit();
    }
    if (clean) return;
    Db::Transaction t(db, Db::Transaction::Immediate);
    bool created = false;
    ensureServerKept(db, &created, &r.repairedTriggers);
    // Under the table's lock, so no line outside the write lock falls between the comparing and
    // the rebuilding.
    db.exec(QStringLiteral("LOCK TABLE 当前库存表 IN EXCLUSIVE MODE"));
    noteServer(compareServerKept(db), r);
    if (created) r.differences = 0, r.examples.clear();
    if (r.differences > 0 || created) {
        rebuildServerKept(db);
        r.rebuilt = true;
    }
    t.commit();
}
}  // namespace

namespace {
void checkFile(const Db& db, CheckResult& r) {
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
    if (clean) return;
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
}  // namespace

CheckResult checkKept(const Db& db, const QString& user) {
    CheckResult r;
    if (db.isServer()) checkServer(db, r);
    else checkFile(db, r);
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
