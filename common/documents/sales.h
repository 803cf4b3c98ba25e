#pragma once
// The sales document (销售记录表 and its lines 销售记录明细表), for the back office and the till.
//
// Saving a new sales order: the reserved header row is filled, the lines (through the one line
// writer of saleline.h, which the till's sale uses too), the after-sales reminders and the payment
// row are written, and a customer typed by name is created when staff agree, all in one
// transaction. Nothing is shown here; the window asks its questions first and turns the result
// into its messages. 已清款 is Documents::settled, the rule both families share.
//
// Re-saving a stored order (the view and edit window, resave): the payment rows carrying its
// number relabelled with the customer, the header updated on its stored 单号, its lines and
// after-sales rows deleted and written again through the same LineWriter, in one transaction.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "common/documents/saleline.h"
#include "common/documents/settled.h"

class Db;
struct PendingCommit;
enum class CommitOutcome;

namespace Sales {

// The order as the entry window holds it.
struct Header {
    QString number;        // N, the reserved 单号
    QString date;          // "yyyy-MM-dd"
    QString customerName;  // C
    QString customerCode;  // K: the chosen customer, empty when a name was typed
    QString address, phone, contact;
    QString salesman, warehouse, account, note, summary, shipping, priceType;
    bool valid = true;
    double freight = 0;
    double discountAmount = 0;  // D, 优惠金额
    double total = 0;           // T, 本次总额
    double paid = 0;            // P, 已付金额
    double balance = 0;         // B, the customer's 往来余额 as shown
};

// A row of the entry window's line table, by its field names (商品编号, pinming, shuliang, shijia,
// SHday ...); lineFromRow reads it.
using LineRow = QVariantMap;

struct Doc {
    Header header;
    QList<Line> lines;
};

struct Context {
    QString user;               // 操作员 / 录入员
    QString retailCaption;      // price type of a customer created here
    int customerCodeDigits = 4;
    qint64 codeBase = 0;        // 商品编号基数
};

enum class Result {
    Saved,
    NumberTaken,  // the number is no longer a reserved, unsaved one
    NoCustomer,   // no code for the customer and none to be created
};

struct Outcome {
    Result result = Result::Saved;
    QString customerCode;     // the order's customer
    bool customerCreated = false;
};

// The code of the customer (never a supplier) with exactly this name; empty when none.
QString customerCodeByName(const Db& db, const QString& name);
// The number is reserved and not yet saved (its placeholder row still has 运费 empty).
bool numberReserved(const Db& db, const QString& number);
// A saved sales order already carries the number.
bool numberSaved(const Db& db, const QString& number);

// The customer's latest line of the product (by the customer's name) sold above 0: its 实价 and
// 短日期. Nothing when there is none.
struct LastPrice {
    double price = 0;
    QString date;
};
std::optional<LastPrice> lastPrice(const Db& db, const QString& customerName, const QString& productCode);
// The till's form: the customer's (by code) latest 实价 above 0 of the product (code as typed).
std::optional<double> lastPriceByCustomerCode(const Db& db, const QString& customerCode, const QString& productCode);
// What the customer has bought on valid orders: Σ(实价 × 数量) of each order less its 优惠金额.
double customerSpent(const Db& db, const QString& customerCode);

// Header, lines, after-sales rows, payment row and log in one transaction. With createCustomer and
// no code in the header, a 客户表 row is added for the typed name first. Throws DbError; on any
// failure nothing is written.
Outcome save(const Db& db, const Doc& doc, const Context& context, bool createCustomer = false);
// The same, for the rows of the window's line table.
Outcome save(const Db& db, const Header& header, const QList<LineRow>& rows, const Context& context,
             bool createCustomer = false);

// A save whose COMMIT lost its answer (DbError::outcomeUnknown), asked of the server again. Landed
// announces it as save() does and gives the customer code the order was stored under.
CommitOutcome outcome(const Db& db, const PendingCommit& pending, const QString& number, QString* customerCode);

// What the order's line rows carry of the document: its date and the save's time in 时间, each
// line's own warehouse, "销售单" / "销售退货".
LineStamp lineStamp(const Header& header, const QString& customerCode, const Context& context,
                    const QDateTime& now);

// Re-saving a stored order from the view window. The header's number is the stored 单号, its
// customerCode the code the window holds; 有效 and 时间 keep what is stored.
enum class ResaveResult {
    Saved,
    NoOrder,          // no saved order of that number
    UnknownCustomer,  // the typed customer name is not the stored one and no customer has it
    BlankProduct,     // a line with a quantity has no 商品编号 (outcome.row)
};
struct ResaveOutcome {
    ResaveResult result = ResaveResult::Saved;
    QString customerCode;
    int row = -1;         // the refused line
    double balance = 0;   // B given to Documents::settled
};
// The customer's balance without this order: its lines and the payment rows carrying its number
// left out, as the balance stood before the order was entered. That is B for 已清款.
// Lines without a product code and without a quantity are empty grid rows and left out.
// Throws DbError; on any failure nothing is written.
ResaveOutcome resave(const Db& db, const Doc& doc, const Context& context);
ResaveOutcome resave(const Db& db, const Header& header, const QList<LineRow>& rows, const Context& context);

// The new 优惠金额 of one sales order and its log row "修改优惠金额,销售单号:…", one transaction.
// Throws DbError.
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user);

}  // namespace Sales
