#include "backoffice/purchasing/purchaseservice.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "common/auxquantity.h"
#include "common/db.h"
#include "common/documents/purchaseline.h"
#include "common/documents/settled.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "common/pinyin.h"
#include "common/utils.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/ui/memtable.h"

namespace Purchase {

namespace {
const QString kHeader = QStringLiteral("采购明细表");
const QString kLines = QStringLiteral("采购明细记录表");
const QString kLedger = QStringLiteral("供应商余额明细账");

double num(const QVariant& v) { return v.toString().trimmed().toDouble(); }
QString text(const QVariantMap& m, const char* key) { return m.value(QString::fromUtf8(key)).toString(); }
double number(const QVariantMap& m, const char* key) { return num(m.value(QString::fromUtf8(key))); }
bool blank(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromUtf8(key));
    return v.isNull() || v.toString().trimmed().isEmpty();
}
// The shortest decimal form: 2, 1.5.
QString shortest(double v) { return QString::number(v, 'g', 15); }
}  // namespace

// ---- The line table ---------------------------------------------------------------------------

void defineLineTable(MemTable& t, const SubtotalView& view) {
    using T = QMetaType;
    t.reset();
    t.addField(QStringLiteral("商品编号"), T::QString, 77);
    t.addField(QStringLiteral("pinming"), T::QString, 50);
    t.addField(QStringLiteral("guige"), T::QString, 50);
    t.addField(QStringLiteral("leibie"), T::QString, 55);
    t.addField(QStringLiteral("danwei"), T::QString, 55);
    t.addField(QStringLiteral("tiaoma"), T::QString, 50);
    t.addField(QStringLiteral("yanse"), T::QString, 55);
    t.addField(QStringLiteral("chima"), T::QString, 55);
    t.addField(QStringLiteral("pici"), T::QString, 55);
    t.addField(QStringLiteral("scjinjia"), T::Double);
    t.addField(QStringLiteral("jinjia"), T::Double);
    t.addField(QStringLiteral("shijia"), T::Double);
    t.addField(QStringLiteral("shuliang"), T::Double);
    t.addCalcField(QStringLiteral("xiaoji"), T::Double, [view](const MemTable& m, int row) -> QVariant {
        if (view.showCost && !view.showCost()) return {};
        const QVariant c = m.value(row, QStringLiteral("shijia")), q = m.value(row, QStringLiteral("shuliang"));
        if (c.isNull() || q.isNull()) return {};
        return subtotal(c.toDouble(), q.toDouble(), view.fourDecimals && view.fourDecimals());
    });
    t.addField(QStringLiteral("danjia"), T::Double);
    t.addField(QStringLiteral("pifajia"), T::Double);
    t.addField(QStringLiteral("huiyuanjia"), T::Double);
    t.addField(QStringLiteral("SPbeizhu"), T::QString, 50);
    t.addField(QStringLiteral("beizhu"), T::QString, 50);
    t.addField(QStringLiteral("Beizhu2"), T::QString, 55);
    t.addField(QStringLiteral("pinpai"), T::QString, 50);
    t.addField(QStringLiteral("zjma"), T::QString, 50);
    t.addField(QStringLiteral("fzshuliang"), T::QString, 55);
    t.addField(QStringLiteral("fzdanwei"), T::QString, 55);
    t.addField(QStringLiteral("fzxishu"), T::Double);
    t.addField(QStringLiteral("fandian"), T::Double);
    t.addField(QStringLiteral("c1"), T::QString, 50);
    t.addField(QStringLiteral("c2"), T::QString, 50);
    t.addField(QStringLiteral("c3"), T::QString, 50);
    t.addCalcField(QStringLiteral("Xuhao"), T::Int, [](const MemTable&, int row) -> QVariant { return row + 1; });
    t.addField(QStringLiteral("ID"), T::QString);
    t.addField(QStringLiteral("kcshuliang"), T::Double);
    t.addField(QStringLiteral("gybianhao"), T::QString, 55);
    t.addField(QStringLiteral("jinhuodanhao"), T::QString);
    t.addField(QStringLiteral("zhibao"), T::QString);
    t.addField(QStringLiteral("junjia"), T::Double);
    t.addField(QStringLiteral("guoqidate"), T::QDate);
}

double subtotal(double cost, double quantity, bool fourDecimals) {
    const double scale = fourDecimals ? 10000.0 : 10.0;
    return std::round(cost * quantity * scale) / scale;
}

double grossSum(const MemTable& t, bool fourDecimals) {
    const int c = t.fieldIndex(QStringLiteral("shijia")), q = t.fieldIndex(QStringLiteral("shuliang"));
    double sum = 0;
    for (int r = 0; r < t.count(); ++r) sum += subtotal(t.value(r, c).toDouble(), t.value(r, q).toDouble(), fourDecimals);
    return DbValue::money(sum);
}

std::optional<double> applyFormula(const QString& formula, double cost) {
    const QString f = formula.trimmed();
    if (f.isEmpty()) return std::nullopt;
    const QChar op = f.at(0);
    if (op != QLatin1Char('*') && op != QLatin1Char('+')) return std::nullopt;
    bool ok = false;
    const double r = f.mid(1).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    const double v = op == QLatin1Char('*') ? cost * r : cost + r;
    return std::round(v * 100.0) / 100.0;
}

QString auxQuantityText(double quantity, double factor, const QString& auxUnit, const QString& unit) {
    return AuxQuantity::text(quantity, factor, auxUnit, unit);
}

std::optional<double> auxQuantityTyped(const QString& text, double factor, const QString& auxUnit,
                                       const QString& unit) {
    if (!(factor > 0)) return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty() || !Is_Number(t)) return std::nullopt;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok) return std::isfinite(n) ? std::optional<double>(n * factor) : std::nullopt;
    // Boxes, the box unit, then the pieces and the unit, as the column shows them.
    const QString a = auxUnit.trimmed();
    const int at = a.isEmpty() ? -1 : t.indexOf(a);
    if (at <= 0) return std::nullopt;
    const double boxes = t.left(at).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    QString rest = t.mid(at + a.size()).trimmed();
    const QString u = unit.trimmed();
    if (!u.isEmpty() && rest.endsWith(u)) rest = rest.left(rest.size() - u.size()).trimmed();
    double pieces = 0;
    if (!rest.isEmpty()) {
        pieces = rest.toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    const double q = boxes * factor + pieces;
    return std::isfinite(q) ? std::optional<double>(q) : std::nullopt;
}

QString cellRefusal(const QVariantMap& line, const QString& field, const QString& caption, const QString& text) {
    const QString outOfRange = QStringLiteral("数量超出范围，必须在%1和%2之间。").arg(shortest(kMinQuantity), shortest(kMaxQuantity));
    auto inRange = [](double q) { return q >= kMinQuantity && q <= kMaxQuantity; };
    if (field == QLatin1String("fzshuliang")) {
        if (text.trimmed().isEmpty()) return {};
        const double factor = num(line.value(QStringLiteral("fzxishu")));
        if (!(factor > 0)) return QStringLiteral("该商品没有辅助单位（单位系数为0），请直接修改数量。");
        const auto q = auxQuantityTyped(text, factor, line.value(QStringLiteral("fzdanwei")).toString(),
                                        line.value(QStringLiteral("danwei")).toString());
        if (!q) return QStringLiteral("辅助数量必须为数字，或者写成“2箱1瓶”的样子。");
        return inRange(*q) ? QString() : outOfRange;
    }
    bool ok = false;
    const QVariant v = MemTable::convert(text, QMetaType::Double, &ok);
    if (!ok) return caption + QStringLiteral("必须为数字。");
    if (v.isNull()) return {};  // an empty cell takes the line check's default
    const double d = v.toDouble();
    if (field == QLatin1String("shuliang")) return inRange(d) ? QString() : outOfRange;
    // Money columns hold what the currency type holds.
    constexpr double kMaxMoney = 922337203685477.0;
    if (std::fabs(d) > kMaxMoney)
        return caption + QStringLiteral("超出范围，必须在-922337203685477和922337203685477之间。");
    return {};
}

std::optional<double> lastCost(const Db& db, const QString& supplierCode, const QString& productCode) {
    const QVariant v = db.scalar(QStringLiteral("SELECT 实价 FROM 采购明细记录表 WHERE 商号 = :s AND 实价 > 0 "
                                                "AND 商品编号 = :p ORDER BY 编号 DESC LIMIT 1"),
                                 {{"s", supplierCode}, {"p", productCode}});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toDouble();
}

QStringList variantColours(const Db& db, const QString& productCode) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("SELECT 颜色 FROM 颜色尺码表 WHERE 商品编号 = :c ORDER BY 编号"),
                                       {{"c", productCode}}))
        out << v.toString();
    return out;
}

QStringList variantSizes(const Db& db, const QString& productCode, const QString& colour) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("SELECT 尺码 FROM 颜色尺码表 WHERE 商品编号 = :c AND 颜色 = :y ORDER BY 编号"),
                                       {{"c", productCode}, {"y", colour}}))
        if (!v.toString().trimmed().isEmpty()) out << v.toString();
    return out;
}

bool catalogueEmpty(const Db& db) { return !db.exists(QStringLiteral("SELECT 1 FROM 商品表 LIMIT 1")); }

void checkLine(const Db& db, MemTable& t, int row, const LineCheckContext& ctx) {
    auto isEmpty = [&](const QString& f) {
        const QVariant v = t.value(row, f);
        return v.isNull() || v.toString().trimmed().isEmpty();
    };
    for (const char* f : {"danjia", "shijia", "jinjia", "fzxishu", "pifajia", "huiyuanjia", "fandian"})
        if (isEmpty(QString::fromUtf8(f))) t.setValue(row, QString::fromUtf8(f), 0.0);
    if (isEmpty(QStringLiteral("shuliang"))) t.setValue(row, QStringLiteral("shuliang"), 1.0);
    if (isEmpty(QStringLiteral("pinming"))) t.setValue(row, QStringLiteral("pinming"), t.value(row, QStringLiteral("商品编号")));

    const double cost = t.value(row, QStringLiteral("shijia")).toDouble();
    if (ctx.priceFormula) {
        const std::pair<const QString*, const char*> formulas[] = {
            {&ctx.retailFormula, "danjia"}, {&ctx.wholesaleFormula, "pifajia"}, {&ctx.memberFormula, "huiyuanjia"}};
        for (const auto& [formula, field] : formulas)
            if (auto v = applyFormula(*formula, cost)) t.setValue(row, QString::fromUtf8(field), *v);
    }
    // A line not checked before gets the last cost paid to this supplier.
    if (ctx.mayReadCost && !ctx.pasting && t.value(row, QStringLiteral("scjinjia")).isNull()) {
        const QString code = t.value(row, QStringLiteral("商品编号")).toString().trimmed();
        if (!code.isEmpty() && !ctx.supplierCode.isEmpty())
            if (auto c = lastCost(db, ctx.supplierCode, code)) t.setValue(row, QStringLiteral("scjinjia"), *c);
    }
    // Only a text typed into 辅助数量 sets the quantity: what the column shows is the quantity itself,
    // and read back it would multiply the quantity again on every later post.
    if (ctx.auxTyped) {
        const auto q = auxQuantityTyped(t.value(row, QStringLiteral("fzshuliang")).toString(),
                                        t.value(row, QStringLiteral("fzxishu")).toDouble(),
                                        t.value(row, QStringLiteral("fzdanwei")).toString(),
                                        t.value(row, QStringLiteral("danwei")).toString());
        if (q) t.setValue(row, QStringLiteral("shuliang"), DbValue::money(*q));
    }
    t.setValue(row, QStringLiteral("fzshuliang"),
               auxQuantityText(t.value(row, QStringLiteral("shuliang")).toDouble(),
                               t.value(row, QStringLiteral("fzxishu")).toDouble(),
                               t.value(row, QStringLiteral("fzdanwei")).toString(),
                               t.value(row, QStringLiteral("danwei")).toString()));
}

// ---- Suppliers ----------------------------------------------------------------------------------

QList<Row> searchSuppliers(const Db& db, const QString& keyword) {
    return PartnerSearch::rows(db, PartnerSearch::supplierPick(keyword));
}

QString balanceText(const Db& db, const QString& supplierCode) {
    const QList<Row> rows = db.rows(PartnerBalance::supplierSql(true), {{QStringLiteral("code"), supplierCode}});
    if (rows.isEmpty()) return QStringLiteral("0");
    return shortest(DbValue::money(rows.first().value(QStringLiteral("余额")).toDouble()));
}

bool needsRegistration(const Db& db, const QString& name) {
    if (Gbk::byteLength(name) <= 2) return false;
    return !db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户名称 = :n"), {{"n", name}});
}

// ---- Saving --------------------------------------------------------------------------------------

QString headerRefusal(const Header& h, bool* focusName) {
    if (focusName) *focusName = false;
    if (h.warehouse.trimmed().isEmpty()) return QStringLiteral("收货仓库不能为空!");
    if (h.account.trimmed().isEmpty()) return QStringLiteral("付款方式不能为空!");
    if (h.supplierName.trimmed().isEmpty()) {
        if (focusName) *focusName = true;
        return QStringLiteral("供货单位不能为空，请先选择一个供货单位。");
    }
    if (h.supplierCode.isEmpty()) return QStringLiteral("注意：没有此供应商，请先新建供应商，再选择这个供应商。");
    if (h.balanceText.trimmed().isEmpty()) {
        if (focusName) *focusName = true;
        return QStringLiteral("供货单位的往来余额为空，请重新选择供货单位。");
    }
    if (Gbk::byteLength(h.note) > 200) return QStringLiteral("附加说明的长度过长!");
    if (Gbk::byteLength(h.summary) > 200) return QStringLiteral("摘要的长度过长!");
    if (h.totalText.trimmed().isEmpty()) return QStringLiteral("总额不能为空，请改为0");
    if (h.freightText.trimmed().isEmpty()) return QStringLiteral("运费不能为空，可以填写为0");
    if (!IsDateText(h.date)) return QStringLiteral("下单日期时间格式不正确!");
    return {};
}

LineReview reviewLines(const QList<QVariantMap>& lines, bool noLossWarning) {
    LineReview r;
    for (const QVariantMap& l : lines) {
        if (blank(l, "商品编号")) {
            r.refusal = QStringLiteral("提醒：商品编号不能为空，请填上商品编号。");
            return r;
        }
        if (!noLossWarning && number(l, "danjia") < number(l, "shijia"))
            r.warnings << QStringLiteral("提醒：") + text(l, "商品编号") + QStringLiteral(" 的销售单价低于进货实价，建议修改销售单价。");
        const std::pair<const char*, const char*> needed[] = {
            {"shuliang", "数量不能为空！"},   {"shijia", "进货实价不能为空！"}, {"danjia", "销售单价不能为空！"},
            {"pifajia", "批发价不能为空！"},  {"huiyuanjia", "会员价不能为空！"}, {"jinjia", "进价不能为空！"},
            {"fzxishu", "单位系数不能为空！"}};
        for (const auto& [field, message] : needed)
            if (blank(l, field)) {
                r.refusal = QString::fromUtf8(message);
                return r;
            }
    }
    return r;
}

bool numberReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM 采购明细表 WHERE 单号 = :n AND 运费 IS NULL"), {{"n", number}});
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

}  // namespace

SaveResult save(const Db& db, Header h, const QList<QVariantMap>& lines, const SaveContext& ctx,
                bool registerSupplier) {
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

    const double B = h.balanceText.trimmed().toDouble();
    res.settled = Documents::settled(h.total, h.paid, B);

    db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号=:s1, 商名=:s2, 采购员=:s3, 仓库=:s4, 摘要=:s5, 附加说明=:s6, 有效=:s7, "
                           "付款账户=:s8, 运费=:s9, 日期=:s10, 时间=:s11, 供应商地址=:s12, 供应商联系方式=:s13, "
                           "供应商联系人=:s14, 原价总额=0, 备注=:s15, 已清款=:s16, 已付金额=:s17, 扣除余额=0, 优惠金额=:s18 "
                           "WHERE 单号=:n"),
            {{"s1", h.supplierCode}, {"s2", h.supplierName}, {"s3", h.handler}, {"s4", h.warehouse}, {"s5", h.summary},
             {"s6", h.note}, {"s7", DbValue::flag(h.valid)}, {"s8", h.account}, {"s9", m4(h.freight)},
             {"s10", h.date.trimmed()}, {"s11", now}, {"s12", h.address}, {"s13", h.phone}, {"s14", h.contact},
             {"s15", h.total < 0 ? QStringLiteral("进货退货") : QStringLiteral("进货单")},
             {"s16", DbValue::flag(res.settled)}, {"s17", m4(h.paid)}, {"s18", m4(h.discount)}, {"n", h.number}});

    // Product codes are one code whatever the letter case; lines and variants take the stored form.
    Prepared storedCode(db, QStringLiteral("SELECT 商品编号 FROM 商品表 WHERE 商品编号 = ? COLLATE NOCASE ORDER BY ID LIMIT 1"));
    Prepared insertProduct(
        db, QStringLiteral("INSERT INTO 商品表(商品类别,商品编号,品名,助记码,规格,单位,备注,进价,单价,批发价,品牌,特价,创建时间,"
                           "库存上限,库存下限,会员价,默认折扣,简介,辅助单位,单位系数) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?,'1','','',0)"));
    // Lines keep the variant texts trimmed; an older variant stored with a blank " " is the same one.
    // The code is found through the stock index without regard to case (it holds every variant
    // column, so no table row is read) and then compared exactly.
    Prepared variantExists(db, QStringLiteral("SELECT 1 FROM 颜色尺码表 WHERE 商品编号=? COLLATE NOCASE AND +商品编号=? "
                                              "AND TRIM(COALESCE(颜色,''))=? AND TRIM(COALESCE(尺码,''))=? "
                                              "AND TRIM(COALESCE(条码,''))=? AND TRIM(COALESCE(批次,''))=? LIMIT 1"));
    Prepared insertVariant(db, QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初数量,期初仓库,期初进价) "
                                              "VALUES(?,?,?,?,?,0,?,?)"));
    Prepared costOnly(db, QStringLiteral("UPDATE 商品表 SET 进价=?, 供应商编号=? WHERE 商品编号=? COLLATE NOCASE"));
    Prepared allPrices(db, QStringLiteral("UPDATE 商品表 SET 单价=?, 进价=?, 批发价=?, 会员价=?, 供应商编号=? "
                                          "WHERE 商品编号=? COLLATE NOCASE"));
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
    LineWriter writer(db, stamp);

    for (const QVariantMap& row : lines) {
        Line l = lineFromRow(row);
        l.productCode = l.productCode.trimmed();
        if (l.productCode.isEmpty()) continue;
        const QVariant retail = m4(l.retail), wholesale = m4(l.wholesale), member = m4(l.member), cost = m4(l.price);
        QSqlQuery& found = storedCode.run({l.productCode});
        if (found.next())
            l.productCode = found.value(0).toString();
        else
            insertProduct.run({l.category, l.productCode, l.name, get_pymX(l.name).toLower(), l.spec, l.unit,
                               l.productRemark, cost, retail, wholesale, l.brand, now, ctx.stockUpper,
                               ctx.stockLower, member});
        const QString& code = l.productCode;
        l.colour = l.colour.trimmed();
        l.size = l.size.trimmed();
        l.barcode = l.barcode.trimmed();
        l.batch = l.batch.trimmed();
        if (!variantExists.run({code, code, l.colour, l.size, l.barcode, l.batch}).next())
            insertVariant.run({code, l.colour, l.size, l.barcode, l.batch, ctx.department, cost});
        if (h.valid) {
            if (ctx.keepsPrices)
                costOnly.run({cost, h.supplierCode, code});
            else
                allPrices.run({retail, cost, wholesale, member, h.supplierCode, code});
        }
        writer.write(l);
    }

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

// ---- Printing --------------------------------------------------------------------------------------

QVariantMap printVariables(const Header& h, const PrintCompany& c) {
    return {{QStringLiteral("单号"), h.number},
            {QStringLiteral("日期"), h.date},
            {QStringLiteral("商号"), h.supplierCode},
            {QStringLiteral("商名"), h.supplierName},
            {QStringLiteral("供应商地址"), h.address},
            {QStringLiteral("供应商联系方式"), h.phone},
            {QStringLiteral("供应商联系人"), h.contact},
            {QStringLiteral("收货仓库"), h.warehouse},
            {QStringLiteral("付款账户"), h.account},
            {QStringLiteral("大写金额"), MaxtoMin(h.total)},
            {QStringLiteral("公司名称"), c.name},
            {QStringLiteral("公司地址"), c.url},
            {QStringLiteral("公司电话"), c.phone},
            {QStringLiteral("公司备注"), QStringLiteral("无")},
            {QStringLiteral("运费"), h.freightText},
            {QStringLiteral("已付金额"), h.paidText},
            {QStringLiteral("优惠金额"), h.discountText},
            {QStringLiteral("往来余额"), h.balanceText},
            {QStringLiteral("欠款余额"), h.balanceText},
            {QStringLiteral("本次总额"), h.totalText},
            {QStringLiteral("采购员"), h.handler},
            {QStringLiteral("经手人"), h.handler},
            {QStringLiteral("操作员"), c.user},
            {QStringLiteral("附加说明"), h.note},
            {QStringLiteral("摘要"), h.summary}};
}

}  // namespace Purchase
