#pragma once
// The one partner search and the one insert of a new partner (客户表), for every window of both
// programs that lists partners or registers one: the till's customer picker and its new customer,
// the partner register and its add dialog, the purchase order's supplier pick and the sales order's
// customer search.
//
// Suppliers are the 客户表 rows of kind "供应商"; every other kind, an empty one included, is a
// customer. Typed text is found anywhere in the columns named (LIKE through likeContains: % and _ are
// plain characters; letter case of ASCII ignored) and always passed as a parameter; column names
// come from the caller's code only.
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Db;

namespace PartnerSearch {

enum class Kind { Customers, Suppliers, All };

// 客户编号, 客户名称, 联系人, 联系方式, 助记码, 客户地址, 客户备注: where the pick lists look for
// a typed text.
const QStringList& textColumns();

struct Query {
    Kind kind = Kind::Customers;
    QString select = QStringLiteral("*");  // the select list (from the caller's code)
    QString text;                           // trimmed; found in any of `in`; empty: no such filter
    QStringList in = textColumns();
    QList<QPair<QString, QString>> contains;  // column contains the value (trimmed; empty: skipped)
    QList<QPair<QString, QVariant>> equals;   // column equals the value
    // Further conditions written by the caller's code, with their parameters (no typed text spliced).
    QStringList where;
    QVariantMap params;
    QString orderBy = QStringLiteral("客户编号");  // empty: table order
};

// The statement and its parameters (names without the colon).
QString sql(const Query& query, QVariantMap* params);
// Throw DbError.
QList<QVariantMap> rows(const Db& db, const Query& query);
QSqlQuery exec(const Db& db, const Query& query);

// The shapes the pick lists ask for.
// The sales order's customer pick (its 购货单位 button): 单位编号, 单位名称, 单位地址, 联系人, 联系方式,
// 客户备注, 价格类型, 会员折扣 by code. A copied order looks the name up exactly (any kind); an
// empty name lists the customers, of the region when one other than "全部区域" is chosen; a typed name
// is found in the seven text columns of every partner, suppliers included.
Query salesCustomerPick(const QString& typed, bool copiedOrder, const QString& region);
// The purchase order's supplier pick: 客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注 of the
// suppliers by code, the keyword found in the seven text columns.
Query supplierPick(const QString& keyword);

}  // namespace PartnerSearch

namespace PartnerInsert {

// The columns of a new 客户表 row. A member left invalid (QVariant()) is not written, so the row
// gets the column's default, as each window wrote only its own columns; a null of a type writes NULL.
struct NewPartner {
    QVariant code, name, kind, priceType, discount, region, address, contact, phone, email, fax, remark, other,
        hobbies, brand, qq, msn, profile, mnemonic, birthday, openingBalance, openingPoints, salesman, enteredBy;
};

// The partner a document registers when its typed name is new: kind "客户" (sales) or "供应商"
// (purchases), 会员折扣 1, 助记码 the name's lower-case initials, opening balance and points 0, 录入员
// the user.
NewPartner fromDocument(const QString& kind, const QString& code, const QString& name, const QString& address,
                        const QString& contact, const QString& phone, const QString& priceType, const QString& user);

// One insert, inside the caller's transaction. Throws DbError.
void insert(const Db& db, const NewPartner& partner);
// Many, in their order, inside the caller's transaction: partners that write the same columns go
// 100 to a statement (on the server, as insertEach). Throws DbError.
void insertAll(const Db& db, const QList<NewPartner>& partners);
// The same for count partners, make(i) giving the i-th as it is written: on the server they stream
// to it, so it stores the first while the next are made (inside a transaction, numbered as one
// insert after another would number them but without the table's trigger where it may). Throws DbError.
void insertEach(const Db& db, qsizetype count, const std::function<NewPartner(qsizetype)>& make);

}  // namespace PartnerInsert
