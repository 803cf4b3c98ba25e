#include "common/stock.h"

#include "common/db.h"

#include <QHash>
#include <sqlite3.h>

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

namespace {

QString branchColumn(const Source& s, const QString& key) {
    if (key == QStringLiteral("仓库")) return QString::fromUtf8(s.warehouse);
    if (key == QStringLiteral("进价")) return QString::fromUtf8(s.cost);
    return key;
}

// The quantity column a source adds to, 0-7.
int columnIndex(const Source& s) {
    for (int i = 0; i < 8; ++i)
        if (qstrcmp(kQuantityColumns[i], s.column) == 0) return i;
    return 0;
}

struct Sums {
    double q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    QVariantList key;
    int keyLength = 0;  // bytes of the hash key that belong to the caller's keys
};

void bindAll(sqlite3_stmt* st, const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (!name.startsWith(QLatin1Char(':'))) name.prepend(QLatin1Char(':'));
        const int idx = sqlite3_bind_parameter_index(st, name.toUtf8().constData());
        if (idx == 0) continue;
        const QVariant& v = it.value();
        if (v.isNull()) sqlite3_bind_null(st, idx);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) sqlite3_bind_double(st, idx, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(st, idx, v.toLongLong());
        else {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(st, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

}  // namespace

QList<QVariantMap> groupedRows(const Db& db, const Grouping& g, const QVariantMap& params) {
    sqlite3* h = db.sqliteHandle();
    if (!h) throw DbError(QStringLiteral("no connection"), QString());
    QHash<QByteArray, Sums> groups;
    const int nk = int(g.keys.size());
    const int codeKey = int(g.keys.indexOf(QStringLiteral("商品编号")));
    for (const Source& s : kSources) {
        // The branch of the union, reduced to the keys and its one quantity.
        QStringList cols;
        for (const QString& k : g.keys) cols << branchColumn(s, k);
        cols << QString::fromUtf8(s.quantity);
        if (codeKey < 0) cols << QStringLiteral("商品编号");
        QString sql = branch(s, g.source);
        const int from = int(sql.indexOf(QStringLiteral(" FROM ")));
        sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + sql.mid(from);
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        bindAll(st, params);
        const int qi = columnIndex(s);
        int rc;
        QByteArray key;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, nk) == SQLITE_NULL) continue;  // sum() skips an empty quantity
            key.clear();
            for (int i = 0; i < nk; ++i) {
                const int t = sqlite3_column_type(st, i);
                key += char('0' + t);
                if (t == SQLITE_FLOAT) {
                    const double d = sqlite3_column_double(st, i);
                    key.append(reinterpret_cast<const char*>(&d), sizeof d);
                } else if (t != SQLITE_NULL) {
                    key.append(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
                }
                key += '\0';
            }
            const int keyLength = int(key.size());
            if (codeKey < 0)  // kept apart until the product is known to exist
                key.append(reinterpret_cast<const char*>(sqlite3_column_text(st, nk + 1)), sqlite3_column_bytes(st, nk + 1));
            auto it = groups.find(key);
            if (it == groups.end()) {
                it = groups.insert(key, Sums());
                it->keyLength = keyLength;
                for (int i = 0; i < nk; ++i) it->key << columnValue(st, i);
                if (codeKey < 0) it->key << columnValue(st, nk + 1);
            }
            it->q[qi] += sqlite3_column_double(st, nk);
        }
        const QString err = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw DbError(err, sql);
    }

    // Product columns from the first row of each code; groups of a missing code count nowhere.
    QHash<QString, QVariantMap> products;
    {
        QStringList cols{QStringLiteral("商品编号")};
        cols << g.productColumns;
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM 商品表 ORDER BY ID").arg(cols.join(QStringLiteral(", "))));
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (products.contains(code)) continue;
            QVariantMap m;
            for (int i = 0; i < g.productColumns.size(); ++i) m.insert(g.productColumns[i], q.value(i + 1));
            products.insert(code, m);
        }
    }
    QList<QVariantMap> out;
    if (codeKey < 0) {
        // Without the product in the keys the groups still need their lines' products to exist:
        // fold the per-code rows into the caller's groups.
        QHash<QByteArray, Sums> folded;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            if (!products.contains(it->key.value(nk).toString())) continue;
            Sums& f = folded[it.key().left(it->keyLength)];
            if (f.key.isEmpty()) f.key = it->key.mid(0, nk);
            for (int i = 0; i < 8; ++i) f.q[i] += it->q[i];
        }
        groups = folded;
    }
    out.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QVariantMap row;
        if (codeKey >= 0) {
            const auto p = products.constFind(it->key.value(codeKey).toString());
            if (p == products.constEnd()) continue;
            row = *p;
        }
        for (int i = 0; i < nk; ++i) row.insert(g.keys[i], it->key[i]);
        const double* q = it->q;
        for (int i = 0; i < 8; ++i) row.insert(QString::fromUtf8(kSumNames[i]), q[i]);
        row.insert(QStringLiteral("库存数"), q[0] + q[1] - q[2] + q[3] - q[4] + q[5] - q[6] + q[7]);
        out << row;
    }
    return out;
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
