#pragma once
// The sales order list's commands that change stored orders: delete, valid and invalid, settled
// and open, reconciled, the points mark of the lines, and two repairs. Each command is one
// transaction with its log rows: an interrupted whole-list command changes nothing. The list asks
// its questions and shows its messages; nothing here shows anything. Throw DbError.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Db;

namespace SalesCommands {

// A row of the list as the commands use it.
struct Row {
    QString number;        // 单号
    QString customerName;  // 客户名称
    double total = 0;      // 本次总额 (0 for an order without lines)
};
using Progress = std::function<void(int done, int count)>;

// The order, its lines, its after-sales reminders and the payment rows carrying its number under
// the customer's name (rows of the number booked under another name stay).
void remove(const Db& db, const Row& row, const QString& user);
// False (nothing written) when the order is valid already. Payments removed earlier stay removed.
bool makeValid(const Db& db, const QString& number, const QString& user);
// The order and its lines invalid, open, without 付款单号; its payment rows under the customer's
// name deleted.
void makeInvalid(const Db& db, const Row& row, const QString& user);
void settle(const Db& db, const Row& row, const QString& user);         // 已付金额 the total
void unsettle(const Db& db, const QString& number, const QString& user); // 已付金额 0
void reconcile(const Db& db, const QString& number, bool reconciled, const QString& user);

// Whole-list commands, row by row in list order.
void settleAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress = {});
void unsettleAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress = {});
void reconcileAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress = {});
// 特价 of every line: true, the lines earn no points; false, they do.
void markNoPoints(const Db& db, const QList<Row>& rows, bool noPoints, const QString& user,
                  const Progress& progress = {});

// Every line with a header takes the header's 仓库 as its 发货仓库.
void repairWarehouses(const Db& db);
// Partner codes "0" take the code of the first partner of the name; a line without a header gets
// one built from it. Returns the numbers of the headers added, in the order they were added.
QStringList checkLines(const Db& db, const QString& firstPriceType, const Progress& progress = {});

}  // namespace SalesCommands
