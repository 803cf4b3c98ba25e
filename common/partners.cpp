/*
 * Builds the SQL for partner balances and points and reads figures from it. documents, ledger and
 * opening each give a SELECT with the same three columns, 名称, 编号 and 金额; grouped joins them and
 * sums once more per name and code. The customerSql and supplierSql functions choose tables, signs
 * and filters. A text built for one partner has :code in each member and in its ORDER BY, so it
 * must be run with that value bound.
 */
#include "common/partners.h"

#include "common/db.h"
#include "common/docnumber.h"

namespace {
const QString kSupplier = QStringLiteral("供应商");

// Amount per valid document, summed per the name and code its lines carry. The lines are summed
// per document first, then joined to their header, whose discount is written 优惠 in `amount`
// (NULL when the header is missing, so the document counts nothing); the lines' sum is 行额.
// The first grouping keeps 有效 among its keys so that it follows the covering index (code, 有效,
// 单号, name) without sorting every line; the second folds a document whose lines hold two true
// values back into one, so its discount still counts once.
QString documents(const QString& lines, const QString& headers, const QString& nameCol, const QString& codeCol,
                  const QString& amount, const QString& extraCondition, bool oneCode) {
    const QString discount = QStringLiteral("CASE WHEN h.单号 IS NULL THEN NULL ELSE COALESCE(h.优惠金额, 0) END");
    QString a = amount;
    // Plain text replacement: 优惠 - 行额 becomes the CASE expression minus g.行额. Lines of 100 with a
    // discount of 5 give -95, and 行额 - 优惠 gives 95. Without a header the whole expression is NULL,
    // which SUM passes over.
    a.replace(QStringLiteral("行额"), QStringLiteral("g.行额")).replace(QStringLiteral("优惠"), discount);
    // Lines of 60 and 40 whose 有效 is 1 and 2 leave the innermost query as two rows; folded to 100,
    // a discount of 5 gives -95 and not -90.
    return QStringLiteral("SELECT g.名称, g.编号, SUM(%5) AS 金额 FROM (SELECT 编号, 单号, 名称, SUM(行额) AS 行额 FROM "
                          "(SELECT d.%4 AS 编号, d.单号, d.%3 AS 名称, SUM(d.实价 * d.数量) AS 行额 FROM %1 d "
                          "WHERE d.有效 <> 0%6%7 GROUP BY d.%4, d.有效, d.单号, d.%3) AS dl GROUP BY 编号, 单号, 名称) g "
                          "LEFT JOIN %2 h ON h.单号 = g.单号 GROUP BY g.编号, g.名称")
        .arg(lines, headers, nameCol, codeCol, a, extraCondition,
             oneCode ? QStringLiteral(" AND d.%1 = :code").arg(codeCol) : QString());
}

QString ledger(const QString& table, const QString& nameCol, const QString& codeCol, const QString& amountCol,
               bool oneCode) {
    return QStringLiteral("SELECT %2 AS 名称, %3 AS 编号, SUM(%4) AS 金额 FROM %1%5 GROUP BY %3, %2")
        .arg(table, nameCol, codeCol, amountCol, oneCode ? QStringLiteral(" WHERE %1 = :code").arg(codeCol) : QString());
}

QString opening(const QString& column, bool suppliers, bool oneCode) {
    // COALESCE makes a row without a kind a customer: NULL <> '供应商' is NULL, and WHERE would drop
    // the row.
    return QStringLiteral("SELECT 客户名称 AS 名称, 客户编号 AS 编号, SUM(%1) AS 金额 FROM 客户表 "
                          "WHERE COALESCE(客户类型, '') %2 '%3'%4 GROUP BY 客户编号, 客户名称")
        .arg(column, suppliers ? QStringLiteral("=") : QStringLiteral("<>"), kSupplier,
             oneCode ? QStringLiteral(" AND 客户编号 = :code") : QString());
}

// The grouped union. One partner: the group carrying the register's name comes first.
QString grouped(const QStringList& members, const QString& nameAs, const QString& codeAs, const QString& sumAs,
                bool oneCode) {
    // firstValue reads the first row only, so this order decides the figure. When the register has
    // no row for the code, the comparison is NULL, every group gets 1 and the names alone decide.
    const QString order =
        oneCode ? QStringLiteral("CASE WHEN 名称 = (SELECT 客户名称 FROM 客户表 WHERE 客户编号 = :code LIMIT 1) "
                                 "THEN 0 ELSE 1 END, 名称")
                : QStringLiteral("编号, 名称");
    // UNION ALL keeps equal rows apart: a ledger sum of 50 and an opening value of 50 under one
    // name make 100, where UNION would merge them into one 50. Rounding drops the residue of
    // binary fractions, as in 0.1 + 0.2 - 0.3.
    return QStringLiteral("SELECT 名称 AS %2, 编号 AS %3, ROUND(SUM(金额), 4) AS %4 FROM (%1) u "
                          "GROUP BY 名称, 编号 ORDER BY %5")
        .arg(members.join(QStringLiteral(" UNION ALL ")), nameAs, codeAs, sumAs, order);
}

double firstValue(const QList<Row>& rows, const QString& column) {
    return rows.isEmpty() ? 0.0 : rows.first().value(column).toDouble();
}
}  // namespace

namespace PartnerBalance {

QString customerSql(bool oneCode) {
    // Goods bring the balance down and 付款金额 is added: a sale of 100 less a discount of 5, then a
    // ledger row of 95, comes to 0. Each text is built once, on first use.
    static const QString one = grouped(
        {documents(QStringLiteral("销售记录明细表"), QStringLiteral("销售记录表"), QStringLiteral("客户名"),
                   QStringLiteral("客户编号"), QStringLiteral("优惠 - 行额"), {}, true),
         ledger(QStringLiteral("客户余额明细账"), QStringLiteral("单位名称"), QStringLiteral("单位编号"),
                QStringLiteral("付款金额"), true),
         opening(QStringLiteral("期初余额"), false, true)},
        QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("余额"), true);
    static const QString all = grouped(
        {documents(QStringLiteral("销售记录明细表"), QStringLiteral("销售记录表"), QStringLiteral("客户名"),
                   QStringLiteral("客户编号"), QStringLiteral("优惠 - 行额"), {}, false),
         ledger(QStringLiteral("客户余额明细账"), QStringLiteral("单位名称"), QStringLiteral("单位编号"),
                QStringLiteral("付款金额"), false),
         opening(QStringLiteral("期初余额"), false, false)},
        QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("余额"), false);
    return oneCode ? one : all;
}

QString supplierSql(bool oneCode) {
    auto make = [](bool one) {
        return grouped({documents(QStringLiteral("采购明细记录表"), QStringLiteral("采购明细表"), QStringLiteral("商名"),
                                  QStringLiteral("商号"), QStringLiteral("优惠 - 行额"), {}, one),
                        ledger(QStringLiteral("供应商余额明细账"), QStringLiteral("单位名称"),
                               QStringLiteral("单位编号"), QStringLiteral("付款金额"), one),
                        opening(QStringLiteral("期初余额"), true, one)},
                       QStringLiteral("单位名称"), QStringLiteral("单位编号"), QStringLiteral("余额"), one);
    };
    static const QString one = make(true);
    static const QString all = make(false);
    return oneCode ? one : all;
}

QList<Row> customerRows(const Db& db, const QString& code) {
    return db.rows(customerSql(true), {{QStringLiteral("code"), code}});
}

double customer(const Db& db, const QString& code) {
    // One name's figure only: with -95 under the register's name and -5 under another, this
    // returns -95, while customerTotals gives -100.
    return firstValue(customerRows(db, code), QStringLiteral("余额"));
}

double supplier(const Db& db, const QString& code) {
    return firstValue(db.rows(supplierSql(true), {{QStringLiteral("code"), code}}), QStringLiteral("余额"));
}

QList<Row> customers(const Db& db) { return db.rows(customerSql(false)); }
QList<Row> suppliers(const Db& db) { return db.rows(supplierSql(false)); }

QHash<QString, double> customerTotals(const Db& db, const QStringList& codes) {
    QHash<QString, double> totals;
    // Past this many codes one pass over every row beats a lookup per code.
    constexpr int kOneByOne = 300;
    // The two ways fill the result differently. This one holds each code asked for, with 0 when it
    // has no rows; the other holds every customer code found, asked for or not, and no entry for a
    // code without rows. Looking codes up with a default of 0 suits both.
    if (codes.size() <= kOneByOne) {
        for (const QString& code : codes) {
            if (totals.contains(code)) continue;
            double sum = 0;
            for (const Row& r : customerRows(db, code)) sum += r.value(QStringLiteral("余额")).toDouble();
            totals.insert(code, DbValue::money(sum));
        }
        return totals;
    }
    // Read by position below: grouped puts the name at 0, the code at 1 and the sum at 2, so that
    // order must stay.
    QSqlQuery q = db.exec(customerSql(false));
    while (q.next()) totals[q.value(1).toString()] += q.value(2).toDouble();
    for (auto it = totals.begin(); it != totals.end(); ++it) it.value() = DbValue::money(it.value());
    return totals;
}

}  // namespace PartnerBalance

namespace PartnerPoints {

QString customerSql(bool oneCode) {
    auto make = [](bool one) {
        // The filter works on lines, the discount on the document: 60 of normal goods, 40 at a
        // special price and a discount of 5 make 55 points. A document with special-price lines
        // only has no group here, so its discount takes nothing away.
        return grouped({documents(QStringLiteral("销售记录明细表"), QStringLiteral("销售记录表"), QStringLiteral("客户名"),
                                  QStringLiteral("客户编号"), QStringLiteral("行额 - 优惠"),
                                  QStringLiteral(" AND COALESCE(d.特价, 0) = 0"), one),
                        ledger(QStringLiteral("积分明细账"), QStringLiteral("客户名称"), QStringLiteral("客户编号"),
                               QStringLiteral("操作积分"), one),
                        opening(QStringLiteral("期初积分"), false, one)},
                       QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("积分"), one);
    };
    static const QString one = make(true);
    static const QString all = make(false);
    return oneCode ? one : all;
}

QList<Row> rows(const Db& db, const QString& code) {
    return db.rows(customerSql(true), {{QStringLiteral("code"), code}});
}

double raw(const Db& db, const QString& code) { return firstValue(rows(db, code), QStringLiteral("积分")); }

double shown(const Db& db, const QString& code, double rate) { return DbValue::money(raw(db, code) * rate); }

QString summarySql() {
    // Both sides have one row per name and code, so the join cannot multiply rows. A pair without
    // a register row shows 0 as 期初积分.
    static const QString sql = QStringLiteral(
        "SELECT p.客户名称, p.客户编号, COALESCE(o.期初积分, 0) AS 期初积分, p.积分 AS 往来积分 FROM (%1) p "
        "LEFT JOIN (SELECT 客户名称, 客户编号, ROUND(SUM(期初积分), 4) AS 期初积分 FROM 客户表 "
        "WHERE COALESCE(客户类型, '') <> '%2' GROUP BY 客户名称, 客户编号) o "
        "ON o.客户名称 = p.客户名称 AND o.客户编号 = p.客户编号 ORDER BY p.客户编号, p.客户名称")
                                   .arg(customerSql(false), kSupplier);
    return sql;
}

}  // namespace PartnerPoints

namespace PartnerCode {
QString next(const Db& db, int digits, qint64 base) {
    return GetNewBianhao(db, QStringLiteral("客户表"), QStringLiteral("ID"), QStringLiteral("客户编号"), digits, base);
}
}  // namespace PartnerCode
