/*
 * Works out what needs a reminder: stock past its limits, customers who owe money, and birthdays
 * or service dates close ahead. Stock is grouped by the Stock module, then filtered and sorted in
 * memory; debts are summed in one SQL statement. The dated lists run a select, measure each row's
 * distance with storedDate and daysUntil, and keep the near ones. Today's date is handed in by the
 * caller, so those functions give the same answer for the same day and data.
 */
#include "backoffice/core/reminders.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

#include "common/db.h"
#include "common/stock.h"

namespace Reminders {

// No limit differs from a limit of 0. Null and empty text give no limit and so no alarm, while
// text that does not start with a number counts as 0.
std::optional<double> limitValue(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::QString) return v.toDouble();
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QString text = v.toString();
    if (text.isEmpty()) return std::nullopt;
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

namespace {

// row is the index in the grouped table, so an alarm still leads to its figures after the list is
// sorted.
struct Alarm {
    int row;
    QString warehouse, code;
};

// The groups of (warehouse, product) past their limit, in warehouse and code order.
QList<Alarm> alarms(const Stock::GroupedTable& t, bool over) {
    // The caller must have requested the limit column tested here: 库存上限 when over is true, 库存下限
    // otherwise.
    const int limitAt = int(t.columns.indexOf(over ? QStringLiteral("库存上限") : QStringLiteral("库存下限")));
    const int whAt = int(t.columns.indexOf(QStringLiteral("仓库")));
    const int codeAt = int(t.columns.indexOf(QStringLiteral("商品编号")));
    QList<Alarm> list;
    for (int r = 0; r < t.rowCount(); ++r) {
        const std::optional<double> limit = limitValue(t.value(r, limitAt));
        if (!limit) continue;
        // stockAlarms shows the stock through the same conversion, so the figure tested is the
        // figure shown.
        const double stock = DbValue::money(t.stock(r));
        // Stock equal to its limit is no alarm: with a 库存下限 of 10, a stock of 9 is listed and 10
        // is not.
        if (over ? stock > *limit : stock < *limit)
            list.append({r, t.value(r, whAt).toString(), t.value(r, codeAt).toString()});
    }
    std::sort(list.begin(), list.end(), [](const Alarm& a, const Alarm& b) {
        return a.warehouse != b.warehouse ? a.warehouse < b.warehouse : a.code < b.code;
    });
    return list;
}

Stock::GroupedTable stockGroups(const Db& db, const QStringList& productColumns) {
    Stock::Grouping g;
    g.keys = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号")};
    g.productColumns = productColumns;
    return Stock::groupedTable(db, g);
}

}  // namespace

Table stockAlarms(const Db& db, bool over) {
    const QStringList productColumns{QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位"),
                                     QStringLiteral("库存上限"), QStringLiteral("库存下限")};
    const Stock::GroupedTable t = stockGroups(db, productColumns);
    Table out;
    out.columns = QStringList{QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"),
                              QStringLiteral("单位"), QStringLiteral("库存数"), QStringLiteral("库存上限"), QStringLiteral("库存下限")};
    // For each output column, its position in the grouped table. -1 marks 库存数, which is taken from
    // t.stock instead.
    QList<int> at;
    for (const QString& c : out.columns)
        at << (c == QStringLiteral("库存数") ? -1 : int(t.columns.indexOf(c)));
    for (const Alarm& a : alarms(t, over)) {
        QVariantList row;
        for (int i : at) row << (i < 0 ? QVariant(DbValue::money(t.stock(a.row))) : t.value(a.row, i));
        out.rows << row;
    }
    return out;
}

// Requests just the one column the lower test needs, and counts the same groups that stockAlarms
// lists with over false.
int lowStockCount(const Db& db) {
    return int(alarms(stockGroups(db, {QStringLiteral("库存下限")}), false).size());
}

// A negative 余额 is a debt. A document of 100 with a discount of 5 counts as -95; a 付款金额 of 60 and
// an opening balance of 0 bring it to -35, and the customer is listed. UNION all matters, since a
// plain UNION would merge two equal payments into one. Rounding to 4 places keeps a tiny remainder
// such as -0.00001 from listing a settled customer. Name and number are grouped together, so one
// name with two numbers has two balances.
QString debtorsSql() {
    // Each document's lines are summed first and its discount added once; a document without a
    // discount amount still counts its total. The name leads the grouping, so the lines are read in
    // one pass rather than through the 单号 index.
    return QStringLiteral(
        "select 客户名称,客户编号,余额 from (select 客户名称,客户编号,round(sum(付款金额),4) as 余额 from ("
        "select COALESCE((select max(销售记录表.优惠金额) from 销售记录表 where 销售记录表.单号=单据.单号),0)-单据.金额 "
        "as 付款金额,单据.客户名称,单据.客户编号 from (select 单号,客户名 as 客户名称,客户编号,sum(实价*数量) as 金额 "
        "from 销售记录明细表 where 有效<>0 group by 客户名,单号,客户编号) 单据 "
        "UNION all select 付款金额, 单位名称 as 客户名称,单位编号 as 客户编号 from  客户余额明细账 "
        "UNION all select 期初余额 as 付款金额,客户名称,客户编号 from 客户表 where 客户类型<>'供应商' ) "
        "group by 客户名称,客户编号 ) where 余额<0 ");
}

namespace {
// The column names are taken before the first row is read, so an empty result still has its
// columns.
Table fromQuery(QSqlQuery q) {
    Table t;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) t.columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        t.rows << row;
    }
    return t;
}
}  // namespace

Table debtors(const Db& db) { return fromQuery(db.exec(debtorsSql())); }

// Reads the first ten characters, so "2001-03-05 08:00:00" gives 2001-03-05. Null, text without
// three numeric parts, and a day that does not exist, such as 2001-02-30, give an invalid date,
// which daysUntil answers with -1.
QDate storedDate(const QVariant& v) {
    if (v.isNull()) return {};
    const QString text = v.toString().trimmed().left(10).trimmed();
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3) return {};
    bool a = false, b = false, c = false;
    const QDate d(parts[0].toInt(&a), parts[1].toInt(&b), parts[2].toInt(&c));
    return a && b && c ? d : QDate();
}

// Days to the next return of the month and day; the year of date plays no part. On 2024-05-10 a
// date of 1990-05-12 gives 2, 1990-05-10 gives 0 and 1990-05-09 gives 364.
int daysUntil(const QDate& today, const QDate& date) {
    if (!date.isValid() || !today.isValid()) return -1;
    const auto on = [&date](int year) {
        // 29 February counts as the 28th in a common year, where QDate would otherwise be invalid.
        const int day = date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(year) ? 28 : date.day();
        return QDate(year, date.month(), day);
    };
    QDate next = on(today.year());
    // The day is worked out again for the next year rather than shifted, because that year may
    // differ in having a 29 February.
    if (next < today) next = on(today.year() + 1);
    return int(today.daysTo(next));
}

namespace {
// Rows of the select whose date column (dateAt) falls within (0, limit) days ahead, nearest first,
// with the distance appended as column distanceName. limitAt < 0: a fixed limit of 6.
Table upcoming(const Db& db, const QString& sql, int dateAt, int limitAt, const QString& distanceName, const QDate& today) {
    Table all = fromQuery(db.exec(sql));
    Table out;
    out.columns = all.columns;
    out.columns << distanceName;
    QList<std::pair<int, QVariantList>> kept;
    for (const QVariantList& row : all.rows) {
        // dateAt and limitAt are positions in the select list, so changing the columns of a
        // statement means changing the numbers passed with it.
        const int days = daysUntil(today, storedDate(row[dateAt]));
        const int limit = limitAt < 0 ? 6 : row[limitAt].toInt();
        // Both ends are left out: the fixed limit of 6 keeps 1 to 5 days, and a limit of 3 keeps 1
        // and 2. Today itself (0) and unreadable dates (-1) drop out here.
        if (days > 0 && days < limit) kept.append({days, row + QVariantList{days}});
    }
    // Rows at the same distance keep the order in which the select returned them.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : kept) out.rows << k.second;
    return out;
}
}  // namespace

// Birthdays from before 2009 only: a database once upgraded from the old layout holds invented
// birthdays (the day of that upgrade) for people who had none.
Table staffBirthdays(const Db& db, const QDate& today) {
    // Position 4 is 出生日期, and -1 chooses the fixed limit.
    return upcoming(db,
                    QStringLiteral("select 工号,姓名,部门,职位,出生日期 from 员工资料表 where 出生日期 is not null and "
                                   "出生日期<>'' and 出生日期 < '2009-01-01'"),
                    4, -1, QStringLiteral("距离生日"), today);
}

Table customerBirthdays(const Db& db, const QDate& today) {
    // Here the date, 客户生日, is at position 2, again with the fixed limit.
    return upcoming(db,
                    QStringLiteral("select 客户编号,客户名称,客户生日 from 客户表 where 客户生日 is not null and "
                                   "客户生日<>'' and 客户生日 < '2009-01-01'"),
                    2, -1, QStringLiteral("距离生日"), today);
}

Table afterSales(const Db& db, const QDate& today) {
    // Position 2 is 服务日期 and position 4 is 提前提醒, so each record brings its own limit.
    return upcoming(db,
                    QStringLiteral("select 客户编号,客户名称,服务日期,服务内容,提前提醒 from 售后记录表 where 服务日期 is not null "
                                   "and 服务日期<>'' and 提前提醒>0"),
                    2, 4, QStringLiteral("距离天数"), today);
}

}  // namespace Reminders
