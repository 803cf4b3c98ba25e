#pragma once
// The cash desk picker's search: the saleable variants with their live stock in the warehouse the
// cash desk sells from, narrowed by category, fuzzy text, barcode or code and name.
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

class Db;

namespace PickerQuery {

enum class Mode { Fuzzy, Barcode, CodeAndName };

struct Request {
    QString warehouse;
    Mode mode = Mode::Fuzzy;
    QString text;      // fuzzy: found in code, name, remark, 规格, mnemonic, brand or barcode
    QString code;      // Barcode: the barcode; CodeAndName: the product code
    QString name;      // CodeAndName: the product name
    QString category;  // empty: every category (a parent does not take its children's products)
    bool hideZeroStock = false;
    bool batchCost = false;  // one row per cost the stock was bought at
    // Only this product's rows: the stock is then read through the product code (see narrowed).
    QString productCode;
};

// A barcode search narrowed to the one product the barcode is stored for in 颜色尺码表, so a scan
// reads that product's stock instead of the whole warehouse's. Unchanged when the barcode is stored
// for no product or for several (the whole warehouse is searched then). Throws DbError.
Request narrowed(const Db& db, const Request& request);

// The statement and its parameters.
QString sql(const Request& request, QVariantMap* params);
// Rows with 仓库, 商品编号, 颜色, 尺码, 条码, 批次, the product's columns (品名, 规格, 商品类别,
// 特价, 辅助单位, 单位系数, 单价, 批发价, 会员价, 助记码, 默认折扣, 单位, 品牌, 备注, 进价), the
// eight movement sums and 库存数. Throws DbError.
QList<QVariantMap> search(const Db& db, const Request& request);
// The same, narrowed, as the query the picker's list loads.
QSqlQuery exec(const Db& db, const Request& request);

// "2箱1瓶" for 25 at 12 a box; the unit alone without a box factor.
QString boxText(double quantity, double perBox, const QString& boxUnit, const QString& unit);

}  // namespace PickerQuery
