// Assembly and disassembly documents: parts go down and sets go up, the reservation is checked, a
// re-save lands whole, the bill of materials comes from the product's newest document.
#include <gtest/gtest.h>

#include "common/documents/assembly.h"
#include "common/stock.h"
#include "fixture.h"
#include "shop.h"
#include "refusal.h"

namespace {

using namespace Shop;

// Runs assembly documents through their whole life: reserve a number, save, load, save again,
// remove, and read the summaries. SetUp stocks three parts and leaves the set itself at none, so
// each test can follow goods moving from parts to sets and back. A test has to call reserve()
// before Assembly::save, because save fills in a header row that already exists and refuses a
// number without one. Stock is read back from the database after each step, not from the document.
class AssemblyTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        for (auto [code, name] : {std::pair{"SET", "礼盒"}, {"CUP", "杯子"}, {"TEA", "茶叶"}, {"BOX", "包装盒"}}) {
            stockProduct(db(), QString::fromUtf8(code), QString::fromUtf8(name));
        }
        // The variant carries the code and a single blank, the same values item() puts in barcode
        // and batch.
        opening(db(), "CUP", 30, "总仓", 2, Variant{"", "", "CUP", " "});
        opening(db(), "TEA", 25, "总仓", 2, Variant{"", "", "TEA", " "});
        opening(db(), "BOX", 12, "总仓", 2, Variant{"", "", "BOX", " "});
    }
    double stock(const QString& code, const QString& wh = "总仓") {
        // currentStockOf builds an SQL expression around the two placeholder names, which are then
        // bound here; the names in both places must match.
        return db().scalar("SELECT " + Stock::currentStockOf(":c", ":w"), {{"c", code}, {"w", wh}}).toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Writes only date, number and operator. Kind, quantity, note and time stay open until save
    // fills them in.
    void reserve(const QString& n) { db().exec("INSERT INTO 拆装记录表(日期,单号,操作员) VALUES('2026-03-05',:n,'小李')", {{"n", n}}); }
    // Price, cost and stock are fixed figures; stock says 30 for any item, whatever the warehouse
    // really holds.
    static Assembly::Item item(const QString& code, const QString& name, double qty) {
        Assembly::Item it;
        it.code = code;
        it.name = name;
        it.unit = "个";
        it.barcode = code;
        it.batch = " ";
        it.quantity = qty;
        it.price = 5;
        it.cost = 2;
        it.stock = 30;
        return it;
    }
    // The lines do not scale with count: they are always the parts for ten sets. A test that
    // passes another count and needs matching parts must replace d.lines itself.
    Assembly::Doc giftSets(const QString& number, const QString& count = "10") {
        Assembly::Doc d;
        d.number = number;
        d.date = "2026-03-05";
        d.warehouse = "总仓";
        d.note = "节日";
        d.apart = false;
        // The quantity of the product stays 0; the number of sets made comes from d.count.
        d.product = item("SET", "礼盒", 0);
        d.count = count;
        d.lines = {item("CUP", "杯子", 20), item("TEA", "茶叶", 10), item("BOX", "包装盒", 10)};
        return d;
    }
};

TEST_F(AssemblyTest, TenGiftSetsFromThreeParts) {
    reserve("CZ1");
    const Assembly::Doc d = giftSets("CZ1");
    // The 40 is the sum of the part lines, 20 + 10 + 10, not the number of sets.
    EXPECT_EQ(Assembly::question(d), "确认执行【组装】生成 礼盒 10个 吗？,列表的库存商品总共会减少：40个");
    ASSERT_EQ(Assembly::save(db(), d, "小李", "2026-03-05 10:00:00"), Assembly::SaveResult::Saved);
    EXPECT_DOUBLE_EQ(stock("SET"), 10);
    EXPECT_DOUBLE_EQ(stock("CUP"), 10);
    EXPECT_DOUBLE_EQ(stock("TEA"), 15);
    EXPECT_DOUBLE_EQ(stock("BOX"), 2);
    const Row h = db().rows("SELECT * FROM 拆装记录表 WHERE 单号='CZ1'").first();
    EXPECT_EQ(h["拆装类别"].toString(), "生成");
    EXPECT_DOUBLE_EQ(h["拆装数量"].toDouble(), 10);
    EXPECT_EQ(h["拆装说明"].toString(), "节日");
    EXPECT_EQ(h["时间"].toString(), "2026-03-05 10:00:00");
    // Assembly stores one row for the set, marked as the target and 生成, and one row per part
    // marked 拆开. All four carry the set's code in 成品编号.
    EXPECT_EQ(count("SELECT count(*) FROM 拆装记录明细表 WHERE 拆装目标<>0 AND 拆装类别='生成' AND 成品编号='SET' AND 进价=0"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 拆装记录明细表 WHERE 拆装目标=0 AND 拆装类别='拆开' AND 成品编号='SET'"), 3);

    // Taking two sets apart puts their parts back.
    reserve("CZ2");
    // Two sets hold 4 cups, 2 teas and 2 boxes, so the lines are written out again. Afterwards
    // sets go 10 - 2 = 8 and cups 10 + 4 = 14.
    Assembly::Doc apart = giftSets("CZ2", "2");
    apart.apart = true;
    apart.lines = {item("CUP", "杯子", 4), item("TEA", "茶叶", 2), item("BOX", "包装盒", 2)};
    EXPECT_EQ(Assembly::question(apart), "确认执行【拆开】礼盒 2个 吗？");
    Assembly::save(db(), apart, "小李", "2026-03-05 11:00:00");
    EXPECT_DOUBLE_EQ(stock("SET"), 8);
    EXPECT_DOUBLE_EQ(stock("CUP"), 14);
}

// Each case leaves several fields empty, and the answer names the one that is checked first. A
// warehouse of one blank counts as missing.
TEST_F(AssemblyTest, ChecksInTheOrderOfTheDirection) {
    struct Case {
        bool apart;
        QString warehouse, code, count, name;
        Assembly::Check want;
    } cases[] = {
        {true, " ", "", "", "", Assembly::Check::NoWarehouse},
        {true, "总仓", "", "", "", Assembly::Check::NoCount},   // disassembly: count first
        {false, "总仓", "", "", "", Assembly::Check::NoCode},   // assembly: code first
        {false, "总仓", "SET", "", "", Assembly::Check::NoCount},
        {true, "总仓", "SET", "1", "", Assembly::Check::NoName},
        {true, "总仓", "SET", "1", "礼盒", Assembly::Check::Ok},
    };
    for (const Case& c : cases) {
        Assembly::Doc d;
        d.apart = c.apart;
        d.warehouse = c.warehouse;
        d.product.code = c.code;
        d.product.name = c.name;
        d.count = c.count;
        EXPECT_EQ(Assembly::check(d), c.want) << c.apart << " " << c.code.toStdString() << " " << c.count.toStdString();
    }
    EXPECT_EQ(Assembly::text(Assembly::Check::NoCount, false), "组装数量不能为空。");
}

// No reserve() here, so the number has no header row. Save must answer NumberTaken before it
// touches lines or stock.
TEST_F(AssemblyTest, LostReservationWritesNoLines) {
    EXPECT_EQ(Assembly::save(db(), giftSets("CZ9"), "小李", "2026-03-05 10:00:00"), Assembly::SaveResult::NumberTaken);
    EXPECT_EQ(count("SELECT count(*) FROM 拆装记录明细表"), 0);
    EXPECT_DOUBLE_EQ(stock("CUP"), 30);
}

// A second save replaces the old lines as one unit. While inserting the CUP line is refused, the
// old document must survive complete: 10 sets, four detail rows (the set and three parts), and no
// log entry. Once the refusal is dropped, the same document goes through and is logged once.
TEST_F(AssemblyTest, ResaveWholeOrNothingAndLoggedOnlyWhenDone) {
    reserve("CZ3");
    Assembly::save(db(), giftSets("CZ3"), "小李", "2026-03-05 10:00:00");
    Assembly::Doc d = Assembly::load(db(), "CZ3");
    EXPECT_FALSE(d.apart);
    EXPECT_EQ(d.product.code, "SET");
    EXPECT_EQ(d.count, "10");
    ASSERT_EQ(d.lines.size(), 3);
    EXPECT_EQ(d.lines[0].code, "BOX");  // newest first
    // Only the number of sets changes, so sets drop to 5 while the 20 cups stay used and the cup
    // stock remains 30 - 20 = 10.
    d.count = "5";
    Refusal::onInsert(db(), "fail_line", "拆装记录明细表", "new.商品编号 = 'CUP'");
    EXPECT_THROW(Assembly::resave(db(), d, "小王", "2026-03-06 09:00:00"), DbError);
    EXPECT_DOUBLE_EQ(stock("SET"), 10);
    EXPECT_EQ(count("SELECT count(*) FROM 拆装记录明细表 WHERE 单号='CZ3'"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作 LIKE '修改拆装单%'"), 0);
    Refusal::drop(db(), "fail_line", "拆装记录明细表");
    Assembly::resave(db(), d, "小王", "2026-03-06 09:00:00");
    EXPECT_DOUBLE_EQ(stock("SET"), 5);
    EXPECT_DOUBLE_EQ(stock("CUP"), 10);  // the component quantities stay as listed
    EXPECT_EQ(db().scalar("SELECT 操作员 FROM 拆装记录表 WHERE 单号='CZ3'").toString(), "小王");
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='修改拆装单，单号：CZ3'"), 1);

    // Read before the removal, since both the call and its log entry need this id.
    const qint64 id = db().scalar("SELECT 编号 FROM 拆装记录表 WHERE 单号='CZ3'").toLongLong();
    Assembly::remove(db(), "CZ3", id, "小王");
    EXPECT_DOUBLE_EQ(stock("SET"), 0);
    EXPECT_DOUBLE_EQ(stock("CUP"), 30);
    EXPECT_EQ(count("SELECT count(*) FROM 日志表 WHERE 操作='删除拆装记录，编号：" + QString::number(id) + "'"), 1);
}

// Direction does not matter: the later disassembly wins over the assembly, so BOX, which only the
// earlier document lists, is absent. The parts come in the order they were entered, unlike load(),
// which gives the newest first.
TEST_F(AssemblyTest, BillOfMaterialsFromTheProductsNewestDocument) {
    EXPECT_TRUE(Assembly::lastBillOfMaterials(db(), "SET").isEmpty());
    reserve("CZ4");
    Assembly::save(db(), giftSets("CZ4"), "小李", "2026-03-05 10:00:00");
    reserve("CZ5");
    Assembly::Doc apart = giftSets("CZ5", "1");
    apart.apart = true;
    apart.lines = {item("TEA", "茶叶", 1), item("CUP", "杯子", 2)};
    Assembly::save(db(), apart, "小李", "2026-03-05 11:00:00");
    const QList<Assembly::Item> bom = Assembly::lastBillOfMaterials(db(), "SET");
    ASSERT_EQ(bom.size(), 2);  // the disassembly, the newest
    EXPECT_EQ(bom[0].code, "TEA");
    EXPECT_DOUBLE_EQ(bom[0].quantity, 1);
    EXPECT_EQ(bom[1].code, "CUP");
    EXPECT_DOUBLE_EQ(bom[1].quantity, 2);
}

// Ten sets made and three taken apart must show as 10 and 3, not as a net 7. CZ7 has no part
// lines, so the 3 comes from the set's own row.
TEST_F(AssemblyTest, SummaryKeepsTakenOutAndPutInApart) {
    reserve("CZ6");
    Assembly::save(db(), giftSets("CZ6"), "小李", "2026-03-05 10:00:00");
    reserve("CZ7");
    Assembly::Doc apart = giftSets("CZ7", "3");
    apart.apart = true;
    apart.lines = {};
    Assembly::save(db(), apart, "小李", "2026-03-05 11:00:00");
    // The caller supplies the condition between head and tail; the head ends where a condition can
    // follow directly.
    const QList<Row> rows = db().rows(Assembly::summaryHead() + "日期 >= '2026-03-01' AND 日期 <= '2026-03-31'" +
                                      Assembly::summaryTail());
    for (const Row& r : rows)
        if (r["商品编号"].toString() == "SET") {
            EXPECT_DOUBLE_EQ(r["生成总数"].toDouble(), 10);
            EXPECT_DOUBLE_EQ(r["拆开总数"].toDouble(), 3);
            // Leaves at the first row for SET, so reaching the end of the loop means the summary
            // has none, and that must fail.
            return;
        }
    ADD_FAILURE() << "no row for SET";
}

}  // namespace
