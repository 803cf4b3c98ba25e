#include "common/stock/keptread.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/db.h"

#include <QScopeGuard>

namespace Stock {
using namespace detail;

namespace detail {

bool keptExists(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    const bool ok = sqlite3_prepare_v2(h, "SELECT 1 FROM 当前库存表, 当前库存变动 LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

bool hasPending(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    bool any = true;  // when in doubt, the form that adds them
    if (sqlite3_prepare_v2(h, "SELECT EXISTS (SELECT 1 FROM 当前库存变动)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        any = sqlite3_column_int(st, 0) != 0;
    sqlite3_finalize(st);
    return any;
}

// Prepares the groups from the kept figures: the products, the collector and the two statements
// (the kept rows, then the products with pending changes).
void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts) {
    const QString productCondition =
        g.source.productParam.isEmpty() ? QString() : QStringLiteral("商品编号 = %1 COLLATE NOCASE").arg(g.source.productParam);
    if (withProducts) part.products = loadProducts(h, productColumns, nullptr, productCondition, &params);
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
    if (g.source.productParam.isEmpty() && withProducts) {
        // A whole-shop read: room for every row at once, as growing a large buffer step by step
        // copies it and touches fresh memory each time.
        sqlite3_stmt* count = nullptr;
        // (the pending rows can bring keys of their own, read last: growing the buffers then would
        // copy every group made before)
        if (sqlite3_prepare_v2(h, "SELECT (SELECT count(*) FROM 当前库存表) + (SELECT count(*) FROM 当前库存变动)", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            const auto rows = size_t(sqlite3_column_int64(count, 0));
            c.groups.reserve(rows + 1);
            c.keys.reserve(rows * 48);
        }
        sqlite3_finalize(count);
    }

    // The keys as stored (null as the empty blob, turned back below): nullif() would copy every text.
    QStringList cols = otherKeys;
    cols << QStringLiteral("商品编号");
    for (const char* n : kSumNames) cols << QString::fromUtf8(n);
    // The kept rows as they are, but those of products with pending changes: these come after,
    // with their pending changes added, from a statement that reads only their kept rows.
    kr.pending = hasPending(h);
    if (kr.pending) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT DISTINCT 商品编号 FROM 当前库存变动", -1, &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("当前库存变动"));
        std::string code;
        while (sqlite3_step(st) == SQLITE_ROW) {
            code.clear();
            appendCodeKey(code, sqlite3_column_value(st, 0));
            kr.pendingCodes.insert(code);
        }
        sqlite3_finalize(st);
    }
    kr.keptSql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), QString::fromUtf8(kKeptTable));
    const QStringList where = keptFilters(g.source);
    if (!where.isEmpty()) kr.keptSql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (kr.pending)
        kr.pendingSql = QStringLiteral("SELECT %1 FROM (%2)").arg(cols.join(QStringLiteral(", ")), keptCurrentSql(g.source, true));
}

sqlite3_stmt* prepareKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c) {
    c.lastCode.clear();
    c.lastProduct = -1;
    c.lastGroup = -1;
    c.lastKey.clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    bindAll(st, params);
    return st;
}

// Adds up to `limit` rows of st (every row when limit <= 0); true when st has no more. firstOfProduct:
// where the groups of the product read last begin (the groups before it are complete, as the
// kept rows come in code order). Throws DbError; st stays the caller's to finalize.
bool stepKeptRows(sqlite3* h, sqlite3_stmt* st, const QString& sql, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes, qint64 limit, size_t* firstOfProduct) {
    const int k = c.keyCount;
    int rc;
    qint64 read = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        c.code.clear();
        appendCodeKey(c.code, sqlite3_column_value(st, k));
        if (c.code != c.lastCode) {
            c.lastCode = c.code;
            const auto it = c.products->find(std::string_view(c.code));
            c.lastProduct = it == c.products->end() ? -1 : it->second;
            if (skipCodes && skipCodes->count(c.code)) c.lastProduct = -1;  // read with its pending changes
            if (firstOfProduct) *firstOfProduct = c.groups.size();
        }
        if (c.lastProduct >= 0) {  // a code missing from 商品表 counts nowhere
            c.key.clear();
            for (int i = 0; i < k; ++i) appendStoredKey(c.key, sqlite3_column_value(st, i));
            if (eachRowAGroup) {
                c.lastGroup = c.add(c.lastProduct, 0);
            } else if (c.lastGroup < 0 || c.lastProduct != c.groups[size_t(c.lastGroup)].product || c.key != c.lastKey) {
                c.lastGroup = c.group(c.lastProduct);
                c.lastKey = c.key;
            }
            double* q = c.groups[size_t(c.lastGroup)].q;
            for (int i = 0; i < 8; ++i) q[i] += sqlite3_column_double(st, k + 1 + i);
        }
        if (limit > 0 && ++read >= limit) return false;
    }
    if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    return true;
}

void readKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes) {
    sqlite3_stmt* st = prepareKeptRows(h, sql, params, c);
    const auto done = qScopeGuard([st] { sqlite3_finalize(st); });
    stepKeptRows(h, st, sql, c, eachRowAGroup, skipCodes, 0, nullptr);
}

// The groups from the kept figures: a read of one row per variant and warehouse.
void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part) {
    KeptRead kr;
    beginKeptPart(h, g, otherKeys, productColumns, params, part, kr);
    readKeptRows(h, kr.keptSql, params, part.collector, kr.eachRowAGroup, kr.pending ? &kr.pendingCodes : nullptr);
    if (kr.pending) readKeptRows(h, kr.pendingSql, params, part.collector, kr.eachRowAGroup, nullptr);
}

}  // namespace detail

}  // namespace Stock
