#pragma once
// Shop data for tests: partners, documents and ledger rows written as the windows write them.
// Only add builders here; other tests rely on the ones that exist.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "common/db.h"

namespace Shop {

// A 客户表 row; kind "客户", "会员", "批发", "供应商" ... Returns its ID.
inline qint64 partner(const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                      double openingBalance = 0, double openingPoints = 0, const QVariantMap& more = {}) {
    QVariantMap v = more;
    v.insert(QStringLiteral("客户编号"), code);
    v.insert(QStringLiteral("客户名称"), name);
    v.insert(QStringLiteral("客户类型"), kind);
    v.insert(QStringLiteral("期初余额"), openingBalance);
    v.insert(QStringLiteral("期初积分"), openingPoints);
    if (!v.contains(QStringLiteral("会员折扣"))) v.insert(QStringLiteral("会员折扣"), 1);
    QStringList cols, marks;
    Params p;
    int i = 0;
    for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
        cols << it.key();
        marks << QStringLiteral(":v%1").arg(i);
        p.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    return Db::main().insert(
        QStringLiteral("insert into 客户表(%1) values(%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), p);
}

// A sales header (优惠金额 as given, valid) without lines.
inline void saleHeader(const QString& number, const QString& code, const QString& name, double discount = 0,
                       const QString& date = QStringLiteral("2026-03-01")) {
    Db::main().exec(QStringLiteral("insert into 销售记录表(单号,日期,客户编号,客户名称,优惠金额,运费,有效,已清款) "
                                   "values(:n,:d,:c,:m,:x,0,-1,0)"),
                    {{"n", number}, {"d", date}, {"c", code}, {"m", name}, {"x", discount}});
}

// A sales line; valid unless said otherwise.
inline void saleLine(const QString& number, const QString& code, const QString& name, double price, double qty,
                     bool valid = true, bool special = false, const QString& product = QStringLiteral("P001"),
                     const QString& date = QStringLiteral("2026-03-01")) {
    Db::main().exec(QStringLiteral("insert into 销售记录明细表(单号,商品编号,品名,客户编号,客户名,实价,数量,有效,特价,短日期) "
                                   "values(:n,:p,:pn,:c,:m,:price,:q,:v,:s,:d)"),
                    {{"n", number}, {"p", product}, {"pn", QStringLiteral("品") + product}, {"c", code}, {"m", name},
                     {"price", price}, {"q", qty}, {"v", DbValue::flag(valid)}, {"s", DbValue::flag(special)},
                     {"d", date}});
}

// A purchase header and a purchase line of a supplier.
inline void purchaseHeader(const QString& number, const QString& code, const QString& name, double discount = 0) {
    Db::main().exec(QStringLiteral("insert into 采购明细表(单号,日期,商号,商名,优惠金额,运费,有效) values(:n,'2026-03-01',:c,:m,:x,0,-1)"),
                    {{"n", number}, {"c", code}, {"m", name}, {"x", discount}});
}
inline void purchaseLine(const QString& number, const QString& code, const QString& name, double price, double qty,
                         bool valid = true) {
    Db::main().exec(QStringLiteral("insert into 采购明细记录表(单号,商品编号,商号,商名,实价,数量,有效,短日期) "
                                   "values(:n,'P001',:c,:m,:p,:q,:v,'2026-03-01')"),
                    {{"n", number}, {"c", code}, {"m", name}, {"p", price}, {"q", qty}, {"v", DbValue::flag(valid)}});
}

// A customer money ledger row (amount null: a reserved placeholder).
inline void customerPayment(const QString& code, const QString& name, const QVariant& amount,
                            const QString& number = QStringLiteral("FK000001")) {
    Db::main().exec(QStringLiteral("insert into 客户余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称) "
                                   "values(:n,:a,'2026-03-02','现金',:c,:m)"),
                    {{"n", number}, {"a", amount}, {"c", code}, {"m", name}});
}
inline void supplierPayment(const QString& code, const QString& name, const QVariant& amount) {
    Db::main().exec(QStringLiteral("insert into 供应商余额明细账(单号,付款金额,付款日期,付款方式,单位编号,单位名称) "
                                   "values('FK000001',:a,'2026-03-02','现金',:c,:m)"),
                    {{"a", amount}, {"c", code}, {"m", name}});
}
// A manual points row.
inline void pointsRow(const QString& code, const QString& name, double points) {
    Db::main().exec(QStringLiteral("insert into 积分明细账(操作积分,操作日期,客户编号,客户名称,备注) values(:p,'2026-03-02',:c,:m,'修改积分')"),
                    {{"p", points}, {"c", code}, {"m", name}});
}

// A 商品表 row with its variant rows (one per {颜色, 尺码, 条码, 批次}, opening 0 in the warehouse).
inline void productWithVariants(const QString& code, const QString& name, double cost, double retail,
                                const QList<QStringList>& variants = {},
                                const QString& warehouse = QStringLiteral("总仓"), const QString& category = {}) {
    Db::main().exec(QStringLiteral("insert into 商品表(商品编号,品名,规格,单位,进价,单价,批发价,会员价,商品类别,助记码,默认折扣) "
                                   "values(:c,:n,'500ml','瓶',:j,:d,:d,:d,:lb,'',1)"),
                    {{"c", code}, {"n", name}, {"j", cost}, {"d", retail}, {"lb", category}});
    for (const QStringList& v : variants)
        Db::main().exec(QStringLiteral("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                                       "values(:c,:y,:m,:b,:p,:w,0,:j)"),
                        {{"c", code}, {"y", v.value(0)}, {"m", v.value(1)}, {"b", v.value(2)}, {"p", v.value(3)},
                         {"w", warehouse}, {"j", cost}});
}

}  // namespace Shop
