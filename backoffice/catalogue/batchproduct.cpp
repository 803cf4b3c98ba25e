/*
 * Turns grid rows into products and their variants in three steps that share one MemTable.
 * complete fills the gaps of a single row and may ask nextCode for a free code, check looks
 * through the whole table for the first cell that cannot be stored, and save writes the rows to
 * 商品表 and 颜色尺码表. save does not call check itself, so the caller has to run it first. Rows that
 * save could store leave the table; rows whose variant already exists remain there and are
 * reported back.
 */
#include "backoffice/catalogue/batchproduct.h"

#include <QDateTime>

#include "common/db.h"
#include "common/docnumber.h"
#include "common/oplog.h"
#include "common/pinyin.h"
#include "common/product.h"
#include "platform/clock.h"
#include "platform/numberinput.h"
#include "platform/ui/memtable.h"

namespace BatchProduct {
namespace {
using T = QMetaType::Type;
const QString kCode = QStringLiteral("商品编号");

// Text made only of spaces counts as blank, so a cell the user merely spaced out is still filled
// by complete and refused by check.
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
QString text(const MemTable& m, int row, const char* f) { return m.value(row, QString::fromUtf8(f)).toString(); }
double number(const MemTable& m, int row, const char* f) { return m.value(row, QString::fromUtf8(f)).toDouble(); }

// A formula "*1.3" or "+5" applied to the purchase price; nothing for another first character.
std::optional<double> byFormula(const QString& formula, double cost) {
    const QString f = formula.trimmed();
    // A sign alone carries no number, so "*" gives no price and the caller leaves the field as it
    // is.
    if (f.size() < 2) return std::nullopt;
    const auto read = NumberInput::read(f.mid(1), NumberInput::kFinite);
    if (!read) return std::nullopt;
    const double x = *read;
    double v;
    if (f.at(0) == QLatin1Char('*')) v = cost * x;
    else if (f.at(0) == QLatin1Char('+')) v = cost + x;
    else return std::nullopt;
    // Rounds to two decimals by way of text: cost 9.99 with "*1.3" is 12.987 and comes back as
    // 12.99.
    return QString::number(v, 'f', 2).toDouble();
}
}  // namespace

void addFields(MemTable& m) {
    // xuhao is worked out from the row's position, not stored, so row 0 shows 1 and the numbers
    // close up again when save removes rows.
    m.addCalcField(QStringLiteral("xuhao"), QMetaType::Int, [](const MemTable&, int row) { return row + 1; });
    const struct {
        const char* name;
        T type;
        int size;
    } fields[] = {
        {"商品编号", T::QString, 50}, {"leibie", T::QString, 20},     {"pinming", T::QString, 50},
        {"zjma", T::QString, 20},    {"guige", T::QString, 50},      {"tiaoma", T::QString, 50},
        {"yanse", T::QString, 20},   {"chima", T::QString, 20},      {"pici", T::QString, 20},
        {"danwei", T::QString, 20},  {"jinjia", T::Double, 0},       {"danjia", T::Double, 0},
        {"huiyuanjia", T::Double, 0}, {"pifajia", T::Double, 0},     {"pinpai", T::QString, 50},
        {"beizhu", T::QString, 50},  {"kucun_top", T::Double, 0},    {"kucun_bottom", T::Double, 0},
        {"QCnumber", T::Double, 0},  {"QCcangku", T::QString, 50},   {"zhekou", T::Double, 0},
        {"fzdanwei", T::QString, 20}, {"fzxishu", T::Double, 0},
    };
    for (const auto& f : fields) m.addField(QString::fromUtf8(f.name), f.type, f.size);
}

// The order decides which field each pasted column lands in. Without yanse and chima the list has
// 12 fields instead of 14, and danwei moves from the eighth place to the sixth.
QStringList defaultPasteOrder(bool hideColourSize) {
    QStringList o{kCode, QStringLiteral("leibie"), QStringLiteral("pinming"), QStringLiteral("guige"), QStringLiteral("tiaoma")};
    if (!hideColourSize) o << QStringLiteral("yanse") << QStringLiteral("chima");
    o << QStringLiteral("danwei") << QStringLiteral("jinjia") << QStringLiteral("danjia") << QStringLiteral("pinpai")
      << QStringLiteral("beizhu") << QStringLiteral("QCnumber") << QStringLiteral("QCcangku");
    return o;
}

// Tries counter, counter + 1 and so on until a code is free in both places. The grid's codes are
// gathered once into a set, trimmed and in lower case, so the database is asked only about
// candidates the grid does not use. exceptRow leaves out the row being completed; the default -1
// matches no row.
QString freeCode(const Db& db, const MemTable& rows, qint64 counter, int digits, int exceptRow) {
    if (counter < 1) counter = 1;
    QSet<QString> inGrid;
    for (int r = 0; r < rows.count(); ++r)
        if (r != exceptRow) inGrid.insert(rows.value(r, kCode).toString().trimmed().toLower());
    for (;; ++counter) {
        const QString code = DocNumber::pad(counter, digits);
        if (inGrid.contains(code.toLower())) continue;
        if (Product::exists(db, code)) continue;
        return code;
    }
}

// Starts at the product count plus the base: 120 products and a base of 1000 begin at 1120. With
// no products and no base the start is 0, which freeCode raises to 1. The count is only a starting
// point, since freeCode steps over codes already taken.
QString nextCode(const Db& db, const MemTable& rows, const Context& c, int exceptRow) {
    const qint64 n = db.scalar(QStringLiteral("SELECT count(ID) FROM 商品表")).toLongLong();
    return freeCode(db, rows, n + c.codeBase, c.codeDigits, exceptRow);
}

// The order of the steps matters: the name is filled before the mnemonic is made from it, and an
// empty jinjia becomes 0 before the formulas read it. Running it again on a finished row
// recomputes formula prices and the mnemonic but keeps the code.
void complete(const Db& db, MemTable& m, int row, const Context& c) {
    if (blank(m.value(row, kCode))) m.setValue(row, kCode, nextCode(db, m, c, row));
    if (blank(m.value(row, QStringLiteral("pinming")))) m.setValue(row, QStringLiteral("pinming"), QStringLiteral("暂无"));
    for (const char* f : {"danjia", "fzxishu", "jinjia", "pifajia", "huiyuanjia", "QCnumber"})
        if (m.value(row, QString::fromUtf8(f)).isNull()) m.setValue(row, QString::fromUtf8(f), 0.0);
    if (blank(m.value(row, QStringLiteral("QCcangku")))) m.setValue(row, QStringLiteral("QCcangku"), c.department);
    // With formulas switched on, a usable formula replaces even a price the user typed: jinjia 10
    // with "*1.3" puts 13 in danjia. A formula that cannot be read leaves its price alone.
    if (c.priceFormula) {
        const double cost = number(m, row, "jinjia");
        const std::pair<const char*, QString> prices[] = {
            {"danjia", c.retailFormula}, {"pifajia", c.wholesaleFormula}, {"huiyuanjia", c.memberFormula}};
        for (const auto& [field, formula] : prices)
            if (const auto v = byFormula(formula, cost)) m.setValue(row, QString::fromUtf8(field), *v);
    }
    // A discount of 0 is treated like an empty one, so a completed row never keeps zhekou at 0.
    if (m.value(row, QStringLiteral("zhekou")).isNull() || number(m, row, "zhekou") == 0)
        m.setValue(row, QStringLiteral("zhekou"), 1.0);
    if (m.value(row, QStringLiteral("kucun_top")).isNull()) m.setValue(row, QStringLiteral("kucun_top"), c.stockTop);
    if (m.value(row, QStringLiteral("kucun_bottom")).isNull()) m.setValue(row, QStringLiteral("kucun_bottom"), c.stockBottom);
    if (c.autoMnemonic) m.setValue(row, QStringLiteral("zjma"), get_pymX(text(m, row, "pinming")));
}

// Rows are tested from the top and the search ends at the first problem, so the user corrects one
// cell at a time. The returned row is the number shown in the xuhao column, one more than the
// table index.
std::optional<Problem> check(const MemTable& m) {
    for (int r = 0; r < m.count(); ++r) {
        const QString code = text(m, r, "商品编号");
        if (!Product::validCode(code))
            return Problem{r + 1, kCode, QStringLiteral("商品编号不能为空，也不能含有引号")};
        const double qty = number(m, r, "QCnumber");
        // Both limits are inclusive: 99999999 and -99999999 pass, one more in either direction is
        // refused.
        if (qty > 99999999 || qty < -99999999)
            return Problem{r + 1, QStringLiteral("QCnumber"), QStringLiteral("期初数量不能超过99999999")};
        if (blank(m.value(r, QStringLiteral("QCcangku"))))
            return Problem{r + 1, QStringLiteral("QCcangku"), QStringLiteral("期初仓库不能为空")};
    }
    return std::nullopt;
}

// Each row is looked up in the database as it comes, inside the transaction, so later rows see
// what earlier ones inserted. Two rows with the new code A1, one red and one blue, give products =
// 1 and variants = 1: the red row creates the product, the blue one finds it and only adds its
// variant. variants therefore does not count the first variant of a new product.
SaveResult save(const Db& db, MemTable& m, const QString& user) {
    SaveResult res;
    QList<int> saved;
    QStringList logs;
    {
        Db::Transaction tx(db);
        // Read once, so that all products of one save carry the same creation time.
        const QString now = Clock::timeText(Clock::now());
        for (int r = 0; r < m.count(); ++r) {
            const QString typed = text(m, r, "商品编号").trimmed();
            const std::optional<Product::Record> existing = Product::find(db, typed);
            // Lines and variants carry the code exactly as 商品表 holds it.
            const QString code = existing ? existing->code : typed;
            // The key holds the trimmed texts that are also inserted below, so the test for an
            // existing variant compares exactly what would be stored.
            const Product::VariantKey key{code, text(m, r, "yanse").trimmed(), text(m, r, "chima").trimmed(),
                                          text(m, r, "tiaoma").trimmed(), text(m, r, "pici").trimmed()};
            if (existing && Product::variantExists(db, key)) {
                res.duplicates << typed;
                continue;
            }
            // Only a new code writes to 商品表. For an existing product the row's name, prices and
            // category are ignored and just the variant goes in.
            if (!existing) {
                const QString category = text(m, r, "leibie");
                if (!category.isEmpty() &&
                    !db.exists(QStringLiteral("SELECT 1 FROM 类别表 WHERE 类别名 = :str1"), {{QStringLiteral(":str1"), category}}))
                    db.insert(QStringLiteral("insert into 类别表(类别名,类别码,母类别名,级别) values(:str1,:str2,:str4,:str5)"),
                              {{QStringLiteral(":str1"), category}, {QStringLiteral(":str2"), QString::fromLatin1("")},
                               {QStringLiteral(":str4"), QString::fromLatin1("")}, {QStringLiteral(":str5"), 0}});
                db.insert(QStringLiteral("INSERT INTO 商品表(商品类别, 商品编号, 品名, 助记码, 规格, 单位, 备注, 进价, 单价, 批发价, "
                                         "品牌, 特价, 创建时间, 库存上限, 库存下限, 会员价, 默认折扣, 辅助单位, 单位系数) "
                                         "VALUES(:s1, :s2, :s3, :s4, :s5, :s6, :s7, :s8, :s9, :s10, :s11, 0, :s12, :s13, :s14, "
                                         ":s15, :s16, :s17, :s18)"),
                          {{QStringLiteral(":s1"), category},
                           {QStringLiteral(":s2"), code},
                           {QStringLiteral(":s3"), text(m, r, "pinming")},
                           {QStringLiteral(":s4"), text(m, r, "zjma").trimmed()},
                           {QStringLiteral(":s5"), text(m, r, "guige")},
                           {QStringLiteral(":s6"), text(m, r, "danwei")},
                           {QStringLiteral(":s7"), text(m, r, "beizhu")},
                           {QStringLiteral(":s8"), DbValue::money(number(m, r, "jinjia"))},
                           {QStringLiteral(":s9"), DbValue::money(number(m, r, "danjia"))},
                           {QStringLiteral(":s10"), DbValue::money(number(m, r, "pifajia"))},
                           {QStringLiteral(":s11"), text(m, r, "pinpai")},
                           {QStringLiteral(":s12"), now},
                           {QStringLiteral(":s13"), DbValue::money(number(m, r, "kucun_top"))},
                           {QStringLiteral(":s14"), DbValue::money(number(m, r, "kucun_bottom"))},
                           {QStringLiteral(":s15"), DbValue::money(number(m, r, "huiyuanjia"))},
                           {QStringLiteral(":s16"), DbValue::money(number(m, r, "zhekou"))},
                           {QStringLiteral(":s17"), text(m, r, "fzdanwei")},
                           {QStringLiteral(":s18"), DbValue::money(number(m, r, "fzxishu"))}});
                ++res.products;
                logs << QStringLiteral("批量新建商品编号：") + code;
            } else {
                ++res.variants;
            }
            // Runs for new and existing products alike, so a product without colour or size still
            // gets one variant line to hold its opening stock. jinjia is stored here as well, as
            // the cost of that stock.
            db.insert(QStringLiteral("insert into 颜色尺码表(商品编号,颜色,尺码,条码,期初数量,期初仓库,期初进价,批次) "
                                     "values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8)"),
                      {{QStringLiteral(":str1"), code},
                       {QStringLiteral(":str2"), key.yanse},
                       {QStringLiteral(":str3"), key.chima},
                       {QStringLiteral(":str4"), key.tiaoma},
                       {QStringLiteral(":str5"), DbValue::money(number(m, r, "QCnumber"))},
                       {QStringLiteral(":str6"), text(m, r, "QCcangku")},
                       {QStringLiteral(":str7"), DbValue::money(number(m, r, "jinjia"))},
                       {QStringLiteral(":str8"), key.pici}});
            saved << r;
        }
        // In the save's transaction: thousands of rows would otherwise wait for a disk sync each.
        for (const QString& l : logs) AddLog(db, user, l);
        tx.commit();
    }
    // Reached only after the commit, since an exception leaves the function earlier. Goes from the
    // last index to the first because a removal shifts the rows behind it: with rows 0 and 2
    // saved, removing 0 first would turn 2 into 1.
    for (int i = int(saved.size()) - 1; i >= 0; --i) m.removeAt(saved[i]);
    return res;
}

}  // namespace BatchProduct
