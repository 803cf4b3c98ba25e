#pragma once
// Income and expense vouchers (收支单) without the windows: the checks of a save, the save of a new
// voucher into its reserved number, the re-save of a stored one, deleting and confirming, the list
// and summary statements, and the two vouchers the accounts window writes (funds transfer and
// balance correction). Every action that writes is one transaction, its log row included: a voucher
// lands whole or not at all.
//
// Header 临时收支表 and lines 临时收支明细记录 are joined by 单号 (prefix "SZ"). A reserved number is
// a header row whose 收入总额 is NULL; a save fills it. Lines count in the account balances while
// their 有效 is set (common/accounts.h). The lines' 时间 is stamped by the column's default.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;
using Params = QVariantMap;

namespace Voucher {

inline const QString kTable = QStringLiteral("临时收支表");
inline const QString kLines = QStringLiteral("临时收支明细记录");
inline const QString kMarker = QStringLiteral("收入总额");
inline const QString kTemplates = QStringLiteral("收支单格式");
inline const QString kDefaultTemplate = QStringLiteral("收支单.fr3");

struct Line {
    QString item;     // 费用名称
    double income = 0;   // 收入金额
    double expense = 0;  // 支出金额
    QString remark;   // 费用备注
    QString account;  // 操作账户
};

struct Header {
    QString number;
    QString date;  // "yyyy-MM-dd"
    QString category, handler, counterparty, user, warehouse, note, summary;
    bool valid = true;  // 直接生效
};

enum class Check { Ok, NoLines, NoCategory, NoteTooLong, SummaryTooLong, NegativeExpense, NoAccount };
// The message of a refused check.
QString text(Check c);

// Steps before the reservation check: lines present, category, the two texts' length (200 bytes).
Check checkHeader(const Header& h, const QList<Line>& lines);
struct Totals {
    double income = 0, expense = 0;
};
// Walks the lines from the first, adding up both totals; stops at a negative expense (unless
// allowed: the view window accepts them) or a blank account.
Check checkLines(const QList<Line>& lines, bool allowNegativeExpense, Totals* totals);
// "收入总额为：150元，支出总额为：12.5元，确定吗?"
QString question(const Totals& t);
// Amounts as the windows write them: the shortest form.
QString amountText(double v);

// Whether the number still names an unfilled reservation.
bool stillReserved(const Db& db, const QString& number);

enum class SaveResult { Saved, NumberTaken };
// Fills the reserved header and inserts the lines in order, with the log row "收支单，单号：…".
// NumberTaken (nothing written) when the reservation is gone. Throws DbError (nothing written).
SaveResult saveNew(const Db& db, const Header& h, const QList<Line>& lines, const QString& user);
// Re-saves a stored voucher: the header's editable columns (操作账户, 仓库 and 操作员 stay), the lines
// deleted and inserted again, the log row "修改收支单，单号：…". Throws DbError (nothing written).
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user);
// Lines, then the header rows of the number, and the log row. Throws DbError.
void remove(const Db& db, const QString& number, const QString& user);
// Sets 有效 on the header row of that 编号 and on every line of the number. Throws DbError.
void confirm(const Db& db, qint64 id, const QString& number);

// The header and lines of a stored voucher (lines in the order they were entered).
Header load(const Db& db, const QString& number);
QList<Line> loadLines(const Db& db, const QString& number);
// The staff names the summary's 经手人 and 使用人 boxes offer, in the register's order. Throws DbError.
QStringList staffNames(const Db& db);

// ---- The list --------------------------------------------------------------------------------

struct Filters {
    QDate from, to;
    QString category, handler, counterparty, user, note, summary;  // as typed
};
struct Statement {
    QString sql;
    Params params;
};
// Whole 临时收支表 rows dated in the period, narrowed by every filter that is not blank.
Statement listQuery(const Filters& f);

struct SummaryFilters {
    QDate from, to;
    QString category, counterparty, handler, user;  // "全部": no condition
};
// 其他收支汇总: effective vouchers only, identical rows collapsed.
Statement summaryQuery(const SummaryFilters& f);
// The head handed to the date-range dialog for 收支明细记录查询.
QString lineQueryHead();

// ---- Transfers and corrections (the accounts window's dialogs) --------------------------------

// 资金调拨: fills the reserved number as an effective voucher of category "资金调拨" with two lines,
// the amount out of `from` and into `to`; the header carries the amount as both totals, so the
// voucher nets to 0 in lists and summaries. NumberTaken when the reservation is gone.
SaveResult transfer(const Db& db, const QString& number, const QString& date, const QString& from,
                    const QString& to, double amount, const QString& summary, const QString& user);
// 资金修改: one line for the difference between the old and the new balance (expense when lower,
// income when higher).
SaveResult correct(const Db& db, const QString& number, const QString& date, const QString& account,
                   double oldBalance, double newBalance, const QString& user);
// 期初金额调整: the account's opening amount, with its log row.
void setOpening(const Db& db, const QString& account, double amount, const QString& user);

}  // namespace Voucher
