/*
 * Collects what a daily sales report prints. rows() joins order headers to their lines, builds the
 * column list from the fields a template asks for, and can add each order's total through a
 * grouped subquery that repeats the header conditions. variables() supplies the single values
 * beside the rows: texts from the context, the user's open shift, the period's sums and, for one
 * customer, the balance. Both bind the period as its first day and the day after its last.
 */
#include "backoffice/sales/dailysales.h"

#include "backoffice/core/joinedcolumns.h"
#include "common/db.h"
#include "common/partners.h"
#include "platform/clock.h"

namespace DailySales {

namespace {
QString day(const QDate& d) { return d.toString(Qt::ISODate); }
// An empty choice and the entry that stands for all both mean no filter.
bool chosen(const QString& value, const QString& all) { return !value.isEmpty() && value != all; }
}  // namespace

QList<QVariantMap> rows(const Db& db, const Filter& f, const QStringList& fields) {
    const QString kAmount = QStringLiteral("金额"), kTotal = QStringLiteral("本次总额");
    // Without a customer each row also carries its order's total over all the order's lines.
    const bool totals = f.customerCode.isEmpty();
    QStringList select;
    bool withTotal = totals;
    // Without a field list every column is selected, plus the amount and, when no customer is set,
    // the order total.
    if (fields.isEmpty()) {
        select << JoinedColumns::select(db, QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表"))
               << QStringLiteral("l.实价 * l.数量 AS 金额");
    } else {
        // With a field list the total has to be asked for by name, which saves the grouped join
        // for templates that don't show it.
        withTotal = false;
        const QList<JoinedColumns::Column> all =
            JoinedColumns::columns(db, QStringLiteral("销售记录表"), QStringLiteral("销售记录明细表"));
        QStringList taken;
        for (const QString& name : fields) {
            QString expr, as;
            // Names match whatever their case, but the result column takes the spelling of the
            // constant or of the table, not the template's.
            if (name.compare(kAmount, Qt::CaseInsensitive) == 0) {
                expr = QStringLiteral("l.实价 * l.数量"), as = kAmount;
            } else if (name.compare(kTotal, Qt::CaseInsensitive) == 0) {
                // Just noted here and appended once after the loop. For a single customer the
                // request is dropped, so the column is absent from the rows.
                withTotal = totals;
                continue;
            } else {
                for (const JoinedColumns::Column& c : all)
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0) expr = c.expr, as = c.name;
            }
            // taken holds the resolved spelling, so a field named twice, even in different case,
            // is selected once.
            if (expr.isEmpty() || taken.contains(as)) continue;  // a name neither table has stays blank
            taken << as;
            // The alias is quoted because it may contain a dot, as in 销售记录表.单号. Both parts go into
            // one arg() call so that a percent sign in the first is not taken for a placeholder.
            select << QStringLiteral("%1 AS \"%2\"").arg(expr, as);
        }
        // A template that shows no field still gets one row per line.
        if (select.isEmpty()) select << QStringLiteral("h.单号 AS \"销售记录表.单号\"");
    }
    // The alias t exists only when the totals join is added below, so both depend on the same
    // flag.
    if (withTotal) select << QStringLiteral("t.本次总额 AS 本次总额");

    // The header conditions, for the rows and for the orders whose totals they carry.
    Params p{{QStringLiteral("from"), day(f.from)}, {QStringLiteral("after"), day(f.to.addDays(1))}};
    // Written for any alias, because the same conditions select the rows (h) and the orders that
    // are totalled (g). The end is exclusive: for a last day of 2024-05-31 the bound is
    // 2024-06-01, so a sale stored as 2024-05-31 14:00 still counts.
    auto headers = [&](const QString& h) {
        QString w = QStringLiteral("%1.有效 <> 0 AND %1.日期 >= :from AND %1.日期 < :after").arg(h);
        if (chosen(f.warehouse, kAllWarehouses)) w += QStringLiteral(" AND %1.仓库 = :wh").arg(h);
        if (chosen(f.salesman, kAllStaff)) w += QStringLiteral(" AND %1.业务员 = :ywy").arg(h);
        if (chosen(f.clerk, kAllStaff)) w += QStringLiteral(" AND %1.操作员 = :czy").arg(h);
        if (!f.customerCode.isEmpty()) w += QStringLiteral(" AND %1.客户编号 = :code").arg(h);
        return w;
    };
    // These tests mirror those in headers(): a condition and its value must be added or left out
    // together.
    if (chosen(f.warehouse, kAllWarehouses)) p.insert(QStringLiteral("wh"), f.warehouse);
    if (chosen(f.salesman, kAllStaff)) p.insert(QStringLiteral("ywy"), f.salesman);
    if (chosen(f.clerk, kAllStaff)) p.insert(QStringLiteral("czy"), f.clerk);
    if (!f.customerCode.isEmpty()) p.insert(QStringLiteral("code"), f.customerCode);

    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM 销售记录表 h JOIN 销售记录明细表 l ON l.单号 = h.单号");
    // The orders' totals in one grouped pass over the same orders' lines, all of them (another
    // operator's lines, invalid lines), joined by number.
    if (withTotal)
        sql += QStringLiteral(" LEFT JOIN (SELECT x.单号 AS 单号, SUM(x.数量 * x.实价) AS 本次总额 FROM 销售记录表 g "
                              "JOIN 销售记录明细表 x ON x.单号 = g.单号 WHERE %1 GROUP BY x.单号) t ON t.单号 = h.单号")
                   .arg(headers(QStringLiteral("g")));
    // The total covers more than the rows shown. If an order of the chosen clerk has 2 × 10
    // entered by that clerk and 1 × 5 by another, the one row shown has 金额 20 and 本次总额 25.
    sql += QStringLiteral(" WHERE ") + headers(QStringLiteral("h"));
    // The clerk is tested on the line as well as on the header. Lines without a 录入员 are kept,
    // since they can't be assigned to anyone else.
    if (chosen(f.clerk, kAllStaff)) sql += QStringLiteral(" AND (l.录入员 = :czy OR l.录入员 IS NULL OR l.录入员 = '')");
    sql += f.byDate ? QStringLiteral(" ORDER BY h.日期, h.单号, l.编号") : QStringLiteral(" ORDER BY h.单号, l.编号");
    return db.rows(sql, p);
}

// The sums follow the period and the customer alone; the warehouse, salesman and clerk enter as
// the texts given in the context.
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
    // Present but blank, so that a lookup of these names finds an entry.
    for (const char* empty : {"汇总信息", "回款总额", "退款总额", "销售单数", "未收金额"})
        v.insert(QString::fromUtf8(empty), QString());

    // The user's open shift: the first clock-in not yet clocked out.
    const QList<QVariantMap> shift =
        db.rows(QStringLiteral("SELECT 上班时间 FROM 上班表 WHERE 操作员 = :u AND (下班时间 IS NULL OR 下班时间 = '') "
                               "ORDER BY 编号 LIMIT 1"),
                {{QStringLiteral("u"), c.user}});
    // Blank when the user has no open shift.
    v.insert(QStringLiteral("上班时间"), shift.isEmpty() ? QString() : shift.first().value(QStringLiteral("上班时间")).toString());

    Params p{{QStringLiteral("from"), day(f.from)}, {QStringLiteral("after"), day(f.to.addDays(1))}};
    // Sales come from the valid lines by 短日期, receipts from the valid headers by 日期. Both queries
    // use the same parameter names, so one set of values serves them.
    QString lines = QStringLiteral("SELECT COALESCE(SUM(数量 * 实价), 0) FROM 销售记录明细表 "
                                   "WHERE 有效 <> 0 AND 短日期 >= :from AND 短日期 < :after");
    QString headers = QStringLiteral("SELECT COALESCE(SUM(已付金额), 0) FROM 销售记录表 "
                                     "WHERE 有效 <> 0 AND 日期 >= :from AND 日期 < :after");
    if (!f.customerCode.isEmpty()) {
        lines += QStringLiteral(" AND 客户编号 = :code");
        headers += QStringLiteral(" AND 客户编号 = :code");
        p.insert(QStringLiteral("code"), f.customerCode);
    }
    // COALESCE turns the null sum of an empty period into 0.
    v.insert(QStringLiteral("销售总额"), DbValue::money(db.scalar(lines, p).toDouble()));
    v.insert(QStringLiteral("已收总额"), DbValue::money(db.scalar(headers, p).toDouble()));

    // Both names get the same balance. Without a customer, or when no balance row is found, they
    // are not inserted at all, unlike the blank entries above.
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
