// A stored purchase order: its payments, the supplier statement's rows, returns and copies
// (declared in purchaseservice.h). Its load and re-save are common/documents/purchase.cpp.
#include <cmath>

#include "backoffice/purchasing/purchaseservice.h"
#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "common/partners.h"

namespace Purchase {

// ---- Payments ----------------------------------------------------------------------------------

QList<Row> payments(const Db& db, const QString& number, const QString& supplierName) {
    // Matches the supplier by name, not code, together with the order in 进货单号. Ledger rows without
    // a 付款金额 are no payments and are skipped; 类型 is a constant.
    return db.rows(QStringLiteral("SELECT 编号, 单号, 付款日期 AS 日期, 付款金额, '付款' AS 类型, 备注, 单位名称, 单位编号, "
                                  "操作员, 付款方式 FROM 供应商余额明细账 WHERE 单位名称 = :m AND 进货单号 = :n "
                                  "AND 付款金额 IS NOT NULL ORDER BY 编号"),
                   {{"m", supplierName}, {"n", number}});
}

// The ledger row and the log entry share one transaction, and the notice goes out after the
// commit, so that a window reloading on it reads the new state. changePayment() and
// deletePayment() keep the same order.
void addPayment(const Db& db, const NewPayment& p) {
    Db::Transaction tx(db);
    // The order number goes into both 单号 and 进货单号: payments() finds the row by 进货单号, while
    // supplierRecords() shows 单号.
    db.exec(QStringLiteral("INSERT INTO 供应商余额明细账(付款金额,付款日期,付款方式,操作员,单位名称,单位编号,备注,仓库,单号,进货单号) "
                           "VALUES(:a,:d,:m,:u,:pn,:pc,'查看进货单付款',:w,:n,:n)"),
            {{"a", DbValue::money(p.amount)}, {"d", p.date.toString(Qt::ISODate)}, {"m", p.account}, {"u", p.user},
             {"pn", p.supplierName}, {"pc", p.supplierCode}, {"w", p.department}, {"n", p.number}});
    LogRow(db, p.user, QStringLiteral("添加付款记录,进货单号:") + p.number);
    tx.commit();
    Notifier::announce(Notifier::Partners);
}

// The row is found by id alone. number serves just the log text, so the caller must pass the order
// that the payment belongs to.
void changePayment(const Db& db, qint64 id, double amount, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 供应商余额明细账 SET 付款金额 = :a WHERE 编号 = :id"),
            {{"a", DbValue::money(amount)}, {"id", id}});
    LogRow(db, user, QStringLiteral("修改付款记录,进货单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Partners);
}

// Removes the ledger row itself, so the log entry is what this function leaves behind of the
// payment. As in changePayment(), number is used for that text and not to find the row.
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

// Nothing means that the query gave no row for the code, which a caller must keep apart from a
// balance of 0. The parameter has to be called "code", the name bound for the shared balance
// query.
std::optional<double> supplierBalance(const Db& db, const QString& code) {
    const QList<Row> rows = db.rows(PartnerBalance::supplierSql(true), {{QStringLiteral("code"), code}});
    if (rows.isEmpty()) return std::nullopt;
    return DbValue::money(rows.first().value(QStringLiteral("余额")).toDouble());
}

// Unlike deletePayment() this takes no user and writes no log entry, so a single statement without
// a transaction of its own is enough.
void deleteSupplierPayment(const Db& db, qint64 id) {
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 编号 = :id"), {{"id", id}});
    Notifier::announce(Notifier::Partners);
}

// The discount is stored on the order header, not on its lines. supplierRecords() adds it to the
// negated goods value: goods of 100 with a discount of 5 appear there as -95.
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 优惠金额 = :x WHERE 单号 = :n"),
            {{"x", DbValue::money(discount)}, {"n", number}});
    LogRow(db, user, QStringLiteral("修改优惠金额,进货单号:") + number);
    tx.commit();
    // Two flags, because the change touches the order as well as what the supplier's records add
    // up to.
    Notifier::announce(Notifier::Purchases | Notifier::Partners);
}

// Builds the values for entering the order again, either as a plain copy or as a return. Nothing
// is read from or written to the database; everything comes from the loaded order.
QVariantMap entryCopy(const StoredOrder& o, CopyKind kind) {
    const Header& h = o.header;
    QVariantList lines;
    for (const QVariantMap& l : o.lines) {
        QVariantMap m;
        // Just these fields are carried over. A field that the stored line lacks is still
        // inserted, with an invalid value. fromUtf8 is needed because one of the names is not
        // ASCII.
        for (const char* f : {"商品编号", "pinming", "guige", "tiaoma", "danwei", "jinjia", "shijia", "danjia", "pifajia",
                              "leibie", "zjma", "pinpai", "SPbeizhu", "beizhu", "Beizhu2", "huiyuanjia", "yanse", "chima",
                              "fzdanwei", "fzxishu", "pici"})
            m.insert(QString::fromUtf8(f), l.value(QString::fromUtf8(f)));
        const double q = l.value(QStringLiteral("shuliang")).toDouble();
        // A return is negative whatever the sign stored: 3 becomes -3 and -3 stays -3. A plain
        // copy keeps the sign.
        m.insert(QStringLiteral("shuliang"), kind == CopyKind::Return ? -std::abs(q) : q);
        // Taken from the header, so each line carries the order's supplier whatever the stored
        // line says.
        m.insert(QStringLiteral("gybianhao"), h.supplierCode);
        lines << m;
    }
    // A return starts with nothing paid; a copy proposes the order's whole total as paid, not the
    // sum of its payments.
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

// Turns purchase lines into sales lines by moving the prices along. A line with shijia 8 and
// danjia 12 becomes one with jinjia 8, and with shijia and yuanjia both 12.
QList<QVariantMap> salesCopyLines(const StoredOrder& o) {
    QList<QVariantMap> out;
    for (const QVariantMap& l : o.lines) {
        QVariantMap m;
        // Neither jinjia nor shijia is in this list, since both get new values below. shuliang is
        // copied with its sign, so a negative purchase line stays negative here.
        for (const char* f : {"商品编号", "pinming", "guige", "tiaoma", "danwei", "danjia", "pifajia", "huiyuanjia", "leibie",
                              "zjma", "pinpai", "SPbeizhu", "beizhu", "Beizhu2", "zhekou", "yanse", "chima", "fzdanwei",
                              "fzxishu", "pici", "shuliang"})
            m.insert(QString::fromUtf8(f), l.value(QString::fromUtf8(f)));
        m.insert(QStringLiteral("jinjia"), l.value(QStringLiteral("shijia")));
        m.insert(QStringLiteral("shijia"), l.value(QStringLiteral("danjia")));
        m.insert(QStringLiteral("yuanjia"), l.value(QStringLiteral("danjia")));
        // The supplier code is blanked rather than carried into the sale.
        m.insert(QStringLiteral("gybianhao"), QString());
        m.insert(QStringLiteral("tejia"), false);
        m.insert(QStringLiteral("bujifen"), false);
        // A fixed value: without a Db here, no stock is looked up.
        m.insert(QStringLiteral("kcshuliang"), 999999);
        // Each line gets the warehouse of the purchase order's header.
        m.insert(QStringLiteral("cangku"), o.header.warehouse);
        out << m;
    }
    return out;
}

}  // namespace Purchase
