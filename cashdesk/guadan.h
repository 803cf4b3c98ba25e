#pragma once
// Held orders (挂单): the cashier parks the sale being rung up under its own number, with 有效 false
// so that it counts nowhere, serves the next customer, and later takes it back into the cart (取单).
// The services below show nothing; installHeldOrders fills the checkout window's keys.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "cashdesk/checkout.h"
#include "common/db.h"

namespace HeldOrders {

// The checks of a hold, line by line: the loss warnings met before the first blank field (shown
// whatever the option says) and that field's message; error is empty when the hold may go on.
struct Check {
    QString error;
    QStringList warnings;
};
Check check(const QList<QVariantMap>& lines);

enum class Result { Ok, NumberLost, Failed };
// Header, lines and log row in one transaction. A loaded order's header is filled again and its
// lines replaced; otherwise the number must still be our unfilled reservation. NumberLost (nothing
// written) when the header row is not there any more.
Result hold(const Db& db, const Checkout::Sale& sale, QString* error = nullptr);

// The user's held orders that have lines, returns (negative quantities) included; the order loaded
// in the cart (`loaded`) is not counted, as it is being served.
int count(const Db& db, const QString& user, const QString& loaded = {});
// "挂单[03]"
QString countLabel(int n);

// The recall list: the user's held orders, newest first; reservations never filled are left out.
QString listStatement();
Params listParams(const QString& user);

struct Loaded {
    Row header;
    QList<Row> lines;  // in the order they were rung up
};
enum class LoadResult { Ok, Gone, Failed };
// Takes a held order back: reads its header and lines, logs "读取挂单" and drops the cart's own
// unfilled reservation `dropReservation`, in one transaction. The held rows stay until the next
// hold replaces them or the commit turns the order into a sale, so a cart that is cleared or a
// program that ends meanwhile loses nothing. Gone when the order is no longer held.
LoadResult load(const Db& db, const QString& number, const QString& user, const QString& dropReservation,
                Loaded* out, QString* error = nullptr);
// A held line as the cart's fields.
QVariantMap cartLine(const Row& line);

// Deletes held orders, header and lines, each with its log row; `all` adds "清空全部挂单". One
// transaction: all of them or none. Rows that are no longer held (committed meanwhile) stay.
bool remove(const Db& db, const QStringList& numbers, const QString& user, bool all, QString* error = nullptr);

}  // namespace HeldOrders

namespace Cash {
class Tform1;

// Fills the checkout window's hold and recall keys and its count label.
void installHeldOrders(Tform1& main);
void RzBitBtn9Click(Tform1& main);   // 挂单 (F7, Insert)
void RzBitBtn10Click(Tform1& main);  // 取单 (F8, PageDown)
// The count label "挂单[00]：" from the database.
void loadGuadanNumber(Tform1& main);
}  // namespace Cash
