#include "backoffice/sales/dailysales.h"

#include "backoffice/core/joinedcolumns.h"
#include "common/db.h"
#include "common/partners.h"
#include "platform/clock.h"

namespace DailySales {

namespace {
QString day(const QDate& d) { return d.toString(Qt::ISODate); }
bool chosen(const QString& value, const QString& all) { return !value.isEmpty() && value != all; }
}  // namespace

QList<QVariantMap> rows(const Db& db, const Filter& f) {
    QString sql = QStringLiteral("SELECT ") +
                  JoinedColumns::select(db, QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表")) +
                  QStringLiteral(", l.实价 * l.数量 AS 金额");
    if (f.customerCode.isEmpty())
        sql += QStringLiteral(", (SELECT SUM(x.数量 * x.实价) FROM 销售记录明细表 x WHERE x.单号 = h.单号) AS 本次总额");
    sql += QStringLiteral(" FROM 销售记录表 h JOIN 销售记录明细表 l ON l.单号 = h.单号 "
                          "WHERE h.有效 <> 0 AND h.日期 >= :from AND h.日期 < :after");
    Params p{{QStringLiteral("from"), day(f.from)}, {QStringLiteral("after"), day(f.to.addDays(1))}};
    if (chosen(f.warehouse, kAllWarehouses)) {
        sql += QStringLiteral(" AND h.仓库 = :wh");
        p.insert(QStringLiteral("wh"), f.warehouse);
    }
    if (chosen(f.salesman, kAllStaff)) {
        sql += QStringLiteral(" AND h.业务员 = :ywy");
        p.insert(QStringLiteral("ywy"), f.salesman);
    }
    if (chosen(f.clerk, kAllStaff)) {
        sql += QStringLiteral(" AND h.操作员 = :czy AND (l.录入员 = :czy OR l.录入员 IS NULL OR l.录入员 = '')");
        p.insert(QStringLiteral("czy"), f.clerk);
    }
    if (!f.customerCode.isEmpty()) {
        sql += QStringLiteral(" AND h.客户编号 = :code");
        p.insert(QStringLiteral("code"), f.customerCode);
    }
    sql += f.byDate ? QStringLiteral(" ORDER BY h.日期, h.单号, l.编号") : QStringLiteral(" ORDER BY h.单号, l.编号");
    return db.rows(sql, p);
}

QVariantMap variables(const Db& db, const Filter& f, const Context& c) {
    QVariantMap v{{QStringLiteral("公司名称"), c.company},
                  {QStringLiteral("公司地址"), c.companyUrl},
                  {QStringLiteral("公司电话"), c.companyPhone},
                  {QStringLiteral("公司备注"), QStringLiteral("无")},
                  {QStringLiteral("收银员"), c.user},
                  {QStringLiteral("制表"), c.user},
                  {QStringLiteral("仓库"), c.warehouseText},
                  {QStringLiteral("业务员"), c.salesmanText},
                  {QStringLiteral("操作员"), c.clerkText},
                  {QStringLiteral("开始时间"), c.fromText},
                  {QStringLiteral("结束时间"), c.toText},
                  {QStringLiteral("下班时间"), Clock::timeText(c.now)}};
    for (const char* empty : {"汇总信息", "回款总额", "退款总额", "销售单数", "未收金额"})
        v.insert(QString::fromUtf8(empty), QString());

    // The user's open shift: the first clock-in not yet clocked out.
    const QList<QVariantMap> shift =
        db.rows(QStringLiteral("SELECT 上班时间 FROM 上班表 WHERE 操作员 = :u AND (下班时间 IS NULL OR 下班时间 = '') "
                               "ORDER BY 编号 LIMIT 1"),
                {{QStringLiteral("u"), c.user}});
    v.insert(QStringLiteral("上班时间"), shift.isEmpty() ? QString() : shift.first().value(QStringLiteral("上班时间")).toString());

    Params p{{QStringLiteral("from"), day(f.from)}, {QStringLiteral("after"), day(f.to.addDays(1))}};
    QString lines = QStringLiteral("SELECT COALESCE(SUM(数量 * 实价), 0) FROM 销售记录明细表 "
                                   "WHERE 有效 <> 0 AND 短日期 >= :from AND 短日期 < :after");
    QString headers = QStringLiteral("SELECT COALESCE(SUM(已付金额), 0) FROM 销售记录表 "
                                     "WHERE 有效 <> 0 AND 日期 >= :from AND 日期 < :after");
    if (!f.customerCode.isEmpty()) {
        lines += QStringLiteral(" AND 客户编号 = :code");
        headers += QStringLiteral(" AND 客户编号 = :code");
        p.insert(QStringLiteral("code"), f.customerCode);
    }
    v.insert(QStringLiteral("销售总额"), DbValue::money(db.scalar(lines, p).toDouble()));
    v.insert(QStringLiteral("已收总额"), DbValue::money(db.scalar(headers, p).toDouble()));

    if (!f.customerCode.isEmpty()) {
        const QList<Row> balance = PartnerBalance::customerRows(db, f.customerCode);
        if (!balance.isEmpty()) {
            const double b = DbValue::money(balance.first().value(QStringLiteral("余额")).toDouble());
            v.insert(QStringLiteral("往来余额"), b);
            v.insert(QStringLiteral("欠款总额"), b);
        }
    }
    return v;
}

}  // namespace DailySales
