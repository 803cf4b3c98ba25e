#pragma once
// The quantity of a variant in a warehouse is the opening rows plus every movement line: the stock
// union. This is the one place that writes that union; the stock query, the product chooser, the
// reminders, the summary panel and the cash desk each group it their own way.
//
// The current stock is also kept by the database itself in 当前库存表, one row per variant and
// warehouse, by triggers on the opening rows and the five line tables, in the same transaction as
// the line. Questions about the stock as it stands now read that table (groupedSql, groupedTable,
// loadkucun_number do so by themselves); questions about a period read the union. checkKept
// compares the two and rebuilds the kept figures when they differ. In the file the triggers append
// to 当前库存变动, folded into 当前库存表 later (foldPending); on a PostgreSQL server they write
// 当前库存表 itself (PL/pgSQL, under the write lock of a save) and nothing is pending.
//
// Every branch yields the same columns: 商品编号, 颜色, 尺码, 条码, 批次 (the variant), 时间,
// the eight quantities 期初数 进货数 销售数 数量差 调出 调入 拆开 生成 (the row's own quantity in its
// column, 0 in the others), 备注 (the source's tag), 仓库 (where the row counts) and, on request,
// 进价 (the cost the row carries). Only lines of valid documents count (有效 set); assembly and
// disassembly lines always count. Movements of a product code missing from 商品表 never count.
// Product codes are one code whatever their letter case (ab1 counts for the product Ab1): the
// groupings and filters compare them NOCASE and show the product's own spelling. A blank 颜色,
// 尺码, 条码 or 批次 is one variant however it is stored (null, "" or " "): every branch yields it
// as "".
#include <QString>
#include <functional>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class Db;
struct sqlite3;

namespace Stock {

struct UnionOptions {
    // Names of parameters (":code") the caller binds; empty = no such filter. The filters are
    // written inside every branch, so one product's stock is read through the 商品编号 indexes.
    QString productParam;    // only this product
    // Only these products: a JSON array of product codes (texts) bound under this name, read
    // through the code indexes as productParam is. For groupedSql and unionSql (a search that found
    // many products); the in-memory readers refuse it.
    QString productsParam;
    QString warehouseParam;  // only rows counting in this warehouse
    QString fromParam;       // period, "yyyy-MM-dd", both days included: purchase and sales lines by
    QString toParam;         // 短日期, the others by 日期; opening rows are never left out
    bool withCost = false;   // adds 进价: 期初进价, a purchase line's 实价, the others' 进价
    // Only 商品编号, the eight quantities and 仓库: half the work to prepare, for a caller that only
    // sums the stock of a few rows.
    bool quantitiesOnly = false;
};

// The union itself (union all of the eight sources), no product join.
QString unionSql(const UnionOptions& options = {});
// A variant part (颜色, 尺码, 条码, 批次) as the stock counts it: null, "" and " " are "". expr is a
// stored value (a column, "d.颜色"). For a reader that matches lines to a stock row.
QString variantPart(const QString& expr);
// 期初数+进货数-销售数+数量差-调出+调入-拆开+生成 over the union's columns (prefix: "全表." or empty).
QString formula(const QString& prefix = {});

struct Grouping {
    // Union columns the stock is summed per, e.g. 仓库, 商品编号, 颜色, 尺码, 条码, 批次 (and 进价
    // with source.withCost). Empty: one total row.
    QStringList keys;
    // 商品表 columns to show beside each group; needs 商品编号 among the keys.
    QStringList productColumns;
    UnionOptions source;
    // Sum the lines even where the kept figures could answer (the check, tests, benchmarks).
    bool fromLines = false;
};

// Whether the kept figures answer this grouping: current stock (no period, no cost) grouped by
// variant keys and warehouse only, optionally of one product or one warehouse.
bool keptServes(const Grouping& grouping);

// SELECT <keys>, <product columns>, 期初数量, 进货数量, 销售数量, 盘点数量差, 调出数量, 调入数量,
// 拆开数量, 生成数量, 库存数 — one row per group of an existing product. A code stored twice in
// 商品表 counts once (its first row gives the product columns).
// Current stock (keptServes) reads the kept figures. Otherwise the database sorts every union row
// for GROUP BY: fine for one product, a warehouse or a period, seconds for the whole shop (use
// groupedTable there).
QString groupedSql(const Grouping& grouping);

// The same groups as groupedSql, in memory: the whole-shop path (the stock window, the summary
// panel). Current stock (keptServes) is read from the kept figures on the caller's connection, one
// row per variant and warehouse, the pending changes added. Otherwise the lines are added up as the database hands
// them over from each line table's covering index, with no sort; a large shop is read by a few
// threads at once, each taking a range of product codes on a connection of its own, all from one
// snapshot of the file. On a server the whole shop's current stock is read the same way (kept rows
// split between connections of one exported snapshot, products joined in memory); other groupings
// are the rows of groupedSql as the server groups them.
// Columns as groupedSql names them, one row per group, in no particular order; values are made
// when asked for, so a window shows a big result without copying it. params binds the parameters
// the options name. Throws DbError.
class GroupedTable {
public:
    QStringList columns;
    int rowCount() const;
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;
    double stock(int row) const;  // 库存数
    struct Data;

private:
    friend GroupedTable groupedTable(const Db&, const Grouping&, const QVariantMap&);
    friend GroupedTable serverTable(const Db&, const Grouping&, const QVariantMap&);
    friend class GroupedReader;
    std::shared_ptr<const Data> d_;
};
GroupedTable groupedTable(const Db& db, const Grouping& grouping, const QVariantMap& params = {});
GroupedTable serverTable(const Db& db, const Grouping& grouping, const QVariantMap& params);
// Shops with fewer products than this are read on the caller's connection alone (tests lower it).
void setParallelFromProducts(int products);
// On the file, current stock from the kept figures takes one reader per this many products, up to
// setMaxReaders (fewer than twice as many: the caller's connection alone). Tests and benchmarks
// lower it; 0: as the programs have it.
void setKeptProductsPerReader(int products);
// Benchmarks: at most this many readers (0: one per core, up to eight).
void setMaxReaders(int readers);
// Tests: runs in each reader of groupedTable (index 0, 1, ...) before it takes its snapshot
// (started false) and once it has it (started true). Empty: none.
void setReaderHook(std::function<void(int reader, bool started)> hook);
// groupedTable a piece at a time, for a window that shows its first rows while the rest are read.
// Current stock grouped per product (keptServes, 商品编号 among the keys, the whole shop) is read
// from the kept figures on a connection of its own, in one snapshot held until the read ends, so
// the caller's connection stays free between pieces (on a server: a cursor over groupedSql on a
// connection of its own, in one REPEATABLE READ snapshot). Any other grouping, or a caller inside
// its own transaction, is read whole by the first next(). The pieces
// together are the groups groupedTable gives, each once. Throws DbError.
class GroupedReader {
public:
    GroupedReader(const Db& db, const Grouping& grouping, const QVariantMap& params = {});
    ~GroupedReader();
    GroupedReader(const GroupedReader&) = delete;
    GroupedReader& operator=(const GroupedReader&) = delete;
    // Reads about `rows` more stored rows (at least one; the rest of the read when rows <= 0) and
    // returns the groups that are complete since the last call, possibly none.
    GroupedTable next(int rows);
    bool atEnd() const;
    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// groupedTable as one map per row.
QList<QVariantMap> groupedRows(const Db& db, const Grouping& grouping, const QVariantMap& params = {});

// The aggregate groupedTable feeds the lines to; registered on every connection.
void registerFunctions(sqlite3* db);

// Total stock of one product over every variant and warehouse; 0 on any error or no rows.
// The statement loadkucun_number runs, its code bound as :code.
QString oneProductSql();
double loadkucun_number(const Db& db, const QString& code);

// ---- The kept figures ----

// 当前库存表, in key order: 商品编号, 颜色, 尺码, 条码, 批次, 仓库 (as the union yields them, so
// values it tells apart stay apart, 5 and '5'; the blank variant parts are one, ""; a key cannot be
// null, so null is stored as the empty blob X'' and a blob behind a zero byte, and read back as
// they were; the code compares without regard to letter case, as a product is found, and keeps
// the spelling of the first line that made the row), the eight sums 期初数量 进货数量
// 销售数量 盘点数量差 调出数量 调入数量 拆开数量 生成数量, and 行数 (how many union rows add to it; at 0
// the row goes, as the union would have no group). Codes missing from 商品表 are kept too and left
// out when read, as the union leaves them out. Anyone reading the table directly: keyColumn().
// On a server the keys are the values themselves (null stays null: a unique index NULLS NOT
// DISTINCT), the code column of the collation nocase.
QString keptTable();
// A key column of the kept tables (当前库存表, 当前库存变动) as the value it stands for.
QString keyColumn(const QString& column);
// A scalar subquery: the current stock of the product whose code codeExpr gives (e.g.
// "p.商品编号"), over its variants, in every warehouse or in the one warehouseParam names. For
// lists that show stock beside each product (the chooser, the cash desk's picker).
QString currentStockOf(const QString& codeExpr, const QString& warehouseParam = {});
// Table and triggers, created where missing (a trigger of other text is replaced); a table
// made here is filled from the lines. Part of the schema; throws DbError.
void ensureKept(const Db& db);
// Empties the kept figures and fills them again from the lines, in one pass.
void rebuildKept(const Db& db);
// 当前库存变动: the triggers append each change there (signed sums, 行数 +1 or -1) rather than
// write 当前库存表 at the row's place in the file; the kept figure of a key is its 当前库存表 row
// plus its pending rows, and a key whose 行数 comes to 0 is gone. Every reader above adds them.
// foldPending adds them into 当前库存表 and deletes them, a batch of them per transaction; run by
// the schema, by the daily start-up job and by idle timers of the programs that save, and, one
// batch, by a document's commit (Db::Transaction) once 50,000 wait. Returns the rows folded (0: nothing waited; always
// on a server, where nothing is pending). Throws DbError.
int foldPending(const Db& db);
// foldPending for an idle timer: waits a moment at most for another program's save and gives up
// quietly (the next tick tries again); false when it did not fold (true on a server: nothing
// waits). After a fold it copies the log into the file (a passive checkpoint), so the folded pages
// do not fall to the next save's commit.
bool foldPendingWhenIdle(const Db& db);
QString pendingTable();

struct CheckResult {
    int differences = 0;    // variant/warehouse rows whose kept figures differed from the lines
    bool rebuilt = false;   // they were filled again from the lines
    bool repairedTriggers = false;  // a trigger was missing or changed and was made again
    QStringList examples;   // the first few differences, for the log and the technician
    QString text;           // what was found, in the system's words
};
// Compares every kept figure (当前库存表 plus the pending changes, nothing folded, so the usual
// case writes nothing) with the union; rebuilds what differs
// (again under the write lock, so no save falls between); logs what it found under user when
// something was wrong. Run after an upgrade, a restore or compaction, the owner's free SQL command, by the
// daily start-up job and by the technician's menu command. Throws DbError.
CheckResult checkKept(const Db& db, const QString& user);

}  // namespace Stock
