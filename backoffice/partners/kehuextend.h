#pragma once
// The register's bulk commands ("扩展功能↓"): settings of many partners at once, balances and points
// zeroed by ledger rows, opening values cleared, document codes repaired by name. Each command lands
// whole or not at all, its log row included; a failure throws DbError and leaves nothing changed.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Db;

namespace KehuExtend {

// A register row the command acts on.
struct Partner {
    QString code;
    QString name;
};

// Who runs the command: the user and the user's department (the warehouse written on ledger rows).
struct Who {
    QString user;
    QString warehouse;
};

// 会员折扣 := discount for every listed partner, by code.
void setDiscount(const Db& db, const QList<Partner>& list, double discount, const QString& user);
// 价格类型 := priceName for every listed partner, by code; logText is the log row.
void setPriceType(const Db& db, const QList<Partner>& list, const QString& priceName, const QString& logText,
                  const QString& user);
// 助记码 := the lower-case initials of the name, by code. progress(done, total) runs after each row.
void makeMnemonics(const Db& db, const QList<Partner>& list, const QString& user,
                   const std::function<void(int, int)>& progress = {});

// One 客户余额明细账 row of minus the balance for every listed customer whose balance is not 0;
// afterwards each is at 0. Returns the rows written.
int zeroBalances(const Db& db, const QList<Partner>& list, const Who& who);
// The same for raw points, with 积分明细账 rows.
int zeroPoints(const Db& db, const QList<Partner>& list, const Who& who);

// 期初余额 / 期初积分 := 0 in every 客户表 row, suppliers included.
void clearOpeningBalances(const Db& db, const QString& user);
void clearOpeningPoints(const Db& db, const QString& user);

// Gives the partner's code to the sales documents, sales lines, money-ledger and points rows that
// carry its name. Rows carrying the code of another register partner (a namesake) stay as they are.
// Returns the rows changed.
int repairCustomerCodes(const Db& db, const Partner& p, const QString& user);
// The same for the purchase documents, purchase lines and the supplier ledger.
int repairSupplierCodes(const Db& db, const Partner& p, const QString& user);

// The trimmed non-empty values, joined by sep.
QString joinFilled(const QStringList& values, const QString& sep);

}  // namespace KehuExtend
