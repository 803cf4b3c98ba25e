/*
 * Reads and writes products, their variants, the copies of product data kept in document lines,
 * and the picture files. recordOf and variantOf turn rows into structs; productParams and text
 * turn fields back into bound values. insert and saveEdit check the text first, then take the
 * write lock, test the code and write everything in one transaction. The product code ties the
 * tables together, so a changed code or variant key has to be carried into the tables of
 * lineTables. Pictures are tied to a product by file name alone and are moved after the commit.
 */
#include "common/product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/db.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"

namespace Product {

namespace {

// remarkColumn and lineCopy compare table names with these two constants to choose columns, so a
// caller has to pass the name exactly as lineTables lists it.
const QString kPurchaseLines = QStringLiteral("采购明细记录表");
const QString kSaleLines = QStringLiteral("销售记录明细表");

// A column absent from the row reads as an invalid QVariant, so its field becomes 0 or empty text
// and no error is raised.
Record recordOf(const Row& r) {
    Record p;
    p.ID = r.value(QStringLiteral("ID")).toLongLong();
    p.code = r.value(QStringLiteral("商品编号")).toString();
    p.leibie = r.value(QStringLiteral("商品类别")).toString();
    p.pinming = r.value(QStringLiteral("品名")).toString();
    p.zjma = r.value(QStringLiteral("助记码")).toString();
    p.guige = r.value(QStringLiteral("规格")).toString();
    p.danwei = r.value(QStringLiteral("单位")).toString();
    p.pinpai = r.value(QStringLiteral("品牌")).toString();
    p.beizhu = r.value(QStringLiteral("备注")).toString();
    p.jinjia = r.value(QStringLiteral("进价")).toDouble();
    p.danjia = r.value(QStringLiteral("单价")).toDouble();
    p.pifajia = r.value(QStringLiteral("批发价")).toDouble();
    p.huiyuanjia = r.value(QStringLiteral("会员价")).toDouble();
    // NULL means no discount, factor 1.0; read like the other numbers it would become 0 and a
    // price multiplied by it would vanish. A stored 0 stays 0.
    const QVariant discount = r.value(QStringLiteral("默认折扣"));
    p.zhekou = discount.isNull() ? 1.0 : discount.toDouble();
    p.tejia = DbValue::isSet(r.value(QStringLiteral("特价")));
    p.kucun_top = r.value(QStringLiteral("库存上限")).toDouble();
    p.kucun_bottom = r.value(QStringLiteral("库存下限")).toDouble();
    p.fzdanwei = r.value(QStringLiteral("辅助单位")).toString();
    p.fzxishu = r.value(QStringLiteral("单位系数")).toDouble();
    p.SHday = r.value(QStringLiteral("售后提醒")).toInt();
    p.jianjie = r.value(QStringLiteral("简介")).toString();
    p.createdAt = r.value(QStringLiteral("创建时间")).toString();
    p.gybianhao = r.value(QStringLiteral("供应商编号")).toString();
    p.tejiaEnd = r.value(QStringLiteral("特价到期时间")).toString();
    return p;
}

Variant variantOf(const Row& r) {
    Variant v;
    // The variant table's own row number is 编号; 商品编号 is the code of the product it belongs to.
    v.ID = r.value(QStringLiteral("编号")).toLongLong();
    v.code = r.value(QStringLiteral("商品编号")).toString();
    v.yanse = r.value(QStringLiteral("颜色")).toString();
    v.chima = r.value(QStringLiteral("尺码")).toString();
    v.tiaoma = r.value(QStringLiteral("条码")).toString();
    v.pici = r.value(QStringLiteral("批次")).toString();
    v.QCcangku = r.value(QStringLiteral("期初仓库")).toString();
    v.QCnumber = r.value(QStringLiteral("期初数量")).toDouble();
    v.QCjinjia = r.value(QStringLiteral("期初进价")).toDouble();
    return v;
}

// Null text would read back as null, not as the empty text the entry windows store.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// The 商品表 columns a save writes, as bound values.
Params productParams(const Record& p) {
    // The names must match the placeholders in both insert and saveEdit; saveEdit adds "old" for
    // its WHERE. gybianhao and tejiaEnd are read by recordOf but not bound here, so an edit leaves
    // their columns as they stand.
    return {{"leibie", text(p.leibie)},
            {"code", text(p.code)},
            {"pinming", text(p.pinming)},
            {"zjma", text(p.zjma)},
            {"guige", text(p.guige)},
            {"danwei", text(p.danwei)},
            {"pinpai", text(p.pinpai)},
            {"beizhu", text(p.beizhu)},
            {"jinjia", DbValue::money(p.jinjia)},
            {"danjia", DbValue::money(p.danjia)},
            {"pifajia", DbValue::money(p.pifajia)},
            {"huiyuanjia", DbValue::money(p.huiyuanjia)},
            {"zhekou", DbValue::money(p.zhekou)},
            {"tejia", DbValue::flag(p.tejia)},
            {"top", DbValue::money(p.kucun_top)},
            {"bottom", DbValue::money(p.kucun_bottom)},
            {"fzdanwei", text(p.fzdanwei)},
            {"fzxishu", DbValue::money(p.fzxishu)},
            {"shday", p.SHday},
            {"jianjie", text(p.jianjie)},
            {"created", text(p.createdAt)}};
}

// Returns the new row's number. The key parts go through text() so that they are stored as '' and
// never as NULL: variantExists and the renames compare them with =, which no NULL satisfies.
qint64 insertVariant(const Db& db, const Variant& v) {
    return db.insert(QStringLiteral("INSERT INTO 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) "
                                    "VALUES(:code,:yanse,:chima,:tiaoma,:pici,:cangku,:qty,:cost)"),
                     {{"code", text(v.code)},
                      {"yanse", text(v.yanse)},
                      {"chima", text(v.chima)},
                      {"tiaoma", text(v.tiaoma)},
                      {"pici", text(v.pici)},
                      {"cangku", text(v.QCcangku)},
                      {"qty", DbValue::money(v.QCnumber)},
                      {"cost", DbValue::money(v.QCjinjia)}});
}

// Another product (not a row of ownCode, compared exactly) has this code, letter case ignored.
bool takenByOther(const Db& db, const QString& code, const QString& ownCode) {
    // A null ownCode binds NULL and switches the exclusion off, so any product counts. With own
    // "ab1" and code "AB1" the product's own row is passed over and a change of letter case is
    // allowed, but a second row stored as "AB1" still makes the code taken.
    return db.exists(QStringLiteral("SELECT 1 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE "
                                    "AND (CAST(:own AS TEXT) IS NULL OR 商品编号 <> :own) LIMIT 1"),
                     {{"code", code}, {"own", ownCode.isNull() ? QVariant() : QVariant(ownCode)}});
}

// The remark column of a line table that holds the product's remark.
QString remarkColumn(const QString& lineTable) {
    return lineTable == kPurchaseLines || lineTable == kSaleLines ? QStringLiteral("商品备注") : QStringLiteral("备注");
}

// The variant's key in the given tables.
int renameVariantIn(const Db& db, const QStringList& tables, const QString& code, const VariantKey& from,
                    const VariantKey& to) {
    // Only `code` selects the product; the code inside `from` and `to` is not used. All four parts
    // of the old key must match. The tables are updated one after another, so the caller holds the
    // transaction that keeps them together.
    const Params params{{"code", code},
                        {"oy", text(from.yanse)},
                        {"oc", text(from.chima)},
                        {"ot", text(from.tiaoma)},
                        {"op", text(from.pici)},
                        {"ny", text(to.yanse)},
                        {"nc", text(to.chima)},
                        {"nt", text(to.tiaoma)},
                        {"np", text(to.pici)}};
    int changed = 0;
    for (const QString& table : tables)
        changed += db.update(QStringLiteral("UPDATE %1 SET 颜色 = :ny, 尺码 = :nc, 条码 = :nt, 批次 = :np "
                                            "WHERE 商品编号 = :code COLLATE NOCASE AND 颜色 = :oy AND 尺码 = :oc AND 条码 = :ot AND 批次 = :op")
                                 .arg(table),
                             params);
    return changed;
}

// The variant's key in the five line tables only.
int renameLineVariant(const Db& db, const QString& code, const VariantKey& from, const VariantKey& to) {
    return renameVariantIn(db, lineTables(), code, from, to);
}

// A key for the time between two renames: the control character in front keeps it apart from typed
// colours, and the index keeps several renames apart from each other. The three null parts are
// stored as '' by text().
VariantKey transitKey(const QString& code, int i) {
    return {code, QStringLiteral("\x01rename-%1").arg(i), QString(), QString(), QString()};
}

// Half of a surrogate pair would be stored as another character, and no search would find the
// product again: such text is refused whole, naming the field.
void requireValidText(const std::initializer_list<std::pair<const char*, const QString*>>& fields) {
    for (const auto& [caption, text] : fields)
        if (!IsValidText(*text))
            throw DbError::ownWords(InvalidTextMessage(QString::fromUtf8(caption)), QStringLiteral("商品表"));
}

// The product code is not in the list because validCode has already checked it by the time this is
// called.
void requireValidText(const Record& p) {
    requireValidText({{"商品类别", &p.leibie}, {"品名", &p.pinming}, {"助记码", &p.zjma}, {"规格", &p.guige},
                      {"单位", &p.danwei}, {"品牌", &p.pinpai}, {"备注", &p.beizhu}, {"辅助单位", &p.fzdanwei},
                      {"简介", &p.jianjie}});
}

// The row's own code is left out: insert and saveEdit overwrite it with the product's code, and
// addVariants checks it separately.
void requireValidText(const Variant& v) {
    requireValidText({{"颜色", &v.yanse}, {"尺码", &v.chima}, {"条码", &v.tiaoma}, {"批次", &v.pici},
                      {"期初仓库", &v.QCcangku}});
}

}  // namespace

// Blanks around the code are accepted here, so " A1 " passes; insert and saveEdit trim it
// afterwards, before they compare or store it.
bool validCode(const QString& code) {
    return !code.trimmed().isEmpty() && !code.contains(QLatin1Char('\'')) && !code.contains(QLatin1Char('"')) &&
           IsValidText(code);
}

std::optional<Record> find(const Db& db, const QString& code) {
    // When several spellings of a code are stored, the lowest ID wins, the same row
    // removeDuplicates would keep. The record's code can therefore differ in letter case from the
    // one asked for.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT * FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE ORDER BY ID LIMIT 1"), {{"code", code}});
    if (rows.isEmpty()) return std::nullopt;
    return recordOf(rows.first());
}

bool exists(const Db& db, const QString& code) { return takenByOther(db, code, QString()); }

// insert refuses a code that old sale lines still carry: those lines would count as the new
// product's, and its first edit would overwrite their copies through rewriteLineCopies.
bool usedInSaleLines(const Db& db, const QString& code) {
    return db.exists(QStringLiteral("SELECT 1 FROM 销售记录明细表 WHERE 商品编号 = :code COLLATE NOCASE LIMIT 1"),
                     {{"code", code}});
}

bool nameExists(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("SELECT 1 FROM 商品表 WHERE 品名 = :name COLLATE NOCASE LIMIT 1"), {{"name", name}});
}

QStringList categoryNames(const Db& db) {
    QStringList out;
    for (const QVariant& c : db.column(QStringLiteral("SELECT 类别名 FROM 类别表"))) out << c.toString();
    return out;
}

QList<Variant> variants(const Db& db, const QString& code) {
    QList<Variant> out;
    // Rows under another spelling of the code are listed too. saveEdit deletes that same set and
    // writes back only what it is given, so an edit must start from the full list.
    for (const Row& r : db.rows(QStringLiteral("SELECT * FROM 颜色尺码表 WHERE 商品编号 = :code COLLATE NOCASE ORDER BY 编号"),
                                {{"code", code}}))
        out.append(variantOf(r));
    return out;
}

bool variantExists(const Db& db, const VariantKey& key) {
    // The code is compared exactly here, unlike in variants(). text() matters in a search as well:
    // a null part bound as NULL would match no row.
    return db.exists(QStringLiteral("SELECT 1 FROM 颜色尺码表 WHERE 商品编号 = :code AND 颜色 = :yanse AND 尺码 = :chima "
                                    "AND 条码 = :tiaoma AND 批次 = :pici LIMIT 1"),
                     {{"code", text(key.code)},
                      {"yanse", text(key.yanse)},
                      {"chima", text(key.chima)},
                      {"tiaoma", text(key.tiaoma)},
                      {"pici", text(key.pici)}});
}

// Several variants may share a barcode: `first` is then the one with the lowest 编号 and `rows` the
// number of them, so three rows with one barcode give rows = 3 and the caller can tell that a
// choice is needed. An unknown barcode returns the match as constructed.
BarcodeMatch findBarcode(const Db& db, const QString& barcode) {
    BarcodeMatch m;
    const QList<Row> rows =
        db.rows(QStringLiteral("SELECT * FROM 颜色尺码表 WHERE 条码 = :b ORDER BY 编号 LIMIT 1"), {{"b", barcode}});
    if (rows.isEmpty()) return m;
    m.first = variantOf(rows.first());
    m.code = m.first.code;
    m.rows = db.scalar(QStringLiteral("SELECT count(*) FROM 颜色尺码表 WHERE 条码 = :b"), {{"b", barcode}}).toInt();
    return m;
}

const QStringList& lineTables() {
    // A table added here needs the code, the four variant columns and every column lineCopy
    // supplies for it, because rewriteLineCopies and the variant renames write to all of these
    // tables.
    static const QStringList t = {kPurchaseLines, kSaleLines, QStringLiteral("盘点明细记录表"),
                                  QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表")};
    return t;
}

QVariantMap lineCopy(const Record& p, const QString& lineTable) {
    QVariantMap m = {{QStringLiteral("商品类别"), text(p.leibie)},  {QStringLiteral("商品编号"), text(p.code)},
                     {QStringLiteral("品名"), text(p.pinming)},     {QStringLiteral("助记码"), text(p.zjma)},
                     {QStringLiteral("规格"), text(p.guige)},       {QStringLiteral("单位"), text(p.danwei)},
                     {QStringLiteral("品牌"), text(p.pinpai)},      {QStringLiteral("辅助单位"), text(p.fzdanwei)},
                     {QStringLiteral("单位系数"), DbValue::money(p.fzxishu)}};
    m.insert(remarkColumn(lineTable), text(p.beizhu));
    // Only purchase lines take the three selling prices. 进价 is in no map, and neither are the
    // line's 实价 and 数量, so a rewrite of old lines leaves the amounts of past documents alone.
    if (lineTable == kPurchaseLines) {
        m.insert(QStringLiteral("单价"), DbValue::money(p.danjia));
        m.insert(QStringLiteral("批发价"), DbValue::money(p.pifajia));
        m.insert(QStringLiteral("会员价"), DbValue::money(p.huiyuanjia));
    } else if (lineTable == kSaleLines) {
        m.insert(QStringLiteral("售后提醒"), p.SHday);
        m.insert(QStringLiteral("特价"), DbValue::flag(p.tejia));
    }
    return m;
}

// The values include 商品编号, so this also moves the lines from the old code to the new one. The
// search ignores letter case, which brings lines of any spelling to the one form in `product`.
int rewriteLineCopies(const Db& db, const QString& oldCode, const Record& product) {
    Db::Transaction tx(db);
    int changed = 0;
    for (const QString& table : lineTables()) {
        QVariantMap values = lineCopy(product, table);
        values.remove(QStringLiteral("特价"));  // a sale line keeps the special price it was sold at
        QStringList sets;
        Params params{{"old", oldCode}};
        int i = 0;
        // Columns and values are paired by a running number: the first key gives "商品..." style
        // text of the form column = :v0 and the value bound as v0. No such name can collide with
        // "old".
        for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
            const QString name = QStringLiteral("v%1").arg(i);
            sets << QStringLiteral("%1 = :%2").arg(it.key(), name);
            params.insert(name, it.value());
        }
        changed += db.update(QStringLiteral("UPDATE %1 SET %2 WHERE 商品编号 = :old COLLATE NOCASE").arg(table, sets.join(QStringLiteral(", "))),
                             params);
    }
    tx.commit();
    return changed;
}

int renameVariant(const Db& db, const QString& code, const VariantKey& from, const VariantKey& to) {
    if (from == to) return 0;
    Db::Transaction tx(db);
    // The variant's own rows come first in the list, then the lines; renameLineVariant leaves
    // those rows out because saveEdit writes them itself.
    const int changed = renameVariantIn(db, QStringList{QStringLiteral("颜色尺码表")} + lineTables(), code, from, to);
    tx.commit();
    return changed;
}

// On success the arguments are filled in: the trimmed code, the creation time if it was empty, and
// the new row numbers of the product and its variants. A bad code or a taken one comes back as a
// result, while unreadable text and database failures throw.
SaveResult insert(const Db& db, Record& product, QList<Variant>& variantRows) {
    if (!validCode(product.code)) return SaveResult::InvalidCode;
    requireValidText(product);
    for (const Variant& v : variantRows) requireValidText(v);
    product.code = product.code.trimmed();
    // The checks and the writes under one write lock: another computer cannot slip the code in between.
    Db::Transaction tx(db, Db::Transaction::Immediate);
    SaveResult result = SaveResult::Saved;
    if (exists(db, product.code))
        result = SaveResult::CodeTaken;
    else if (usedInSaleLines(db, product.code))
        result = SaveResult::CodeInSaleLines;
    if (result != SaveResult::Saved) {
        tx.commit();  // nothing written; an outer transaction stays sound
        return result;
    }
    if (product.createdAt.isEmpty()) product.createdAt = Clock::nowText();
    for (Variant& v : variantRows) {
        v.code = product.code;
        v.ID = insertVariant(db, v);
    }
    product.ID = db.insert(
        QStringLiteral("INSERT INTO 商品表(商品类别,商品编号,品名,助记码,规格,单位,备注,进价,单价,批发价,品牌,特价,创建时间,"
                       "库存上限,库存下限,会员价,默认折扣,简介,辅助单位,单位系数,售后提醒) "
                       "VALUES(:leibie,:code,:pinming,:zjma,:guige,:danwei,:beizhu,:jinjia,:danjia,:pifajia,:pinpai,:tejia,"
                       ":created,:top,:bottom,:huiyuanjia,:zhekou,:jianjie,:fzdanwei,:fzxishu,:shday)"),
        productParams(product));
    tx.commit();
    return SaveResult::Saved;
}

// Each row must already carry its product's code. All rows are checked before the first is
// written, and whether the product or an equal variant exists is not tested.
void addVariants(const Db& db, QList<Variant>& variantRows) {
    for (const Variant& v : variantRows) {
        if (!IsValidText(v.code)) throw DbError::ownWords(InvalidTextMessage(QStringLiteral("商品编号")), QStringLiteral("颜色尺码表"));
        requireValidText(v);
    }
    Db::Transaction tx(db);
    for (Variant& v : variantRows) v.ID = insertVariant(db, v);
    tx.commit();
}

// Replaces the product and all its variant rows, then carries changes into the lines. openedCode
// is the code as stored when the edit began and product.code the one to store now; they may be
// equal. variantRows is the complete new list: a row left out is deleted.
SaveResult saveEdit(const Db& db, const QString& openedCode, Record& product, const QList<VariantEdit>& variantRows) {
    if (!validCode(product.code)) return SaveResult::InvalidCode;
    requireValidText(product);
    for (const VariantEdit& e : variantRows) requireValidText(e.row);
    product.code = product.code.trimmed();
    Db::Transaction tx(db, Db::Transaction::Immediate);
    if (takenByOther(db, product.code, openedCode)) {
        tx.commit();
        return SaveResult::CodeTaken;
    }
    // An edit stamps 创建时间 anew whatever the caller passed, whereas insert keeps a time it is
    // given.
    product.createdAt = Clock::nowText();
    // Variant rows of any spelling of the code are the product's: the edit lists and writes them all.
    db.exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 商品编号 = :old COLLATE NOCASE"), {{"old", openedCode}});
    Params params = productParams(product);
    params.insert(QStringLiteral("old"), openedCode);
    // The product row is found by the exact stored spelling, unlike its variants and lines, so a
    // second product row that differs only in letter case is not overwritten.
    db.exec(QStringLiteral("UPDATE 商品表 SET 商品类别 = :leibie, 商品编号 = :code, 品名 = :pinming, 助记码 = :zjma, "
                           "规格 = :guige, 单位 = :danwei, 单价 = :danjia, 进价 = :jinjia, 备注 = :beizhu, 批发价 = :pifajia, "
                           "品牌 = :pinpai, 特价 = :tejia, 库存上限 = :top, 库存下限 = :bottom, 会员价 = :huiyuanjia, "
                           "默认折扣 = :zhekou, 简介 = :jianjie, 创建时间 = :created, 辅助单位 = :fzdanwei, "
                           "单位系数 = :fzxishu, 售后提醒 = :shday WHERE 商品编号 = :old"),
            params);
    // Has to come before the variant renames below: from here on the lines carry the new code, and
    // the renames look for them under it.
    rewriteLineCopies(db, openedCode, product);
    // Clears variant rows left under the new code. No other product has that code at this point,
    // and such rows would otherwise join this product's variants.
    db.exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 商品编号 = :code COLLATE NOCASE"), {{"code", product.code}});
    // A renamed key reaches every row of that variant: unchanged rows of the old key in other
    // warehouses take the new key too, and every line of it follows.
    QList<std::pair<VariantKey, VariantKey>> renames;
    for (const VariantEdit& e : variantRows) {
        if (!e.renamedFrom) continue;
        VariantKey from = *e.renamedFrom, to = e.row.key();
        // Both keys get the new code, so a change of code alone is not taken for a renamed
        // variant, and the old keys can be compared with rows that already carry the new code.
        from.code = to.code = product.code;
        if (from == to) continue;
        bool known = false;
        // Several rows may report the same old key, one per warehouse for instance. The lines need
        // a single rename, and the first one listed decides it.
        for (const auto& r : renames) known = known || r.first == from;
        if (!known) renames.append({from, to});
    }
    for (const VariantEdit& e : variantRows) {
        Variant v = e.row;
        v.code = product.code;
        // A row with its own rename already holds the new values and is written as typed. If red
        // became blue in one warehouse and the red row of another was left alone, that second row
        // is written as blue too.
        if (!e.renamedFrom) {
            for (const auto& r : renames)
                if (r.first == v.key()) {
                    v.yanse = r.second.yanse;
                    v.chima = r.second.chima;
                    v.tiaoma = r.second.tiaoma;
                    v.pici = r.second.pici;
                    break;
                }
        }
        insertVariant(db, v);
    }
    // Lines go through a key no variant can have first, so two variants that swap keys stay apart.
    for (int i = 0; i < renames.size(); ++i)
        renameLineVariant(db, product.code, renames[i].first, transitKey(product.code, i));
    // With red to blue and blue to red, direct updates would end with every line red. Here red
    // goes to key 0 and blue to key 1, then key 0 becomes blue and key 1 red. The first loop must
    // finish before this one starts.
    for (int i = 0; i < renames.size(); ++i)
        renameLineVariant(db, product.code, transitKey(product.code, i), renames[i].second);
    tx.commit();
    // Done after the commit because a file move cannot be rolled back with the database. The
    // result is ignored: if the move fails, the edit still stands and the picture keeps its old
    // name.
    if (openedCode != product.code) renamePicture(openedCode, product.code);
    return SaveResult::Saved;
}

void remove(const Db& db, const QString& code) {
    Db::Transaction tx(db);
    // The variant rows of every stored spelling of the code go with the product rows.
    db.exec(QStringLiteral("DELETE FROM 颜色尺码表 WHERE 商品编号 IN "
                           "(SELECT 商品编号 FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE) OR 商品编号 = :code"),
            {{"code", code}});
    // Must follow the variant delete, whose subquery reads the stored spellings from 商品表. Document
    // lines and the picture stay, so a code with sale lines remains refused by insert.
    db.exec(QStringLiteral("DELETE FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE"), {{"code", code}});
    tx.commit();
}

int removeDuplicates(const Db& db) {
    Db::Transaction tx(db);
    // Of IDs 3 "ab1" and 7 "AB1", row 3 stays, row 7 goes and 1 is returned. Variant rows are not
    // touched; variants() still finds them for the remaining product, as it ignores letter case.
    const int n = db.update(QStringLiteral(
        "DELETE FROM 商品表 WHERE ID NOT IN (SELECT min(ID) FROM 商品表 GROUP BY 商品编号 COLLATE NOCASE)"));
    tx.commit();
    return n;
}

QString salePriceColumn(const QString& priceType, const PriceCaptions& captions) {
    // The empty check keeps an empty price type from matching a caption that is itself empty.
    // Wholesale is tested first and wins if both captions are the same; an unknown type falls back
    // to 单价.
    if (!priceType.isEmpty() && priceType == captions.wholesale) return QStringLiteral("批发价");
    if (!priceType.isEmpty() && priceType == captions.member) return QStringLiteral("会员价");
    return QStringLiteral("单价");
}

double salePrice(const Record& product, const QString& priceType, const PriceCaptions& captions) {
    // Goes through the column name so that the price taken from a record and the column used in
    // SQL cannot disagree.
    const QString column = salePriceColumn(priceType, captions);
    if (column == QStringLiteral("批发价")) return product.pifajia;
    if (column == QStringLiteral("会员价")) return product.huiyuanjia;
    return product.danjia;
}

QString pictureDir() { return appPath(QStringLiteral("PIC")); }

QString picturePath(const QString& code) {
    // The code becomes the file name as it stands, or there is no picture: escaping would hide the
    // pictures that shops already keep under their codes.
    if (code.isEmpty() || code == QStringLiteral(".") || code == QStringLiteral("..")) return {};
    for (QChar c : code) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\')) return {};
    }
    const QString name = code + QStringLiteral(".jpg");
    // Counted in UTF-8 bytes, not characters: 83 Chinese characters of three bytes plus ".jpg"
    // make 253 and fit, 84 make 256 and do not.
    if (name.toUtf8().size() > 255) return {};  // longer than a file name may be
    const QString dir = pictureDir();
    const QString path = dir + QLatin1Char('/') + name;
    // The name has no separator, so the file sits directly in PIC/; checked once more all the same.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath()) return {};
    return path;
}

bool hasPicture(const QString& code) {
    const QString path = picturePath(code);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool storePicture(const QString& code, const QString& sourceFile) {
    const QString path = picturePath(code);
    if (path.isEmpty() || !QFileInfo(sourceFile).isFile()) return false;
    // QFile::copy does not create directories, so PIC/ has to exist first. To change a picture,
    // call deletePicture before this, as an existing file makes the copy fail.
    if (!QDir().mkpath(pictureDir())) return false;
    return QFile::copy(sourceFile, path);  // never replaces an existing file
}

bool renamePicture(const QString& oldCode, const QString& newCode) {
    const QString from = picturePath(oldCode), to = picturePath(newCode);
    if (from.isEmpty() || to.isEmpty() || from == to) return false;
    // A picture already kept under the new code wins: nothing is moved and both files stay.
    if (!QFileInfo(from).isFile() || QFileInfo::exists(to)) return false;
    return QFile::rename(from, to);
}

bool deletePicture(const QString& code) {
    const QString path = picturePath(code);
    // False also when there was no picture to delete, so it does not by itself mean a failure.
    return !path.isEmpty() && QFileInfo(path).isFile() && QFile::remove(path);
}

}  // namespace Product
