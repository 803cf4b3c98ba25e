#include "common/stock.h"

#include "common/db.h"
#include "common/oplog.h"
#include "common/sqlfunctions.h"

#include <QHash>
#include <QSet>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <latch>
#include <system_error>
#include <thread>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// 颜色, 尺码, 条码 and 批次 left blank are one variant however they were stored: the entry windows
// store "", the blanking commands " ", old rows null. Every figure counts them as "".
constexpr const char* kBlankParts[] = {"颜色", "尺码", "条码", "批次"};

bool isBlankPart(const QString& column) {
    for (const char* b : kBlankParts)
        if (column == QString::fromUtf8(b)) return true;
    return false;
}

// A variant part as the stock counts it; expr is the stored value (a column, "NEW.颜色").
QString partValue(const QString& expr) {
    return QStringLiteral("CASE WHEN %1 IS NULL OR %1 IN ('',' ') THEN '' ELSE %1 END").arg(expr);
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
    // One product's lines are fewer than a warehouse's: with both filters the unary + keeps the
    // planner on the code index, as a shop's file has no statistics to tell it so.
    if (!o.warehouseParam.isEmpty())
        where << (o.productParam.isEmpty() ? QString() : QStringLiteral("+")) + QString::fromUtf8(s.warehouse) +
                     QStringLiteral(" = ") + o.warehouseParam;
    if (s.dateColumn && !o.fromParam.isEmpty()) where << QString::fromUtf8(s.dateColumn) + QStringLiteral(" >= ") + o.fromParam;
    // The whole last day, also where the date column holds a time of day.
    if (s.dateColumn && !o.toParam.isEmpty())
        where << QString::fromUtf8(s.dateColumn) + QStringLiteral(" < date(") + o.toParam + QStringLiteral(", '+1 day')");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

}  // namespace

QString variantPart(const QString& expr) { return partValue(expr); }

QString unionSql(const UnionOptions& options) {
    QStringList parts;
    for (const Source& s : kSources) parts << branch(s, options);
    return parts.join(QStringLiteral(" UNION ALL "));
}

QString formula(const QString& p) {
    return QStringLiteral("%1期初数+%1进货数-%1销售数+%1数量差-%1调出+%1调入-%1拆开+%1生成").arg(p);
}

namespace {
constexpr const char* kKeptTable = "当前库存表";
constexpr const char* kPendingTable = "当前库存变动";
// Pending changes are folded inside a save once this many wait: when no timer folds them, the
// table still never grows without end.
constexpr int kFoldInSaveFrom = 50000;
// The pending rows one fold transaction takes: under the write lock no longer than a large save.
constexpr int kFoldBatch = 1000;
constexpr const char* kKeyList = "商品编号,颜色,尺码,条码,批次,仓库";

// GROUP BY terms for the caller's keys: a product code is one code whatever its letter case.
QString groupTerms(const QStringList& keys) {
    QStringList terms;
    for (const QString& k : keys) terms << (k == QStringLiteral("商品编号") ? QStringLiteral("商品编号 COLLATE NOCASE") : k);
    return terms.join(QStringLiteral(", "));
}
constexpr const char* kVariantKeys[] = {"商品编号", "颜色", "尺码", "条码", "批次"};

// A kept key column as the readers hand it out. A key cannot be null, so the kept tables store
// null as the empty blob and any blob behind a zero byte: no two stored values meet.
}  // namespace
QString keyColumn(const QString& column) {
    return QStringLiteral("CASE WHEN typeof(%1)<>'blob' THEN %1 WHEN length(%1)=0 THEN NULL ELSE substr(%1,2) END").arg(column);
}
namespace {

// The stock formula over the kept sums.
QString keptFormula() { return QStringLiteral("期初数量+进货数量-销售数量+盘点数量差-调出数量+调入数量-拆开数量+生成数量"); }

// The filters a grouping asks for, on the kept table. The lines' columns compare a bound value as
// text; the kept columns have no type, so the value is made text first.
QStringList keptFilters(const UnionOptions& o, const QString& prefix = {}) {
    QStringList where;
    if (!o.productParam.isEmpty()) where << QStringLiteral("%1商品编号 = CAST(%2 AS TEXT)").arg(prefix, o.productParam);
    if (!o.warehouseParam.isEmpty()) where << QStringLiteral("%1仓库 = CAST(%2 AS TEXT)").arg(prefix, o.warehouseParam);
    return where;
}

QString sumList(const QString& prefix = {}) {
    QStringList out;
    for (const char* n : kSumNames) out << prefix + QString::fromUtf8(n);
    return out.join(QLatin1Char(','));
}

// The kept rows with the pending changes added, one row per key whose 行数 is above 0: the keys as
// stored, the eight sums and 行数. With nothing pending it is a plain read of the kept table (the
// EXISTS tests are constant, the database makes them once); otherwise each kept row finds its
// pending sum by key and the keys only pending changes have follow. filters: keptFilters' terms.
QString keptCurrentSql(const UnionOptions& o, bool onlyPendingCodes = false) {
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

QString keptGroupedSql(const Grouping& g) {
    const bool byProduct = g.keys.contains(QStringLiteral("商品编号"));
    // Grouped by every key of the table: a row is a group, nothing to sum or sort.
    bool eachRowAGroup = g.keys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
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
    for (const QString& k : g.keys) inner << k;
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
    return QStringLiteral("SELECT %1 FROM (%2) AS g JOIN 商品表 AS p ON p.ID = "
                          "(SELECT min(ID) FROM 商品表 WHERE 商品编号 = g.商品编号 COLLATE NOCASE)")
        .arg(outer.join(QStringLiteral(", ")), sql);
}

namespace {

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
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

// Keys are looked up by their bytes without building a string per line.
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return qHashBits(s.data(), s.size(), 0); }
};
struct BytesEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
using BytesMap = std::unordered_map<std::string, int, BytesHash, BytesEq>;

// One value of a key as GROUP BY tells values apart: numbers by value (2 and 2.0 are one group),
// text and blobs by their bytes, null as one value of its own.
void appendKey(std::string& key, sqlite3_value* v) {
    const auto appendBytes = [&key](char tag, const void* p, int n) {
        key += tag;
        const quint32 len = quint32(n);
        key.append(reinterpret_cast<const char*>(&len), sizeof len);
        if (n > 0) key.append(static_cast<const char*>(p), size_t(n));
    };
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: key += 'n'; return;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i > (sqlite3_int64(1) << 53) || i < -(sqlite3_int64(1) << 53)) {  // beyond a double's exact range
            key += 'i';
            key.append(reinterpret_cast<const char*>(&i), sizeof i);
            return;
        }
        [[fallthrough]];
    }
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(v);
        if (d == 0) d = 0;  // -0.0 groups with 0
        key += 'd';
        key.append(reinterpret_cast<const char*>(&d), sizeof d);
        return;
    }
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        appendBytes('t', p, sqlite3_value_bytes(v));
        return;
    }
    default: {
        const void* p = sqlite3_value_blob(v);
        appendBytes('b', p, sqlite3_value_bytes(v));
        return;
    }
    }
}

// A product code's key: text without regard to ASCII letter case, as COLLATE NOCASE compares it.
void appendCodeKey(std::string& key, sqlite3_value* v) {
    const size_t at = key.size();
    appendKey(key, v);
    if (key[at] != 't') return;
    for (size_t i = at + 1 + sizeof(quint32); i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z') key[i] = char(key[i] - 'A' + 'a');
}

// Reads one value appendKey wrote at pos and moves past it.
QVariant readKey(std::string_view key, size_t& pos) {
    const char tag = key[pos++];
    switch (tag) {
    case 'n': return QVariant();
    case 'i': {
        qint64 i;
        std::memcpy(&i, key.data() + pos, sizeof i);
        pos += sizeof i;
        return QVariant(qlonglong(i));
    }
    case 'd': {
        double d;
        std::memcpy(&d, key.data() + pos, sizeof d);
        pos += sizeof d;
        return QVariant(d);
    }
    default: {
        quint32 len;
        std::memcpy(&len, key.data() + pos, sizeof len);
        pos += sizeof len;
        const char* p = key.data() + pos;
        pos += len;
        if (tag == 't') return QString::fromUtf8(p, qsizetype(len));
        return QByteArray(p, qsizetype(len));
    }
    }
}

// A kept key as stored (keyColumn), as appendKey writes the value it stands for.
void appendStoredKey(std::string& key, sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) {
        appendKey(key, v);
        return;
    }
    const int n = sqlite3_value_bytes(v);
    if (n == 0) {
        key += 'n';
        return;
    }
    key += 'b';
    const quint32 len = quint32(n - 1);
    key.append(reinterpret_cast<const char*>(&len), sizeof len);
    key.append(static_cast<const char*>(sqlite3_value_blob(v)) + 1, size_t(n - 1));
}

// Moves past one value appendKey wrote at pos.
void skipKey(std::string_view key, size_t& pos) {
    const char tag = key[pos++];
    if (tag == 'n') return;
    if (tag == 'd' || tag == 'i') {
        pos += 8;
        return;
    }
    quint32 len;
    std::memcpy(&len, key.data() + pos, sizeof len);
    pos += sizeof len + len;
}

constexpr const char* kCollectorType = "stock_collector";

struct Group {
    size_t keyAt, keyLength;  // in the collector's keys
    size_t hash;
    int product;
    double q[8];
};

// 商品表 read once: the first row of each code gives the product columns, and lines of other codes
// are dropped as they are read. Shared read-only by the workers.
struct Products {
    BytesMap index;                  // code (as appendKey writes it) → row
    std::vector<QVariantList> rows;  // 商品编号, then the product columns
};

// The codes one reader takes: from (included) up to (excluded); empty = no bound.
struct CodeRange {
    std::string from, to;
};

QString rangeCondition(const CodeRange* range) {
    QStringList bounds;
    if (range && !range->from.empty()) bounds << QStringLiteral("商品编号 >= :stock_from COLLATE NOCASE");
    if (range && !range->to.empty()) bounds << QStringLiteral("商品编号 < :stock_to COLLATE NOCASE");
    return bounds.join(QStringLiteral(" AND "));
}

void bindRange(sqlite3_stmt* st, const CodeRange* range) {
    if (!range) return;
    if (!range->from.empty())
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":stock_from"), range->from.data(), int(range->from.size()),
                          SQLITE_STATIC);
    if (!range->to.empty())
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":stock_to"), range->to.data(), int(range->to.size()),
                          SQLITE_STATIC);
}

Products loadProducts(sqlite3* h, const QStringList& productColumns, const CodeRange* range,
                      const QString& condition = {}, const QVariantMap* params = nullptr) {
    Products p;
    QStringList cols{QStringLiteral("商品编号")};
    cols << productColumns;
    QString where = rangeCondition(range);
    if (!condition.isEmpty()) where = where.isEmpty() ? condition : where + QStringLiteral(" AND ") + condition;
    const QString sql = QStringLiteral("SELECT %1 FROM 商品表%2 ORDER BY ID")
                            .arg(cols.join(QStringLiteral(", ")), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    bindRange(st, range);
    if (params) bindAll(st, *params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string code;
        sqlite3_value* v = sqlite3_column_value(st, 0);
        if (sqlite3_value_type(v) == SQLITE_NULL) continue;  // as in SQL, an empty code joins nothing
        appendCodeKey(code, v);
        if (!p.index.emplace(std::move(code), int(p.rows.size())).second) continue;
        QVariantList row;
        row.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i) row << columnValue(st, i);
        p.rows.push_back(std::move(row));
    }
    const QString err = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(err, sql);
    return p;
}

// What stock_collect adds the lines into. Its arguments: the collector (a bound pointer), the
// caller's keys other than 商品编号, then 商品编号, then the line's quantity.
struct Collector {
    const BytesMap* products = nullptr;
    int keyCount = 0;
    bool codeInKey = false;
    int column = 0;  // the quantity column of the source being read
    std::string keys;  // every group's key, one after another
    std::vector<Group> groups;
    // Grouped per product, a product's few groups are searched in a short list (a long one gets a
    // map); otherwise one map for all.
    struct ProductGroups {
        std::vector<int> ids;
        std::unique_ptr<BytesMap> many;
    };
    std::vector<ProductGroups> perProduct;
    BytesMap allGroups;
    // Lines come in index order, so a line mostly has the code and the key of the line before.
    std::string code, lastCode, key, lastKey;
    int lastProduct = -1;
    int lastGroup = -1;

    int add(int product, size_t hash) {
        groups.push_back(Group{keys.size(), key.size(), hash, product, {0, 0, 0, 0, 0, 0, 0, 0}});
        keys += key;
        return int(groups.size()) - 1;
    }
    int group(int product) {
        const size_t hash = BytesHash()(key);
        if (!codeInKey) {
            const auto it = allGroups.find(std::string_view(key));
            if (it != allGroups.end()) return it->second;
            const int id = add(product, hash);
            allGroups.emplace(key, id);
            return id;
        }
        ProductGroups& p = perProduct[size_t(product)];
        if (p.many) {
            const auto it = p.many->find(std::string_view(key));
            if (it != p.many->end()) return it->second;
            const int id = add(product, hash);
            p.many->emplace(key, id);
            return id;
        }
        for (const int id : p.ids) {
            const Group& g = groups[size_t(id)];
            if (g.hash == hash && g.keyLength == key.size() && std::memcmp(keys.data() + g.keyAt, key.data(), key.size()) == 0)
                return id;
        }
        const int id = add(product, hash);
        p.ids.push_back(id);
        if (p.ids.size() > 32) {
            p.many = std::make_unique<BytesMap>();
            for (const int i : p.ids) p.many->emplace(keys.substr(groups[size_t(i)].keyAt, groups[size_t(i)].keyLength), i);
            p.ids.clear();
        }
        return id;
    }
};

void collectStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* c = static_cast<Collector*>(sqlite3_value_pointer(argv[0], kCollectorType));
    if (!c || argc != c->keyCount + 3) {
        sqlite3_result_error(ctx, "stock_collect: no collector", -1);
        return;
    }
    c->code.clear();
    appendCodeKey(c->code, argv[c->keyCount + 1]);
    if (c->code != c->lastCode) {
        c->lastCode = c->code;
        const auto it = c->products->find(std::string_view(c->code));
        c->lastProduct = it == c->products->end() ? -1 : it->second;
    }
    if (c->lastProduct < 0) return;  // a code missing from 商品表 counts nowhere
    c->key.clear();
    for (int i = 1; i <= c->keyCount; ++i) appendKey(c->key, argv[i]);
    if (c->lastGroup < 0 || c->lastProduct != c->groups[size_t(c->lastGroup)].product || c->key != c->lastKey) {
        c->lastGroup = c->group(c->lastProduct);
        c->lastKey = c->key;
    }
    // A line without a quantity still makes its group, as sum() over it gives a row of 0.
    sqlite3_value* q = argv[c->keyCount + 2];
    if (sqlite3_value_type(q) != SQLITE_NULL) c->groups[size_t(c->lastGroup)].q[c->column] += sqlite3_value_double(q);
}

void collectFinal(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

// Adds every source's lines (of the range) into c, on connection h. Throws DbError.
void collect(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QVariantMap& params, Collector& c,
             const CodeRange* range) {
    for (const Source& s : kSources) {
        QStringList args{QStringLiteral(":stock_collector")};
        for (const QString& k : otherKeys) args << branchColumn(s, k);
        args << QStringLiteral("商品编号") << QString::fromUtf8(s.quantity);
        const QString branchSql = branch(s, g.source);
        QString sql = QStringLiteral("SELECT stock_collect(%1)").arg(args.join(QStringLiteral(", "))) +
                      branchSql.mid(branchSql.indexOf(QStringLiteral(" FROM ")));
        const QString bounds = rangeCondition(range);
        if (!bounds.isEmpty())
            sql += (branchSql.contains(QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + bounds;
        c.column = columnIndex(s);
        c.lastGroup = -1;

        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        bindAll(st, params);
        sqlite3_bind_pointer(st, sqlite3_bind_parameter_index(st, ":stock_collector"), &c, kCollectorType, nullptr);
        bindRange(st, range);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        const QString err = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw DbError(err, sql);
    }
}

int parallelFromProducts = 5000;
std::function<void(int, bool)> readerHook;
constexpr int kMaxReaders = 8;

bool execOk(sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Up to n ranges of about as many product codes each, cut at text codes in the database's order.
std::vector<CodeRange> splitCodes(sqlite3* h, int n) {
    std::vector<std::string> cuts;
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT count(*) FROM 商品表 WHERE 商品编号 >= '' COLLATE NOCASE";  // text sorts after numbers
    sqlite3_int64 texts = 0;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) texts = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (texts < parallelFromProducts) return {};
    sql = "SELECT 商品编号 FROM 商品表 WHERE 商品编号 >= '' COLLATE NOCASE ORDER BY 商品编号 COLLATE NOCASE LIMIT 1 OFFSET ?";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return {};
    for (int i = 1; i < n; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, texts * i / n);
        if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
        std::string cut(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
        if (!cut.empty() && (cuts.empty() || cuts.back() != cut)) cuts.push_back(std::move(cut));
    }
    sqlite3_finalize(st);
    if (cuts.empty()) return {};
    std::vector<CodeRange> ranges(cuts.size() + 1);
    for (size_t i = 0; i < cuts.size(); ++i) {
        ranges[i].to = cuts[i];
        ranges[i + 1].from = cuts[i];
    }
    return ranges;
}

// Takes the write lock, waiting only briefly: while another program saves at length, this
// connection reads alone instead.
bool lockBriefly(sqlite3* h) {
    int previous = 30000;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        previous = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_busy_timeout(h, 250);
    const bool ok = execOk(h, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(h, previous);
    if (!ok && !sqlite3_get_autocommit(h)) execOk(h, "ROLLBACK");
    return ok;
}

// One reader's share: its products and the groups of their lines.
struct Part {
    Products products;
    Collector collector;
};

void readPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
              const QVariantMap& params, const CodeRange* range, Part& part) {
    part.products = loadProducts(h, productColumns, range);
    Collector& c = part.collector;
    c.products = &part.products.index;
    c.keyCount = int(otherKeys.size());
    c.codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    c.perProduct.resize(c.codeInKey ? part.products.rows.size() : 0);
    if (g.keys.isEmpty()) c.group(-1);  // one total row, even with no lines
    collect(h, g, otherKeys, params, c, range);
}

bool keptExists(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    const bool ok = sqlite3_prepare_v2(h, "SELECT 1 FROM 当前库存表, 当前库存变动 LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

bool hasPending(sqlite3* h) {
    sqlite3_stmt* st = nullptr;
    bool any = true;  // when in doubt, the form that adds them
    if (sqlite3_prepare_v2(h, "SELECT EXISTS (SELECT 1 FROM 当前库存变动)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        any = sqlite3_column_int(st, 0) != 0;
    sqlite3_finalize(st);
    return any;
}

// What a read of the kept figures needs beside its collector.
struct KeptRead {
    bool eachRowAGroup = false;
    bool pending = false;
    std::unordered_set<std::string> pendingCodes;  // products read with their pending changes
    QString keptSql, pendingSql;
};

// Prepares the groups from the kept figures: the products, the collector and the two statements
// (the kept rows, then the products with pending changes).
void beginKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                   const QVariantMap& params, Part& part, KeptRead& kr, bool withProducts = true) {
    const QString productCondition =
        g.source.productParam.isEmpty() ? QString() : QStringLiteral("商品编号 = %1 COLLATE NOCASE").arg(g.source.productParam);
    if (withProducts) part.products = loadProducts(h, productColumns, nullptr, productCondition, &params);
    Collector& c = part.collector;
    c.products = &part.products.index;
    c.keyCount = int(otherKeys.size());
    c.codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    // Grouped by every key of the kept table: each of its rows is a group of its own.
    bool eachRowAGroup = c.codeInKey && otherKeys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
    kr.eachRowAGroup = eachRowAGroup;
    c.groups.clear();
    c.keys.clear();
    c.allGroups.clear();
    c.perProduct.clear();
    c.perProduct.resize(c.codeInKey && !eachRowAGroup ? part.products.rows.size() : 0);
    c.lastCode.clear();
    c.lastProduct = -1;
    c.key.clear();
    if (g.keys.isEmpty()) c.group(-1);
    if (g.source.productParam.isEmpty() && withProducts) {
        // A whole-shop read: room for every row at once, as growing a large buffer step by step
        // copies it and touches fresh memory each time.
        sqlite3_stmt* count = nullptr;
        // (the pending rows can bring keys of their own, read last: growing the buffers then would
        // copy every group made before)
        if (sqlite3_prepare_v2(h, "SELECT (SELECT count(*) FROM 当前库存表) + (SELECT count(*) FROM 当前库存变动)", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW) {
            const auto rows = size_t(sqlite3_column_int64(count, 0));
            c.groups.reserve(rows + 1);
            c.keys.reserve(rows * 48);
        }
        sqlite3_finalize(count);
    }

    // The keys as stored (null as the empty blob, turned back below): nullif() would copy every text.
    QStringList cols = otherKeys;
    cols << QStringLiteral("商品编号");
    for (const char* n : kSumNames) cols << QString::fromUtf8(n);
    // The kept rows as they are, but those of products with pending changes: these come after,
    // with their pending changes added, from a statement that reads only their kept rows.
    kr.pending = hasPending(h);
    if (kr.pending) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT DISTINCT 商品编号 FROM 当前库存变动", -1, &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("当前库存变动"));
        std::string code;
        while (sqlite3_step(st) == SQLITE_ROW) {
            code.clear();
            appendCodeKey(code, sqlite3_column_value(st, 0));
            kr.pendingCodes.insert(code);
        }
        sqlite3_finalize(st);
    }
    kr.keptSql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), QString::fromUtf8(kKeptTable));
    const QStringList where = keptFilters(g.source);
    if (!where.isEmpty()) kr.keptSql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (kr.pending)
        kr.pendingSql = QStringLiteral("SELECT %1 FROM (%2)").arg(cols.join(QStringLiteral(", ")), keptCurrentSql(g.source, true));
}

sqlite3_stmt* prepareKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c) {
    c.lastCode.clear();
    c.lastProduct = -1;
    c.lastGroup = -1;
    c.lastKey.clear();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    bindAll(st, params);
    return st;
}

// Adds up to `limit` rows of st (every row when limit <= 0); true when st has no more. firstOfProduct:
// where the groups of the product read last begin (the groups before it are complete, as the
// kept rows come in code order). Throws DbError; st stays the caller's to finalize.
bool stepKeptRows(sqlite3* h, sqlite3_stmt* st, const QString& sql, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes, qint64 limit, size_t* firstOfProduct) {
    const int k = c.keyCount;
    int rc;
    qint64 read = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        c.code.clear();
        appendCodeKey(c.code, sqlite3_column_value(st, k));
        if (c.code != c.lastCode) {
            c.lastCode = c.code;
            const auto it = c.products->find(std::string_view(c.code));
            c.lastProduct = it == c.products->end() ? -1 : it->second;
            if (skipCodes && skipCodes->count(c.code)) c.lastProduct = -1;  // read with its pending changes
            if (firstOfProduct) *firstOfProduct = c.groups.size();
        }
        if (c.lastProduct >= 0) {  // a code missing from 商品表 counts nowhere
            c.key.clear();
            for (int i = 0; i < k; ++i) appendStoredKey(c.key, sqlite3_column_value(st, i));
            if (eachRowAGroup) {
                c.lastGroup = c.add(c.lastProduct, 0);
            } else if (c.lastGroup < 0 || c.lastProduct != c.groups[size_t(c.lastGroup)].product || c.key != c.lastKey) {
                c.lastGroup = c.group(c.lastProduct);
                c.lastKey = c.key;
            }
            double* q = c.groups[size_t(c.lastGroup)].q;
            for (int i = 0; i < 8; ++i) q[i] += sqlite3_column_double(st, k + 1 + i);
        }
        if (limit > 0 && ++read >= limit) return false;
    }
    if (rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    return true;
}

void readKeptRows(sqlite3* h, const QString& sql, const QVariantMap& params, Collector& c, bool eachRowAGroup,
                  const std::unordered_set<std::string>* skipCodes) {
    sqlite3_stmt* st = prepareKeptRows(h, sql, params, c);
    const auto done = qScopeGuard([st] { sqlite3_finalize(st); });
    stepKeptRows(h, st, sql, c, eachRowAGroup, skipCodes, 0, nullptr);
}

// The groups from the kept figures: a read of one row per variant and warehouse.
void readKeptPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
                  const QVariantMap& params, Part& part) {
    KeptRead kr;
    beginKeptPart(h, g, otherKeys, productColumns, params, part, kr);
    readKeptRows(h, kr.keptSql, params, part.collector, kr.eachRowAGroup, kr.pending ? &kr.pendingCodes : nullptr);
    if (kr.pending) readKeptRows(h, kr.pendingSql, params, part.collector, kr.eachRowAGroup, nullptr);
}

}  // namespace

struct GroupedTable::Data {
    std::vector<QVariantList> products;
    // A piece of a GroupedReader's read: the product rows every piece shares.
    std::shared_ptr<const std::vector<QVariantList>> sharedProducts;
    const QVariantList& product(int i) const { return sharedProducts ? (*sharedProducts)[size_t(i)] : products[size_t(i)]; }
    std::string keys;
    std::vector<Group> groups;
    int keyCount = 0;  // the caller's keys, 商品编号 included
    int codeAt = -1;
    int productColumns = 0;
};

void registerFunctions(sqlite3* db) {
    if (!db) return;
    sqlite3_create_function_v2(db, "stock_collect", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, collectStep,
                               collectFinal, nullptr);
}

void setParallelFromProducts(int products) { parallelFromProducts = products; }
void setReaderHook(std::function<void(int, bool)> hook) { readerHook = std::move(hook); }

int GroupedTable::rowCount() const { return d_ ? int(d_->groups.size()) : 0; }

QVariant GroupedTable::value(int row, int column) const {
    const Group& grp = d_->groups.at(size_t(row));
    const int k = d_->keyCount;
    if (column < k) {
        if (column == d_->codeAt) return d_->product(grp.product).at(0);
        const std::string_view key(d_->keys.data() + grp.keyAt, grp.keyLength);
        size_t pos = 0;
        const int segment = column - (d_->codeAt >= 0 && column > d_->codeAt ? 1 : 0);
        for (int i = 0; i < segment; ++i) skipKey(key, pos);
        return readKey(key, pos);
    }
    column -= k;
    if (column < d_->productColumns) return d_->product(grp.product).at(column + 1);
    column -= d_->productColumns;
    if (column < 8) return DbValue::money(grp.q[column]);
    return stock(row);
}

double GroupedTable::stock(int row) const {
    const double* q = d_->groups.at(size_t(row)).q;
    return DbValue::money(q[0] + q[1] - q[2] + q[3] - q[4] + q[5] - q[6] + q[7]);
}

QVariantList GroupedTable::row(int r) const {
    QVariantList out;
    out.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) out << value(r, i);
    return out;
}

GroupedTable groupedTable(const Db& db, const Grouping& g, const QVariantMap& params) {
    sqlite3* h = db.sqliteHandle();
    if (!h) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), QString());
    auto data = std::make_shared<GroupedTable::Data>();
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    QStringList otherKeys = g.keys;
    otherKeys.removeAll(QStringLiteral("商品编号"));
    const QStringList productColumns = codeInKey ? g.productColumns : QStringList();
    data->keyCount = int(g.keys.size());
    data->codeAt = int(g.keys.indexOf(QStringLiteral("商品编号")));
    data->productColumns = int(productColumns.size());

    // A large shop is split by product code between readers on connections of their own. Every
    // statement reads one snapshot: the readers start theirs while this connection holds the write
    // lock, so no save falls between them. Inside the caller's transaction its own connection reads
    // alone, as only it sees what the caller has not committed.
    const bool own = sqlite3_get_autocommit(h) != 0;
    const bool kept = keptServes(g) && keptExists(h);
    std::vector<CodeRange> ranges;
    if (!kept && own && g.source.productParam.isEmpty() && !db.path().isEmpty() && std::thread::hardware_concurrency() > 1)
        ranges = splitCodes(h, std::min<int>(kMaxReaders, int(std::thread::hardware_concurrency())));
    if (ranges.size() > 1 && !lockBriefly(h)) ranges.clear();
    const auto beginAlone = [&] {
        if (own && !execOk(h, "BEGIN")) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("BEGIN"));
    };
    if (ranges.size() <= 1) beginAlone();
    bool inTransaction = own;
    const auto finish = qScopeGuard([&] {
        if (inTransaction) execOk(h, "COMMIT");  // nothing was written
    });

    std::vector<std::unique_ptr<Part>> parts;
    if (ranges.size() > 1) {
        const QByteArray path = db.path().toUtf8();
        const int n = int(ranges.size());
        std::latch started(n);
        std::vector<QString> errors(ranges.size());
        std::vector<char> begun(ranges.size(), 0);
        for (int i = 0; i < n; ++i) parts.push_back(std::make_unique<Part>());
        std::vector<std::thread> readers;
        for (int i = 0; i < n; ++i) {
            const auto reader = [&, i] {
                sqlite3* r = nullptr;
                bool counted = false;
                try {
                    if (readerHook) readerHook(i, false);
                    if (sqlite3_open_v2(path.constData(), &r, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                        throw DbError(QString::fromUtf8(sqlite3_errmsg(r)), QString::fromUtf8(path));
                    sqlite3_busy_timeout(r, 30000);
                    SqlFunctions::registerAll(r);
                    if (!execOk(r, "BEGIN") || !execOk(r, "SELECT count(*) FROM sqlite_master"))
                        throw DbError(QString::fromUtf8(sqlite3_errmsg(r)), QStringLiteral("BEGIN"));
                    begun[size_t(i)] = 1;
                    if (readerHook) readerHook(i, true);
                    started.count_down();
                    counted = true;
                    readPart(r, g, otherKeys, productColumns, params, &ranges[size_t(i)], *parts[size_t(i)]);
                } catch (const DbError& e) {
                    errors[size_t(i)] = e.engineText();
                }
                if (!counted) started.count_down();
                if (r) {
                    execOk(r, "ROLLBACK");
                    sqlite3_close(r);
                }
            };
            try {
                readers.emplace_back(reader);
            } catch (const std::system_error&) {  // no thread to be had: the ones not started count as failed
                for (int j = i; j < n; ++j) started.count_down();
                break;
            }
        }
        started.wait();
        inTransaction = false;
        execOk(h, "COMMIT");  // the readers hold the snapshot now; writers may go on
        for (std::thread& t : readers) t.join();
        if (std::find(begun.begin(), begun.end(), 0) != begun.end()) {
            // A reader could not start (no connection, no thread): this connection reads alone.
            parts.clear();
            beginAlone();
            inTransaction = own;
        } else {
            for (const QString& e : errors)
                if (!e.isEmpty()) throw DbError(e, QStringLiteral("stock_collect"));
        }
    }
    if (parts.empty()) {
        parts.push_back(std::make_unique<Part>());
        if (kept) readKeptPart(h, g, otherKeys, productColumns, params, *parts.front());
        else readPart(h, g, otherKeys, productColumns, params, nullptr, *parts.front());
    }

    // The readers' groups side by side: by product code they never share one; without the code
    // in the keys the same key is added up.
    BytesMap merged;
    if (parts.size() == 1) {  // one reader: its groups are the result as they stand
        Part& part = *parts.front();
        data->keys = std::move(part.collector.keys);
        data->groups = std::move(part.collector.groups);
        data->products = std::move(part.products.rows);
        parts.clear();
    }
    for (const std::unique_ptr<Part>& part : parts) {
        const Collector& c = part->collector;
        const int productOffset = int(data->products.size());
        for (const Group& grp : c.groups) {
            const std::string_view key(c.keys.data() + grp.keyAt, grp.keyLength);
            if (!codeInKey && parts.size() > 1) {
                const auto it = merged.find(key);
                if (it != merged.end()) {
                    for (int q = 0; q < 8; ++q) data->groups[size_t(it->second)].q[q] += grp.q[q];
                    continue;
                }
                merged.emplace(std::string(key), int(data->groups.size()));
            }
            Group moved = grp;
            moved.keyAt = data->keys.size();
            if (moved.product >= 0) moved.product += productOffset;
            data->keys.append(key);
            data->groups.push_back(moved);
        }
        for (QVariantList& row : part->products.rows) data->products.push_back(std::move(row));
    }

    GroupedTable out;
    out.columns = g.keys;
    out.columns << productColumns;
    for (const char* n : kSumNames) out.columns << QString::fromUtf8(n);
    out.columns << QStringLiteral("库存数");
    out.d_ = std::move(data);
    return out;
}

namespace {
QStringList tableColumns(const Grouping& g, const QStringList& productColumns) {
    QStringList out = g.keys;
    out << productColumns;
    for (const char* n : kSumNames) out << QString::fromUtf8(n);
    out << QStringLiteral("库存数");
    return out;
}
}  // namespace

struct GroupedReader::Impl {
    Grouping g;
    QVariantMap params;
    QStringList otherKeys, productColumns;
    const Db* db = nullptr;
    bool streamed = false;
    bool done = false;
    // The streamed read: a connection of its own, in one read transaction until the end.
    sqlite3* h = nullptr;
    Part part;
    KeptRead kr;
    std::shared_ptr<const std::vector<QVariantList>> products;
    sqlite3_stmt* st = nullptr;
    bool pendingPhase = false;
    bool begun = false;
    bool quick = false;      // the first piece may come before every product is read
    qint64 skipRows = 0;     // kept rows the first piece took
    size_t handedOut = 0;     // groups returned so far
    size_t firstOfProduct = 0;

    ~Impl() { close(); }
    void close() {
        if (st) sqlite3_finalize(st);
        st = nullptr;
        if (h) {
            execOk(h, "ROLLBACK");  // nothing was written
            sqlite3_close(h);
        }
        h = nullptr;
    }
    GroupedTable piece(size_t to) {
        GroupedTable out = makePiece(part.collector, products, handedOut, to);
        handedOut = to;
        return out;
    }
    GroupedTable makePiece(const Collector& c, std::shared_ptr<const std::vector<QVariantList>> rows, size_t from, size_t to) const {
        auto data = std::make_shared<GroupedTable::Data>();
        data->keyCount = int(g.keys.size());
        data->codeAt = int(g.keys.indexOf(QStringLiteral("商品编号")));
        data->productColumns = int(productColumns.size());
        data->sharedProducts = std::move(rows);
        data->groups.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            Group grp = c.groups[i];
            grp.keyAt = data->keys.size();
            data->keys.append(c.keys, c.groups[i].keyAt, grp.keyLength);
            data->groups.push_back(grp);
        }
        GroupedTable out;
        out.columns = tableColumns(g, productColumns);
        out.d_ = std::move(data);
        return out;
    }
    // The full read: every product, the kept rows from the start, those the first piece took skipped.
    void begin() {
        begun = true;
        beginKeptPart(h, g, otherKeys, productColumns, params, part, kr);
        products = std::make_shared<const std::vector<QVariantList>>(std::move(part.products.rows));
        st = prepareKeptRows(h, kr.keptSql, params, part.collector);
        for (qint64 i = 0; i < skipRows; ++i)
            if (sqlite3_step(st) != SQLITE_ROW) break;
    }
    // The first rows without reading every product first: the products of these rows are looked
    // up one by one. Only where each kept row is a group of its own (nothing of them comes later).
    // None when the first rows are all there is: the full read takes them as they stand.
    std::optional<GroupedTable> quickPiece(int rows);
};

std::optional<GroupedTable> GroupedReader::Impl::quickPiece(int rows) {
    quick = false;
    Part qp;
    KeptRead qk;
    // The same statements as the full read, on no products yet.
    beginKeptPart(h, g, otherKeys, productColumns, params, qp, qk, /*withProducts=*/false);
    Collector& c = qp.collector;
    sqlite3_stmt* kept = prepareKeptRows(h, qk.keptSql, params, c);
    const auto done = qScopeGuard([&] { sqlite3_finalize(kept); });
    // The codes of the first rows, then their products, each the first row of its code as the
    // full read takes it (ORDER BY ID, the code's value and type as the kept row holds it).
    const QByteArray lookupSql = QStringLiteral("SELECT 商品编号%1 FROM 商品表 WHERE 商品编号 = ?1 COLLATE NOCASE ORDER BY ID")
                                     .arg(productColumns.isEmpty() ? QString() : QStringLiteral(", ") + productColumns.join(QStringLiteral(", ")))
                                     .toUtf8();
    sqlite3_stmt* lookup = nullptr;
    if (sqlite3_prepare_v2(h, lookupSql.constData(), int(lookupSql.size()), &lookup, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromUtf8(lookupSql));
    const auto lookupDone = qScopeGuard([&] { sqlite3_finalize(lookup); });
    auto found = std::make_shared<std::vector<QVariantList>>();
    std::string code, candidate;
    const int codeColumn = c.keyCount;
    int n = 0, rc = SQLITE_ROW;
    while (n < rows && (rc = sqlite3_step(kept)) == SQLITE_ROW) {
        ++n;
        sqlite3_value* v = sqlite3_column_value(kept, codeColumn);
        if (sqlite3_value_type(v) == SQLITE_NULL) continue;
        code.clear();
        appendCodeKey(code, v);
        if (qp.products.index.count(code)) continue;
        sqlite3_reset(lookup);
        sqlite3_bind_value(lookup, 1, v);
        int row = -1;
        while (sqlite3_step(lookup) == SQLITE_ROW) {
            candidate.clear();
            appendCodeKey(candidate, sqlite3_column_value(lookup, 0));
            if (candidate != code) continue;
            QVariantList values;
            for (int i = 0; i < 1 + int(productColumns.size()); ++i) values << columnValue(lookup, i);
            row = int(found->size());
            found->push_back(std::move(values));
            break;
        }
        qp.products.index.emplace(code, row);  // -1: no such product, its rows count nowhere
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), qk.keptSql);
    if (rc == SQLITE_DONE || (n == rows && sqlite3_step(kept) != SQLITE_ROW)) return std::nullopt;
    // Codes with no product must not be found by the collector.
    for (auto it = qp.products.index.begin(); it != qp.products.index.end();)
        it = it->second < 0 ? qp.products.index.erase(it) : std::next(it);
    sqlite3_reset(kept);
    stepKeptRows(h, kept, qk.keptSql, c, qk.eachRowAGroup, qk.pending ? &qk.pendingCodes : nullptr, n, nullptr);
    skipRows = n;
    return makePiece(c, std::move(found), 0, c.groups.size());
}

GroupedReader::GroupedReader(const Db& db, const Grouping& g, const QVariantMap& params) : d_(std::make_unique<Impl>()) {
    d_->g = g;
    d_->params = params;
    d_->db = &db;
    sqlite3* main = db.sqliteHandle();
    if (!main) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), QString());
    d_->otherKeys = g.keys;
    d_->otherKeys.removeAll(QStringLiteral("商品编号"));
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    d_->productColumns = codeInKey ? g.productColumns : QStringList();
    d_->streamed = codeInKey && keptServes(g) && g.source.productParam.isEmpty() && !db.path().isEmpty() &&
                   sqlite3_get_autocommit(main) != 0 && keptExists(main);
    if (!d_->streamed) return;
    const QByteArray path = db.path().toUtf8();
    if (sqlite3_open_v2(path.constData(), &d_->h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // No second connection to be had: the caller's reads it whole.
        if (d_->h) sqlite3_close(d_->h);
        d_->h = nullptr;
        d_->streamed = false;
        return;
    }
    sqlite3_busy_timeout(d_->h, 30000);
    SqlFunctions::registerAll(d_->h);
    if (!execOk(d_->h, "BEGIN")) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(d_->h));
        d_->close();
        throw DbError(err, QStringLiteral("BEGIN"));
    }
    bool eachRowAGroup = d_->otherKeys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
    d_->quick = eachRowAGroup;
}

GroupedReader::~GroupedReader() = default;

bool GroupedReader::atEnd() const { return d_->done; }

GroupedTable GroupedReader::next(int rows) {
    Impl& d = *d_;
    if (d.done) return d.piece(d.handedOut);
    if (!d.streamed) {
        d.done = true;
        return groupedTable(*d.db, d.g, d.params);
    }
    if (!d.begun) {
        if (d.quick && rows > 0)
            if (std::optional<GroupedTable> first = d.quickPiece(rows)) return std::move(*first);
        d.begin();
    }
    Collector& c = d.part.collector;
    if (!d.pendingPhase) {
        const bool end = stepKeptRows(d.h, d.st, d.kr.keptSql, c, d.kr.eachRowAGroup, d.kr.pending ? &d.kr.pendingCodes : nullptr,
                                      std::max(rows, 0), &d.firstOfProduct);
        // A row is a group of its own, or the groups of the product read last may still grow.
        if (!end) return d.piece(d.kr.eachRowAGroup ? c.groups.size() : std::max(d.handedOut, d.firstOfProduct));
        sqlite3_finalize(d.st);
        d.st = nullptr;
        d.pendingPhase = true;
        // The kept rows are all in: every group made so far is complete (those of products with
        // pending changes come next, each a group of its own).
        if (!d.kr.pending) {
            d.done = true;
            d.close();
            return d.piece(c.groups.size());
        }
    }
    // The products with pending changes, in one go: few, and their rows come in no code order.
    readKeptRows(d.h, d.kr.pendingSql, d.params, c, d.kr.eachRowAGroup, nullptr);
    d.done = true;
    d.close();
    return d.piece(c.groups.size());
}

QList<QVariantMap> groupedRows(const Db& db, const Grouping& g, const QVariantMap& params) {
    const GroupedTable t = groupedTable(db, g, params);
    QList<QVariantMap> out;
    out.reserve(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        QVariantMap m;
        for (int i = 0; i < t.columns.size(); ++i) m.insert(t.columns[i], t.value(r, i));
        out << m;
    }
    return out;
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
    return QStringLiteral("SELECT coalesce((SELECT sum(%1) FROM %2 WHERE 商品编号 = CAST(:code AS TEXT)),0) "
                          "+ coalesce((SELECT sum(%1) FROM %3 WHERE 商品编号 = CAST(:code AS TEXT)),0) "
                          "WHERE EXISTS (SELECT 1 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE)")
        .arg(keptFormula(), QString::fromUtf8(kKeptTable), QString::fromUtf8(kPendingTable));
}

double loadkucun_number(const Db& db, const QString& code) {
    try {
        return DbValue::money(db.scalar(oneProductSql(), {{"code", code}}).toDouble());
    } catch (const DbError&) {
    }
    // A file the upgrade has not reached yet has no kept figures: the lines answer.
    try {
        return DbValue::money(db.scalar(oneProductUnionSql(), {{"code", code}}).toDouble());
    } catch (const DbError&) {
        return 0.0;
    }
}

// ---- The kept figures ----

namespace {

// A line table and the union rows each of its lines makes (a transfer line makes two).
struct LineTable {
    QString table;
    std::vector<const Source*> sources;
};

std::vector<LineTable> lineTables() {
    std::vector<LineTable> out;
    for (const Source& s : kSources) {
        const QString t = QString::fromUtf8(s.table);
        if (out.empty() || out.back().table != t) out.push_back({t, {}});
        out.back().sources.push_back(&s);
    }
    return out;
}

// Whether the row `row` (NEW or OLD) makes a union row of source s.
QString counts(const Source& s, const QString& row) {
    return s.condition ? row + QLatin1Char('.') + QString::fromUtf8(s.condition) : QStringLiteral("1");
}

// A key value as the kept tables store it (keyColumn reads it back): null becomes the empty blob,
// as a key of the table's primary key cannot be null, and a blob goes behind a zero byte, so that
// null, '', ' ' and X'' stay four values. column: the line column it comes from, for the blank
// variant parts counted as one.
QString keyValue(const QString& expr, const QString& column) {
    const QString blank = isBlankPart(column) ? QStringLiteral("%1 IS NULL OR %1 IN ('',' ') THEN ''").arg(expr)
                                              : QStringLiteral("%1 IS NULL THEN X''").arg(expr);
    return QStringLiteral("CASE WHEN %1 WHEN typeof(%2)='blob' THEN CAST(X'00'||%2 AS BLOB) ELSE %2 END").arg(blank, expr);
}

QString sumColumn(const Source& s) { return QString::fromUtf8(kSumNames[columnIndex(s)]); }

// One statement per union row: the change is appended to the pending table, at its end, so a save
// writes the last pages only. sign: "" for a row that comes, "-" for one that goes.
QString changeStatement(const Source& s, const QString& row, const QString& sign) {
    QStringList values;
    for (const char* k : kVariantKeys) values << keyValue(row + QLatin1Char('.') + QString::fromUtf8(k), QString::fromUtf8(k));
    values << keyValue(row + QLatin1Char('.') + QString::fromUtf8(s.warehouse), QString());
    return QStringLiteral("INSERT INTO 当前库存变动(商品编号,颜色,尺码,条码,批次,仓库,%1,行数) "
                          "SELECT %2,%6coalesce(%3.%4,0),%6 1 WHERE %5; ")
        .arg(sumColumn(s), values.join(QLatin1Char(',')), row, QString::fromUtf8(s.quantity), counts(s, row), sign);
}
QString addStatements(const Source& s, const QString& row) { return changeStatement(s, row, QString()); }
QString takeStatements(const Source& s, const QString& row) { return changeStatement(s, row, QStringLiteral("-")); }

// INSERT OR REPLACE and UPDATE OR REPLACE remove the row they push out without its delete trigger
// on a connection with recursive_triggers off (sqlite3's default). So before a row takes the
// number of a standing one, that row's take-out is put aside (当前库存替换); the delete trigger
// clears it where it fires itself, and the insert or update that went through moves what is
// left into the pending changes. An insert that is ignored or fails leaves nothing behind that
// counts: a later row of that number sets it aside anew, and its delete clears it.
constexpr const char* kReplacedTable = "当前库存替换";

QString replacedTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    return QStringLiteral("CREATE TABLE 当前库存替换 (表 TEXT, 行号 INTEGER, 商品编号, 颜色, 尺码, 条码, 批次, 仓库, %1, "
                          "行数 INTEGER DEFAULT 0)")
        .arg(sums.join(QStringLiteral(", ")));
}

QString clearSetAside(const QString& table, const QString& number) {
    return QStringLiteral("DELETE FROM 当前库存替换 WHERE 表='%1' AND 行号=%2; ").arg(table, number);
}

// The standing row numbered NEW.编号, put aside as the pending change its removal makes.
QString setAsideStatements(const QString& table, const std::vector<const Source*>& sources) {
    QString sql = clearSetAside(table, QStringLiteral("NEW.编号"));
    for (const Source* s : sources) {
        QStringList values;
        for (const char* k : kVariantKeys) values << keyValue(QString::fromUtf8(k), QString::fromUtf8(k));
        values << keyValue(QString::fromUtf8(s->warehouse), QString());
        sql += QStringLiteral("INSERT INTO 当前库存替换(表,行号,商品编号,颜色,尺码,条码,批次,仓库,%1,行数) "
                              "SELECT '%2',编号,%3,-coalesce(%4,0),-1 FROM \"%2\" WHERE 编号=NEW.编号%5; ")
                   .arg(sumColumn(*s), table, values.join(QLatin1Char(',')), QString::fromUtf8(s->quantity),
                        s->condition ? QStringLiteral(" AND ") + QString::fromUtf8(s->condition) : QString());
    }
    return sql;
}

// What was put aside for the row numbered NEW.编号, now that it stands, into the pending changes.
QString moveSetAsideStatements(const QString& table) {
    const QString cols = QStringLiteral("商品编号,颜色,尺码,条码,批次,仓库,") + sumList() + QStringLiteral(",行数");
    return QStringLiteral("INSERT INTO 当前库存变动(%1) SELECT %1 FROM 当前库存替换 WHERE 表='%2' AND 行号=NEW.编号; ")
               .arg(cols, table) +
           clearSetAside(table, QStringLiteral("NEW.编号"));
}

// Folds the pending rows (those up to :top where bounded) into the kept rows: their sums added per
// key, a key whose 行数 comes to 0 gone, the rows folded deleted. The first pending row of a new
// key gives the spelling of its code.
QStringList foldStatements(bool bounded) {
    const QString keys = QString::fromUtf8(kKeyList);
    const QString upTo = bounded ? QStringLiteral(" WHERE ID <= :top") : QString();
    QStringList sums, add;
    for (const char* n : kSumNames) {
        const QString c = QString::fromUtf8(n);
        sums << QStringLiteral("sum(%1) AS %1").arg(c);
        add << QStringLiteral("%1=%1+excluded.%1").arg(c);
    }
    // "WHERE true" tells the parser the ON CONFLICT belongs to the INSERT. The keys are never null;
    // a row someone wrote with one is left out (OR IGNORE) rather than stop every later save, and
    // the check finds and mends what it missed.
    return {QStringLiteral("INSERT OR IGNORE INTO 当前库存表(%1,%2,行数) SELECT %1,%2,行数 FROM "
                           "(SELECT %1,%3,sum(行数) AS 行数,min(ID) FROM 当前库存变动%4 GROUP BY %1) WHERE true "
                           "ON CONFLICT DO UPDATE SET %5,行数=行数+excluded.行数")
                .arg(keys, sumList(), sums.join(QLatin1Char(',')), upTo, add.join(QLatin1Char(','))),
            QStringLiteral("DELETE FROM 当前库存表 WHERE 行数<=0 AND (%1) IN (SELECT %1 FROM 当前库存变动%2)").arg(keys, upTo),
            QStringLiteral("DELETE FROM 当前库存变动%1").arg(upTo)};
}

// The last rowid of the next batch of pending rows, at most top; null when none waits up to top.
QVariant batchEnd(const Db& db, const QVariant& top) {
    const QVariant first = db.scalar(QStringLiteral("SELECT min(ID) FROM 当前库存变动"));
    if (first.isNull() || top.isNull() || first.toLongLong() > top.toLongLong()) return {};
    const QVariant end = db.scalar(QStringLiteral("SELECT ID FROM 当前库存变动 WHERE ID <= :top ORDER BY ID LIMIT 1 OFFSET :n"),
                                   {{"top", top}, {"n", kFoldBatch - 1}});
    return end.isNull() ? top : end;
}

// Folds inside the caller's write transaction; top bounds the pending rows taken (null: all).
void fold(const Db& db, const QVariant& top) {
    const bool bounded = !top.isNull();
    const QStringList statements = foldStatements(bounded);
    const Params params = bounded ? Params{{"top", top}} : Params{};
    for (const QString& sql : statements) db.exec(sql, params);
}

// Every column of the table that changes where or whether its lines count.
QStringList watchedColumns(const LineTable& t) {
    QStringList cols;
    for (const char* k : kVariantKeys) cols << QString::fromUtf8(k);
    for (const Source* s : t.sources) {
        for (const QString& c : {QString::fromUtf8(s->warehouse), QString::fromUtf8(s->quantity),
                                s->condition ? QString::fromUtf8(s->condition).section(QLatin1Char(' '), 0, 0) : QString()})
            if (!c.isEmpty() && !cols.contains(c)) cols << c;
    }
    return cols;
}

struct Trigger {
    QString name, sql;
};

std::vector<Trigger> triggers() {
    std::vector<Trigger> out;
    for (const LineTable& t : lineTables()) {
        QString onInsert, onDelete, onUpdate;
        for (const Source* s : t.sources) {
            onInsert += addStatements(*s, QStringLiteral("NEW"));
            onDelete += takeStatements(*s, QStringLiteral("OLD"));
        }
        // The new row first: a line that stays in its group never empties it on the way.
        for (const Source* s : t.sources) onUpdate += addStatements(*s, QStringLiteral("NEW"));
        for (const Source* s : t.sources) onUpdate += takeStatements(*s, QStringLiteral("OLD"));
        const auto make = [&](const QString& what, const QString& event, const QString& body) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" FOR EACH ROW BEGIN %4END")
                                      .arg(name, event, t.table, body)});
        };
        const QString exists = QStringLiteral(" WHEN EXISTS (SELECT 1 FROM \"%1\" WHERE 编号=NEW.编号)").arg(t.table);
        const QString setAside = QStringLiteral(" WHEN EXISTS (SELECT 1 FROM 当前库存替换 WHERE 表='%1' AND 行号=NEW.编号)").arg(t.table);
        onDelete += clearSetAside(t.table, QStringLiteral("OLD.编号"));
        make(QStringLiteral("新增"), QStringLiteral("INSERT"), onInsert);
        make(QStringLiteral("删除"), QStringLiteral("DELETE"), onDelete);
        make(QStringLiteral("修改"), QStringLiteral("UPDATE OF ") + watchedColumns(t).join(QLatin1Char(',')), onUpdate);
        // The row a replacing insert or update pushes out.
        const auto before = [&](const QString& what, const QString& event, const QString& when) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\" FOR EACH ROW%4 BEGIN %5END")
                                      .arg(name, event, t.table, when, setAsideStatements(t.table, t.sources))});
        };
        const auto after = [&](const QString& what, const QString& event, const QString& body) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" FOR EACH ROW%4 BEGIN %5END")
                                      .arg(name, event, t.table, setAside, body)});
        };
        before(QStringLiteral("替换新增"), QStringLiteral("INSERT"), exists);
        before(QStringLiteral("替换修改"), QStringLiteral("UPDATE OF 编号"), exists + QStringLiteral(" AND NEW.编号 IS NOT OLD.编号"));
        after(QStringLiteral("替换新增后"), QStringLiteral("INSERT"), moveSetAsideStatements(t.table));
        after(QStringLiteral("替换修改后"), QStringLiteral("UPDATE OF 编号"), moveSetAsideStatements(t.table));
    }
    return out;
}

QString keptTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    // The keys have no type: they hold what the lines hold, as the lines' GROUP BY tells them
    // apart, except the letter case of a code, which tells no product apart. Rows are stored in
    // key order, so a line finds its row in one search.
    return QStringLiteral("CREATE TABLE 当前库存表 (商品编号 NOT NULL COLLATE NOCASE, 颜色 NOT NULL, 尺码 NOT NULL, "
                          "条码 NOT NULL, 批次 NOT NULL, 仓库 NOT NULL, %1, 行数 INTEGER DEFAULT 0, "
                          "PRIMARY KEY (商品编号,颜色,尺码,条码,批次,仓库)) WITHOUT ROWID")
        .arg(sums.join(QStringLiteral(", ")));
}

// The pending changes: the same keys and sums, appended in rowid order with no other index, so
// the rows a save adds land on the table's last pages.
QString pendingTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    // No constraint that could fail (the triggers never write a null key): a line's statement
    // that may fail half-way copies every page it touches into a statement journal first, which
    // cost a save more than the pending row itself.
    return QStringLiteral("CREATE TABLE 当前库存变动 (ID INTEGER PRIMARY KEY, 商品编号 COLLATE NOCASE, 颜色, 尺码, 条码, 批次, 仓库, "
                          "%1, 行数 INTEGER DEFAULT 0)")
        .arg(sums.join(QStringLiteral(", ")));
}

constexpr const char* kPendingIndex = "ix_当前库存变动_商品编号";
QString pendingIndexSql() { return QStringLiteral("CREATE INDEX %1 ON 当前库存变动(商品编号)").arg(QString::fromUtf8(kPendingIndex)); }
QString indexSql(const Db& db) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=:n"), {{"n", QString::fromUtf8(kPendingIndex)}})
        .toString();
}

QString tableSql(const Db& db, const char* table) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:n"), {{"n", QString::fromUtf8(table)}})
        .toString();
}

// Whether the kept table stands as this program makes it (an older one told codes apart by
// letter case).
bool keptTableCurrent(const Db& db) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:n"),
                     {{"n", QString::fromUtf8(kKeptTable)}})
               .toString() == keptTableSql();
}

// Creates the table where missing (or made again where it is of another layout) and every
// trigger whose text is missing or other; tells whether the table was made and whether a trigger
// was.
void ensureKeptParts(const Db& db, bool* createdTable, bool* madeTrigger) {
    *createdTable = !keptTableCurrent(db);
    if (*createdTable) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存表"));
        db.exec(keptTableSql());
    }
    // A file from before the pending changes gets the table; one of another layout is made again,
    // and what it held is lost, so the kept rows are filled again too.
    const QString pending = tableSql(db, kPendingTable);
    if (pending != pendingTableSql()) {
        if (!pending.isEmpty()) *createdTable = true;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存变动"));
        db.exec(pendingTableSql());
    }
    *madeTrigger = false;
    QHash<QString, QString> have;
    for (const Row& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'")))
        have.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString());
    // A trigger on the pending changes slowed every save down (a line's statement with a trigger
    // that can fail keeps a statement journal); the save's commit folds instead (foldWhenMany).
    if (have.contains(QStringLiteral("库存_当前库存变动_合并"))) db.exec(QStringLiteral("DROP TRIGGER \"库存_当前库存变动_合并\""));
    for (const Trigger& t : triggers()) {
        if (have.value(t.name) == t.sql) continue;
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(t.name));
        db.exec(t.sql);
        *madeTrigger = true;
    }
    if (tableSql(db, kReplacedTable) != replacedTableSql()) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存替换"));
        db.exec(replacedTableSql());
    }
    // One product's pending rows are found by code, not by a scan of all of them.
    if (indexSql(db) != pendingIndexSql()) {
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromUtf8(kPendingIndex)));
        db.exec(pendingIndexSql());
    }
    // A packed copy of the kept rows an earlier version kept beside them: the kept table alone
    // reads the whole shop fast enough.
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("快照_当前库存表_")))
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(it.key()));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存快照"));
}

// The union's sums per variant and warehouse, codes missing from 商品表 included, as the kept
// table holds them.
struct Tally {
    double q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    qint64 rows = 0;
    std::string code;  // a text code as first met (the key holds it folded)
};

// The key of a kept or union row: its code folded, the other keys as they are.
void appendRowKey(std::string& key, sqlite3_stmt* st) {
    appendCodeKey(key, sqlite3_column_value(st, 0));
    for (int i = 1; i < 6; ++i) appendKey(key, sqlite3_column_value(st, i));
}

void noteSpelling(Tally& t, sqlite3_stmt* st) {
    if (t.code.empty() && sqlite3_column_type(st, 0) == SQLITE_TEXT)
        t.code.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
}
using TallyMap = std::unordered_map<std::string, Tally, BytesHash, BytesEq>;

void stepAll(sqlite3* h, const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    const QString err = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(err, sql);
}

// One pass over each line table's covering index, in variant order.
TallyMap tallyLines(sqlite3* h) {
    TallyMap m;
    std::string key, lastKey;
    Tally* last = nullptr;
    for (const Source& s : kSources) {
        const int col = columnIndex(s);
        QString sql = QStringLiteral("SELECT 商品编号, %1, %2, %3, %4, %5, %6 FROM %7")
                          .arg(partValue(QStringLiteral("颜色")), partValue(QStringLiteral("尺码")), partValue(QStringLiteral("条码")),
                               partValue(QStringLiteral("批次")), QString::fromUtf8(s.warehouse), QString::fromUtf8(s.quantity),
                               QString::fromUtf8(s.table));
        if (s.condition) sql += QStringLiteral(" WHERE ") + QString::fromUtf8(s.condition);
        last = nullptr;
        stepAll(h, sql, [&](sqlite3_stmt* st) {
            key.clear();
            appendRowKey(key, st);
            if (!last || key != lastKey) {
                last = &m[key];
                lastKey = key;
                noteSpelling(*last, st);
            }
            ++last->rows;
            if (sqlite3_column_type(st, 6) != SQLITE_NULL) last->q[col] += sqlite3_column_double(st, 6);
        });
    }
    return m;
}

// Sums added in another order differ in the last bits only.
bool same(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

TallyMap readKept(sqlite3* h, bool withPending = true) {
    TallyMap m;
    std::string key;
    QStringList keys;
    for (const QString& k : QString::fromUtf8(kKeyList).split(QLatin1Char(','))) keys << keyColumn(k);
    const QString select = QStringLiteral("SELECT %1, %2, 行数 FROM ").arg(keys.join(QStringLiteral(", ")), sumList());
    stepAll(h, select + QStringLiteral("当前库存表"),
            [&](sqlite3_stmt* st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);  // a second row of one key (never made by the triggers) adds up
                for (int i = 0; i < 8; ++i) t.q[i] += sqlite3_column_double(st, 6 + i);
                t.rows += sqlite3_column_int64(st, 14);
            });
    if (!withPending) return m;
    // The pending changes add to their key; a key they bring to 0 rows and 0 stock is gone.
    stepAll(h, select + QStringLiteral("当前库存变动 ORDER BY ID"),
            [&](sqlite3_stmt* st) {
                key.clear();
                appendRowKey(key, st);
                Tally& t = m[key];
                noteSpelling(t, st);
                for (int i = 0; i < 8; ++i) t.q[i] += sqlite3_column_double(st, 6 + i);
                t.rows += sqlite3_column_int64(st, 14);
            });
    for (auto it = m.begin(); it != m.end();) {
        bool empty = it->second.rows == 0;
        for (int i = 0; i < 8 && empty; ++i) empty = same(it->second.q[i], 0);
        it = empty ? m.erase(it) : std::next(it);
    }
    return m;
}


bool same(const Tally& a, const Tally& b) {
    if (a.rows != b.rows) return false;
    for (int i = 0; i < 8; ++i)
        if (!same(a.q[i], b.q[i])) return false;
    return true;
}

void bindKey(sqlite3_stmt* st, int first, std::string_view key) {
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const char tag = key[pos++];
        const int idx = first + i;
        if (tag == 'n') {
            sqlite3_bind_zeroblob(st, idx, 0);  // null and blobs as the kept table stores them (keyColumn)
        } else if (tag == 'i' || tag == 'd') {
            if (tag == 'i') {
                qint64 v;
                std::memcpy(&v, key.data() + pos, sizeof v);
                sqlite3_bind_int64(st, idx, v);
            } else {
                double v;
                std::memcpy(&v, key.data() + pos, sizeof v);
                sqlite3_bind_double(st, idx, v);
            }
            pos += 8;
        } else {
            quint32 len;
            std::memcpy(&len, key.data() + pos, sizeof len);
            pos += sizeof len;
            if (tag == 't') {
                sqlite3_bind_text(st, idx, key.data() + pos, int(len), SQLITE_TRANSIENT);
            } else {
                std::string blob(1, '\0');
                blob.append(key.data() + pos, len);
                sqlite3_bind_blob(st, idx, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
            }
            pos += len;
        }
    }
}

QString describeKey(std::string_view key, const std::string& code) {
    QStringList parts;
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        const QVariant v = readKey(key, pos);
        if (i == 0 && !code.empty()) parts << QString::fromStdString(code);
        else parts << (v.isNull() ? QStringLiteral("(空)") : v.toString());
    }
    return parts.join(QLatin1Char('/'));
}

double stockOf(const Tally& t) { return t.q[0] + t.q[1] - t.q[2] + t.q[3] - t.q[4] + t.q[5] - t.q[6] + t.q[7]; }

void writeKept(const Db& db, const TallyMap& lines) {
    sqlite3* h = db.sqliteHandle();
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    db.exec(QStringLiteral("DELETE FROM 当前库存变动"));
    const char* sql =
        "INSERT INTO 当前库存表(商品编号,颜色,尺码,条码,批次,仓库,期初数量,进货数量,销售数量,盘点数量差,调出数量,调入数量,"
        "拆开数量,生成数量,行数) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromUtf8(sql));
    const auto done = qScopeGuard([&] { sqlite3_finalize(st); });
    for (const auto& [key, t] : lines) {
        sqlite3_reset(st);
        bindKey(st, 1, key);
        if (!t.code.empty()) sqlite3_bind_text(st, 1, t.code.data(), int(t.code.size()), SQLITE_STATIC);  // as the lines spell it
        for (int i = 0; i < 8; ++i) sqlite3_bind_double(st, 7 + i, t.q[i]);
        sqlite3_bind_int64(st, 15, t.rows);
        if (sqlite3_step(st) != SQLITE_DONE) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::fromUtf8(sql));
    }
}

}  // namespace

QString keptTable() { return QString::fromUtf8(kKeptTable); }
QString pendingTable() { return QString::fromUtf8(kPendingTable); }

QString currentStockOf(const QString& codeExpr, const QString& warehouseParam) {
    const auto of = [&](const char* table) {
        QString sql = QStringLiteral("(SELECT coalesce(sum(%1),0) FROM %2 WHERE 商品编号 = %3")
                          .arg(keptFormula(), QString::fromUtf8(table), codeExpr);
        if (!warehouseParam.isEmpty()) sql += QStringLiteral(" AND 仓库 = CAST(%1 AS TEXT)").arg(warehouseParam);
        return sql + QLatin1Char(')');
    };
    return QStringLiteral("(%1+%2)").arg(of(kKeptTable), of(kPendingTable));
}

void ensureKept(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    bool created = false, madeTrigger = false;
    ensureKeptParts(db, &created, &madeTrigger);
    // A trigger made again: lines may have changed without it, or the kept keys were written
    // another way by an earlier version. Either way the kept figures are filled again.
    if (created || madeTrigger) writeKept(db, tallyLines(db.sqliteHandle()));
    t.commit();
    foldPending(db);
}

bool foldPendingWhenIdle(const Db& db) {
    sqlite3* h = db.sqliteHandle();
    if (!h || sqlite3_get_autocommit(h) == 0) return false;  // never inside someone's transaction
    const int wait = db.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
    sqlite3_busy_timeout(h, 200);
    const auto restore = qScopeGuard([&] { sqlite3_busy_timeout(h, wait); });
    try {
        // The fold writes its kept rows' pages to the log; copied into the file now, while idle,
        // and not by the next save's commit.
        if (foldPending(db) > 0) db.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

namespace {
// Run by every document's commit (Db::Transaction), inside it: where no timer folds, the pending
// changes are folded once many wait, so the table never grows without end: one batch, the oldest,
// per save, so the save holds the lock little longer. Rows go from the front, so the first and the
// last rowid count them. A file the upgrade has not reached (no pending table) has nothing to fold.
void foldWhenMany(const Db& db) {
    sqlite3* h = db.sqliteHandle();
    // A transaction that only read (the check's, a report's) stays one that writes nothing.
    if (!h || sqlite3_txn_state(h, nullptr) != SQLITE_TXN_WRITE) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_int64 waiting = 0;
    if (sqlite3_prepare_v2(h, "SELECT max(ID)-min(ID)+1 FROM 当前库存变动", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        waiting = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (waiting < kFoldInSaveFrom) return;
    fold(db, batchEnd(db, db.scalar(QStringLiteral("SELECT max(ID) FROM 当前库存变动"))));
}
const bool kFoldOnCommit = (Db::setBeforeCommit(&foldWhenMany), true);
}  // namespace

int foldPending(const Db& db) {
    // Cheap when nothing waits: the last row of the rowid tree, no lock taken.
    const QVariant top = db.scalar(QStringLiteral("SELECT max(ID) FROM 当前库存变动"));
    if (top.isNull()) return 0;
    // Rows appended after this read stay for the next fold. Each batch is a transaction of its
    // own: a save waits for one batch at most, not for everything that piled up.
    int rows = 0;
    for (;;) {
        Db::Transaction t(db, Db::Transaction::Immediate);
        const QVariant end = batchEnd(db, top);
        if (end.isNull()) break;
        rows += db.scalar(QStringLiteral("SELECT count(*) FROM 当前库存变动 WHERE ID <= :top"), {{"top", end}}).toInt();
        fold(db, end);
        t.commit();
        if (end.toLongLong() >= top.toLongLong()) break;
    }
    return rows;
}

void rebuildKept(const Db& db) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    writeKept(db, tallyLines(db.sqliteHandle()));
    t.commit();
}

namespace {
// Whether the table and every trigger stand as this program makes them.
bool keptInPlace(const Db& db) {
    if (!keptTableCurrent(db) || tableSql(db, kPendingTable) != pendingTableSql() ||
        tableSql(db, kReplacedTable) != replacedTableSql() || indexSql(db) != pendingIndexSql() ||
        !tableSql(db, "当前库存快照").isEmpty())
        return false;
    QHash<QString, QString> have;
    for (const Row& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'")))
        have.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString());
    for (const Trigger& t : triggers())
        if (have.value(t.name) != t.sql) return false;
    return true;
}

// Counts the rows whose kept figures differ from the lines' and describes the first few.
void compare(const TallyMap& lines, const TallyMap& kept, CheckResult& r) {
    r.differences = 0;
    r.examples.clear();
    const auto note = [&](const std::string& key, const Tally* k, const Tally* l) {
        ++r.differences;
        if (r.examples.size() >= 5) return;
        r.examples << QStringLiteral("%1：记录%2，单据%3")
                          .arg(describeKey(key, (l ? l : k)->code), k ? QString::number(DbValue::money(stockOf(*k))) : QStringLiteral("无"),
                               l ? QString::number(DbValue::money(stockOf(*l))) : QStringLiteral("无"));
    };
    for (const auto& [key, l] : lines) {
        const auto it = kept.find(std::string_view(key));
        if (it == kept.end()) note(key, nullptr, &l);
        else if (!same(it->second, l)) note(key, &it->second, &l);
    }
    for (const auto& [key, k] : kept)
        if (lines.find(std::string_view(key)) == lines.end()) note(key, &k, nullptr);
}
}  // namespace

CheckResult checkKept(const Db& db, const QString& user) {
    CheckResult r;
    sqlite3* h = db.sqliteHandle();
    bool clean = false;
    {
        // The usual case, all in order, is read from one snapshot while the cash desk goes on saving.
        Db::Transaction read(db, Db::Transaction::Deferred);
        if (keptInPlace(db)) {
            compare(tallyLines(h), readKept(h), r);
            clean = r.differences == 0;
        }
        read.commit();
    }
    if (!clean) {
        // Again under the write lock, so nothing is saved between the reading and the rebuilding.
        Db::Transaction t(db, Db::Transaction::Immediate);
        bool created = false;
        ensureKeptParts(db, &created, &r.repairedTriggers);
        const TallyMap lines = tallyLines(h);
        compare(lines, readKept(h), r);
        // A table made just now was empty: that is no finding.
        if (created) r.differences = 0, r.examples.clear();
        if (r.differences > 0 || created) {
            writeKept(db, lines);
            r.rebuilt = true;
        }
        t.commit();
    }
    QStringList found;
    if (r.repairedTriggers) found << QStringLiteral("库存记录规则缺失或被改动，已重新建立");
    if (r.differences > 0)
        found << QStringLiteral("%1处库存数与单据不符，已按单据重新计算（%2）")
                     .arg(r.differences)
                     .arg(r.examples.join(QStringLiteral("；")) + (r.differences > r.examples.size() ? QStringLiteral("……") : QString()));
    if (found.isEmpty()) {
        r.text = QStringLiteral("库存核对完毕，库存数与单据相符。");
    } else {
        r.text = QStringLiteral("库存核对：") + found.join(QStringLiteral("；")) + QStringLiteral("。");
        AddLog(db, user, r.text);
    }
    return r;
}

}  // namespace Stock
