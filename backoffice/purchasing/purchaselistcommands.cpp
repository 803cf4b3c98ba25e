/*
 * Holds the SQL behind the purchase list. An order is a header in 采购明细表 and lines in 采购明细记录表 that
 * share its 单号; supplier payments are in 供应商余额明细账. The reading functions build the list, its
 * totals, the payment statement and the supplier search, while the commands write inside a
 * transaction, commit, and then tell the other windows which kinds of data changed.
 */
#include "backoffice/purchasing/purchaselistcommands.h"

#include <QSqlQuery>

#include "backoffice/core/doclistquery.h"
#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "common/search/partnersearch.h"
#include "common/utils.h"

namespace PurchaseList {

// Builds one row per header with sums from its lines. With lines worth 100, a discount of 5 and 40
// paid, 本次总额 is 95 and 欠款余额 is 55. The source of the paid amount is put in for both %1 marks, so
// the column and the balance use the same one.
QList<QVariantMap> orders(const Db& db, const Filter& f) {
    const QString paid = f.paidFromPayments
                             ? QStringLiteral("(SELECT SUM(p.付款金额) FROM 供应商余额明细账 p WHERE p.进货单号 = h.单号)")
                             : QStringLiteral("h.已付金额");
    // The lines are summed per order before the join, so the header is not multiplied by them. The
    // LEFT JOIN keeps orders without lines, whose sums are then null. Cutting 日期 to ten characters
    // drops a time of day: "2024-03-31 18:20" still falls within a period ending on 2024-03-31.
    QString sql = QStringLiteral(
        "SELECT h.优惠金额, %1 AS 已付金额, h.付款单号, h.已清款, h.单号, h.付款账户, h.商号, h.商名, h.采购员, h.仓库, "
        "h.附加说明, h.摘要, h.操作员, h.日期, h.有效, h.运费, h.供应商地址, h.供应商联系方式, h.供应商联系人, "
        "l.gross - COALESCE(h.优惠金额, 0) AS 本次总额, l.pieces AS 件数, "
        "l.gross - COALESCE(h.优惠金额, 0) - COALESCE(%1, 0) AS 欠款余额 "
        "FROM 采购明细表 h LEFT JOIN (SELECT 单号, SUM(实价 * 数量) AS gross, SUM(数量) AS pieces "
        "FROM 采购明细记录表 GROUP BY 单号) l ON l.单号 = h.单号 "
        "WHERE h.运费 IS NOT NULL AND SUBSTR(h.日期, 1, 10) >= :from AND SUBSTR(h.日期, 1, 10) <= :to")
                      .arg(paid);
    // Collects the optional conditions together with their values. Its text is appended to the
    // open WHERE above, and its params are the only ones bound, :from and :to included.
    DocListWhere w(f.from, f.to);
    w.valid(f.valid);
    w.cleared(f.cleared);
    w.equal(f.warehouse, "仓库", "wh");
    w.equal(f.handler, "采购员", "hd");
    w.contains(f.supplier, "商名", "sp");  // as typed, blanks included
    w.contains(f.note.trimmed(), "附加说明", "nt");
    w.contains(f.summary.trimmed(), "摘要", "sm");
    w.contains(f.number.trimmed(), "单号", "no");
    sql += w.sql;
    return db.rows(sql, w.params);
}

// Combines three scopes: figures summed from `listed`, which follow the list's filters; payments
// and returns of the date range, which ignore those filters; and all-time figures. Payments count
// by 付款日期, not by the date of their order.
Totals totals(const Db& db, const QList<QVariantMap>& listed, const QDate& from, const QDate& to) {
    Totals t;
    setListed(t, listed);
    const Params range = periodParams(from, to);
    auto num = [&](const QString& sql, const Params& p = {}) { return DbValue::money(db.scalar(sql, p).toDouble()); };
    t.periodPaid = num(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 供应商余额明细账 "
                                      "WHERE SUBSTR(付款日期, 1, 10) >= :from AND SUBSTR(付款日期, 1, 10) <= :to"), range);
    // Returns are lines with a negative quantity, so this sum is negative: 2 pieces returned at 10
    // give -20.
    t.periodReturns = num(QStringLiteral("SELECT COALESCE(SUM(实价 * 数量), 0) FROM 采购明细记录表 WHERE 数量 < 0 "
                                         "AND SUBSTR(短日期, 1, 10) >= :from AND SUBSTR(短日期, 1, 10) <= :to"), range);
    t.allDiscount = num(QStringLiteral("SELECT COALESCE(SUM(优惠金额), 0) FROM 采购明细表 WHERE 有效 <> 0 AND 运费 IS NOT NULL"));
    t.allCount = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 采购明细表 WHERE 有效 <> 0 AND 运费 IS NOT NULL")).toInt();
    // Discounts are stored on the headers, so the lines' sum has to be reduced by them: lines of
    // 1000 and discounts of 50 give 950. allDiscount must therefore be worked out first.
    t.allTotal = DbValue::money(num(QStringLiteral("SELECT COALESCE(SUM(实价 * 数量), 0) FROM 采购明细记录表 WHERE 有效 <> 0")) -
                                t.allDiscount);
    t.allPaid = num(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 供应商余额明细账"));
    t.allReturns = num(QStringLiteral("SELECT COALESCE(SUM(实价 * 数量), 0) FROM 采购明细记录表 WHERE 有效 <> 0 AND 数量 < 0"));
    t.allOpening = num(QStringLiteral("SELECT COALESCE(SUM(期初余额), 0) FROM 客户表 WHERE 客户类型 = '供应商'"));
    return t;
}

void deleteOrder(const Db& db, const QString& number, const QString& supplierName, bool restoreCosts,
                 const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("删除进货单,单号:") + number);
    if (restoreCosts) {
        // The costs have to be read before the lines are deleted below. They are collected in full
        // first, so the updates do not run while the query is still being read.
        QSqlQuery q = db.exec(QStringLiteral("SELECT 商品编号, 进价 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
                              {{"n", number}});
        QList<QPair<QVariant, QVariant>> costs;
        while (q.next()) costs.append({q.value(0), q.value(1)});
        for (const auto& [code, cost] : costs)
            db.exec(QStringLiteral("UPDATE 商品表 SET 进价 = :c WHERE 商品编号 = :p"), {{"c", cost}, {"p", code}});
    }
    const Params p{{QStringLiteral("n"), number}};
    db.exec(QStringLiteral("DELETE FROM 采购明细表 WHERE 单号 = :n"), p);
    db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 单号 = :n"), p);
    // A row of the number booked under another supplier's name is that supplier's money and stays.
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE (单号 = :n OR 进货单号 = :n) AND 单位名称 = :s"),
            {{QStringLiteral("n"), number}, {QStringLiteral("s"), supplierName}});
    tx.commit();
    // Stock and partner data are announced as well, because the order's lines and payments went
    // with it.
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
}

ValidResult makeValid(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    const QVariant valid = db.scalar(QStringLiteral("SELECT 有效 FROM 采购明细表 WHERE 单号 = :n"), {{"n", number}});
    // An invalid QVariant means that no header was found, while a null one is a header whose flag
    // is empty; the latter counts as not yet valid and goes on. Both early returns come before any
    // write.
    if (!valid.isValid()) return ValidResult::Missing;
    if (!valid.isNull() && valid.toInt() != 0) return ValidResult::AlreadyValid;
    // Line by line in table order: a product on several lines ends with the last line's prices.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 商品编号, 单价, 进价, 批发价, 会员价 FROM 采购明细记录表 WHERE 单号 = :n "
                                         "ORDER BY 编号"),
                          {{"n", number}});
    QList<QVariantList> lines;
    while (q.next()) lines.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    for (const QVariantList& l : lines)
        db.exec(QStringLiteral("UPDATE 商品表 SET 单价 = :r, 进价 = :c, 批发价 = :w, 会员价 = :m WHERE 商品编号 = :p"),
                {{"r", l[1]}, {"c", l[2]}, {"w", l[3]}, {"m", l[4]}, {"p", l[0]}});
    // The flag is stored as -1, and the queries test it with <> 0. Header and lines each carry one
    // and must change together, since some totals read the headers and others the lines.
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 有效 = -1 WHERE 单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = -1 WHERE 单号 = :n"), {{"n", number}});
    LogRow(db, user, QStringLiteral("进货单确认为有效，单号：") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    return ValidResult::Done;
}

MarkResult markSettled(const Db& db, const QString& number, std::optional<double> total, const QString& user) {
    // Refused before a transaction is opened, so nothing is written or logged.
    if (!total) return MarkResult::NoTotal;
    Db::Transaction tx(db);
    // Only the header changes; no row is added to 供应商余额明细账. A list that takes the paid amount from
    // the payment rows therefore goes on showing their sum.
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = -1, 已付金额 = :t WHERE 单号 = :n"),
            {{"t", DbValue::money(*total)}, {"n", number}});
    LogRow(db, user, QStringLiteral("进货单改为已清款状态，单号：") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases);
    return MarkResult::Done;
}

void markOpen(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = 0 WHERE 单号 = :n"), {{"n", number}});
    LogRow(db, user, QStringLiteral("进货单改为未清款,单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases);
}

// One transaction spans all the orders, so the progress calls arrive before anything is committed:
// a full count means that the updates have run, not that they are final. An empty list writes
// nothing but still announces.
void markAll(const Db& db, const QStringList& numbers, bool settled, const QString& user,
             const std::function<void(int, int)>& progress) {
    Db::Transaction tx(db);
    const QString log = settled ? QStringLiteral("进货单改为已清款,单号:") : QStringLiteral("进货单改为未清款,单号:");
    int done = 0;
    for (const QString& n : numbers) {
        LogRow(db, user, log + n);
        db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = :s WHERE 单号 = :n"),
                {{"s", DbValue::flag(settled)}, {"n", n}});
        // The callback is optional, and an empty std::function must not be called.
        if (progress) progress(++done, int(numbers.size()));
    }
    tx.commit();
    Notifier::announce(Notifier::Purchases);
}

void repairWarehouses(const Db& db) {
    Db::Transaction tx(db);
    // If several headers share a number, the one with the lowest 编号 decides. The EXISTS condition
    // leaves out lines without a header, whose warehouse the subquery would otherwise set to null.
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 仓库 = (SELECT h.仓库 FROM 采购明细表 h WHERE h.单号 = 采购明细记录表.单号 "
                           "ORDER BY h.编号 LIMIT 1) "
                           "WHERE EXISTS (SELECT 1 FROM 采购明细表 h WHERE h.单号 = 采购明细记录表.单号)"));
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock);
}

// Matches the name exactly in all three tables, with the same two values bound to each statement.
// Orders and payments have to change together, or the supplier's entries would be split over two
// codes.
void unifySupplierCode(const Db& db, const QString& name, const QString& code) {
    Db::Transaction tx(db);
    const Params p{{QStringLiteral("c"), code}, {QStringLiteral("m"), name}};
    db.exec(QStringLiteral("UPDATE 供应商余额明细账 SET 单位编号 = :c WHERE 单位名称 = :m"), p);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号 = :c WHERE 商名 = :m"), p);
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 商号 = :c WHERE 商名 = :m"), p);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Partners);
}

// Only builds the statement; the caller runs it. The bound names must match the placeholders, and
// without a range there are neither placeholders nor values. The dates are compared as ISO text,
// whose alphabetical order is also the order in time.
Statement payments(std::optional<std::pair<QDate, QDate>> range) {
    Statement s;
    s.sql = QStringLiteral("SELECT 单号, 付款日期, 付款金额, 备注, 单位名称 AS 供货单位, 单位编号, 操作员, 付款方式 "
                           "FROM 供应商余额明细账");
    if (range) {
        s.sql += QStringLiteral(" WHERE SUBSTR(付款日期, 1, 10) >= :from AND SUBSTR(付款日期, 1, 10) <= :to");
        s.params = {{QStringLiteral("from"), range->first.toString(Qt::ISODate)},
                    {QStringLiteral("to"), range->second.toString(Qt::ISODate)}};
    }
    s.sql += QStringLiteral(" ORDER BY 付款日期, 单号");
    return s;
}

QList<QVariantMap> supplierSearch(const Db& db, const QString& typed) {
    PartnerSearch::Query q;
    q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
    q.text = typed.trimmed();
    // Decided on the trimmed text, so typing only blanks lists the suppliers just as an empty box
    // does.
    q.kind = q.text.isEmpty() ? PartnerSearch::Kind::Suppliers : PartnerSearch::Kind::All;
    return PartnerSearch::rows(db, q);
}

}  // namespace PurchaseList
