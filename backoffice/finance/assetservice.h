#pragma once
// The fixed-asset register (固定资产表) without its windows: the list views and the search, scrapping
// and restoring the chosen asset row, deleting, the summary statement, and the rows of the opening
// grid stored one by one as they are posted.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;
using Params = QVariantMap;
using Row = QVariantMap;

namespace Assets {

struct Statement {
    QString sql;
    Params params;
};

enum class View { Opening, All, InUse, Scrapped, Recent };
Statement view(View v);

struct Search {
    QString code, name, spec, maker, phone, remark;  // as typed
};
Statement search(const Search& s);

// The columns the views list and the grids show, in order.
const QStringList& columns();
// The register's two field lists for the record windows ("资产编号=string", ...).
QStringList addFields();
QStringList viewFields();

// 已报废 true and today's 报废日期 on the row of that ID only.
void scrap(const Db& db, qint64 id, const QDate& today);
// 已报废 false; 报废日期 kept.
void restore(const Db& db, qint64 id);
// The row of that ID, with the log row "删除固定资产，资产编号：…".
void remove(const Db& db, qint64 id, const QString& code, const QString& user);
// "delete from 固定资产表".
void clear(const Db& db);
// The head of 资产汇总 for the date-range dialog.
QString summaryHead();
QString summaryTail();

// What keeps a row of the opening grid out of the register, empty when nothing does: 购置日期 must
// be a date (a grid's "2026/3/5" becomes "2026-03-05"; a stored date and time stays as it is),
// 资产数量 and the prices numbers that a currency column holds.
QString check(Row& row);
// The opening grid's post: a blank code becomes "001"; a blank name on a stored row becomes its ID.
// Inserts (id < 0) or updates the row; returns its ID, or -1 with nothing written when check
// refuses the row. Throws DbError.
qint64 post(const Db& db, qint64 id, Row& row);
// The code for a copied row: GetNewBianhao over ID and 资产编号, 3 digits, the base setting.
QString nextCode(const Db& db, qint64 base);
// The fields the opening grid edits, in its column order.
const QStringList& openingColumns();
// Every register row for the opening grid: ID and the opening columns, in ID order. Throws DbError.
QList<Row> openingRows(const Db& db);
// The opening grid's 删除: that row only, no log row. Throws DbError.
void removeOpeningRow(const Db& db, qint64 id);
// The asset's 维修记录 (empty when it has none or the row is gone). Throws DbError.
QString repairMemo(const Db& db, qint64 id);

}  // namespace Assets
