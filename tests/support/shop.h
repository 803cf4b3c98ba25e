#pragma once
// Shop data for tests: products, documents, partners and payments written straight into the tables,
// as the windows would leave them. Header only; every function takes the connection to write to.
#include <QList>
#include <QString>
#include <QVariant>

#include "common/db.h"

namespace Shop {

inline void product(const Db& db, const QString& code, const QString& name = QStringLiteral("商品"),
                    const QVariant& lower = {}, const QVariant& upper = {}, const QString& category = QStringLiteral("类别")) {
    db.exec(QStringLiteral("insert into 商品表(商品编号,品名,规格,单位,商品类别,库存下限,库存上限) values(:c,:n,'规格','个',:k,:lo,:up)"),
            {{":c", code}, {":n", name}, {":k", category}, {":lo", lower}, {":up", upper}});
}

// An opening quantity of one variant in a warehouse.
inline void opening(const Db& db, const QString& code, const QString& warehouse, double qty,
                    const QString& colour = QString(), const QString& size = QString()) {
    db.exec(QStringLiteral("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values(:c,:co,:s,'','',:w,:q,0)"),
            {{":c", code}, {":co", colour}, {":s", size}, {":w", warehouse}, {":q", qty}});
}

struct Line {
    QString code;
    double qty;
    double price;      // 实价
    double list = 0;   // 单价 (the price before discount)
    double cost = 0;   // 进价
    QString warehouse = {};  // empty: the document's
};

struct Doc {
    QString number;
    QString date;  // "yyyy-MM-dd"
    QString warehouse;
    QString partnerCode, partnerName;
    double discount = 0;  // 优惠金额
    bool valid = true;
    QList<Line> lines;
    QString payment = QStringLiteral("现金");
    QString clerk = QStringLiteral("管理员");
};

inline void purchaseDoc(const Db& db, const Doc& d) {
    const int valid = DbValue::flag(d.valid);
    db.exec(QStringLiteral("insert into 采购明细表(单号,日期,时间,商号,商名,仓库,优惠金额,运费,有效,操作员) "
                           "values(:n,:d,:t,:pc,:pn,:w,:dis,0,:v,:u)"),
            {{":n", d.number}, {":d", d.date}, {":t", d.date + QStringLiteral(" 10:00:00")}, {":pc", d.partnerCode},
             {":pn", d.partnerName}, {":w", d.warehouse}, {":dis", d.discount}, {":v", valid}, {":u", d.clerk}});
    for (const Line& l : d.lines)
        db.exec(QStringLiteral("insert into 采购明细记录表(单号,商品编号,品名,规格,单位,商品类别,品牌,数量,实价,单价,进价,仓库,商号,商名,"
                               "有效,短日期,颜色,尺码,条码,批次,返点) "
                               "values(:n,:c,'商品','规格','个','类别','品牌',:q,:p,:l,:p,:w,:pc,:pn,:v,:d,'','','','',0)"),
                {{":n", d.number}, {":c", l.code}, {":q", l.qty}, {":p", l.price}, {":l", l.list},
                 {":w", l.warehouse.isEmpty() ? d.warehouse : l.warehouse}, {":pc", d.partnerCode},
                 {":pn", d.partnerName}, {":v", valid}, {":d", d.date}});
}

inline void saleDoc(const Db& db, const Doc& d) {
    const int valid = DbValue::flag(d.valid);
    db.exec(QStringLiteral("insert into 销售记录表(单号,日期,时间,客户编号,客户名称,仓库,优惠金额,运费,有效,操作员) "
                           "values(:n,:d,:t,:pc,:pn,:w,:dis,0,:v,:u)"),
            {{":n", d.number}, {":d", d.date}, {":t", d.date + QStringLiteral(" 10:00:00")}, {":pc", d.partnerCode},
             {":pn", d.partnerName}, {":w", d.warehouse}, {":dis", d.discount}, {":v", valid}, {":u", d.clerk}});
    for (const Line& l : d.lines)
        db.exec(QStringLiteral("insert into 销售记录明细表(单号,商品编号,品名,规格,单位,商品类别,品牌,数量,实价,单价,进价,发货仓库,"
                               "客户编号,客户名,有效,短日期,时间,颜色,尺码,条码,批次,付款方式,录入员,销售员) "
                               "values(:n,:c,'商品','规格','个','类别','品牌',:q,:p,:l,:k,:w,:pc,:pn,:v,:d,:t,'','','','',"
                               ":pay,:u,:u)"),
                {{":n", d.number}, {":c", l.code}, {":q", l.qty}, {":p", l.price}, {":l", l.list}, {":k", l.cost},
                 {":w", l.warehouse.isEmpty() ? d.warehouse : l.warehouse}, {":pc", d.partnerCode},
                 {":pn", d.partnerName}, {":v", valid}, {":d", d.date}, {":t", d.date + QStringLiteral(" 10:00:00")},
                 {":pay", d.payment}, {":u", d.clerk}});
}

inline void partner(const Db& db, const QString& code, const QString& name, const QString& kind = QStringLiteral("客户"),
                    double openingBalance = 0, const QVariant& birthday = {}) {
    db.exec(QStringLiteral("insert into 客户表(客户编号,客户名称,客户类型,期初余额,客户生日) values(:c,:n,:k,:b,:bd)"),
            {{":c", code}, {":n", name}, {":k", kind}, {":b", openingBalance}, {":bd", birthday}});
}

// A customer's payment row (positive: the customer paid).
inline void customerPayment(const Db& db, const QString& code, const QString& name, double amount,
                            const QString& date = QStringLiteral("2026-03-01")) {
    db.exec(QStringLiteral("insert into 客户余额明细账(单号,付款金额,付款日期,单位编号,单位名称) values('FK1',:a,:d,:c,:n)"),
            {{":a", amount}, {":d", date}, {":c", code}, {":n", name}});
}

}  // namespace Shop
