/*
 * Turns stored purchase lines into summaries and reports. One static table of column lists drives
 * the names offered, the supplier question and the SQL text: statement() joins the matching entry
 * to a shared WHERE clause and returns text and bound values for the caller to run. reportRows()
 * and statementRows() instead run their own joins of order headers to lines through Db, with one
 * column list between them. Dates are bound as ISO text and compared with the first ten characters
 * of the stored date, so both end days count.
 */
#include "backoffice/purchasing/purchasesummary.h"

#include "backoffice/core/joinedcolumns.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace PurchaseSummary {

namespace {
// The three SQL parts go into the statement as they stand, so they must stay constant text.
// groupBy has to name every plain column of select and may name more: the two supplier kinds group
// by 商品类别 without showing it.
struct Kind {
    QString name, select, groupBy, orderBy;
    bool supplier = false;
};
const QList<Kind>& table() {
    static const QList<Kind> t = {
        {QStringLiteral("按进货量排名"), QStringLiteral("商品类别, 商品编号, 品名, 规格, 单位, SUM(数量) AS 进货量"),
         QStringLiteral("商品类别, 商品编号, 品名, 规格, 单位"), QStringLiteral("商品编号")},
        {QStringLiteral("按商品明细"),
         QStringLiteral("单号, 商品类别, 商品编号, 品名, 规格, 单位, 实价, SUM(数量) AS 数量, SUM(数量 * 实价) AS 实价小计"),
         QStringLiteral("单号, 商品类别, 商品编号, 品名, 规格, 单位, 实价"), {}},
        {QStringLiteral("按品名汇总"), QStringLiteral("品名, 单位, SUM(数量) AS 数量, SUM(数量 * 实价) AS 进价小计"),
         QStringLiteral("品名, 单位"), {}},
        {QStringLiteral("按类别汇总"), QStringLiteral("商品类别, SUM(数量) AS 数量, SUM(数量 * 实价) AS 进价小计"),
         QStringLiteral("商品类别"), {}},
        {QStringLiteral("按品牌汇总"), QStringLiteral("品牌, SUM(数量) AS 数量, SUM(数量 * 实价) AS 进价小计"),
         QStringLiteral("品牌"), {}},
        {QStringLiteral("按商品备注汇总"), QStringLiteral("商品备注, SUM(数量) AS 数量, SUM(数量 * 实价) AS 进价小计"),
         QStringLiteral("商品备注"), {}},
        {QStringLiteral("按供应商编号"),
         QStringLiteral("单号, 短日期, 商号, 商品编号, 品名, 规格, 单位, 实价 AS 进价, SUM(数量) AS 进货量"),
         QStringLiteral("单号, 短日期, 商号, 商品类别, 商品编号, 品名, 规格, 单位, 实价"), QStringLiteral("单号"), true},
        {QStringLiteral("按供应商编号汇总"),
         QStringLiteral("商号, 商品编号, 品名, 规格, 单位, 实价 AS 进价, SUM(数量) AS 进货量"),
         QStringLiteral("商号, 商品类别, 商品编号, 品名, 规格, 单位, 实价"), QStringLiteral("商品编号"), true},
    };
    return t;
}
}  // namespace

// Built from table() on the first call, so the names offered and the names statement() accepts
// can't drift apart.
const QStringList& kinds() {
    static const QStringList k = [] {
        QStringList out;
        for (const Kind& t : table()) out << t.name;
        return out;
    }();
    return k;
}

// An unknown name also answers false; statement() is the one that tells it apart, by returning
// nothing.
bool needsSupplier(const QString& kind) {
    for (const Kind& t : table())
        if (t.name == kind) return t.supplier;
    return false;
}

std::optional<Statement> statement(const QString& kind, const QDate& from, const QDate& to,
                                   const QString& warehouse, const QString& supplierCode) {
    for (const Kind& t : table()) {
        if (t.name != kind) continue;
        Statement s;
        // 短日期 may carry a time; the day alone is compared.
        QString where = QStringLiteral("有效 <> 0 AND SUBSTR(短日期, 1, 10) >= :from AND SUBSTR(短日期, 1, 10) <= :to");
        s.params.insert(QStringLiteral("from"), from.toString(Qt::ISODate));
        s.params.insert(QStringLiteral("to"), to.toString(Qt::ISODate));
        // The condition and its value are added together, here and for the supplier, so that the
        // text holds no placeholder without a value.
        if (!warehouse.isEmpty() && warehouse != QStringLiteral("所有仓库")) {
            where += QStringLiteral(" AND 仓库 = :wh");
            s.params.insert(QStringLiteral("wh"), warehouse);
        }
        // Added even when supplierCode is empty: a missing code must not widen the result to every
        // supplier.
        if (t.supplier) {
            where += QStringLiteral(" AND 商号 = :code");
            s.params.insert(QStringLiteral("code"), supplierCode);
        }
        // The grouping decides what merges. Two lines of one product on one order, 3 at 10 and 2
        // at 12, give one row under 按品名汇总 (数量 5, 进价小计 54) but two under 按商品明细 (30 and 24), which
        // also groups by 实价.
        s.sql = QStringLiteral("SELECT ") + t.select + QStringLiteral(" FROM 采购明细记录表 WHERE ") + where +
                QStringLiteral(" GROUP BY ") + t.groupBy;
        // Kinds without an orderBy leave the row order to the database.
        if (!t.orderBy.isEmpty()) s.sql += QStringLiteral(" ORDER BY ") + t.orderBy;
        return s;
    }
    return std::nullopt;
}

namespace {
// Every header and line column, and the line's amount.
QString headerAndLineColumns(const Db& db) {
    // The amount names the alias l, so a query using this list must call the line table l.
    return JoinedColumns::select(db, QStringLiteral("采购明细表"), QStringLiteral("采购明细记录表")) +
           QStringLiteral(", l.实价 * l.数量 AS 金额");
}
}  // namespace

QList<QVariantMap> reportRows(const Db& db, const QDate& from, const QDate& to, const QString& warehouse) {
    QString sql = QStringLiteral("SELECT ") + headerAndLineColumns(db) +
                  QStringLiteral(" FROM 采购明细表 h JOIN 采购明细记录表 l ON l.单号 = h.单号 "
                                 "WHERE h.有效 <> 0 AND SUBSTR(h.日期, 1, 10) >= :from AND SUBSTR(h.日期, 1, 10) <= :to");
    Params p{{QStringLiteral("from"), from.toString(Qt::ISODate)}, {QStringLiteral("to"), to.toString(Qt::ISODate)}};
    if (!warehouse.isEmpty() && warehouse != QStringLiteral("所有仓库")) {
        sql += QStringLiteral(" AND h.仓库 = :wh");
        p.insert(QStringLiteral("wh"), warehouse);
    }
    // The line's 编号 as second key keeps an order's lines together and in a fixed order.
    sql += QStringLiteral(" ORDER BY h.单号, l.编号");
    return db.rows(sql, p);
}

QList<QVariantMap> statementRows(const Db& db, const QString& supplierCode, const QDate& from, const QDate& to) {
    // The LEFT JOIN keeps an order without lines; its line columns and 金额 are then null. A null
    // 已清款 counts as open, while an order whose 运费 is null is left out.
    const QString sql = QStringLiteral("SELECT ") + headerAndLineColumns(db) +
                        QStringLiteral(" FROM 采购明细表 h LEFT JOIN 采购明细记录表 l ON l.单号 = h.单号 "
                                       "WHERE h.有效 <> 0 AND COALESCE(h.已清款, 0) = 0 AND h.运费 IS NOT NULL "
                                       "AND h.商号 = :c AND SUBSTR(h.日期, 1, 10) >= :from AND SUBSTR(h.日期, 1, 10) <= :to "
                                       "ORDER BY h.日期, h.单号, l.编号");
    return db.rows(sql, {{QStringLiteral("c"), supplierCode},
                         {QStringLiteral("from"), from.toString(Qt::ISODate)},
                         {QStringLiteral("to"), to.toString(Qt::ISODate)}});
}

}  // namespace PurchaseSummary
