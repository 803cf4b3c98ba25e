// The stock union, generated from the sources table (sources.h).
#include "common/stock.h"
#include "common/stock/sources.h"
#include "common/stock/keptserver.h"

namespace Stock {
using namespace detail;

namespace detail {

bool isBlankPart(const QString& column) {
    for (const char* b : kBlankParts)
        if (column == QString::fromUtf8(b)) return true;
    return false;
}

// A variant part as the stock counts it; expr is the stored value (a column, "NEW.颜色").
QString partValue(const QString& expr) {
    return QStringLiteral("CASE WHEN %1 IS NULL OR %1 IN ('',' ') THEN '' ELSE %1 END").arg(expr);
}

QString codeListFilter(const QString& column, const QString& param) {
    if (serverSql())
        return QStringLiteral("%1 COLLATE NOCASE IN (SELECT value FROM jsonb_array_elements_text(CAST(%2 AS JSONB)))").arg(column, param);
    return QStringLiteral("%1 COLLATE NOCASE IN (SELECT value FROM json_each(%2))").arg(column, param);
}

QString branch(const Source& s, const UnionOptions& o) {
    QString sql = QStringLiteral("SELECT 商品编号");
    if (!o.quantitiesOnly) {
        for (const char* b : kBlankParts) sql += QStringLiteral(", %1 AS %2").arg(partValue(QString::fromUtf8(b)), QString::fromUtf8(b));
        sql += QStringLiteral(", ");
        // Opening stock falls before any period a caller selects.
        sql += s.dateColumn ? QStringLiteral("时间") : QStringLiteral("'2001-01-01 01:01:01'");
        sql += QStringLiteral(" AS 时间");
    }
    for (const char* q : kQuantityColumns) {
        const QString col = QString::fromUtf8(q);
        sql += QStringLiteral(", ") + (col == QString::fromUtf8(s.column) ? QString::fromUtf8(s.quantity) : QStringLiteral("0")) +
               QStringLiteral(" AS ") + col;
    }
    if (!o.quantitiesOnly) sql += QStringLiteral(", '%1' AS 备注").arg(QString::fromUtf8(s.tag));
    sql += QStringLiteral(", %1 AS 仓库").arg(QString::fromUtf8(s.warehouse));
    if (o.withCost) sql += QStringLiteral(", %1 AS 进价").arg(QString::fromUtf8(s.cost));
    sql += QStringLiteral(" FROM ") + QString::fromUtf8(s.table);

    QStringList where;
    if (s.condition) where << QString::fromUtf8(s.condition);
    if (!o.productParam.isEmpty()) where << QStringLiteral("商品编号 = %1 COLLATE NOCASE").arg(o.productParam);
    if (!o.productsParam.isEmpty()) where << codeListFilter(QStringLiteral("商品编号"), o.productsParam);
    // One product's lines are fewer than a warehouse's: with both filters the unary + keeps the
    // planner on the code index, as a shop's file has no statistics to tell it so.
    const bool server = serverSql();
    const bool byCode = !o.productParam.isEmpty() || !o.productsParam.isEmpty();
    if (!o.warehouseParam.isEmpty())
        where << (!byCode || server ? QString() : QStringLiteral("+")) + QString::fromUtf8(s.warehouse) +
                     QStringLiteral(" = ") + o.warehouseParam;
    if (s.dateColumn && !o.fromParam.isEmpty()) where << QString::fromUtf8(s.dateColumn) + QStringLiteral(" >= ") + o.fromParam;
    // The whole last day, also where the date column holds a time of day.
    if (s.dateColumn && !o.toParam.isEmpty())
        where << QString::fromUtf8(s.dateColumn) +
                     (server ? QStringLiteral(" < to_char(CAST(%1 AS date) + 1, 'YYYY-MM-DD')").arg(o.toParam)
                             : QStringLiteral(" < date(") + o.toParam + QStringLiteral(", '+1 day')"));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

// A key column as one source yields it.
QString branchColumn(const Source& s, const QString& key) {
    if (key == QStringLiteral("仓库")) return QString::fromUtf8(s.warehouse);
    if (key == QStringLiteral("进价")) return QString::fromUtf8(s.cost);
    if (key == QStringLiteral("备注")) return QStringLiteral("'%1'").arg(QString::fromUtf8(s.tag));
    if (key == QStringLiteral("时间") && !s.dateColumn) return QStringLiteral("'2001-01-01 01:01:01'");
    if (isBlankPart(key)) return partValue(key);
    return key;
}

// The quantity column a source adds to, 0-7.
int columnIndex(const Source& s) {
    for (int i = 0; i < 8; ++i)
        if (qstrcmp(kQuantityColumns[i], s.column) == 0) return i;
    return 0;
}

QString stockFormula(const char* const (&names)[8], const QString& prefix) {
    QString out;
    for (int i = 0; i < 8; ++i) {
        if (i > 0 || kSources[i].sign < 0) out += kSources[i].sign < 0 ? QLatin1Char('-') : QLatin1Char('+');
        out += prefix + QString::fromUtf8(names[i]);
    }
    return out;
}

}  // namespace detail

QString variantPart(const QString& expr) { return partValue(expr); }

QString unionSql(const UnionOptions& options) {
    QStringList parts;
    for (const Source& s : kSources) parts << branch(s, options);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString formula(const QString& p) { return stockFormula(kQuantityColumns, p); }

}  // namespace Stock
