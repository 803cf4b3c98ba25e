#pragma once
// What the purchase order window does to its lines and to the database, without the window:
// the line table and its line check, totals, the save's checks in the window's words, the supplier
// search, the product picker's queries and adds (purchasepicker.cpp); and for a stored order its
// payments, returns and copies (purchaseview.cpp). The document itself, its save and re-save in
// one transaction, its load, its checks as data and its print values are common/documents/purchase*.h.
//
// The line table (MemTable) is an interface: other windows append purchase lines to it by these
// field names (letter case ignored, MemTable::appendByFieldName), and each appended row is posted,
// so the line check completes it:
//   商品编号 product code        pinming  name             guige    规格
//   leibie   category            danwei   unit             tiaoma   barcode of the variant
//   yanse    colour              chima    size             pici     batch
//   scjinjia last cost paid to this supplier (filled by the line check)
//   jinjia   the product's cost when taken                 shijia   this purchase's unit cost
//   shuliang quantity in base units (below 0: returned)   xiaoji   subtotal (calculated)
//   danjia   retail price        pifajia  wholesale price  huiyuanjia member price
//   SPbeizhu the product's remark                          beizhu   line remark
//   Beizhu2  second line remark  pinpai   brand            zjma     pinyin initials
//   fzshuliang quantity in auxiliary units (text)          fzdanwei auxiliary unit
//   fzxishu  base units per auxiliary unit                 fandian  rebate
//   c1 c2 c3 free fields         Xuhao    row number (calculated)
//   ID, kcshuliang, gybianhao, jinhuodanhao, zhibao, junjia, guoqidate: kept, never saved
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "common/documents/purchase.h"
#include "common/documents/purchasecheck.h"
#include "common/documents/purchaseprint.h"
#include "platform/numberinput.h"

class Db;
class MemTable;
using Row = QVariantMap;

namespace Purchase {

// ---- The line table ---------------------------------------------------------------------------

// What the calculated subtotal needs to know when it is shown.
struct SubtotalView {
    std::function<bool()> showCost;      // permission 3: subtotals shown, else empty
    std::function<bool()> fourDecimals;  // OptFourDecimals
};
// Defines the fields above on an empty table.
void defineLineTable(MemTable& table, const SubtotalView& view);

// A line's subtotal as the total counts it: cost × quantity rounded to one decimal (four with
// OptFourDecimals), whether or not the user may see it.
double subtotal(double cost, double quantity, bool fourDecimals);
// Σ subtotals over the lines.
double grossSum(const MemTable& table, bool fourDecimals);

// A price formula: operator then number ("*1.5", "+3"). The price from the cost rounded to two
// decimals; nullopt when the formula leaves the price alone (other operator, empty, or a
// remainder that is not a number).
std::optional<double> applyFormula(const QString& formula, double cost);

// "2箱1个" for 25 with factor 12; the unit alone when the factor is not above 0.
QString auxQuantityText(double quantity, double factor, const QString& auxUnit, const QString& unit);
// The base quantity for a text typed into 辅助数量: a number of boxes ("3", "1.5"), or the column's
// own form ("2箱1个", "2箱"). Nothing when the product has no boxes or the text is neither.
std::optional<double> auxQuantityTyped(const QString& text, double factor, const QString& auxUnit,
                                       const QString& unit);

// The quantities the line table holds.
constexpr double kMinQuantity = NumberInput::kLineQuantity.min;
constexpr double kMaxQuantity = NumberInput::kLineQuantity.max;
// What a typed grid cell of a line gets told, empty when the text may go in: a number field that
// is no number or out of range, a 辅助数量 that cannot be read. `caption` names the column.
QString cellRefusal(const QVariantMap& line, const QString& field, const QString& caption, const QString& text);

// 实价 of the supplier's latest line of the product with a cost above 0.
std::optional<double> lastCost(const Db& db, const QString& supplierCode, const QString& productCode);

// The colours of the product's variants, in the order they were added; the sizes of one colour
// (blank sizes left out). For the line table's drop-downs.
QStringList variantColours(const Db& db, const QString& productCode);
QStringList variantSizes(const Db& db, const QString& productCode, const QString& colour);
// No product in the catalogue yet.
bool catalogueEmpty(const Db& db);

struct LineCheckContext {
    bool priceFormula = false;  // OptPurchasePriceFormula
    QString retailFormula, wholesaleFormula, memberFormula;
    bool mayReadCost = false;  // permission 3
    bool pasting = false;
    bool auxTyped = false;  // the post follows typing into 辅助数量
    QString supplierCode;
};
// The check every post of a line runs: defaults, formulas, last cost (a line not checked before),
// the auxiliary quantity text.
void checkLine(const Db& db, MemTable& table, int row, const LineCheckContext& ctx);

// ---- Suppliers ----------------------------------------------------------------------------------

// 客户表 rows of kind 供应商 (all for an empty key, else those whose name, code, contact,
// initials, phone, address or remark contain it), by code.
QList<Row> searchSuppliers(const Db& db, const QString& keyword);
// The balance label's text for a chosen supplier.
QString balanceText(const Db& db, const QString& supplierCode);

// ---- Saving --------------------------------------------------------------------------------------

// The window's text of a refusal (checkHeader), empty for None; whether it sends the focus to
// the supplier name.
QString refusalText(HeaderRefusal refusal);
bool refusalFocusesName(HeaderRefusal refusal);
// Checks 1 to 10 of the header in order: the first refusal's text, empty when all pass.
// *focusName is set when the message sends the focus to the supplier name.
QString headerRefusal(const Header& h, bool* focusName = nullptr);

// Checks 12 and 13 of every line in order (checkLines), in the window's words: the loss warnings
// shown between them (unless noLossWarning), then the first refusal.
struct LineReview {
    QStringList warnings;
    QString refusal;
};
LineReview reviewLines(const QList<QVariantMap>& lines, bool noLossWarning);

// ---- The product picker ------------------------------------------------------------------------

// A product list as the query gives it: one value list per product, read without a map per row
// (a keyword may list the whole catalogue).
struct ProductList {
    QStringList columns;
    QList<QVariantList> rows;
    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    Row row(int i) const;
    Row first() const { return row(0); }
};
// Products by exact code, or by keyword over code, name, 规格, initials, brand and remark within
// one category (empty: all), ordered by code.
ProductList findProducts(const Db& db, const QString& text, bool exact, const QString& category = {});
// The product's distinct variants (商品编号, 颜色, 尺码, 批次, 条码).
QList<Row> variantsOf(const Db& db, const QString& code);

enum class AddMode { Plain, Single, Barcode };
enum class AddResult { Added, Raised, NoVariants, Nothing };
// Adds a product (a row of findProducts) with its variants to the lines. `current` is the
// variant row the single mode adds; `barcode` the scanned text of the barcode mode. *touched gets
// the line raised, or the last line appended (-1 when nothing was added).
AddResult addProduct(MemTable& lines, const Row& product, const QList<Row>& variants, AddMode mode,
                     int current = 0, const QString& barcode = {}, int* touched = nullptr);
// One new line for a product and variant, without looking for an existing one.
void appendLine(MemTable& lines, const Row& product, const Row& variant);

// The barcode entry's lookup: a barcode adds its variant, a keyword with one product adds its
// first variant; otherwise the picker should open with the text.
enum class EntryResult { Added, NoVariants, OpenPicker };
EntryResult enterBarcode(const Db& db, MemTable& lines, const QString& text, int* touched = nullptr);

// A line of a text import: barcode, tab, quantity. The quantity is read whole.
struct ImportLine {
    QString barcode;
    QString quantity;
    bool hasTab = false;
};
ImportLine parseImportLine(const QString& line);

// ---- Printing --------------------------------------------------------------------------------------

// Every variable of the purchase order template, by name (printValues).
inline QVariantMap printVariables(const Header& h, const PrintCompany& company) { return printValues(h, company); }

// ---- A stored order: payments (purchaseview.cpp) -----------------------------------------------
// The stored order, load, paymentSum, resaveRefusal and resave are common/documents/purchase.h.

// The payment rows booked against the order with this supplier name: 编号, 单号, 日期, 付款金额, 类型,
// 备注, 单位名称, 单位编号, 操作员, 付款方式. Throws DbError.
QList<Row> payments(const Db& db, const QString& number, const QString& supplierName);
struct NewPayment {
    QString number, supplierCode, supplierName, account, user, department;
    double amount = 0;
    QDate date;
};
// Each in one transaction with its log row. Throw DbError.
void addPayment(const Db& db, const NewPayment& p);
void changePayment(const Db& db, qint64 id, double amount, const QString& number, const QString& user);
void deletePayment(const Db& db, qint64 id, const QString& number, const QString& user);

// ---- The supplier settlement's payment records ------------------------------------------------

// The supplier's running statement by 时间: the opening row (类型 "期初"), one row per purchase order
// with its lines' total and the order's 优惠金额 once (类型 "进货", 付款金额 = −Σ 实价 × 数量 + 优惠金额),
// the payment rows (类型 "付款"). Columns 时间, 编号, 单号, 日期, 付款金额, 类型, 备注, 单位名称, 单位编号,
// 操作员, 付款方式. Dates from..to, both days. Throws DbError.
QList<Row> supplierRecords(const Db& db, const QString& code, const QDate& from, const QDate& to);
// The supplier's balance (the first group of its name and code); nothing when no row carries the
// code at all. Throws DbError.
std::optional<double> supplierBalance(const Db& db, const QString& code);
// Deletes one payment row by 编号. Throws DbError.
void deleteSupplierPayment(const Db& db, qint64 id);
// A new 优惠金额 for a stored order, with its log row, in one transaction. Throws DbError.
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user);

// ---- Returns and copies of a stored order ------------------------------------------------------

enum class CopyKind { Return, Purchase };
// What the purchase entry window (TJinHuoDan, registered opener) takes to start a return or a copy of
// the order: "clear" true, "paid", "account", "handler", "note", "summary", "freight", "warehouse",
// "supplier" (the name it searches and takes) and "lines" (by line field name). A return's lines are
// all negative and it starts with nothing paid (paying the order's total back would book a payment
// to the supplier); a copy keeps the quantities and takes the order's 本次总额 as paid.
QVariantMap entryCopy(const StoredOrder& order, CopyKind kind);
// The sales entry's lines for "转销售": the purchase price becomes the cost, the retail price the sale
// price; each line from the order's warehouse.
QList<QVariantMap> salesCopyLines(const StoredOrder& order);

}  // namespace Purchase
