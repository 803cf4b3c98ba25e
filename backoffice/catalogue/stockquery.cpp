/*
 * Turns stored stock movements into the rows of a stock grid and explains one such row by its
 * movement lines. Filters become a grouping with bound parameters; the grouped tables that come
 * back are filtered here row by row and reach the model as tables plus the numbers of the passing
 * rows. run does this in one go, Reader in pieces. The model takes a first result through assign,
 * which sets the grouping flags, and later ones through append, which leaves them as they are. The
 * last functions change stored product data.
 */
#include "backoffice/catalogue/stockquery.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "common/auxquantity.h"
#include "common/db.h"
#include "common/product.h"

namespace StockQuery {
namespace {

const QString kCost = QStringLiteral("进价");

// Result columns that are not in the grouped table.
const QString kCostTotal = QStringLiteral("进价小计");
const QString kPriceTotal = QStringLiteral("单价小计");
const QString kAux = QStringLiteral("辅助数量");

// Per product the variant texts are no keys, so all variants of a code in one warehouse fall into
// one row. The cost becomes a key only beside them: a variant bought at 10 and at 12 then gives
// two rows.
QStringList keys(bool byProduct, bool batchCost) {
    QStringList k{QStringLiteral("仓库"), QStringLiteral("商品编号")};
    if (!byProduct) {
        k << QStringLiteral("颜色") << QStringLiteral("尺码") << QStringLiteral("条码") << QStringLiteral("批次");
        if (batchCost) k << kCost;
    }
    return k;
}

QStringList productColumns(bool batchCost) {
    QStringList c{QStringLiteral("品名"),   QStringLiteral("规格"),    QStringLiteral("商品类别"), QStringLiteral("特价"),
                  QStringLiteral("辅助单位"), QStringLiteral("单位系数"), QStringLiteral("单价"),     QStringLiteral("批发价"),
                  QStringLiteral("会员价"),  QStringLiteral("助记码"),  QStringLiteral("默认折扣"), QStringLiteral("单位"),
                  QStringLiteral("品牌"),    QStringLiteral("备注"),    QStringLiteral("库存上限"), QStringLiteral("库存下限")};
    // The product's own cost, unless the lines' costs are shown (per product they are then 0).
    if (!batchCost) c << kCost;
    return c;
}

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// A product limit: null or empty text is no limit.
bool limitOf(const QVariant& v, double* out) {
    // The result tells whether a limit exists at all, which a number alone could not: a stored
    // limit of 0 is a real limit, a null one is none.
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return false;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    *out = v.typeId() == QMetaType::QString ? (ok ? d : 0.0) : v.toDouble();
    return true;
}

// Four decimals are kept, so the residue of floating-point sums disappears: 0.1 + 0.2 - 0.3 leaves
// about 5.5e-17, which becomes 0 and no longer passes as stock above zero.
double rounded(double v) { return std::round(v * 10000.0) / 10000.0; }

bool contains(const QVariant& v, const QString& text) {
    return !v.isNull() && v.toString().contains(text, Qt::CaseInsensitive);
}

}  // namespace

const QStringList& columns() {
    static const QStringList c{
        QStringLiteral("仓库"),     QStringLiteral("商品编号"), QStringLiteral("商品类别"), QStringLiteral("品名"),
        QStringLiteral("助记码"),   QStringLiteral("规格"),     QStringLiteral("颜色"),     QStringLiteral("尺码"),
        QStringLiteral("条码"),     QStringLiteral("批次"),     QStringLiteral("单位"),     QStringLiteral("品牌"),
        QStringLiteral("备注"),     QStringLiteral("期初数量"), QStringLiteral("进货数量"), QStringLiteral("销售数量"),
        QStringLiteral("库存数"),   QStringLiteral("进价"),     QStringLiteral("进价小计"), QStringLiteral("单价"),
        QStringLiteral("单价小计"), QStringLiteral("批发价"),   QStringLiteral("会员价"),   QStringLiteral("特价"),
        QStringLiteral("调出数量"), QStringLiteral("调入数量"), QStringLiteral("拆开数量"), QStringLiteral("生成数量"),
        QStringLiteral("盘点数量差"), QStringLiteral("辅助数量"), QStringLiteral("库存上限"), QStringLiteral("库存下限"),
        QStringLiteral("辅助单位"), QStringLiteral("单位系数"), QStringLiteral("默认折扣")};
    return c;
}

Result::Result(QObject* parent) : QAbstractTableModel(parent) {}

Result::Result(Rows rows, QObject* parent) : QAbstractTableModel(parent) { assign(std::move(rows)); }

void Result::assign(Rows r) {
    beginResetModel();
    tables_.clear();
    rows_.clear();
    rows_.reserve(r.rows.size());
    // Rows are held as references into a piece, not as copies; the first result is piece 0.
    for (const int row : r.rows) rows_.push_back(Ref{0, row});
    byProduct_ = r.byProduct;
    batchCost_ = r.batchCost;
    source_.clear();
    // indexOf gives -1 for a column the grouped table lacks, and value() takes that as the sign to
    // compute the cell or leave it empty.
    for (const QString& c : columns()) source_.push_back(int(r.table.columns.indexOf(c)));
    tables_.push_back(std::move(r.table));
    endResetModel();
}

// One column mapping serves every piece, so the pieces must come from the same grouping as the
// rows already held.
void Result::append(std::vector<Rows> pieces) {
    size_t added = 0;
    for (const Rows& p : pieces) added += p.rows.size();
    // With nothing to add there must be no insert signal: the range below would end before it
    // starts.
    if (added == 0) return;
    // The first rows may have come from a piece that had none to show: the columns come now.
    if (std::all_of(source_.begin(), source_.end(), [](int c) { return c < 0; })) {
        source_.clear();
        for (const QString& c : columns()) source_.push_back(int(pieces.front().table.columns.indexOf(c)));
    }
    // The last row number is inclusive: with 10 rows held and 3 added, views are told of rows 10
    // to 12.
    beginInsertRows({}, count(), count() + int(added) - 1);
    rows_.reserve(rows_.size() + added);
    for (Rows& p : pieces) {
        if (p.rows.empty()) continue;
        // The index is taken before the table is pushed, so it is the place the table gets a few
        // lines down. Pieces without passing rows are skipped and their tables not kept.
        const int t = int(tables_.size());
        for (const int row : p.rows) rows_.push_back(Ref{t, row});
        tables_.push_back(std::move(p.table));
    }
    endInsertRows();
}

int Result::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }
int Result::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns().size()); }

// The row is not checked here, unlike in value(): callers must pass 0 to count() - 1.
double Result::stock(int row) const {
    const Ref& ref = rows_[size_t(row)];
    return tables_[size_t(ref.table)].stock(ref.row);
}

QVariant Result::value(int row, const QString& field) const {
    const int c = int(columns().indexOf(field));
    return c < 0 ? QVariant() : value(row, c);
}

// Resolves a cell in a fixed order: hidden costs first, then a column read from the table, then
// the computed ones. The hiding test must stay ahead of the table lookup, or a cost stored in the
// table would still show.
QVariant Result::value(int row, int column) const {
    if (row < 0 || row >= count() || column < 0 || column >= int(source_.size())) return {};
    const QString& name = columns().at(column);
    if (costsHidden_ && (name == kCost || name == kCostTotal)) return {};
    const int src = source_[size_t(column)];
    const Ref& ref = rows_[size_t(row)];
    const Stock::GroupedTable& table = tables_[size_t(ref.table)];
    if (src >= 0) return table.value(ref.row, src);
    // Reached only when the table carries no cost column. A product row under batch costs merges
    // lines of different costs, so it shows 0 rather than one of them.
    if (name == kCost) return batchCost_ && byProduct_ ? QVariant(0.0) : QVariant();
    if (byProduct_ && (name == QStringLiteral("颜色") || name == QStringLiteral("尺码") || name == QStringLiteral("条码") ||
                       name == QStringLiteral("批次")))
        return QString();
    const double s = table.stock(ref.row);
    // The subtotal goes through value() for its factor, so it follows the same rules as the cost
    // cell: 3 in stock at 2.5 give 7.5, and a missing cost counts as 0.
    if (name == kCostTotal) return rounded(s * num(costsHidden_ ? QVariant() : value(row, kCost)));
    if (name == kPriceTotal) return rounded(s * num(value(row, QStringLiteral("单价"))));
    if (name == kAux)
        return auxQuantity(s, num(value(row, QStringLiteral("单位系数"))), value(row, QStringLiteral("辅助单位")).toString(),
                           value(row, QStringLiteral("单位")).toString());
    return {};
}

QVariantMap Result::rowMap(int row) const {
    QVariantMap m;
    for (int c = 0; c < int(columns().size()); ++c) m.insert(columns().at(c), value(row, c));
    return m;
}

QVariant Result::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return value(index.row(), index.column());
    if (role == Qt::BackgroundRole) {
        // The whole row gets one colour, since the shade depends on its stock and not on the
        // column asked for.
        const Shade s = shade(stock(index.row()), lowLevel_);
        if (s != Shade::None) return shadeColour(s);
    }
    return {};
}

QVariant Result::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0 &&
        section < int(columns().size()))
        return columns().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
// Names the parameters in the grouping and puts their values into params in the same step, so that
// the statement and its bound values cannot drift apart.
Stock::Grouping groupingOf(const Filters& f, QVariantMap* params) {
    Stock::Grouping g;
    g.keys = keys(f.byProduct, f.batchCost);
    g.productColumns = productColumns(f.batchCost);
    // Lines are read with their cost only when the cost is also a key; a row per product has no
    // place for several costs.
    g.source.withCost = f.batchCost && !f.byProduct;
    const QString warehouse = f.warehouse.trimmed();
    if (!warehouse.isEmpty()) {
        g.source.warehouseParam = QStringLiteral(":wh");
        params->insert(QStringLiteral(":wh"), warehouse);
    }
    // Changing one end of the period brings in both parameters: from 2024-01-01 with the end
    // untouched binds 2024-01-01 and 2079-01-01.
    if (f.from != Filters::defaultFrom() || f.to != Filters::defaultTo()) {
        g.source.fromParam = QStringLiteral(":from");
        g.source.toParam = QStringLiteral(":to");
        params->insert(QStringLiteral(":from"), f.from.toString(QStringLiteral("yyyy-MM-dd")));
        params->insert(QStringLiteral(":to"), f.to.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return g;
}

// The rows of t that pass the filters.
Rows filtered(Stock::GroupedTable t, const Filters& f) {
    const auto col = [&t](const char* name) { return int(t.columns.indexOf(QString::fromUtf8(name))); };
    const int cCategory = col("商品类别"), cCode = col("商品编号"), cName = col("品名"), cSpec = col("规格"),
              cMnemonic = col("助记码"), cRemark = col("备注"), cBrand = col("品牌"), cBarcode = col("条码"),
              cLow = col("库存下限"), cHigh = col("库存上限");
    const QString category = f.category.trimmed();
    const struct {
        int column;
        QString text;
    } likes[] = {{cCode, f.code.trimmed()},       {cName, f.name.trimmed()},     {cSpec, f.spec.trimmed()},
                 {cMnemonic, f.mnemonic.trimmed()}, {cRemark, f.remark.trimmed()}, {cBrand, f.brand.trimmed()},
                 {cBarcode, f.barcode.trimmed()}};
    std::vector<int> rows;
    rows.reserve(size_t(t.rowCount()));
    for (int r = 0; r < t.rowCount(); ++r) {
        // Category is compared whole and with letter case, while the texts below need only be
        // contained in the cell. An empty filter text is skipped, and all those given must match.
        if (!category.isEmpty() && t.value(r, cCategory).toString() != category) continue;
        bool pass = true;
        for (const auto& l : likes) {
            if (l.text.isEmpty()) continue;
            // The per-product grouping has no variant texts: a barcode filter finds nothing there.
            if (l.column < 0 || !contains(t.value(r, l.column), l.text)) {
                pass = false;
                break;
            }
        }
        if (!pass) continue;
        // The same rounding as in the subtotals and colours, so a row is not listed as positive
        // for a residue that shows as zero.
        const double s = rounded(t.stock(r));
        if (f.positiveOnly && !(s > 0)) continue;
        double limit = 0;
        // Both alarms are strict and need a limit: with a lower limit of 10, a stock of 9 is
        // listed and 10 is not. Since positiveOnly is tested first, rows at zero or below reach
        // the alarms only when it is off.
        if (f.alarm == Alarm::Low && !(limitOf(t.value(r, cLow), &limit) && s < limit)) continue;
        if (f.alarm == Alarm::High && !(limitOf(t.value(r, cHigh), &limit) && s > limit)) continue;
        rows.push_back(r);
    }
    // The row numbers index into t, so table and numbers travel together.
    return Rows{std::move(t), std::move(rows), f.byProduct, f.batchCost};
}

// This and groupingOnly each hand out one half of what groupingOf makes, because Reader's
// initializer list needs them as separate expressions. Both must get the same filters, or
// parameter names and values would not match.
QVariantMap paramsOf(const Filters& f) {
    QVariantMap p;
    groupingOf(f, &p);
    return p;
}

Stock::Grouping groupingOnly(const Filters& f) {
    QVariantMap p;
    return groupingOf(f, &p);
}
}  // namespace

Rows run(const Db& db, const Filters& f) {
    QVariantMap params;
    // Must run before the query: it also fills params.
    const Stock::Grouping g = groupingOf(f, &params);
    return filtered(Stock::groupedTable(db, g, params), f);
}

Reader::Reader(const Db& db, const Filters& f)
    : filters_(f), reader_(db, groupingOnly(f), paramsOf(f)) {}

// The count of rows is a minimum, not a limit. Asked for 50, a first step with 30 passing rows
// leads to a second step, and up to 80 come back. With readAtMost 200 it stops after four steps,
// however few rows passed.
std::vector<Rows> Reader::next(int rows, int readAtMost) {
    std::vector<Rows> out;
    int passed = 0, read = 0;
    // Read in steps of the rows asked for: a narrow filter still ends a step in time.
    const int step = std::max(rows, 0);
    do {
        Rows piece = filtered(reader_.next(step), filters_);
        // Counts the rows asked for, not those delivered, so the ceiling is reached after a fixed
        // number of steps.
        read += step;
        passed += int(piece.rows.size());
        if (!piece.rows.empty()) out.push_back(std::move(piece));
    } while (rows > 0 && passed < rows && !reader_.atEnd() && (readAtMost <= 0 || read < readAtMost));
    return out;
}

QString auxQuantity(double stock, double factor, const QString& auxUnit, const QString& unit) {
    return AuxQuantity::text(stock, factor, auxUnit, unit);
}

Shade shade(double stock, double lowLevel) {
    // Rounded before the tests, so 0.00001 is coloured as empty. Empty is tested first: a stock of
    // 0 is also at or below a low level of 5, but must not be shown as merely low.
    stock = rounded(stock);
    if (stock <= 0) return Shade::Empty;
    if (stock <= lowLevel) return Shade::Low;
    return Shade::None;
}

QColor shadeColour(Shade s) {
    // The shop's colours were written $BBGGRR: $FCF2EB and $FFDFDF.
    switch (s) {
    // The byte pairs are reversed for QColor, which takes red first: FC F2 EB becomes EB, F2, FC.
    case Shade::Low: return QColor(0xEB, 0xF2, 0xFC);
    case Shade::Empty: return QColor(0xDF, 0xDF, 0xFF);
    default: return {};
    }
}

// ---- Ledger ------------------------------------------------------------------------------------

namespace {
// The texts are pieces of SQL put into the statement unquoted, so a field may hold a column, a
// negated column, a literal such as '' or a whole subquery. They must stay constants of the
// program.
struct Branch {
    const char* tag;
    const char* table;
    // Outgoing quantities are negated: a sale of 3 appears as -3.
    const char* quantity;  // signed
    const char* warehouse;
    const char* cost;
    const char* partner;   // 单位名称
    const char* name;      // 品名
    const char* number;    // 单号
    const char* condition;
};
// A transfer line is read by two branches, each through its own warehouse column: 5 moved from A
// to B are -5 in the ledger of A and 5 in that of B. Opening rows carry no product name, so it is
// looked up from the first product row with the code.
constexpr Branch kBranches[] = {
    {"期初", "颜色尺码表", "期初数量", "期初仓库", "期初进价", "''",
     "(SELECT p.品名 FROM 商品表 AS p WHERE p.商品编号 = 颜色尺码表.商品编号 COLLATE NOCASE ORDER BY p.ID LIMIT 1)", "''",
     nullptr},
    {"进货", "采购明细记录表", "数量", "仓库", "实价", "商名", "品名", "单号", "有效 <> 0"},
    {"销售", "销售记录明细表", "-数量", "发货仓库", "进价", "客户名", "品名", "单号", "有效 <> 0"},
    {"调入", "调拨明细表", "调拨数", "目标仓库", "进价", "''", "品名", "单号", "有效 <> 0"},
    {"调出", "调拨明细表", "-调拨数", "来源仓库", "进价", "''", "品名", "单号", "有效 <> 0"},
    {"拆开", "拆装记录明细表", "-数量", "仓库", "进价", "''", "品名", "单号", "拆装类别 = '拆开'"},
    {"生成", "拆装记录明细表", "数量", "仓库", "进价", "''", "品名", "单号", "拆装类别 = '生成'"},
    {"盘点", "盘点明细记录表", "数量差", "仓库", "进价", "''", "品名", "单号", "有效 <> 0"},
};
}  // namespace

namespace {
// A code compared without regard to letter case: the line tables' stock indexes compare codes so,
// and each branch finds its lines through them.
QString codeCondition() { return QStringLiteral("商品编号 = :code COLLATE NOCASE"); }
}  // namespace

QString ledgerSql(bool withCost, const QString& /*code: bound by ledgerParams*/) {
    QStringList parts;
    for (const Branch& b : kBranches) {
        const QString cost = QString::fromUtf8(b.cost);
        QString sql = QStringLiteral("SELECT 商品编号, %1 AS 单位名称, %2 AS 品名, 颜色, 尺码, 条码, 批次, ")
                          .arg(QString::fromUtf8(b.partner), QString::fromUtf8(b.name));
        // The cost column is added to all branches or to none, as UNION ALL needs the same number
        // of columns in each.
        if (withCost) sql += cost + QStringLiteral(" AS 进价, ");
        sql += QStringLiteral("%1 AS 数量, '%2' AS 备注, %3 AS 单号 FROM %4 WHERE ")
                   .arg(QString::fromUtf8(b.quantity), QString::fromUtf8(b.tag), QString::fromUtf8(b.number),
                        QString::fromUtf8(b.table));
        QStringList where;
        if (b.condition) where << QString::fromUtf8(b.condition);
        where << codeCondition() << QString::fromUtf8(b.warehouse) + QStringLiteral(" = :wh");
        int i = 0;
        // The order fixes the numbering :v1 to :v4 and must match the one in ledgerParams;
        // swapping two here would compare colours with sizes.
        for (const char* k : {"颜色", "尺码", "条码", "批次"})
            where << QStringLiteral("%1 = :v%2").arg(Stock::variantPart(QString::fromUtf8(k))).arg(++i);
        // A line without a cost belongs to the stock row without one.
        if (withCost) where << QStringLiteral("(%1 = :cost OR (%1 IS NULL AND :nocost = 1))").arg(cost);
        parts << sql + where.join(QStringLiteral(" AND "));
    }
    // UNION ALL keeps equal lines apart; a plain UNION would merge two identical sales into one
    // and falsify the ledger.
    return parts.join(QStringLiteral(" UNION ALL "));
}

QVariantMap ledgerParams(const LedgerKey& k) {
    // A blank variant text (null, "" or " ") matches every line whose part is blank, as the stock
    // row counts them all.
    const auto text = [](const QString& s) { return s.isNull() || s == QStringLiteral(" ") ? QString::fromLatin1("") : s; };
    QVariantMap p{{QStringLiteral(":wh"), k.warehouse},
                  {QStringLiteral(":v1"), text(k.yanse)},     {QStringLiteral(":v2"), text(k.chima)},
                  {QStringLiteral(":v3"), text(k.tiaoma)},    {QStringLiteral(":v4"), text(k.pici)}};
    p.insert(QStringLiteral(":code"), k.code);
    // These two exist only in a statement built with withCost, so the key's flag must equal the
    // one given to ledgerSql.
    if (k.withCost) {
        // A null cost is bound as NULL, which equals nothing in SQL; such lines are then found
        // through :nocost = 1 alone.
        p.insert(QStringLiteral(":cost"), k.cost.isNull() ? QVariant() : QVariant(k.cost.toDouble()));
        p.insert(QStringLiteral(":nocost"), k.cost.isNull() || k.cost.toString().isEmpty() ? 1 : 0);
    }
    return p;
}

// ---- Repairs -----------------------------------------------------------------------------------

const QStringList& variantTables() {
    // Both repairs below walk this list, so a table added here is changed by them too.
    static const QStringList t{QStringLiteral("颜色尺码表"),     QStringLiteral("采购明细记录表"),
                               QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表"),
                               QStringLiteral("销售记录明细表"), QStringLiteral("盘点明细记录表")};
    return t;
}

int unifyBarcode(const Db& db, const QString& code, const QString& barcode) {
    Db::Transaction tx(db);
    int n = 0;
    for (const QString& t : variantTables())
        n += db.update(QStringLiteral("UPDATE %1 SET 条码 = :b WHERE 商品编号 = :code COLLATE NOCASE").arg(t),
                       {{QStringLiteral(":b"), barcode}, {QStringLiteral(":code"), code}});
    // The commit follows the last table, so the new barcode is meant to land in all of them or in
    // none.
    tx.commit();
    return n;
}

Deleted deleteProduct(const Db& db, const QString& code) {
    // Letter case is ignored in the count, so AB1 beside ab1 gives 2 and leads to the duplicates
    // path, which is not handed the code.
    const int n = db.scalar(QStringLiteral("SELECT count(*) FROM 商品表 WHERE 商品编号 = :c COLLATE NOCASE"), {{QStringLiteral(":c"), code}})
                      .toInt();
    if (n == 1) {
        Product::remove(db, code);
        return Deleted::Product;
    }
    Product::removeDuplicates(db);
    return Deleted::Duplicates;
}

// Afterwards the product's variants can no longer be told apart by these four columns, and the old
// texts are not kept anywhere here. The single space is a value ledgerParams treats as blank.
int blankVariantTexts(const Db& db, const QString& code) {
    Db::Transaction tx(db);
    int n = 0;
    for (const QString& t : variantTables())
        n += db.update(QStringLiteral("UPDATE %1 SET 批次 = ' ', 颜色 = ' ', 尺码 = ' ', 条码 = ' ' "
                                      "WHERE 商品编号 = :code COLLATE NOCASE")
                           .arg(t),
                       {{QStringLiteral(":code"), code}});
    tx.commit();
    return n;
}

}  // namespace StockQuery
