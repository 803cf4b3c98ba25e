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

// The rows of `rows` (each with the five key parts and a day of the period from..to, all columns
// of it), each with the unit cost of its variant through its day as 成本, as unitCostSql gives it.
// from and to are expressions ('yyyy-MM-dd'). On the file each row seeks its cost; on the server
// the rows holding over the period are joined, so the lines are read in parallel.
QString withUnitCost(bool server, const QString& rows, const QString& code, const QString& colour, const QString& size,
                     const QString& barcode, const QString& batch, const QString& day, const QString& from, const QString& to);

}  // namespace CostHistory
