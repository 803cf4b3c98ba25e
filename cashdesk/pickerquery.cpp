/*
 * Turns a search request into one select over the grouped stock and runs it. search and exec take
 * the same path: narrowed may first look a barcode up and add its product code, sql then writes
 * the statement and fills the parameter map, and the database gets both. What the user typed
 * travels in the parameters, not in the statement's text. boxText stands apart from this and
 * formats a quantity in boxes and single units.
 */
#include "cashdesk/pickerquery.h"

#include <cmath>

#include "cashdesk/cart.h"
#include "common/db.h"
#include "common/stock.h"

namespace PickerQuery {

namespace {
// Typed text matches as typed: % and _ are no wildcards here.
QString likePattern(const QString& text) {
    QString t = text;
    // The backslash goes first: done later, it would double the backslashes just put before % and
    // _. Typed 5%_a becomes %5\%\_a%.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}
}  // namespace

QString sql(const Request& r, QVariantMap* out) {
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色"), QStringLiteral("尺码"),
              QStringLiteral("条码"), QStringLiteral("批次")};
    g.productColumns = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("商品类别"), QStringLiteral("特价"),
                        QStringLiteral("辅助单位"), QStringLiteral("单位系数"), QStringLiteral("单价"),
                        QStringLiteral("批发价"), QStringLiteral("会员价"), QStringLiteral("助记码"),
                        QStringLiteral("默认折扣"), QStringLiteral("单位"), QStringLiteral("品牌"), QStringLiteral("备注")};
    // 进价 comes either from the stock, as one more grouping key, or from the product. It is added
    // in one of the two branches, so the result has the column once in both cases.
    if (r.batchCost) {
        g.keys << QStringLiteral("进价");
        g.source.withCost = true;
    } else {
        g.productColumns << QStringLiteral("进价");
    }
    g.source.warehouseParam = QStringLiteral(":w");
    QVariantMap params{{QStringLiteral(":w"), r.warehouse}};
    if (!r.productCode.isEmpty()) {
        g.source.productParam = QStringLiteral(":p");
        params.insert(QStringLiteral(":p"), r.productCode);
    }
    // These conditions stand outside the grouped select and test its result columns, as 库存数 is
    // worked out in there.
    QStringList where;
    if (r.hideZeroStock) where << QStringLiteral("库存数>0");
    if (!r.category.isEmpty()) {
        where << QStringLiteral("商品类别=:cat");
        params.insert(QStringLiteral(":cat"), r.category);
    }
    QString order = QStringLiteral("商品编号");
    switch (r.mode) {
    case Mode::Fuzzy:
        // Blank text adds no condition, so the other filters alone decide what is listed.
        if (!r.text.trimmed().isEmpty()) {
            // One pattern serves all seven columns. The brackets are needed because "and" binds
            // tighter than "or": without them a row matching by barcode would get past the
            // category and stock conditions.
            QStringList any;
            for (const char* c : {"商品编号", "品名", "备注", "规格", "助记码", "品牌", "条码"})
                any << QStringLiteral("%1 like :t escape '\\'").arg(QString::fromUtf8(c));
            where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
            params.insert(QStringLiteral(":t"), likePattern(r.text.trimmed()));
        }
        break;
    case Mode::Barcode:
        where << QStringLiteral("条码=:code");
        params.insert(QStringLiteral(":code"), r.code);
        // Ascending, so the variant with the smallest stock comes first.
        order = QStringLiteral("库存数");
        break;
    case Mode::CodeAndName:
        where << QStringLiteral("商品编号=:code and 品名=:name");
        params.insert(QStringLiteral(":code"), r.code);
        params.insert(QStringLiteral(":name"), r.name);
        order = QStringLiteral("库存数");
        break;
    }
    // The three texts go in with a single arg call, which does not look for place markers inside
    // the texts it has just inserted.
    const QString statement = QStringLiteral("select * from (%1) as 全表%2 order by %3")
                            .arg(Stock::groupedSql(g),
                                 where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and ")),
                                 order);
    *out = params;
    return statement;
}

Request narrowed(const Db& db, const Request& r) {
    if (r.mode != Mode::Barcode || !r.productCode.isEmpty()) return r;
    // Two rows are enough to tell one product from several, so reading stops there.
    const QVariantList codes = db.column(
        QStringLiteral("select distinct 商品编号 from 颜色尺码表 where 条码=:bc limit 2"), {{QStringLiteral("bc"), r.code}});
    if (codes.size() != 1) return r;
    Request n = r;
    n.productCode = codes.first().toString();
    return n;
}

QList<QVariantMap> search(const Db& db, const Request& r) {
    QVariantMap params;
    const QString statement = sql(narrowed(db, r), &params);
    return db.rows(statement, params);
}

QSqlQuery exec(const Db& db, const Request& r) {
    QVariantMap params;
    const QString statement = sql(narrowed(db, r), &params);
    return db.exec(statement, params);
}

QString boxText(double quantity, double perBox, const QString& boxUnit, const QString& unit) {
    if (perBox <= 0) return unit;
    // trunc rounds towards zero, so both parts keep the sign of the quantity: -25 at 12 a box
    // gives -2 boxes and -1 single, where rounding down would give -3 and 11.
    const double boxes = std::trunc(quantity / perBox);
    return CartTable::plain(boxes) + boxUnit + CartTable::plain(quantity - boxes * perBox) + unit;
}

}  // namespace PickerQuery
