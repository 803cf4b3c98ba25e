#pragma once
// Products (商品表) and their variants (颜色尺码表): the reads and writes that the product windows,
// the archive and batch creation share.
//
// A product is identified by its code 商品编号 alone, compared without regard to letter case; the
// database does not enforce uniqueness (duplicates can exist and the archive removes them). A variant
// is identified by the five texts 商品编号, 颜色, 尺码, 条码, 批次, matched exactly, as the stock union
// matches document lines; one 颜色尺码表 row per variant and warehouse holds the opening quantity and
// cost. Barcodes are not unique. An empty text and the blank " " are both "none" for a variant text,
// but they are different stored values: nothing here turns one into the other.
//
// Every value goes in as a bound parameter. Every write runs in one Db::Transaction.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Db;

namespace Product {

// One 商品表 row. Field names follow the entry grids' fields.
struct Record {
    qint64 ID = 0;              // ID; 0 until stored
    QString code;               // 商品编号
    QString leibie;             // 商品类别
    QString pinming;            // 品名
    QString zjma;               // 助记码
    QString guige;              // 规格
    QString danwei;             // 单位
    QString pinpai;             // 品牌
    QString beizhu;             // 备注 (the product's remark)
    double jinjia = 0;          // 进价: the current purchase price
    double danjia = 0;          // 单价: retail
    double pifajia = 0;         // 批发价: wholesale
    double huiyuanjia = 0;      // 会员价: member
    double zhekou = 1;          // 默认折扣: 1 = no discount
    bool tejia = false;         // 特价
    double kucun_top = 0;       // 库存上限
    double kucun_bottom = 0;    // 库存下限
    QString fzdanwei;           // 辅助单位
    double fzxishu = 0;         // 单位系数: units of sale in one auxiliary unit
    int SHday = 0;              // 售后提醒: after-sales reminder days, 0 = none
    QString jianjie;            // 简介
    QString createdAt;          // 创建时间 "yyyy-MM-dd HH:mm:ss"; empty: now, on insert
    QString gybianhao;          // 供应商编号 (read only here; the purchase order writes it)
    QString tejiaEnd;           // 特价到期时间 (read only here)
};

// The five texts that identify a variant.
struct VariantKey {
    QString code, yanse, chima, tiaoma, pici;  // 商品编号 颜色 尺码 条码 批次
    bool operator==(const VariantKey&) const = default;
};

// One 颜色尺码表 row: a variant in one warehouse.
struct Variant {
    qint64 ID = 0;          // 编号; 0 for a row not stored yet
    QString code;           // 商品编号
    QString yanse;          // 颜色
    QString chima;          // 尺码
    QString tiaoma;         // 条码
    QString pici;           // 批次
    QString QCcangku;       // 期初仓库
    double QCnumber = 0;    // 期初数量
    double QCjinjia = 0;    // 期初进价
    VariantKey key() const { return {code, yanse, chima, tiaoma, pici}; }
};

// ---- Codes ---------------------------------------------------------------------------------

// A code the windows accept: not blank after trimming, no single or double quote, valid Unicode.
bool validCode(const QString& code);

// ---- Reading --------------------------------------------------------------------------------

// The product with this code, letter case ignored; of duplicates the one with the smallest ID.
// Callers take the stored code from it (record.code), never the typed one: lines and variants
// must carry the code exactly as 商品表 holds it.
std::optional<Record> find(const Db& db, const QString& code);
bool exists(const Db& db, const QString& code);
// A sale line still carries the code (letter case ignored): a new product of that code would
// count those lines in its stock.
bool usedInSaleLines(const Db& db, const QString& code);
// Some product carries exactly this name (letter case ignored): the hint "品名已存在".
bool nameExists(const Db& db, const QString& name);
// Every category name of 类别表 in table order: the pick list of a line's 类别.
QStringList categoryNames(const Db& db);

// The product's variant rows in table order (编号).
QList<Variant> variants(const Db& db, const QString& code);
// A 颜色尺码表 row with these five texts exists, in any warehouse.
bool variantExists(const Db& db, const VariantKey& key);

// A barcode lookup: the first variant row carrying it (lowest 编号) and how many rows carry it.
struct BarcodeMatch {
    QString code;   // 商品编号 of the first row; empty when none
    Variant first;
    int rows = 0;
};
BarcodeMatch findBarcode(const Db& db, const QString& barcode);

// ---- Line copies ----------------------------------------------------------------------------

// The five line tables that keep copies of a product's values.
const QStringList& lineTables();

// The product's values a new document line of the table starts with, by line column: 商品类别,
// 商品编号, 品名, 助记码, 规格, 单位, 品牌, 辅助单位, 单位系数 and the remark (in 商品备注 for purchase and
// sale lines, whose 备注 is the line's own remark; in 备注 for the others); purchase lines also the
// three sale prices, sale lines also 售后提醒 and 特价. Costs are the document's own and not here.
QVariantMap lineCopy(const Record& product, const QString& lineTable);

// After an edit: rewrites the copies of every line of oldCode in the five tables with the product's
// values (code included). The lines' costs and the sale lines' 特价 are never rewritten. Returns the
// number of lines changed. Runs in one transaction (joins the caller's).
int rewriteLineCopies(const Db& db, const QString& oldCode, const Record& product);

// Renames a variant key of one product in 颜色尺码表 and in the five line tables. Returns rows changed.
int renameVariant(const Db& db, const QString& code, const VariantKey& from, const VariantKey& to);

// ---- Writing --------------------------------------------------------------------------------

enum class SaveResult {
    Saved,
    InvalidCode,     // blank or holding a quote
    CodeTaken,       // another 商品表 row has the code (letter case ignored)
    CodeInSaleLines  // a new product only: sale lines still carry the code
};

// A new product with its variant rows (each takes the product's code), in one transaction that
// checks the code again under the write lock, so two computers cannot create one code twice.
// The code is trimmed; the other values are written as given; an empty createdAt becomes now.
// On Saved, product.ID and the variants' IDs are set. Text that is not valid Unicode (half of a
// surrogate pair) in any field is refused with a DbError naming the field; nothing is written.
SaveResult insert(const Db& db, Record& product, QList<Variant>& variantRows);

// Adds variant rows to an existing product (batch creation, purchase orders): each takes the code
// exactly as given. One transaction.
void addVariants(const Db& db, QList<Variant>& variantRows);

// An edited product, in one transaction: the 商品表 row(s) of openedCode get the record's values
// (创建时间 becomes now), the copies in the line tables follow, the variant rows of openedCode are
// replaced by variantRows; a row whose key changed since loading (renames: old key -> row) renames
// that variant everywhere: in every line and in every variant row of the old key. The code is trimmed; a changed code
// must not belong to another product. After the commit the picture follows the code.
struct VariantEdit {
    Variant row;
    std::optional<VariantKey> renamedFrom;  // the key as loaded, when the user changed it
};
SaveResult saveEdit(const Db& db, const QString& openedCode, Record& product, const QList<VariantEdit>& variantRows);

// Deletes one product: its 商品表 rows (this code, letter case ignored) and its variant rows.
void remove(const Db& db, const QString& code);
// Removes every duplicated code of 商品表, keeping the row with the smallest ID of each (letter case
// ignored). Variant rows stay. Returns the rows removed.
int removeDuplicates(const Db& db);

// ---- Price levels ---------------------------------------------------------------------------

// The configured names of the three sale prices (settings 单价设定, 批发价设定, 会员价设定).
struct PriceCaptions {
    QString retail = QStringLiteral("单价");
    QString wholesale = QStringLiteral("批发价");
    QString member = QStringLiteral("会员价");
};
// The sale price column (单价, 批发价 or 会员价) that a partner's price type picks; an empty or
// unknown type picks retail.
QString salePriceColumn(const QString& priceType, const PriceCaptions& captions = {});
double salePrice(const Record& product, const QString& priceType, const PriceCaptions& captions = {});

// ---- Pictures: PIC/<商品编号>.jpg beside the programs ------------------------------------------

// The folder.
QString pictureDir();
// The picture's path, or an empty text when the code cannot be a plain file name inside PIC/
// (empty, ".", "..", a '/' or '\\', a control character, a name too long): such a product has no
// picture. Every other code maps to exactly PIC/<code>.jpg.
QString picturePath(const QString& code);
bool hasPicture(const QString& code);
// Copies a chosen JPEG file in as the product's picture, creating PIC/ on first use; never
// overwrites an existing picture.
bool storePicture(const QString& code, const QString& sourceFile);
// Renames the picture after a change of code. Nothing happens when the old file is missing; a
// file of the new name blocks the rename and both stay.
bool renamePicture(const QString& oldCode, const QString& newCode);
bool deletePicture(const QString& code);

}  // namespace Product
