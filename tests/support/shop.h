#pragma once
// Shop data for tests: partners, documents and ledger rows written as the windows write them.
// Only add builders here; other tests rely on the ones that exist.
#include <QString>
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

// A 商品表 row for the sales and stock tests: code, name, the four prices; more columns by name.
inline void catalogueProduct(const QString& code, const QString& name, double retail, double cost,
                             double wholesale = 0, double member = 0, const QVariantMap& more = {}) {
    QVariantMap v = more;
    v.insert(QStringLiteral("商品编号"), code);
    v.insert(QStringLiteral("品名"), name);
    v.insert(QStringLiteral("单价"), retail);
    v.insert(QStringLiteral("进价"), cost);
    v.insert(QStringLiteral("批发价"), wholesale == 0 ? retail : wholesale);
    v.insert(QStringLiteral("会员价"), member == 0 ? retail : member);
    if (!v.contains(QStringLiteral("默认折扣"))) v.insert(QStringLiteral("默认折扣"), 1);
    if (!v.contains(QStringLiteral("特价"))) v.insert(QStringLiteral("特价"), 0);
    QStringList cols, marks;
    Params p;
    int i = 0;
    for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
        cols << it.key();
        marks << QStringLiteral(":v%1").arg(i);
        p.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    Db::main().exec(
        QStringLiteral("insert into 商品表(%1) values(%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), p);
}

// A 颜色尺码表 row: the variant with its opening quantity in a warehouse (blank keys are " ").
inline void openingStock(const QString& code, const QString& warehouse, double qty, const QString& barcode = QStringLiteral(" "),
                         const QString& colour = QStringLiteral(" "), const QString& size = QStringLiteral(" "),
                         double cost = 0) {
    Db::main().exec(QStringLiteral("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                                   "values(:p,:c,:s,:b,' ',:w,:q,:k)"),
                    {{"p", code}, {"c", colour}, {"s", size}, {"b", barcode}, {"w", warehouse}, {"q", qty}, {"k", cost}});
}

// Movement lines of one variant (blank keys) in a warehouse, as the documents write them.
inline void purchaseStockLine(const QString& code, const QString& warehouse, double qty, double price = 0,
                              const QString& barcode = QStringLiteral(" ")) {
    Db::main().exec(QStringLiteral("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,仓库,数量,实价,有效,短日期) "
                                   "values('JH1',:p,' ',' ',:b,' ',:w,:q,:k,-1,'2026-03-01')"),
                    {{"p", code}, {"b", barcode}, {"w", warehouse}, {"q", qty}, {"k", price}});
}
inline void salesStockLine(const QString& code, const QString& warehouse, double qty, bool valid = true,
                           const QString& barcode = QStringLiteral(" ")) {
    Db::main().exec(QStringLiteral("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,发货仓库,数量,实价,有效,短日期) "
                                   "values('XS1',:p,' ',' ',:b,' ',:w,:q,1,:v,'2026-03-01')"),
                    {{"p", code}, {"b", barcode}, {"w", warehouse}, {"q", qty}, {"v", DbValue::flag(valid)}});
}
inline void stockTakeLine(const QString& code, const QString& warehouse, double difference,
                          const QString& barcode = QStringLiteral(" ")) {
    Db::main().exec(QStringLiteral("insert into 盘点明细记录表(单号,商品编号,颜色,尺码,条码,批次,仓库,数量差,有效,日期) "
                                   "values('PD1',:p,' ',' ',:b,' ',:w,:q,-1,'2026-03-01')"),
                    {{"p", code}, {"b", barcode}, {"w", warehouse}, {"q", difference}});
}
inline void transferLine(const QString& code, const QString& from, const QString& to, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    Db::main().exec(QStringLiteral("insert into 调拨明细表(单号,商品编号,颜色,尺码,条码,批次,来源仓库,目标仓库,调拨数,有效,日期) "
                                   "values('DB1',:p,' ',' ',:b,' ',:f,:t,:q,-1,'2026-03-01')"),
                    {{"p", code}, {"b", barcode}, {"f", from}, {"t", to}, {"q", qty}});
}
// kind "拆开" (leaves the stock) or "生成" (enters it).
inline void assemblyLine(const QString& code, const QString& warehouse, const QString& kind, double qty,
                         const QString& barcode = QStringLiteral(" ")) {
    Db::main().exec(QStringLiteral("insert into 拆装记录明细表(单号,商品编号,颜色,尺码,条码,批次,仓库,拆装类别,数量,日期) "
                                   "values('CZ1',:p,' ',' ',:b,' ',:w,:k,:q,'2026-03-01')"),
                    {{"p", code}, {"b", barcode}, {"w", warehouse}, {"k", kind}, {"q", qty}});
}

}  // namespace Shop
