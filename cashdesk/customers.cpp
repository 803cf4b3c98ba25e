/*
 * Looks up customers for the cash desk and adds new ones. all(), search() and ofType() start from
 * the same column list and differ only in filter and order, so their rows can be shown alike.
 * typeNodes() supplies the names that ofType() accepts, and standing() adds balance and points for
 * one code. save() checks and inserts within one transaction, then announces the change.
 */
#include "cashdesk/customers.h"

#include "common/oplog.h"
#include "common/db.h"
#include "common/listvalues.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "platform/clock.h"
#include "common/notifier.h"

namespace CashCustomers {
namespace {

PartnerSearch::Query customers(const QString& orderBy) {
    PartnerSearch::Query q;
    q.select = QStringLiteral("客户编号, 客户区域, 客户名称, 客户地址, 联系人, 联系方式, 客户备注, 客户类型, 价格类型, 会员折扣, 客户密码");
    q.orderBy = orderBy;
    return q;
}

}  // namespace

QList<Row> all(const Db& db) { return PartnerSearch::rows(db, customers(QStringLiteral("ID"))); }

QList<Row> search(const Db& db, const QString& text) {
    PartnerSearch::Query q = customers(QStringLiteral("客户编号"));
    q.text = text;
    q.in = {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("联系方式"),
            QStringLiteral("客户备注"), QStringLiteral("助记码")};
    return PartnerSearch::rows(db, q);
}

QList<Row> ofType(const Db& db, const QString& type) {
    PartnerSearch::Query q = customers(QStringLiteral("客户区域"));
    // "所有客户" is the entry typeNodes() puts first, not a stored type, so it sets no filter. The
    // text must stay the same in both places.
    if (type != QStringLiteral("所有客户")) q.equals = {{QStringLiteral("客户类型"), type}};
    return PartnerSearch::rows(db, q);
}

QStringList typeNodes(const Db& db) {
    QStringList l{QStringLiteral("所有客户")};
    for (const QString& v : ListValues::texts(db, QStringLiteral("客户类型")))
        if (v != QStringLiteral("供应商")) l << v;
    return l;
}

Standing standing(const Db& db, const QString& code, double pointsRate) {
    Standing s;
    // Every name the customer's rows carry counts: a rename never hides part of the balance.
    s.balance = PartnerBalance::customerTotals(db, {code}).value(code);
    s.points = PartnerPoints::shown(db, code, pointsRate);
    return s;
}

SaveResult save(const Db& db, const NewCustomer& c, const QString& user, const QDate& today) {
    // The second string names the field at fault; it is empty for the discount. Trimming serves
    // the test only: code and name are stored as typed.
    if (c.code.trimmed().isEmpty()) return {QStringLiteral("客户编号不能为空。"), QStringLiteral("code")};
    if (c.name.trimmed().isEmpty()) return {QStringLiteral("客户名称不能为空。"), QStringLiteral("name")};
    if (c.discount.trimmed().isEmpty()) return {QStringLiteral("会员折扣不能为空。"), QString()};
    // Opened before the duplicate checks so that they and the insert belong to one transaction.
    // The early returns leave without a commit, and nothing has been written by then.
    Db::Transaction t(db);
    if (db.exists(QStringLiteral("select 1 from 客户表 where 客户编号=:c"), {{QStringLiteral("c"), c.code}}))
        return {QStringLiteral("该客户编号已经存在，请更改。"), QStringLiteral("code")};
    if (db.exists(QStringLiteral("select 1 from 客户表 where 客户名称=:n"), {{QStringLiteral("n"), c.name}}))
        return {QStringLiteral("该客户名称已经存在，请更改。"), QStringLiteral("name")};
    PartnerInsert::NewPartner n;
    n.code = c.code;
    n.name = c.name;
    n.kind = c.type;
    n.priceType = c.priceType;
    n.contact = c.contact;
    n.phone = c.phone;
    n.region = c.region;
    n.address = c.address;
    n.remark = c.remark;
    n.discount = c.discount.trimmed().toDouble();
    n.email = c.email;
    n.fax = c.fax;
    n.msn = c.msn;
    n.qq = c.qq;
    n.mnemonic = c.mnemonic;
    // A birthday equal to today counts as not given, like an invalid date. Both pass a null of
    // string type instead of an empty text.
    n.birthday = c.birthday.isValid() && c.birthday != today ? QVariant(c.birthday.toString(QStringLiteral("yyyy-MM-dd")))
                                                              : QVariant(QMetaType(QMetaType::QString));
    n.brand = c.brand;
    n.hobbies = c.hobbies;
    n.other = c.other;
    n.profile = c.profile;
    n.openingBalance = 0;
    n.openingPoints = 0;
    PartnerInsert::insert(db, n);
    LogRow(db, user, QStringLiteral("收银台新增客户"));
    t.commit();
    // Comes after the commit, so that listeners reading the partners again find the new customer;
    // the failed checks above announce nothing.
    Notifier::announce(Notifier::Partners);
    return {};
}

}  // namespace CashCustomers
