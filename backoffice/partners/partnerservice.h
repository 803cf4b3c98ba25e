#pragma once
// What the partner windows change in the database: new partners, the edit with its rename
// cascade, deletion, customer passwords and after-sales records, and what the edit window reads.
// Each change is one user action in one transaction; nothing here shows a message. New rows and
// searches go through the shop's one partner insert and search (common/search/partnersearch.h).
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class Db;

namespace Partners {

// The boxes of the add and edit windows, as typed.
struct Partner {
    QString code, name, kind, priceType, discount, region, address, contact, phone, fax, email, remark,
        bank, hobbies, brand, qq, msn, profile, pinyin, openingBalance, openingPoints, salesman;
    QString birthday;  // "yyyy-MM-dd"; empty: none (add) or unchanged (edit)
};

// Who acts, for 录入员 and the log.
struct Actor {
    QString user;
};

enum class Check {
    Ok,
    NoCode,
    NoName,
    NoDiscount,
    NoPriceType,
    NoKind,
    NoOpeningBalance,
    NoOpeningPoints,
    CodeTaken,
    DiscountNotNumber,
    OpeningBalanceNotNumber,
    OpeningPointsNotNumber,
};

// A 客户表 row carries exactly this name.
bool nameExists(const Db& db, const QString& name);
bool codeExists(const Db& db, const QString& code);

// New partner: the checks of the add dialog in their order, then one row.
Check add(const Db& db, const Partner& p, const Actor& who);

// Saves an edited partner loaded under loadedCode and carries a new code or name into every
// table that holds a copy, matched by the old code only, all in one transaction; the log row
// joins it. Throws DbError (nothing changed).
Check save(const Db& db, const QString& loadedCode, const Partner& p, const Actor& who);

// Tables that keep a partner's code, for the cascade and the delete check: table, code column,
// name column, and whether only suppliers' copies live there.
struct CopyOf {
    const char* table;
    const char* code;
    const char* name;
    bool suppliersOnly;
};
const QList<CopyOf>& copies();

enum class Removal { Removed, InUse, NotFound };
// Deletes every register row of the code, unless documents or ledger rows still name it.
Removal remove(const Db& db, const QString& code, const QString& name, const Actor& who);

// Customer passwords: stored as the lower-case hex MD5 of the text; never shown.
bool passwordMatches(const QString& storedDigest, const QString& typed);
void setPassword(const Db& db, const QString& code, const QString& name, const QString& password, const Actor& who);
// Back to the installation's default password (DefaultPassword), logged.
void resetPassword(const Db& db, const QString& code, const QString& name, const Actor& who);

// After-sales records of the edit window.
struct AfterSale {
    QString date, content, result, number, salesman, remindDays;
};
enum class AfterSaleCheck { Ok, NoContent, DaysNotNumber };
AfterSaleCheck addAfterSale(const Db& db, const AfterSale& a, const QString& code, const QString& name,
                            const Actor& who);
void removeAfterSale(const Db& db, qint64 id, const QString& name, const Actor& who);
void cancelReminders(const Db& db, const QString& code);
void cancelReminder(const Db& db, qint64 id);

// ---- What the edit window reads ----

// How many register rows carry the code (more than one splits its balance and points).
int rowsWithCode(const Db& db, const QString& code);
// The customer's ten most bought products (品名, 规格, 数量), most first. Throws DbError.
QSqlQuery favourites(const Db& db, const QString& code);
// The customer's last thirty sales lines (短日期, 商品编号, 品名, 规格, 单位, 数量, 实价, 品牌). Throws DbError.
QSqlQuery recentLines(const Db& db, const QString& code);
// The customer's after-sales records, oldest first. Throws DbError.
QSqlQuery afterSales(const Db& db, const QString& code);

}  // namespace Partners
