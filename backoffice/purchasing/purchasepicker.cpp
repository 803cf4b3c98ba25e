// The purchase window's product picker and text import (declared in purchaseservice.h).
#include "backoffice/purchasing/purchaseservice.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "common/db.h"
#include "common/search/productsearch.h"
#include "common/utils.h"
#include "platform/ui/memtable.h"

namespace Purchase {

// ---- The product picker ------------------------------------------------------------------------

Row ProductList::row(int i) const {
    // An index outside the list gives an empty Row, so first() on an empty list is safe to hand to
    // addProduct, which answers Nothing for it.
    Row r;
    if (i < 0 || i >= rows.size()) return r;
    for (int c = 0; c < columns.size(); ++c) r.insert(columns.at(c), rows.at(i).value(c));
    return r;
}

ProductList findProducts(const Db& db, const QString& text, bool exact, const QString& category) {
    ProductSearch::Table t = ProductSearch::products(db, {text, exact, category});
    return {std::move(t.columns), std::move(t.rows)};
}

QList<Row> variantsOf(const Db& db, const QString& code) {
    // Grouping by all five selected columns folds identical rows into one, and min(编号) places each
    // variant by its earliest row. Index 0 is therefore the earliest variant, the one enterBarcode
    // adds for a keyword.
    return db.rows(QStringLiteral("SELECT 商品编号, 颜色, 尺码, 批次, 条码 FROM 颜色尺码表 WHERE 商品编号 = :c "
                                  "GROUP BY 商品编号, 颜色, 尺码, 批次, 条码 ORDER BY min(编号)"),
                   {{"c", code}});
}

namespace {
QString s(const Row& r, const char* k) { return r.value(QString::fromUtf8(k)).toString(); }
// Whether a line is this product in this variant, compared as exact text. A null cell reads as an
// empty string, so a line without a batch matches a variant whose batch is blank.
bool lineHolds(const MemTable& t, int row, const Row& product, const Row& v, bool byBarcode, const QString& barcode) {
    auto f = [&](const char* field) { return t.value(row, QString::fromUtf8(field)).toString(); };
    if (f("商品编号") != s(product, "商品编号") || f("yanse") != s(v, "颜色") || f("chima") != s(v, "尺码") ||
        f("pici") != s(v, "批次"))
        return false;
    // In barcode mode the line must carry the scanned text itself; the variant's own 条码 is not
    // looked at here.
    return f("tiaoma") == (byBarcode ? barcode : s(v, "条码"));
}
// Adds one to the quantity, an empty one counting as 0, and posts the row so that the line check
// rebuilds the auxiliary text from the new quantity.
void raise(MemTable& t, int row, int* touched) {
    if (touched) *touched = row;
    t.setValue(row, QStringLiteral("shuliang"), t.value(row, QStringLiteral("shuliang")).toDouble() + 1);
    t.post(row);
}
}  // namespace

// The product's 进价 fills both jinjia and shijia, so this purchase's cost starts at the known cost
// and can then be changed alone. scjinjia is left out of the map: checkLine looks up the last cost
// only while that field is null.
void appendLine(MemTable& t, const Row& p, const Row& v) {
    QVariantMap line{{QStringLiteral("ID"), QStringLiteral("0")},
                     {QStringLiteral("商品编号"), s(p, "商品编号")},
                     {QStringLiteral("pinming"), s(p, "品名")},
                     {QStringLiteral("guige"), s(p, "规格")},
                     {QStringLiteral("danwei"), s(p, "单位")},
                     {QStringLiteral("danjia"), p.value(QStringLiteral("单价"))},
                     {QStringLiteral("jinjia"), p.value(QStringLiteral("进价"))},
                     {QStringLiteral("shijia"), p.value(QStringLiteral("进价"))},
                     {QStringLiteral("zjma"), s(p, "助记码")},
                     {QStringLiteral("leibie"), s(p, "商品类别")},
                     {QStringLiteral("pinpai"), s(p, "品牌")},
                     {QStringLiteral("SPbeizhu"), s(p, "备注")},
                     {QStringLiteral("pifajia"), p.value(QStringLiteral("批发价"))},
                     {QStringLiteral("huiyuanjia"), p.value(QStringLiteral("会员价"))},
                     {QStringLiteral("fzdanwei"), s(p, "辅助单位")},
                     {QStringLiteral("fzxishu"), p.value(QStringLiteral("单位系数"))},
                     {QStringLiteral("shuliang"), 1},
                     {QStringLiteral("kcshuliang"), 0}};
    if (!v.isEmpty()) {
        line.insert(QStringLiteral("tiaoma"), s(v, "条码"));
        line.insert(QStringLiteral("yanse"), s(v, "颜色"));
        line.insert(QStringLiteral("chima"), s(v, "尺码"));
        line.insert(QStringLiteral("pici"), s(v, "批次"));
    }
    t.appendByFieldName(line);
}

AddResult addProduct(MemTable& t, const Row& product, const QList<Row>& variants, AddMode mode, int current,
                     const QString& barcode, int* touched) {
    // Reset before the early returns, so a caller never reads a row left over from an earlier
    // call.
    if (touched) *touched = -1;
    if (product.isEmpty()) return AddResult::Nothing;
    if (variants.isEmpty()) return AddResult::NoVariants;
    if (mode == AddMode::Single) {
        // The clamp turns -1 (no current row) into 0 and, with three variants, 7 into 2. It needs
        // the empty check above, since an upper bound below the lower one is undefined.
        const Row& v = variants.value(std::clamp(current, 0, int(variants.size()) - 1));
        for (int r = 0; r < t.count(); ++r)
            if (lineHolds(t, r, product, v, false, {})) {
                raise(t, r, touched);
                return AddResult::Raised;
            }
        appendLine(t, product, v);
        if (touched) *touched = t.count() - 1;
        return AddResult::Added;
    }
    const bool byBarcode = mode == AddMode::Barcode;
    // Lines form the outer loop, so the topmost line matching any of the variants is raised, and
    // the call ends there without appending.
    for (int r = 0; r < t.count(); ++r)
        for (const Row& v : variants)
            if (lineHolds(t, r, product, v, byBarcode, barcode)) {
                raise(t, r, touched);
                return AddResult::Raised;
            }
    bool any = false;
    // Plain mode appends one line per variant; barcode mode keeps the variants whose 条码 equals the
    // scan, and with none left the result is Nothing.
    for (const Row& v : variants)
        if (!byBarcode || s(v, "条码") == barcode) {
            appendLine(t, product, v);
            if (touched) *touched = t.count() - 1;
            any = true;
        }
    return any ? AddResult::Added : AddResult::Nothing;
}

EntryResult enterBarcode(const Db& db, MemTable& lines, const QString& x, int* touched) {
    if (touched) *touched = -1;
    // When several variant rows share a barcode, the lowest 编号 decides, so repeated scans lead to
    // the same product.
    const QVariant code = db.scalar(QStringLiteral("SELECT 商品编号 FROM 颜色尺码表 WHERE 条码 = :b ORDER BY 编号 LIMIT 1"),
                                    {{"b", x}});
    if (code.isValid()) {
        const ProductList products = findProducts(db, code.toString(), true);
        if (products.isEmpty()) return EntryResult::OpenPicker;
        const auto r = addProduct(lines, products.first(), variantsOf(db, products.first().value("商品编号").toString()),
                                  AddMode::Barcode, 0, x, touched);
        // A raised line is reported as Added too; the caller finds the row through touched.
        return r == AddResult::NoVariants ? EntryResult::NoVariants : EntryResult::Added;
    }
    const ProductList products = findProducts(db, x, false);
    // Anything but a single hit, none or several, leaves the lines untouched and goes to the
    // picker.
    if (products.size() != 1) return EntryResult::OpenPicker;
    const auto r = addProduct(lines, products.first(), variantsOf(db, products.first().value("商品编号").toString()),
                              AddMode::Single, 0, {}, touched);
    return r == AddResult::NoVariants ? EntryResult::NoVariants : EntryResult::Added;
}

// Splits at the first tab, so "A01\t 12 \r" gives "A01" and "12", while a second tab stays inside
// the quantity. Without a tab both texts are empty and hasTab is false; the text is not taken for
// a barcode.
ImportLine parseImportLine(const QString& line) {
    ImportLine l;
    QString t = line;
    if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
    const int tab = t.indexOf(QLatin1Char('\t'));
    l.hasTab = tab >= 0;
    l.barcode = (tab >= 0 ? t.left(tab) : QString()).trimmed();
    l.quantity = tab >= 0 ? t.mid(tab + 1).trimmed() : QString();
    return l;
}

}  // namespace Purchase
