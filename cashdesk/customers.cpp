#include "cashdesk/customers.h"

#include "common/oplog.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/utils.h"
#include "platform/clock.h"
#include "common/notifier.h"

namespace CashCustomers {
namespace {

const QString kColumns = QStringLiteral(
    "select 客户编号, 客户区域, 客户名称, 客户地址, 联系人, 联系方式, 客户备注, 客户类型, 价格类型, 会员折扣, "
    "客户密码 from 客户表 where coalesce(客户类型,'')<>'供应商'");

}  // namespace

QList<Row> all(const Db& db) { return db.rows(kColumns + QStringLiteral(" order by ID")); }

QList<Row> search(const Db& db, const QString& text) {
    // The text as typed: '%' and '_' are no wildcards.
    QStringList any;
    for (const char* c : {"客户编号", "客户名称", "联系人", "联系方式", "客户备注", "助记码"})
        any << QStringLiteral("%1 like :t escape '\\'").arg(QString::fromUtf8(c));
    return db.rows(kColumns + QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QStringLiteral(") order by 客户编号"),
                   {{QStringLiteral("t"), likeContains(text.trimmed())}});
}

QList<Row> ofType(const Db& db, const QString& type) {
    if (type == QStringLiteral("所有客户")) return db.rows(kColumns + QStringLiteral(" order by 客户区域"));
    return db.rows(kColumns + QStringLiteral(" and 客户类型=:t order by 客户区域"), {{QStringLiteral("t"), type}});
}

QStringList typeNodes(const Db& db) {
    QStringList l{QStringLiteral("所有客户")};
    for (const QVariant& v : db.column(QStringLiteral("select 下拉值 from 属性设置表 where 类别='客户类型' and "
                                                      "coalesce(下拉值,'')<>'供应商' order by 编号")))
        l << v.toString();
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
    if (c.code.trimmed().isEmpty()) return {QStringLiteral("客户编号不能为空。"), QStringLiteral("code")};
    if (c.name.trimmed().isEmpty()) return {QStringLiteral("客户名称不能为空。"), QStringLiteral("name")};
    if (c.discount.trimmed().isEmpty()) return {QStringLiteral("会员折扣不能为空。"), QString()};
    Db::Transaction t(db);
    if (db.exists(QStringLiteral("select 1 from 客户表 where 客户编号=:c"), {{QStringLiteral("c"), c.code}}))
        return {QStringLiteral("该客户编号已经存在，请更改。"), QStringLiteral("code")};
    if (db.exists(QStringLiteral("select 1 from 客户表 where 客户名称=:n"), {{QStringLiteral("n"), c.name}}))
        return {QStringLiteral("该客户名称已经存在，请更改。"), QStringLiteral("name")};
    db.exec(QStringLiteral(
                "insert into 客户表(客户编号,客户名称,客户类型,价格类型,联系人,联系方式,客户区域,客户地址,客户备注,"
                "会员折扣,客户邮箱,客户传真,MSN号码,QQ号码,助记码,客户生日,消费品牌,兴趣爱好,其它资料,客户简介,"
                "期初余额,期初积分) values(:a1,:a2,:a3,:a4,:a5,:a6,:a7,:a8,:a9,:a10,:a11,:a12,:a13,:a14,:a15,:a16,"
                ":a17,:a18,:a19,:a20,0,0)"),
            {{QStringLiteral("a1"), c.code},
             {QStringLiteral("a2"), c.name},
             {QStringLiteral("a3"), c.type},
             {QStringLiteral("a4"), c.priceType},
             {QStringLiteral("a5"), c.contact},
             {QStringLiteral("a6"), c.phone},
             {QStringLiteral("a7"), c.region},
             {QStringLiteral("a8"), c.address},
             {QStringLiteral("a9"), c.remark},
             {QStringLiteral("a10"), c.discount.trimmed().toDouble()},
             {QStringLiteral("a11"), c.email},
             {QStringLiteral("a12"), c.fax},
             {QStringLiteral("a13"), c.msn},
             {QStringLiteral("a14"), c.qq},
             {QStringLiteral("a15"), c.mnemonic},
             {QStringLiteral("a16"), c.birthday.isValid() && c.birthday != today
                                         ? QVariant(c.birthday.toString(QStringLiteral("yyyy-MM-dd")))
                                         : QVariant(QMetaType(QMetaType::QString))},
             {QStringLiteral("a17"), c.brand},
             {QStringLiteral("a18"), c.hobbies},
             {QStringLiteral("a19"), c.other},
             {QStringLiteral("a20"), c.profile}});
    LogRow(db, user, QStringLiteral("收银台新增客户"));
    t.commit();
    Notifier::announce(Notifier::Partners);
    return {};
}

}  // namespace CashCustomers
