#pragma once
// A customer's statement over a date range (the four pages beside the batch settlement): the running
// statement, the payments, the sales and the returns, each row with its signed amount as the
// customer balance counts it (a sale negative, a return and a payment positive). Each order's
// 优惠金额 is applied once per order, however many groups its lines form. Also the corrections of a
// payment row and the statement print's dataset.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;
using Row = QVariantMap;

namespace CustomerStatement {

enum class Page { Running = 0, Payments = 1, Sales = 2, Returns = 3 };

struct Range {
    QString code, name;
    QDate from, to;
};

// The page's rows. Running: 时间, 编号, 单号, 日期, 付款金额, 类型, 备注, 客户名称, 客户编号, 操作员,
// 付款方式. Payments: 编号, 单号, 日期, 付款金额, 备注, 客户名称, 客户编号, 操作员, 付款方式, 销售单号.
// Sales and Returns: 编号, 单号, 日期, 付款金额, 备注, 客户名称, 客户编号, 操作员, 付款方式. Throws DbError.
QList<Row> rows(const Db& db, Page page, const Range& range);

// The sum of 付款金额 over the rows, rounded to the cent.
double total(const QList<Row>& rows);

// A payment row's new amount, with its log row. False when `id` names no payment (blank or "0").
bool changePayment(const Db& db, const QString& id, double amount, const QString& user);
// Deletes a payment row (the orders it settled stay settled), with its log row naming `number`.
bool deletePayment(const Db& db, const QString& id, const QString& number, const QString& user);

// The statement's dataset of header × line rows: valid unsettled orders of the name in range, by
// date, number and line. Field names are unique (header 备注 as 单据备注).
QList<Row> printRows(const Db& db, const Range& range);

// The header columns the one-order-per-row statement prints beside each listed open order (单号,
// 收款账户, 价格类型, 操作员, 付款日期, 客户地址, 联系方式, 客户联系人, 已结算, 备注): the valid unsettled
// orders of the code dated in range.
QList<Row> openOrderHeaders(const Db& db, const Range& range);

}  // namespace CustomerStatement
