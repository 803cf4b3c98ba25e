#pragma once
// Batch import of partners (批量新增往来单位) and of region list values (批量粘贴客户区域): the rows a
// user pasted or generated, saved one by one. A row that passes becomes one 客户表 row through the one
// partner insert; a refused row is left to the window, with the reason, for correction.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;

namespace PartnerImport {

// Field names of the import grid, in column order (the paste order is that of the shown ones).
struct Column {
    const char* field;
    const char* title;
    int width;      // text: width in GBK bytes; 0: a number or date
    bool shown;
};
const QList<Column>& columns();

// Defaults a row gets when posted: price type the retail name, kind "客户", opening values 0,
// discount 1, name the code. Returns the row completed.
QVariantMap withDefaults(QVariantMap row, const QString& retailName);

// 500 generated rows starting after `start` (start + 1 … start + 500), kind and price type given.
QList<QVariantMap> generated(qint64 start, int count, const QString& kind, const QString& priceType);

enum class Outcome { Saved, NoCode, NoName, Duplicate };

// Checks one row and, when it passes, inserts it (one transaction: the check sees what it inserts
// against). Throws DbError when the insert fails.
Outcome saveRow(const Db& db, const QVariantMap& row);
// The same for many rows in order, in one transaction: each row is checked as saveRow would check
// it after the rows before it (a code saved by an earlier row is a duplicate). The codes are asked
// in one statement and the rows written as PartnerInsert::insertAll writes many. Each row's
// outcome, in order. Throws DbError when anything fails: then nothing is saved.
QList<Outcome> saveRows(const Db& db, const QList<QVariantMap>& rows);

// The integer value of the next free partner code (leading zeros drop).
qint64 nextCounter(const Db& db, int digits, qint64 base);

// One 属性设置表 row of list 客户区域 per value (trimmed), each in its own statement; no test for
// empty or listed values. Throws DbError.
void addRegion(const Db& db, const QString& value);

}  // namespace PartnerImport
