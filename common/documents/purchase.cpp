#include "common/documents/purchase.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include "common/db.h"
#include "common/dbstatement.h"
#include "common/notifier.h"
#include "common/oplog.h"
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

LineStamp lineStamp(const Header& h, const QString& user) {
    LineStamp stamp;
    stamp.number = h.number;
    stamp.supplierCode = h.supplierCode;
    stamp.supplierName = h.supplierName;
    stamp.warehouse = h.warehouse;
    stamp.date = h.date.trimmed();
    stamp.user = user;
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

// Which lines set the product prices.
enum class PriceRule {
    None,
    // The save of a valid order: every product, from its last line, as one line after another
    // would.
    EveryProduct,
    // The re-save after a price edit: a product whose newest stored purchase line (this order's
    // own are gone) is older than this order, or which has none; a document not 有效 only in the
    // latter case. Its first line decides: to a later line of the same product the earlier one is
    // the newest purchase, of the same date.
    WhenNewest,
};

// What the save and the re-save do differently on the way to the lines.
struct LineRules {
    bool createProducts = true;        // a code the catalogue lacks becomes a product (save)
    bool openingCostFromPrice = true;  // a new variant's 期初进价: the line's 实价 (save), else 0
    PriceRule prices = PriceRule::None;
    bool keepsPrices = false;          // OptPurchaseKeepsPrices: only 进价 and 供应商编号
    QString department;                // 期初仓库 of a new variant
    double stockUpper = 0, stockLower = 0;  // of a new product
};

// The prices a line writes back to its product.
struct PriceWrite {
    QString code;  // the stored form
    QVariant retail, cost, wholesale, member;
};

// A variant of this save: its product's code as lines store it and the trimmed parts; the first
// line naming it gives its opening cost.
struct Variant {
    QString code, colour, size, barcode, batch;
    QVariant openingCost;
};

// The one writer of a purchase's lines with the products and variants they name and the prices
// they carry back: the products and variants first, then the lines, then the prices.
void writeLines(const Db& db, const Header& h, const QList<Line>& lines, const LineStamp& stamp,
                const LineRules& rules, const QString& now) {
    // The lines as they are written: code and variant parts trimmed, the code then in its stored
    // form. Product codes are one code whatever the letter case; lines and variants take the
    // stored form (the product row with the lowest ID), or the code as first typed when the
    // catalogue has none.
    QList<Line> stored;
    stored.reserve(lines.size());
    QList<QString> folds;  // each stored line's folded code
    QHash<QString, qsizetype> firstOfCode;  // folded code → its first line
    QList<qsizetype> codeLines;             // the first line of each code, in order
    for (Line l : lines) {
        l.productCode = l.productCode.trimmed();
        if (l.productCode.isEmpty()) continue;
        l.colour = variantPart(l.colour);
        l.size = variantPart(l.size);
        l.barcode = variantPart(l.barcode);
        l.batch = variantPart(l.batch);
        const QString folded = foldCode(l.productCode);
        if (!firstOfCode.contains(folded)) {
            firstOfCode.insert(folded, stored.size());
            codeLines << stored.size();
        }
        folds << folded;
        stored << l;
    }

    // The stored form of each code, found through the code index without regard to case.
    QHash<QString, QString> storedCode;  // folded → stored form
    runInBatches(
        db, codeLines.size(), 2,
        [](qsizetype n) {
            return QStringLiteral("WITH v(i, c) AS (VALUES %1) SELECT v.i, (SELECT 商品编号 FROM 商品表 "
                                  "WHERE 商品编号 = v.c COLLATE NOCASE ORDER BY ID LIMIT 1) FROM v")
                .arg(DbStatement::repeated(QStringLiteral("(?,?)"), n));
        },
        [&](DbStatement& q, int at, qsizetype i) {
            const qsizetype line = codeLines.at(i);
            q.bindInteger(at, line);
            q.bindText(at + 1, stored.at(line).productCode);
        },
        [&](DbStatement& q) {
            const QString code = q.value(1).toString();
            if (!code.isEmpty()) storedCode.insert(folds.at(q.value(0).toLongLong()), code);
        });

    // Products the catalogue lacks: the save creates them from their first line; the re-save keeps
    // the code as typed.
    std::optional<DbStatement> insertProduct;
    for (qsizetype line : codeLines) {
        const QString& folded = folds.at(line);
        if (storedCode.contains(folded)) continue;
        const Line& l = stored.at(line);
        storedCode.insert(folded, l.productCode);
        if (!rules.createProducts) continue;
        if (!insertProduct)
            insertProduct.emplace(db, QStringLiteral(
                "INSERT INTO 商品表(商品类别,商品编号,品名,助记码,规格,单位,备注,进价,单价,批发价,品牌,特价,创建时间,"
                "库存上限,库存下限,会员价,默认折扣,简介,辅助单位,单位系数) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,'1','','',0)"));
        insertProduct->run({l.category, l.productCode, l.name, get_pymX(l.name).toLower(), l.spec, l.unit, l.productRemark,
                            m4(l.price), m4(l.retail), m4(l.wholesale), l.brand, now, rules.stockUpper, rules.stockLower,
                            m4(l.member)});
    }

    // The variants the lines name, each once; those the catalogue lacks are made. Variants are
    // compared on their trimmed parts, so an older one stored with a blank " " or a NULL is the
    // same; the code is found through the stock index without regard to case (it holds every
    // variant column, so no table row is read) and then compared exactly.
    QList<Variant> variants;
    QSet<QString> seen;
    for (Line& l : stored) {
        l.productCode = storedCode.value(foldCode(l.productCode));
        if (seen.contains(variantKey(l.productCode, l.colour, l.size, l.barcode, l.batch))) continue;
        seen.insert(variantKey(l.productCode, l.colour, l.size, l.barcode, l.batch));
        variants << Variant{l.productCode, l.colour, l.size, l.barcode, l.batch, rules.openingCostFromPrice ? m4(l.price) : m4(0)};
    }
    QSet<qsizetype> present;
    runInBatches(
        db, variants.size(), 6,
        [](qsizetype n) {
            return QStringLiteral("WITH v(i, c, a, b, d, e) AS (VALUES %1) SELECT v.i FROM v WHERE EXISTS(SELECT 1 FROM 颜色尺码表 x "
                                  "WHERE x.商品编号 = v.c COLLATE NOCASE AND +x.商品编号 = v.c AND TRIM(COALESCE(x.颜色,'')) = v.a "
                                  "AND TRIM(COALESCE(x.尺码,'')) = v.b AND TRIM(COALESCE(x.条码,'')) = v.d "
                                  "AND TRIM(COALESCE(x.批次,'')) = v.e)")
                .arg(DbStatement::repeated(QStringLiteral("(?,?,?,?,?,?)"), n));
        },
        [&](DbStatement& q, int at, qsizetype i) {
            const Variant& v = variants.at(i);
            q.bindInteger(at, i);
            int k = at + 1;
            for (const QString* t : {&v.code, &v.colour, &v.size, &v.barcode, &v.batch}) q.bindText(k++, *t);
        },
        [&](DbStatement& q) { present.insert(q.value(0).toLongLong()); });
    QList<Variant> missing;
    for (qsizetype i = 0; i < variants.size(); ++i)
        if (!present.contains(i)) missing << variants.at(i);
    const QString department = rules.department;
    runInBatches(
        db, missing.size(), 7,
        [](qsizetype n) {
            return QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库,期初进价) VALUES %1")
                .arg(DbStatement::repeated(QStringLiteral("(?,?,?,?,?,0,?,?)"), n));
        },
        [&](DbStatement& q, int at, qsizetype i) {
            const Variant& v = missing.at(i);
            int k = at;
            for (const QString* t : {&v.code, &v.colour, &v.size, &v.barcode, &v.batch}) q.bindText(k++, *t);
            q.bindText(k++, department);
            q.bind(k, v.openingCost);
        });

    // The prices each product takes back, in code order.
    QMap<QString, PriceWrite> prices;  // by folded code
    if (rules.prices == PriceRule::EveryProduct) {
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const Line& l = stored.at(i);
            prices.insert(folds.at(i), PriceWrite{l.productCode, m4(l.retail), m4(l.price), m4(l.wholesale), m4(l.member)});
        }
    } else if (rules.prices == PriceRule::WhenNewest) {
        DbStatement newest(db, QStringLiteral("SELECT 短日期 FROM 采购明细记录表 WHERE 商品编号 = ? COLLATE NOCASE "
                                              "ORDER BY 编号 DESC LIMIT 1"));
        for (qsizetype line : codeLines) {
            const Line& l = stored.at(line);
            if (!newest.run({l.productCode}) || (h.valid && stamp.date > newest.value(0).toString().left(10)))
                prices.insert(folds.at(line), PriceWrite{l.productCode, m4(l.retail), m4(l.price), m4(l.wholesale), m4(l.member)});
            newest.reset();
        }
    }
    LineWriter(db, stamp).writeAll(stored);

    if (prices.isEmpty()) return;
    const QString supplier = h.supplierCode;
    const bool costOnly = rules.keepsPrices;
    const QList<PriceWrite> writes = prices.values();
    runInBatches(
        db, writes.size(), 6,
        [costOnly](qsizetype n) {
            const QString values = DbStatement::repeated(
                QStringLiteral("(?, CAST(? AS REAL), CAST(? AS REAL), CAST(? AS REAL), CAST(? AS REAL), ?)"), n);
            return QStringLiteral("WITH v(c, r, k, w, m, s) AS (VALUES %1) UPDATE 商品表 SET %2供应商编号 = v.s FROM v "
                                  "WHERE 商品表.商品编号 = v.c COLLATE NOCASE")
                .arg(values, costOnly ? QStringLiteral("进价 = v.k, ")
                                      : QStringLiteral("单价 = v.r, 进价 = v.k, 批发价 = v.w, 会员价 = v.m, "));
        },
        [&](DbStatement& q, int at, qsizetype i) {
            const PriceWrite& w = writes.at(i);
            q.bindText(at, w.code);
            int k = at + 1;
            for (const QVariant* v : {&w.retail, &w.cost, &w.wholesale, &w.member}) q.bind(k++, *v);
            q.bindText(k, supplier);
        });
}

}  // namespace

CommitOutcome outcome(const Db& db, const PendingCommit& pending, const QString& number, QString* supplierCode) {
    const CommitOutcome o = db.outcome(pending);
    if (o != CommitOutcome::Landed) return o;
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    try {
        if (supplierCode)
            *supplierCode = db.scalar(QStringLiteral("SELECT 商号 FROM 采购明细表 WHERE 单号=:n"), {{"n", number}}).toString();
    } catch (const DbError&) {
        // The order is saved; only its code for the window could not be read.
    }
    return o;
}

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
    LineRules rules;
    rules.prices = h.valid ? PriceRule::EveryProduct : PriceRule::None;
    rules.keepsPrices = ctx.keepsPrices;
    rules.department = ctx.department;
    rules.stockUpper = ctx.stockUpper;
    rules.stockLower = ctx.stockLower;
    writeLines(db, h, doc.lines, lineStamp(h, ctx.user), rules, now);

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


// ---- A stored order: load and re-save ----------------------------------------------------------

namespace {
QString shortestText(double v) { return QString::number(DbValue::money(v), 'g', 15); }
bool blankValue(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// An empty grid row: neither a product nor a quantity.
bool emptyRow(const QVariantMap& l) {
    return blankValue(l.value(QStringLiteral("商品编号"))) &&
           (blankValue(l.value(QStringLiteral("shuliang"))) || l.value(QStringLiteral("shuliang")).toDouble() == 0);
}
}  // namespace

double paymentSum(const Db& db, const QString& number, const QString& supplierName) {
    return DbValue::money(db.scalar(QStringLiteral("SELECT COALESCE(SUM(付款金额), 0) FROM 供应商余额明细账 "
                                                   "WHERE 单位名称 = :m AND 进货单号 = :n"),
                                    {{"m", supplierName}, {"n", number}})
                              .toDouble());
}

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

    QList<QVariantMap> rows;
    for (const QVariantMap& row : lines)
        if (!emptyRow(row)) rows << row;
    LineRules rules;
    rules.createProducts = false;
    rules.openingCostFromPrice = false;
    rules.prices = ctx.pricesEdited ? PriceRule::WhenNewest : PriceRule::None;
    rules.keepsPrices = ctx.keepsPrices;
    rules.department = ctx.department;
    writeLines(db, h, linesFromRows(rows), lineStamp(h, ctx.user), rules, QString());
    LogRow(db, ctx.user, QStringLiteral("修改进货单，单号：") + h.number);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    return res;
}

}  // namespace Purchase
