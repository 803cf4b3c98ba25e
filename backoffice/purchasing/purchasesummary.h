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

}  // namespace PurchaseSummary
