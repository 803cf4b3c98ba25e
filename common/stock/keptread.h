#pragma once
// Reading the groups from the kept figures (当前库存表 and the pending changes) into a collector.
#include "common/stock/collector.h"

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

// Prepares the groups from the kept figures: the products, the collector and the two statements
// (the kept rows, then the products with pending changes).
// With kr.range set, only the codes in that range.
void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts = true);
Sqlite::Statement prepareKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c,
                                  const CodeRange* range = nullptr);
// Adds up to `limit` rows of st (every row when limit <= 0); true when st has no more. firstOfProduct:
// where the groups of the product read last begin (the groups before it are complete, as the
// kept rows come in code order). Throws DbError.
bool stepKeptRows(Sqlite::Statement& st, Collector& c, bool eachRowAGroup, const std::unordered_set<std::string>* skipCodes,
                  qint64 limit, size_t* firstOfProduct);
void readKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes);
// The groups from the kept figures: a read of one row per variant and warehouse; with a range,
// of the product codes in it.
void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part, const CodeRange* range = nullptr);

}  // namespace Stock::detail
