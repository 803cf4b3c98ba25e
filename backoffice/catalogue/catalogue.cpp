/*
 * Holds the database side of the product archive: creating, editing and deleting products, batch
 * changes to a list of product ids, and the SQL texts for its lists and reports. The changing
 * functions mostly share one pattern: open a transaction, write the log line inside it, change the
 * rows, commit. An exception on the way then takes back the data and the log line together, and
 * saveEdit and runOwnerSql are the exceptions to this. The int results count changed rows, which
 * can span several tables. The functions that only return SQL leave it to the caller to bind the
 * parameters named in the text.
 */
#include "backoffice/catalogue/catalogue.h"

#include <QDir>
#include <cmath>

#include "common/backup.h"
#include "common/oplog.h"
#include "common/pinyin.h"
#include "platform/appdir.h"
#include "platform/numberinput.h"

namespace Catalogue {

namespace {
const QString kVariants = QStringLiteral("颜色尺码表");

// Rounds to two decimals, halves away from zero: 12.987 becomes 12.99.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

QString codeOfId(const Db& db, qint64 id) {
    return db.scalar(QStringLiteral("select 商品编号 from 商品表 where ID=:id"), {{QStringLiteral("id"), id}}).toString();
}

// Progress is optional, so an empty callback is skipped. Callers count from 1, which makes the
// last report equal to the total.
void progressed(const Progress& p, int row, int rows) {
    if (p) p(row, rows);
}

// Columns of 商品表 the batch commands may write; anything else is the program's mistake.
void checkColumn(const QString& column) {
    // A column name cannot be bound as a parameter and is put into the SQL text itself, so just
    // these names are let through. A new batch command on another column has to add it here.
    static const QStringList ok = {QStringLiteral("进价"), QStringLiteral("单价"), QStringLiteral("批发价"),
                                   QStringLiteral("会员价"), QStringLiteral("默认折扣"), QStringLiteral("库存下限"),
                                   QStringLiteral("库存上限")};
    if (!ok.contains(column)) throw DbError(QStringLiteral("column not allowed"), column);
}

// Tells whether any document line still refers to the code. Letter case is ignored, so a line with
// "ab1" counts for product "AB1".
bool lineNamesCode(const Db& db, const QString& code) {
    for (const QString& t : Product::lineTables())
        if (db.exists(QStringLiteral("select 1 from %1 where 商品编号=:c COLLATE NOCASE limit 1").arg(t), {{QStringLiteral("c"), code}}))
            return true;
    return false;
}

// Adds the value only if this kind does not have it yet, and notes the kind in added, so that the
// caller knows which drop-down lists changed.
void addListValue(const Db& db, const QString& kind, const QString& value, QStringList* added) {
    const Params p{{QStringLiteral("k"), kind}, {QStringLiteral("v"), value}};
    if (db.exists(QStringLiteral("select 1 from 属性设置表 where 类别=:k and 下拉值=:v limit 1"), p)) return;
    db.exec(QStringLiteral("insert into 属性设置表(下拉值,类别) values(:v,:k)"), p);
    added->append(kind);
}
}  // namespace

std::optional<double> number(const QString& text) { return NumberInput::read(text); }

// With a purchase price of 15.5, "*1.2" gives 18.6 and "+5" gives 20.5. An empty result means the
// formula cannot be used, which differs from a price of 0. The test for an empty formula has to
// come first because at(0) needs a character.
std::optional<double> formulaPrice(const QString& formula, double purchasePrice) {
    if (formula.isEmpty()) return std::nullopt;
    const auto tail = number(formula.mid(1));
    if (!tail) return std::nullopt;
    if (formula.at(0) == QLatin1Char('*')) return round2(purchasePrice * *tail);
    if (formula.at(0) == QLatin1Char('+')) return round2(purchasePrice + *tail);
    return std::nullopt;
}

// ---- New product ----

NewProductResult saveNew(const Db& db, const Actor& actor, Product::Record& product, QList<Product::Variant>& variants) {
    // Category, name and list values are added before the product, all in one transaction. The
    // flags in the result tell the caller which of them are new.
    NewProductResult r;
    Db::Transaction tx(db);
    const QString category = product.leibie.trimmed();
    if (!db.exists(QStringLiteral("select 1 from 类别表 where 类别名=:n limit 1"), {{QStringLiteral("n"), category}})) {
        db.exec(QStringLiteral("insert into 类别表(类别名,类别码,级别,母类别名) values(:n,'',0,'')"),
                {{QStringLiteral("n"), category}});
        r.addedCategory = true;
    }
    const QString name = product.pinming.trimmed();
    if (!db.exists(QStringLiteral("select 1 from 品名表 where 品名=:n limit 1"), {{QStringLiteral("n"), name}})) {
        db.exec(QStringLiteral("insert into 品名表(品名) values(:n)"), {{QStringLiteral("n"), name}});
        r.addedName = true;
    }
    addListValue(db, QStringLiteral("规格"), product.guige.trimmed(), &r.addedLists);
    addListValue(db, QStringLiteral("单位"), product.danwei.trimmed(), &r.addedLists);
    addListValue(db, QStringLiteral("品牌"), product.pinpai.trimmed(), &r.addedLists);
    addListValue(db, QStringLiteral("备注"), product.beizhu.trimmed(), &r.addedLists);
    r.result = Product::insert(db, product, variants);
    // Returns without a commit, so the category, name and list values added above disappear as
    // well; the flags are therefore reset and not taken from r.
    if (r.result != Product::SaveResult::Saved) return {r.result, false, false, {}};  // rolled back whole
    AddLog(db, actor.user, QStringLiteral("新建商品,商品编号") + product.code);
    tx.commit();
    return r;
}

// ---- Product view ----

Product::SaveResult saveEdit(const Db& db, const Actor& actor, const QString& openedCode, Product::Record& product,
                             const QList<Product::VariantEdit>& variants) {
    // Its own transaction: the picture is renamed only once the rows are committed.
    const Product::SaveResult r = Product::saveEdit(db, openedCode, product, variants);
    // Written after the edit is committed, so a failure here does not undo the edit. It names the
    // code the product was opened with, even if the edit changed it.
    if (r == Product::SaveResult::Saved) AddLog(db, actor.user, QStringLiteral("修改商品资料，商品编号：") + openedCode);
    return r;
}

// Writes one purchase price to the product and to the document lines of its code. Purchase lines
// keep their cost in 实价, the other line tables in 进价, hence the separate statement. The result
// adds up all tables: one product, 3 purchase lines and 5 sales lines give 9.
int syncCost(const Db& db, const Actor& actor, const QString& code, double price) {
    Db::Transaction tx(db);
    const Params p{{QStringLiteral("p"), DbValue::money(price)}, {QStringLiteral("c"), code}};
    int n = db.update(QStringLiteral("update 商品表 set 进价=:p where 商品编号=:c"), p);
    n += db.update(QStringLiteral("update 采购明细记录表 set 实价=:p where 商品编号=:c COLLATE NOCASE"), p);
    for (const QString& t : {QStringLiteral("销售记录明细表"), QStringLiteral("盘点明细记录表"), QStringLiteral("拆装记录明细表"),
                             QStringLiteral("调拨明细表")})
        n += db.update(QStringLiteral("update %1 set 进价=:p where 商品编号=:c COLLATE NOCASE").arg(t), p);
    AddLog(db, actor.user, QStringLiteral("同步进价,商品编号:") + code);
    tx.commit();
    return n;
}

// Code and row number must both match, so an id that belongs to another product deletes nothing.
void deleteVariant(const Db& db, const Actor& actor, const QString& code, qint64 id) {
    Db::Transaction tx(db);
    AddLog(db, actor.user, QStringLiteral("删除颜色尺码记录,商品编号:") + code);
    db.exec(QStringLiteral("delete from 颜色尺码表 where 商品编号=:c and 编号=:id"),
            {{QStringLiteral("c"), code}, {QStringLiteral("id"), id}});
    tx.commit();
}

void clearVariants(const Db& db, const Actor& actor, const QString& code) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("delete from 颜色尺码表 where 商品编号=:c"), {{QStringLiteral("c"), code}});
    AddLog(db, actor.user, QStringLiteral("清空颜色尺码,商品编号:") + code);
    tx.commit();
}

// Empties the variant table for all products, including the opening quantities kept in it; the
// products themselves stay.
void clearAllVariants(const Db& db, const Actor& actor) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("delete from 颜色尺码表"));
    AddLog(db, actor.user, QStringLiteral("全部商品颜色尺码清空"));
    tx.commit();
}

// Replaces the variants of the given codes, or of all products when codes is null, by the same set
// of rows. 2 codes and 3 rows give 6 variants. The old variants go together with their opening
// quantities, and an empty rows list leaves the products without variants.
void unifyVariants(const Db& db, const Actor& actor, const QList<ColourSize>& rows, const QStringList* codes) {
    Db::Transaction tx(db);
    QStringList targets;
    if (codes) {
        targets = *codes;
    } else {
        for (const QVariant& c : db.column(QStringLiteral("select 商品编号 from 商品表 order by ID"))) targets << c.toString();
        db.exec(QStringLiteral("delete from 颜色尺码表"));
    }
    // For all products the table is emptied just once, before the loop, so a code listed twice
    // would get its variants twice.
    targets.removeDuplicates();
    for (const QString& code : targets) {
        if (codes) db.exec(QStringLiteral("delete from 颜色尺码表 where 商品编号=:c"), {{QStringLiteral("c"), code}});
        QList<Product::Variant> vs;
        for (const ColourSize& r : rows) {
            Product::Variant v;
            v.code = code;
            v.yanse = r.yanse;
            v.chima = r.chima;
            // The code also serves as barcode, so all variants made here for one product share it.
            v.tiaoma = code;
            v.pici = r.pici.trimmed();
            v.QCcangku = actor.warehouse;
            vs << v;
        }
        Product::addVariants(db, vs);
    }
    AddLog(db, actor.user, codes ? QStringLiteral("商品档案列表商品用一样的颜色尺码") : QStringLiteral("全部商品用一样的颜色尺码"));
    tx.commit();
}

// ---- Archive ----

QString containsPattern(const QString& text) {
    QString t = text;
    // The backslash has to be doubled first; done later, it would also double the ones added for %
    // and _. "50%" becomes "%50\%%" and finds a literal percent sign, given the ESCAPE clause that
    // filterSql writes.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Builds the SQL and fills params side by side, so the two must be used together. The category has
// to match exactly, the other fields may match anywhere in the text, and blank fields add no
// condition. With no field filled in, all products are selected.
QString filterSql(const Filter& f, Params* params) {
    QStringList where;
    if (!f.category.trimmed().isEmpty()) {
        where << QStringLiteral("商品类别 = :leibie");
        params->insert(QStringLiteral("leibie"), f.category.trimmed());
    }
    const std::pair<const QString*, const char*> likes[] = {{&f.code, "商品编号"}, {&f.name, "品名"},   {&f.spec, "规格"},
                                                            {&f.mnemonic, "助记码"}, {&f.remark, "备注"}, {&f.brand, "品牌"}};
    int i = 0;
    for (const auto& [text, column] : likes) {
        // Counted before blank fields are skipped, so a field keeps its parameter name whatever
        // else is filled in: the product name is s2 in each case.
        ++i;
        if (text->trimmed().isEmpty()) continue;
        const QString p = QStringLiteral("s%1").arg(i);
        where << QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(QString::fromUtf8(column), p);
        params->insert(p, containsPattern(text->trimmed()));
    }
    QString sql = QStringLiteral("SELECT * FROM 商品表");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

// Refuses a product whose code is still named by document lines and goes on with the rest. The
// result counts deleted products only; refused may be null if the caller does not need the codes.
int deleteProducts(const Db& db, const Actor& actor, const QList<qint64>& ids, QStringList* refused) {
    Db::Transaction tx(db);
    int n = 0;
    for (qint64 id : ids) {
        const QList<Row> rows =
            db.rows(QStringLiteral("select 商品编号 from 商品表 where ID=:id"), {{QStringLiteral("id"), id}});
        if (rows.isEmpty()) continue;
        const QString code = rows.first().value(QStringLiteral("商品编号")).toString();
        const Params c{{QStringLiteral("c"), code}, {QStringLiteral("id"), id}};
        // Several products can carry the same code. While another one remains, document lines and
        // variants still have an owner, so this one can go without touching them. With two
        // products A1 in the list, the first is deleted freely and the second, now the last, has
        // to pass the line test.
        const bool last = !db.exists(QStringLiteral("select 1 from 商品表 where 商品编号=:c and ID<>:id limit 1"), c);
        if (last && lineNamesCode(db, code)) {
            if (refused) refused->append(code);
            continue;
        }
        db.exec(QStringLiteral("delete from 商品表 where ID=:id"), {{QStringLiteral("id"), id}});
        if (last) db.exec(QStringLiteral("delete from 颜色尺码表 where 商品编号=:c"), {{QStringLiteral("c"), code}});
        AddLog(db, actor.user, QStringLiteral("删除商品档案 商品编号：") + code);
        ++n;
    }
    tx.commit();
    return n;
}

// Sets the retail price from the newest sale line of the code. Products never sold are skipped and
// keep their price.
int regenerateRetail(const Db& db, const Actor& actor, const QList<qint64>& ids) {
    Db::Transaction tx(db);
    int n = 0;
    for (qint64 id : ids) {
        const QString code = codeOfId(db, id);
        const Params c{{QStringLiteral("c"), code}};
        const QList<Row> sale = db.rows(
            QStringLiteral("select 实价 from 销售记录明细表 where 商品编号=:c COLLATE NOCASE order by 编号 desc limit 1"), c);
        if (sale.isEmpty()) continue;
        double price = sale.first().value(QStringLiteral("实价")).toDouble();
        // A newest sale at 0 says nothing about the price, so the newest purchase line is used:
        // sale 0 and purchase 8.5 give 8.5. Without a purchase line the 0 itself is stored.
        if (price == 0) {
            const QVariant bought = db.scalar(
                QStringLiteral("select 单价 from 采购明细记录表 where 商品编号=:c COLLATE NOCASE order by 编号 desc limit 1"), c);
            if (bought.isValid()) price = bought.toDouble();
        }
        n += db.update(QStringLiteral("update 商品表 set 单价=:p where ID=:id"),
                       {{QStringLiteral("p"), DbValue::money(price)}, {QStringLiteral("id"), id}});
    }
    AddLog(db, actor.user, QStringLiteral("商品单价重新生成"));
    tx.commit();
    return n;
}

// Replaces the mnemonic of each listed product, also one typed by hand. An id without a product
// changes no row and adds nothing to the result.
int regenerateMnemonics(const Db& db, const Actor& actor, const QList<qint64>& ids) {
    Db::Transaction tx(db);
    AddLog(db, actor.user, QStringLiteral("列表中商品的助记码重新生成"));
    int n = 0;
    for (qint64 id : ids) {
        const QString name =
            db.scalar(QStringLiteral("select 品名 from 商品表 where ID=:id"), {{QStringLiteral("id"), id}}).toString();
        n += db.update(QStringLiteral("update 商品表 set 助记码=:z where ID=:id"),
                       {{QStringLiteral("z"), get_pymX(name).toLower()}, {QStringLiteral("id"), id}});
    }
    tx.commit();
    return n;
}

// ---- Batch commands ----

int setByFormula(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column,
                 const QString& formula, const QString& logText, const Progress& progress) {
    // Tested before the transaction starts, so a wrong column leaves neither a change nor a log
    // line.
    checkColumn(column);
    Db::Transaction tx(db);
    AddLog(db, actor.user, logText);
    int n = 0, i = 0;
    for (qint64 id : ids) {
        const double cost =
            db.scalar(QStringLiteral("select 进价 from 商品表 where ID=:id"), {{QStringLiteral("id"), id}}).toDouble();
        // Each product's own purchase price is used: "*1.5" turns a cost of 8 into 12. A formula
        // that cannot be read changes no product, yet progress still runs to the end and the
        // result is 0.
        if (const auto price = formulaPrice(formula, cost))
            n += db.update(QStringLiteral("update 商品表 set %1=:p where ID=:id").arg(column),
                           {{QStringLiteral("p"), *price}, {QStringLiteral("id"), id}});
        progressed(progress, ++i, int(ids.size()));
    }
    tx.commit();
    return n;
}

int scaleColumn(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column,
                const QString& fromColumn, double factor, bool addToItself, const QString& logText,
                const Progress& progress) {
    checkColumn(column);
    checkColumn(fromColumn);
    Db::Transaction tx(db);
    AddLog(db, actor.user, logText);
    int n = 0, i = 0;
    for (qint64 id : ids) {
        const double base = db.scalar(QStringLiteral("select %1 from 商品表 where ID=:id").arg(fromColumn),
                                      {{QStringLiteral("id"), id}})
                                .toDouble();
        // From a base of 100 and a factor of 0.1, addToItself gives 110, otherwise 10. The base
        // comes from fromColumn; when that is the column being written, a second run builds on the
        // first and gives 121.
        const double v = round2(addToItself ? base + base * factor : base * factor);
        n += db.update(QStringLiteral("update 商品表 set %1=:p where ID=:id").arg(column),
                       {{QStringLiteral("p"), v}, {QStringLiteral("id"), id}});
        progressed(progress, ++i, int(ids.size()));
    }
    tx.commit();
    return n;
}

// Gives all listed products the same value, whatever they had before.
int setColumn(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& column, double value,
              const QString& logText, const Progress& progress) {
    checkColumn(column);
    Db::Transaction tx(db);
    AddLog(db, actor.user, logText);
    int n = 0, i = 0;
    for (qint64 id : ids) {
        n += db.update(QStringLiteral("update 商品表 set %1=:p where ID=:id").arg(column),
                       {{QStringLiteral("p"), DbValue::money(value)}, {QStringLiteral("id"), id}});
        progressed(progress, ++i, int(ids.size()));
    }
    tx.commit();
    return n;
}

// The log line shares the transaction with the statement, so a failing statement leaves no trace
// in the log.
int runAll(const Db& db, const Actor& actor, const QString& sql, const Params& params, const QString& logText) {
    Db::Transaction tx(db);
    AddLog(db, actor.user, logText);
    const int n = db.update(sql, params);
    tx.commit();
    return n;
}

// Turns the chosen command into a fixed statement and hands it to the overload above. It covers
// all rows of the table, not a list; OpeningZero works on the variants, the others on the
// products.
int runAll(const Db& db, const Actor& actor, AllProducts what, const QVariant& value, const QString& logText) {
    QString sql;
    Params params;
    switch (what) {
    case AllProducts::MemberPriceIsRetail: sql = QStringLiteral("update 商品表 set 会员价=单价"); break;
    case AllProducts::WholesalePriceIsRetail: sql = QStringLiteral("update 商品表 set 批发价=单价"); break;
    case AllProducts::UpperLimit: sql = QStringLiteral("update 商品表 set 库存上限=:v"); break;
    case AllProducts::LowerLimit: sql = QStringLiteral("update 商品表 set 库存下限=:v"); break;
    case AllProducts::OpeningZero: sql = QStringLiteral("update 颜色尺码表 set 期初数量=0"); break;
    case AllProducts::NoSpecialPrice: sql = QStringLiteral("update 商品表 set 特价=0 "); break;
    case AllProducts::NoCommission: sql = QStringLiteral("update 商品表 set 提成率=0 "); break;
    }
    // Only the two stock limits contain :v; for the other commands value is ignored and nothing is
    // bound.
    if (sql.contains(QStringLiteral(":v"))) params.insert(QStringLiteral("v"), value);
    return runAll(db, actor, sql, params, logText);
}

// Like syncCost, but for a list, with each product's stored purchase price as the source.
int syncListedCosts(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress) {
    Db::Transaction tx(db);
    AddLog(db, actor.user, QStringLiteral("列表进货销售等数据采用最新进价"));
    int n = 0, i = 0;
    for (qint64 id : ids) {
        const QList<Row> rows =
            db.rows(QStringLiteral("select 商品编号,进价 from 商品表 where ID=:id"), {{QStringLiteral("id"), id}});
        if (!rows.isEmpty()) {
            const Params p{{QStringLiteral("p"), DbValue::money(rows.first().value(QStringLiteral("进价")).toDouble())},
                           {QStringLiteral("c"), rows.first().value(QStringLiteral("商品编号")).toString()}};
            // Matches by code, so products sharing a code all take this price. If ids 1 and 2 both
            // have code A1 with costs 5 and 7, id 1 sets both to 5, and id 2 then reads 5: the
            // first in the list decides.
            n += db.update(QStringLiteral("update 商品表 set 进价=:p where 商品编号=:c"), p);
            n += db.update(QStringLiteral("update 采购明细记录表 set 实价=:p where 商品编号=:c COLLATE NOCASE"), p);
            for (const QString& t : {QStringLiteral("拆装记录明细表"), QStringLiteral("调拨明细表"), QStringLiteral("销售记录明细表"),
                                     QStringLiteral("盘点明细记录表")})
                n += db.update(QStringLiteral("update %1 set 进价=:p where 商品编号=:c COLLATE NOCASE").arg(t), p);
        }
        progressed(progress, ++i, int(ids.size()));
    }
    tx.commit();
    return n;
}

namespace {
// Applies one SET clause to the variants and the document lines of each listed product. Changing
// them together keeps lines and variants matching on colour, size, batch and barcode. set becomes
// part of the SQL text, so callers pass fixed text, not user input.
int variantTablesUpdate(const Db& db, const Actor& actor, const QList<qint64>& ids, const QString& set,
                        const QString& logText, const Progress& progress) {
    Db::Transaction tx(db);
    AddLog(db, actor.user, logText);
    int n = 0, i = 0;
    const QStringList tables = QStringList{kVariants, QStringLiteral("采购明细记录表"), QStringLiteral("拆装记录明细表"),
                                           QStringLiteral("调拨明细表"), QStringLiteral("销售记录明细表"),
                                           QStringLiteral("盘点明细记录表")};
    for (qint64 id : ids) {
        const QString code = codeOfId(db, id);
        // An id without a product yields a null code and is skipped, but still counts for the
        // progress.
        if (!code.isNull())
            for (const QString& t : tables)
                n += db.update(QStringLiteral("update %1 set %2 where 商品编号=:c COLLATE NOCASE").arg(t, set), {{QStringLiteral("c"), code}});
        progressed(progress, ++i, int(ids.size()));
    }
    tx.commit();
    return n;
}
}  // namespace

// Writes a single space, not an empty text, so a comparison with '' does not find these rows.
int blankListedVariants(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress) {
    return variantTablesUpdate(db, actor, ids, QStringLiteral("批次=' ', 颜色=' ', 尺码=' '"),
                               QStringLiteral("列表颜色尺码批次改为空白"), progress);
}

// Each row takes the code from its own 商品编号 column, so the barcode follows the spelling stored in
// that row.
int barcodeAsCode(const Db& db, const Actor& actor, const QList<qint64>& ids, const Progress& progress) {
    return variantTablesUpdate(db, actor, ids, QStringLiteral("条码=商品编号"), QStringLiteral("列表条码改为商品编号一样"),
                               progress);
}

int runOwnerSql(const Db& db, const Actor& actor, const QString& commandText) {
    // Logged ahead of its own transaction: an attempt stays on record even when the statement fails.
    AddLog(db, actor.user, QStringLiteral("执行SQL") + commandText);
    Db::Transaction tx(db);
    // The first three characters are a prefix and not part of the statement, so the caller must
    // always supply them; the log line above keeps the full text.
    const int n = db.update(commandText.mid(3));
    tx.commit();
    return n;
}

// An empty folder setting falls back to the data folder. The file name is fixed, so each backup in
// a folder goes to the same file.
bool autoBackup(const Db& db, const QString& backupFolder, QString* error) {
    QString folder = backupFolder.trimmed();
    if (folder.isEmpty()) folder = dataDir();
    return Backup::verifiedCopy(db, QDir(folder).filePath(QStringLiteral("自动备份.mdb")), error);
}

QString allProductsSql() { return QStringLiteral("SELECT * from 商品表 order by 商品编号"); }
QString categoryProductsSql() { return QStringLiteral("SELECT * FROM 商品表 WHERE 商品类别=:c order by 商品编号"); }
QString exactCodeSql() { return QStringLiteral("select * from 商品表 where 商品编号=:c"); }
QString newestProductsSql() { return QStringLiteral("select * from 商品表 order by ID desc limit 30"); }

// Ends in "and ", so it is no complete statement: the caller adds a condition and then
// costHistoryTail.
QString costHistoryHead() {
    return QStringLiteral("select 单号,短日期,商名,商品编号,品名,规格,颜色,尺码,批次,条码,单位,数量,实价 as 进价 "
                          "from 采购明细记录表 where 有效<>0 and 商品编号=:code COLLATE NOCASE and ");
}
// Groups by exactly the columns the head selects, so lines equal in all 13 of them appear once. A
// column added to one has to be added to the other.
QString costHistoryTail() {
    return QStringLiteral(" group by 单号,短日期,商名,商品编号,品名,规格,颜色,尺码,批次,条码,单位,数量,实价 ");
}
// Gives one row per day, for valid lines only. It adds up unit prices without the quantity: two
// lines at 10 and 12 on one day give 22.
QString priceSumsSql(bool salePrice) {
    return salePrice
               ? QStringLiteral("select sum(实价) as 售价,短日期 from 销售记录明细表 where 有效<>0 and 商品编号=:code COLLATE NOCASE group by 短日期")
               : QStringLiteral("select sum(实价) as 进价,短日期 from 采购明细记录表 where 有效<>0 and 商品编号=:code COLLATE NOCASE group by 短日期");
}

namespace {
QStringList texts(const QList<QVariant>& values) {
    QStringList out;
    for (const QVariant& v : values) out << v.toString();
    return out;
}
}  // namespace

// PINYIN is not one of the collations built into SQLite, so it must be registered on the
// connection before this query can run.
QStringList namesOfCategory(const Db& db, const QString& category) {
    return texts(db.column(QStringLiteral("select 品名 from 品名表 where 类别名=:c order by 品名 COLLATE PINYIN"),
                           {{QStringLiteral("c"), category}}));
}
QStringList allNames(const Db& db) { return texts(db.column(QStringLiteral("select 品名 from 品名表 order by 类别名 "))); }
bool nameUsed(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("select 1 from 商品表 where 品名=:n limit 1"), {{QStringLiteral("n"), name}});
}
QList<Row> styleRows(const Db& db, const QString& style) {
    return db.rows(QStringLiteral("select * from 款式表 where 款式=:s order by 编号"), {{QStringLiteral("s"), style}});
}
// The grouping reduces the many colour and size rows of a style to one entry.
QStringList styles(const Db& db) { return texts(db.column(QStringLiteral("select 款式 from 款式表 group by 款式 "))); }
QString styleTableSql() { return QStringLiteral("select 编号,款式,颜色,尺码,条码,批次 from 款式表 order by 款式 COLLATE PINYIN,编号 "); }
QString nameTableSql() { return QStringLiteral("select ID,品名,类别名 from 品名表 order by 品名 COLLATE PINYIN "); }
QString recentSalesSql() {
    return QStringLiteral("select 发货仓库,客户编号,客户名 as 客户名称,数量,实价,销售员 as 业务员,单号 from 销售记录明细表 "
                          "where 商品编号=:c COLLATE NOCASE order by 编号 desc limit 20");
}
// Needs :code, :d1 and :d2, and both dates are included. Lines of one order that agree in
// customer, product texts, quantity and price are merged and their amounts summed: two lines of 2
// pieces at 50 show quantity 2 and a subtotal of 200. With a cost of 30, withCost adds 120 as cost
// and 80 as profit; without it neither column is in the result.
QString salesDetailSql(bool withCost) {
    QString cols = QStringLiteral("单号,客户编号,客户名 as 客户名称,品名,规格,单位,数量,实价,sum(实价*数量) as 实价小计");
    if (withCost) cols += QStringLiteral(",sum(进价*数量) as 成本小计,sum((实价-进价)*数量) as 当时利润");
    return QStringLiteral("select %1 from 销售记录明细表 where 有效<>0 and 商品编号=:code COLLATE NOCASE and 短日期>=:d1 "
                          "and 短日期<=:d2 group by 单号,客户编号,客户名,品名,规格,单位,数量,实价")
        .arg(cols);
}

}  // namespace Catalogue
