#pragma once
// Reading the groups from the kept figures (当前库存表 and the pending changes) into a collector.
#include "common/stock/collector.h"

#include <functional>
#include <unordered_set>

namespace Stock::detail {

bool keptExists(sqlite3* h);
bool hasPending(sqlite3* h);

// What a read of the kept figures needs beside its collector.
struct KeptRead {
    bool eachRowAGroup = false;
    bool pending = false;
    std::unordered_set<std::string> pendingCodes;  // products read with their pending changes
    QString keptSql, pendingSql;
    const CodeRange* range = nullptr;  // one reader's share of the product codes, or all of them
};

// The pending changes of one read, summed per key of the kept table. Read once per whole-shop
// read, in the readers' snapshot, and then shared read-only by them: each takes the codes of its
// own products.
struct PendingChanges {
    struct Change {
        std::string parts[5];  // 颜色, 尺码, 条码, 批次, 仓库 as appendStoredKey writes them
        double q[8];
        qint64 rows;  // 行数
    };
    struct Code {
        std::string key;  // as appendCodeKey writes it
        std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)> value{nullptr, sqlite3_value_free};  // as stored
        std::vector<int> changes;
    };
    std::vector<Change> changes;
    std::vector<Code> codes;                // in code order
    std::unordered_set<std::string> codeKeys;  // the codes above: their kept rows are read by code
    BytesMap byKey;                         // code key and the five parts → change
    bool empty() const { return codes.empty(); }
};
// The pending changes the grouping takes (its warehouse or product filter), in h's snapshot.
// Throws DbError.
PendingChanges readPending(sqlite3* h, const Grouping& g, const QVariantMap& params);
// Tests: runs just before a read's pending changes are read, in the snapshot of the read.
void setPendingReadHook(std::function<void()> hook);

// Prepares the groups from the kept figures: the products, the collector and the two statements
// (the kept rows, then the products with pending changes). pendingBySql false: neither the codes
// with pending changes nor their statement; the caller reads them (readPending, addPending).
// With kr.range set, only the codes in that range.
void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts = true, bool pendingBySql = true);
Sqlite::Statement prepareKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c,
                                  const CodeRange* range = nullptr);
// Adds up to `limit` rows of st (every row when limit <= 0); true when st has no more. firstOfProduct:
// where the groups of the product read last begin (the groups before it are complete, as the
// kept rows come in code order). Throws DbError.
bool stepKeptRows(Sqlite::Statement& st, Collector& c, bool eachRowAGroup, const std::unordered_set<std::string>* skipCodes,
                  qint64 limit, size_t* firstOfProduct);
void readKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes);
// The groups from the kept figures: a read of one row per variant and warehouse, the pending
// changes read on h too.
void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part);
// The groups of a part begun with pendingBySql false (beginKeptPart): its kept rows, those of
// codes with pending changes read by code and added to their changes. pending: read once, in the
// snapshot h reads. Throws DbError.
void readKeptShare(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QVariantMap& params, Part& part,
                   const KeptRead& kr, const PendingChanges& pending);

}  // namespace Stock::detail
