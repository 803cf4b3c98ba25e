// The one product search as each picker asks it: the chooser (keyword, exact, barcode), the till
// (keyword, barcode, code and name) and the purchase picker (products without stock).
#include <gtest/gtest.h>

#include "common/auxquantity.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "common/stock.h"
#include "fixture.h"

namespace {

using ProductSearch::Mode;

// Hand-worked stock, 总店: A1 红 5-2 = 3, A1 蓝 2, B1 1 (and 6 under barcode 777), C1 3, D1 0, E1 4;
// 分店: A1 红 7.
class ProductSearchTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        product("A1", "可乐", "500ml", "百事", "KL", "冷藏", "饮料");
        product("B1", "雪碧", "330ml", "雪碧牌", "XB", "", "饮料");
        product("C1", "面包", "袋", "桃李", "MB", "", "零食");
        product("D1", "100%果汁", "1_2", "汇源", "GZ", "", "饮料");
        product("E1", "毛巾", "条", "洁丽雅", "MJ", "", "日用");
        db().exec("update 商品表 set 辅助单位='箱', 单位系数=12, 单位='瓶' where 商品编号='A1'");
        // A1 in two colours under one barcode, in two warehouses; B1 and C1 share a barcode.
        variant("A1", "红", "690001", "总店", 5);
        variant("A1", "蓝", "690001", "总店", 2);
        variant("A1", "红", "690001", "分店", 7);
        variant("B1", " ", "690002", "总店", 1);
        variant("C1", " ", "690002", "总店", 3);
        variant("D1", "", "690004", "总店", 0);
        variant("E1", "", "", "总店", 4);
        db().exec("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效) "
                  "values('X','A1','红','','690001','',2,'总店',-1)");
        // B1 bought under a barcode no variant row holds.
        db().exec("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效) "
                  "values('J','B1','','','777','',6,'总店',-1)");
    }
    void product(const char* code, const char* name, const char* spec, const char* brand, const char* initials,
                 const char* remark, const char* category) {
        db().exec("insert into 商品表(商品编号,品名,规格,品牌,助记码,备注,商品类别,单价,进价) "
                  "values(:c,:n,:s,:b,:i,:r,:k,9,6)",
                  {{"c", QString::fromUtf8(code)}, {"n", QString::fromUtf8(name)}, {"s", QString::fromUtf8(spec)},
                   {"b", QString::fromUtf8(brand)}, {"i", QString::fromUtf8(initials)}, {"r", QString::fromUtf8(remark)},
                   {"k", QString::fromUtf8(category)}});
    }
    void variant(const char* code, const char* colour, const char* barcode, const char* wh, double qty) {
        db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量) values(:c,:k,'',:b,'',:w,:q)",
                  {{"c", QString::fromUtf8(code)}, {"k", QString::fromUtf8(colour)}, {"b", QString::fromUtf8(barcode)},
                   {"w", QString::fromUtf8(wh)}, {"q", qty}});
    }
    // "code|colour|stock" per row, in the order found.
    static QStringList shown(const ProductSearch::Table& t) {
        QStringList out;
        for (int i = 0; i < t.size(); ++i) {
            const QVariantMap r = t.row(i);
            out << QStringLiteral("%1|%2|%3").arg(r["商品编号"].toString(), r["颜色"].toString(),
                                                 QString::number(r["库存数"].toDouble()));
        }
        return out;
    }
};

// Every value of every row as text (the two reads may type a number differently).
QStringList texts(const ProductSearch::Table& t) {
    QStringList out;
    for (const QVariantList& r : t.rows) {
        QStringList v;
        for (const QVariant& x : r) v << x.toString();
        out << v.join(QLatin1Char('|'));
    }
    return out;
}

struct Case {
    const char* what;
    Mode mode;
    const char* text;
    const char* name;
    const char* colour;
    const char* barcode;
    const char* category;
    bool hideZero;
    const char* warehouse;
    QStringList expected;
};

TEST_F(ProductSearchTest, EachModeFindsWhatItsCallersAsk) {
    const QList<Case> cases = {
        {"keyword in a name", Mode::Keyword, "可", "", "", "", "", false, "总店", {"A1|红|3", "A1|蓝|2"}},
        {"keyword in the initials, any case", Mode::Keyword, "kl", "", "", "", "", false, "总店", {"A1|红|3", "A1|蓝|2"}},
        {"keyword in a barcode", Mode::Keyword, "69000", "", "", "", "", false, "总店",
         {"A1|红|3", "A1|蓝|2", "B1||1", "C1||3", "D1||0"}},
        {"keyword with blanks around", Mode::Keyword, " 桃李 ", "", "", "", "", false, "总店", {"C1||3"}},
        {"% is a plain character", Mode::Keyword, "%", "", "", "", "", false, "总店", {"D1||0"}},
        {"_ is a plain character", Mode::Keyword, "_", "", "", "", "", false, "总店", {"D1||0"}},
        {"empty keyword: the warehouse", Mode::Keyword, "", "", "", "", "", false, "分店", {"A1|红|7"}},
        {"hide zero stock", Mode::Keyword, "", "", "", "", "", true, "总店",
         {"A1|红|3", "A1|蓝|2", "B1||1", "B1||6", "C1||3", "E1||4"}},
        {"category", Mode::Keyword, "", "", "", "", "零食", false, "总店", {"C1||3"}},
        {"category and keyword", Mode::Keyword, "面包", "", "", "", "饮料", false, "总店", {}},
        {"barcode: least stock first", Mode::Barcode, "", "", "", "690001", "", false, "总店", {"A1|蓝|2", "A1|红|3"}},
        {"barcode of two products", Mode::Barcode, "", "", "", "690002", "", false, "总店", {"B1||1", "C1||3"}},
        {"barcode nobody holds", Mode::Barcode, "", "", "", "999", "", false, "总店", {}},
        {"barcode only on lines", Mode::Barcode, "", "", "", "777", "", false, "总店", {"B1||6"}},
        {"blank barcode typed as a blank", Mode::Barcode, "", "", "", " ", "", false, "总店", {"E1||4"}},
        {"exact: code in any case and the variant", Mode::Exact, " a1 ", "", "红", "690001", "", false, "总店", {"A1|红|3"}},
        {"exact: another colour", Mode::Exact, "A1", "", "绿", "690001", "", false, "总店", {}},
        {"exact: blank colour stored as a blank", Mode::Exact, "B1", "", "", "690002", "", false, "总店", {"B1||1"}},
        {"code and name", Mode::CodeAndName, "A1", "可乐", "", "", "", false, "总店", {"A1|蓝|2", "A1|红|3"}},
        {"code and name: code as typed", Mode::CodeAndName, "a1", "可乐", "", "", "", false, "总店", {}},
        {"code and name: another name", Mode::CodeAndName, "A1", "雪碧", "", "", "", false, "总店", {}},
    };
    for (const Case& c : cases) {
        ProductSearch::Query q;
        q.warehouse = QString::fromUtf8(c.warehouse);
        q.mode = c.mode;
        q.text = QString::fromUtf8(c.text);
        q.name = QString::fromUtf8(c.name);
        q.colour = QString::fromUtf8(c.colour);
        q.barcode = QString::fromUtf8(c.barcode);
        q.category = QString::fromUtf8(c.category);
        q.hideZero = c.hideZero;
        const ProductSearch::Table found = ProductSearch::find(db(), q);
        EXPECT_EQ(shown(found), c.expected) << c.what;
        // The products read one at a time give what the whole warehouse gives.
        EXPECT_EQ(texts(found), texts(ProductSearch::wholeWarehouse(db(), q))) << c.what;
    }
}

TEST_F(ProductSearchTest, RowsCarryTheProductAndTheBoxText) {
    ProductSearch::Query q;
    q.warehouse = QStringLiteral("总店");
    q.mode = Mode::Barcode;
    q.barcode = QStringLiteral("690001");
    const ProductSearch::Table t = ProductSearch::find(db(), q);
    ASSERT_EQ(t.size(), 2);
    const QVariantMap red = t.row(1);
    EXPECT_EQ(red["仓库"].toString(), "总店");
    EXPECT_EQ(red["品名"].toString(), "可乐");
    EXPECT_EQ(red["规格"].toString(), "500ml");
    EXPECT_EQ(red["品牌"].toString(), "百事");
    EXPECT_EQ(red["商品类别"].toString(), "饮料");
    EXPECT_DOUBLE_EQ(red["期初数量"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(red["销售数量"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(red["进价"].toDouble(), 6);
    EXPECT_EQ(red["辅助数量"].toString(), "0箱3瓶");
    EXPECT_EQ(t.columns.last(), "辅助数量");
}

// A variant whose blank parts were stored "" on some lines and " " on others is one row.
TEST_F(ProductSearchTest, BlankPartsStoredEitherWayAreOneRow) {
    db().exec("insert into 商品表(商品编号,品名,单价,进价) values('Q1','浴巾',9,4)");
    db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values('Q1','','','6901','','总店',0,4)");
    db().exec("insert into 采购明细记录表(单号,商品编号,颜色,尺码,条码,批次,数量,仓库,有效,短日期) "
              "values('JH1','Q1','','','6901','',10,'总店',-1,'2026-03-01')");
    db().exec("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,发货仓库,有效,短日期) "
              "values('XS1','Q1',' ',' ','6901',' ',3,'总店',-1,'2026-03-02')");
    for (int folded = 0; folded < 2; ++folded) {
        ProductSearch::Query keyword;
        keyword.warehouse = QStringLiteral("总店");
        keyword.text = QStringLiteral("浴巾");
        ProductSearch::Query scan = keyword;
        scan.mode = Mode::Barcode;
        scan.barcode = QStringLiteral("6901");
        ProductSearch::Query hideZero = keyword;
        hideZero.hideZero = true;
        for (const ProductSearch::Query& q : {keyword, scan, hideZero}) {
            const ProductSearch::Table t = ProductSearch::find(db(), q);
            ASSERT_EQ(t.size(), 1) << int(q.mode);
            const QVariantMap r = t.row(0);
            EXPECT_EQ(QStringLiteral("%1|%2|%3=%4").arg(r["颜色"].toString(), r["尺码"].toString(), r["批次"].toString(),
                                                        QString::number(r["库存数"].toDouble())),
                      QStringLiteral("||=7"))
                << int(q.mode) << (folded ? " folded" : " pending");
        }
        Stock::foldPending(db());
    }
}

// A keyword that finds more products than one statement reads (here 1,203) gets every one of
// them once, its stock counted as for one product: lines written under the code in another letter
// case count, pending or folded; products of another name and another warehouse's rows stay out.
TEST_F(ProductSearchTest, ManyMatchesAreEachReadOnce) {
    {
        Db::Transaction tx(db());
        for (int i = 1; i <= 1203; ++i) {
            const QString code = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
            db().exec("insert into 商品表(商品编号,品名,单价,进价) values(:c,'羊毛衫',9,4)", {{"c", code}});
            db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量,期初进价) values(:c,'灰','M','','','总店',:q,4)",
                      {{"c", code}, {"q", i % 9}});
            // Every third sold once, its line under the code in lower case.
            if (i % 3 == 0)
                db().exec("insert into 销售记录明细表(单号,商品编号,颜色,尺码,条码,批次,数量,进价,发货仓库,有效) "
                          "values('XM',:c,'灰','M','','',1,4,'总店',-1)",
                          {{"c", code.toLower()}});
        }
        db().exec("insert into 颜色尺码表(商品编号,颜色,尺码,条码,批次,期初仓库,期初数量) values('M0001','灰','M','','','分店',50)");
        tx.commit();
    }
    QStringList expected;
    for (int i = 1; i <= 1203; ++i)
        expected << QStringLiteral("M%1|灰|%2").arg(i, 4, 10, QLatin1Char('0')).arg(i % 9 - (i % 3 == 0 ? 1 : 0));
    for (int folded = 0; folded < 2; ++folded) {
        ProductSearch::Query q;
        q.warehouse = QStringLiteral("总店");
        q.text = QStringLiteral("羊毛");
        const ProductSearch::Table found = ProductSearch::find(db(), q);
        EXPECT_EQ(shown(found), expected) << (folded ? "folded" : "pending");
        EXPECT_EQ(texts(found), texts(ProductSearch::wholeWarehouse(db(), q)));
        // One row per cost the variant was bought at: the opening rows and the sales carry 4.
        q.batchCost = true;
        const ProductSearch::Table byCost = ProductSearch::find(db(), q);
        EXPECT_EQ(byCost.size(), 1203);
        EXPECT_EQ(texts(byCost), texts(ProductSearch::wholeWarehouse(db(), q)));
        Stock::foldPending(db());
    }
}

// The stock of a list of codes: only those products, a code in any letter case, in every
// warehouse; the in-memory readers refuse a list rather than read the whole shop.
TEST_F(ProductSearchTest, StockOfAListOfCodes) {
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号"), QStringLiteral("颜色")};
    g.source.productsParam = QStringLiteral(":codes");
    QStringList rows;
    for (const Row& r : db().rows("SELECT * FROM (" + Stock::groupedSql(g) + ") AS s ORDER BY 仓库, 商品编号, 颜色",
                                  {{"codes", QStringLiteral("[\"a1\",\"C1\",\"Z9\"]")}}))
        rows << QStringLiteral("%1|%2|%3|%4").arg(r["仓库"].toString(), r["商品编号"].toString(), r["颜色"].toString(),
                                                 QString::number(r["库存数"].toDouble()));
    EXPECT_EQ(rows, (QStringList{"分店|A1|红|7", "总店|A1|红|3", "总店|A1|蓝|2", "总店|C1||3"}));
    EXPECT_THROW(Stock::groupedTable(db(), g, {{QStringLiteral("codes"), QStringLiteral("[\"A1\"]")}}), DbError);
}

TEST_F(ProductSearchTest, ProductsWithoutStock) {
    auto codes = [&](const char* text, bool exact, const char* category) {
        const ProductSearch::Table t =
            ProductSearch::products(db(), {QString::fromUtf8(text), exact, QString::fromUtf8(category)});
        QStringList out;
        for (int i = 0; i < t.size(); ++i) out << t.row(i)["商品编号"].toString();
        return out;
    };
    EXPECT_EQ(codes("", false, ""), (QStringList{"A1", "B1", "C1", "D1", "E1"}));
    EXPECT_EQ(codes("", false, "饮料"), (QStringList{"A1", "B1", "D1"}));
    EXPECT_EQ(codes("xb", false, ""), QStringList{"B1"});  // initials, any case
    EXPECT_EQ(codes("%", false, ""), QStringList{"D1"});
    EXPECT_EQ(codes("690002", false, ""), QStringList{});  // barcodes are not a product's text here
    EXPECT_EQ(codes(" C1 ", true, "饮料"), QStringList{"C1"});  // exact: the category is not asked
    EXPECT_EQ(codes("c1", true, ""), QStringList{});
    const QVariantMap a = ProductSearch::products(db(), {QStringLiteral("A1"), true, {}}).row(0);
    EXPECT_EQ(a["辅助单位"].toString(), "箱");
    EXPECT_DOUBLE_EQ(a["单位系数"].toDouble(), 12);
    EXPECT_EQ(a["助记码"].toString(), "KL");
}

// The sales summary's picker also finds a product by its category; the others do not.
TEST_F(ProductSearchTest, ProductsByCategoryTextOnlyWhenAsked) {
    auto count = [&](bool inCategory) {
        return ProductSearch::products(db(), {QStringLiteral(" 饮 "), false, {}, inCategory}).size();
    };
    EXPECT_EQ(count(false), 0);
    EXPECT_EQ(count(true), 3);
}

TEST(AuxQuantity, BoxesThenUnits) {
    const struct {
        double quantity, factor;
        const char* expected;
    } cases[] = {
        {25, 12, "2箱1个"}, {24, 12, "2箱0个"}, {5, 12, "0箱5个"},   {-25, 12, "-2箱-1个"},
        {-5, 12, "0箱-5个"}, {2.5, 1, "2箱0.5个"}, {7, 0, "个"},     {7, -1, "个"},
        {0.00001, 12, "0箱0个"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuxQuantity::text(c.quantity, c.factor, QStringLiteral("箱"), QStringLiteral("个")),
                  QString::fromUtf8(c.expected))
            << c.quantity << " at " << c.factor;
}

}  // namespace
