#pragma once
// What needs the shop's attention: stock below its floor or above its ceiling, customers who owe
// money, birthdays of staff and customers in the next days, after-sales dates coming up.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Db;

namespace Reminders {

struct Table {
    QStringList columns;
    QList<QVariantList> rows;
};

// A stock limit as the database's CAST reads it: text counts by its leading number (none: 0).
// Null or empty: no limit, and the product is never listed against it.
std::optional<double> limitValue(const QVariant& v);

// loadkucunbuzu: (warehouse, product) whose stock over every variant is below 库存下限 (over=false)
// or above 库存上限 (over=true). Columns 仓库, 商品编号, 品名, 规格, 单位, 库存数, 库存上限, 库存下限.
Table stockAlarms(const Db& db, bool over);
// The number of low-stock rows (the summary panel's button).
int lowStockCount(const Db& db);

// loadqiankuan: customers whose balance (opening balance, minus each valid sales document's total
// plus its discount, plus payments) is below zero. Columns 客户名称, 客户编号, 余额.
QString debtorsSql();
Table debtors(const Db& db);

// Days from today to the next day with the month and day of date: 0 today, 1 tomorrow, across New
// Year; 29 February counts on 28 February in other years. -1 when the date is not a date.
int daysUntil(const QDate& today, const QDate& date);
// A stored date ("yyyy-MM-dd", a time of day may follow); invalid when it is none.
QDate storedDate(const QVariant& v);

// Birthdays one to five days ahead (not today), of birthdays before 2009-01-01, nearest first.
// Staff: 工号, 姓名, 部门, 职位, 出生日期, 距离生日. Customers: 客户编号, 客户名称, 客户生日, 距离生日.
Table staffBirthdays(const Db& db, const QDate& today);
Table customerBirthdays(const Db& db, const QDate& today);
// After-sales records whose service day is more than 0 and fewer than 提前提醒 days ahead, nearest
// first: 客户编号, 客户名称, 服务日期, 服务内容, 提前提醒, 距离天数.
Table afterSales(const Db& db, const QDate& today);

}  // namespace Reminders
