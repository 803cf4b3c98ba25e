/*
 * Computes, completes and judges purchase lines, and words the messages that stop a save.
 * defineLineTable lays out the columns, cellRefusal judges a typed text before it goes in, and
 * checkLine then completes the posted row in a fixed order: blanks, formula prices, last cost,
 * auxiliary quantity. The calculated column and grossSum share subtotal, so the shown rows and the
 * total round alike. headerRefusal and reviewLines turn the results of checkHeader and checkLines
 * into text. The lookups take the Db they are given, and nothing about a line is remembered here
 * between calls.
 */
#include "backoffice/purchasing/purchaseservice.h"

#include <QHash>
#include <cmath>

#include "common/auxquantity.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "common/utils.h"
#include "platform/ui/memtable.h"

namespace Purchase {

namespace {
// Goes through trimmed text, and anything unreadable becomes 0, so a blank fzxishu is treated in
// cellRefusal as a product without an auxiliary unit.
double num(const QVariant& v) { return v.toString().trimmed().toDouble(); }
QString text(const QVariantMap& m, const char* key) { return m.value(QString::fromUtf8(key)).toString(); }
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
    // The lambda keeps its own copy of view, so whatever the two callbacks refer to must outlive
    // the table's use of this field. They are asked at each calculation, which lets a changed
    // permission or option take effect without redefining the table. An unset showCost means
    // shown; an unset fourDecimals means one decimal.
    t.addCalcField(QStringLiteral("xiaoji"), T::Double, [view](const MemTable& m, int row) -> QVariant {
        if (view.showCost && !view.showCost()) return {};
        const QVariant c = m.value(row, QStringLiteral("shijia")), q = m.value(row, QStringLiteral("shuliang"));
        // A missing cost or quantity leaves the cell empty instead of showing a 0 that looks
        // calculated.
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

// Halves round away from zero, so a return mirrors its purchase: 0.25 × 1 gives 0.3 and 0.25 × -1
// gives -0.3. With four decimals both keep 0.25.
double subtotal(double cost, double quantity, bool fourDecimals) {
    const double scale = fourDecimals ? 10000.0 : 10.0;
    return std::round(cost * quantity * scale) / scale;
}

double grossSum(const MemTable& t, bool fourDecimals) {
    // Works from cost and quantity, not from xiaoji, which is empty for a user who may not see
    // costs and would make the total 0.
    const int c = t.fieldIndex(QStringLiteral("shijia")), q = t.fieldIndex(QStringLiteral("shuliang"));
    double sum = 0;
    // Rounding happens per line, before adding: two lines of 0.25 × 1 add up to 0.6, not 0.5.
    // Empty cells count as 0.
    for (int r = 0; r < t.count(); ++r) sum += subtotal(t.value(r, c).toDouble(), t.value(r, q).toDouble(), fourDecimals);
    return DbValue::money(sum);
}

// With a cost of 10.25, "*1.5" gives 15.375 and so 15.38, and "+3" gives 13.25. A nullopt tells
// checkLine to keep the price already in the line, which a returned 0 would wipe out.
std::optional<double> applyFormula(const QString& formula, double cost) {
    const QString f = formula.trimmed();
    if (f.isEmpty()) return std::nullopt;
    const QChar op = f.at(0);
    if (op != QLatin1Char('*') && op != QLatin1Char('+')) return std::nullopt;
    const auto r = NumberInput::read(f.mid(1), NumberInput::kFinite);
    if (!r) return std::nullopt;
    const double v = op == QLatin1Char('*') ? cost * *r : cost + *r;
    return std::round(v * 100.0) / 100.0;
}

QString auxQuantityText(double quantity, double factor, const QString& auxUnit, const QString& unit) {
    return AuxQuantity::text(quantity, factor, auxUnit, unit);
}

std::optional<double> auxQuantityTyped(const QString& text, double factor, const QString& auxUnit,
                                       const QString& unit) {
    // Written as a negation so that a NaN factor is turned away as well.
    if (!(factor > 0)) return std::nullopt;
    const QString t = text.trimmed();
    if (t.isEmpty() || !Is_Number(t)) return std::nullopt;
    using NumberInput::kFinite;
    // A bare number counts boxes, not pieces: "1.5" with factor 12 is 18.
    if (const auto n = NumberInput::read(t, kFinite)) {
        const double q = *n * factor;
        // Two finite numbers can still overflow when multiplied, hence the second test on the
        // product.
        return std::isfinite(q) ? std::optional<double>(q) : std::nullopt;
    }
    // Boxes, the box unit, then the pieces and the unit, as the column shows them.
    const QString a = auxUnit.trimmed();
    // The box unit needs a count in front of it. Position 0 means there is none, and -1 means the
    // unit is blank or not in the text.
    const int at = a.isEmpty() ? -1 : t.indexOf(a);
    if (at <= 0) return std::nullopt;
    const auto boxes = NumberInput::read(t.left(at), kFinite);
    if (!boxes) return std::nullopt;
    QString rest = t.mid(at + a.size()).trimmed();
    const QString u = unit.trimmed();
    // For "2箱1个" with factor 12, 2 is read before 箱, the trailing 个 is cut from "1个", and the
    // result is 2 × 12 + 1 = 25. "2箱1" gives the same, and "2箱" leaves nothing after the unit, so
    // pieces stays 0 and the result is 24.
    if (!u.isEmpty() && rest.endsWith(u)) rest = rest.left(rest.size() - u.size()).trimmed();
    double pieces = 0;
    if (!rest.isEmpty()) {
        const auto p = NumberInput::read(rest, kFinite);
        // Unreadable pieces reject the whole text; keeping just the boxes would set a quantity the
        // user did not type.
        if (!p) return std::nullopt;
        pieces = *p;
    }
    const double q = *boxes * factor + pieces;
    return std::isfinite(q) ? std::optional<double>(q) : std::nullopt;
}

QString cellRefusal(const QVariantMap& line, const QString& field, const QString& caption, const QString& text) {
    using NumberInput::kLineQuantity;
    const QString outOfRange = QStringLiteral("数量") + NumberInput::outOfRangeText(kLineQuantity);
    auto inRange = [](double q) { return q >= kLineQuantity.min && q <= kLineQuantity.max; };
    // Comes before the number conversion below because this column holds text such as "2箱1个",
    // which would fail there.
    if (field == QLatin1String("fzshuliang")) {
        // Clearing the cell is allowed: checkLine leaves the quantity alone and writes the text
        // again from it.
        if (text.trimmed().isEmpty()) return {};
        const double factor = num(line.value(QStringLiteral("fzxishu")));
        if (!(factor > 0)) return QStringLiteral("该商品没有辅助单位（单位系数为0），请直接修改数量。");
        const auto q = auxQuantityTyped(text, factor, line.value(QStringLiteral("fzdanwei")).toString(),
                                        line.value(QStringLiteral("danwei")).toString());
        if (!q) return QStringLiteral("辅助数量必须为数字，或者写成“2箱1瓶”的样子。");
        // The limits apply to base units, so 3 boxes with factor 12 are judged as 36.
        return inRange(*q) ? QString() : outOfRange;
    }
    // Every other field is treated as a number from here on, so callers should pass numeric
    // columns only; a text column would be refused.
    bool ok = false;
    const QVariant v = MemTable::convert(text, QMetaType::Double, &ok);
    if (!ok) return caption + QStringLiteral("必须为数字。");
    if (v.isNull()) return {};  // an empty cell takes the line check's default
    const double d = v.toDouble();
    // Quantity has its own range, which admits returns, and must be settled before the money check
    // below.
    if (field == QLatin1String("shuliang")) return inRange(d) ? QString() : outOfRange;
    // Money columns hold what the currency type holds.
    if (!NumberInput::parse(v, NumberInput::kMoney).ok()) return caption + NumberInput::outOfRangeText(NumberInput::kMoney);
    return {};
}

std::optional<double> lastCost(const Db& db, const QString& supplierCode, const QString& productCode) {
    // The highest 编号 stands for the latest line. Lines with a cost of 0 are passed over, so a free
    // delivery does not hide the last real price.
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
    // Blankness is tested on trimmed text, but the size is returned as stored, because variants
    // are matched by exact text elsewhere.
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
    // Zeros go in before the formulas read the cost. scjinjia must stay out of this list: its null
    // value marks a line whose last cost is still to be looked up, and a 0 would end that search.
    for (const char* f : {"danjia", "shijia", "jinjia", "fzxishu", "pifajia", "huiyuanjia", "fandian"})
        if (isEmpty(QString::fromUtf8(f))) t.setValue(row, QString::fromUtf8(f), 0.0);
    // The default is 1, the same quantity appendLine starts with.
    if (isEmpty(QStringLiteral("shuliang"))) t.setValue(row, QStringLiteral("shuliang"), 1.0);
    if (isEmpty(QStringLiteral("pinming"))) t.setValue(row, QStringLiteral("pinming"), t.value(row, QStringLiteral("商品编号")));

    // Read after the defaults, so a blank cost is 0 here: "+3" then prices the line at 3 and
    // "*1.5" at 0.
    const double cost = t.value(row, QStringLiteral("shijia")).toDouble();
    if (ctx.priceFormula) {
        const std::pair<const QString*, const char*> formulas[] = {
            {&ctx.retailFormula, "danjia"}, {&ctx.wholesaleFormula, "pifajia"}, {&ctx.memberFormula, "huiyuanjia"}};
        // A usable formula overwrites its price on each post, including one typed by hand; a
        // formula that yields nothing leaves the field as it is.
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
        // Has to run before fzshuliang is rewritten below, or the typed text would be lost. Typing
        // "3" with factor 12 sets the quantity to 36; a text that cannot be read leaves the
        // quantity unchanged.
        const auto q = auxQuantityTyped(t.value(row, QStringLiteral("fzshuliang")).toString(),
                                        t.value(row, QStringLiteral("fzxishu")).toDouble(),
                                        t.value(row, QStringLiteral("fzdanwei")).toString(),
                                        t.value(row, QStringLiteral("danwei")).toString());
        if (q) t.setValue(row, QStringLiteral("shuliang"), DbValue::money(*q));
    }
    // Last step, since it needs the final quantity. It runs on each post, so a changed quantity,
    // factor or unit shows up in the text at once.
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
    // No balance row shows as "0", so the label is not left blank.
    if (rows.isEmpty()) return QStringLiteral("0");
    return shortest(DbValue::money(rows.first().value(QStringLiteral("余额")).toDouble()));
}

// ---- Saving --------------------------------------------------------------------------------------

QString refusalText(HeaderRefusal r) {
    // There is no default case, so a compiler that warns about switches can point out a new
    // HeaderRefusal without a text. Such a value would fall through to an empty string, which
    // callers read as a pass.
    switch (r) {
    case HeaderRefusal::None: return {};
    case HeaderRefusal::NoWarehouse: return QStringLiteral("收货仓库不能为空!");
    case HeaderRefusal::NoAccount: return QStringLiteral("付款方式不能为空!");
    case HeaderRefusal::NoSupplierName: return QStringLiteral("供货单位不能为空，请先选择一个供货单位。");
    case HeaderRefusal::NoSupplierCode: return QStringLiteral("注意：没有此供应商，请先新建供应商，再选择这个供应商。");
    case HeaderRefusal::NoBalance: return QStringLiteral("供货单位的往来余额为空，请重新选择供货单位。");
    case HeaderRefusal::NoteTooLong: return QStringLiteral("附加说明的长度过长!");
    case HeaderRefusal::SummaryTooLong: return QStringLiteral("摘要的长度过长!");
    case HeaderRefusal::NoTotal: return QStringLiteral("总额不能为空，请改为0");
    case HeaderRefusal::NoFreight: return QStringLiteral("运费不能为空，可以填写为0");
    case HeaderRefusal::BadDate: return QStringLiteral("下单日期时间格式不正确!");
    }
    return {};
}

// NoSupplierCode also concerns the supplier but does not move the focus.
bool refusalFocusesName(HeaderRefusal r) { return r == HeaderRefusal::NoSupplierName || r == HeaderRefusal::NoBalance; }

QString headerRefusal(const Header& h, bool* focusName) {
    const HeaderRefusal r = checkHeader(h);
    // Written on a pass as well, as false, so the caller need not initialise it.
    if (focusName) *focusName = refusalFocusesName(r);
    return refusalText(r);
}

LineReview reviewLines(const QList<QVariantMap>& lines, bool noLossWarning) {
    const LineCheck c = checkLines(lines, noLossWarning);
    LineReview r;
    // lossRows holds indexes into the list given to checkLines, so the product code must be read
    // from that same list.
    for (int row : c.lossRows)
        r.warnings << QStringLiteral("提醒：") + text(lines.at(row), "商品编号") +
                          QStringLiteral(" 的销售单价低于进货实价，建议修改销售单价。");
    // Keyed by the field names checkLines reports as blank. A reported field without an entry here
    // would give an empty refusal, which looks like a pass, so a new required field needs its
    // message added.
    static const QHash<QString, QString> messages{
        {QStringLiteral("商品编号"), QStringLiteral("提醒：商品编号不能为空，请填上商品编号。")},
        {QStringLiteral("shuliang"), QStringLiteral("数量不能为空！")},
        {QStringLiteral("shijia"), QStringLiteral("进货实价不能为空！")},
        {QStringLiteral("danjia"), QStringLiteral("销售单价不能为空！")},
        {QStringLiteral("pifajia"), QStringLiteral("批发价不能为空！")},
        {QStringLiteral("huiyuanjia"), QStringLiteral("会员价不能为空！")},
        {QStringLiteral("jinjia"), QStringLiteral("进价不能为空！")},
        {QStringLiteral("fzxishu"), QStringLiteral("单位系数不能为空！")}};
    // Warnings gathered above are kept next to a refusal, so the caller can show them before it
    // stops.
    if (!c.blankField.isEmpty()) r.refusal = messages.value(c.blankField);
    return r;
}

}  // namespace Purchase
