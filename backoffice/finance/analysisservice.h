#pragma once
// The business analysis (营业分析) without its window: the figures of a period and warehouse, the
// texts they are shown as, the lists behind them, and the printed and SMS summaries.
//
// A figure of the period counts rows dated from the first to the last day (both included, dates
// compared at 00:00). Documents count while valid (有效 set): placeholders of reserved numbers and
// draft sheets count nothing, stock-taking sheets and transfers included. The customer and supplier
// totals are the sums of the negative balances of common/partners.h, the stock totals the kept
// stock of common/stock.h, the funds the account balances of common/accounts.h, all over every date.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Db;
using Params = QVariantMap;

namespace Analysis {

inline const QString kAllWarehouses = QStringLiteral("所有仓库");

// Figure keys, in the order of the run.
const QStringList& keys();
// Counts show as whole numbers; the stock totals and the two account totals with two decimals;
// every other sum in its shortest form.
QString shown(const QString& key, double value);

struct Period {
    QDate from, to;
};
// Every figure by key. Throws DbError; `progress` (may be empty) gets each figure as it is made.
QMap<QString, double> compute(const Db& db, const Period& p, const QString& warehouse,
                              const std::function<void(const QString& key, double value)>& progress = {});

// The shown value of a figure by key.
using Shown = std::function<QString(const QString& key)>;
// The 24 lines printed above the page.
QStringList printLines(const Shown& value);
// The 14 lines of the SMS text.
QStringList smsLines(const QDate& from, const QDate& to, const Shown& value);

// The lists behind the figures: the title of the result window and the statement.
struct List {
    QString title;
    QString sql;
    Params params;
};
enum class Drill { CustomerPayments, SupplierPayments, Sales, Purchases, SalesFreight, PurchaseFreight, SuppliersOwed,
                   CustomersOwing, Stock };
List list(Drill d, const Period& p, const QString& warehouse);

}  // namespace Analysis
