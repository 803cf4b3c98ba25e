#include "backoffice/core/summarycounts.h"

#include "backoffice/core/reminders.h"
#include "common/db.h"

namespace {

QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Valid documents dated from the first day up to (not including) the second, or on from the first
// day when no second is given; dates may be stored with or without a time of day.
int countBetween(const Db& db, const QString& table, const QDate& from, const QDate& before = {}) {
    if (!before.isValid())
        return db.scalar(QStringLiteral("SELECT count(编号) FROM %1 WHERE 日期 >= :d1 AND 有效 <> 0").arg(table),
                         {{"d1", day(from)}})
            .toInt();
    return db.scalar(QStringLiteral("SELECT count(编号) FROM %1 WHERE 日期 >= :d1 AND 日期 < :d2 AND 有效 <> 0").arg(table),
                     {{"d1", day(from)}, {"d2", day(before)}})
        .toInt();
}

}  // namespace

SummaryCounts RefreshSummary(const Db& db, const QDate& today, QString* error) {
    SummaryCounts c;
    const QDate monthStart(today.year(), today.month(), 1);
    const QString sales = QStringLiteral("销售记录表");
    try {
        c.thisMonth = countBetween(db, sales, monthStart);
        c.lastMonth = countBetween(db, sales, monthStart.addMonths(-1), monthStart);
        c.today = countBetween(db, sales, today, today.addDays(1));
        c.yesterday = countBetween(db, sales, today.addDays(-1), today);
        c.vouchers = countBetween(db, QStringLiteral("临时收支表"), monthStart);
        c.lowStock = Reminders::lowStockCount(db);
    } catch (const DbError& e) {
        if (error) *error = e.message();
    }
    return c;
}
