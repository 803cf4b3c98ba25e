#pragma once
// The eight purchase summaries over the valid purchase lines of a date range (短日期, both days): one
// statement each for the result window, every date, warehouse and supplier value bound.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/db.h"

namespace PurchaseSummary {

// The kinds in the order the drop-down lists them; the first is the default.
const QStringList& kinds();
// The two kinds that ask for a supplier code first.
bool needsSupplier(const QString& kind);

struct Statement {
    QString sql;
    Params params;
};
// Empty warehouse or "所有仓库": every warehouse. Nothing for a text that is no kind.
std::optional<Statement> statement(const QString& kind, const QDate& from, const QDate& to,
                                   const QString& warehouse, const QString& supplierCode = {});

// The period report's rows: every column of the header and of one of its lines for each valid order
// (header 有效) dated from..to (header 日期, both days) in the warehouse (header 仓库; empty or
// "所有仓库": all), by 单号. A column both tables have is named "采购明细表.列" / "采购明细记录表.列";
// 金额 is 实价 × 数量. An order without lines gives no row. Throws DbError.
QList<QVariantMap> reportRows(const Db& db, const QDate& from, const QDate& to, const QString& warehouse);
// The supplier statement's rows: the same columns for the supplier's valid, open orders dated
// from..to, by date then 单号 (an order without lines gives one row without line values).
QList<QVariantMap> statementRows(const Db& db, const QString& supplierCode, const QDate& from, const QDate& to);

}  // namespace PurchaseSummary
