#pragma once
// Batch settlement: one payment to (or from) one partner spread over the partner's open documents.
// The supplier settlement (purchase orders, 供应商余额明细账) and the customer settlement (sales
// orders, 客户余额明细账) share it: the family says which tables; the allocation, the checks before
// confirming and the writes are the same.
//
// Amounts are held in whole cents (every comparison is of numbers rounded to the cent, never of
// formatted texts). The window keeps the rows; the allocation and the edits change them in memory;
// nothing reaches the database before `apply`, which writes the order updates, the ledger rows and
// the log rows in one transaction.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Db;

namespace Settlement {

// An amount in whole cents, and back.
qint64 cents(double amount);
double amount(qint64 cents);

// One open document in the list.
struct Order {
    QString number;           // 单号
    QString date, warehouse, partnerName, partnerCode;
    qint64 discount = 0;      // 优惠金额
    qint64 total = 0;         // 本次总额: Σ 实价 × 数量 − 优惠金额 (0 without lines)
    qint64 paid = 0;          // 已付金额
    std::optional<qint64> pay = 0;  // 本次支付; empty when the user cleared the cell
    bool ticked = false;      // 选择: settle in full
    double pieces = 0;        // 件数
    QVariantMap extra;        // the family's extraColumns of the header, by column name
    qint64 owed() const { return total - paid; }
};

// Auto-allocation of `payment` over the rows in list order. `balance` is the 往来余额 shown (the
// partner owes when it is negative). Rows whose 本次总额 is 0 are left as they are; every other
// row is set again from what is left, so running it twice gives the same rows.
void allocate(QList<Order>& rows, qint64 payment, qint64 balance);

// Ticking pays the owed amount, unticking pays nothing.
void setTicked(Order& row, bool ticked);
// A double-click: a row being paid gets nothing, else it is paid in full.
void toggle(Order& row);
// Σ 本次支付; nothing when a row's 本次支付 is empty.
std::optional<qint64> sum(const QList<Order>& rows);

// What 确定 finds before asking.
enum class Check {
    Go,             // ask with `payment`
    EmptyPay,       // "本次支付不能为空，请改为0"
    NothingOwed,    // empty list and a balance of 0
    BalanceZero,    // a list but a balance of 0
    PaymentRaised,  // several rows and a payment below their sum: the payment is now the sum; stop
};
struct Review {
    Check check = Check::Go;
    qint64 payment = 0;   // the payment to confirm (or the raised one)
    qint64 sum = 0;       // Σ 本次支付 after the review
    bool excess = false;  // several rows and a payment above their sum: the rest is prepaid
};
// `balance` empty: the partner's balance could not be read (not a balance of 0). With one row whose
// 本次支付 differs from the payment the allocation runs again (when `reallocateOne`; the customer
// window only while its list was never entered) and the rows change.
Review review(QList<Order>& rows, qint64 payment, std::optional<qint64> balance, bool reallocateOne = true);

// The writes a confirmed payment makes.
struct OrderUpdate {
    QString number;
    bool settle = false;        // 已清款 −1 and 已付金额 = 本次总额; else 已付金额 = paid
    qint64 paid = 0;            // the new 已付金额
    bool stampPayment = false;  // 付款单号 := the payment's number
};
struct LedgerEntry {
    QString order;  // empty: the part of the payment without an order
    qint64 amount = 0;
};
struct Plan {
    QList<OrderUpdate> updates;
    QList<LedgerEntry> ledger;
};
Plan plan(const QList<Order>& rows, qint64 payment);

// ---- The two families -------------------------------------------------------------------------

struct Family {
    QString header, lines, ledger;   // 采购明细表 / 采购明细记录表 / 供应商余额明细账
    QString partnerColumn;           // 商号 / 客户编号 (header)
    QString partnerNameColumn;       // 商名 / 客户名称 (header)
    QString ledgerOrderColumn;       // 进货单号 / 销售单号
    QString logSettled, logPart;     // "进货单付款已清款，单号：" …
    QString logEmpty, logDone;       // "供应商批量结帐,供货商:" …
    QStringList extraColumns;        // header columns carried in each Order's `extra` (shown or printed)
};
const Family& suppliers();
const Family& customers();

// The partner's valid, unsettled documents dated from..to (both days), by 单号. Throws DbError.
QList<Order> openOrders(const Db& db, const Family& family, const QString& partnerCode, const QDate& from,
                      const QDate& to);

struct Payment {
    QString number;      // the reserved "FK" number
    QDate date;
    QString account, user, partnerName, partnerCode, remark, warehouse;
};
// Writes the plan in one transaction: order updates, ledger rows under the payment's number, the log
// rows. Nothing is written when a statement fails (DbError). Announces the change after the commit.
void apply(const Db& db, const Family& family, const Payment& payment, const Plan& plan, bool emptyList);

}  // namespace Settlement
