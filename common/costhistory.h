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
#include <QStringList>
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytesmap.h"

class Db;
class DbRow;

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

// The five key parts of the row `row` (as above), as the history keys its variants: the code in
// capitals, the other four trimmed with a blank one as ''. PeriodCosts::variant reads them.
QStringList variantKeyColumns(const QString& row);

// The rows holding on some day of a period, read once, so a report of many lines looks up each
// line's cost in the program instead of seeking it in the history per line.
class PeriodCosts {
public:
    static constexpr std::uint32_t kNone = ~0u;
    // Starts reading the rows holding on some day of from..to ('yyyy-MM-dd'): on the server every
    // row holding over the period, on a connection of its own while the caller reads its lines; on
    // the file only the rows of the lines' variants, sought as variant() meets them.
    static PeriodCosts start(const Db& db, const QString& from, const QString& to);
    // A line's variant from its variantKeyColumns, read from column `first` on; kNone for a line
    // without a code. On the caller's thread while the rows are read.
    std::uint32_t variant(const DbRow& row, int first);
    // Waits for the rows. Throws DbError.
    void wait();
    // What unitCostSql gives for `variant` through `day`, a day of the period; after wait().
    double unitCost(std::uint32_t variant, std::string_view day) const;

private:
    struct Day {
        std::string day;  // 日
        double amount, quantity;  // 额, 量
        double cost;  // worked out by wait()
    };
    struct Sent;  // the server's rows as they came
    std::shared_ptr<Sent> sent_;
    std::vector<std::future<void>> reads_;  // the server's rows, the file's batches
    std::vector<std::vector<Day>> sold_;  // the rows of the lines' variants, by number, after wait()
    // The file's variants not yet sought, and what each batch found.
    static constexpr std::size_t kBatch = 4096;
    std::vector<std::pair<std::array<std::string_view, 5>, std::uint32_t>> unsent_;
    std::vector<std::shared_ptr<std::vector<std::pair<std::uint32_t, Day>>>> found_;
    void sendFileBatch();

    bool server_ = false, waited_ = false;
    const Db* db_ = nullptr;
    QString from_, to_;
    Bytes::Map<std::uint32_t> variants_;  // the lines' variants, numbered
    std::string scratch_;
};

}  // namespace CostHistory
