/*
 * Finds products and returns them as value lists under one column list, with or without stock. A
 * stock search first asks which product codes can match, reads the grouped stock rows of those
 * codes in one warehouse, and lets one filter decide which rows stay; when no codes can be named,
 * it reads by barcode or takes the whole warehouse. The code list may be too wide, since the
 * filter runs afterwards, but a product missing from it cannot be found. Every stock search ends
 * in the same step, which adds 辅助数量 and sorts. The search without stock is a single statement over
 * 商品表 and shares none of this.
 */
#include "common/search/productsearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "common/auxquantity.h"
#include "common/db.h"
#include "common/stock.h"
#include "common/utils.h"

namespace ProductSearch {

namespace {
// Products per statement when a search finds several: their kept rows come through the code
// index, so the time follows the products found, not the catalogue.
constexpr int kCodesPerStatement = 500;

const QStringList& keyColumns() {
    static const QStringList k = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"),
                                  QStringLiteral("尺码"), QStringLiteral("条码"),    QStringLiteral("批次")};
    return k;
}

// How far the grouped statement is narrowed: Warehouse binds :wh alone, OneProduct also :code,
// Products also :codes. The value sets built for a statement must carry the same names.
enum class Of { Warehouse, OneProduct, Products };

// 进价 is a grouping key with batchCost and a plain product column without it, so it appears once
// either way but at a different position. Readers therefore look columns up by name.
Stock::Grouping grouping(bool batchCost, Of of) {
    Stock::Grouping g;
    g.keys = keyColumns();
    if (batchCost) g.keys << QStringLiteral("进价");
    g.productColumns = {QStringLiteral("品名"),     QStringLiteral("规格"),   QStringLiteral("商品类别"),
                        QStringLiteral("特价"),     QStringLiteral("售后提醒"), QStringLiteral("辅助单位"),
                        QStringLiteral("单位系数"), QStringLiteral("单价"),   QStringLiteral("批发价"),
                        QStringLiteral("会员价"),   QStringLiteral("助记码"), QStringLiteral("默认折扣"),
                        QStringLiteral("单位"),     QStringLiteral("品牌"),   QStringLiteral("备注")};
    if (!batchCost) g.productColumns << QStringLiteral("进价");
    g.source.withCost = batchCost;
    g.source.warehouseParam = QStringLiteral(":wh");
    if (of == Of::OneProduct) g.source.productParam = QStringLiteral(":code");
    if (of == Of::Products) g.source.productsParam = QStringLiteral(":codes");
    return g;
}

// A blank variant part is one whether it was stored or typed as "" or " ".
QString part(const QString& v) { return v == QStringLiteral(" ") ? QString() : v; }
// The same as a value to bind: a blank is "", never null (null matches nothing).
QString boundPart(const QString& v) {
    const QString p = part(v);
    return p.isNull() ? QStringLiteral("") : p;
}

// Column positions of the fields the filter and the order read.
struct Cols {
    // The list passed in must hold each of these names: indexOf gives -1 for an absent one, and
    // the rows are read at these positions without a check.
    int code, colour, size, barcode, batch, cost, name, category, stock, factor, auxUnit, unit;
    static int at(const QStringList& c, const char* f) { return int(c.indexOf(QString::fromUtf8(f))); }
    explicit Cols(const QStringList& c)
        : code(at(c, "商品编号")), colour(at(c, "颜色")), size(at(c, "尺码")), barcode(at(c, "条码")),
          batch(at(c, "批次")), cost(at(c, "进价")), name(at(c, "品名")), category(at(c, "商品类别")),
          stock(at(c, "库存数")), factor(at(c, "单位系数")), auxUnit(at(c, "辅助单位")), unit(at(c, "单位")) {}
};

// Judges one row at a time for every read path. It keeps a reference to the query, so the query
// must outlive it.
class Filter {
public:
    Filter(const Query& q, const QStringList& columns) : q_(q), c_(columns), text_(q.text.trimmed()) {
        for (const char* f : {"商品编号", "品名", "备注", "规格", "助记码", "品牌", "条码"})
            keywordCols_ << Cols::at(columns, f);
    }
    bool keep(const QVariantList& r) const {
        return keepBy([&r](int col) { return r.at(col); });
    }
    // value(col) gives the row's value in a column: only the columns asked are made.
    template <typename Value>
    bool keepBy(const Value& value) const {
        // Negative stock goes too: 0 and -3 are dropped, 0.5 stays.
        if (q_.hideZero && value(c_.stock).toDouble() <= 0) return false;
        if (!q_.category.isEmpty() && value(c_.category).toString() != q_.category) return false;
        // A stored NULL becomes a null QString, which compares equal to an empty one, so NULL, ""
        // and one space all match each other. Two spaces remain a value of their own.
        auto same = [&](int col, const QString& typed) { return part(value(col).toString()) == part(typed); };
        switch (q_.mode) {
        case Mode::Exact:
            return value(c_.code).toString().compare(text_, Qt::CaseInsensitive) == 0 && same(c_.colour, q_.colour) &&
                   same(c_.size, q_.size) && same(c_.barcode, q_.barcode) && same(c_.batch, q_.batch);
        case Mode::Barcode:
            return same(c_.barcode, q_.barcode);
        case Mode::CodeAndName:
            return value(c_.code).toString() == q_.text && value(c_.name).toString() == q_.name;
        case Mode::Keyword:
            break;
        }
        // A product found only through one variant's 条码 is read with all its variants, and this
        // test drops the others. For the text 690, a variant with barcode 6901 stays and its
        // sibling with 5802 goes, unless another keyword column holds 690.
        if (text_.isEmpty()) return true;
        for (int col : keywordCols_)
            if (value(col).toString().contains(text_, Qt::CaseInsensitive)) return true;
        return false;
    }

private:
    const Query& q_;
    Cols c_;
    QString text_;
    QList<int> keywordCols_;
};

// Product codes that may match; *all when every product is a candidate.
QStringList candidates(const Db& db, const Query& q, bool* all) {
    *all = false;
    const QString t = q.text.trimmed();
    QVariantList codes;
    switch (q.mode) {
    case Mode::Exact:
        return {t};
    case Mode::CodeAndName:
        // Not trimmed, because the filter compares 商品编号 with the text exactly as typed.
        return {q.text};
    case Mode::Barcode: {
        const QString b = boundPart(q.barcode);
        // A blank barcode takes two lookups: this one finds rows stored as "", the next adds NULL
        // and a single space, so the three forms the filter treats as blank are covered.
        codes = db.column(QStringLiteral("select distinct 商品编号 from 颜色尺码表 where 条码 = :b"), {{QStringLiteral("b"), b}});
        if (b.isEmpty())
            codes += db.column(QStringLiteral("select distinct 商品编号 from 颜色尺码表 where 条码 is null or 条码 = ' '"));
        // A barcode no variant holds may still be on lines: the whole warehouse answers.
        if (codes.isEmpty()) *all = true;
        break;
    }
    case Mode::Keyword:
        if (t.isEmpty()) {
            *all = true;
            // An empty list means "everything" only while *all is set; without the flag it means
            // nothing matched. Callers must test the flag first.
            return {};
        }
        // These are the same seven columns the filter looks in. A column added to the filter alone
        // would be found when the whole warehouse is read but not through this list.
        codes = db.column(
            QStringLiteral("select 商品编号 from 商品表 where 商品编号 like :t escape '\\' or 品名 like :t escape '\\' "
                           "or 备注 like :t escape '\\' or 规格 like :t escape '\\' or 助记码 like :t escape '\\' "
                           "or 品牌 like :t escape '\\' union select 商品编号 from 颜色尺码表 where 条码 like :t escape '\\'"),
            {{QStringLiteral("t"), likeContains(t)}});
        break;
    }
    QStringList out;
    for (const QVariant& v : codes) out << v.toString();
    // Both blank-barcode lookups can return the same product. A code left in twice could fall into
    // two runs, and its rows would then be listed twice.
    out.removeDuplicates();
    return out;
}

Table readWhole(const Db& db, const Query& q) {
    // The filter asks for single cells, and a full row is built only after it passes, so a narrow
    // search over a large warehouse makes few lists. The parameter name has no colon here, unlike
    // the names readStatement binds.
    const Stock::GroupedTable g = Stock::groupedTable(db, grouping(q.batchCost, Of::Warehouse), {{QStringLiteral("wh"), q.warehouse}});
    Table t;
    t.columns = g.columns;
    const Filter filter(q, t.columns);
    for (int i = 0; i < g.rowCount(); ++i)
        if (filter.keepBy([&g, i](int col) { return g.value(i, col); })) t.rows << g.row(i);
    return t;
}

// Runs one statement over groupedSql's columns once per set of bound values and keeps the rows the
// query asks for.
Table readStatement(const Db& db, const Query& q, const QString& sql, const QList<QVariantMap>& runs) {
    Table t;
    // Prepared once and executed for each run, so each run must bind every placeholder in the
    // statement.
    QSqlQuery stmt = db.prepared(sql);
    // The columns groupedSql names, in its order (the statement tells them only once it has run).
    const Stock::Grouping g = grouping(q.batchCost, Of::Warehouse);
    // Values are taken by position, so this order must be the one groupedSql selects. The Of value
    // changes parameters only, which is why the Warehouse grouping can name the columns of every
    // statement.
    t.columns = g.keys + g.productColumns +
                QStringList{QStringLiteral("期初数量"), QStringLiteral("进货数量"), QStringLiteral("销售数量"),
                            QStringLiteral("盘点数量差"), QStringLiteral("调出数量"), QStringLiteral("调入数量"),
                            QStringLiteral("拆开数量"), QStringLiteral("生成数量"), QStringLiteral("库存数")};
    const Filter filter(q, t.columns);
    const int n = int(t.columns.size());
    for (const QVariantMap& run : runs) {
        for (auto it = run.cbegin(); it != run.cend(); ++it) stmt.bindValue(it.key(), it.value());
        db.run(stmt, sql);
        // Catches an added or missing column before values land under the wrong names; a changed
        // order with the same count is not noticed.
        if (stmt.record().count() != n) throw DbError(QStringLiteral("unexpected columns"), sql);
        while (stmt.next()) {
            QVariantList v;
            v.reserve(n);
            for (int i = 0; i < n; ++i) v << stmt.value(i);
            if (filter.keep(v)) t.rows << std::move(v);
        }
    }
    return t;
}

// The products found: one by its code, several a few hundred to a statement (a JSON array).
Table readProducts(const Db& db, const Query& q, const QStringList& codes) {
    // With no codes this list stays empty: the statement is prepared but never run, and the result
    // has its columns and no rows.
    QList<QVariantMap> runs;
    if (codes.size() == 1) {
        // The names keep their colon, since readStatement passes them to bindValue unchanged.
        runs << QVariantMap{{QStringLiteral(":wh"), q.warehouse}, {QStringLiteral(":code"), codes.first()}};
        return readStatement(db, q, Stock::groupedSql(grouping(q.batchCost, Of::OneProduct)), runs);
    }
    // 1201 codes make three runs of 500, 500 and 201; mid() shortens the last one by itself.
    for (qsizetype i = 0; i < codes.size(); i += kCodesPerStatement) {
        const QJsonArray some = QJsonArray::fromStringList(codes.mid(i, kCodesPerStatement));
        runs << QVariantMap{{QStringLiteral(":wh"), q.warehouse},
                            {QStringLiteral(":codes"), QString::fromUtf8(QJsonDocument(some).toJson(QJsonDocument::Compact))}};
    }
    return readStatement(db, q, Stock::groupedSql(grouping(q.batchCost, Of::Products)), runs);
}

// A barcode no variant row holds (it may be on lines): the warehouse's rows of that barcode, picked
// by the database rather than read whole.
Table readBarcode(const Db& db, const Query& q) {
    // The condition stands outside the grouped select, so it is tested on finished rows. select *
    // keeps the column count and order that readStatement expects.
    const QString sql = QStringLiteral("select * from (%1) as 全表 where 条码 = :b").arg(Stock::groupedSql(grouping(q.batchCost, Of::Warehouse)));
    return readStatement(db, q, sql, {{{QStringLiteral(":wh"), q.warehouse}, {QStringLiteral(":b"), boundPart(q.barcode)}}});
}

// The auxiliary quantity column and the order.
Table finished(Table t, const Query& q) {
    // Positions are taken before 辅助数量 is added. They stay valid because the new column goes last.
    const Cols c(t.columns);
    t.columns << QStringLiteral("辅助数量");
    for (QVariantList& r : t.rows)
        r << AuxQuantity::text(r.at(c.stock).toDouble(), r.at(c.factor).toDouble(), r.at(c.auxUnit).toString(),
                               r.at(c.unit).toString());
    const bool byStock = q.mode != Mode::Keyword;
    QList<int> variant = {c.code, c.colour, c.size, c.barcode, c.batch};
    if (q.batchCost) variant << c.cost;
    // Rows from several statements arrive in no common order, so this sort sets it. With stocks B2
    // = 3, A1 = 3 and C9 = 0, a keyword search gives A1, B2, C9, while the other modes give C9,
    // A1, B2. Rows equal in all keys keep the order they were read in.
    std::stable_sort(t.rows.begin(), t.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        if (byStock) {
            const double sa = a.at(c.stock).toDouble(), sb = b.at(c.stock).toDouble();
            if (sa != sb) return sa < sb;
        }
        for (int col : variant) {
            // Costs compare as numbers; as text, 10 would come before 9.
            if (col == c.cost) {
                const double x = a.at(col).toDouble(), y = b.at(col).toDouble();
                if (x != y) return x < y;
                continue;
            }
            // Plain character order, not numeric or by locale: A10 comes before A2.
            const int d = a.at(col).toString().compare(b.at(col).toString());
            if (d != 0) return d < 0;
        }
        return false;
    });
    return t;
}
}  // namespace

// Pairs names and values up to the shorter of the two lists. The map sorts by name, so the column
// order is lost; use the lists where it matters.
QVariantMap Table::row(int i) const {
    QVariantMap r;
    if (i < 0 || i >= rows.size()) return r;
    const QVariantList& v = rows.at(i);
    for (int c = 0; c < columns.size() && c < v.size(); ++c) r.insert(columns.at(c), v.at(c));
    return r;
}

QList<QVariantMap> Table::maps() const {
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) out << row(i);
    return out;
}

// Only Barcode and Keyword can set the flag. Exact and CodeAndName always go through the code they
// were given.
Table find(const Db& db, const Query& q) {
    bool all = false;
    const QStringList codes = candidates(db, q, &all);
    if (all && q.mode == Mode::Barcode) return finished(readBarcode(db, q), q);
    if (all) return finished(readWhole(db, q), q);
    return finished(readProducts(db, q, codes), q);
}

// Skips the code lookup but applies the query's mode, filters and order just as find does.
Table wholeWarehouse(const Db& db, const Query& q) { return finished(readWhole(db, q), q); }

Table products(const Db& db, const ProductQuery& pq) {
    const QString k = pq.text.trimmed();
    const QString cols = QStringLiteral("SELECT 商品类别, 商品编号, 品名, 规格, 单位, 进价, 单价, 会员价, 批发价, 品牌, 备注, 助记码, "
                                        "辅助单位, 单位系数 FROM 商品表 ");
    QString sql;
    Params p;
    if (pq.exact) {
        sql = cols + QStringLiteral("WHERE 商品编号 = :k ORDER BY 商品编号");
        p.insert(QStringLiteral("k"), k);
    } else {
        // A condition that is always true, so the category's AND has something to follow when the
        // text is empty.
        QString where = QStringLiteral("WHERE 1 = 1");
        // Both branches close the bracket around the OR list. Without it the category's AND would
        // bind to the last LIKE alone, and the other columns would match in any category.
        if (!k.isEmpty()) {
            where = QStringLiteral("WHERE (商品编号 LIKE :k ESCAPE '\\' OR 品名 LIKE :k ESCAPE '\\' "
                                   "OR 规格 LIKE :k ESCAPE '\\' OR 助记码 LIKE :k ESCAPE '\\' "
                                   "OR 品牌 LIKE :k ESCAPE '\\' OR 备注 LIKE :k ESCAPE '\\'") +
                    (pq.inCategory ? QStringLiteral(" OR 商品类别 LIKE :k ESCAPE '\\')") : QStringLiteral(")"));
            p.insert(QStringLiteral("k"), likeContains(k));
        }
        if (!pq.category.isEmpty()) {
            where += QStringLiteral(" AND 商品类别 = :cat");
            p.insert(QStringLiteral("cat"), pq.category);
        }
        sql = cols + where + QStringLiteral(" ORDER BY 商品编号");
    }
    // Read once, front to back: no cached copy of a whole-catalogue result.
    QSqlQuery q = db.prepared(sql);
    // Params holds names without the colon, which bindValue needs.
    for (auto it = p.cbegin(); it != p.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    db.run(q, sql);
    Table out;
    // Names come from the result itself, so the columns follow the SELECT list above without a
    // second copy of it.
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c) out.columns << rec.fieldName(c);
    const int n = int(out.columns.size());
    while (q.next()) {
        QVariantList r;
        r.reserve(n);
        for (int c = 0; c < n; ++c) r << q.value(c);
        out.rows << std::move(r);
    }
    return out;
}

}  // namespace ProductSearch
