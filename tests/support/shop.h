#pragma once
// Shop data for tests: products, variants, categories and document lines, written straight into the
// tables the way the windows leave them. Header only.
#include <QString>
#include <QStringList>

#include "common/db.h"

namespace Shop {

// A 商品表 row; returns its ID.
inline qint64 product(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"),
                      const QString& category = QStringLiteral("饮料"), double cost = 2, double retail = 3) {
    return db.insert(QStringLiteral("insert into 商品表(商品编号,品名,商品类别,进价,单价,批发价,会员价,默认折扣,特价,创建时间) "
                                    "values(:c,:n,:k,:j,:d,:d,:d,1,0,'2026-01-01 08:00:00')"),
                     {{"c", code}, {"n", name}, {"k", category}, {"j", cost}, {"d", retail}});
}

// A 颜色尺码表 row; returns its 编号.
inline qint64 variant(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                      const QString& barcode = {}, const QString& warehouse = QStringLiteral("总店"), double qty = 0) {
    return db.insert(QStringLiteral("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                                    "values(:c,:y,:s,:t,'',:w,:q,0)"),
                     {{"c", code}, {"y", colour}, {"s", size}, {"t", barcode.isNull() ? code : barcode}, {"w", warehouse},
                      {"q", qty}});
}

// A category row (级别 0 without a parent, 1 under one).
inline void category(const Db& db, const QString& name, const QString& code = {}, const QString& parent = {}) {
    db.exec(QStringLiteral("insert into 类别表(类别名,类别码,级别,母类别名) values(:n,:c,:l,:p)"),
            {{"n", name}, {"c", code}, {"l", parent.isEmpty() ? 0 : 1}, {"p", parent}});
}

// One line of the product's variant in each of the five line tables (valid documents), carrying
// the category and the name as copies.
inline void linesEverywhere(const Db& db, const QString& code, const QString& colour = {}, const QString& size = {},
                            const QString& barcode = {}, const QString& category = QStringLiteral("饮料"),
                            double cost = 2) {
    const Params p{{"c", code}, {"y", colour}, {"s", size}, {"t", barcode.isNull() ? code : barcode}, {"k", category},
                   {"j", cost}};
    db.exec(QStringLiteral("insert into 采购明细记录表(单号,商品编号,品名,商品类别,颜色,尺码,条码,批次,进价,实价,单价,数量,有效,短日期) "
                           "values('JH1',:c,'旧名',:k,:y,:s,:t,'',:j,:j,3,10,-1,'2026-03-01')"), p);
    db.exec(QStringLiteral("insert into 销售记录明细表(单号,商品编号,品名,商品类别,颜色,尺码,条码,批次,进价,实价,数量,有效,短日期) "
                           "values('XS1',:c,'旧名',:k,:y,:s,:t,'',:j,4,2,-1,'2026-03-02')"), p);
    db.exec(QStringLiteral("insert into 盘点明细记录表(单号,商品编号,品名,商品类别,颜色,尺码,条码,批次,进价,数量差,有效) "
                           "values('PD1',:c,'旧名',:k,:y,:s,:t,'',:j,1,-1)"), p);
    db.exec(QStringLiteral("insert into 拆装记录明细表(单号,商品编号,品名,商品类别,颜色,尺码,条码,批次,进价,数量) "
                           "values('CZ1',:c,'旧名',:k,:y,:s,:t,'',:j,1)"), p);
    db.exec(QStringLiteral("insert into 调拨明细表(单号,商品编号,品名,商品类别,颜色,尺码,条码,批次,进价,调拨数,有效) "
                           "values('DB1',:c,'旧名',:k,:y,:s,:t,'',:j,1,-1)"), p);
}

inline const QStringList& lineTables() {
    static const QStringList t = {QStringLiteral("采购明细记录表"), QStringLiteral("销售记录明细表"), QStringLiteral("盘点明细记录表"),
                                  QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表")};
    return t;
}

}  // namespace Shop
