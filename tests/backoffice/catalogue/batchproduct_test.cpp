/*
 * Exercises the batch entry of products at two levels. BatchProductTest drives the row logic on a
 * bare MemTable: add() posts a row, the post hook completes it, and check() and save() then work
 * on the finished rows. Add_product3Test drives the window on top of that logic, with paste, add,
 * copy, clear and save, and the timed hint balloon. Both fixtures put the department and code
 * digits in place first, since completed rows take their default warehouse and code width from
 * them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "backoffice/catalogue/add_product3.h"
#include "backoffice/catalogue/batchproduct.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/balloon.h"
#include "backoffice/core/picklists.h"
#include "tests/backoffice/core/backoffice_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"
#include "../testtrigger.h"
#include "../hinttimer.h"

namespace {

class BatchProductTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The columns are added before a row is appended, because add() sets its values by field
        // name.
        BatchProduct::addFields(rows);
        context.department = QStringLiteral("总店");
        context.stockTop = 100;
        context.stockBottom = 3;
        context.codeDigits = 4;
        // The hook captures this, so context is read at each post and not when the hook is set. A
        // test can change the formulas between two rows; rows already posted keep what they got.
        rows.setPostHook([this](MemTable& m, int r) { BatchProduct::complete(db(), m, r, context); });
    }
    // All values go in before post(), so the hook sees what the test supplied and fills in the
    // rest. The returned index holds only until a row is removed.
    int add(const QVariantMap& values) {
        const int r = rows.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it) rows.setValue(r, it.key(), it.value());
        rows.post(r);
        return r;
    }
    MemTable rows;
    BatchProduct::Context context;
};

TEST_F(BatchProductTest, CompletingARowFillsWhatIsMissing) {
    // An empty name and a discount of 0 count as missing, just like fields that are not set at
    // all: they become 暂无 and 1. The mnemonic is made from the filled-in name, so it is zw.
    const int r = add({{"pinming", ""}, {"zhekou", 0}});
    // With no product stored and no other row, the first number is 1, padded to the four digits of
    // the context.
    EXPECT_EQ(rows.value(r, "商品编号").toString(), QStringLiteral("0001"));
    EXPECT_EQ(rows.value(r, "pinming").toString(), QStringLiteral("暂无"));
    EXPECT_EQ(rows.value(r, "zjma").toString(), QStringLiteral("zw"));
    EXPECT_DOUBLE_EQ(rows.value(r, "zhekou").toDouble(), 1);
    EXPECT_DOUBLE_EQ(rows.value(r, "QCnumber").toDouble(), 0);
    EXPECT_EQ(rows.value(r, "QCcangku").toString(), QStringLiteral("总店"));
    EXPECT_DOUBLE_EQ(rows.value(r, "kucun_top").toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows.value(r, "kucun_bottom").toDouble(), 3);

    context.priceFormula = true;
    context.retailFormula = "*1.3";
    context.wholesaleFormula = "+2";
    context.memberFormula = "1.1";  // no operator: left as typed
    // From a purchase price of 10, "*1.3" gives 13 and replaces the typed 99, and "+2" gives 12
    // for the field left out. The member price keeps its typed 7.
    const int p = add({{"jinjia", 10}, {"danjia", 99}, {"huiyuanjia", 7}});
    EXPECT_DOUBLE_EQ(rows.value(p, "danjia").toDouble(), 13);
    EXPECT_DOUBLE_EQ(rows.value(p, "pifajia").toDouble(), 12);
    EXPECT_DOUBLE_EQ(rows.value(p, "huiyuanjia").toDouble(), 7);
}

TEST_F(BatchProductTest, GeneratedCodesAreUniqueAcrossTheGridAndTheTable) {
    Shop::stockProduct(db(), "0002");
    // The code X is no number, yet it is one of the two products that set where counting starts.
    Shop::stockProduct(db(), "X");
    add({{"商品编号", "0003"}});
    // Two products in the table: counting starts at 2; 0002 is a product, 0003 a row of the grid.
    const int r = add({});
    EXPECT_EQ(rows.value(r, "商品编号").toString(), QStringLiteral("0004"));
    const int s = add({});
    EXPECT_EQ(rows.value(s, "商品编号").toString(), QStringLiteral("0005"));
    // Starting at 3 with four digits, 0003, 0004 and 0005 are all rows of the grid by now, so 0006
    // is the first free code.
    EXPECT_EQ(BatchProduct::freeCode(db(), rows, 3, 4), QStringLiteral("0006"));
}

TEST_F(BatchProductTest, CheckNamesTheRowAndFieldOfTheFirstBadCell) {
    add({{"商品编号", "A1"}});
    // A result that tests false means no bad cell was found. This good row stays in the grid, so
    // each bad row below is the second one.
    EXPECT_FALSE(BatchProduct::check(rows));
    const struct {
        const char* field;
        QVariant value;
    } bad[] = {{"商品编号", "O'1"}, {"QCnumber", 100000000.0}};
    for (const auto& b : bad) {
        const int r = add({{"商品编号", "B"}});
        // The bad value is set after the post and not posted again, so check() meets it exactly as
        // written here.
        rows.setValue(r, b.field, b.value);
        const auto p = BatchProduct::check(rows);
        ASSERT_TRUE(p) << b.field;
        // check() counts rows from 1, as a user would: the bad row has index 1 and is reported as
        // 2.
        EXPECT_EQ(p->row, r + 1);
        EXPECT_EQ(p->field, QString::fromUtf8(b.field));
        // Without the removal the next case would find this row first and name the wrong field.
        rows.removeAt(r);
    }
}

TEST_F(BatchProductTest, SaveMakesProductsVariantsAndCategoriesAndKeepsDuplicates) {
    Shop::stockProduct(db(), "Old");
    Shop::opening(db(), "Old", 1, "总店", 2, {"红", "L", "111", ""});
    // Two rows share the code N1 and differ in colour, so they must end as one product with two
    // variants.
    add({{"商品编号", "N1"}, {"leibie", "新类"}, {"pinming", "可口可乐"}, {"yanse", "红"}, {"jinjia", 2.5}, {"QCnumber", 6}});
    add({{"商品编号", "N1"}, {"leibie", "新类"}, {"pinming", "可口可乐"}, {"yanse", "蓝"}, {"jinjia", 2.5}, {"QCnumber", 4}});
    add({{"商品编号", "old"}, {"yanse", " 红 "}, {"chima", "L"}, {"tiaoma", "111"}});  // exists in any case
    add({{"商品编号", "old"}, {"yanse", "黑"}, {"tiaoma", "112"}});
    const BatchProduct::SaveResult res = BatchProduct::save(db(), rows, "管理员");
    // The four rows split into 1 + 2 + 1. The first N1 row counts as the product, the blue N1 and
    // the black old count as variants, and the red old is the duplicate.
    EXPECT_EQ(res.products, 1);
    EXPECT_EQ(res.variants, 2);
    EXPECT_EQ(res.duplicates, QStringList{"old"});
    // Stored rows leave the grid and the duplicate stays for the user to deal with. Its colour
    // matched 红 despite the spaces, but the cell itself is not rewritten.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.value(0, "yanse").toString(), QStringLiteral(" 红 "));

    const Row p = db().rows("SELECT * FROM 商品表 WHERE 商品编号='N1'").value(0);
    EXPECT_EQ(p["品名"].toString(), QStringLiteral("可口可乐"));
    EXPECT_EQ(p["助记码"].toString(), QStringLiteral("kkkl"));
    EXPECT_DOUBLE_EQ(p["进价"].toDouble(), 2.5);
    EXPECT_EQ(p["特价"].toInt(), 0);
    // Opening quantities are kept per variant: 6 red and 4 blue make 10.
    EXPECT_EQ(db().scalar("SELECT sum(期初数量) FROM 颜色尺码表 WHERE 商品编号='N1'").toDouble(), 10);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 期初进价 FROM 颜色尺码表 WHERE 商品编号='N1' AND 颜色='蓝'").toDouble(), 2.5);
    // The new variant of an existing product carries the code as the product holds it.
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 商品编号='Old' AND 颜色='黑'"));
    // The category was only typed in the rows. Saving creates it at the first level with an empty
    // code.
    EXPECT_TRUE(db().exists("SELECT 1 FROM 类别表 WHERE 类别名='新类' AND 类别码='' AND 级别=0"));
    // One entry for the new product, although two rows carried its code.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 日志表 WHERE 操作='批量新建商品编号：N1'").toInt(), 1);
}

TEST_F(BatchProductTest, AFailedSaveStoresNothingAndKeepsEveryRow) {
    add({{"商品编号", "A1"}});
    add({{"商品编号", "A2"}});
    // Only the variant of the second row is refused, so the save fails after it has accepted A1.
    // The checks below hold only if all rows share one transaction.
    TestTrigger::refuse(db(), "拒绝", "颜色尺码表", "INSERT", "x", "NEW.商品编号='A2'");
    // The database error reaches the caller instead of being turned into a SaveResult.
    EXPECT_THROW(BatchProduct::save(db(), rows, "管理员"), DbError);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_FALSE(db().exists("SELECT 1 FROM 商品表 WHERE 商品编号 IN ('A1','A2')"));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 日志表 WHERE 操作 LIKE '批量新建%'"));
}

// The window, as a new user tries it.
class Add_product3Test : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        // The category has to be in the table before LoadCategoryTree reads it into the state,
        // because the window will not go on with an empty tree.
        Shop::category(db(), "饮料", "01", "");
        ASSERT_TRUE(loginAs("管理员", "594"));
        LoadCategoryTree(db(), Form1().state());
        Form1().state().UserDepartment = QStringLiteral("总店");
        Form1().state().ProductCodeDigits = QStringLiteral("4");
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
};

TEST_F(Add_product3Test, PasteOfTwoHundredRowsWithBadCellsThenFixedAndSaved) {
    TAdd_product3& w = Add_product3();
    w.show();
    w.grab();
    w.AddClick();
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    w.DBGridEh1->setCurrentRow(0);
    // The paste starts at the current cell. Putting it on the code column of the only row lines up
    // the first pasted field with 商品编号.
    w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->view()->model()->index(0, w.DBGridEh1->columnIndex("商品编号")));

    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringList{QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), "饮料", QStringLiteral("矿泉水%1号").arg(i), "500ml",
                             QStringLiteral("69%1").arg(i), "白", "均码", "瓶", i == 57 ? "两块" : "1.5", "2", "农夫", "", "24", "总店"}
                     .join('\t');
    msg->clear();
    EXPECT_FALSE(w.pasteText(lines.join("\r\n") + "\r\n"));
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("第57行第9列"))) << msg->lastText().toStdString();
    EXPECT_EQ(w.MemTableEh1->count(), 1);  // nothing of the paste is stored

    lines[56].replace(QStringLiteral("两块"), QStringLiteral("1.5"));
    msg->clear();
    EXPECT_TRUE(w.pasteText(lines.join("\r\n") + "\r\n"));
    // The result is 200 and not 201: the first line overwrites the row that was already there, and
    // the line break at the end adds no empty row.
    EXPECT_EQ(w.MemTableEh1->count(), 200);
    EXPECT_EQ(w.MemTableEh1->value(199, "pinming").toString(), QStringLiteral("矿泉水200号"));
    // The mnemonic takes the initials of the Chinese characters and keeps the digit, so 矿泉水1号
    // gives kqs1h. Pasted rows are therefore completed like typed ones.
    EXPECT_EQ(w.MemTableEh1->value(0, "zjma").toString(), QStringLiteral("kqs1h"));

    w.SaveClick();
    EXPECT_TRUE(msg->saw(QStringLiteral("保存操作完毕。")));
    EXPECT_EQ(w.MemTableEh1->count(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 商品表").toInt(), 200);
    // 200 rows of 24 each make 4800.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT sum(期初数量) FROM 颜色尺码表 WHERE 期初仓库='总店'").toDouble(), 4800);
}

TEST_F(Add_product3Test, AnEmptyGridGetsTheColumnsHintAndActivatingTheWindowClosesIt) {
    TAdd_product3& w = Add_product3();
    w.show();
    w.grab();
    // Showing the window only starts the timer. The balloon must stay hidden until it fires.
    ASSERT_TRUE(w.HintTimer->isActive());
    EXPECT_EQ(w.HintTimer->interval(), 300);
    EXPECT_TRUE(w.HintTimer->isSingleShot());
    EXPECT_FALSE(Balloon().isVisible());
    waitForHintTimer(*w.HintTimer);
    ASSERT_TRUE(Balloon().isVisible());
    EXPECT_EQ(Balloon().Label1->text(), "提示：点击这里可隐藏或显示其他列。\n这个功能在很多地方都会用到");
    // The balloon is placed relative to the window: with the window at (100, 100) it would be at
    // (92, 190).
    EXPECT_EQ(Balloon().pos(), w.pos() + QPoint(-8, 90));
    EXPECT_TRUE(Balloon().windowFlags().testFlag(Qt::FramelessWindowHint));
    QApplication::setActiveWindow(&w);
    // The activation reaches the window as an event, so the queue has to run before the balloon
    // can be expected to close.
    QCoreApplication::processEvents();
    // If the window did not become active, the next check would say nothing about activation, so
    // the test stops here.
    ASSERT_TRUE(w.isActiveWindow());
    EXPECT_FALSE(Balloon().isVisible());
    w.close();

    // A grid that has rows when the timer fires: no hint.
    w.show();
    w.AddClick();
    waitForHintTimer(*w.HintTimer);
    EXPECT_FALSE(Balloon().isVisible());
    w.close();
}

TEST_F(Add_product3Test, WithoutCategoriesTheWindowStopsBeforeTheHint) {
    // The category is still in the database. Only the tree in the state is emptied, which shows
    // that the window judges by the state.
    Form1().state().categoryTree.clear();
    TAdd_product3& w = Add_product3();
    w.show();
    EXPECT_TRUE(msg->saw("请先在顶部【基础设定】菜单下的【商品类别设定】里至少添加一个商品类别。"));
    EXPECT_FALSE(w.HintTimer->isActive());
}

TEST_F(Add_product3Test, AddButtonsHandOutCodesThatNeverCollide) {
    Shop::stockProduct(db(), "0002");
    TAdd_product3& w = Add_product3();
    w.show();
    EXPECT_EQ(w.NextBatchCode, 1);  // one product: counting starts at 1
    w.AddClick();
    w.AddClick();
    EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), QStringLiteral("0001"));
    // Counting goes on from 0001, and 0002 belongs to the stored product, so the second row gets
    // 0003.
    EXPECT_EQ(w.MemTableEh1->value(1, "商品编号").toString(), QStringLiteral("0003"));
    w.DBGridEh1->setCurrentRow(0);
    w.CopyAddClick();
    w.Add100Click();
    // 2 added, 1 copied and 100 more make 103.
    EXPECT_EQ(w.MemTableEh1->count(), 103);
    QSet<QString> codes;
    for (int r = 0; r < w.MemTableEh1->count(); ++r) codes.insert(w.MemTableEh1->value(r, "商品编号").toString());
    EXPECT_EQ(codes.size(), 103);
    EXPECT_FALSE(codes.contains("0002"));
    // The first row was named after its code 0001. The copy keeps that name but has a code of its
    // own, or the set above would hold fewer than 103 codes.
    EXPECT_EQ(w.MemTableEh1->value(2, "pinming").toString(), QStringLiteral("0001"));  // copied from the first row

    // The answer is queued before the click, because the question is asked while ClearClick runs.
    msg->answer(Msg::Answer::No);
    w.ClearClick();
    EXPECT_EQ(w.MemTableEh1->count(), 103);
    msg->answer(Msg::Answer::Yes);
    w.ClearClick();
    EXPECT_EQ(w.MemTableEh1->count(), 0);
}

TEST_F(Add_product3Test, ABadCodeIsNamedBeforeAnythingIsSaved) {
    TAdd_product3& w = Add_product3();
    w.show();
    w.AddClick();
    w.AddClick();
    w.MemTableEh1->setValue(1, "商品编号", "A'B");
    w.SaveClick();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("第2行【商品编号】"))) << msg->lastText().toStdString();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 商品表").toInt(), 0);
    // The good first row is held back too: one bad cell stops the whole save.
    EXPECT_EQ(w.MemTableEh1->count(), 2);
}

}  // namespace
