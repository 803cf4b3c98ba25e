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
// Re-saving a stored order (Purchase::resave, declared with the view's other services in
// backoffice/purchasing/purchaseservice.h) deletes its lines and writes them again through the
// same LineWriter, in one transaction.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "common/documents/purchaseline.h"
#include "common/documents/settled.h"

class Db;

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

}  // namespace Purchase
