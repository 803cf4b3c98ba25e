// A stored purchase order: what the view reads, its re-save and its payments (declared in
// purchaseservice.h).
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "backoffice/purchasing/purchaseservice.h"
#include "common/db.h"
#include "common/documents/purchaseline.h"
#include "common/documents/settled.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "common/partners.h"

namespace Purchase {

namespace {
QString shortestText(double v) { return QString::number(DbValue::money(v), 'g', 15); }
bool blankValue(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// An empty grid row: neither a product nor a quantity.
bool emptyRow(const QVariantMap& l) {
    return blankValue(l.value(QStringLiteral("商品编号"))) &&
           (blankValue(l.value(QStringLiteral("shuliang"))) || l.value(QStringLiteral("shuliang")).toDouble() == 0);
}
}  // namespace

std::optional<StoredOrder> load(const Db& db, const QString& number, bool paidFromPayments) {
    const QList<Row> heads = db.rows(QStringLiteral("SELECT * FROM 采购明细表 WHERE 单号 = :n AND 运费 IS NOT NULL"),
                                     {{"n", number}});
    if (heads.isEmpty()) return std::nullopt;
    const Row& r = heads.first();
    auto t = [&](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
    StoredOrder o;
    Header& h = o.header;
    h.number = t("单号");
    h.date = t("日期").left(10);
    h.supplierCode = t("商号");
    h.supplierName = t("商名");
    h.address = t("供应商地址");
    h.phone = t("供应商联系方式");
    h.contact = t("供应商联系人");
    h.handler = t("采购员");
    h.warehouse = t("仓库");
    h.account = t("付款账户");
    h.note = t("附加说明");
    h.summary = t("摘要");
    h.freight = DbValue::money(r.value(QStringLiteral("运费")).toDouble());
    h.discount = DbValue::money(r.value(QStringLiteral("优惠金额")).toDouble());
    h.paid = paidFromPayments ? paymentSum(db, h.number, h.supplierName)
                              : DbValue::money(r.value(QStringLiteral("已付金额")).toDouble());
    h.valid = r.value(QStringLiteral("有效")).toInt() != 0;
    o.operatorName = t("操作员");

    double gross = 0;
    for (const Row& l : db.rows(QStringLiteral("SELECT * FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"), {{"n", number}})) {
        auto v = [&](const char* c) { return l.value(QString::fromUtf8(c)); };
        QVariantMap m{{QStringLiteral("商品编号"), v("商品编号")}, {QStringLiteral("pinming"), v("品名")},
                      {QStringLiteral("guige"), v("规格")},       {QStringLiteral("tiaoma"), v("条码").toString().trimmed()},
                      {QStringLiteral("jinjia"), v("进价")},      {QStringLiteral("danwei"), v("单位")},
                      {QStringLiteral("shuliang"), v("数量")},    {QStringLiteral("shijia"), v("实价")},
                      {QStringLiteral("danjia"), v("单价")},      {QStringLiteral("pifajia"), v("批发价")},
                      {QStringLiteral("huiyuanjia"), v("会员价")}, {QStringLiteral("leibie"), v("商品类别")},
                      {QStringLiteral("zjma"), v("助记码")},      {QStringLiteral("pinpai"), v("品牌")},
                      {QStringLiteral("SPbeizhu"), v("商品备注")}, {QStringLiteral("beizhu"), v("备注")},
                      {QStringLiteral("ID"), v("编号").toString()}, {QStringLiteral("zhibao"), v("质保期")},
                      {QStringLiteral("zhekou"), v("折扣")},      {QStringLiteral("yanse"), v("颜色")},
                      {QStringLiteral("chima"), v("尺码")},       {QStringLiteral("fzdanwei"), v("辅助单位")},
                      {QStringLiteral("fzxishu"), v("单位系数")}, {QStringLiteral("Beizhu2"), v("备注行二")},
                      {QStringLiteral("pici"), v("批次")},        {QStringLiteral("fandian"), v("返点")},
                      {QStringLiteral("c1"), v("c1")},            {QStringLiteral("c2"), v("c2")},
                      {QStringLiteral("c3"), v("c3")},            {QStringLiteral("cangku"), v("仓库")}};
        if (blankValue(m.value(QStringLiteral("fandian")))) m.insert(QStringLiteral("fandian"), 0.0);
        if (blankValue(m.value(QStringLiteral("cangku")))) m.insert(QStringLiteral("cangku"), h.warehouse);
        gross += v("实价").toDouble() * v("数量").toDouble();
        o.lines << m;
    }
    h.total = DbValue::money(DbValue::money(gross) - h.discount);
    h.freightText = shortestText(h.freight);
    h.discountText = shortestText(h.discount);
    h.paidText = shortestText(h.paid);
    h.totalText = shortestText(h.total);
    return o;
}

QString resaveRefusal(const Header& h, const QList<QVariantMap>& lines) {
    if (h.totalText.trimmed().isEmpty()) return QStringLiteral("实收总额不能为空!");
    if (h.freightText.trimmed().isEmpty()) return QStringLiteral("运费不能为空!");
    for (const QVariantMap& l : lines)
        if (!emptyRow(l) && blankValue(l.value(QStringLiteral("商品编号"))))
            return QStringLiteral("提醒：商品编号不能为空，请填上商品编号。");
    return {};
}

ResaveResult resave(const Db& db, const Header& h, const QList<QVariantMap>& lines, const ResaveContext& ctx) {
    ResaveResult res;
    res.refusal = resaveRefusal(h, lines);
    if (!res.refusal.isEmpty()) {
        res.status = ResaveStatus::Refused;
        return res;
    }
    Db::Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM 采购明细表 WHERE 单号 = :n AND 运费 IS NOT NULL"), {{"n", h.number}})) {
        res.status = ResaveStatus::Missing;
        return res;
    }
    const QString date = h.date.trimmed();
    // The order's own payments (made with it and in the view) follow the supplier; a settlement's
    // rows carry their own number and stay.
    db.exec(QStringLiteral("UPDATE 供应商余额明细账 SET 单位编号 = :c, 单位名称 = :m WHERE 单号 = :n"),
            {{"c", h.supplierCode}, {"m", h.supplierName}, {"n", h.number}});
    db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 单号 = :n"), {{"n", h.number}});

    // The balance before this order: without its lines (gone now) and without its own payments.
    const double own = db.scalar(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 供应商余额明细账 "
                                                "WHERE 单号 = :n AND 单位编号 = :c"),
                                 {{"n", h.number}, {"c", h.supplierCode}})
                           .toDouble();
    const double before = DbValue::money(PartnerBalance::supplier(db, h.supplierCode) - own);
    res.settled = Documents::settled(h.total, h.paid, before);

    db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号=:s1, 商名=:s2, 采购员=:s3, 仓库=:s4, 摘要=:s5, 附加说明=:s6, 运费=:s7, "
                           "日期=:s8, 供应商地址=:s9, 供应商联系方式=:s10, 供应商联系人=:s11, 已付金额=:s12, 已清款=:s13, "
                           "优惠金额=:s14 WHERE 单号=:n"),
            {{"s1", h.supplierCode}, {"s2", h.supplierName}, {"s3", h.handler}, {"s4", h.warehouse},
             {"s5", h.summary}, {"s6", h.note}, {"s7", DbValue::money(h.freight)}, {"s8", date}, {"s9", h.address},
             {"s10", h.phone}, {"s11", h.contact}, {"s12", DbValue::money(h.paid)},
             {"s13", DbValue::flag(res.settled)}, {"s14", DbValue::money(h.discount)}, {"n", h.number}});

    LineStamp stamp;
    stamp.number = h.number;
    stamp.supplierCode = h.supplierCode;
    stamp.supplierName = h.supplierName;
    stamp.warehouse = h.warehouse;
    stamp.date = date;
    stamp.user = ctx.user;
    stamp.handler = h.handler;
    stamp.account = h.account;
    stamp.valid = h.valid;
    LineWriter writer(db, stamp);
    for (const QVariantMap& row : lines) {
        if (emptyRow(row)) continue;
        Line l = lineFromRow(row);
        l.productCode = l.productCode.trimmed();
        // One variant whatever blanks it was stored with, as the new order's save sees it.
        l.colour = l.colour.trimmed();
        l.size = l.size.trimmed();
        l.barcode = l.barcode.trimmed();
        l.batch = l.batch.trimmed();
        if (!db.exists(QStringLiteral("SELECT 1 FROM 颜色尺码表 WHERE 商品编号 = :p AND TRIM(COALESCE(颜色,'')) = :y "
                                      "AND TRIM(COALESCE(尺码,'')) = :z AND TRIM(COALESCE(条码,'')) = :t "
                                      "AND TRIM(COALESCE(批次,'')) = :b"),
                       {{"p", l.productCode}, {"y", l.colour}, {"z", l.size}, {"t", l.barcode}, {"b", l.batch}}))
            db.exec(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库,期初进价) "
                                   "VALUES(:p,:y,:z,:t,:b,0,:w,0)"),
                    {{"p", l.productCode}, {"y", l.colour}, {"z", l.size}, {"t", l.barcode}, {"b", l.batch},
                     {"w", ctx.department}});
        if (ctx.pricesEdited) {
            // Only the newest purchase of a product sets its prices (this order's earlier lines count).
            const QList<Row> newest = db.rows(QStringLiteral("SELECT 短日期 FROM 采购明细记录表 WHERE 商品编号 = :p "
                                                             "ORDER BY 编号 DESC LIMIT 1"),
                                              {{"p", l.productCode}});
            const bool update = newest.isEmpty() ||
                                (h.valid && date > newest.first().value(QStringLiteral("短日期")).toString().left(10));
            if (update) {
                if (ctx.keepsPrices)
                    db.exec(QStringLiteral("UPDATE 商品表 SET 进价 = :c, 供应商编号 = :s WHERE 商品编号 = :p"),
                            {{"c", DbValue::money(l.price)}, {"s", h.supplierCode}, {"p", l.productCode}});
                else
                    db.exec(QStringLiteral("UPDATE 商品表 SET 单价 = :r, 进价 = :c, 批发价 = :w, 会员价 = :m, 供应商编号 = :s "
                                           "WHERE 商品编号 = :p"),
                            {{"r", DbValue::money(l.retail)}, {"c", DbValue::money(l.price)},
                             {"w", DbValue::money(l.wholesale)}, {"m", DbValue::money(l.member)},
                             {"s", h.supplierCode}, {"p", l.productCode}});
            }
        }
        writer.write(l);
    }
    LogRow(db, ctx.user, QStringLiteral("修改进货单，单号：") + h.number);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    return res;
}

// ---- Payments ----------------------------------------------------------------------------------

QList<Row> payments(const Db& db, const QString& number, const QString& supplierName) {
    return db.rows(QStringLiteral("SELECT 编号, 单号, 付款日期 AS 日期, 付款金额, '付款' AS 类型, 备注, 单位名称, 单位编号, "
                                  "操作员, 付款方式 FROM 供应商余额明细账 WHERE 单位名称 = :m AND 进货单号 = :n "
                                  "AND 付款金额 IS NOT NULL ORDER BY 编号"),
                   {{"m", supplierName}, {"n", number}});
}

double paymentSum(const Db& db, const QString& number, const QString& supplierName) {
    return DbValue::money(db.scalar(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 供应商余额明细账 "
                                                   "WHERE 单位名称 = :m AND 进货单号 = :n"),
                                    {{"m", supplierName}, {"n", number}})
                              .toDouble());
}

void addPayment(const Db& db, const NewPayment& p) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO 供应商余额明细账(付款金额,付款日期,付款方式,操作员,单位名称,单位编号,备注,仓库,单号,进货单号) "
                           "VALUES(:a,:d,:m,:u,:pn,:pc,'查看进货单付款',:w,:n,:n)"),
            {{"a", DbValue::money(p.amount)}, {"d", p.date.toString(Qt::ISODate)}, {"m", p.account}, {"u", p.user},
             {"pn", p.supplierName}, {"pc", p.supplierCode}, {"w", p.department}, {"n", p.number}});
    LogRow(db, p.user, QStringLiteral("添加付款记录,进货单号:") + p.number);
    tx.commit();
    Notifier::announce(Notifier::Partners);
}

void changePayment(const Db& db, qint64 id, double amount, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 供应商余额明细账 SET 付款金额 = :a WHERE 编号 = :id"),
            {{"a", DbValue::money(amount)}, {"id", id}});
    LogRow(db, user, QStringLiteral("修改付款记录,进货单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Partners);
}

void deletePayment(const Db& db, qint64 id, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 编号 = :id"), {{"id", id}});
    LogRow(db, user, QStringLiteral("删除付款记录,进货单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Partners);
}

// ---- The supplier settlement's payment records ------------------------------------------------

QList<Row> supplierRecords(const Db& db, const QString& code, const QDate& from, const QDate& to) {
    // Each order's discount counts once, whatever its lines carry.
    return db.rows(
        QStringLiteral(
            "SELECT '' AS 时间, '' AS 编号, '' AS 单号, SUBSTR(COALESCE(时间, ''), 1, 10) AS 日期, 期初余额 AS 付款金额, "
            "'期初' AS 类型, '期初' AS 备注, 客户名称 AS 单位名称, 客户编号 AS 单位编号, '' AS 操作员, '' AS 付款方式 "
            "FROM 客户表 WHERE 客户编号 = :c "
            "UNION ALL "
            "SELECT SUBSTR(l.d, 1, 10), '', l.单号, SUBSTR(l.d, 1, 10), "
            "l.gross + COALESCE((SELECT MAX(h.优惠金额) FROM 采购明细表 h WHERE h.单号 = l.单号), 0), "
            "'进货', '', l.商名, l.商号, l.录入员, l.付款方式 "
            "FROM (SELECT 单号, MIN(短日期) AS d, MIN(商名) AS 商名, MIN(商号) AS 商号, MIN(录入员) AS 录入员, "
            "MIN(付款方式) AS 付款方式, -SUM(实价 * 数量) AS gross FROM 采购明细记录表 "
            "WHERE 有效 <> 0 AND 商号 = :c AND SUBSTR(短日期, 1, 10) >= :f AND SUBSTR(短日期, 1, 10) <= :t "
            "GROUP BY 单号) l "
            "UNION ALL "
            "SELECT COALESCE(时间, ''), CAST(编号 AS TEXT), 单号, SUBSTR(付款日期, 1, 10), 付款金额, '付款', 备注, 单位名称, "
            "单位编号, 操作员, 付款方式 FROM 供应商余额明细账 WHERE 单位编号 = :c AND 付款金额 IS NOT NULL "
            "AND SUBSTR(付款日期, 1, 10) >= :f AND SUBSTR(付款日期, 1, 10) <= :t "
            "ORDER BY 1"),
        {{"c", code}, {"f", from.toString(Qt::ISODate)}, {"t", to.toString(Qt::ISODate)}});
}

std::optional<double> supplierBalance(const Db& db, const QString& code) {
    const QList<Row> rows = db.rows(PartnerBalance::supplierSql(true), {{QStringLiteral("code"), code}});
    if (rows.isEmpty()) return std::nullopt;
    return DbValue::money(rows.first().value(QStringLiteral("余额")).toDouble());
}

void deleteSupplierPayment(const Db& db, qint64 id) {
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 编号 = :id"), {{"id", id}});
    Notifier::announce(Notifier::Partners);
}

void changeDiscount(const Db& db, const QString& number, double discount, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 优惠金额 = :x WHERE 单号 = :n"),
            {{"x", DbValue::money(discount)}, {"n", number}});
    LogRow(db, user, QStringLiteral("修改优惠金额,进货单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Partners);
}

QVariantMap entryCopy(const StoredOrder& o, CopyKind kind) {
    const Header& h = o.header;
    QVariantList lines;
    for (const QVariantMap& l : o.lines) {
        QVariantMap m;
        for (const char* f : {"商品编号", "pinming", "guige", "tiaoma", "danwei", "jinjia", "shijia", "danjia", "pifajia",
                              "leibie", "zjma", "pinpai", "SPbeizhu", "beizhu", "Beizhu2", "huiyuanjia", "yanse", "chima",
                              "fzdanwei", "fzxishu", "pici"})
            m.insert(QString::fromUtf8(f), l.value(QString::fromUtf8(f)));
        const double q = l.value(QStringLiteral("shuliang")).toDouble();
        m.insert(QStringLiteral("shuliang"), kind == CopyKind::Return ? -std::abs(q) : q);
        m.insert(QStringLiteral("gybianhao"), h.supplierCode);
        lines << m;
    }
    return {{QStringLiteral("clear"), true},
            {QStringLiteral("paid"), kind == CopyKind::Return ? 0.0 : h.total},
            {QStringLiteral("account"), h.account},
            {QStringLiteral("handler"), h.handler},
            {QStringLiteral("note"), h.note},
            {QStringLiteral("summary"), h.summary},
            {QStringLiteral("freight"), h.freightText},
            {QStringLiteral("warehouse"), h.warehouse},
            {QStringLiteral("supplier"), h.supplierName},
            {QStringLiteral("lines"), lines}};
}

QList<QVariantMap> salesCopyLines(const StoredOrder& o) {
    QList<QVariantMap> out;
    for (const QVariantMap& l : o.lines) {
        QVariantMap m;
        for (const char* f : {"商品编号", "pinming", "guige", "tiaoma", "danwei", "danjia", "pifajia", "huiyuanjia", "leibie",
                              "zjma", "pinpai", "SPbeizhu", "beizhu", "Beizhu2", "zhekou", "yanse", "chima", "fzdanwei",
                              "fzxishu", "pici", "shuliang"})
            m.insert(QString::fromUtf8(f), l.value(QString::fromUtf8(f)));
        m.insert(QStringLiteral("jinjia"), l.value(QStringLiteral("shijia")));
        m.insert(QStringLiteral("shijia"), l.value(QStringLiteral("danjia")));
        m.insert(QStringLiteral("yuanjia"), l.value(QStringLiteral("danjia")));
        m.insert(QStringLiteral("gybianhao"), QString());
        m.insert(QStringLiteral("tejia"), false);
        m.insert(QStringLiteral("bujifen"), false);
        m.insert(QStringLiteral("kcshuliang"), 999999);
        m.insert(QStringLiteral("cangku"), o.header.warehouse);
        out << m;
    }
    return out;
}

}  // namespace Purchase
