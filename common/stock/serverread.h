#pragma once
// The whole-shop read on a PostgreSQL server (serverTable): the kept rows and the products fetched
// with libpq and joined in memory, a large shop split between connections of one snapshot.
#include "common/stock/grouped.h"

#include <functional>
#include <memory>

class Db;
class QSqlQuery;

namespace Stock::detail {

struct ServerReadSettings {
    int parallelFromProducts = 5000;             // fewer products: one reader
    int maxReaders = 0;                          // as setMaxReaders
    std::function<void(int, bool)> readerHook;  // as setReaderHook
};

// The groups of groupedSql(g) on the server db, in memory. Throws DbError.
std::shared_ptr<GroupedTable::Data> readServerTable(const Db& db, const Grouping& g, const QVariantMap& params,
                                                    const ServerReadSettings& settings);

// Every row the query has left, each value as the driver gives it.
void appendRows(QSqlQuery& q, std::vector<QVariantList>& rows);

}  // namespace Stock::detail
