#pragma once
// What the checkout window loads when it first shows, apart from its widgets.
#include <QString>
#include <QStringList>

class Db;
struct CashState;

namespace CashStartup {

enum class Guard { Ok, UpdateUnfinished, UpdateMarker };
// An update the back office has not finished leaves the data folder unusable for selling.
Guard guard(const Db& db);
QString guardMessage(Guard g);

// The settings rows into the state, with their defaults; the option string unpacked. A value that
// must be a number and is not keeps its default and is named in *problems.
void loadSettings(const Db& db, CashState& s, QStringList* problems);

// The user's open shift, or a new one clocked in now. False when the open shift cannot be read back.
bool clockIn(const Db& db, CashState& s);

enum class IniResult { Ok, Missing };
// data/data.ini by line number. Picker positions that are not numbers stay 0 and are named in *problems.
IniResult loadDataIni(CashState& s, QStringList* problems);

struct Customer {
    QString name, code, contact, address, phone, priceType;
    bool found = false;
};
// The first customer by code who is not a supplier; the cash desk sells to them by default.
Customer defaultCustomer(const Db& db, CashState& s);

// The checkout window's drop-down choices, in table order: staff names (业务员), the sales order's
// additional notes (销售单附加说明), warehouses and accounts.
QStringList staffNames(const Db& db);
QStringList warehouses(const Db& db);
QStringList accounts(const Db& db);

// Frees the number this program reserved and did not sell: only a placeholder row (no 运费 yet)
// of this user; another program of the same user keeps its own. Failures are swallowed.
void dropReservation(const Db& db, const QString& number, const QString& user);

// The message for a value that is not a number, in the system's words.
QString notANumberMessage(const QString& what, const QString& value);

}  // namespace CashStartup
