#pragma once
// Payments taken on a stored sales order afterwards (the view window's payment panel): rows of the
// customer ledger 客户余额明细账 carrying the order's number in 单号 and 销售单号, so the balance
// counts them as money received and a re-save relabels them with the order's customer.
// Adding the amount still owed settles the order; changing or deleting a payment leaves the
// order's header as it is. Each action is one transaction with its log row.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class Db;

namespace SalesPayments {

// 编号, 单号, 付款金额, 付款方式, 日期, 操作员, 类型 ('付款'), 备注, 客户名称, 客户编号: the order's
// payments under the customer's code, oldest first.
QList<QVariantMap> list(const Db& db, const QString& customerCode, const QString& orderNumber);

// A typed amount: blanks around it, a currency sign and thousands separators are allowed.
// Nothing when it is not a number.
std::optional<double> amount(const QString& typed);

struct Order {
    QString number;
    QString customerCode, customerName;
    QString account;  // the window's 付款方式
    double total = 0; // the order total as shown
    double paid = 0;  // the paid amount as shown
};

enum class Added { Payment, PaymentAndSettled };
// Inserts the payment (dated today, 备注 "查看销售单付款", 仓库 the user's department); when it is
// exactly the amount still owed the order becomes settled with 已付金额 the total. Throws DbError.
Added add(const Db& db, const Order& order, double amount, const QString& user, const QString& department);
// The payment row's new amount. Throws DbError.
void change(const Db& db, qint64 id, double amount, const QString& orderNumber, const QString& user);
// Throws DbError.
void remove(const Db& db, qint64 id, const QString& orderNumber, const QString& user);

}  // namespace SalesPayments
