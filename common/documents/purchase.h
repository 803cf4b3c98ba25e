#pragma once
// The purchase document (采购明细表, its lines 采购明细记录表, the payment booked with it in
// 供应商余额明细账), as the sales family has it (sales.h).
//
// Saving a new purchase order or return: the reserved header row is filled, a supplier typed by
// name is registered when staff agreed, products and variants the lines name but the catalogue
// lacks are created, the costs and sale prices of a valid order are written back to the products,
// the lines go through the one purchase line writer (purchaseline.h) and the paid amount becomes
// a ledger row, all in one transaction: the order lands whole or not at all. Nothing is shown
// here; the window checks first (purchasecheck.h), asks its questions and turns the result into
// its messages. 已清款 is Documents::settled, the rule both families share.
//
// Re-saving a stored order (the view and edit window, resave): its own payment rows follow the
// supplier, the header is updated, its lines are deleted and written again, in one transaction.
// The save and the re-save go through one routine for the products, variants and prices the
// lines name and one LineWriter; what differs between them (whether a missing product is created,
// a new variant's 期初进价, which lines set the product prices) is data passed to it.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "common/documents/purchaseline.h"
#include "common/documents/settled.h"

class Db;
struct PendingCommit;
enum class CommitOutcome;

namespace Purchase {

// The order as the entry window holds it: the boxes' texts where a check or a print variable
// reads the text, the amounts as numbers.
struct Header {
    QString number;        // N, the reserved 单号
    QString date;          // the date box text, "yyyy-MM-dd"
    QString supplierName, supplierCode;
    QString balanceText;   // the 往来余额 label: B, the supplier's balance before this order
    QString address, phone, contact;
    QString handler, warehouse, account, note, summary;
    QString freightText, totalText, paidText, discountText;  // as the boxes show them
    double freight = 0, discount = 0, paid = 0;
    double total = 0;      // T, from the lines
    bool valid = true;
    // B as a number (the label's text; 0 when it is none).
    double balance() const { return balanceText.trimmed().toDouble(); }
};

struct Doc {
    Header header;
    QList<Line> lines;
};

struct SaveContext {
    QString user;          // 操作员 / 录入员
    QString department;    // 期初仓库 of new variants
    QString retailCaption; // 价格类型 of a new supplier
    double stockUpper = 0, stockLower = 0;  // 库存上限 / 库存下限 of a new product
    bool keepsPrices = false;    // OptPurchaseKeepsPrices
    int codeDigits = 3;          // 客户编号位数
    qint64 codeBase = 1;         // 商品编号基数
};

// The placeholder of N is still a reserved, unsaved one (运费 NULL).
bool numberReserved(const Db& db, const QString& number);
// A supplier name worth registering: more than 2 GBK bytes and no 客户表 row carries it.
bool needsRegistration(const Db& db, const QString& name);

enum class SaveStatus { Saved, NumberLost };
struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    QString supplierCode;  // the code used (a registered supplier's new code)
    bool settled = false;
};

// The whole save in one transaction: supplier (when registerSupplier), products, variants,
// prices, header, lines, payment. Lines without a product code are not stored. NumberLost when
// N is no longer reserved, with nothing written. Throws DbError with nothing written. Announces
// purchases, stock and partners after the commit.
SaveResult save(const Db& db, const Doc& doc, const SaveContext& ctx, bool registerSupplier);
// The same, for the rows of the window's line table (purchaseline.h's field names).
SaveResult save(const Db& db, const Header& header, const QList<QVariantMap>& rows, const SaveContext& ctx,
                bool registerSupplier);

// A save whose COMMIT lost its answer (DbError::outcomeUnknown), asked of the server again. Landed
// announces it as save() does and gives the supplier code the order was stored under.
CommitOutcome outcome(const Db& db, const PendingCommit& pending, const QString& number, QString* supplierCode);

// ---- A stored order: load and re-save ----------------------------------------------------------

// A stored order as the view shows it. Lines carry the line table's field names (purchaseservice.h)
// plus cangku (the line's warehouse), zhibao, zhekou and ID (the stored 编号), in stored order.
struct StoredOrder {
    Header header;        // texts filled as the view's boxes show them; balanceText left empty
    QString operatorName; // 操作员
    QList<QVariantMap> lines;
};
// Nothing when no saved order has the number. With paidFromPayments (OptPaidFromPayments) 已付金额 is
// the sum of the order's payment rows. Throws DbError.
std::optional<StoredOrder> load(const Db& db, const QString& number, bool paidFromPayments);
// The sum of the payment rows booked against the order with this supplier name. Throws DbError.
double paymentSum(const Db& db, const QString& number, const QString& supplierName);

struct ResaveContext {
    QString user;          // 录入员 of the lines and the log row
    QString department;    // 期初仓库 of new variants
    bool keepsPrices = false;   // OptPurchaseKeepsPrices
    bool pricesEdited = false;  // a line's 实价, 批发价 or 会员价 was changed in this edit
};
enum class ResaveStatus { Saved, Refused, Missing };
struct ResaveResult {
    ResaveStatus status = ResaveStatus::Saved;
    QString refusal;       // Refused: the message
    bool settled = false;
};
// The checks before the question: "实收总额不能为空!", "运费不能为空!", then a line with an empty 商品编号
// that carries a quantity. Empty when the order may be saved.
QString resaveRefusal(const Header& h, const QList<QVariantMap>& lines);
// Writes the corrected order back in one transaction: the order's own payment rows follow the
// supplier, the header, the lines replaced, new variants (期初进价 0; a product the catalogue lacks
// is not created), the prices (only when edited, and only from the first line of a product whose
// newest stored purchase line is older than this order, or which has none), the log row.
// A line without a product code and without a quantity is an empty grid row and is left out.
// 已清款 by Documents::settled with B the supplier's balance without this order (its lines and its own
// payment rows left out), as the new order's save sees it. On a DbError nothing has changed.
ResaveResult resave(const Db& db, const Header& h, const QList<QVariantMap>& lines, const ResaveContext& ctx);

}  // namespace Purchase
