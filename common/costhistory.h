#pragma once
// The purchase cost history kept by the database, as the stock is: per variant and day, the sums
// through that day of the valid purchase lines with a positive quantity (实价 × 数量 and 数量) and of
// the opening rows of 颜色尺码表 (期初进价 × 期初数量 and 期初数量 where 期初数量 > 0, dated
// 2001-01-01). A variant is the code without regard to letter case (键 = UPPER(商品编号)) and the
// four parts 颜色, 尺码, 条码, 批次, a blank one (null, '' or spaces) as ''. A line without a code
// counts nowhere; a line without a date counts before every day.
//
// Triggers on the two tables keep it: a row's contribution leaves its day row and every later day
// row of its variant, and its new one is added the same way; a missing day row starts from the
// latest earlier one. On the server the triggers run once per statement over its rows, and each row
// also holds the variant's next day (止, null for the latest), kept as rows are added. The sums are
// rounded when written (amounts to 8 decimals, quantities to 6): the lines' own values have 4
// decimals each, so the rounded sums are the exact ones and a quantity that comes back to 0 is 0.
#include <QString>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytesmap.h"

class Db;

namespace CostHistory {

// "进价日累计表".
QString table();
// Table, index and triggers, made where missing or other; the table is filled from the lines when it
// is new. Throws DbError.
void ensureKept(const Db& db);
// Empties the table and fills it again from the lines, in one transaction. Throws DbError.
void rebuildKept(const Db& db);
// Whether the table and every trigger stand as this program makes them.
bool keptInPlace(const Db& db);

// A scalar subquery: the average unit cost, rounded to cents, of the variant whose key parts are
// the given expressions, through the day `day` ('yyyy-MM-dd'); 0 where nothing positive was bought.
QString unitCostSql(const QString& code, const QString& colour, const QString& size, const QString& barcode,
                    const QString& batch, const QString& day);

// unitCostSql for the row `row` of a table holding 商品编号, 颜色, 尺码, 条码 and 批次.
QString unitCostOfRowSql(const QString& row, const QString& day);

// A text naming the variant of the row `row` (as above) exactly, each key part with its length;
// null for a row without a code. The same text as PeriodCosts keys its rows by.
QString variantKeySql(const QString& row);

// The server's rows holding on some day of a period, read once, so a report of many lines looks up
// each line's cost in the program instead of joining the history to every line.
class PeriodCosts {
public:
    // Starts reading the rows holding on some day of from..to ('yyyy-MM-dd') on a connection of its
    // own, while the caller reads its lines. The server only (the file keeps no end days).
    static PeriodCosts start(const Db& db, const QString& from, const QString& to);
    // Waits for the rows. Throws DbError.
    void wait();
    // What unitCostSql gives for the variant of `key` (variantKeySql's text, in UTF-8) through
    // `day`, a day of the period.
    double unitCost(std::string_view key, std::string_view day) const;

private:
    // per variant: (日, cost), by 日
    using Days = Bytes::Map<std::vector<std::pair<std::string, double>>>;
    std::shared_ptr<Days> days_;
    std::future<void> reading_;
};

}  // namespace CostHistory
