// The collector and 商品表 read once (collector.h).
#include "common/stock/collector.h"
#include "common/stock/sources.h"
#include "common/db.h"

#include <cstring>

namespace Stock {
using namespace detail;

namespace detail {

void bindAll(Sqlite::Statement& st, const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (!name.startsWith(QLatin1Char(':'))) name.prepend(QLatin1Char(':'));
        const int idx = st.index(name.toUtf8().constData());
        // Index 0 means the statement has no parameter of that name. One params map serves every
        // source's statement, so a name missing from one of them is skipped and not an error.
        if (idx == 0) continue;
        const QVariant& v = it.value();
        if (v.isNull()) st.bindNull(idx);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) st.bind(idx, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) st.bind(idx, sqlite3_int64(v.toLongLong()));
        else {
            // Types not listed above go in as their text, so a bool true arrives as 'true' and not
            // as 1.
            const QByteArray u = v.toString().toUtf8();
            st.bindText(idx, std::string_view(u.constData(), size_t(u.size())));
        }
    }
}

QVariant columnValue(const Sqlite::Statement& st, int i) {
    switch (st.type(i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(st.int64(i)));
    case SQLITE_FLOAT: return QVariant(st.real(i));
    case SQLITE_BLOB:
        // QByteArray copies the bytes, because SQLite's pointer holds only until the statement
        // steps, resets or is finalized.
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st.handle(), i)), sqlite3_column_bytes(st.handle(), i));
    default:
        return st.text(i);
    }
}

// sqlite3_value_pointer hands the pointer over only when the type string matches the one it was
// bound with; for any other value it gives null.
constexpr const char* kCollectorType = "stock_collector";

// The bounds are half-open, so neighbouring ranges can share a bound without reading a code twice:
// from "B" to "D" takes "b1" and "C9" but not "d". Without a bound the result is empty, and
// callers then leave out their WHERE or AND.
QString rangeCondition(const CodeRange* range) {
    QStringList bounds;
    if (range && !range->from.empty()) bounds << QStringLiteral("商品编号 >= :stock_from COLLATE NOCASE");
    if (range && !range->to.empty()) bounds << QStringLiteral("商品编号 < :stock_to COLLATE NOCASE");
    return bounds.join(QStringLiteral(" AND "));
}

// Tests the same ends as rangeCondition, so a bound is given a value exactly when its parameter is
// in the SQL.
void bindRange(Sqlite::Statement& st, const CodeRange* range) {
    if (!range) return;
    if (!range->from.empty()) st.bindStatic(st.index(":stock_from"), range->from);
    if (!range->to.empty()) st.bindStatic(st.index(":stock_to"), range->to);
}

Products loadProducts(sqlite3* h, const QStringList& productColumns, const CodeRange* range,
                      const QString& condition, const QVariantMap* params) {
    Products p;
    QStringList cols{QStringLiteral("商品编号")};
    cols << productColumns;
    QString where = rangeCondition(range);
    // The condition is joined as it stands, so one with OR at its top level must bring its own
    // parentheses.
    if (!condition.isEmpty()) where = where.isEmpty() ? condition : where + QStringLiteral(" AND ") + condition;
    // A reader's range of codes comes through the code index, in its order: the rows of one code
    // (ignoring letter case) in their ID order there too, so the first of each is the same as in
    // ID order, without sorting the range again.
    const bool byCode = range && (!range->from.empty() || !range->to.empty());
    const QString sql = QStringLiteral("SELECT %1 FROM 商品表%2 ORDER BY %3")
                            .arg(cols.join(QStringLiteral(", ")), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                                 byCode ? QStringLiteral("商品编号 COLLATE NOCASE, ID") : QStringLiteral("ID"));
    if (condition.isEmpty()) {
        // Room for every product at once: a large shop's index grown step by step rehashes it
        // again and again.
        const QByteArray count = QStringLiteral("SELECT count(*) FROM 商品表%1")
                                     .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
                                     .toUtf8();
        // The count is only a hint for the reserve: if it cannot be prepared or read, loading goes
        // on and the containers grow as needed.
        auto n = Sqlite::Statement::tryPrepare(h, count.constData());
        if (n.ok()) bindRange(n, range);
        if (n.ok() && n.stepCode() == SQLITE_ROW) {
            p.index.reserve(size_t(n.int64(0)));
            p.rows.starts.reserve(size_t(n.int64(0)));
        }
    }
    Sqlite::Statement st(h, sql);
    bindRange(st, range);
    if (params) bindAll(st, *params);
    while (st.step()) {
        std::string code;
        sqlite3_value* v = st.value(0);
        if (sqlite3_value_type(v) == SQLITE_NULL) continue;  // as in SQL, an empty code joins nothing
        appendCodeKey(code, v);
        // The row number is taken before the row is appended, and a code already present is
        // skipped, which keeps index and rows in step: codes A1, A1, B2 give rows 0 and 1.
        if (!p.index.emplace(std::move(code), int(p.rows.size())).second) continue;
        p.rows.append(st, int(cols.size()));
    }
    return p;
}

// Sums live in the Collector and not in SQLite's aggregate context, so they carry over from one
// source's statement to the next. With keyCount 2 there are 5 arguments: the keys are argv[1] and
// argv[2], the code argv[3], the quantity argv[4].
void collectStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* c = static_cast<Collector*>(sqlite3_value_pointer(argv[0], kCollectorType));
    if (!c || argc != c->keyCount + 3) {
        sqlite3_result_error(ctx, "stock_collect: no collector", -1);
        return;
    }
    c->code.clear();
    appendCodeKey(c->code, argv[c->keyCount + 1]);
    // A missing code is remembered too, as product -1, so a run of its lines costs one lookup.
    if (c->code != c->lastCode) {
        c->lastCode = c->code;
        const auto it = c->products->find(std::string_view(c->code));
        c->lastProduct = it == c->products->end() ? -1 : it->second;
    }
    if (c->lastProduct < 0) return;  // a code missing from 商品表 counts nowhere
    c->key.clear();
    for (int i = 1; i <= c->keyCount; ++i) appendKey(c->key, argv[i]);
    // lastGroup is tested first because it indexes groups. Where the code is not in the key, a
    // group keeps the product of its first line; lines of another product look it up again and get
    // the same id.
    if (c->lastGroup < 0 || c->lastProduct != c->groups[size_t(c->lastGroup)].product || c->key != c->lastKey) {
        c->lastGroup = c->group(c->lastProduct);
        c->lastKey = c->key;
    }
    // A line without a quantity still makes its group, as sum() over it gives a row of 0.
    sqlite3_value* q = argv[c->keyCount + 2];
    if (sqlite3_value_type(q) != SQLITE_NULL) c->groups[size_t(c->lastGroup)].q[c->column] += sqlite3_value_double(q);
}

// The statement's one result row carries nothing; the totals are read from the Collector.
void collectFinal(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

// Adds every source's lines (of the range) into c, on connection h. Throws DbError.
void collect(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QVariantMap& params, Collector& c,
             const CodeRange* range) {
    // All sources add to the same groups, each in its own quantity column, so a key found in two
    // sources still makes one group.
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
        // The source's first line looks its group up afresh. lastCode and lastProduct may stay, as
        // the products do not change between sources.
        c.lastGroup = -1;

        Sqlite::Statement st(h, sql);
        bindAll(st, params);
        st.bindPointer(st.index(":stock_collector"), &c, kCollectorType);
        bindRange(st, range);
        st.run();  // stock_collect adds each line as it is read
    }
}

// The products are loaded first, since the collector points into part.products.index and sizes
// perProduct by their rows. The part must therefore stay where it is while lines are collected.
void readPart(sqlite3* h, const Grouping& g, const QStringList& otherKeys, const QStringList& productColumns,
              const QVariantMap& params, const CodeRange* range, Part& part) {
    part.products = loadProducts(h, productColumns, range);
    Collector& c = part.collector;
    c.products = &part.products.index;
    c.keyCount = int(otherKeys.size());
    c.codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    // group() indexes this list by product row, and only when the code is in the key.
    c.perProduct.resize(c.codeInKey ? part.products.rows.size() : 0);
    // Without keys every line has the empty key and finds this group again through allGroups, so
    // product -1 never indexes perProduct.
    if (g.keys.isEmpty()) c.group(-1);  // one total row, even with no lines
    collect(h, g, otherKeys, params, c, range);
}

}  // namespace detail

void registerFunctions(sqlite3* db) {
    if (!db) return;
    // The -1 accepts any number of arguments, as the number of keys varies; collectStep checks the
    // count itself. SQLITE_DIRECTONLY keeps the function out of triggers and views.
    sqlite3_create_function_v2(db, "stock_collect", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, collectStep,
                               collectFinal, nullptr);
}

}  // namespace Stock
