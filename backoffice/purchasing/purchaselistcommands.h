#pragma once
// What the purchase order list's commands do to stored orders, without the list: each command is
// one transaction with its log rows (a failure part-way changes nothing) and announces the change
// after it commits. Permissions and questions stay with the window.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class Db;
class DbError;

namespace PurchaseList {

// ---- The list and its totals -------------------------------------------------------------------

struct Filter {
    QDate from, to;            // header 日期, both days
    bool valid = true;         // YouxiaoCheck: valid orders, else the invalid ones only
    QString cleared;           // "已清款", "未清款"; anything else: both
    QString warehouse, handler;     // equal, when not blank
    QString supplier;               // 商名 contains it as typed, when not blank
    QString note, summary, number;  // contain the trimmed text, when not blank
    bool paidFromPayments = false;  // OptPaidFromPayments: 已付金额 from the order's payment rows
};
// The listed orders: the header columns of the list plus 本次总额, 件数, 欠款余额 (empty without lines;
// lines counted valid or not). Throws DbError.
QList<QVariantMap> orders(const Db& db, const Filter& filter);

struct Totals {
    double periodDiscount = 0, periodTotal = 0;  // the listed rows
    int periodCount = 0;
    double periodPaid = 0, periodReturns = 0;     // the range alone
    double allDiscount = 0, allTotal = 0, allPaid = 0, allReturns = 0, allOpening = 0;
    int allCount = 0;
};
Totals totals(const Db& db, const QList<QVariantMap>& listed, const QDate& from, const QDate& to);

// Deletes the order: header, lines, and the payments under the supplier's name numbered with it or
// naming it in 进货单号 (those under another name stay). With restoreCosts each line's product
// first takes back the line's 进价 (a product on several lines ends with the last line's). Log
// "删除进货单,单号:".
void deleteOrder(const Db& db, const QString& number, const QString& supplierName, bool restoreCosts,
                 const QString& user);

enum class ValidResult { Done, AlreadyValid, Missing };
// The lines' four prices go to their products, header and lines become valid. Log
// "进货单确认为有效，单号：".
ValidResult makeValid(const Db& db, const QString& number, const QString& user);

enum class MarkResult { Done, NoTotal };
// 已清款 with 已付金额 = the listed 本次总额 (none: an order without lines, refused). Log
// "进货单改为已清款状态，单号：".
MarkResult markSettled(const Db& db, const QString& number, std::optional<double> total, const QString& user);
// 已清款 cleared, 已付金额 kept. Log "进货单改为未清款,单号:".
void markOpen(const Db& db, const QString& number, const QString& user);
// Every listed order marked settled or open (已付金额 kept), a log row each ("进货单改为已清款,单号:" /
// "进货单改为未清款,单号:"); progress(done, count) after each order.
void markAll(const Db& db, const QStringList& numbers, bool settled, const QString& user,
             const std::function<void(int, int)>& progress = {});

// Every purchase line with a header takes the header's warehouse (all orders, not only the listed).
void repairWarehouses(const Db& db);
// Every order, line and payment of the supplier name takes the code.
void unifySupplierCode(const Db& db, const QString& name, const QString& code);

// ---- What the list window shows besides its rows ------------------------------------------------

// A statement for the result window, with its bound values.
struct Statement {
    QString sql;
    QVariantMap params;
};
// The supplier payments behind 本期付款总额 (付款日期 in the range) or, without a range, behind
// 全部付款总额: 单号, 付款日期, 付款金额, 备注, 供货单位, 单位编号, 操作员, 付款方式, by date and number.
Statement payments(std::optional<std::pair<QDate, QDate>> range);

// The list's supplier search: a typed keyword is found in the seven text columns of every partner;
// nothing typed lists the suppliers. 客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注 by code.
QList<QVariantMap> supplierSearch(const Db& db, const QString& typed);

}  // namespace PurchaseList
