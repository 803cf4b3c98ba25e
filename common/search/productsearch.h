#pragma once
// The one product search. Every window that lets staff pick a product asks here: the chooser of the
// sales order and the stock operations (with the live stock of each variant in one warehouse), the
// till's picker (the same, from the till's warehouse) and the purchase picker (products alone,
// without stock).
//
// With stock, a row is one variant in the warehouse as the stock readers group it (common/stock.h):
// the variant keys, the product's columns, the eight movement sums, 库存数 and 辅助数量. Only the
// products that can match are read, through the product's indexes, a few hundred to a statement,
// however many match; a search without a text (the whole warehouse) reads the warehouse once and
// filters it here. Both ways give the same rows (wholeWarehouse is the second way alone, the
// oracle of the tests).
//
// Matching rules, the same for every caller:
// - Keyword: the trimmed text found anywhere in 商品编号, 品名, 备注, 规格, 助记码, 品牌 or 条码,
//   letter case ignored; % and _ are plain characters. An empty text finds every row.
// - Exact: 商品编号 equal to the trimmed text (letter case ignored) and 颜色, 尺码, 条码, 批次 equal to
//   the typed parts.
// - Barcode: 条码 equal to the typed barcode.
// - CodeAndName: 商品编号 and 品名 equal, as typed.
// A blank variant part is one whether it was typed or stored as "" or " ".
// The category, when given, is compared with 商品类别 as it is (a parent does not take its children's
// products). Keyword rows come by 商品编号, the other modes' by 库存数 ascending; ties by the variant.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class Db;

namespace ProductSearch {

enum class Mode { Keyword, Exact, Barcode, CodeAndName };

struct Query {
    QString warehouse;
    Mode mode = Mode::Keyword;
    QString text;  // Keyword: the keyword; Exact and CodeAndName: the product code
    QString name;  // CodeAndName: 品名
    QString colour, size, barcode, batch;  // Exact: the variant; Barcode: barcode alone
    QString category;                      // empty: every category
    bool hideZero = false;                 // only 库存数 above 0
    bool batchCost = false;                // one row per cost the variant was bought at (进价 from the lines)
};

// Rows as value lists under one column list (a keyword may list the whole warehouse).
struct Table {
    QStringList columns;
    QList<QVariantList> rows;
    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    QVariantMap row(int i) const;  // empty for a row outside the table
    QList<QVariantMap> maps() const;
};

// Columns: 仓库, 商品编号, 颜色, 尺码, 条码, 批次 (and 进价 with batchCost), 品名, 规格, 商品类别, 特价,
// 售后提醒, 辅助单位, 单位系数, 单价, 批发价, 会员价, 助记码, 默认折扣, 单位, 品牌, 备注 (and the
// product's 进价 without batchCost), 期初数量, 进货数量, 销售数量, 盘点数量差, 调出数量, 调入数量,
// 拆开数量, 生成数量, 库存数, 辅助数量. Throws DbError.
Table find(const Db& db, const Query& query);
// The same rows, read over the whole warehouse and filtered here. Throws DbError.
Table wholeWarehouse(const Db& db, const Query& query);

// ---- Without stock ----

struct ProductQuery {
    QString text;
    bool exact = false;  // 商品编号 equal to the trimmed text, as typed; the category is then not asked
    QString category;    // empty: every category
    bool inCategory = false;  // the text is also found in 商品类别 (the summary's product picker)
};
// Rows of 商品表 (商品类别, 商品编号, 品名, 规格, 单位, 进价, 单价, 会员价, 批发价, 品牌, 备注, 助记码,
// 辅助单位, 单位系数) by exact code, or whose 商品编号, 品名, 规格, 助记码, 品牌 or 备注 contain the
// trimmed text (empty: all) within the category; ordered by 商品编号. Throws DbError.
Table products(const Db& db, const ProductQuery& query);

}  // namespace ProductSearch
