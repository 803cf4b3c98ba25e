#include "backoffice/partners/customerstatement.h"

#include <cmath>

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"

namespace CustomerStatement {

namespace {
// One row per order and per distinct 短日期, 付款说明, 客户名, 录入员, 付款方式 of its lines; the
// order's discount goes with its first group only. %1: line condition, %2: amount of a group from
// 行额 and 优惠 (the discount or 0).
QString salesGroups(const QString& lineCondition, const QString& amount) {
    QString a = amount;
    a.replace(QStringLiteral("行额"), QStringLiteral("g.行额"))
        .replace(QStringLiteral("优惠"),
                 QStringLiteral("(CASE WHEN ROW_NUMBER() OVER (PARTITION BY g.单号 ORDER BY g.短日期, g.付款说明, g.客户名, "
                                "g.录入员, g.付款方式) = 1 THEN COALESCE(h.优惠金额, 0) ELSE 0 END)"));
    return QStringLiteral(
               "SELECT g.单号, g.短日期, g.付款说明, g.客户名, g.客户编号, g.录入员, g.付款方式, %2 AS 金额 FROM "
               "(SELECT d.单号, substr(d.短日期, 1, 10) AS 短日期, COALESCE(d.付款说明, '') AS 付款说明, d.客户名, "
               "d.客户编号, COALESCE(d.录入员, '') AS 录入员, COALESCE(d.付款方式, '') AS 付款方式, "
               "SUM(d.实价 * d.数量) AS 行额 FROM 销售记录明细表 d WHERE d.有效 <> 0 AND d.客户编号 = :code "
               "AND substr(d.短日期, 1, 10) >= :from AND substr(d.短日期, 1, 10) <= :to%1 "
               "GROUP BY d.单号, substr(d.短日期, 1, 10), COALESCE(d.付款说明, ''), d.客户名, d.客户编号, "
               "COALESCE(d.录入员, ''), COALESCE(d.付款方式, '')) g LEFT JOIN 销售记录表 h ON h.单号 = g.单号")
        .arg(lineCondition, a);
}

const QString kOpening = QStringLiteral(
    "SELECT '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 备注, 客户名称, 客户编号, "
    "'' AS 操作员, '' AS 付款方式, '' AS 销售单号 FROM 客户表 WHERE 客户编号 = :code");
const QString kLedger = QStringLiteral(
    "SELECT CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, '付款', 单位名称, 单位编号, "
    "COALESCE(操作员, ''), COALESCE(付款方式, ''), COALESCE(销售单号, '') FROM 客户余额明细账 "
    "WHERE 单位编号 = :code AND 付款金额 IS NOT NULL AND substr(付款日期, 1, 10) >= :from "
    "AND substr(付款日期, 1, 10) <= :to");

QString sql(Page page) {
    switch (page) {
    case Page::Running:
        return QStringLiteral(
                   "SELECT * FROM ("
                   "SELECT 时间, '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 类型, "
                   "'期初' AS 备注, 客户名称, 客户编号, '' AS 操作员, '' AS 付款方式 FROM 客户表 WHERE 客户编号 = :code "
                   "UNION ALL SELECT s.短日期, '', s.单号, s.短日期, ROUND(s.金额, 4), '销售', '', s.客户名, s.客户编号, "
                   "s.录入员, s.付款方式 FROM (%1) s "
                   "UNION ALL SELECT 时间, CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, '付款', "
                   "COALESCE(备注, ''), 单位名称, 单位编号, COALESCE(操作员, ''), COALESCE(付款方式, '') FROM 客户余额明细账 "
                   "WHERE 单位编号 = :code AND 付款金额 IS NOT NULL AND substr(付款日期, 1, 10) >= :from "
                   "AND substr(付款日期, 1, 10) <= :to) u ORDER BY 时间")
            .arg(salesGroups(QString(), QStringLiteral("优惠 - 行额")));
    case Page::Payments:
        return QStringLiteral("SELECT * FROM (%1 UNION ALL %2) u ORDER BY 日期, 单号").arg(kOpening, kLedger);
    case Page::Sales:
    case Page::Returns: {
        const bool sales = page == Page::Sales;
        return QStringLiteral("SELECT '' AS 编号, s.单号, s.短日期 AS 日期, ROUND(s.金额, 4) AS 付款金额, '销售' AS 备注, "
                              "s.客户名 AS 客户名称, s.客户编号, s.录入员 AS 操作员, s.付款方式 FROM (%1) s "
                              "ORDER BY s.短日期, s.单号")
            .arg(salesGroups(sales ? QStringLiteral(" AND d.数量 > 0") : QStringLiteral(" AND d.数量 < 0"),
                             sales ? QStringLiteral("行额 - 优惠") : QStringLiteral("-行额")));
    }
    }
    return {};
}
}  // namespace

QList<Row> rows(const Db& db, Page page, const Range& r) {
    return db.rows(sql(page), {{QStringLiteral("code"), r.code},
                               {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
                               {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
}

double total(const QList<Row>& rows) {
    double s = 0;
    for (const Row& r : rows) s += r.value(QStringLiteral("付款金额")).toDouble();
    return std::round(s * 100.0) / 100.0;
}

bool changePayment(const Db& db, const QString& id, double amount, const QString& user) {
    const QString i = id.trimmed();
    if (i.isEmpty() || i == QLatin1String("0")) return false;
    Db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 客户余额明细账 SET 付款金额 = :a WHERE 编号 = :id"),
            {{QStringLiteral("a"), amount}, {QStringLiteral("id"), i.toLongLong()}});
    LogRow(db, user, QStringLiteral("修改付款记录,编号:") + i);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return true;
}

bool deletePayment(const Db& db, const QString& id, const QString& number, const QString& user) {
    const QString i = id.trimmed();
    if (i.isEmpty() || i == QLatin1String("0")) return false;
    Db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 客户余额明细账 WHERE 编号 = :id"), {{QStringLiteral("id"), i.toLongLong()}});
    LogRow(db, user, QStringLiteral("删除付款记录,编号:") + number);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return true;
}

QList<Row> printRows(const Db& db, const Range& r) {
    return db.rows(
        QStringLiteral(
            "SELECT h.单号 AS 单号, substr(h.日期, 1, 10) AS 日期, h.客户编号 AS 客户编号, h.客户名称 AS 客户名称, "
            "h.客户地址 AS 客户地址, h.联系方式 AS 联系方式, h.业务员 AS 业务员, h.仓库 AS 仓库, h.优惠金额 AS 优惠金额, "
            "h.已付金额 AS 已付金额, h.备注 AS 单据备注, h.附加说明 AS 附加说明, h.摘要 AS 摘要, l.商品编号 AS 商品编号, "
            "l.品名 AS 品名, l.规格 AS 规格, l.单位 AS 单位, l.颜色 AS 颜色, l.尺码 AS 尺码, l.条码 AS 条码, l.数量 AS 数量, "
            "l.实价 AS 实价, ROUND(l.实价 * l.数量, 4) AS 金额, l.备注 AS 备注 "
            "FROM 销售记录表 h LEFT JOIN 销售记录明细表 l ON l.单号 = h.单号 "
            "WHERE h.有效 <> 0 AND COALESCE(h.已清款, 0) = 0 AND h.运费 IS NOT NULL AND h.客户名称 = :name "
            "AND substr(h.日期, 1, 10) >= :from AND substr(h.日期, 1, 10) <= :to ORDER BY h.日期, h.单号, l.编号"),
        {{QStringLiteral("name"), r.name},
         {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
         {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
}

QList<Row> openOrderHeaders(const Db& db, const Range& r) {
    return db.rows(
        QStringLiteral("SELECT 单号, 收款账户, 价格类型, 操作员, 付款日期, 客户地址, 联系方式, 客户联系人, 已结算, 备注 "
                       "FROM 销售记录表 WHERE 有效 <> 0 AND COALESCE(已清款, 0) = 0 AND 运费 IS NOT NULL "
                       "AND 日期 >= :from AND 日期 <= :to AND 客户编号 = :code"),
        {{QStringLiteral("code"), r.code},
         {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
         {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
}

}  // namespace CustomerStatement
