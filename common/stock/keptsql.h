#pragma once
// The SQL over the kept figures (当前库存表 plus the pending changes in 当前库存变动) that the
// readers, the schema, the fold and the check share.
#include <QString>
#include <QStringList>

namespace Stock {
struct UnionOptions;
namespace detail {

// The stock formula over the kept sums.
QString keptFormula();
// The filters a grouping asks for, on the kept table. The lines' columns compare a bound value as
// text; the kept columns have no type, so the value is made text first.
QStringList keptFilters(const UnionOptions& o, const QString& prefix = {});
// The eight sums, comma-separated, each behind prefix.
QString sumList(const QString& prefix = {});
// The kept rows with the pending changes added, one row per key whose 行数 is above 0.
QString keptCurrentSql(const UnionOptions& o, bool onlyPendingCodes = false);

}  // namespace detail
}  // namespace Stock
