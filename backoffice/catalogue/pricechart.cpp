/*
 * Turns a statement's rows into label and value pairs, and supplies two statements that average a
 * product's price per day. Blank SQL, a missing field or a database error all give an empty list.
 */
#include "backoffice/catalogue/pricechart.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace PriceChart {

QList<QPair<QString, double>> load(const Db& db, const QString& sql, const Params& params, const QString& labelField,
                                   const QString& valueField) {
    QList<QPair<QString, double>> out;
    if (sql.trimmed().isEmpty()) return out;
    try {
        QSqlQuery q = db.exec(sql, params);
        const int l = q.record().indexOf(labelField), v = q.record().indexOf(valueField);
        if (l < 0 || v < 0) return out;
        while (q.next()) {
            const QVariant label = q.value(l);
            // A date column labels its point by the day.
            QString text = label.toString();
            // 2024-03-05 00:00:00 becomes 2024-03-05, while a time other than midnight stays. The
            // size test comes first, which keeps at(4) in range.
            if (text.size() > 10 && text.at(4) == QLatin1Char('-') && text.endsWith(QStringLiteral("00:00:00")))
                text = text.left(10);
            out.append({text, q.value(v).toDouble()});
        }
    } catch (const DbError&) {
        out.clear();  // an empty chart, as a failed statement draws
    }
    return out;
}

QString purchasePriceSql() {
    // Two valid lines at 10 and 11 on one day give one point of 10.5.
    return QStringLiteral("SELECT 短日期, round(avg(实价), 4) AS 进价 FROM 采购明细记录表 "
                          "WHERE 商品编号 = :code COLLATE NOCASE AND 有效 <> 0 GROUP BY 短日期 ORDER BY 短日期");
}

QString salesPriceSql() {
    return QStringLiteral("SELECT 短日期, round(avg(实价), 4) AS 售价 FROM 销售记录明细表 "
                          "WHERE 商品编号 = :code COLLATE NOCASE AND 有效 <> 0 GROUP BY 短日期 ORDER BY 短日期");
}

}  // namespace PriceChart
