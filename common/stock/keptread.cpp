// Reading the kept figures into a collector (keptread.h).
#include "common/stock/keptread.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/db.h"

namespace Stock {
using namespace detail;

namespace detail {

namespace {
// Kept rows a product is given room for: its variants in every warehouse, with some to spare (the
// benchmark shops have 9 and 8.4).
constexpr size_t kRoomPerProduct = 12;
}  // namespace

bool keptExists(sqlite3* h) { return Sqlite::Statement::tryPrepare(h, "SELECT 1 FROM 当前库存表, 当前库存变动 LIMIT 0").ok(); }

bool hasPending(sqlite3* h) {
    auto st = Sqlite::Statement::tryPrepare(h, "SELECT EXISTS (SELECT 1 FROM 当前库存变动)");
    // When in doubt, the form that adds them.
    return !(st.ok() && st.stepCode() == SQLITE_ROW) || st.integer(0) != 0;
}

void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts, bool pendingBySql) {
    const QString productCondition =
        g.source.productParam.isEmpty() ? QString() : QStringLiteral("商品编号 = %1 COLLATE NOCASE").arg(g.source.productParam);
    if (withProducts) part.products = loadProducts(h, productColumns, kr.range, productCondition, &params);
    Collector& c = part.collector;
    c.products = &part.products.index;
    c.keyCount = int(otherKeys.size());
    c.codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    // Grouped by every key of the kept table: each of its rows is a group of its own.
    bool eachRowAGroup = c.codeInKey && otherKeys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
    kr.eachRowAGroup = eachRowAGroup;
    c.groups.clear();
    c.keys.clear();
    c.allGroups.clear();
    c.perProduct.clear();
    c.perProduct.resize(c.codeInKey && !eachRowAGroup ? part.products.rows.size() : 0);
    c.lastCode.clear();
    c.lastProduct = -1;
    c.key.clear();
    if (g.keys.isEmpty()) c.group(-1);
    if (g.source.productParam.isEmpty() && withProducts && c.codeInKey) {
        // A whole-shop read, or one reader's share of it, per product: room for its rows at once, as
        // growing a large buffer step by step copies it and touches fresh memory each time. Sized
        // from the products read, with some to spare (pages never written cost nothing): counting a
        // share's kept rows stepped through all of them once more. A share that has more grows.
        const size_t rows = part.products.rows.size() * kRoomPerProduct + 1;
        c.groups.reserve(rows);
        c.keys.reserve(rows * 40);
    }

    // The keys as stored (null as the empty blob, turned back below): nullif() would copy every text.
    QStringList cols = otherKeys;
    cols << QStringLiteral("商品编号");
    for (const char* n : kSumNames) cols << QString::fromUtf8(n);
    // The kept rows as they are, but those of products with pending changes: these come after,
    // with their pending changes added, from a statement that reads only their kept rows.
    kr.pending = pendingBySql && hasPending(h);
    if (kr.pending) {
        Sqlite::Statement st(h, "SELECT DISTINCT 商品编号 FROM 当前库存变动");
        std::string code;
        while (st.step()) {
            code.clear();
            appendCodeKey(code, st.value(0));
            kr.pendingCodes.insert(code);
        }
    }
    kr.keptSql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), QString::fromUtf8(kKeptTable));
    QStringList where = keptFilters(g.source);
    const QString bounds = rangeCondition(kr.range);
    if (!bounds.isEmpty()) where << bounds;
    if (!where.isEmpty()) kr.keptSql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (kr.pending)
        kr.pendingSql = QStringLiteral("SELECT %1 FROM (%2)%3")
                            .arg(cols.join(QStringLiteral(", ")), keptCurrentSql(g.source, true),
                                 bounds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bounds);
}

Sqlite::Statement prepareKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c,
                                  const CodeRange* range) {
    c.lastCode.clear();
    c.lastProduct = -1;
    c.lastGroup = -1;
    c.lastKey.clear();
    Sqlite::Statement st(h, sql);
    bindAll(st, params);
    bindRange(st, range);
    return st;
}

bool stepKeptRows(Sqlite::Statement& st, Collector& c, bool eachRowAGroup, const std::unordered_set<std::string>* skipCodes,
                  qint64 limit, size_t* firstOfProduct) {
    const int k = c.keyCount;
    qint64 read = 0;
    while (st.step()) {
        c.code.clear();
        appendCodeKey(c.code, st.value(k));
        if (c.code != c.lastCode) {
            c.lastCode = c.code;
            const auto it = c.products->find(std::string_view(c.code));
            c.lastProduct = it == c.products->end() ? -1 : it->second;
            if (skipCodes && skipCodes->count(c.code)) c.lastProduct = -1;  // read with its pending changes
            if (firstOfProduct) *firstOfProduct = c.groups.size();
        }
        if (c.lastProduct >= 0) {  // a code missing from 商品表 counts nowhere
            if (eachRowAGroup) {
                // A group of its own: its key straight where the groups' keys are kept.
                const size_t at = c.keys.size();
                for (int i = 0; i < k; ++i) appendStoredKey(c.keys, st.value(i));
                c.groups.push_back(Group{at, c.keys.size() - at, 0, c.lastProduct, {0, 0, 0, 0, 0, 0, 0, 0}});
                c.lastGroup = int(c.groups.size()) - 1;
            } else {
                c.key.clear();
                for (int i = 0; i < k; ++i) appendStoredKey(c.key, st.value(i));
                if (c.lastGroup < 0 || c.lastProduct != c.groups[size_t(c.lastGroup)].product || c.key != c.lastKey) {
                    c.lastGroup = c.group(c.lastProduct);
                    c.lastKey = c.key;
                }
            }
            double* q = c.groups[size_t(c.lastGroup)].q;
            for (int i = 0; i < 8; ++i) q[i] += st.real(k + 1 + i);
        }
        if (limit > 0 && ++read >= limit) return false;
    }
    return true;
}

namespace {
void readKeptRange(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                   const std::unordered_set<std::string>* skipCodes, const CodeRange* range) {
    Sqlite::Statement st = prepareKeptRows(h, sql, params, c, range);
    stepKeptRows(st, c, eachRowAGroup, skipCodes, 0, nullptr);
}
}  // namespace

void readKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes) {
    readKeptRange(h, sql, params, c, eachRowAGroup, skipCodes, nullptr);
}

namespace {
std::function<void()> pendingReadHook;

// The key parts of the kept table after 商品编号, in its order.
constexpr const char* kParts[] = {"颜色", "尺码", "条码", "批次", "仓库"};
constexpr int kRowsColumn = 5 + 8;  // 行数, after the parts and the sums

// Where each of the caller's keys other than 商品编号 stands among kParts.
std::vector<int> partsOf(const QStringList& otherKeys) {
    std::vector<int> at;
    for (const QString& k : otherKeys)
        for (int i = 0; i < 5; ++i)
            if (k == QString::fromUtf8(kParts[i])) at.push_back(i);
    return at;
}

// Adds one current row (a kept row with the changes of its key, or changes alone) to its group:
// its sums, a, plus b where given.
void addCurrent(Collector& c, int product, bool eachRowAGroup, const std::string (&parts)[5], const std::vector<int>& at,
                const double* a, const double* b) {
    c.key.clear();
    for (const int i : at) c.key += parts[i];
    const int group = eachRowAGroup ? c.add(product, 0) : c.group(product);
    double* q = c.groups[size_t(group)].q;
    for (int i = 0; i < 8; ++i) q[i] += b ? a[i] + b[i] : a[i];
}
}  // namespace

void setPendingReadHook(std::function<void()> hook) { pendingReadHook = std::move(hook); }

PendingChanges readPending(sqlite3* h, const Grouping& g, const QVariantMap& params) {
    if (pendingReadHook) pendingReadHook();
    PendingChanges out;
    if (!hasPending(h)) return out;
    // In code order from the table's code index: the codes of a reader come together.
    QString sql = QStringLiteral("SELECT %1,%2,行数 FROM %3").arg(QString::fromUtf8(kKeyList), sumList(), QString::fromUtf8(kPendingTable));
    const QStringList where = keptFilters(g.source);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY 商品编号");
    Sqlite::Statement st(h, sql);
    bindAll(st, params);
    BytesMap codeAt;
    std::string code, full;
    std::string parts[5];
    while (st.step()) {
        code.clear();
        appendCodeKey(code, st.value(0));
        full = code;
        for (int i = 0; i < 5; ++i) {
            parts[i].clear();
            appendStoredKey(parts[i], st.value(1 + i));
            full += parts[i];
        }
        const auto [it, fresh] = out.byKey.emplace(full, int(out.changes.size()));
        if (fresh) {
            PendingChanges::Change change{};
            for (int i = 0; i < 5; ++i) change.parts[i] = parts[i];
            out.changes.push_back(std::move(change));
            const auto [c, newCode] = codeAt.emplace(code, int(out.codes.size()));
            if (newCode) {
                PendingChanges::Code entry;
                entry.key = code;
                entry.value.reset(sqlite3_value_dup(st.value(0)));
                if (!entry.value) throw std::bad_alloc();
                out.codes.push_back(std::move(entry));
                out.codeKeys.insert(code);
            }
            out.codes[size_t(c->second)].changes.push_back(it->second);
        }
        PendingChanges::Change& change = out.changes[size_t(it->second)];
        for (int i = 0; i < 8; ++i) change.q[i] += st.real(6 + i);
        change.rows += st.int64(6 + 8);
    }
    return out;
}

// As keptCurrentSql adds them: a kept row of a code with pending changes counts with the changes
// of its key while its 行数 stays above 0; the changes of a key with no kept row count where their
// 行数 is above 0.
void readKeptShare(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QVariantMap& params, Part& part,
                   const KeptRead& kr, const PendingChanges& pending) {
    Collector& c = part.collector;
    readKeptRange(h, kr.keptSql, params, c, kr.eachRowAGroup, pending.empty() ? nullptr : &pending.codeKeys, kr.range);
    if (pending.empty()) return;
    c.lastGroup = -1;  // the scan's last group is not where these go
    QString sql = QStringLiteral("SELECT 颜色,尺码,条码,批次,仓库,%1,行数 FROM %2 WHERE 商品编号 = :stock_code")
                      .arg(sumList(), QString::fromUtf8(kKeptTable));
    for (const QString& f : keptFilters(g.source)) sql += QStringLiteral(" AND ") + f;
    Sqlite::Statement st(h, sql);
    bindAll(st, params);
    const int codeAt = st.index(":stock_code");
    const std::vector<int> at = partsOf(otherKeys);
    std::vector<char> matched(pending.changes.size(), 0);
    std::string full;
    std::string parts[5];
    double kept[8];
    for (const PendingChanges::Code& code : pending.codes) {
        const auto product = c.products->find(std::string_view(code.key));
        if (product == c.products->end()) continue;  // another reader's, or a code missing from 商品表
        st.reset();
        st.bindValue(codeAt, code.value.get());
        while (st.step()) {
            full = code.key;
            for (int i = 0; i < 5; ++i) {
                parts[i].clear();
                appendStoredKey(parts[i], st.value(i));
                full += parts[i];
            }
            const auto change = pending.byKey.find(std::string_view(full));
            const PendingChanges::Change* p = change == pending.byKey.end() ? nullptr : &pending.changes[size_t(change->second)];
            if (p) matched[size_t(change->second)] = 1;
            if (st.int64(kRowsColumn) + (p ? p->rows : 0) <= 0) continue;  // its last line went
            for (int i = 0; i < 8; ++i) kept[i] = st.real(5 + i);
            addCurrent(c, product->second, kr.eachRowAGroup, parts, at, kept, p ? p->q : nullptr);
        }
        for (const int i : code.changes) {
            const PendingChanges::Change& p = pending.changes[size_t(i)];
            if (!matched[size_t(i)] && p.rows > 0) addCurrent(c, product->second, kr.eachRowAGroup, p.parts, at, p.q, nullptr);
        }
    }
}

void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part) {
    KeptRead kr;
    beginKeptPart(h, g, otherKeys, productColumns, params, part, kr, true, false);
    const PendingChanges pending = readPending(h, g, params);
    readKeptShare(h, g, otherKeys, params, part, kr, pending);
}

}  // namespace detail

}  // namespace Stock
