#pragma once
// Cash and bank account balances are never stored: each is the account's opening amount plus the
// money movements that name it (customer and supplier ledger rows, effective voucher lines, the
// freight of valid sales and purchase documents). This is the one place that writes that sum and
// the account ledger; every window that shows an account's money reads it from here.
//
// Signs: 资金余额 = 期初金额 − 进货金额 + 销售金额 + 其他收入 − 其他支出 − 销售运费 − 进货运费.
// The ledgers have no validity flag (every row counts with its sign; a placeholder row with a NULL
// amount counts nothing); voucher lines and document headers count while 有效 <> 0. With a period,
// each movement counts when its date column (付款日期, 短日期, 日期) lies between the two days, both
// included, compared as text with the days at 00:00; 期初金额 always counts in full.
//
// The ledger lists every movement of one account over the same dates, with the same date columns and
// the same rows as the balance (the opening amount first), so its last running balance is the
// account's 资金余额 over that period.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class Db;
using Row = QVariantMap;
using Params = QVariantMap;

namespace AccountBalance {

struct Period {
    QDate from, to;  // both days included
};

// SELECT 帐号名称, 期初金额, 进货金额, 进货运费, 销售金额, 销售运费, 其他收入, 其他支出, 资金余额 —
// one row per account of 现金银行表, by name in pinyin order. With a period it binds :d1 and :d2; one account
// binds :acc. Reads the kept day totals (below).
QString sql(bool withPeriod, bool oneAccount);
// The same result summed from the movement rows themselves: the check of the kept totals.
QString unionSql(bool withPeriod, bool oneAccount);

// The kept day totals 资金日结表: one row per account name and date (as the movement rows hold
// them), the six sums of that day's movements, kept by triggers on the five source tables in the
// same transaction as the row (a row that moves to another account, date or validity is taken out
// of its old day and added to its new one). ensureKept creates the table and the triggers and fills
// it from the rows when it is new; rebuildKept fills it again. Throw DbError.
void ensureKept(const Db& db);
void rebuildKept(const Db& db);
// The values a statement of sql() binds.
Params params(const std::optional<Period>& period, const QString& account = {});

// Every account (the list form).
QList<Row> list(const Db& db, const std::optional<Period>& period = std::nullopt);
// One account's row; empty when no account has that name.
Row row(const Db& db, const QString& account, const std::optional<Period>& period = std::nullopt);
// One account's 资金余额; 0 when there is no such account.
double balance(const Db& db, const QString& account, const std::optional<Period>& period = std::nullopt);
// Σ 资金余额 and Σ 期初金额 over every account, all dates.
struct Totals {
    double balance = 0, opening = 0;
};
Totals totals(const Db& db);

}  // namespace AccountBalance

namespace AccountLedger {
// SELECT 短日期, 单号, 帐号名称, 操作资金, 备注, 当时余额 — the movements of the account :acc
// between :d1 and :d2 (both days), opening amount first, in date order, each row with the running
// sum up to and including itself.
QString sql();
Params params(const QString& account, const AccountBalance::Period& period);
QList<Row> rows(const Db& db, const QString& account, const AccountBalance::Period& period);
}  // namespace AccountLedger
