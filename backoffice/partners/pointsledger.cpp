/*
 * Lists one customer's points movements from sales, manual entries and the opening figure, and
 * adds or deletes the manual entries. All reading goes through the one union statement in sql,
 * with the partner code as its single parameter.
 */
#include "backoffice/partners/pointsledger.h"

#include "common/db.h"
#include "common/oplog.h"

namespace PointsLedger {

// Two lines of 10×3 and 5×2 with a header discount of 4 give one row of 40 - 4 = 36. A missing
// header makes the MAX null, and so the row's points.
QString sql() {
    // The sales part groups per document (with the columns it shows), so each header's 优惠金额
    // is taken once; a document whose header is missing counts nothing, as in the points figure.
    static const QString s = QStringLiteral(
        "SELECT '' AS 编号, d.短日期 AS 操作日期, d.客户编号 AS 客户编号, d.客户名 AS 客户名称, d.单号 AS 单号, "
        "ROUND(SUM(d.实价 * d.数量) - MAX(CASE WHEN h.单号 IS NULL THEN NULL ELSE COALESCE(h.优惠金额, 0) END), 4) "
        "AS 操作积分, '' AS 备注, d.录入员 AS 操作员 "
        "FROM 销售记录明细表 d LEFT JOIN 销售记录表 h ON h.单号 = d.单号 "
        "WHERE d.有效 <> 0 AND COALESCE(d.特价, 0) = 0 AND d.客户编号 = :code "
        "GROUP BY d.短日期, d.客户名, d.客户编号, d.单号, d.录入员, h.单号, h.优惠金额 "
        "UNION ALL "
        "SELECT CAST(编号 AS TEXT), 操作日期, 客户编号, 客户名称, '', 操作积分, 备注, 操作员 "
        "FROM 积分明细账 WHERE 客户编号 = :code "
        "UNION ALL "
        "SELECT '', '', 客户编号, 客户名称, '', 期初积分, '期初', 录入员 "
        "FROM 客户表 WHERE 客户编号 = :code AND COALESCE(客户类型, '') <> '供应商'");
    return s;
}

QList<Row> rows(const Db& db, const QString& code) { return db.rows(sql(), {{QStringLiteral("code"), code}}); }

// The log row is written before the commit, so a failure there leaves the entry uncommitted too.
// The log takes pointsText, the table e.points.
void post(const Db& db, const Entry& e, const QString& pointsText) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 积分明细账(操作积分, 操作日期, 操作员, 客户名称, 客户编号, 备注, 仓库) "
                           "VALUES (:p, :d, :u, :n, :c, :r, :w)"),
            {{QStringLiteral("p"), e.points},
             {QStringLiteral("d"), e.date},
             {QStringLiteral("u"), e.user},
             {QStringLiteral("n"), e.name},
             {QStringLiteral("c"), e.code},
             {QStringLiteral("r"), e.remark},
             {QStringLiteral("w"), e.warehouse}});
    LogRow(db, e.user, QStringLiteral("客户积分操作，客户名：") + e.name + QStringLiteral("，操作积分：") + pointsText);
    t.commit();
}

// Sales and opening rows carry a blank 编号 and stop here. True means the statement ran, not that a
// row matched.
bool remove(const Db& db, const QString& id) {
    if (id.trimmed().isEmpty()) return false;
    db.exec(QStringLiteral("DELETE FROM 积分明细账 WHERE 编号 = :id"), {{QStringLiteral("id"), id.trimmed().toLongLong()}});
    return true;
}

}  // namespace PointsLedger
