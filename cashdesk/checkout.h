#pragma once
// The cash desk's commit: the checks of a sale, what is paid and settled, and the writes of the
// header, the lines and the payment row as one transaction. The lines go through the sales
// document's line writer (common/documents/saleline.h); what the till writes differently is its
// LineStamp. The till's payment decisions (settle: what is recorded as paid, its notes) are its own.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "common/documents/saleline.h"

class Db;
struct PendingCommit;

namespace Checkout {

struct Sale {
    QString number, date;  // 单号, "yyyy-MM-dd"
    QString customerName, customerCode, address, phone, contact, priceType;
    double balance = 0;  // B: the customer's balance (往来余额); above 0 is prepaid money
    QString salesman, warehouse, account, summary;
    QString uniformDiscount;  // as typed
    QString paidText;         // P as typed
    double total = 0;         // T
    double discountAmount = 0;
    QString currentUser;
    bool heldOrderLoading = false;
    QList<QVariantMap> lines;  // cart rows by field name
};

// Checks before anything is written; the first failure's message, empty when the sale may go on.
// Warnings (a sale below cost, short stock) are collected and do not stop it.
struct Check {
    QString error;
    QStringList warnings;
    double itemCount = 0;
};
struct CheckOptions {
    bool noLossWarning = false;
    bool qtyWarning = false;
};
Check check(const Sale& sale, const CheckOptions& options);

// Whether the reserved header row still waits for this sale.
bool reservationHeld(const Db& db, const QString& number);

enum class PasswordState { None, HasPassword, NoPassword, Correct, Wrong };
enum class Confirm { Commit, AskPassword };
// "确定": when the customer's prepaid money would pay part of the sale, a password the customer set
// must be confirmed first.
Confirm confirm(double balance, double total, double paid, PasswordState state);

// What the header records of the payment.
struct Settlement {
    double paidAmount = 0;  // 已付金额
    bool settled = false;   // 已清款
    QString note;           // 附加说明
    std::optional<double> payment;  // the 客户余额明细账 row's 付款金额, none for no row
    QString paymentNote;            // its 备注
};
Settlement settle(double total, double paid, double balance);

// The header values a commit and a hold both write (:s1-:s5, :s7-:s14) and the number (:n).
QVariantMap headerParams(const Sale& sale);
// The cart's lines as rows of 销售记录明细表 under the sale's number: sold (valid) or held, through
// the sales document's one line writer; lineStamp is what the till gives its lines.
enum class LineKind { Sold, Held };
Sales::LineStamp lineStamp(const Sale& sale, LineKind kind);
void insertLines(const Db& db, const Sale& sale, LineKind kind);

enum class Result { Ok, NumberLost, Failed, Unknown };
// Header, lines, payment row and log row in one transaction: all of them or none. Unknown when the
// server went away with the COMMIT on its way and could not be asked since: *pending is what
// outcome() asks about before the sale may be committed again.
Result commit(const Db& db, const Sale& sale, QString* error = nullptr, PendingCommit* pending = nullptr);
// A commit that ended Unknown, asked of the server again: Ok when it landed (announced as commit()
// does), Failed when it did not, Unknown while the server cannot be asked.
Result outcome(const Db& db, const PendingCommit& pending);

}  // namespace Checkout
