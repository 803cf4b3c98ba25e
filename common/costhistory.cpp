// The kept purchase cost history (costhistory.h).
#include "common/costhistory.h"

#include "common/db.h"
#include "common/dialect.h"
#include "common/enginevalues.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <array>
#include <chrono>
#include <deque>

namespace CostHistory {
namespace {

const QString kTable = QStringLiteral("进价日累计表");
const QString kServerIndex = QStringLiteral("进价日累计表_键");
const QString kServerEndIndex = QStringLiteral("进价日累计表_止");
const QString kRecount = QStringLiteral("均价_重算");

// One kind of row that adds to the history. Expressions are over the row "R".
struct Source {
    const char* table;
    const char* day;
    const char* condition;
    const char* amount;
    const char* quantity;
    QStringList watched;  // every column the row's contribution depends on
};

const QList<Source>& sources() {
    static const QList<Source> s = {
        {"采购明细记录表", "COALESCE(substr(R.短日期, 1, 10), '')", "R.有效 <> 0 AND R.数量 > 0 AND R.商品编号 IS NOT NULL",
         "COALESCE(R.实价 * R.数量, 0)", "R.数量",
         {"商品编号", "颜色", "尺码", "条码", "批次", "短日期", "有效", "数量", "实价"}},
        {"颜色尺码表", "'2001-01-01'", "R.期初数量 > 0 AND R.商品编号 IS NOT NULL", "COALESCE(R.期初进价 * R.期初数量, 0)",
         "R.期初数量", {"商品编号", "颜色", "尺码", "条码", "批次", "期初数量", "期初进价"}},
    };
    return s;
}

const char* const kParts[] = {"颜色", "尺码", "条码", "批次"};
const char* const kKeys[] = {"键", "色", "码", "条", "批"};

QString over(const char* expr, const QString& row) {
    return QString::fromUtf8(expr).replace(QStringLiteral("R."), row + QLatin1Char('.'));
}

// The five variant keys of a row, in kKeys' order.
QStringList keyValues(const QString& row) {
    QStringList v{QStringLiteral("UPPER(%1.商品编号)").arg(row)};
    for (const char* p : kParts) v << QStringLiteral("COALESCE(TRIM(%1.%2), '')").arg(row, QString::fromUtf8(p));
    return v;
}

// "a.键 = b.键 AND ..." over the five keys; values: expressions in place of b's columns.
QString sameVariant(const QString& a, const QStringList& values) {
    QStringList terms;
    for (int i = 0; i < 5; ++i) terms << QStringLiteral("%1.%2 = %3").arg(a, QString::fromUtf8(kKeys[i]), values.at(i));
    return terms.join(QStringLiteral(" AND "));
}
QStringList columnsOf(const QString& t) {
    QStringList v;
    for (const char* k : kKeys) v << t + QLatin1Char('.') + QString::fromUtf8(k);
    return v;
}
QString keyList() {
    QStringList v;
    for (const char* k : kKeys) v << QString::fromUtf8(k);
    return v.join(QLatin1Char(','));
}

// The contributions of a source's rows read from `from` (aliased r), signed: keys, 日, 额, 量.
QString contributions(const Source& s, const QString& from, int sign) {
    const QStringList keys = keyValues(QStringLiteral("r"));
    QStringList cols;
    for (int i = 0; i < 5; ++i) cols << QStringLiteral("%1 AS %2").arg(keys.at(i), QString::fromUtf8(kKeys[i]));
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("SELECT %1, %2 AS 日, %3%4 AS 额, %3%5 AS 量 FROM %6 r WHERE %7")
        .arg(cols.join(QStringLiteral(", ")), over(s.day, QStringLiteral("r")), minus, over(s.amount, QStringLiteral("r")),
             over(s.quantity, QStringLiteral("r")), from, over(s.condition, QStringLiteral("r")));
}

// Every day row of every variant, counted from the lines; on the server with the day each row
// holds until (止: the variant's next day, null for its latest).
QString fillSql(bool server) {
    QStringList branches;
    for (const Source& s : sources()) branches << contributions(s, QString::fromUtf8(s.table), +1);
    const QString keys = keyList();
    return QStringLiteral("INSERT INTO %1(%2,日,额,量%4) SELECT %2,日, ROUND(SUM(额) OVER w, 8), ROUND(SUM(量) OVER w, 6)%5 FROM "
                          "(SELECT %2,日, SUM(额) AS 额, SUM(量) AS 量 FROM (%3) x GROUP BY %2,日) g "
                          "WINDOW w AS (PARTITION BY %2 ORDER BY 日 ROWS UNBOUNDED PRECEDING)")
        .arg(kTable, keys, branches.join(QStringLiteral(" UNION ALL ")), server ? QStringLiteral(",止") : QString(),
             server ? QStringLiteral(", LEAD(日) OVER w") : QString());
}

// The unit cost of the history row h, rounded to cents; 0 where nothing positive was bought.
QString rowCost(const QString& h) {
    return QStringLiteral("CASE WHEN %1.量 > 0 THEN ROUND(%1.额 / %1.量, 2) ELSE 0 END").arg(h);
}

// ---- The file: row triggers. ----

// The row `row` (NEW or OLD) of s added (sign +1) or taken out (-1): its day row and every later
// one of the variant changed, then the day row made where missing, from the latest earlier one
// (which the change did not touch). A purchase of the day, the usual case, makes one new row.
QString fileChange(const Source& s, const QString& row, int sign) {
    const QStringList keys = keyValues(row);
    const QString day = over(s.day, row), condition = over(s.condition, row);
    const QString sign_ = sign < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const QString amount = sign_ + QLatin1Char(' ') + over(s.amount, row), quantity = sign_ + QLatin1Char(' ') + over(s.quantity, row);
    const QString earlier = QStringLiteral("COALESCE((SELECT p.%1 FROM %2 p WHERE %3 AND p.日 < %4 ORDER BY p.日 DESC LIMIT 1), 0)")
                                .arg(QStringLiteral("%1"), kTable, sameVariant(QStringLiteral("p"), keys), day);
    return QStringLiteral("UPDATE %1 SET 额 = ROUND(额 %2, 8), 量 = ROUND(量 %3, 6) WHERE %4 AND %5 AND 日 >= %6; "
                          "INSERT INTO %1(%7,日,额,量) SELECT %8, %6, ROUND(%9 %2, 8), ROUND(%10 %3, 6) WHERE %4 "
                          "AND NOT EXISTS (SELECT 1 FROM %1 p WHERE %11 AND p.日 = %6); ")
        .arg(kTable, amount, quantity, condition, sameVariant(kTable, keys), day, keyList(), keys.join(QStringLiteral(", ")),
             earlier.arg(QStringLiteral("额")))
        .arg(earlier.arg(QStringLiteral("量")), sameVariant(QStringLiteral("p"), keys));
}

struct FileTrigger {
    QString name, sql;
};

QString triggerName(const Source& s, const char* what) {
    return QStringLiteral("均价_%1_%2").arg(QString::fromUtf8(s.table), QString::fromUtf8(what));
}

std::vector<FileTrigger> fileTriggers() {
    std::vector<FileTrigger> out;
    for (const Source& s : sources()) {
        const QString t = QString::fromUtf8(s.table);
        const auto make = [&](const char* what, const QString& event, const QString& when, const QString& body) {
            const QString name = triggerName(s, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" FOR EACH ROW%4 BEGIN %5END")
                                     .arg(name, event, t, when, body)});
        };
        QStringList changed;
        for (const QString& c : s.watched) changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
        make("新增", QStringLiteral("INSERT"), QString(), fileChange(s, QStringLiteral("NEW"), +1));
        make("删除", QStringLiteral("DELETE"), QString(), fileChange(s, QStringLiteral("OLD"), -1));
        make("修改", QStringLiteral("UPDATE OF ") + s.watched.join(QLatin1Char(',')),
             QStringLiteral(" WHEN ") + changed.join(QStringLiteral(" OR ")),
             fileChange(s, QStringLiteral("OLD"), -1) + fileChange(s, QStringLiteral("NEW"), +1));
    }
    return out;
}

// Rows stored in key order: a variant's days are neighbours, its latest day up to a date one seek.
QString fileTableSql() {
    return QStringLiteral("CREATE TABLE %1 (键 TEXT NOT NULL, 色 TEXT NOT NULL, 码 TEXT NOT NULL, 条 TEXT NOT NULL, "
                          "批 TEXT NOT NULL, 日 TEXT NOT NULL, 额 REAL NOT NULL DEFAULT 0, 量 REAL NOT NULL DEFAULT 0, "
                          "PRIMARY KEY (键,色,码,条,批,日)) WITHOUT ROWID")
        .arg(kTable);
}

QString fileSqlOf(const Db& db, const QString& type, const QString& name) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type=:t AND name=:n"), {{"t", type}, {"n", name}}).toString();
}

// ---- The server: statement triggers over the statement's rows. ----

// Function bodies go to the server as written: the text it keeps is compared with ours.
void run(const Db& db, const QString& sql) {
    QSqlQuery q(db.handle());
    if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
}

// The changes of one statement per variant-day, from the rows it added (new_rows) and took away
// (old_rows); a change that comes to nothing (a column that does not count) is left out.
QString serverDeltas(const Source& s, bool added, bool removed) {
    QStringList branches;
    if (added) branches << Dialect::toServer(contributions(s, QStringLiteral("new_rows"), +1));
    if (removed) branches << Dialect::toServer(contributions(s, QStringLiteral("old_rows"), -1));
    const QString keys = keyList();
    return QStringLiteral("SELECT %1, 日, sum(额) AS 额, sum(量) AS 量 FROM (%2) x GROUP BY %1, 日 "
                          "HAVING round(CAST(sum(额) AS numeric), 8) <> 0 OR round(CAST(sum(量) AS numeric), 6) <> 0")
        .arg(keys, branches.join(QStringLiteral(" UNION ALL ")));
}

// A new day row starts from the latest earlier one and holds until the next later one; then the
// row before each changed day holds until that day (a new row of the same statement included).
QString serverApply(const QString& deltas) {
    const QString keys = keyList();
    return QStringLiteral(
               "INSERT INTO %1 (%2, 日, 额, 量, 止) SELECT %3, d.日, coalesce(p.额, 0), coalesce(p.量, 0), "
               "(SELECT e.日 FROM %1 e WHERE %5 AND e.日 > d.日 ORDER BY e.日 ASC NULLS FIRST LIMIT 1) FROM (%4) d "
               "LEFT JOIN LATERAL (SELECT e.额, e.量 FROM %1 e WHERE %5 AND e.日 < d.日 ORDER BY e.日 DESC NULLS LAST LIMIT 1) p ON true "
               "ON CONFLICT (%2, 日) DO NOTHING; "
               "UPDATE %1 AS t SET 止 = s.日 FROM (SELECT %3, d.日, (SELECT e.日 FROM %1 e WHERE %5 AND e.日 < d.日 "
               "ORDER BY e.日 DESC NULLS LAST LIMIT 1) AS 前 FROM (%4) d) s WHERE %7 AND t.日 = s.前 AND t.止 IS DISTINCT FROM s.日; "
               "UPDATE %1 AS t SET 额 = round(CAST(t.额 + s.额 AS numeric), 8), 量 = round(CAST(t.量 + s.量 AS numeric), 6) "
               "FROM (SELECT %6, e.日, sum(d.额) AS 额, sum(d.量) AS 量 FROM (%4) d JOIN %1 e ON %5 AND e.日 >= d.日 "
               "GROUP BY %6, e.日) s WHERE %7 AND t.日 = s.日; ")
        .arg(kTable, keys, columnsOf(QStringLiteral("d")).join(QStringLiteral(", ")), deltas,
             sameVariant(QStringLiteral("e"), columnsOf(QStringLiteral("d"))), columnsOf(QStringLiteral("e")).join(QStringLiteral(", ")),
             sameVariant(QStringLiteral("t"), columnsOf(QStringLiteral("s"))));
}

struct ServerEvent {
    const char* what;
    const char* event;
    const char* referencing;
    bool added, removed;
};
const ServerEvent kServerEvents[] = {
    {"新增", "INSERT", "NEW TABLE AS new_rows", true, false},
    {"删除", "DELETE", "OLD TABLE AS old_rows", false, true},
    {"修改", "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows", true, true},
};

// The same lock every save takes: one writer of the history at a time, in a fixed order.
QString serverFunctionBody(const Source& s, const ServerEvent& t) {
    return QStringLiteral(" BEGIN PERFORM pg_advisory_xact_lock(%1); %2RETURN NULL; END ")
        .arg(QString::fromLatin1(Db::kServerWriteLockKey), serverApply(serverDeltas(s, t.added, t.removed)));
}
QString recountBody() {
    return QStringLiteral(" BEGIN DELETE FROM %1; %2; RETURN NULL; END ").arg(kTable, Dialect::toServer(fillSql(true)));
}

QString serverTableSql() {
    return QStringLiteral("CREATE TABLE %1 (键 TEXT COLLATE ucs_basic NOT NULL, 色 TEXT COLLATE ucs_basic NOT NULL, "
                          "码 TEXT COLLATE ucs_basic NOT NULL, 条 TEXT COLLATE ucs_basic NOT NULL, 批 TEXT COLLATE ucs_basic NOT NULL, "
                          "日 TEXT COLLATE ucs_basic NOT NULL, 额 DOUBLE PRECISION NOT NULL DEFAULT 0, 量 DOUBLE PRECISION NOT NULL DEFAULT 0, "
                          "止 TEXT COLLATE ucs_basic)")
        .arg(kTable);
}

QString functionSource(const Db& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = :n AND pronamespace = "
                                    "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
                     {{"n", name}})
        .toString();
}
bool serverTriggerInPlace(const Db& db, const QString& table, const QString& name, const QString& function) {
    return db.exists(QStringLiteral("SELECT 1 FROM pg_trigger tr JOIN pg_class c ON c.oid = tr.tgrelid JOIN pg_proc p ON p.oid = tr.tgfoid "
                                    "WHERE tr.tgname = :n AND c.relname = :t AND p.proname = :f AND tr.tgenabled = 'O' "
                                    "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
                     {{"n", name}, {"t", table}, {"f", function}});
}
bool serverIndexInPlace(const Db& db, const QString& name, bool unique, int columns) {
    return db.exists(QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
                                    "WHERE c.relname = :n AND t.relname = :t AND i.indisunique = :u AND i.indnatts = :c"),
                     {{"n", name}, {"t", kTable}, {"u", unique}, {"c", columns}});
}
bool serverTableInPlace(const Db& db) {
    return db.tableExists(kTable) && serverIndexInPlace(db, kServerIndex, true, 6) && serverIndexInPlace(db, kServerEndIndex, false, 1);
}
QString truncateName(const Source& s) { return triggerName(s, "清空"); }

// Makes (with make) or checks every server function and trigger; false where one is missing or other.
bool serverParts(const Db& db, bool make) {
    bool inPlace = true;
    const auto function = [&](const QString& name, const QString& body) {
        if (functionSource(db, name) == body) return;
        inPlace = false;
        if (make)
            run(db, QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $f$%2$f$").arg(name, body));
    };
    const auto trigger = [&](const QString& table, const QString& name, const QString& fn, const QString& how) {
        if (serverTriggerInPlace(db, table, name, fn)) return;
        inPlace = false;
        if (!make) return;
        run(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON %2").arg(name, table));
        run(db, QStringLiteral("CREATE TRIGGER \"%1\" %2 ON %3 %4 EXECUTE FUNCTION \"%5\"()")
                    .arg(name, how.section(QLatin1Char('|'), 0, 0), table, how.section(QLatin1Char('|'), 1), fn));
    };
    function(kRecount, recountBody());
    for (const Source& s : sources()) {
        const QString table = QString::fromUtf8(s.table);
        for (const ServerEvent& t : kServerEvents) {
            const QString name = triggerName(s, t.what);
            function(name, serverFunctionBody(s, t));
            trigger(table, name, name,
                    QStringLiteral("AFTER %1|REFERENCING %2 FOR EACH STATEMENT")
                        .arg(QString::fromLatin1(t.event), QString::fromLatin1(t.referencing)));
        }
        // A table emptied at once fires no row trigger: the history is counted again.
        trigger(table, truncateName(s), kRecount, QStringLiteral("AFTER TRUNCATE|FOR EACH STATEMENT"));
    }
    return inPlace;
}

}  // namespace

QString table() { return kTable; }

bool keptInPlace(const Db& db) {
    if (db.isServer()) return serverTableInPlace(db) && serverParts(db, false);
    if (fileSqlOf(db, QStringLiteral("table"), kTable) != fileTableSql()) return false;
    for (const FileTrigger& t : fileTriggers())
        if (fileSqlOf(db, QStringLiteral("trigger"), t.name) != t.sql) return false;
    return true;
}

void ensureKept(const Db& db) {
    Db::Transaction tx(db);
    bool fresh = false;
    if (db.isServer()) {
        if (!serverTableInPlace(db)) {
            run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kTable));
            run(db, serverTableSql());
            // Newest day first, as the readers ask (the server puts DESC's nulls first otherwise).
            run(db, QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON %2 (%3, 日 DESC NULLS LAST)").arg(kServerIndex, kTable, keyList()));
            // The reports take the rows holding over their period.
            run(db, QStringLiteral("CREATE INDEX \"%1\" ON %2 (止)").arg(kServerEndIndex, kTable));
            fresh = true;
        }
        // A line written while a trigger was missing or other is not in the history.
        if (!serverParts(db, true)) fresh = true;
    } else {
        if (fileSqlOf(db, QStringLiteral("table"), kTable) != fileTableSql()) {
            db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kTable));
            db.exec(fileTableSql());
            fresh = true;
        }
        QHash<QString, QString> have;
        for (const Row& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'")))
            have.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString());
        for (const FileTrigger& t : fileTriggers()) {
            if (have.value(t.name) == t.sql) continue;
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(t.name));
            db.exec(t.sql);
            // A line written while the trigger was missing or other is not in the history.
            fresh = true;
        }
    }
    if (fresh) {
        db.exec(QStringLiteral("DELETE FROM %1").arg(kTable));
        db.exec(fillSql(db.isServer()));
    }
    tx.commit();
}

void rebuildKept(const Db& db) {
    Db::Transaction tx(db);
    if (db.isServer()) db.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(kTable));
    db.exec(QStringLiteral("DELETE FROM %1").arg(kTable));
    db.exec(fillSql(db.isServer()));
    tx.commit();
}

QString unitCostSql(const QString& code, const QString& colour, const QString& size, const QString& barcode, const QString& batch,
                    const QString& day) {
    return QStringLiteral("COALESCE((SELECT %4 FROM %1 h WHERE %2 AND h.日 <= %3 ORDER BY h.日 DESC LIMIT 1), 0)")
        .arg(kTable, sameVariant(QStringLiteral("h"), {QStringLiteral("UPPER(%1)").arg(code), colour, size, barcode, batch}), day,
             rowCost(QStringLiteral("h")));
}

QStringList variantKeyColumns(const QString& row) { return keyValues(row); }

namespace {
// The unit cost of a history row's sums, rounded to cents as rowCost has the engine round it.
double rowCostOf(bool server, double amount, double quantity) {
    if (!(quantity > 0)) return 0;
    return server ? EngineValues::serverRound(amount / quantity, 2) : EngineValues::fileRound(amount / quantity, 2);
}

// The five key parts of a row from column `first` on, each with its length, so no two variants
// share one text; false for a row without a code.
bool appendVariantKey(std::string& out, const DbRow& row, int first) {
    if (row.isNull(first)) return false;
    for (int i = first; i < first + 5; ++i) {
        const std::string_view part = row.utf8(i);
        const auto size = std::uint32_t(part.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out += part;
    }
    return true;
}
bool variantKey(std::string& out, const DbRow& row, int first) {
    out.clear();
    return appendVariantKey(out, row, first);
}
std::array<std::string_view, 5> keyParts(std::string_view key) {
    std::array<std::string_view, 5> parts;
    for (std::size_t at = 0, i = 0; i < 5; ++i) {
        std::uint32_t size;
        std::memcpy(&size, key.data() + at, sizeof size);
        at += sizeof size;
        parts[i] = key.substr(at, size);
        at += size;
    }
    return parts;
}
// A text as a JSON string.
void appendJsonText(std::string& out, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}
}  // namespace

// Each row's variant key and day in blocks that never move, the key's hash worked out on the
// reading thread: most rows are of variants not sold, only looked up once and dropped.
struct PeriodCosts::Sent {
    struct Held {
        const char* key;
        std::uint32_t keySize, daySize;
        std::size_t hash;
        double amount, quantity;
    };
    std::deque<Held> rows;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free = nullptr;
    std::size_t left = 0;
    std::string key;

    void add(const DbRow& row) {
        if (!variantKey(key, row, 0)) return;
        const std::string_view day = row.utf8(5);
        const std::size_t size = key.size() + day.size();
        if (size > left) {
            left = std::max<std::size_t>(size, 1 << 20);
            blocks.push_back(std::make_unique_for_overwrite<char[]>(left));
            free = blocks.back().get();
        }
        std::memcpy(free, key.data(), key.size());
        std::memcpy(free + key.size(), day.data(), day.size());
        rows.push_back({free, std::uint32_t(key.size()), std::uint32_t(day.size()), Bytes::Hash()(key), row.number(6), row.number(7)});
        free += size;
        left -= size;
    }
};

PeriodCosts PeriodCosts::start(const Db& db, const QString& from, const QString& to) {
    PeriodCosts out;
    out.server_ = db.isServer();
    out.db_ = &db;
    out.from_ = from;
    out.to_ = to;
    if (!out.server_) return out;  // the file seeks the lines' variants as variant() meets them
    // The server keeps each row's end day (止) and sends every row holding over the period:
    // matching them with the variants sold took the server longer than sending them all (a hash
    // join over five texts each). The sums come bare and the cost is worked out here: the server's
    // numeric rounding of 128,000 rows took longer than reading them. Kept as they come, without a
    // map: at 200,000 products most rows are of variants not sold in the period, and a map of them
    // all took twice as long as reading them.
    out.sent_ = std::make_shared<Sent>();
    out.reads_.push_back(db.readRowsAside(
        QStringLiteral("SELECT %1, h.日, h.额, h.量 FROM %2 h WHERE h.日 <= :to AND (h.止 > :from OR h.止 IS NULL)")
            .arg(columnsOf(QStringLiteral("h")).join(QStringLiteral(", ")), kTable),
        {{QStringLiteral(":from"), from}, {QStringLiteral(":to"), to}}, [sent = out.sent_](const DbRow& row) { sent->add(row); }));
    return out;
}

std::uint32_t PeriodCosts::variant(const DbRow& row, int first) {
    if (!variantKey(scratch_, row, first)) return kNone;
    const auto found = variants_.find(scratch_);
    if (found != variants_.end()) return found->second;
    const auto n = std::uint32_t(variants_.size());
    const auto added = variants_.emplace(scratch_, n).first;
    if (!server_) {
        // The file seeks the new variants while the caller reads on, one batch at a time.
        unsent_.push_back({keyParts(added->first), n});
        if (unsent_.size() >= kBatch && (reads_.empty() || reads_.back().wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            sendFileBatch();
    }
    return n;
}

void PeriodCosts::wait() {
    if (!db_ || waited_) return;
    waited_ = true;
    sold_.assign(variants_.size(), {});
    if (!server_ && !unsent_.empty()) sendFileBatch();
    std::exception_ptr failed;
    for (auto& read : reads_) {
        try {
            read.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
    if (server_) {
        // The lines' variants by hash, open addressing: a table small enough to stay in the cache
        // while every row the server sent is looked up in it.
        struct Slot {
            std::size_t hash;
            std::uint32_t variant;
        };
        std::size_t mask = 1;
        while (mask < 2 * variants_.size() + 1) mask <<= 1;
        std::vector<Slot> byHash(mask, {0, kNone});
        --mask;
        std::vector<std::string_view> keys(variants_.size());
        for (const auto& [key, n] : variants_) {
            keys[n] = key;
            const std::size_t hash = Bytes::Hash()(key);
            std::size_t at = hash & mask;
            while (byHash[at].variant != kNone) at = (at + 1) & mask;
            byHash[at] = {hash, n};
        }
        for (const Sent::Held& row : sent_->rows) {
            const std::string_view key(row.key, row.keySize);
            for (std::size_t at = row.hash & mask; byHash[at].variant != kNone; at = (at + 1) & mask) {
                if (byHash[at].hash != row.hash || keys[byHash[at].variant] != key) continue;
                sold_[byHash[at].variant].push_back({std::string(row.key + row.keySize, row.daySize), row.amount, row.quantity, 0});
                break;
            }
        }
        sent_.reset();
    } else {
        for (const auto& rows : found_)
            for (auto& [n, day] : *rows) sold_[n].push_back(std::move(day));
        found_.clear();
    }
    for (auto& days : sold_) {
        std::sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return a.day < b.day; });
        for (Day& d : days) d.cost = rowCostOf(server_, d.amount, d.quantity);
    }
}

void PeriodCosts::sendFileBatch() {
    // Each variant's rows from the latest day before the period to its end, sought in the history's
    // key order: half the time of seeking them in the order the lines came. Each batch on a
    // connection of its own while the caller reads its lines. (The variants sold, read there from
    // the lines, took a second pass over the lines, longer than the lines themselves; the variants
    // split over several connections at once took longer than all of them on one.)
    std::sort(unsent_.begin(), unsent_.end());
    std::string json = "[";
    for (const auto& [parts, n] : unsent_) {
        if (json.size() > 1) json += ',';
        json += '[' + std::to_string(n);
        for (const std::string_view part : parts) {
            json += ',';
            appendJsonText(json, part);
        }
        json += ']';
    }
    json += ']';
    unsent_.clear();
    QStringList v;
    for (int i = 0; i < 5; ++i) v << QStringLiteral("json_extract(value, '$[%1]') AS %2").arg(i + 1).arg(QString::fromUtf8(kKeys[i]));
    const QStringList vk = columnsOf(QStringLiteral("v"));
    auto rows = std::make_shared<std::vector<std::pair<std::uint32_t, Day>>>();
    found_.push_back(rows);
    reads_.push_back(db_->readRowsAside(
        QStringLiteral("WITH v AS (SELECT json_extract(value, '$[0]') AS n, %1 FROM json_each(:keys)) SELECT v.n, h.日, h.额, h.量 "
                       "FROM v JOIN %2 h ON %3 AND h.日 <= :to AND h.日 >= COALESCE((SELECT MAX(p.日) FROM %2 p WHERE %4 AND p.日 < :from), '')")
            .arg(v.join(QStringLiteral(", ")), kTable, sameVariant(QStringLiteral("h"), vk), sameVariant(QStringLiteral("p"), vk)),
        {{QStringLiteral(":keys"), QString::fromUtf8(json.data(), qsizetype(json.size()))},
         {QStringLiteral(":from"), from_},
         {QStringLiteral(":to"), to_}},
        [rows](const DbRow& row) {
            rows->emplace_back(std::uint32_t(row.number(0)), Day{std::string(row.utf8(1)), row.number(2), row.number(3), 0});
        }));
}

double PeriodCosts::unitCost(std::uint32_t variant, std::string_view day) const {
    if (variant == kNone) return 0;
    // The latest kept day up to `day`: among the rows holding over the period, the one holding on it.
    const auto& days = sold_[variant];
    const auto at = std::upper_bound(days.begin(), days.end(), day, [](std::string_view d, const Day& row) { return d < row.day; });
    return at == days.begin() ? 0 : std::prev(at)->cost;
}

}  // namespace CostHistory
