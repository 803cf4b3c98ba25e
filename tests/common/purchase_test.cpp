/*
 * Exercises a purchase order from the checks before a save, through the save itself, to the values
 * handed to the printed form. The check tests need no database: they spoil a passing header or
 * line row and compare the verdict. The save tests share a fixture that seeds a supplier, a
 * product and a reserved document number; each builds a header and lines, calls save and reads the
 * tables back with plain SQL. The number has to be reserved first, because save fills the
 * placeholder row that the reservation leaves. Print values are checked from a header alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/docnumber.h"
#include "common/documents/purchase.h"
#include "common/documents/purchasecheck.h"
#include "common/documents/purchaseprint.h"
#include "common/notifier.h"
#include "common/stock.h"
#include "fixture.h"
#include "linecolumns.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Purchase;

// ---- Checks, as data ----

Header passingHeader() {
    // Holds just the fields that checkHeader insists on; note and summary stay empty, which
    // passes. The amounts are texts, and "0" counts as filled in.
    Header h;
    h.warehouse = "总仓";
    h.account = "现金";
    h.supplierName = "宏达";
    h.supplierCode = "G01";
    h.balanceText = "0";
    h.totalText = "0";
    h.freightText = "0";
    h.date = "2026-03-05";
    return h;
}

TEST(PurchaseCheck, HeaderRefusalsComeInOrder) {
    EXPECT_EQ(checkHeader(passingHeader()), HeaderRefusal::None);
    // Each case spoils its own field and the next one checked, so the order shows.
    struct Case {
        const char* what;
        std::function<void(Header&)> spoil;
        // The expected refusal is the earlier of the two faults in a case. The note limit counts
        // bytes with two for U+4E2D: 101 of them make 202 and are refused, 100 make 200 and pass.
        // In UTF-8 that character takes three bytes, so a limit measured there would refuse the
        // last case.
        HeaderRefusal refusal;
    } cases[] = {
        {"warehouse blank", [](Header& h) { h.warehouse = " "; h.account = ""; }, HeaderRefusal::NoWarehouse},
        {"account blank", [](Header& h) { h.account = "  "; h.supplierName = ""; }, HeaderRefusal::NoAccount},
        {"supplier blank", [](Header& h) { h.supplierName = " "; h.supplierCode = ""; }, HeaderRefusal::NoSupplierName},
        {"name typed since the choice", [](Header& h) { h.supplierCode = ""; h.balanceText = ""; },
         HeaderRefusal::NoSupplierCode},
        {"balance blank", [](Header& h) { h.balanceText = " "; h.note = QString(101, QChar(0x4E2D)); },
         HeaderRefusal::NoBalance},
        {"note of 202 bytes", [](Header& h) { h.note = QString(101, QChar(0x4E2D)); h.summary = QString(201, 'a'); },
         HeaderRefusal::NoteTooLong},
        {"summary of 201 bytes", [](Header& h) { h.summary = QString(201, 'a'); h.totalText = ""; },
         HeaderRefusal::SummaryTooLong},
        {"total blank", [](Header& h) { h.totalText = " "; h.freightText = ""; }, HeaderRefusal::NoTotal},
        {"freight blank", [](Header& h) { h.freightText = ""; h.date = "x"; }, HeaderRefusal::NoFreight},
        {"not a date", [](Header& h) { h.date = "2026-13-40"; }, HeaderRefusal::BadDate},
        {"note and summary of 200 bytes each",
         [](Header& h) { h.note = QString(100, QChar(0x4E2D)); h.summary = QString(200, 'a'); }, HeaderRefusal::None},
    };
    for (const Case& c : cases) {
        // A fresh passing header for each case, so that one case's faults do not leak into the
        // next.
        Header h = passingHeader();
        c.spoil(h);
        EXPECT_EQ(checkHeader(h), c.refusal) << c.what;
    }
}

TEST(PurchaseCheck, OnlyAReturnToASupplierOwedAsks) {
    struct Case {
        const char* balance;
        double total;
        // Both signs have to be negative. A balance of -20 with a total of -80 asks; the same
        // balance with +80 does not, nor does -80 with a balance of 20, 0 or blank.
        bool owingReturn;
    } cases[] = {{"-20", -80, true}, {"-20", 80, false}, {"20", -80, false}, {"0", -80, false}, {"", -80, false}};
    for (const Case& c : cases) {
        Header h = passingHeader();
        // The balance goes in as text and the total as a number. totalText stays "0" in every
        // case, so the sign of the order comes from h.total.
        h.balanceText = c.balance;
        h.total = c.total;
        EXPECT_EQ(notices(h).owingReturn, c.owingReturn) << c.balance << " " << c.total;
    }
}

TEST(PurchaseCheck, LinesStopAtTheFirstBlankFieldAfterTheirLossWarning) {
    // Sold at 6 against a cost of 5, this row gives no loss warning. The zero factor passes too,
    // since a zero is a value and not a blank.
    const QVariantMap full{{"商品编号", "P1"}, {"shuliang", 1}, {"shijia", 5}, {"danjia", 6}, {"pifajia", 4},
                           {"huiyuanjia", 4}, {"jinjia", 5}, {"fzxishu", 0}};
    QVariantMap loss = full;
    // Text on purpose, against a numeric cost: 4.99 has to be compared with 5 as a number to count
    // as a loss.
    loss["danjia"] = "4.99";
    // Blanks one field of the loss row, so a case shows both the refusal and whether the loss
    // warning came before it. The default blank is a null QVariant; some cases pass "" or spaces
    // instead, and all of these are refused alike.
    auto without = [&](const char* field, const QVariant& blank = QVariant()) {
        QVariantMap l = loss;
        l[field] = blank;
        return l;
    };
    struct Case {
        const char* what;
        QList<QVariantMap> rows;
        bool noLossWarning;
        // Row indexes count from 0. Within a row the product code is checked first, then the loss,
        // then the other fields: a second row without a code leaves only {0} here, while a second
        // row without a quantity is still listed as {1}.
        QList<int> lossRows;
        // -1 means that no row was refused, and the field name is then empty.
        int refusedRow;
        const char* field;
    } cases[] = {
        {"all pass", {full, loss, full}, false, {1}, -1, ""},
        {"warnings off", {loss, loss}, true, {}, -1, ""},
        {"no code: refused before its own warning", {loss, without("商品编号", "  ")}, false, {0}, 1, "商品编号"},
        {"quantity", {full, without("shuliang")}, false, {1}, 1, "shuliang"},
        {"cost", {without("shijia", " ")}, false, {}, 0, "shijia"},  // a blank cost is 0: no loss
        {"retail: a blank price is below the cost", {without("danjia")}, false, {0}, 0, "danjia"},
        {"wholesale", {without("pifajia")}, false, {0}, 0, "pifajia"},
        {"member", {without("huiyuanjia")}, false, {0}, 0, "huiyuanjia"},
        {"purchase price", {without("jinjia")}, false, {0}, 0, "jinjia"},
        {"factor", {without("fzxishu", "")}, false, {0}, 0, "fzxishu"},
        {"the first refusal ends the review", {without("shuliang"), loss, without("jinjia")}, false, {0}, 0, "shuliang"},
        {"zero is a value", {without("fzxishu", 0)}, false, {0}, -1, ""},
    };
    for (const Case& c : cases) {
        const LineCheck r = checkLines(c.rows, c.noLossWarning);
        EXPECT_EQ(r.lossRows, c.lossRows) << c.what;
        EXPECT_EQ(r.refusedRow, c.refusedRow) << c.what;
        EXPECT_EQ(r.blankField, QString::fromUtf8(c.field)) << c.what;
    }
}

// ---- The save ----

class PurchaseSaveTest : public DbTest {
protected:
    // The base set-up comes first, since the rest writes through db(). Later tests lean on these
    // figures: P001 costs 2, and its one variant has the barcode 6901234567890 and no colour.
    void SetUp() override {
        DbTest::SetUp();
        Shop::partner(db(), {.code = "G01", .name = "宏达批发", .kind = "供应商"});
        Shop::product(db(), {.code = "P001", .name = "可乐", .cost = 2.0, .retail = 3.0, .wholesale = 2.8, .member = 2.9},
                      {{.barcode = "6901234567890", .warehouse = "总仓"}});
        DocNumberUser u;
        u.currentUser = "小王";
        number = DocNumber::reserve(db(), "采购明细表", QDate(2026, 3, 5), "运费", "日期", u);
    }
    // The department and the two stock limits matter only when a line creates a product or
    // variant. The department differs from the order's warehouse, so a mix-up of the two would
    // show in the new variant's row.
    SaveContext context() const {
        SaveContext c;
        c.user = "小王";
        c.department = "门市";
        c.retailCaption = "零售价";
        c.stockUpper = 500;
        c.stockLower = 5;
        return c;
    }
    Header header() const {
        Header h = passingHeader();
        h.number = number;
        h.date = "2026-03-05";
        h.supplierName = "宏达批发";
        h.supplierCode = "G01";
        // The balance of 40 and the 60 paid add up to the total of 100, which is what makes the
        // order settled. Freight and discount take no part in that sum; change one of the three
        // amounts and the settled checks change with it.
        h.balanceText = "40";
        h.address = "北京路1号";
        h.phone = "13900000001";
        h.contact = "刘经理";
        h.handler = "老李";
        h.warehouse = "分店";
        h.account = "银行";
        h.note = "急件";
        h.summary = "三月进货";
        h.freight = 7.5;
        h.discount = 4.25;
        h.paid = 60;
        h.total = 100;
        return h;
    }
    // Derives the other prices from two arguments with different offsets, so no two of them agree
    // in the orders below. For price 2 and retail 3 it gives cost 3, wholesale 2.5 and member
    // 2.75.
    static Line line(const QString& code, double qty, double price, double retail) {
        Line l;
        l.productCode = code;
        l.name = "品" + code;
        l.unit = "箱";
        l.quantity = qty;
        l.price = price;
        // Kept apart from the price on purpose: the catalogue's 进价 is expected to follow the
        // price, not this field.
        l.cost = price + 1;
        l.retail = retail;
        l.wholesale = retail - 0.5;
        l.member = retail - 0.25;
        return l;
    }
    // Binds n on every call, also for statements that do not mention it.
    int count(const QString& sql) const { return db().scalar(sql, {{"n", number}}).toInt(); }
    QString number;
};

// Every header column the save writes, and the reserved row's own columns kept; B + P = T settles.
TEST_F(PurchaseSaveTest, TheHeaderTakesEveryColumnOfTheOrder) {
    // The lines come to 10 × 2 = 20 while the header says 100. The order still settles, so the
    // decision rests on the header's amounts and not on a sum of the lines.
    Doc doc{header(), {line("P001", 10, 2, 3), line("  ", 4, 1, 1)}};
    const SaveResult r = save(db(), doc, context(), false);
    ASSERT_EQ(r.status, SaveStatus::Saved);
    EXPECT_TRUE(r.settled);
    EXPECT_EQ(r.supplierCode, "G01");
    // Flags are stored as -1 for yes. 备注 holds a fixed text for the kind of document, while the
    // typed note lands in 附加说明. 时间 carries another day than the document's date, so it is not
    // derived from it.
    expectLineColumns(db(), "采购明细表", number,
                      {{"单号", number},          {"日期", "2026-03-05"},       {"时间", "2026-03-16 09:30:00"},
                       {"操作员", "小王"},        {"商号", "G01"},              {"商名", "宏达批发"},
                       {"供应商地址", "北京路1号"}, {"供应商联系方式", "13900000001"}, {"供应商联系人", "刘经理"},
                       {"采购员", "老李"},        {"仓库", "分店"},             {"付款账户", "银行"},
                       {"运费", 7.5},             {"优惠金额", 4.25},           {"已付金额", 60.0},
                       {"扣除余额", 0.0},         {"原价总额", 0.0},            {"已清款", -1},
                       {"有效", -1},              {"备注", "进货单"},           {"摘要", "三月进货"},
                       {"附加说明", "急件"}});
    // The line without a product code is not stored.
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n"), 1);
}

// The payment's row, column by column.
TEST_F(PurchaseSaveTest, ThePaidAmountIsOneLedgerRow) {
    ASSERT_EQ(save(db(), Doc{header(), {line("P001", 10, 2, 3)}}, context(), false).status, SaveStatus::Saved);
    // The ledger row is found through 进货单号, and its own 单号 carries the same number.
    const QList<Row> rows = db().rows("select * from 供应商余额明细账 where 进货单号=:n", {{"n", number}});
    ASSERT_EQ(rows.size(), 1);
    const Row& p = rows.first();
    EXPECT_EQ(p["单号"].toString(), number);
    EXPECT_DOUBLE_EQ(p["付款金额"].toDouble(), 60);
    // Only the day is compared; whatever follows the first ten characters is left open.
    EXPECT_EQ(p["付款日期"].toString().left(10), "2026-03-05");
    EXPECT_EQ(p["付款方式"].toString(), "银行");
    EXPECT_EQ(p["操作员"].toString(), "小王");
    EXPECT_EQ(p["单位编号"].toString(), "G01");
    EXPECT_EQ(p["单位名称"].toString(), "宏达批发");
    EXPECT_EQ(p["仓库"].toString(), "分店");
    EXPECT_EQ(p["备注"].toString(), "进货单付款");
}

// A new product and variant from a line, as the catalogue keeps them.
TEST_F(PurchaseSaveTest, ANewProductAndVariantAreMadeFromTheFirstLineThatNamesThem) {
    Line first = line("N9", 3, 12, 20);
    first.category = "饮料";
    first.spec = "500ml";
    first.brand = "红牛";
    first.productRemark = "进口";
    // The spaces around the colour and after the barcode have to be trimmed before the variant is
    // looked up. Otherwise the second line, which has both without spaces, would create a second
    // variant.
    first.colour = " 金 ";
    first.barcode = "777 ";
    Line second = line("n9", 1, 13, 21);
    second.colour = "金";
    second.barcode = "777";
    ASSERT_EQ(save(db(), Doc{header(), {first, second}}, context(), false).status, SaveStatus::Saved);
    // LIKE ignores the case of ASCII letters, so a product stored twice as N9 and n9 would give
    // two rows here.
    const QList<Row> products = db().rows("select * from 商品表 where 商品编号 like 'n9'");
    ASSERT_EQ(products.size(), 1);
    const Row& p = products.first();
    // The spelling of the line that created the product is the one that stays.
    EXPECT_EQ(p["商品编号"].toString(), "N9");
    EXPECT_EQ(p["商品类别"].toString(), "饮料");
    EXPECT_EQ(p["品名"].toString(), "品N9");
    EXPECT_EQ(p["规格"].toString(), "500ml");
    EXPECT_EQ(p["单位"].toString(), "箱");
    EXPECT_EQ(p["品牌"].toString(), "红牛");
    EXPECT_EQ(p["备注"].toString(), "进口");
    EXPECT_EQ(p["创建时间"].toString(), "2026-03-16 09:30:00");
    EXPECT_DOUBLE_EQ(p["库存上限"].toDouble(), 500);
    EXPECT_DOUBLE_EQ(p["库存下限"].toDouble(), 5);
    EXPECT_EQ(p["默认折扣"].toString(), "1");
    // The second line of a valid order leaves its prices.
    EXPECT_DOUBLE_EQ(p["进价"].toDouble(), 13);
    // 21 is the second line's retail price; the next two follow from it as 21 - 0.5 and 21 - 0.25.
    EXPECT_DOUBLE_EQ(p["单价"].toDouble(), 21);
    EXPECT_DOUBLE_EQ(p["批发价"].toDouble(), 20.5);
    EXPECT_DOUBLE_EQ(p["会员价"].toDouble(), 20.75);
    EXPECT_EQ(p["供应商编号"].toString(), "G01");
    const QList<Row> variants = db().rows("select * from 颜色尺码表 where 商品编号 like 'n9'");
    ASSERT_EQ(variants.size(), 1);
    EXPECT_EQ(variants.first()["商品编号"].toString(), "N9");
    EXPECT_EQ(variants.first()["颜色"].toString(), "金");
    EXPECT_EQ(variants.first()["条码"].toString(), "777");
    // The lines set no size, yet the column holds a blank text rather than null, the form in which
    // a later order looks the variant up.
    EXPECT_FALSE(variants.first()["尺码"].isNull());
    EXPECT_EQ(variants.first()["期初仓库"].toString(), "门市");
    // The opening quantity stays 0 although the first line brings 3. The stock below is 3 + 1 = 4,
    // counted from the order's lines alone.
    EXPECT_DOUBLE_EQ(variants.first()["期初数量"].toDouble(), 0);
    // The opening cost keeps the first line's price of 12, while the product itself has moved on
    // to 13.
    EXPECT_DOUBLE_EQ(variants.first()["期初进价"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "N9"), 4);
}

// Lines of one product in several letter cases and variants: the stored code on every line, each
// variant made once, and the product's prices those of its last line, as one line after another
// would leave them.
TEST_F(PurchaseSaveTest, LinesOfOneProductShareItsCodeVariantsAndLastPrices) {
    // The code differs in letter case here, has a trailing space in the next line, and the colour
    // of that line has a leading one. All of it has to resolve to P001 with a single variant 红.
    Line red = line("p001", 1, 2.5, 4);
    red.colour = "红";
    Line redAgain = line("P001 ", 2, 2.6, 4.5);
    redAgain.colour = " 红";
    Line plain = line("P001", 3, 2.7, 5);
    // This barcode, with no colour or size, is the variant seeded in SetUp, so nothing new is made
    // for it.
    plain.barcode = "6901234567890";
    Line other = line("P003", 1, 8, 9);
    ASSERT_EQ(save(db(), Doc{header(), {red, other, redAgain, plain}}, context(), false).status, SaveStatus::Saved);
    // The inner query sorts by 编号 before the texts are joined, so the result shows the stored
    // order as well: P003 stays between the two red lines.
    EXPECT_EQ(db().scalar("select group_concat(商品编号 || '/' || 颜色 || '/' || CAST(数量 AS INTEGER), ' ') from "
                          "(select * from 采购明细记录表 where 单号=:n order by 编号)", {{"n", number}}).toString(),
              "P001/红/1 P003//1 P001/红/2 P001//3");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号 like 'p001'"), 2);  // the shop's and 红
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号 like 'p001'"), 1);
    // The prices are those of the line with 2.7 and 5, the last one for P001, although P003 stands
    // between its lines.
    const Row p = db().rows("select * from 商品表 where 商品编号='P001'").first();
    EXPECT_DOUBLE_EQ(p["进价"].toDouble(), 2.7);
    EXPECT_DOUBLE_EQ(p["单价"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(p["批发价"].toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(p["会员价"].toDouble(), 4.75);
    EXPECT_DOUBLE_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P003'").toDouble(), 8);

    // Keeping the sale prices: only the cost of the last line and the supplier.
    SaveContext keep = context();
    keep.keepsPrices = true;
    DocNumberUser u;
    u.currentUser = "小王";
    Header second = header();
    // The first save has used up the fixture's number, so a second order needs a reservation of
    // its own.
    second.number = DocNumber::reserve(db(), "采购明细表", QDate(2026, 3, 6), "运费", "日期", u);
    ASSERT_EQ(save(db(), Doc{second, {line("P001", 1, 3.1, 99), line("p001", 1, 3.2, 98)}}, keep, false).status,
              SaveStatus::Saved);
    EXPECT_DOUBLE_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 3.2);
    // Still 5 from the first order; the lines' 99 and 98 are ignored, while the cost above moved
    // to 3.2.
    EXPECT_DOUBLE_EQ(db().scalar("select 单价 from 商品表 where 商品编号='P001'").toDouble(), 5);
}

// A long order is written several lines to a statement: each stored line is, column by column,
// the line the single writer stores, and the lines keep their order.
TEST_F(PurchaseSaveTest, ALongOrderStoresEveryLineAsTheSingleWriterDoes) {
    QList<Line> lines;
    for (int i = 0; i < 27; ++i) {
        // Odd lines go to the existing P001 and even ones each name a new product, so the batched
        // path meets both kinds in turn.
        Line l = line(i % 2 ? "P001" : "N" + QString::number(i), i + 1, 1 + i / 4.0, 3 + i);
        l.remark = QString("行%1").arg(i);
        l.remark2 = QString("二%1").arg(i);
        l.spec = QString("规%1").arg(i);
        l.colour = QString("色%1").arg(i % 3);
        l.barcode = QString("B%1").arg(i);
        // Blank for every fifth line, so that empty and filled sizes alternate within one
        // statement. c2 is never set, which puts an unset text through both writers.
        l.size = i % 5 ? "M" : "";
        l.batch = "";
        l.c1 = QString("甲%1").arg(i);
        l.c3 = QString("丙%1").arg(i);
        l.auxUnit = "箱";
        l.auxFactor = 12;
        l.rebate = i / 8.0;
        lines << l;
    }
    ASSERT_EQ(save(db(), Doc{header(), lines}, context(), false).status, SaveStatus::Saved);
    const QList<Row> stored = db().rows("select * from 采购明细记录表 where 单号=:n order by 编号", {{"n", number}});
    ASSERT_EQ(stored.size(), 27);
    // Odd i carry the quantity i + 1, hence the even numbers from 2 to 26, 182 in all. The stock
    // is read before the single writer adds its own copies of the lines.
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 2 + 4 + 6 + 8 + 10 + 12 + 14 + 16 + 18 + 20 + 22 + 24 + 26);
    // The same lines through the single writer, under another number.
    LineStamp stamp;
    // The stamp has to repeat what header() and context() gave the first save; a difference here
    // would show up as a false mismatch in the comparison.
    stamp.number = "ONE";
    stamp.supplierCode = "G01";
    stamp.supplierName = "宏达批发";
    stamp.warehouse = "分店";
    stamp.date = "2026-03-05";
    stamp.user = "小王";
    stamp.handler = "老李";
    stamp.account = "银行";
    {
        Db::Transaction tx(db());
        LineWriter writer(db(), stamp);
        for (int i = 0; i < 27; ++i) {
            Line l = lines.at(i);
            // Takes over the code that the save stored, so that both sets of rows name the product
            // in the same spelling.
            l.productCode = stored.at(i)["商品编号"].toString();
            writer.write(l);
        }
        tx.commit();
    }
    const QList<Row> single = db().rows("select * from 采购明细记录表 where 单号='ONE' order by 编号");
    ASSERT_EQ(single.size(), 27);
    for (int i = 0; i < 27; ++i) {
        EXPECT_DOUBLE_EQ(stored.at(i)["数量"].toDouble(), i + 1) << i;
        for (auto it = stored.at(i).cbegin(); it != stored.at(i).cend(); ++it) {
            // The row key and the document number differ between the two sets by construction, and
            // the time of writing is not compared.
            if (it.key() == "编号" || it.key() == "单号" || it.key() == "时间") continue;
            EXPECT_EQ(it.value().toString(), single.at(i).value(it.key()).toString()) << i << " " << it.key().toStdString();
            // Null and "" both read as an empty string, so the comparison above cannot tell them
            // apart; this one can.
            EXPECT_EQ(it.value().isNull(), single.at(i).value(it.key()).isNull()) << i << " " << it.key().toStdString();
        }
    }
}

// Lines from another window without the variant columns (null, not ""): the variant the catalogue
// stores with blank parts, found again by the next order instead of made once more.
TEST_F(PurchaseSaveTest, ALineWithoutVariantColumnsIsTheBlankVariant) {
    Shop::product(db(), {.code = "P002", .name = "雪碧"}, {{.warehouse = "总仓"}});
    // No yanse, chima, tiaoma or pici at all. The row appears twice in the order, so the second
    // line has to find the same variant again.
    const QVariantMap row{{"商品编号", "P002"}, {"pinming", "雪碧"}, {"shuliang", 2}, {"shijia", 1.5}};
    ASSERT_EQ(save(db(), header(), {row, row}, context(), false).status, SaveStatus::Saved);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='P002'"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n and 颜色='' and 尺码='' and 条码='' and 批次=''"), 2);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P002"), 4);
}

// A failure at the last statement (the payment row) takes back everything before it: the
// supplier registered, the new product and variant, the price written back, header and lines.
TEST_F(PurchaseSaveTest, AFailureAtThePaymentLeavesNothingWritten) {
    // Makes the insert of the payment row fail. That is the last write of a save, so everything
    // else has already been written inside the transaction by then.
    Refusal::onInsert(db(), "refuse", "供应商余额明细账");
    Header h = header();
    // An unknown supplier name, together with the final true passed to save, makes the save
    // register a partner that must vanish again.
    h.supplierName = "远方贸易公司";
    const int partners = count("select count(*) from 客户表");
    const int variants = count("select count(*) from 颜色尺码表");
    int heard = 0;
    // The lambda counts into a local variable, so the connection has to be cut before the test
    // ends. No change may be announced for a save that was rolled back.
    const auto link = QObject::connect(&Notifier::instance(), &Notifier::changed, [&] { ++heard; });
    EXPECT_THROW(save(db(), Doc{h, {line("P001", 5, 9, 9), line("NEW3", 1, 5, 6)}}, context(), true), DbError);
    QObject::disconnect(link);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(count("select count(*) from 客户表"), partners);
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='NEW3'"), 0);
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), variants);
    // Back at the seeded 2, not the 9 of the refused line.
    EXPECT_DOUBLE_EQ(db().scalar("select 进价 from 商品表 where 商品编号='P001'").toDouble(), 2);
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P001"), 0);
    EXPECT_TRUE(numberReserved(db(), number));  // still the placeholder: the window can save again
    // A null 商号 shows that the reserved row has not been filled in.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号=:n and 商号 is null"), 1);
}

// ---- Print values ----

TEST(PurchasePrintValues, EachVariableTakesItsOwnBox) {
    Header h;
    h.number = "JH000007";
    h.date = "2026-03-05";
    h.supplierCode = "G01";
    h.supplierName = "宏达批发";
    h.address = "北京路1号";
    h.phone = "139";
    h.contact = "刘经理";
    h.warehouse = "分店";
    h.account = "银行";
    h.freightText = "7.5";
    h.paidText = "60";
    h.discountText = "4.25";
    h.balanceText = "40";
    h.totalText = "-80";
    // Negative, so that the amount in words has to show a sign as well.
    h.total = -80;
    h.handler = "老李";
    h.note = "急件";
    h.summary = "三月进货";
    const QVariantMap v = printValues(h, {"小店", "www.x.cn", "0571-1", "小王"});
    // The handler fills both 采购员 and 经手人, and the balance both 往来余额 and 欠款余额. 公司备注 is expected as
    // 无, though none of the four texts passed in supplies it.
    const QVariantMap want{{"单号", "JH000007"}, {"日期", "2026-03-05"}, {"商号", "G01"}, {"商名", "宏达批发"},
                           {"供应商地址", "北京路1号"}, {"供应商联系方式", "139"}, {"供应商联系人", "刘经理"},
                           {"收货仓库", "分店"}, {"付款账户", "银行"}, {"公司名称", "小店"}, {"公司地址", "www.x.cn"},
                           {"公司电话", "0571-1"}, {"公司备注", "无"}, {"运费", "7.5"}, {"已付金额", "60"},
                           {"优惠金额", "4.25"}, {"往来余额", "40"}, {"欠款余额", "40"}, {"本次总额", "-80"},
                           {"采购员", "老李"}, {"经手人", "老李"}, {"操作员", "小王"}, {"附加说明", "急件"},
                           {"摘要", "三月进货"}};
    for (auto it = want.cbegin(); it != want.cend(); ++it) EXPECT_EQ(v.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_EQ(v.value("大写金额").toString(), "负捌拾元整");
    // The one extra entry is 大写金额, checked just above. A variable added to printValues fails here
    // until it is listed too.
    EXPECT_EQ(v.size(), want.size() + 1);
}

}  // namespace
