#include "common/stock.h"

#include "common/db.h"

namespace Stock {
namespace {

// One source of the union.
struct Source {
    const char* tag;
    const char* table;
    const char* quantity;   // the line's quantity column
    const char* column;     // the union column it lands in
    const char* warehouse;  // where it counts
    const char* cost;       // the cost it carries
    const char* dateColumn; // for a period; nullptr = never filtered
    const char* condition;  // rows taken
};

constexpr const char* kQuantityColumns[] = {"期初数", "进货数", "销售数", "数量差", "调出", "调入", "拆开", "生成"};
constexpr const char* kSumNames[] = {"期初数量", "进货数量", "销售数量", "盘点数量差",
                                     "调出数量", "调入数量", "拆开数量", "生成数量"};

constexpr Source kSources[] = {
    {"期初", "颜色尺码表", "期初数量", "期初数", "期初仓库", "期初进价", nullptr, nullptr},
    {"进货", "采购明细记录表", "数量", "进货数", "仓库", "实价", "短日期", "有效 <> 0"},
    {"销售", "销售记录明细表", "数量", "销售数", "发货仓库", "进价", "短日期", "有效 <> 0"},
    {"盘点", "盘点明细记录表", "数量差", "数量差", "仓库", "进价", "日期", "有效 <> 0"},
    {"调出", "调拨明细表", "调拨数", "调出", "来源仓库", "进价", "日期", "有效 <> 0"},
    {"调入", "调拨明细表", "调拨数", "调入", "目标仓库", "进价", "日期", "有效 <> 0"},
    {"拆开", "拆装记录明细表", "数量", "拆开", "仓库", "进价", "日期", "拆装类别 = '拆开'"},
    {"生成", "拆装记录明细表", "数量", "生成", "仓库", "进价", "日期", "拆装类别 = '生成'"},
};

QString branch(const Source& s, const UnionOptions& o) {
    QString sql = QStringLiteral("SELECT 商品编号, 颜色, 尺码, 条码, 批次, ");
    // Opening stock falls before any period a caller selects.
    sql += s.dateColumn ? QStringLiteral("时间") : QStringLiteral("'2001-01-01 01:01:01'");
    sql += QStringLiteral(" AS 时间");
    for (const char* q : kQuantityColumns) {
        const QString col = QString::fromUtf8(q);
        sql += QStringLiteral(", ") + (col == QString::fromUtf8(s.column) ? QString::fromUtf8(s.quantity) : QStringLiteral("0")) +
               QStringLiteral(" AS ") + col;
    }
    sql += QStringLiteral(", '%1' AS 备注, %2 AS 仓库").arg(QString::fromUtf8(s.tag), QString::fromUtf8(s.warehouse));
    if (o.withCost) sql += QStringLiteral(", %1 AS 进价").arg(QString::fromUtf8(s.cost));
    sql += QStringLiteral(" FROM ") + QString::fromUtf8(s.table);

    QStringList where;
    if (s.condition) where << QString::fromUtf8(s.condition);
    if (!o.productParam.isEmpty()) where << QStringLiteral("商品编号 = ") + o.productParam;
    if (!o.warehouseParam.isEmpty()) where << QString::fromUtf8(s.warehouse) + QStringLiteral(" = ") + o.warehouseParam;
    if (s.dateColumn && !o.fromParam.isEmpty()) where << QString::fromUtf8(s.dateColumn) + QStringLiteral(" >= ") + o.fromParam;
    if (s.dateColumn && !o.toParam.isEmpty()) where << QString::fromUtf8(s.dateColumn) + QStringLiteral(" <= ") + o.toParam;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

}  // namespace

QString unionSql(const UnionOptions& options) {
    QStringList parts;
    for (const Source& s : kSources) parts << branch(s, options);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString formula(const QString& p) {
    return QStringLiteral("%1期初数+%1进货数-%1销售数+%1数量差-%1调出+%1调入-%1拆开+%1生成").arg(p);
}

QString groupedSql(const Grouping& g) {
    const bool byProduct = g.keys.contains(QStringLiteral("商品编号"));
    // Sum first, then fetch the product columns per group: far fewer rows to join than lines.
    QStringList inner;
    for (const QString& k : g.keys) inner << k;
    for (int i = 0; i < 8; ++i)
        inner << QStringLiteral("coalesce(sum(%1),0) AS %2").arg(QString::fromUtf8(kQuantityColumns[i]),
                                                                  QString::fromUtf8(kSumNames[i]));
    inner << QStringLiteral("coalesce(sum(%1),0) AS 库存数").arg(formula());
    QString sql = QStringLiteral("SELECT %1 FROM (%2) AS 全表").arg(inner.join(QStringLiteral(", ")), unionSql(g.source));
    if (!byProduct) sql += QStringLiteral(" WHERE 商品编号 IN (SELECT 商品编号 FROM 商品表)");
    if (!g.keys.isEmpty()) sql += QStringLiteral(" GROUP BY ") + g.keys.join(QStringLiteral(", "));
    if (!byProduct) return sql;

    QStringList outer;
    for (const QString& k : g.keys) outer << QStringLiteral("g.") + k;
    for (const QString& c : g.productColumns) outer << QStringLiteral("p.") + c;
    for (const char* n : kSumNames) outer << QStringLiteral("g.") + QString::fromUtf8(n);
    outer << QStringLiteral("g.库存数");
    // A code stored twice in 商品表 must not count its stock twice: join its first row only.
    return QStringLiteral("SELECT %1 FROM (%2) AS g JOIN 商品表 AS p ON p.ID = "
                          "(SELECT min(ID) FROM 商品表 WHERE 商品编号 = g.商品编号)")
        .arg(outer.join(QStringLiteral(", ")), sql);
}

double loadkucun_number(const Db& db, const QString& code) {
    UnionOptions o;
    o.productParam = QStringLiteral(":code");
    const QString sql = QStringLiteral("SELECT sum(%1) FROM (%2) AS 全表 WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code)")
                            .arg(formula(), unionSql(o));
    try {
        return DbValue::money(db.scalar(sql, {{"code", code}}).toDouble());
    } catch (const DbError&) {
        return 0.0;
    }
}

}  // namespace Stock
