#pragma once
// The five sales profit reports for the result window. Profit is 实价 less a cost: the cost
// recorded on the sales line (进价), or the moving weighted average purchase price of the variant up
// to the sales day (均价进价: valid purchase lines with a positive quantity and the opening rows of
// 颜色尺码表, dated 2001-01-01, of every warehouse; rounded to two decimals before it is
// multiplied). Only valid sales lines of the period (and the warehouse) count.
//
// A document's discount (销售记录表.优惠金额) is taken once per document: where a report splits a
// document into several rows (two salespersons, two warehouses), the first of them carries it.
// "销售业绩排行榜" subtracts each document's discount from both 销售总额 and 总利润 on both cost
// bases and shows it as 优惠总额; commissions are the salesperson's rate times the profit before
// the discount, as on the other reports.
//
// The period's lines are read once and grouped here: the sums, the empty commissions of a
// salesperson without a rate and the rounding to four decimals are those the database would give
// for the same grouped statement, on either database. Rows come by day, salesperson or period where
// those lead the groups, documents and products in the order their lines were read.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Db;

namespace Profit {

// "销售每日利润表", "销售每月利润表", "销售明细利润表", "销售业绩排行榜", "销售单据利润表".
const QStringList& reports();

struct Table {
    QStringList columns;
    QList<QVariantList> rows;
};
// No columns for a name that is not one of reports(). warehouse "所有仓库" puts no condition.
// Throws DbError.
Table compute(const Db& db, const QString& report, bool averageCost, const QDate& from, const QDate& to,
              const QString& warehouse);

}  // namespace Profit
