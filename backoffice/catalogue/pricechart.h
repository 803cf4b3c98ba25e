#pragma once
// The figures behind 分析图: any statement's rows as (label, value) pairs, and the price series the
// product windows hand it.
#include <QList>
#include <QPair>
#include <QString>

#include "common/db.h"

namespace PriceChart {
// The rows of the statement as (label, value) pairs; empty when it fails.
QList<QPair<QString, double>> load(const Db& db, const QString& sql, const Params& params, const QString& labelField,
                                   const QString& valueField);
// The product's purchase prices by day (label 短日期, value 进价) and sales prices by day (label
// 短日期, value 售价): the average unit price of the day's valid lines, the code bound as :code.
QString purchasePriceSql();
QString salesPriceSql();
}  // namespace PriceChart
