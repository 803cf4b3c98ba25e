/*
 * Reads the sales order list and its statistics from the database, doing most of the sums in SQL.
 * The rows that orders() returns are handed back to totals(), so the period's count, total and
 * discount follow the window's filters, while its payments and returns follow the dates alone. The
 * statistics are rounded through DbValue::money; the row sums of orders() come as the database
 * gives them.
 */
#include "backoffice/sales/saleslist.h"

#include "backoffice/core/doclistquery.h"
#include "common/db.h"
#include "common/search/partnersearch.h"
#include "common/utils.h"

namespace SalesList {

QList<QVariantMap> orders(const Db& db, const Filter& f) {
    // Grouped by header, each order's lines summed from their number index; the payments of
    // OptPaidFromPayments summed once per order number beforehand, whatever the statistics of
    // that column say.
    const QString paid = f.paidFromPayments ? QStringLiteral("COALESCE(MAX(p.s), 0)") : QStringLiteral("h.已付金额");
    // The payments are joined as one sum per order number. Joined row by row, an order with 3
    // lines and 2 payments would give 6 rows and double its line sums. MAX picks the one sum that
    // every row of the group repeats.
    const QString payments = f.paidFromPayments
                                 ? QStringLiteral("LEFT JOIN (SELECT 销售单号, SUM(付款金额) AS s FROM 客户余额明细账 "
                                                  "WHERE 销售单号 IS NOT NULL GROUP BY 销售单号) p ON p.销售单号 = h.单号 ")
                                 : QString();
    QString sql = QStringLiteral(
        "SELECT h.日期, h.仓库, h.单号, h.客户名称, h.客户编号, h.优惠金额, "
        "SUM(l.实价 * l.数量) - COALESCE(h.优惠金额, 0) AS 本次总额, %1 AS 已付金额, "
        "SUM(l.实价 * l.数量) - COALESCE(h.优惠金额, 0) - COALESCE(%1, 0) AS 欠款余额, h.付款单号, h.运费, "
        "SUM(l.数量) AS 件数, h.附加说明, h.摘要, h.业务员, h.有效, h.操作员, h.时间, h.已清款, h.发运方式, h.联系方式, "
        "SUM((l.实价 - l.进价) * l.数量) - COALESCE(h.优惠金额, 0) AS 参考利润, h.已对账, "
        "h.客户支付, h.收款账户, h.价格类型, h.部门, h.付款日期, h.客户地址, h.折扣, h.客户联系人, h.已结算, "
        "h.快递名称, h.快递单号, h.备注 "
        "FROM 销售记录表 h LEFT JOIN 销售记录明细表 l ON l.单号 = h.单号 %2"
        "WHERE h.运费 IS NOT NULL AND SUBSTR(h.日期, 1, 10) >= :from AND SUBSTR(h.日期, 1, 10) <= :to")
                      .arg(paid, payments);
    DocListWhere w(f.from, f.to);
    w.valid(f.valid);
    w.cleared(f.cleared);
    w.equal(f.warehouse, "仓库", "wh");
    w.equal(f.salesman, "业务员", "sm");
    w.contains(f.customer, "客户名称", "cu");
    w.contains(f.note.trimmed(), "附加说明", "nt");
    w.contains(f.summary.trimmed(), "摘要", "zy");
    w.contains(f.number.trimmed(), "单号", "no");
    // Appended inside the open WHERE, so it has to come before the GROUP BY.
    sql += w.sql;
    sql += QStringLiteral(" GROUP BY h.编号 ORDER BY h.单号, h.编号");
    return db.rows(sql, w.params);
}

Totals totals(const Db& db, const QList<QVariantMap>& listed, const QDate& from, const QDate& to) {
    Totals t;
    setListed(t, listed);
    const Params range = periodParams(from, to);
    auto num = [&](const QString& sql, const Params& p = {}) { return DbValue::money(db.scalar(sql, p).toDouble()); };
    t.periodPaid = num(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 客户余额明细账 "
                                      "WHERE SUBSTR(付款日期, 1, 10) >= :from AND SUBSTR(付款日期, 1, 10) <= :to"), range);
    t.allCount = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 销售记录表 WHERE 有效 <> 0 AND 运费 IS NOT NULL")).toInt();
    t.allDiscount = num(QStringLiteral("SELECT COALESCE(SUM(优惠金额), 0) FROM 销售记录表 WHERE 有效 <> 0 AND 运费 IS NOT NULL"));
    // The three sums over the lines in one pass.
    const Row lines = db.rows(QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN 有效 <> 0 THEN 实价 * 数量 END), 0) AS 全部, "
        "COALESCE(SUM(CASE WHEN 有效 <> 0 AND 数量 < 0 THEN 实价 * 数量 END), 0) AS 全部退货, "
        "COALESCE(SUM(CASE WHEN 数量 < 0 AND SUBSTR(短日期, 1, 10) >= :from AND SUBSTR(短日期, 1, 10) <= :to "
        "THEN 数量 * 实价 END), 0) AS 本期退货 FROM 销售记录明细表"), range).value(0);
    // Needs allDiscount from above: lines worth 1000 with discounts of 50 give 950.
    t.allTotal = DbValue::money(lines.value(QStringLiteral("全部")).toDouble() - t.allDiscount);
    t.allReturns = DbValue::money(lines.value(QStringLiteral("全部退货")).toDouble());
    t.periodReturns = DbValue::money(lines.value(QStringLiteral("本期退货")).toDouble());
    t.allPaid = num(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 客户余额明细账"));
    // COALESCE keeps partners without a type: NULL <> '供应商' is not true in SQL and would drop
    // them.
    t.allOpening = num(QStringLiteral("SELECT COALESCE(SUM(期初余额), 0) FROM 客户表 WHERE COALESCE(客户类型, '') <> '供应商'"));
    return t;
}

QString figure(double value) {
    const double v = DbValue::money(value);
    // A tiny negative can round to -0.0, which would print as “-0”; the test swaps in a plain
    // zero. 1234.50 prints as “1234.5”.
    return QString::number(v == 0 ? 0.0 : v, 'g', 15);
}

QList<QVariantMap> customers(const Db& db, const QString& text) {
    PartnerSearch::Query q;
    q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
    q.text = text.trimmed();
    // Decided on the trimmed text, so a box of blanks lists the customers too.
    q.kind = q.text.isEmpty() ? PartnerSearch::Kind::Customers : PartnerSearch::Kind::All;
    return PartnerSearch::rows(db, q);
}

// Matches the customer's name as well as the number, while orders() sums by number alone; the two
// differ when an order has payments under another name.
double paidFromPayments(const Db& db, const QString& number, const QString& customerName) {
    return DbValue::money(db.scalar(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 客户余额明细账 "
                                                   "WHERE 销售单号 = :n AND 单位名称 = :c"),
                                    {{QStringLiteral("n"), number}, {QStringLiteral("c"), customerName}})
                              .toDouble());
}

}  // namespace SalesList
