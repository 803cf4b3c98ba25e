#pragma once
// The services behind the catalogue windows: saving a new product with its lists, the commands of
// the product view, the archive's list, deletions and batch commands. Nothing here shows a box;
// each user action is one transaction.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "common/db.h"
#include "common/product.h"

namespace Catalogue {

// Who acts: written into the log.
struct Actor {
    QString user;        // CurrentUser
    QString warehouse;   // UserDepartment: the default warehouse of new variant rows
};

// ---- Price formulas: "*1.3" multiplies the purchase price, "+5" adds to it ------------------

// The formula's sale price for a purchase price, rounded to two decimals; nothing for a formula
// that starts with another character or whose tail is not a number.
std::optional<double> formulaPrice(const QString& formula, double purchasePrice);
// A typed number: the whole trimmed text must convert.
std::optional<double> number(const QString& text);

// ---- New product ----------------------------------------------------------------------------

struct NewProductResult {
    Product::SaveResult result = Product::SaveResult::Saved;
    bool addedCategory = false, addedName = false;
    QStringList addedLists;  // 规格, 单位, 品牌, 备注 kinds that got a new value
};
// Adds a missing category (first level, no code), name and list values (规格 单位 品牌 备注 from the
// product), the variant rows and the product row, and the log line: all in one transaction, so a
// refusal or failure writes nothing and saving again never doubles the variants.
NewProductResult saveNew(const Db& db, const Actor& actor, Product::Record& product, QList<Product::Variant>& variants);

// ---- Product view -----------------------------------------------------------------------------

// The edited product in one transaction with its line copies, variant rows and renames; the log
// line follows a successful save, and so does the picture of a new code.
Product::SaveResult saveEdit(const Db& db, const Actor& actor, const QString& openedCode, Product::Record& product,
                             const QList<Product::VariantEdit>& variants);
// The purchase price into the product and into every line of it: purchase lines' 实价, the 进价 of
// sale, stock-taking, assembly and transfer lines.
int syncCost(const Db& db, const Actor& actor, const QString& code, double price);
// Deletes one stored variant row (by 编号) of the product. Logged.
void deleteVariant(const Db& db, const Actor& actor, const QString& code, qint64 id);
// The variant rows of the product go. Logged.
void clearVariants(const Db& db, const Actor& actor, const QString& code);
// Every variant row of every product goes. Logged.
void clearAllVariants(const Db& db, const Actor& actor);
// Each product (all, or the given codes) gets exactly these colour/size/batch rows: barcode = the
// product's code, quantity and cost 0, warehouse = the actor's. Logged.
struct ColourSize {
    QString yanse, chima, pici;
};
void unifyVariants(const Db& db, const Actor& actor, const QList<ColourSize>& rows, const QStringList* codes);

// ---- Archive ------------------------------------------------------------------------------------

struct Filter {
    QString category, code, name, spec, mnemonic, remark, brand;
};
// The archive's statement: every non-blank box narrows the list (category exactly, the others by
// "contains"; % and _ are plain characters). Values are bound.
QString filterSql(const Filter& filter, Params* params);
// Text for LIKE ... ESCAPE '\' matching the text anywhere.
QString containsPattern(const QString& text);

// The archive's other lists: every product by code; one category (binds :c); one code as stored
// (binds :c); the 30 added last.
QString allProductsSql();
QString categoryProductsSql();
QString exactCodeSql();
QString newestProductsSql();
// A product's purchase history (binds :code), cut where the date dialog puts the period:
// head + condition + tail.
QString costHistoryHead();
QString costHistoryTail();
// A product's daily sum of sale (or purchase) prices for the chart window (binds :code); the value
// column is 售价 (or 进价), the label 短日期.
QString priceSumsSql(bool salePrice);

// Deletes exactly these 商品表 rows. A row whose code is named by document lines and is the last
// row of that code is refused (its code lands in *refused); variant rows go with the last row of a
// code. One transaction; logged per product. Returns the rows deleted.
int deleteProducts(const Db& db, const Actor& actor, const QList<qint64>& ids, QStringList* refused);
// Listed products' retail price from their last sale line's 实价 (a 0 there takes the last purchase
// line's 单价); products without sales stay as they are.
int regenerateRetail(const Db& db, const Actor& actor, const QList<qint64>& ids);
// Listed products' 助记码 from their names.
int regenerateMnemonics(const Db& db, const Actor& actor, const QList<qint64>& ids);

// ---- Batch commands ---------------------------------------------------------------------------------

// List commands act on the rows with these IDs; each returns the rows changed. The progress hook
// gets (row, rows) after each row. All run in one transaction with the log line.
using Progress = std::function<void(int, int)>;
int setByFormula(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column,
                 const QString& formula, const QString& logText, const Progress& progress = {});
// column := column + column * p (or 进价 := 单价 * ratio with fromColumn 单价).
int scaleColumn(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column,
                const QString& fromColumn, double factor, bool addToItself, const QString& logText,
                const Progress& progress = {});
int setColumn(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column, double value,
              const QString& logText, const Progress& progress = {});
// One statement over all products, logged.
int runAll(const Db& db, const Actor& actor, const QString& sql, const Params& params, const QString& logText);
// The archive's commands on every product.
enum class AllProducts {
    MemberPriceIsRetail,     // 会员价 := 单价
    WholesalePriceIsRetail,  // 批发价 := 单价
    UpperLimit,              // 库存上限 := value
    LowerLimit,              // 库存下限 := value
    OpeningZero,             // every variant row's 期初数量 := 0
    NoSpecialPrice,          // 特价 := 0
    NoCommission,            // 提成率 := 0
};
int runAll(const Db& db, const Actor& actor, AllProducts what, const QVariant& value, const QString& logText);
// For each listed product: its 进价 into the line tables (purchase 实价, the others' 进价).
int syncListedCosts(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress = {});
// For each listed product: 颜色 尺码 批次 := " " (blank) or 条码 := 商品编号 in the variant rows and
// the five line tables.
int blankListedVariants(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress = {});
int barcodeAsCode(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress = {});
// The owner's typed statement ("SQL" + statement): logged first, then run in one transaction.
int runOwnerSql(const Db& db, const Actor& actor, const QString& commandText);

// ---- The entry windows' lists ---------------------------------------------------------------------

// The names (品名表) of a category, in pinyin order; all names in category order.
QStringList namesOfCategory(const Db& db, const QString& category);
QStringList allNames(const Db& db);
// Whether a product of this name is stored already.
bool nameUsed(const Db& db, const QString& name);
// The rows of a style (款式表: 颜色 尺码 条码 批次), in their order; the styles there are.
QList<Row> styleRows(const Db& db, const QString& style);
QStringList styles(const Db& db);
// The lists the style and name editors show and change (编号/ID first).
QString styleTableSql();
QString nameTableSql();
// A product's 20 last sale lines (binds :c), newest first.
QString recentSalesSql();
// A product's sale lines in a period (binds :code, :d1, :d2), with cost and profit where shown.
QString salesDetailSql(bool withCost);

// The safety copy 自动备份.mdb in the backup folder (empty: data/). False with the reason.
bool autoBackup(const Db& db, const QString& backupFolder, QString* error);

}  // namespace Catalogue
