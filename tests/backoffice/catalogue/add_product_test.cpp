/*
 * Drives the new-product window through its own handlers and fields, then checks what reached the
 * database, the log, the message recorder `msg` and the shop state st(). A test usually sets st()
 * first, opens the window, fills in a valid product, changes what it is about, queues the answers
 * the save will ask for, and calls FlatButton6Click to save. Answers are queued before the click
 * because the questions are asked while it runs. After a successful save the same window moves on
 * to the next product, so a test can save twice without reopening it.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "backoffice/catalogue/add_product.h"
#include "common/product.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/reportbarcode.h"
#include "catalogue_fixture.h"
#include "../testtrigger.h"

namespace {

class NewProductTest : public CatalogueTest {
protected:
    // The category is written before the tree is loaded, so st() knows 饮料 and its letter A by the
    // time a window opens.
    void SetUp() override {
        CatalogueTest::SetUp();
        Shop::category(db(), "饮料", "A");
        LoadCategoryTree(db(), st());
    }
    // The proposed code and the default variant row are there as soon as this returns, so settings
    // that shape them must be in st() before the call.
    TAdd_product_Form& open() {
        TAdd_product_Form& f = Add_product_Form();
        f.show();
        return f;
    }
    // A product that passes every check.
    void fill(TAdd_product_Form& f) {
        // Code, category, discount, unit factor and stock limits are left as the window has them;
        // a test that spoils one of those has to put it back itself.
        f.p.FlatEdit1->setEditText("可口可乐");
        // The purchase price goes in before the sale prices: changing it can recalculate them by
        // the formulas, which would overwrite values set earlier.
        f.p.RzNumericEdit1->setText("2");
        f.p.RetailEdit->setText("3");
        f.p.WholesaleEdit->setText("2.8");
        f.p.MemberEdit->setText("2.9");
        f.p.UnitBox->setEditText("瓶");
        f.p.SpecBox->setEditText("330ml");
    }
    // The click appends an empty row at the end, so the last index is the new row. post() comes
    // after the values and completes the row.
    void addVariant(TAdd_product_Form& f, const QString& colour, const QString& size, double qty = 0) {
        f.FlatButton14Click();
        MemTable& t = *f.p.MemTableEh1;
        const int r = t.count() - 1;
        t.setValue(r, "yanse", colour);
        t.setValue(r, "chima", size);
        t.setValue(r, "QCnumber", qty);
        t.post(r);
    }
};

TEST_F(NewProductTest, PreparingProposesTheNextCodeOfTheFirstCategory) {
    // Base 1 and twelve existing products give 13, padded to three digits behind the category's
    // letter: A013. The existing codes start with X, so the number cannot come from the highest A
    // code.
    st().ProductCodeBase = "1";
    st().ProductCodeDigits = "3";
    for (int i = 1; i <= 12; ++i) Shop::product(db(), QString("X%1").arg(i), "水", "饮料");
    TAdd_product_Form& f = open();
    EXPECT_EQ(f.p.FlatComboBox8->text(), "饮料");
    EXPECT_EQ(f.p.FlatEdit3->text(), "A013");
    ASSERT_EQ(f.p.MemTableEh1->count(), 1);  // the default row: barcode = the code, the user's warehouse
    EXPECT_EQ(f.p.MemTableEh1->value(0, "tiaoma").toString(), "A013");
    EXPECT_EQ(f.p.MemTableEh1->value(0, "QCcangku").toString(), "总店");
    // A code typed by hand stays when the category changes.
    f.p.FlatEdit3->setText("MINE");
    // setText() is no key press, so the handler is called directly; it marks the code as typed by
    // hand, and CategoryStep() then leaves it alone.
    f.FlatEdit3KeyPress();
    f.CategoryStep();
    EXPECT_EQ(f.p.FlatEdit3->text(), "MINE");
}

TEST_F(NewProductTest, EachSaveCheckShowsItsMessageAndWritesNothing) {
    // TAKEN is in the product table, while SOLD appears in a sales line and has no product, so the
    // two codes reach different checks. The case below enters "taken" in lower case, which shows
    // that the comparison ignores case.
    Shop::product(db(), "TAKEN");
    Shop::saleLine(db(), {.number = "XS9", .code = "SOLD", .qty = 1});
    struct Case {
        const char* what;
        std::function<void(TAdd_product_Form&)> change;
        const char* message;
    } cases[] = {
        {"name", [](auto& f) { f.p.FlatEdit1->setEditText("  "); }, "请输入品名。"},
        {"code", [](auto& f) { f.p.FlatEdit3->setText(" "); }, "商品编号不能为空。"},
        {"quote", [](auto& f) { f.p.FlatEdit3->setText("A'1"); }, "商品编号不能含有特殊符号，请修改。"},
        {"category", [](auto& f) { f.p.FlatComboBox8->setText(" "); }, "商品类别不能为空，有商品类别才能方便查询和选择。"},
        {"cost", [](auto& f) { f.p.RzNumericEdit1->setText(""); }, "进价不能为空。"},
        {"wholesale", [](auto& f) { f.p.WholesaleEdit->setText(""); }, "批发价不能为空，如果用不上，请改为和单价一样。"},
        {"member", [](auto& f) { f.p.MemberEdit->setText(""); }, "会员价不能为空，如果用不上，请改为和单价一样。"},
        {"discount", [](auto& f) { f.p.DiscountEdit->setText(""); }, "默认折扣不能为空，如果用不上，请改为1。"},
        {"upper", [](auto& f) { f.p.UpperEdit->setText("多"); }, "库存上限必须为数字。"},
        {"lower", [](auto& f) { f.p.LowerEdit->setText("12a"); }, "库存下限必须为数字。"},
        {"factor empty", [](auto& f) { f.p.FactorEdit->setText(""); }, "单位系数不能为空。"},
        {"factor", [](auto& f) { f.p.FactorEdit->setText("x"); }, "单位系数必须为数字。"},
        {"cost number", [](auto& f) { f.p.RzNumericEdit1->setText("2元"); }, "进价必须为数字。"},
        {"retail number", [](auto& f) { f.p.RetailEdit->setText("三"); }, "单价必须为数字。"},
        {"discount number", [](auto& f) { f.p.DiscountEdit->setText("九折"); }, "默认折扣必须为数字。"},
        {"taken", [](auto& f) { f.p.FlatEdit3->setText("taken"); }, "该商品在[商品档案]已存在，请更改商品编号。"},
        {"sold", [](auto& f) { f.p.FlatEdit3->setText("SOLD"); }, "该商品编号已在销售明细使用，重复使用会导致库存不正确，请更改商品编号。"},
    };
    TAdd_product_Form& f = open();
    for (const Case& c : cases) {
        // One window serves all the cases, so each pass starts by restoring a valid product and
        // then breaks one thing. Code and category are set here because fill() does not touch
        // them.
        fill(f);
        f.p.FlatEdit3->setText("A001");
        f.p.FlatComboBox8->setText("饮料");
        c.change(f);
        // Cleared after the change, since editing the purchase price can show a message of its
        // own; what is read below then comes from the save.
        msg->clear();
        f.FlatButton6Click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message)) << c.what;
        // fill() does not reset these four fields. Left broken, one of them could stop a later
        // case with the wrong message.
        f.p.DiscountEdit->setText("1");
        f.p.FactorEdit->setText("0");
        f.p.UpperEdit->setText("0");
        f.p.LowerEdit->setText("0");
    }
    // The one product is TAKEN from the set-up above; none of the refused saves added another.
    EXPECT_EQ(count("select count(*) from 商品表"), 1);
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 0);
    EXPECT_EQ(count("select count(*) from 品名表"), 0);
}

TEST_F(NewProductTest, SavingWritesTheProductItsVariantsAndItsListsTogether) {
    TAdd_product_Form& f = open();
    fill(f);
    f.p.FlatComboBox8->setText("新类别");
    // Removes the default row, which would otherwise be saved as a seventh variant.
    f.FlatButton7Click();  // 清空
    for (const char* colour : {"红", "白", "黑"})
        for (const char* size : {"M", "L"}) addVariant(f, QString::fromUtf8(colour), QString::fromUtf8(size), 5);
    // Read before saving, because the window proposes a new code afterwards.
    const QString code = f.p.FlatEdit3->text();
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    EXPECT_TRUE(msg->saw("已保存成功,是否同时添加到新建进货单。"));

    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号=:c and 品名='可口可乐' and 商品类别='新类别' and 单价=3",
                    {{"c", code}}),
              1);
    // Three colours in two sizes make six rows. They were entered without a cost, so the check
    // below expects 2, the purchase price from fill().
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号=:c and 期初数量=5", {{"c", code}}), 6);
    // A quantity with no cost takes the purchase price.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 期初进价=2"), 6);
    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='新类别' and 级别=0"), 1);
    EXPECT_EQ(count("select count(*) from 品名表 where 品名='可口可乐'"), 1);
    // The new unit has to reach both the stored list and the one held in st(), checked below, so
    // that it can be offered without a reload.
    EXPECT_EQ(count("select count(*) from 属性设置表 where 类别='单位' and 下拉值='瓶'"), 1);
    EXPECT_TRUE(logged("新建商品,商品编号" + code));
    EXPECT_TRUE(st().units.items.contains("瓶"));
    // The window is ready for the next product with a fresh code.
    EXPECT_NE(f.p.FlatEdit3->text(), code);
    EXPECT_EQ(f.p.MemTableEh1->count(), 1);
}

TEST_F(NewProductTest, ARefusedOrFailedSaveLeavesNothingSoSavingAgainNeverDoublesVariants) {
    TAdd_product_Form& f = open();
    fill(f);
    f.p.FlatComboBox8->setText("另一类");
    addVariant(f, "红", "M");
    // The trigger makes the database refuse the product row itself, so the checks below show that
    // variants, category and name do not survive without it.
    TestTrigger::refuse(db(), "stop_products", "商品表", "INSERT");
    f.FlatButton6Click();
    EXPECT_TRUE(msg->lastText().startsWith("保存商品失败，没有保存任何资料。"));
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 0);
    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='另一类'"), 0);
    EXPECT_EQ(count("select count(*) from 品名表"), 0);

    TestTrigger::drop(db(), "stop_products", "商品表");
    msg->answer(Msg::Answer::No);
    // Saves again from the same window without refilling it, so the failed attempt must have kept
    // the entries.
    f.FlatButton6Click();
    // The default row plus 红/M. Rows left over from the failed save would make it four.
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 2);
    EXPECT_EQ(count("select count(*) from 商品表"), 1);
}

TEST_F(NewProductTest, YesHandsTheProductOnOnlyWhenThePurchaseOrderExists) {
    WindowRegistry::clear();  // a program without the purchase order window first
    TAdd_product_Form& f = open();
    fill(f);
    const QString code = f.p.FlatEdit3->text();
    msg->answer(Msg::Answer::Yes);
    f.FlatButton6Click();
    // Yes with no purchase order window registered still keeps the product and only reports that
    // it was not handed on.
    EXPECT_EQ(msg->lastText(), "新建进货单暂不可用，商品已保存，没有添加到进货单。");

    QVariantMap handed;
    // Stands in for the purchase order window and records the arguments it is opened with.
    WindowRegistry::add("TJinHuoDan", [&](const QVariantMap& args) { handed = args; });
    fill(f);
    const QString second = f.p.FlatEdit3->text();
    msg->answer(Msg::Answer::Yes);
    f.FlatButton6Click();
    EXPECT_EQ(handed.value("商品编号").toString(), second);
    EXPECT_NE(second, code);
}

TEST_F(NewProductTest, PurchasePriceGivesTheSalePricesByTheFormulas) {
    // The first character is the operator and the rest the operand. From a purchase price of 10,
    // *1.5 gives 15.00 and +3 gives 13.00, while x is no known operator, so the member price keeps
    // its 7.
    st().RetailPriceFormula = "*1.5";
    st().RetailPriceFormulaTail = "1.5";
    st().WholesalePriceFormula = "+3";
    st().MemberPriceFormula = "x9";
    TAdd_product_Form& f = open();
    f.p.MemberEdit->setText("7");
    f.p.RzNumericEdit1->setText("10");
    EXPECT_EQ(f.p.RetailEdit->text(), "15.00");
    EXPECT_EQ(f.p.WholesaleEdit->text(), "13.00");
    EXPECT_EQ(f.p.MemberEdit->text(), "7");  // another first character leaves it
    f.p.RzNumericEdit1->setText("abc");  // no conversion error while typing
    EXPECT_EQ(f.p.RetailEdit->text(), "15.00");

    // The retail formula still reads *1.5 here; the empty tail alone stops the calculation. The
    // price therefore stays at 15.00 instead of becoming 30.00.
    st().RetailPriceFormulaTail.clear();
    msg->clear();
    f.p.RzNumericEdit1->setText("20");
    EXPECT_EQ(msg->lastText(), "单价公式为空，不能自动计算单价。");
    EXPECT_EQ(f.p.RetailEdit->text(), "15.00");
}

TEST_F(NewProductTest, AStyleAppendsItsRowsWithTheCodeForAnEmptyBarcode) {
    // The first row has no barcode and must take the product's code; the second brings its own and
    // must keep it.
    db().exec("insert into 款式表(款式,颜色,尺码,条码,批次) values('T恤','红','M','',''),('T恤','白','L','690123','')");
    TAdd_product_Form& f = open();
    const QString code = f.p.FlatEdit3->text();
    f.N3->setChecked(true);  // 款式不读取颜色
    f.FlatComboBox5Select("T恤");
    MemTable& t = *f.p.MemTableEh1;
    // The default row stays at index 0 and the style's two rows follow it. With N3 checked the
    // colour 白 is not taken over, so that cell is empty.
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.value(1, "tiaoma").toString(), code);
    EXPECT_EQ(t.value(2, "tiaoma").toString(), "690123");
    EXPECT_EQ(t.value(2, "yanse").toString(), "");
}

TEST_F(NewProductTest, APictureFollowsTheCodeItIsSavedUnder) {
    TAdd_product_Form& f = open();
    fill(f);
    f.p.FlatEdit3->setText("TMP1");
    msg->answerFile(jpeg());
    f.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "更换图片成功");
    EXPECT_TRUE(Product::hasPicture("TMP1"));
    // The picture was stored under TMP1, so saving under another code has to move it. This code
    // contains % and _, which are wildcards in SQL LIKE, and must be taken literally.
    f.p.FlatEdit3->setText("A%_1");
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    EXPECT_TRUE(Product::hasPicture("A%_1"));
    EXPECT_FALSE(Product::hasPicture("TMP1"));
    // The next product starts without a picture.
    EXPECT_TRUE(f.PendingPictureCode.isEmpty());
}

TEST_F(NewProductTest, TheLabelCarriesTheCodeAsABarcode) {
    TAdd_product_Form& f = open();
    fill(f);
    f.p.FlatEdit3->setText("A001");
    int pages = 0;
    QStringList texts;
    // N1Click passes the label document to this hook before it returns, so the results can be read
    // right after the click. prepare() comes first because it lays out the pages. If the hook were
    // not called, pages would stay 0 and the test would fail.
    CatalogueWin::setLabelPreviewHook([&](Report::Document& doc) {
        doc.prepare();
        pages = doc.pageCount();
        texts = doc.pageTexts(0);
        EXPECT_FALSE(doc.renderPage(0, 100).isNull());
    });
    f.N1Click();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(texts.contains("可口可乐"));
    EXPECT_TRUE(texts.contains("A001"));
    EXPECT_FALSE(Report::Barcode::code128("A001").empty());
}

}  // namespace
