/*
 * Drives the Product functions against a database and a picture folder supplied by the fixture,
 * and reads the outcome back partly through the same functions and partly with plain SQL. The
 * product code ties together the product row, its variant rows, the copies in document lines and
 * the picture file, so the edit tests check that these move together or stay as they were. Input
 * comes from cola() and variant(); save() sends it through insert with its checks, while the Shop
 * helpers add rows that insert would refuse or does not write. An edit follows a fixed path: load
 * the record and its variants, change them, then pass both to saveEdit with the code the product
 * had before.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "common/product.h"
#include "fixture.h"
#include "shop.h"
#include "platform/clock.h"
#include "queryplan.h"
#include "refusal.h"

using namespace Product;

namespace {

// A product with nearly every field filled, with values chosen so that mix-ups show. The three
// sale prices differ (3.5, 3 and 3.2), and the cost has six decimals so that the rounding on
// saving can be seen: 2.123456 reads back as 2.1235.
Record cola(const QString& code = QStringLiteral("A001")) {
    Record p;
    p.code = code;
    p.leibie = QStringLiteral("饮料");
    p.pinming = QStringLiteral("可口可乐");
    p.zjma = QStringLiteral("kkkl");
    p.guige = QStringLiteral("500ml");
    p.danwei = QStringLiteral("瓶");
    p.pinpai = QStringLiteral("可口可乐");
    p.beizhu = QStringLiteral("冷藏");
    p.jinjia = 2.123456;
    p.danjia = 3.5;
    p.pifajia = 3;
    p.huiyuanjia = 3.2;
    p.tejia = true;
    p.kucun_top = 1000;
    p.kucun_bottom = 5;
    p.fzdanwei = QStringLiteral("箱");
    p.fzxishu = 24;
    p.SHday = 7;
    p.jianjie = QStringLiteral("经典");
    return p;
}

// Leaves the variant's code empty. insert fills in the product's code, but a test that calls
// addVariants directly has to set it first.
Variant variant(const QString& yanse, const QString& chima, const QString& tiaoma, const QString& pici = {},
                const QString& wh = QStringLiteral("总仓"), double qty = 0, double cost = 0) {
    Variant v;
    v.yanse = yanse;
    v.chima = chima;
    v.tiaoma = tiaoma;
    v.pici = pici;
    v.QCcangku = wh;
    v.QCnumber = qty;
    v.QCjinjia = cost;
    return v;
}

// Shared helpers for the product tests. They are const and change only the database, so a test can
// call them in any order as long as a product exists before it is loaded for editing.
class ProductTest : public DbTest {
protected:
    // Reads a single cell as an integer, so it serves for count(*) and equally for one stored
    // value, such as the -1 behind a true flag.
    int count(const QString& sql, const Params& p = {}) const { return db().scalar(sql, p).toInt(); }
    // Takes its arguments by value, so the IDs that insert fills in do not reach the caller; tests
    // that need them load the record again. A failed ASSERT here leaves only this helper, and the
    // calling test carries on.
    void save(Record p, QList<Variant> v = {}) const { ASSERT_EQ(insert(db(), p, v), SaveResult::Saved); }
    // One line of the product in every line table, each with its own remark and cost.
    void linesOf(const QString& code) const {
        // The old name and old remark differ from what the edits write, so a line that was not
        // updated stands out. Every line carries 红, L and 690, the key of the variant the rename
        // tests save, because lines are matched to a variant by these texts. The cost of 1.5
        // differs from the product's own cost, which shows whether an edit overwrites it.
        Shop::purchaseLine(db(), {.code = code, .colour = "红", .size = "L", .barcode = "690", .qty = 10, .cost = 1.5,
                                  .price = 1.5, .name = "旧名", .productRemark = "旧备注", .remark = "送货上门"});
        // Sale lines, like purchase lines, hold two remarks: the copy of the product's and the
        // line's own. The three tables below have a single remark, and there it is the product's.
        Shop::saleLine(db(), {.code = code, .name = "旧名", .barcode = "690", .colour = "红", .size = "L",
                              .productRemark = "旧备注", .remark = "客户自提", .qty = 2, .price = 4, .cost = 1.5});
        Shop::stockTakeLine(db(), {.code = code, .name = "旧名", .difference = 1, .cost = 1.5, .remark = "旧备注",
                                   .barcode = "690", .colour = "红", .size = "L"});
        // This line names the product twice, once as the item and once as the finished product, so
        // that a test can see which of the two codes follows a rename.
        Shop::assemblyLine(db(), {.code = code, .name = "旧名", .barcode = "690", .qty = 1, .cost = 1.5, .remark = "旧备注",
                                  .colour = "红", .size = "L", .madeCode = code});
        Shop::transferLine(db(), {.code = code, .name = "旧名", .barcode = "690", .qty = 1, .remark = "旧备注",
                                  .colour = "红", .size = "L", .cost = 1.5});
    }
};

// ---- Creating a product ----

TEST_F(ProductTest, InsertWritesTheProductAndItsVariantsUnderItsCode) {
    Record p = cola();
    // Both rows are the same variant by colour, size, barcode and batch, and differ only in
    // warehouse and opening stock. insert must keep both rows and not merge them.
    QList<Variant> v = {variant(QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("A001"), {}, QStringLiteral("总仓"), 5, 2),
                        variant(QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("A001"), {}, QStringLiteral("分店"))};
    v[1].code = QStringLiteral("别的");  // the product's code wins
    ASSERT_EQ(insert(db(), p, v), SaveResult::Saved);
    // insert takes the record and the list by reference and writes the new row IDs back into them.
    EXPECT_GT(p.ID, 0);
    EXPECT_GT(v[0].ID, 0);

    const auto back = find(db(), QStringLiteral("A001"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pinming, QStringLiteral("可口可乐"));
    EXPECT_DOUBLE_EQ(back->jinjia, 2.1235);  // four decimals
    EXPECT_TRUE(back->tejia);
    EXPECT_EQ(back->createdAt, Clock::nowText());
    EXPECT_DOUBLE_EQ(back->fzxishu, 24);
    EXPECT_EQ(back->SHday, 7);
    // A true flag is stored as -1, not 1, so SQL that compares this column with 1 would find
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT 特价 FROM 商品表")), -1);

    // Same variant known in two warehouses: two rows, table order.
    const QList<Variant> rows = variants(db(), QStringLiteral("A001"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].QCcangku, QStringLiteral("总仓"));
    EXPECT_DOUBLE_EQ(rows[0].QCnumber, 5);
    EXPECT_EQ(rows[1].code, QStringLiteral("A001"));
    EXPECT_EQ(rows[1].QCcangku, QStringLiteral("分店"));
}

TEST_F(ProductTest, InsertRefusesABadOrTakenCodeAndWritesNothing) {
    save(cola(QStringLiteral("A001")));
    // The code OLD9 exists only in a sale line and has no product row. It is refused all the same,
    // with a result of its own, and the lower-case old9 below shows that this check ignores letter
    // case too.
    Shop::saleLine(db(), {.code = "OLD9", .qty = 1});
    const struct {
        QString code;
        SaveResult expected;
    } cases[] = {
        {QStringLiteral("A001"), SaveResult::CodeTaken},
        {QStringLiteral("a001"), SaveResult::CodeTaken},  // codes compare without letter case
        {QStringLiteral(" A001 "), SaveResult::CodeTaken},
        {QStringLiteral("old9"), SaveResult::CodeInSaleLines},
        {QStringLiteral("  "), SaveResult::InvalidCode},
        {QString(), SaveResult::InvalidCode},
        {QStringLiteral("A'1"), SaveResult::InvalidCode},
        {QStringLiteral("A\"1"), SaveResult::InvalidCode},
    };
    for (const auto& c : cases) {
        // A fresh record and list for each case, since insert may write into both of them.
        Record p = cola(c.code);
        QList<Variant> v = {variant({}, {}, c.code)};
        EXPECT_EQ(insert(db(), p, v), c.expected) << c.code.toStdString();
    }
    // Only the product saved at the start is left. That one had no variants, so a single variant
    // row here would have come from a refused insert.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 商品表")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表")), 0);
}

TEST_F(ProductTest, AFailedInsertLeavesNoVariantRowsBehind) {
    // Makes the database itself reject the product row. A failed statement surfaces as a DbError,
    // whereas a code that breaks the rules comes back as a SaveResult, so callers have to handle
    // both.
    Refusal::onInsert(db(), "refuse", "商品表", {}, "full");
    Record p = cola();
    QList<Variant> v = {variant(QStringLiteral("红"), {}, QStringLiteral("A001"))};
    EXPECT_THROW(insert(db(), p, v), DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表")), 0);
    // A refused code inside a caller's transaction does not spoil it.
    Refusal::drop(db(), "refuse", "商品表");
    save(cola(QStringLiteral("B1")));
    {
        // insert is called here inside a transaction that is already open. The refusal of B1 must
        // not roll back or block the outer one, or B2 and the commit would fail as well.
        Db::Transaction tx(db());
        Record dup = cola(QStringLiteral("B1"));
        QList<Variant> none;
        EXPECT_EQ(insert(db(), dup, none), SaveResult::CodeTaken);
        Record other = cola(QStringLiteral("B2"));
        EXPECT_EQ(insert(db(), other, none), SaveResult::Saved);
        tx.commit();
    }
    EXPECT_TRUE(exists(db(), QStringLiteral("B2")));
}

// ---- Identity of products and variants ----

TEST_F(ProductTest, FindIgnoresLetterCaseAndGivesTheStoredCodeOfTheOldestDuplicate) {
    // Added directly, because insert would refuse the second code as taken. Old data can therefore
    // be tested with two codes that differ only in letter case.
    Shop::product(db(), {.code = "Ab-1", .name = "第一"});
    Shop::product(db(), {.code = "AB-1", .name = "第二"});
    const auto p = find(db(), QStringLiteral("ab-1"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->code, QStringLiteral("Ab-1"));
    EXPECT_EQ(p->pinming, QStringLiteral("第一"));
    EXPECT_DOUBLE_EQ(p->zhekou, 1);  // unset discount reads as none
    // Codes and names are compared as a whole; the beginning of a code or name finds nothing.
    EXPECT_FALSE(find(db(), QStringLiteral("ab-")));
    EXPECT_TRUE(nameExists(db(), QStringLiteral("第二")));
    EXPECT_FALSE(nameExists(db(), QStringLiteral("第")));
}

TEST_F(ProductTest, BlankAndEmptyVariantTextsAreDifferentVariants) {
    Record p = cola();
    // The first row is built from null strings and the second from single blanks. The blanks must
    // be neither trimmed nor treated as empty, otherwise the two rows would become one variant.
    QList<Variant> v = {variant(QString(), QString(), QStringLiteral("A001"), QString()),
                        variant(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("A001"), QStringLiteral(" "))};
    save(p, v);
    // Nothing stored as null: an empty cell is the empty text.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表 WHERE 颜色 IS NULL OR 批次 IS NULL")), 0);
    const QList<Variant> rows = variants(db(), QStringLiteral("A001"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].yanse, QString());
    EXPECT_EQ(rows[1].yanse, QStringLiteral(" "));
    EXPECT_NE(rows[0].key(), rows[1].key());

    // The key holds code, colour, size, barcode and batch, in that order. All five have to agree,
    // so changing the batch alone is enough to lose the match.
    VariantKey k{QStringLiteral("A001"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("A001"), QStringLiteral(" ")};
    EXPECT_TRUE(variantExists(db(), k));
    k.pici = QString();
    EXPECT_FALSE(variantExists(db(), k));  // " ", " ", "" is neither row
    k.yanse = k.chima = QString();
    EXPECT_TRUE(variantExists(db(), k));
    k.code = QStringLiteral("a001");  // variants match exactly, as the stock union does
    EXPECT_FALSE(variantExists(db(), k));
}

TEST_F(ProductTest, ABarcodeMayBelongToSeveralProductsAndTheFirstRowWins) {
    // P2 is saved before P1, so its variant row is the older one. The lookup must answer P2 even
    // though P1 comes first when sorted by code.
    save(cola(QStringLiteral("P2")), {variant({}, {}, QStringLiteral("690"), {}, QStringLiteral("分店"))});
    save(cola(QStringLiteral("P1")), {variant({}, {}, QStringLiteral("690")), variant({}, {}, QStringLiteral("691"))});
    BarcodeMatch m = findBarcode(db(), QStringLiteral("690"));
    EXPECT_EQ(m.code, QStringLiteral("P2"));
    EXPECT_EQ(m.first.QCcangku, QStringLiteral("分店"));
    // The count covers matching rows across all products, so a value above 1 tells the caller that
    // the barcode alone does not settle which row is meant.
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(findBarcode(db(), QStringLiteral("691")).rows, 1);
    m = findBarcode(db(), QStringLiteral("69"));
    EXPECT_TRUE(m.code.isEmpty());
    EXPECT_EQ(m.rows, 0);
}

TEST_F(ProductTest, AProductWithoutVariantRowsIsStillAProduct) {
    // The blank before and the tab after the code are cut off before it is stored; the raw column
    // is read to prove it, without going through find.
    save(cola(QStringLiteral(" A001\t")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 商品编号 FROM 商品表")).toString(), QStringLiteral("A001"));
    EXPECT_TRUE(variants(db(), QStringLiteral("A001")).isEmpty());
}

// ---- Copies in document lines ----

TEST_F(ProductTest, ALineCopiesTheProductRemarkWhereThatTableKeepsIt) {
    const Record p = cola();
    // The map goes from column name to value and depends on the table: one with a 商品备注 column gets
    // the product's remark there, one without gets it in 备注. Writing 备注 in a purchase line would
    // overwrite what was noted for that delivery.
    const QVariantMap purchase = lineCopy(p, QStringLiteral("采购明细记录表"));
    EXPECT_EQ(purchase.value(QStringLiteral("商品备注")).toString(), QStringLiteral("冷藏"));
    EXPECT_FALSE(purchase.contains(QStringLiteral("备注")));  // that is the line's own remark
    EXPECT_DOUBLE_EQ(purchase.value(QStringLiteral("会员价")).toDouble(), 3.2);
    // The cost is left out of the copy, so an edit of the product cannot change the cost at which
    // a line was booked.
    EXPECT_FALSE(purchase.contains(QStringLiteral("进价")));

    const QVariantMap sale = lineCopy(p, QStringLiteral("销售记录明细表"));
    EXPECT_EQ(sale.value(QStringLiteral("商品备注")).toString(), QStringLiteral("冷藏"));
    EXPECT_EQ(sale.value(QStringLiteral("特价")).toInt(), -1);
    EXPECT_EQ(sale.value(QStringLiteral("售后提醒")).toInt(), 7);

    const QVariantMap take = lineCopy(p, QStringLiteral("盘点明细记录表"));
    EXPECT_EQ(take.value(QStringLiteral("备注")).toString(), QStringLiteral("冷藏"));
    EXPECT_FALSE(take.contains(QStringLiteral("单价")));
    // Every column named exists in its table.
    for (const QString& table : lineTables()) {
        // Checks the names against the real tables, since a column that a table lacks would only
        // show up as a failing statement when an edit is saved.
        const QStringList cols = db().columns(table);
        for (const QString& c : lineCopy(p, table).keys())
            EXPECT_TRUE(cols.contains(c)) << table.toStdString() << "." << c.toStdString();
    }
}

// ---- Editing a product ----

TEST_F(ProductTest, SavingARenamedProductCarriesTheCodeIntoEveryCopyAndThePicture) {
    save(cola(QStringLiteral("A001")), {variant(QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"))});
    linesOf(QStringLiteral("A001"));
    folder->write(QStringLiteral("PIC/A001.jpg"), "jpeg");
    // Moved after the product was saved, so the time found on the edited product can only come
    // from the edit.
    Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));

    Record p = *find(db(), QStringLiteral("A001"));
    p.code = QStringLiteral("A009");
    p.pinming = QStringLiteral("零度可乐");
    p.beizhu = QStringLiteral("常温");
    p.tejia = false;
    QList<VariantEdit> rows;
    // An empty second member means that the row keeps its variant key. The rows still hold the old
    // code A001, and saveEdit has to put them under A009.
    for (const Variant& v : variants(db(), QStringLiteral("A001"))) rows.append({v, std::nullopt});
    ASSERT_EQ(saveEdit(db(), QStringLiteral("A001"), p, rows), SaveResult::Saved);

    EXPECT_FALSE(exists(db(), QStringLiteral("A001")));
    // Saving an edit stamps createdAt anew with the current clock; it does not keep the time of
    // the first save.
    EXPECT_EQ(find(db(), QStringLiteral("A009"))->createdAt, QStringLiteral("2026-04-01 08:00:00"));
    for (const QString& table : lineTables()) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号 = 'A009' AND 品名 = '零度可乐' "
                                       "AND 进价 = 1.5").arg(table)),
                  1)
            << table.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号 = 'A001'").arg(table)), 0);
    }
    // The product's remark lands in its own column; the lines' own remarks and costs stay.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 采购明细记录表")).toString(), QStringLiteral("送货上门"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 商品备注 FROM 采购明细记录表")).toString(), QStringLiteral("常温"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 销售记录明细表")).toString(), QStringLiteral("客户自提"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 备注 FROM 调拨明细表")).toString(), QStringLiteral("常温"));
    // The price actually paid stays at 1.5, while the list price beside it takes the product's
    // 3.5.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT 实价 FROM 采购明细记录表")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT 单价 FROM 采购明细记录表")).toDouble(), 3.5);
    EXPECT_EQ(count(QStringLiteral("SELECT 特价 FROM 销售记录明细表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 销售记录明细表 WHERE 售后提醒 = 7")), 1);
    // Only the item code of an assembly line follows the rename; the finished product's code in
    // the same line keeps A001.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 成品编号 FROM 拆装记录明细表")).toString(), QStringLiteral("A001"));

    const QList<Variant> after = variants(db(), QStringLiteral("A009"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].tiaoma, QStringLiteral("690"));
    EXPECT_TRUE(variants(db(), QStringLiteral("A001")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder->file(QStringLiteral("PIC/A009.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("PIC/A001.jpg"))));
}

TEST_F(ProductTest, SavingUnderAnotherProductsCodeChangesNothing) {
    save(cola(QStringLiteral("A001")), {variant({}, {}, QStringLiteral("A001"))});
    save(cola(QStringLiteral("B001")));
    linesOf(QStringLiteral("A001"));
    Record p = *find(db(), QStringLiteral("A001"));
    // Differs from B001 only in letter case, which still counts as another product's code.
    p.code = QStringLiteral("b001");
    p.pinming = QStringLiteral("改名");
    EXPECT_EQ(saveEdit(db(), QStringLiteral("A001"), p, {}), SaveResult::CodeTaken);
    EXPECT_EQ(find(db(), QStringLiteral("A001"))->pinming, QStringLiteral("可口可乐"));
    // The list of rows passed in was empty, yet the variant is still there: the code is checked
    // before anything is written.
    EXPECT_EQ(variants(db(), QStringLiteral("A001")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 调拨明细表 WHERE 商品编号 = 'A001'")), 1);

    // Its own code, also in another letter case, passes.
    p.code = QStringLiteral("a001");
    // The check for a taken code leaves out the product being edited. Without that exception,
    // changing A001 to a001 would be refused because the product would collide with itself.
    EXPECT_EQ(saveEdit(db(), QStringLiteral("A001"), p, {}), SaveResult::Saved);
    EXPECT_EQ(find(db(), QStringLiteral("A001"))->code, QStringLiteral("a001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 调拨明细表 WHERE 商品编号 = 'a001'")), 1);
}

TEST_F(ProductTest, ARenamedVariantFollowsInTheLinesAndEveryRowOfIt) {
    const QString red = QStringLiteral("红"), blue = QStringLiteral("蓝");
    // One variant in three warehouses, which makes three rows with the same key.
    save(cola(), {variant(red, QStringLiteral("L"), QStringLiteral("690"), {}, QStringLiteral("总仓")),
                  variant(red, QStringLiteral("L"), QStringLiteral("690"), {}, QStringLiteral("分店")),
                  variant(red, QStringLiteral("L"), QStringLiteral("690"), {}, QStringLiteral("三店"))});
    linesOf(QStringLiteral("A001"));
    Record p = *find(db(), QStringLiteral("A001"));
    const QList<Variant> loaded = variants(db(), QStringLiteral("A001"));
    QList<VariantEdit> rows;
    for (const Variant& v : loaded) rows.append({v, std::nullopt});
    // Only the second grid row changed to blue: the variant is one, so its rows in every warehouse follow.
    rows[1].row.yanse = blue;
    // The row already carries the new colour, so the key as it was loaded has to travel along; it
    // is what finds the lines and the other warehouse rows. Rows 0 and 2 are passed in still
    // saying 红 and must nevertheless end up 蓝.
    rows[1].renamedFrom = loaded[1].key();
    ASSERT_EQ(saveEdit(db(), QStringLiteral("A001"), p, rows), SaveResult::Saved);

    QStringList colours;
    for (const Variant& v : variants(db(), QStringLiteral("A001"))) colours << v.QCcangku + v.yanse;
    EXPECT_EQ(colours, (QStringList{QStringLiteral("总仓蓝"), QStringLiteral("分店蓝"), QStringLiteral("三店蓝")}));
    for (const QString& table : lineTables())
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 颜色 FROM %1").arg(table)).toString(), blue) << table.toStdString();

    // A key renamed to itself touches nothing.
    EXPECT_EQ(renameVariant(db(), QStringLiteral("A001"), loaded[0].key(), loaded[0].key()), 0);
}

TEST_F(ProductTest, TwoVariantsThatSwapKeysKeepTheirLinesApart) {
    const QString red = QStringLiteral("红"), blue = QStringLiteral("蓝");
    save(cola(), {variant(red, QStringLiteral("L"), QStringLiteral("690")), variant(blue, QStringLiteral("L"), QStringLiteral("690"))});
    // The cost marks which variant a line belonged to at the start: 1 for red and 2 for blue. It
    // is not touched by an edit, so it still identifies the line after the colours have changed.
    for (const QString& table : lineTables())
        for (const QString& c : {red, blue})
            db().exec(QStringLiteral("INSERT INTO %1(商品编号,颜色,尺码,条码,批次,进价) VALUES('A001',:c,'L','690','',:q)").arg(table),
                      {{"c", c}, {"q", c == red ? 1 : 2}});
    Record p = *find(db(), QStringLiteral("A001"));
    const QList<Variant> loaded = variants(db(), QStringLiteral("A001"));
    // Both renames have to act on the keys as they were before the edit. Done simply one after the
    // other, red to blue would make both lines blue, and blue to red would then turn both red,
    // with no way to tell them apart.
    QList<VariantEdit> rows{{loaded[0], loaded[0].key()}, {loaded[1], loaded[1].key()}};
    rows[0].row.yanse = blue;
    rows[1].row.yanse = red;
    ASSERT_EQ(saveEdit(db(), QStringLiteral("A001"), p, rows), SaveResult::Saved);
    for (const QString& table : lineTables()) {
        // The line with cost 1 was red and must now be blue, and the one with cost 2 the reverse.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 进价 FROM %1 WHERE 颜色=:c").arg(table), {{"c", blue}}).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 进价 FROM %1 WHERE 颜色=:c").arg(table), {{"c", red}}).toInt(), 2);
    }
}

// ---- Deleting ----

TEST_F(ProductTest, RemovingAProductTakesItsVariantsAndDuplicatesKeepTheOldestRow) {
    save(cola(QStringLiteral("A001")), {variant({}, {}, QStringLiteral("A001"))});
    save(cola(QStringLiteral("B001")), {variant({}, {}, QStringLiteral("B001"))});
    // The letter case differs from the stored code, and the variant rows must go as well. The one
    // row left below belongs to B001.
    remove(db(), QStringLiteral("a001"));
    EXPECT_FALSE(exists(db(), QStringLiteral("A001")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表")), 1);

    // Together with the saved product this makes three rows whose codes are equal apart from
    // letter case. Two are removed and the oldest, named 可口可乐, stays; C1 has no duplicate and is
    // left alone.
    Shop::product(db(), {.code = "B001", .name = "二"});
    Shop::product(db(), {.code = "b001", .name = "三"});
    Shop::product(db(), {.code = "C1", .name = "丙"});
    EXPECT_EQ(removeDuplicates(db()), 2);
    EXPECT_EQ(find(db(), QStringLiteral("B001"))->pinming, QStringLiteral("可口可乐"));
    EXPECT_TRUE(exists(db(), QStringLiteral("C1")));
    // Variants hang on the code and not on a product row, so removing the duplicates must not take
    // the variants of the row that is kept.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表 WHERE 商品编号 = 'B001'")), 1);
}

// ---- Price levels ----

TEST_F(ProductTest, APriceTypePicksItsSalePrice) {
    const Record p = cola();
    // The captions are configurable, and a price type is matched by its text against the captions
    // in force. With these names set, the standard caption 批发价 no longer matches, so that case
    // gives the retail price 3.5 and not 3.
    PriceCaptions named;
    named.retail = QStringLiteral("零售价");
    named.wholesale = QStringLiteral("批发价格");
    named.member = QStringLiteral("VIP价");
    const struct {
        QString type;
        PriceCaptions captions;
        double expected;
    } cases[] = {
        {QStringLiteral("单价"), {}, 3.5},     {QStringLiteral("批发价"), {}, 3},       {QStringLiteral("会员价"), {}, 3.2},
        {QStringLiteral("零售价"), named, 3.5}, {QStringLiteral("批发价格"), named, 3}, {QStringLiteral("VIP价"), named, 3.2},
        {QString(), {}, 3.5},                  {QStringLiteral("批发价"), named, 3.5},  // not a configured name: retail
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(salePrice(p, c.type, c.captions), c.expected) << c.type.toStdString();
}

// ---- Pictures ----

TEST_F(ProductTest, OrdinaryCodesMapToTheirOwnPictureFile) {
    // Dots, blanks and Chinese characters are fine in a code as long as the whole still names one
    // file, so even ...x and x.. keep their own picture.
    for (const QString& code : {QStringLiteral("A001"), QStringLiteral("可乐-500_ml.2"), QStringLiteral("6901234567890"),
                               QStringLiteral("a b"), QStringLiteral("...x"), QStringLiteral("x..")})
        EXPECT_EQ(picturePath(code), folder->file(QStringLiteral("PIC/") + code + QStringLiteral(".jpg"))) << code.toStdString();
}

TEST_F(ProductTest, HostileCodesNeverReachOutsideThePictureFolder) {
    const QString pic = QDir(folder->file(QStringLiteral("PIC"))).absolutePath();
    // Besides separators and dot names, the list has a zero character, a line break, an empty code
    // and names that are too long. Common file systems allow 255 bytes for a name, which 300
    // letters and 90 three-byte characters both exceed.
    const QString hostile[] = {
        QStringLiteral("../x"),      QStringLiteral(".."),         QStringLiteral("."),
        QStringLiteral("a/b"),       QStringLiteral("/etc/passwd"), QStringLiteral("..\\..\\x"),
        QStringLiteral("\\"),        QStringLiteral("C:\\x"),       QString(QStringLiteral("a") + QChar(0) + QStringLiteral("/../b")),
        QStringLiteral("a\nb"),      QStringLiteral("../../data/data.mdb"), QString(),
        QString(300, QLatin1Char('x')), QString(90, QChar(0x6C34)),  // 90 Chinese characters: 270 bytes
    };
    const QString outside = folder->file(QStringLiteral("source.jpg"));
    folder->write(QStringLiteral("source.jpg"), "jpeg");
    for (const QString& code : hostile) {
        const QString path = picturePath(code);
        // An empty path means that the code has no picture. For most of these codes either answer
        // passes here, provided that a path given lies directly in the picture folder.
        if (!path.isEmpty()) {
            EXPECT_EQ(QFileInfo(path).absolutePath(), pic) << code.toStdString();
            EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char('/')));
        }
        // The result does not matter at this point; what counts is where files have landed, which
        // the search below finds out.
        storePicture(code, outside);
        renamePicture(QStringLiteral("A001"), code);
    }
    // Only the source file and what landed directly in PIC/: nothing else was written anywhere.
    QStringList written;
    // Walks the whole test folder, hidden files included, so that a name starting with a dot would
    // not go unnoticed.
    QDirIterator it(folder->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.startsWith(folder->file(QStringLiteral("data")))) written << f;
    }
    for (const QString& f : written)
        EXPECT_TRUE(f == outside || QFileInfo(f).absolutePath() == pic) << f.toStdString();
    // These have no picture at all.
    for (const QString& code : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("\\"), QStringLiteral(".."),
                                QStringLiteral("/abs")})
        EXPECT_TRUE(picturePath(code).isEmpty()) << code.toStdString();
}

TEST_F(ProductTest, APictureIsStoredOnceAndFollowsARename) {
    folder->write(QStringLiteral("chosen.jpg"), "first");
    folder->write(QStringLiteral("other.jpg"), "second");
    EXPECT_FALSE(QFileInfo::exists(folder->file(QStringLiteral("PIC"))));
    EXPECT_FALSE(hasPicture(QStringLiteral("A001")));
    ASSERT_TRUE(storePicture(QStringLiteral("A001"), folder->file(QStringLiteral("chosen.jpg"))));  // folder made
    EXPECT_FALSE(storePicture(QStringLiteral("A001"), folder->file(QStringLiteral("other.jpg"))));  // never replaced
    EXPECT_TRUE(hasPicture(QStringLiteral("A001")));

    ASSERT_TRUE(storePicture(QStringLiteral("B001"), folder->file(QStringLiteral("other.jpg"))));
    // Neither file may be lost here: the rename reports false and A001 keeps its picture. The
    // third call below fails for the other reason, that there is no file to rename.
    EXPECT_FALSE(renamePicture(QStringLiteral("A001"), QStringLiteral("B001")));  // a file of the new name blocks it
    EXPECT_TRUE(hasPicture(QStringLiteral("A001")));
    EXPECT_FALSE(renamePicture(QStringLiteral("NONE"), QStringLiteral("C001")));

    ASSERT_TRUE(renamePicture(QStringLiteral("A001"), QStringLiteral("A009")));
    EXPECT_FALSE(hasPicture(QStringLiteral("A001")));
    QFile f(picturePath(QStringLiteral("A009")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content shows that the refused second store left the first picture as it was, and that
    // the rename moved that same file.
    EXPECT_EQ(f.readAll(), QByteArray("first"));

    // Returns true only when a file was really removed, so the second call gives false.
    EXPECT_TRUE(deletePicture(QStringLiteral("A009")));
    EXPECT_FALSE(deletePicture(QStringLiteral("A009")));
}

}  // namespace

// In SQLite an index serves a NOCASE comparison only if it was built with that collation;
// otherwise each lookup reads the whole table. The statements are written out here, so they have
// to be kept in step with the lookups they stand for.
TEST_F(DbTest, CaseBlindCodeLookupsUseAnIndex) {
    for (const char* sql : {"SELECT * FROM 商品表 WHERE 商品编号 = :code COLLATE NOCASE ORDER BY ID LIMIT 1",
                            "SELECT 1 FROM 销售记录明细表 WHERE 商品编号 = :code COLLATE NOCASE LIMIT 1"}) {
        const QStringList plan = QueryPlan::of(db(), QString::fromUtf8(sql), {{"code", "a1"}});
        EXPECT_TRUE(QueryPlan::usesIndex(plan)) << plan.join('\n').toStdString();
    }
}

TEST_F(ProductTest, TextThatIsNotUnicodeIsRefusedAndNothingIsWritten) {
    // The first half of a surrogate pair without its second half, which has no valid UTF-8 form.
    // In a code it gives InvalidCode, in any other text tried here a DbError.
    const QString half = QString(QChar(0xD83D));
    Record badCode = cola(QStringLiteral("A") + half);
    QList<Variant> none;
    EXPECT_EQ(insert(db(), badCode, none), SaveResult::InvalidCode);

    Record badName = cola();
    badName.pinming += half;
    QList<Variant> v{variant(QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"))};
    try {
        insert(db(), badName, v);
        // Reached only if insert did not throw, and then the test must fail. The exception is
        // caught by hand because its message, which names the field at fault, is checked too.
        ADD_FAILURE() << "saved";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("品名里有无效的字符（不完整的字），请删除后重新输入。"));
    }
    QList<Variant> badVariant{variant(QStringLiteral("红") + half, QStringLiteral("L"), QStringLiteral("690"))};
    Record p = cola();
    EXPECT_THROW(insert(db(), p, badVariant), DbError);
    // The last attempt had a valid product and one bad variant, so an empty product table shows
    // that the two are saved together or not at all.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 商品表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表")), 0);

    save(cola());
    Record edited = *find(db(), QStringLiteral("A001"));
    edited.beizhu = half;
    EXPECT_THROW(saveEdit(db(), QStringLiteral("A001"), edited, {}), DbError);
    EXPECT_EQ(find(db(), QStringLiteral("A001"))->beizhu, QStringLiteral("冷藏"));
    // addVariants is given no product, so the rows must bring their code with them.
    badVariant.first().code = QStringLiteral("A001");
    EXPECT_THROW(addVariants(db(), badVariant), DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 颜色尺码表")), 0);
}

// An edit is one transaction: a failure at its last step leaves the product, its variants and its
// lines as they were.
TEST_F(ProductTest, AnEditThatFailsPartWayChangesNothing) {
    save(cola(), {variant(QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("690"))});
    linesOf(QStringLiteral("A001"));
    Record p = *find(db(), QStringLiteral("A001"));
    p.code = QStringLiteral("A002");
    p.pinming = QStringLiteral("改名");
    // The variant rows are written last: make that step fail.
    Refusal::onInsert(db(), "拒绝", "颜色尺码表", {}, "拒绝");
    // A colour that the product does not have yet, with no old key: a new row, which forces the
    // insert that is being refused.
    const QList<VariantEdit> rows{{variant(QStringLiteral("蓝"), QStringLiteral("L"), QStringLiteral("690")), std::nullopt}};
    EXPECT_THROW(saveEdit(db(), QStringLiteral("A001"), p, rows), DbError);
    const auto kept = find(db(), QStringLiteral("A001"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->pinming, QStringLiteral("可口可乐"));
    EXPECT_FALSE(exists(db(), QStringLiteral("A002")));
    ASSERT_EQ(variants(db(), QStringLiteral("A001")).size(), 1);
    EXPECT_EQ(variants(db(), QStringLiteral("A001")).first().yanse, QStringLiteral("红"));
    // By the time the variant insert fails, the lines have already been rewritten to A002 and 改名.
    // Finding the old code and name in every table proves that those changes were rolled back too.
    for (const QString& t : lineTables())
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE 商品编号='A001' AND 品名='旧名'").arg(t)), 1)
            << t.toStdString();
}
