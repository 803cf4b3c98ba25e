#pragma once
// "收 银 台": the back office hands the logged-in user over to the cash desk and closes.
#include <QString>

class Db;

namespace CashDeskStart {

// The cash desk's program file beside the back office.
QString programPath();

// Signs the user off before the cash desk starts: 上线时间 one day back (as the back office's close
// does), so the cash desk's double-login guard lets the same user in, and the user's unfilled sales
// numbers removed now, so nothing the back office does later can take the cash desk's fresh one.
// Throws DbError; both land or neither.
void signOff(const Db& db, const QString& user);

}  // namespace CashDeskStart

// The tool button's command: asks first, closes a showing sales order, signs the user off, starts
// the cash desk with "doit" and the user name (the password on its standard input) and closes the
// back office.
void FlatButton30Click();
