#pragma once
// 当前库存快照: the kept rows of 当前库存表 again, packed one row per product, so the whole shop's
// stock is read as some twenty thousand values instead of a dozen columns of every variant and
// warehouse. Only the stock module writes and reads it.
//
// It is a copy and never the figure itself: triggers on 当前库存表 delete a product's packed row
// whenever one of its kept rows changes, so a packed row that exists holds exactly that product's
// kept rows. Whoever changes kept rows packs the touched products again in the same transaction
// (the fold, the rebuild). A reader that finds fewer packed rows than kept rows reads the kept
// table instead.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace Stock::Snapshot {

// One key value as packed: 'n' null (the kept table's X''), 't' text, 'b' blob (bytes at data,
// len), 'd' a number that fits a double exactly, 'i' a larger integer (both in number/integer).
struct Value {
    char tag = 'n';
    const char* data = nullptr;
    quint32 len = 0;
    double number = 0;
    qint64 integer = 0;
};

// One kept row: 颜色, 尺码, 条码, 批次, 仓库, then 行数 and the eight sums in the kept table's order.
struct Row {
    Value keys[5];
    qint64 rows = 0;
    double q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

QString tableSql();
struct Trigger {
    QString name, sql;
};
std::vector<Trigger> triggers();

// Packs again the products whose code is in the kept rows' column 商品编号 selected by
// keptCondition (empty: every product; the whole table is emptied first). Parameters named in
// keptCondition are bound from top (":top"). Throws DbError.
void repack(sqlite3* h, const QString& keptCondition = {}, qint64 top = 0);

// False when a packed row is of another format than this program writes (an older program's).
bool formatCurrent(sqlite3* h);

// Reads every packed row in code order: row(code, kept row) for each. Returns the number of kept
// rows read, or -1 when the table or its format is not as this program writes it. Throws DbError.
qint64 read(sqlite3* h, const std::function<void(sqlite3_value* code, const Row& row)>& row);

}  // namespace Stock::Snapshot
