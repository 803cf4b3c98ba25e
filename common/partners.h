#pragma once
// Partner balances and points are never stored: each is one union over the document lines, the
// ledger rows and the opening values of the register row, grouped by partner name and code.
// This is the one place that writes those unions; every window that shows a balance or points,
// the cash desk included, reads them from here.
//
// Each union has three members: one amount per valid document (minus the lines' 实价×数量 plus the
// header's 优惠金额 for balances; the reverse for points, special-price lines left out), every
// ledger row, and the opening value of the register row. Suppliers are the 客户表 rows of kind
// "供应商"; every other kind is a customer. A document whose header is missing counts nothing;
// placeholder ledger rows (付款金额 NULL) count nothing.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;
using Row = QVariantMap;

namespace PartnerBalance {
// SELECT 客户名称, 客户编号, 余额 — one row per name and code; one customer binds :code.
QString customerSql(bool oneCode);
// SELECT 单位名称, 单位编号, 余额 — one row per name and code; one supplier binds :code.
QString supplierSql(bool oneCode);

// The figure of one partner: the first result row's 余额, 0 when there is none.
double customer(const Db& db, const QString& code);
double supplier(const Db& db, const QString& code);
// Every result row of one partner (more than one when its rows carry other forms of its name).
QList<Row> customerRows(const Db& db, const QString& code);

// All customers / all suppliers (the list forms), ordered by code and name.
QList<Row> customers(const Db& db);
QList<Row> suppliers(const Db& db);

// Each code's customer balance over all the names its rows carry (the register's column). A few
// codes are read one by one through the indexes; many at once from the list form.
QHash<QString, double> customerTotals(const Db& db, const QStringList& codes);
}  // namespace PartnerBalance

namespace PartnerPoints {
// SELECT 客户名称, 客户编号, 积分 (raw points: one per yuan of goods) — one row per name and
// code; one customer binds :code.
QString customerSql(bool oneCode);
// Every result row of one customer; the first row's 积分 is the customer's raw points.
QList<Row> rows(const Db& db, const QString& code);
double raw(const Db& db, const QString& code);
// Points as shown: raw points × the setting 会员积分比率.
double shown(const Db& db, const QString& code, double rate);
// "全部客户积分汇总": per name and code 期初积分 (the opening points) and 往来积分 (raw points,
// opening included).
QString summarySql();
}  // namespace PartnerPoints

namespace PartnerCode {
// The next free partner code: the count of 客户表 rows plus the base (商品编号基数), padded to the
// digit count (客户编号位数), raised while taken. Every window that makes a partner code uses it.
QString next(const Db& db, int digits, qint64 base);
}  // namespace PartnerCode
