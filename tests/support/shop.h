#pragma once
// Shop data for tests: products, variants with opening stock and the movement lines of every
// document kind, each line valid unless asked otherwise. Variant texts default to 红/L/690/" ".
#include <QString>

#include "common/db.h"

namespace Shop {

struct Variant {
    QString yanse = QStringLiteral("红"), chima = QStringLiteral("L"), tiaoma = QStringLiteral("690"),
            pici = QStringLiteral(" ");
};

inline void product(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"), double cost = 2,
                    double price = 3, const QString& category = QStringLiteral("饮料")) {
    db.exec(QStringLiteral("INSERT INTO 商品表(商品编号,品名,进价,单价,商品类别,单位,创建时间) VALUES(:c,:n,:j,:d,:k,'瓶','2026-01-01 08:00:00')"),
            {{"c", code}, {"n", name}, {"j", cost}, {"d", price}, {"k", category}});
}

inline void limits(const Db& db, const QString& code, const QVariant& lower, const QVariant& upper) {
    db.exec(QStringLiteral("UPDATE 商品表 SET 库存下限=:l, 库存上限=:u WHERE 商品编号=:c"), {{"c", code}, {"l", lower}, {"u", upper}});
}

inline void warehouse(const Db& db, const QString& name, const QString& code = {}) {
    db.exec(QStringLiteral("INSERT INTO 仓库表(仓库,仓库编码) VALUES(:n,:c)"), {{"n", name}, {"c", code}});
}

inline void opening(const Db& db, const QString& code, double qty, const QString& wh, double cost = 2, const Variant& v = {}) {
    db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                           "VALUES(:c,:y,:s,:t,:b,:w,:q,:p)"),
            {{"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"w", wh}, {"q", qty}, {"p", cost}});
}

inline void purchase(const Db& db, const QString& code, double qty, const QString& wh, double price = 2,
                     const QString& day = QStringLiteral("2026-03-01"), int valid = -1, const Variant& v = {},
                     const QString& number = QStringLiteral("JH001"), const QString& supplier = QStringLiteral("甲供应商")) {
    db.exec(QStringLiteral("INSERT INTO 采购明细记录表(单号,商品编号,品名,颜色,尺码,条码,批次,数量,实价,进价,仓库,有效,时间,短日期,商名) "
                           "VALUES(:n,:c,'可乐',:y,:s,:t,:b,:q,:p,:p,:w,:v,:d,:d,:g)"),
            {{"n", number}, {"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"q", qty},
             {"p", price}, {"w", wh}, {"v", valid}, {"d", day}, {"g", supplier}});
}

inline void sale(const Db& db, const QString& code, double qty, const QString& wh, double price = 3,
                 const QString& day = QStringLiteral("2026-03-02"), int valid = -1, const Variant& v = {},
                 const QString& number = QStringLiteral("XS001"), const QString& customer = QStringLiteral("张三"),
                 const QVariant& cost = 2.0) {
    db.exec(QStringLiteral("INSERT INTO 销售记录明细表(单号,商品编号,品名,颜色,尺码,条码,批次,数量,实价,进价,发货仓库,有效,时间,短日期,客户名) "
                           "VALUES(:n,:c,'可乐',:y,:s,:t,:b,:q,:p,:j,:w,:v,:d,:d,:k)"),
            {{"n", number}, {"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"q", qty},
             {"p", price}, {"j", cost}, {"w", wh}, {"v", valid}, {"d", day}, {"k", customer}});
}

inline void stockTake(const Db& db, const QString& code, double book, double counted, const QString& wh,
                      const QString& day = QStringLiteral("2026-03-03"), const Variant& v = {}) {
    db.exec(QStringLiteral("INSERT INTO 盘点明细记录表(单号,商品编号,品名,颜色,尺码,条码,批次,帐面数,盘点数,数量差,进价,仓库,有效,时间,日期) "
                           "VALUES('PD001',:c,'可乐',:y,:s,:t,:b,:k,:n,:d,2,:w,-1,:day,:day)"),
            {{"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"k", book}, {"n", counted},
             {"d", counted - book}, {"w", wh}, {"day", day}});
}

inline void transfer(const Db& db, const QString& code, double qty, const QString& from, const QString& to,
                     const QString& day = QStringLiteral("2026-03-04"), const Variant& v = {}) {
    db.exec(QStringLiteral("INSERT INTO 调拨明细表(单号,商品编号,品名,颜色,尺码,条码,批次,调拨数,进价,来源仓库,目标仓库,有效,时间,日期) "
                           "VALUES('DB001',:c,'可乐',:y,:s,:t,:b,:q,2,:f,:to,-1,:d,:d)"),
            {{"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"q", qty}, {"f", from},
             {"to", to}, {"d", day}});
}

// kind: 拆开 or 生成.
inline void assembly(const Db& db, const QString& code, const QString& kind, double qty, const QString& wh,
                     const QString& day = QStringLiteral("2026-03-05"), const Variant& v = {}) {
    db.exec(QStringLiteral("INSERT INTO 拆装记录明细表(单号,拆装类别,商品编号,品名,颜色,尺码,条码,批次,数量,进价,仓库,时间,日期) "
                           "VALUES('CZ001',:k,:c,'可乐',:y,:s,:t,:b,:q,2,:w,:d,:d)"),
            {{"k", kind}, {"c", code}, {"y", v.yanse}, {"s", v.chima}, {"t", v.tiaoma}, {"b", v.pici}, {"q", qty},
             {"w", wh}, {"d", day}});
}

}  // namespace Shop
