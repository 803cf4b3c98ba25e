// Reading the kept figures into a collector (keptread.h).
#include "common/stock/keptread.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/db.h"

namespace Stock {
using namespace detail;

namespace detail {

bool keptExists(sqlite3* h) { return Sqlite::Statement::tryPrepare(h, "SELECT 1 FROM 当前库存表, 当前库存变动 LIMIT 0").ok(); }

bool hasPending(sqlite3* h) {
    auto st = Sqlite::Statement::tryPrepare(h, "SELECT EXISTS (SELECT 1 FROM 当前库存变动)");
    // When in doubt, the form that adds them.
    return !(st.ok() && st.stepCode() == SQLITE_ROW) || st.integer(0) != 0;
}

void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts) {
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
    if (g.source.productParam.isEmpty() && withProducts && !kr.range) {
        // A whole-shop read: room for every row at once, as growing a large buffer step by step
        // copies it and touches fresh memory each time.
        // (the pending rows can bring keys of their own, read last: growing the buffers then would
        // copy every group made before)
        auto count = Sqlite::Statement::tryPrepare(h, "SELECT (SELECT count(*) FROM 当前库存表) + (SELECT count(*) FROM 当前库存变动)");
        if (count.ok() && count.stepCode() == SQLITE_ROW) {
            const auto rows = size_t(count.int64(0));
            c.groups.reserve(rows + 1);
            c.keys.reserve(rows * 48);
        }
    }

    // The keys as stored (null as the empty blob, turned back below): nullif() would copy every text.
    QStringList cols = otherKeys;
    cols << QStringLiteral("商品编号");
    for (const char* n : kSumNames) cols << QString::fromUtf8(n);
    // The kept rows as they are, but those of products with pending changes: these come after,
    // with their pending changes added, from a statement that reads only their kept rows.
    kr.pending = hasPending(h);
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
            c.key.clear();
            for (int i = 0; i < k; ++i) appendStoredKey(c.key, st.value(i));
            if (eachRowAGroup) {
                c.lastGroup = c.add(c.lastProduct, 0);
            } else if (c.lastGroup < 0 || c.lastProduct != c.groups[size_t(c.lastGroup)].product || c.key != c.lastKey) {
                c.lastGroup = c.group(c.lastProduct);
                c.lastKey = c.key;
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

void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part, const CodeRange* range) {
    KeptRead kr;
    kr.range = range;
    beginKeptPart(h, g, otherKeys, productColumns, params, part, kr);
    readKeptRange(h, kr.keptSql, params, part.collector, kr.eachRowAGroup, kr.pending ? &kr.pendingCodes : nullptr, range);
    if (kr.pending) readKeptRange(h, kr.pendingSql, params, part.collector, kr.eachRowAGroup, nullptr, range);
}

}  // namespace detail

}  // namespace Stock
