#pragma once
// Document numbers and next free codes.
//
// A number is the table's two-letter prefix, the operator's job number (工号), the document date as
// yymmdd when daily numbering is on, and a counter (that day's or all rows of the table, plus one,
// raised while taken) zero-padded to the 单号长度 setting. It is reserved at once by a placeholder
// header row (date, number, operator; marker column left null) that the save later fills.
// The back office and the cash desk share this routine, so neither hands out a number twice.
#include <QDate>
#include <QString>
#include <optional>

class Db;

// What numbering needs of the logged-in user and the settings.
struct DocNumberUser {
    QString currentUser;        // 员工资料表.姓名, written into 操作员
    QString jobNumber;          // 员工资料表.工号
    bool dailyNumbers = false;  // option position 1
    int width = 6;              // 单号长度
};

namespace DocNumber {
// "XS" for 销售记录表 ... ; empty for a table outside the eight document kinds.
QString prefixOf(const QString& table);
// The counter with leading zeros to at least width digits; a longer counter is written whole.
QString pad(qint64 counter, int width);
// The number as the table would get it (tables outside the eight get no prefix and no job number).
QString format(const QString& table, const DocNumberUser& user, const QDate& date, qint64 counter);

// One reservation in one BEGIN IMMEDIATE transaction: the user's earlier placeholders of the table
// that this program reserved go, the counter is derived and raised while taken, the placeholder is
// inserted. Throws DbError. With `previous` given, only that earlier reservation goes (a program
// that holds one number at a time). Another program's placeholder of the same user is never taken:
// the back office and the cash desk may both have a document open under one login.
QString reserve(const Db& db, const QString& table, const QDate& date, const QString& markerColumn,
                const QString& dateColumn, const DocNumberUser& user,
                const std::optional<QString>& previous = std::nullopt);
// A number the user typed into a document window's number box. In one BEGIN IMMEDIATE transaction
// (joining the caller's, so a save may claim inside its own): the number is refused when empty or
// when any row of the table carries it (a stored document, another user's reservation, another
// program's); else this program's earlier placeholders of the table for the user go and the number
// is reserved by a placeholder (date, number, operator) held as this program's. A refused number
// changes nothing. Throws DbError.
enum class Claim { Claimed, Taken };
Claim claim(const Db& db, const QString& table, const QString& markerColumn, const QString& dateColumn,
            const QString& number, const QDate& date, const QString& currentUser);
// Whether the number still names an unfilled placeholder of the table.
bool stillReserved(const Db& db, const QString& table, const QString& markerColumn, const QString& number);
}  // namespace DocNumber

// The back office's form: failures are silent, except a wait for another computer's save that ran
// out, which is told. Returns the reserved number, or nothing when the reservation failed (the
// window's number box then keeps what it held).
std::optional<QString> Makenewdanhao(const Db& db, const QString& table, const QDate& date,
                                     const QString& markerColumn, const QString& dateColumn,
                                     const DocNumberUser& user);

// Deletes the user's placeholders of the table (marker column null) that this program reserved;
// other users' and another program's are never touched. Failures are swallowed (the window or the
// program is closing).
void ClearEmptyDan(const Db& db, const QString& table, const QString& markerColumn, const QString& currentUser);

// Placeholders of the user that no running program holds (left by a program that ended without
// clearing, a crash or a power cut), in the eight document tables; this program's own stay. Only
// where no other program of the user runs: a login that passed the double-login guard. Throws DbError.
void ClearAbandonedPlaceholders(const Db& db, const QString& currentUser);

// Next free code of a master table: row count + base, zero-padded to width, raised while taken.
// A code "0" becomes 1. Database errors reach the caller.
QString GetNewBianhao(const Db& db, const QString& table, const QString& countColumn, const QString& codeColumn,
                      int width, qint64 base);

// Next free product code inside a category: category code + counter padded to digits, the counter
// starting at the category's product count + base. At most 301 codes are looked up; past that the
// user is told to change the settings and the next (unchecked) code comes back.
QString GetNewProBianhao(const Db& db, const QString& table, const QString& categoryCode,
                         const QString& codeColumn, const QString& categoryName, int digits, qint64 base);
