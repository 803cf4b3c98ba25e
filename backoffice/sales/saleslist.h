#pragma once
// What the sales order list (销售明细) reads, without the window: the listed orders with their
// computed total, reference profit, piece count and amount owed, the statistics panel's eleven
// figures and the customer search of its 购货单位 box. Every typed filter is a bound parameter.
// Throw DbError.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;

namespace SalesList {

struct Filter {
    QDate from, to;                 // header 日期, both days
    bool valid = true;              // YouxiaoCheck: the valid orders, else only the invalid ones
    QString cleared;                // "已清款", "未清款"; anything else: both
    QString warehouse, salesman;    // 仓库, 业务员 equal, when not blank
    QString customer;               // 客户名称 contains it as typed, when not blank
    QString note, summary, number;  // 附加说明, 摘要, 单号 contain the trimmed text, when not blank
    bool paidFromPayments = false;  // OptPaidFromPayments: 已付金额 the order's payment rows
};

// One row per saved order (reserved numbers left out), ordered by 单号: the header columns the list
// shows and hands on, and 本次总额 = Σ实价×数量 − 优惠金额, 参考利润 = Σ(实价−进价)×数量 − 优惠金额,
// 件数 = Σ数量, 欠款余额 = 本次总额 − 已付金额 over every line of the order, valid or not; the four
// are null for an order without lines.
QList<QVariantMap> orders(const Db& db, const Filter& filter);

struct Totals {
    int periodCount = 0;                                   // the listed rows
    double periodTotal = 0, periodDiscount = 0;            // their 本次总额 and 优惠金额
    double periodPaid = 0, periodReturns = 0;              // payments and returned lines of the range
    int allCount = 0;                                      // valid orders
    double allTotal = 0, allPaid = 0, allDiscount = 0, allReturns = 0;
    double allOpening = 0;                                 // 期初余额 of every partner but suppliers
};
Totals totals(const Db& db, const QList<QVariantMap>& listed, const QDate& from, const QDate& to);

// Above this many valid orders the list advises a year-end close.
inline constexpr int kLargeCount = 5000;

// A figure of the panel: shortest decimal text, up to 15 significant digits.
QString figure(double value);

// The 购货单位 search: 客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注 by code; a text is found in
// the seven text columns of every partner, an empty one lists the customers.
QList<QVariantMap> customers(const Db& db, const QString& text);

// What OptPaidFromPayments shows as the order's paid amount: its payment rows under the customer's
// name.
double paidFromPayments(const Db& db, const QString& number, const QString& customerName);

}  // namespace SalesList
