/*
 * Fetches the figures and rows that receipts need: sales in the open shift, a customer's spending
 * and type, the last sale and the total stock. The functions do not call each other and keep
 * nothing; values from the caller are bound as parameters. Database errors pass through, so the
 * caller has to catch them.
 */
#include "cashdesk/receipts.h"

#include "cashdesk/cart.h"
#include "common/db.h"
#include "common/stock.h"
#include "platform/clock.h"

// What the receipts read from the database; the printing itself is in receipts.cpp.
namespace Cash {

std::optional<qint64> shiftSales(const Db& db, const QString& user) {
    const QVariant start = db.scalar(
        QStringLiteral("select 上班时间 from 上班表 where 操作员=:u and 下班时间 is null order by 编号 desc limit 1"),
        {{QStringLiteral("u"), user}});
    // No open shift gives no value rather than 0, so a receipt can leave the count blank.
    if (!start.isValid() || start.isNull()) return std::nullopt;
    // The upper limit is 0.02 of a day ahead: 1728 seconds, or 28 minutes 48 seconds. A sale
    // stamped a little later than this machine's time still counts.
    const QString until = Clock::now().addSecs(qint64(0.02 * 86400)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return db
        .scalar(QStringLiteral("select count(*) from 销售记录表 where 操作员=:u and 有效<>0 and 时间>=:s and 时间<:e"),
                {{QStringLiteral("u"), user}, {QStringLiteral("s"), start}, {QStringLiteral("e"), until}})
        .toLongLong();
}

// Lines are summed per document before the header is joined, so a document's discount comes off
// once. Lines of 30 and 20 with a discount of 5 give 45; joined line by line the 5 would come off
// twice. The result is rounded to a whole number.
qint64 accumulatedSpending(const Db& db, const QString& customerCode) {
    const double v =
        db.scalar(QStringLiteral("select coalesce(sum(d.s - coalesce(h.优惠金额,0)),0) from "
                                 "(select 单号, sum(实价*数量) as s from 销售记录明细表 "
                                 "where 有效<>0 and 客户编号=:c group by 单号) d "
                                 "join 销售记录表 h on h.单号=d.单号"),
                  {{QStringLiteral("c"), customerCode}})
            .toDouble();
    return qint64(CartTable::round(v, 0));
}

std::optional<LastSale> lastSale(const Db& db, const QString& user) {
    const QList<Row> heads =
        db.rows(QStringLiteral("select * from 销售记录表 where 操作员=:u and 有效<>0 order by 编号 desc limit 1"),
                {{QStringLiteral("u"), user}});
    if (heads.isEmpty()) return std::nullopt;
    LastSale out;
    out.head = heads.first();
    // The lines come highest 编号 first, and the reprint adds them to the cart in this order.
    out.lines = db.rows(QStringLiteral("select * from 销售记录明细表 where 单号=:n order by 编号 desc"),
                        {{QStringLiteral("n"), out.head.value(QStringLiteral("单号"))}});
    return out;
}

// When a code is stored more than once, the row with the lowest ID decides.
QString customerType(const Db& db, const QString& customerCode) {
    return db.scalar(QStringLiteral("select 客户类型 from 客户表 where 客户编号=:c order by ID limit 1"),
                     {{QStringLiteral("c"), customerCode}})
        .toString();
}

double totalStock(const Db& db) {
    // Left at its defaults, with neither a warehouse nor a product parameter set.
    Stock::Grouping all;
    return db.scalar(QStringLiteral("select sum(库存数) from (") + Stock::groupedSql(all) + QStringLiteral(") AS 全部")).toDouble();
}

}  // namespace Cash
