#pragma once
// The member desk (会员管理): member cards (a 客户表 row of kind "会员" whose code is the card number),
// prepaid top-ups (a 客户余额明细账 row without a number; negative ones reduce the balance) and
// manual points adjustments (a 积分明细账 row in raw points). Each write is one transaction with its
// log row. Balances and points are read through PartnerBalance and PartnerPoints only.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class Db;
using Row = QVariantMap;

namespace Members {

// The list: customers (every kind but 供应商) whose 客户编号, 客户名称, 联系人, 联系方式, 客户备注 or
// 其它资料 holds the text, by code.
QList<Row> list(const Db& db, const QString& text);
// Removes one 客户表 row by ID (no other table is touched).
void remove(const Db& db, qint64 id);

struct Card {
    QString code, name, contact, phone, remark, other, discount, birthday, opening;
};
enum class CardResult { Issued, NoCode, NoName, NoDiscount, NoOpening, BadNumber, CodeExists, NameExists };
bool codeExists(const Db& db, const QString& code);
bool nameExists(const Db& db, const QString& name);
// Checks, then inserts the card and its log row. Throws DbError.
CardResult issue(const Db& db, const Card& card, const QString& user);

// A member as the top-up and adjustment panels show it.
struct Member {
    QString code, name, contact, phone, discount, priceType, remark;
    double balance = 0;
    double points = 0;  // shown points: raw × rate
};
// The register row of that code (exact), with its balance and points; none when there is no row.
std::optional<Member> lookup(const Db& db, const QString& code, double pointsRate);

// An amount as staff type it: a number, blanks around allowed; none otherwise.
std::optional<double> amount(const QString& text);

struct TopUp {
    QString code, name, account, user, warehouse, date;
    double amount = 0;
};
void topUp(const Db& db, const TopUp& t);
// The voucher's single values: 当前余额 as before, 最新余额 as before plus the amount.
QVariantMap voucherValues(const TopUp& t, const QString& company, const QString& phone, const QString& contact,
                          double balanceBefore);

struct Adjustment {
    QString code, name, remark, user, warehouse, date;
    double points = 0;  // raw points
};
void adjust(const Db& db, const Adjustment& a);

// "会员充值记录": the opening row(s) and every money-ledger row of the name; binds :name.
QString topUpHistorySql();

}  // namespace Members
