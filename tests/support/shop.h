#pragma once
// Shop data for tests: products, documents, partners and payments written straight into the tables,
// as the windows would leave them. Header only. Only add builders here; other tests rely on the ones
// that exist.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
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


// Builders that write through a given connection.


inline void limitedProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("商品"),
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


// Catalogue builders.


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


// Stock builders: every kind of movement line.
// ---- Stock: products, variants with opening stock and the movement lines of every kind ----------
// Each line valid unless asked otherwise; variant texts default to 红/L/690/" ".
struct Variant {
    QString yanse = QStringLiteral("红"), chima = QStringLiteral("L"), tiaoma = QStringLiteral("690"),
            pici = QStringLiteral(" ");
};

inline void stockProduct(const Db& db, const QString& code, const QString& name = QStringLiteral("可乐"), double cost = 2,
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


// Sales builders.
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


// Purchasing builders.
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
