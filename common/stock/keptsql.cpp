// The grouped statements over the union and over the kept figures, and the one-product total.
#include "common/stock.h"
#include "common/stock/keptsql.h"
#include "common/stock/keptserver.h"
#include "common/stock/sources.h"
#include "common/db.h"

namespace Stock {
using namespace detail;

namespace {

// GROUP BY terms for the caller's keys: a product code is one code whatever its letter case.
QString groupTerms(const QStringList& keys) {
    QStringList terms;
    for (const QString& k : keys) terms << (k == QStringLiteral("商品编号") ? QStringLiteral("商品编号 COLLATE NOCASE") : k);
    return terms.join(QStringLiteral(", "));
}
}  // namespace

// A kept key column as the readers hand it out. A key cannot be null, so the kept tables store
// null as the empty blob and any blob behind a zero byte: no two stored values meet.
QString keyColumn(const QString& column) {
    // The server's kept keys are the values themselves (a unique index tells null and '' apart).
    if (serverSql()) return column;
    return QStringLiteral("CASE WHEN typeof(%1)<>'blob' THEN %1 WHEN length(%1)=0 THEN NULL ELSE substr(%1,2) END").arg(column);
}

namespace detail {

// The stock formula over the kept sums.
QString keptFormula() { return stockFormula(kSumNames); }

// The filters a grouping asks for, on the kept table. The lines' columns compare a bound value as
// text; the kept columns have no type, so the value is made text first.
QStringList keptFilters(const UnionOptions& o, const QString& prefix) {
    QStringList where;
    if (!o.productParam.isEmpty()) where << QStringLiteral("%1商品编号 = CAST(%2 AS TEXT)").arg(prefix, o.productParam);
    if (!o.productsParam.isEmpty()) where << codeListFilter(prefix + QStringLiteral("商品编号"), o.productsParam);
    if (!o.warehouseParam.isEmpty()) where << QStringLiteral("%1仓库 = CAST(%2 AS TEXT)").arg(prefix, o.warehouseParam);
    return where;
}

QString sumList(const QString& prefix) {
    QStringList out;
    for (const char* n : kSumNames) out << prefix + QString::fromUtf8(n);
    return out.join(QLatin1Char(','));
}

// The kept rows with the pending changes added, one row per key whose 行数 is above 0: the keys as
// stored, the eight sums and 行数. With nothing pending it is a plain read of the kept table (the
// EXISTS tests are constant, the database makes them once); otherwise each kept row finds its
// pending sum by key and the keys only pending changes have follow. filters: keptFilters' terms.
QString keptCurrentSql(const UnionOptions& o, bool onlyPendingCodes) {
    const QString keys = QString::fromUtf8(kKeyList);
    const auto where = [&](const QString& prefix, QStringList more) {
        more << keptFilters(o, prefix);
        // The products with pending changes only, their kept rows found by code.
        if (onlyPendingCodes && !prefix.isEmpty())
            more << QStringLiteral("%1商品编号 IN (SELECT 商品编号 FROM %2)").arg(prefix, QString::fromUtf8(kPendingTable));
        return more.isEmpty() ? QString() : QStringLiteral(" WHERE ") + more.join(QStringLiteral(" AND "));
    };
    QStringList pendingSums, keptPlusPending, match;
    for (const char* n : kSumNames) {
        const QString c = QString::fromUtf8(n);
        pendingSums << QStringLiteral("sum(%1) AS %1").arg(c);
        keptPlusPending << QStringLiteral("k.%1+coalesce(p.%1,0) AS %1").arg(c);
    }
    for (const QString& k : keys.split(QLatin1Char(',')))
        match << (k == QStringLiteral("商品编号") ? QStringLiteral("k.%1 = p.%1 COLLATE NOCASE") : QStringLiteral("k.%1 = p.%1")).arg(k);
    const QString anyPending = QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(QString::fromUtf8(kPendingTable));
    // The first pending row of a key gives the spelling of a code only pending rows have.
    const QString grouped = QStringLiteral("SELECT %1, %2, sum(行数) AS 行数, min(ID) AS 首行 FROM %3%4 GROUP BY %1")
                                .arg(keys, pendingSums.join(QLatin1Char(',')), QString::fromUtf8(kPendingTable), where(QString(), {}));
    return QStringLiteral("WITH p AS (%1) "
                          "SELECT %2,%3,行数 FROM %4%5 "
                          "UNION ALL SELECT %6,%7,k.行数+coalesce(p.行数,0) AS 行数 FROM %4 AS k LEFT JOIN p ON %8%9 "
                          "UNION ALL SELECT %10,%11,p.行数 FROM p WHERE p.行数>0 AND NOT EXISTS (SELECT 1 FROM %4 AS k WHERE %8)")
        .arg(grouped, keys, sumList(), QString::fromUtf8(kKeptTable), where(QString(), {QStringLiteral("NOT ") + anyPending}))
        .arg(QStringLiteral("k.") + keys.split(QLatin1Char(',')).join(QStringLiteral(",k.")), keptPlusPending.join(QLatin1Char(',')),
             match.join(QStringLiteral(" AND ")),
             where(QStringLiteral("k."), {anyPending, QStringLiteral("k.行数+coalesce(p.行数,0)>0")}))
        .arg(QStringLiteral("p.") + keys.split(QLatin1Char(',')).join(QStringLiteral(",p.")), sumList(QStringLiteral("p.")));
}

}  // namespace detail

namespace {

// The server's kept table: one row per key, nothing pending; its code column compares without
// regard to letter case by itself.
QString serverKeptGroupedSql(const Grouping& g, bool byProduct, bool eachRowAGroup) {
    QStringList inner;
    for (const QString& k : g.keys) inner << k;
    for (const char* n : kSumNames)
        inner << (eachRowAGroup ? QStringLiteral("%1") : QStringLiteral("coalesce(sum(%1),0) AS %1")).arg(QString::fromUtf8(n));
    inner << (eachRowAGroup ? QStringLiteral("%1 AS 库存数") : QStringLiteral("coalesce(sum(%1),0) AS 库存数")).arg(keptFormula());
    QStringList where = keptFilters(g.source);
    if (!byProduct) where << QStringLiteral("商品编号 COLLATE NOCASE IN (SELECT 商品编号 FROM 商品表)");
    QString sql = QStringLiteral("SELECT %1 FROM %2 AS 全表").arg(inner.join(QStringLiteral(", ")), QString::fromUtf8(kKeptTable));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!g.keys.isEmpty() && !eachRowAGroup) sql += QStringLiteral(" GROUP BY ") + g.keys.join(QStringLiteral(", "));
    return sql;
}

QString keptGroupedSql(const Grouping& g) {
    const bool byProduct = g.keys.contains(QStringLiteral("商品编号"));
    // Grouped by every key of the table: a row is a group, nothing to sum or sort.
    bool eachRowAGroup = g.keys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
    if (serverSql()) return serverKeptGroupedSql(g, byProduct, eachRowAGroup);
    QStringList inner;
    for (const QString& k : g.keys) inner << keyColumn(k) + QStringLiteral(" AS ") + k;
    for (const char* n : kSumNames)
        inner << (eachRowAGroup ? QStringLiteral("%1") : QStringLiteral("coalesce(sum(%1),0) AS %1")).arg(QString::fromUtf8(n));
    inner << (eachRowAGroup ? QStringLiteral("%1 AS 库存数") : QStringLiteral("coalesce(sum(%1),0) AS 库存数")).arg(keptFormula());
    QStringList where;
    if (!byProduct) where << QStringLiteral("商品编号 COLLATE NOCASE IN (SELECT 商品编号 FROM 商品表)");
    QString sql = QStringLiteral("SELECT %1 FROM (%2) AS 全表").arg(inner.join(QStringLiteral(", ")), keptCurrentSql(g.source));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!g.keys.isEmpty() && !eachRowAGroup) sql += QStringLiteral(" GROUP BY ") + groupTerms(g.keys);
    return sql;
}
}  // namespace

bool keptServes(const Grouping& g) {
    if (g.fromLines || g.source.withCost || !g.source.fromParam.isEmpty() || !g.source.toParam.isEmpty()) return false;
    for (const QString& k : g.keys) {
        bool variant = k == QStringLiteral("仓库");
        for (const char* v : kVariantKeys) variant = variant || k == QString::fromUtf8(v);
        if (!variant) return false;
    }
    return true;
}

QString groupedSql(const Grouping& g) {
    const bool byProduct = g.keys.contains(QStringLiteral("商品编号"));
    // Sum first, then fetch the product columns per group: far fewer rows to join than lines.
    QStringList inner;
    // The server selects what it groups by: the code as one whatever its letter case.
    for (const QString& k : g.keys)
        inner << (serverSql() && k == QStringLiteral("商品编号") ? QStringLiteral("商品编号 COLLATE NOCASE AS 商品编号") : k);
    for (int i = 0; i < 8; ++i)
        inner << QStringLiteral("coalesce(sum(%1),0) AS %2").arg(QString::fromUtf8(kQuantityColumns[i]),
                                                                  QString::fromUtf8(kSumNames[i]));
    inner << QStringLiteral("coalesce(sum(%1),0) AS 库存数").arg(formula());
    QString sql;
    if (keptServes(g)) {
        sql = keptGroupedSql(g);
    } else {
        sql = QStringLiteral("SELECT %1 FROM (%2) AS 全表").arg(inner.join(QStringLiteral(", ")), unionSql(g.source));
        if (!byProduct) sql += QStringLiteral(" WHERE 商品编号 COLLATE NOCASE IN (SELECT 商品编号 FROM 商品表)");
        if (!g.keys.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groupTerms(g.keys);
    }
    if (!byProduct) return sql;

    QStringList outer;
    // The product's own spelling of its code, whatever the lines hold.
    for (const QString& k : g.keys) outer << (k == QStringLiteral("商品编号") ? QStringLiteral("p.") : QStringLiteral("g.")) + k;
    for (const QString& c : g.productColumns) outer << QStringLiteral("p.") + c;
    for (const char* n : kSumNames) outer << QStringLiteral("g.") + QString::fromUtf8(n);
    outer << QStringLiteral("g.库存数");
    // A code stored twice in 商品表 (in any letter case) must not count its stock twice: join its
    // first row only.
    if (serverSql() && g.source.productParam.isEmpty()) {
        // The whole shop on the server: every code's first row found in one pass over 商品表 and
        // joined by hash, not looked up once per group. A list of codes: the first rows of those
        // codes alone, through the code index (the server would otherwise hash all of 商品表).
        const QString listed = g.source.productsParam.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" WHERE ") + codeListFilter(QStringLiteral("商品编号"), g.source.productsParam);
        return QStringLiteral("SELECT %1 FROM (%2) AS g JOIN (SELECT 商品编号 COLLATE NOCASE AS 编号, min(ID) AS 首行 FROM 商品表%3 "
                              "GROUP BY 商品编号 COLLATE NOCASE) AS f ON f.编号 = g.商品编号 COLLATE NOCASE JOIN 商品表 AS p ON p.ID = f.首行")
            .arg(outer.join(QStringLiteral(", ")), sql, listed);
    }
    return QStringLiteral("SELECT %1 FROM (%2) AS g JOIN 商品表 AS p ON p.ID = "
                          "(SELECT min(ID) FROM 商品表 WHERE 商品编号 = g.商品编号 COLLATE NOCASE)")
        .arg(outer.join(QStringLiteral(", ")), sql);
}

namespace {
QString oneProductUnionSql() {
    UnionOptions o;
    o.productParam = QStringLiteral(":code");
    o.quantitiesOnly = true;
    return QStringLiteral("SELECT sum(%1) FROM (%2) AS 全表 WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE)")
        .arg(formula(), unionSql(o));
}
}  // namespace

// A key whose 行数 comes to 0 has sums of 0 too, so a product's total adds kept and pending rows
// without matching them up: its kept rows through the key, the pending rows by a scan (few, as
// the idle fold empties them).
QString oneProductSql() {
    if (serverSql())
        return QStringLiteral("SELECT coalesce((SELECT sum(%1) FROM %2 WHERE 商品编号 = CAST(:code AS TEXT)),0) "
                              "WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE)")
            .arg(keptFormula(), QString::fromUtf8(kKeptTable));
    return QStringLiteral("SELECT coalesce((SELECT sum(%1) FROM %2 WHERE 商品编号 = CAST(:code AS TEXT)),0) "
                          "+ coalesce((SELECT sum(%1) FROM %3 WHERE 商品编号 = CAST(:code AS TEXT)),0) "
                          "WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE)")
        .arg(keptFormula(), QString::fromUtf8(kKeptTable), QString::fromUtf8(kPendingTable));
}

double loadkucun_number(const Db& db, const QString& code) {
    try {
        return DbValue::money(db.scalar(oneProductSql(), {{"code", code}}).toDouble());
    } catch (const DbError&) {
        // Inside a transaction on the server a failed statement spoils it for a second try.
        if (db.isServer() && serverInTransaction(db)) return 0.0;
    }
    // A file the upgrade has not reached yet has no kept figures: the lines answer.
    try {
        return DbValue::money(db.scalar(oneProductUnionSql(), {{"code", code}}).toDouble());
    } catch (const DbError&) {
        return 0.0;
    }
}

QString keptTable() { return QString::fromUtf8(kKeptTable); }
QString pendingTable() { return QString::fromUtf8(kPendingTable); }

QString currentStockOf(const QString& codeExpr, const QString& warehouseParam) {
    if (serverSql()) {
        QString sql = QStringLiteral("(SELECT coalesce(sum(%1),0) FROM %2 WHERE 商品编号 = %3 COLLATE NOCASE")
                          .arg(keptFormula(), QString::fromUtf8(kKeptTable), codeExpr);
        if (!warehouseParam.isEmpty()) sql += QStringLiteral(" AND 仓库 = CAST(%1 AS TEXT)").arg(warehouseParam);
        return sql + QLatin1Char(')');
    }
    const auto of = [&](const char* table) {
        QString sql = QStringLiteral("(SELECT coalesce(sum(%1),0) FROM %2 WHERE 商品编号 = %3")
                          .arg(keptFormula(), QString::fromUtf8(table), codeExpr);
        if (!warehouseParam.isEmpty()) sql += QStringLiteral(" AND 仓库 = CAST(%1 AS TEXT)").arg(warehouseParam);
        return sql + QLatin1Char(')');
    };
    return QStringLiteral("(%1+%2)").arg(of(kKeptTable), of(kPendingTable));
}

}  // namespace Stock
