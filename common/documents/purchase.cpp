#include "common/documents/purchase.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"
#include "common/notifier.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "common/search/partnersearch.h"
#include "platform/clock.h"
#include "platform/gbk.h"

namespace Purchase {

bool numberReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM 采购明细表 WHERE 单号 = :n AND 运费 IS NULL"), {{"n", number}});
}

bool needsRegistration(const Db& db, const QString& name) {
    if (Gbk::byteLength(name) <= 2) return false;
    return !db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户名称 = :n"), {{"n", name}});
}

namespace {

// One statement prepared once and run per line.
class Prepared {
public:
    Prepared(const Db& db, const QString& sql) : q_(db.handle()), sql_(sql) {
        if (!q_.prepare(sql)) throw DbError(q_.lastError().text(), sql);
    }
    QSqlQuery& run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q_.bindValue(i, values.at(i));
        if (!q_.exec()) throw DbError(q_.lastError().text(), sql_);
        return q_;
    }

private:
    QSqlQuery q_;
    QString sql_;
};
QVariant m4(double v) { return DbValue::money(v); }
// A variant part as lines and variants store it: trimmed, and "" for none (a NULL would match no
// stored variant and make a second row of the same one).
QString variantPart(const QString& s) {
    const QString t = s.trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

void writeHeader(const Db& db, const Header& h, bool settled, const QString& now) {
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号=:s1, 商名=:s2, 采购员=:s3, 仓库=:s4, 摘要=:s5, 附加说明=:s6, 有效=:s7, "
                           "付款账户=:s8, 运费=:s9, 日期=:s10, 时间=:s11, 供应商地址=:s12, 供应商联系方式=:s13, "
                           "供应商联系人=:s14, 原价总额=0, 备注=:s15, 已清款=:s16, 已付金额=:s17, 扣除余额=0, 优惠金额=:s18 "
                           "WHERE 单号=:n"),
            {{"s1", h.supplierCode}, {"s2", h.supplierName}, {"s3", h.handler}, {"s4", h.warehouse}, {"s5", h.summary},
             {"s6", h.note}, {"s7", DbValue::flag(h.valid)}, {"s8", h.account}, {"s9", m4(h.freight)},
             {"s10", h.date.trimmed()}, {"s11", now}, {"s12", h.address}, {"s13", h.phone}, {"s14", h.contact},
             {"s15", h.total < 0 ? QStringLiteral("进货退货") : QStringLiteral("进货单")},
             {"s16", DbValue::flag(settled)}, {"s17", m4(h.paid)}, {"s18", m4(h.discount)}, {"n", h.number}});
}

LineStamp lineStamp(const Header& h, const SaveContext& ctx) {
    LineStamp stamp;
    stamp.number = h.number;
    stamp.supplierCode = h.supplierCode;
    stamp.supplierName = h.supplierName;
    stamp.warehouse = h.warehouse;
    stamp.date = h.date.trimmed();
    stamp.user = ctx.user;
    stamp.handler = h.handler;
    stamp.account = h.account;
    stamp.valid = h.valid;
    return stamp;
}

// A product code as SQLite's NOCASE compares it: ASCII letters folded, nothing else.
QString foldCode(const QString& code) {
    QString out = code;
    for (QChar& c : out)
        if (c.unicode() < 128) c = c.toLower();
    return out;
}

// A variant as the save compares it: the exact code and the trimmed parts.
QString variantKey(const QString& code, const QString& colour, const QString& size, const QString& barcode,
                   const QString& batch) {
    QString k;
    for (const QString* s : {&code, &colour, &size, &barcode, &batch}) k += QString::number(s->size()) + QLatin1Char(':') + *s;
    return k;
}

// What this save knows of one code (letter case aside): the stored form of the code (empty: no
// product yet) and the variants it has found or made. Lines of one product (its colours and
// sizes) ask the catalogue for the code once.
struct Known {
    QString stored;
    QSet<QString> variants;  // found or made
};

// The prices a valid order writes back: the last line of each product sets them, as one line
// after another would.
struct PriceWrite {
    QString code;  // the stored form
    QVariant retail, cost, wholesale, member;
};

// The products and variants the lines name, then the lines, then the prices of a valid order.
void writeLines(const Db& db, const Header& h, const QList<Line>& lines, const SaveContext& ctx, const QString& now) {
    // Product codes are one code whatever the letter case; lines and variants take the stored form
    // (the product row with the lowest ID). One statement answers both questions of a line: the
    // stored code, and whether the variant is there. Variants are compared on their trimmed parts,
    // so an older one stored with a blank " " or a NULL is the same; the code is found through the
    // stock index without regard to case (it holds every variant column, so no table row is read)
    // and then compared exactly.
    Prepared probe(db, QStringLiteral(
        "SELECT s.code, EXISTS(SELECT 1 FROM 颜色尺码表 v WHERE v.商品编号 = COALESCE(s.code, ?) COLLATE NOCASE "
        "AND +v.商品编号 = COALESCE(s.code, ?) AND TRIM(COALESCE(v.颜色,'')) = ? AND TRIM(COALESCE(v.尺码,'')) = ? "
        "AND TRIM(COALESCE(v.条码,'')) = ? AND TRIM(COALESCE(v.批次,'')) = ?) "
        "FROM (SELECT (SELECT 商品编号 FROM 商品表 WHERE 商品编号 = ? COLLATE NOCASE ORDER BY ID LIMIT 1) AS code) s"));
    Prepared variantExists(db, QStringLiteral("SELECT 1 FROM 颜色尺码表 WHERE 商品编号=? COLLATE NOCASE AND +商品编号=? "
                                              "AND TRIM(COALESCE(颜色,''))=? AND TRIM(COALESCE(尺码,''))=? "
                                              "AND TRIM(COALESCE(条码,''))=? AND TRIM(COALESCE(批次,''))=? LIMIT 1"));
    Prepared insertProduct(
        db, QStringLiteral("INSERT INTO 商品表(商品类别,商品编号,品名,助记码,规格,单位,备注,进价,单价,批发价,品牌,特价,创建时间,"
                           "库存上限,库存下限,会员价,默认折扣,简介,辅助单位,单位系数) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,'1','','',0)"));
    Prepared insertVariant(db, QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库,期初进价) "
                                              "VALUES(?,?,?,?,?,0,?,?)"));
    QHash<QString, Known> known;
    QMap<QString, PriceWrite> prices;  // by folded code: written in code order
    QList<Line> stored;  // the lines as they are written, after their products and variants
    stored.reserve(lines.size());

    for (Line l : lines) {
        l.productCode = l.productCode.trimmed();
        if (l.productCode.isEmpty()) continue;
        l.colour = variantPart(l.colour);
        l.size = variantPart(l.size);
        l.barcode = variantPart(l.barcode);
        l.batch = variantPart(l.batch);
        const QString folded = foldCode(l.productCode);
        auto it = known.find(folded);
        bool variantThere = false;
        if (it == known.end()) {
            QSqlQuery& q = probe.run({l.productCode, l.productCode, l.colour, l.size, l.barcode, l.batch, l.productCode});
            q.next();
            it = known.insert(folded, Known{q.value(0).toString(), {}});
            variantThere = q.value(1).toInt() != 0;
        }
        Known& k = *it;
        const QVariant retail = m4(l.retail), wholesale = m4(l.wholesale), member = m4(l.member), cost = m4(l.price);
        if (k.stored.isEmpty()) {
            insertProduct.run({l.category, l.productCode, l.name, get_pymX(l.name).toLower(), l.spec, l.unit,
                               l.productRemark, cost, retail, wholesale, l.brand, now, ctx.stockUpper,
                               ctx.stockLower, member});
            k.stored = l.productCode;
        }
        l.productCode = k.stored;
        const QString variant = variantKey(l.productCode, l.colour, l.size, l.barcode, l.batch);
        if (!variantThere && !k.variants.contains(variant)) {
            variantThere = variantExists.run({l.productCode, l.productCode, l.colour, l.size, l.barcode, l.batch}).next();
            if (!variantThere)
                insertVariant.run({l.productCode, l.colour, l.size, l.barcode, l.batch, ctx.department, cost});
        }
        k.variants.insert(variant);
        if (h.valid) prices.insert(folded, PriceWrite{l.productCode, retail, cost, wholesale, member});
        stored << l;
    }
    LineWriter(db, lineStamp(h, ctx)).writeAll(stored);

    if (prices.isEmpty()) return;
    Prepared costOnly(db, QStringLiteral("UPDATE 商品表 SET 进价=?, 供应商编号=? WHERE 商品编号=? COLLATE NOCASE"));
    Prepared allPrices(db, QStringLiteral("UPDATE 商品表 SET 单价=?, 进价=?, 批发价=?, 会员价=?, 供应商编号=? "
                                          "WHERE 商品编号=? COLLATE NOCASE"));
    for (const PriceWrite& w : prices) {
        if (ctx.keepsPrices)
            costOnly.run({w.cost, h.supplierCode, w.code});
        else
            allPrices.run({w.retail, w.cost, w.wholesale, w.member, h.supplierCode, w.code});
    }
}

}  // namespace

SaveResult save(const Db& db, const Header& header, const QList<QVariantMap>& rows, const SaveContext& ctx,
                bool registerSupplier) {
    return save(db, Doc{header, linesFromRows(rows)}, ctx, registerSupplier);
}

SaveResult save(const Db& db, const Doc& doc, const SaveContext& ctx, bool registerSupplier) {
    Header h = doc.header;
    SaveResult res;
    Db::Transaction tx(db);
    if (!numberReserved(db, h.number)) {
        res.status = SaveStatus::NumberLost;
        return res;
    }
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    if (registerSupplier) {
        h.supplierCode = PartnerCode::next(db, ctx.codeDigits > 0 ? ctx.codeDigits : 3, ctx.codeBase);
        PartnerInsert::insert(db, PartnerInsert::fromDocument(QStringLiteral("供应商"), h.supplierCode, h.supplierName,
                                                              h.address, h.contact, h.phone, ctx.retailCaption,
                                                              ctx.user));
    }
    res.supplierCode = h.supplierCode;
    res.settled = Documents::settled(h.total, h.paid, h.balance());

    writeHeader(db, h, res.settled, now);
    writeLines(db, h, doc.lines, ctx, now);

    // The money paid with the order (or refunded with a return) as one ledger row.
    if (DbValue::money(h.paid) != 0)
        db.exec(QStringLiteral("INSERT INTO 供应商余额明细账(单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,仓库,备注,进货单号) "
                               "VALUES(:n,:p,:d,:a,:u,:c,:m,:w,:b,:n)"),
                {{"n", h.number}, {"p", m4(h.paid)}, {"d", h.date.trimmed()}, {"a", h.account}, {"u", ctx.user},
                 {"c", h.supplierCode}, {"m", h.supplierName}, {"w", h.warehouse},
                 {"b", h.paid > 0 ? QStringLiteral("进货单付款") : QStringLiteral("进货退货扣款")}});
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    return res;
}

}  // namespace Purchase
