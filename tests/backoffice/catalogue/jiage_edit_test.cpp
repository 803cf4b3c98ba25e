/*
 * Drives the product edit window by calling its handlers directly, then checks the tables, the
 * recorded messages, the log and the picture folder. Every test stores a small shop, opens product
 * A001 through the archive list and works on the window that this leaves loaded. Data, triggers
 * and logins have to be in place before the window opens, because it shows what it read at that
 * moment. Answers to prompts are likewise set on msg before the handler that asks for them is
 * called.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/catalogue/jiageform.h"
#include "common/product.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "backoffice/core/showsqltable.h"
#include "catalogue_fixture.h"
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include "../testtrigger.h"
#include "../backupcopy.h"

namespace {

// Adds the stored shop, the way into the edit window and a login with limited rights to the
// catalogue fixture. Nothing is stored automatically: a test calls shop() first, then login() if
// it needs one, then openA001().
class ProductEditTest : public CatalogueTest {
protected:
    // A001 with two variants (red and blue M) in two warehouses, lines in every line table, a picture.
    void shop() {
        Shop::category(db(), "饮料");
        Shop::product(db(), "A001", "可乐", "饮料", 2, 3);
        // The opening quantities 5, 1 and 2 add up to the 8 that the stock check starts from. Red
        // M appears in two warehouses, so one variant spans two rows.
        Shop::variant(db(), "A001", "红", "M", "690", "总店", 5);
        Shop::variant(db(), "A001", "红", "M", "690", "分店", 1);
        Shop::variant(db(), "A001", "蓝", "M", "691", "总店", 2);
        Shop::linesEverywhere(db(), "A001", "红", "M", "690");
        // B001 has no variants or lines. It serves as the code to collide with and as the other
        // product that receives copied variants.
        Shop::product(db(), "B001", "雪碧");
        // QFile::copy does not create folders, so the picture folder has to exist before the copy.
        QDir().mkpath(Product::pictureDir());
        QFile::copy(jpeg(), Product::picturePath("A001"));
    }
    // Goes through the list as a user would: the exact product is opened from the shown list, and
    // the edit window is then fetched by its accessor, already loaded.
    TJiaGe_Edit& openA001() {
        TJiaGeForm& list = JiaGeForm();
        list.show();
        list.openExactProduct("A001");
        return JiaGe_Edit();
    }
    // Windows are destroyed first so that the next one is built under the new rights. The rights
    // string holds one character per permission, with permission n at index n - 1. Clearing msg at
    // the end keeps login messages out of later checks.
    void login(const QString& rights) {
        destroyWindows();
        addUser("店员", "1", rights);
        ASSERT_TRUE(loginAs("店员", "1"));
        msg->clear();
    }
};

TEST_F(ProductEditTest, TheArchiveFillsTheViewWithTheProductItsVariantsAndStock) {
    shop();
    TJiaGe_Edit& w = openA001();
    EXPECT_EQ(w.windowTitle(), "查看商品资料，商品编号：A001");
    EXPECT_EQ(w.p.FlatEdit1->currentText(), "可乐");
    EXPECT_EQ(w.p.RzNumericEdit1->text(), "2");
    EXPECT_EQ(w.p.MemTableEh1->count(), 3);
    EXPECT_EQ(w.p.StockBox->text(), "17");  // 8 opening + 10 bought - 2 sold + 1 counted
    EXPECT_EQ(w.p.PictureLabel->text(), "图片文件名：A001.jpg");
}

TEST_F(ProductEditTest, ANewCodeReachesEveryLineVariantAndThePicture) {
    shop();
    TJiaGe_Edit& w = openA001();
    // The blanks around the code must be trimmed by the save, since the queries below look for
    // exactly A009.
    w.p.FlatEdit3->setText(" A009 ");
    w.p.FlatEdit1->setEditText("可口可乐");
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("修改商品资料成功，修改后的资料需刷新后才能看到，确定后跳到下一个商品。"));
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='A009' and 品名='可口可乐'"), 1);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='A009'"), 3);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='A001'"), 0);
    // The shop has lines for A001 only, so the single value read from each table is enough to show
    // that its line took the new code and name.
    for (const QString& t : Shop::lineTables()) {
        EXPECT_EQ(text(QString("select 商品编号 from %1").arg(t)), "A009") << t.toStdString();
        EXPECT_EQ(text(QString("select 品名 from %1").arg(t)), "可口可乐") << t.toStdString();
        EXPECT_EQ(text(QString("select 进价 from %1").arg(t)), "2") << t.toStdString();  // costs stay
    }
    // The picture is found by product code, so a changed code must move the file as well; a copy
    // left under A001 would fail the second check.
    EXPECT_TRUE(Product::hasPicture("A009"));
    EXPECT_FALSE(Product::hasPicture("A001"));
    EXPECT_TRUE(logged("修改商品资料，商品编号：A001"));
}

TEST_F(ProductEditTest, AVariantRenameReachesEveryRowOfThatVariantAndItsLines) {
    shop();
    TJiaGe_Edit& w = openA001();
    MemTable& t = *w.p.MemTableEh1;
    t.setData(t.index(0, t.fieldIndex("yanse")), "黄");  // an edit in the grid posts the row
    w.SpeedButton1Click();
    // Only row 0, red at one warehouse, was edited. The rename goes by variant, so the red row of
    // the other warehouse follows and the count is 2, while blue stays at 1.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 颜色='黄'"), 2);  // both warehouses
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 颜色='蓝'"), 1);
    for (const QString& table : Shop::lineTables()) EXPECT_EQ(text(QString("select 颜色 from %1").arg(table)), "黄");
}

TEST_F(ProductEditTest, ACodeOfAnotherProductIsRefusedAndNothingChanges) {
    shop();
    TJiaGe_Edit& w = openA001();
    // Lower case on purpose: b001 must count as the existing B001.
    w.p.FlatEdit3->setText("b001");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "该商品编号已经存在");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='A001'"), 3);
    // Its own code passes.
    w.p.FlatEdit3->setText("A001");
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("修改商品资料成功，修改后的资料需刷新后才能看到，确定后跳到下一个商品。"));
}

TEST_F(ProductEditTest, AFailureInTheMiddleOfTheSaveKeepsVariantsLinesAndPicture) {
    shop();
    // The trigger makes the update of the transfer lines fail, so the save breaks off after it has
    // begun. Everything it had already changed must be rolled back, and the picture must still be
    // under the old code.
    TestTrigger::refuse(db(), "stop_transfer", "调拨明细表", "UPDATE");
    TJiaGe_Edit& w = openA001();
    w.p.FlatEdit3->setText("A009");
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->lastText().startsWith("保存修改失败，商品资料没有改变。"));
    // The condition on the opening quantity shows that the three rows kept their stock as well as
    // their code.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='A001' and 期初数量>0"), 3);
    EXPECT_EQ(text("select 商品编号 from 销售记录明细表"), "A001");
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='A001'"), 1);
    EXPECT_TRUE(Product::hasPicture("A001"));
}

TEST_F(ProductEditTest, SaveChecksInTheirOrder) {
    shop();
    TJiaGe_Edit& w = openA001();
    // Each case spoils one box and expects the message for that box. A single blank counts as
    // empty, as the cases for the code and the discount show.
    struct Case {
        QLineEdit* box;
        const char *value, *message;
    } cases[] = {{w.p.FlatEdit3, " ", "商品编号不能为空。"},     {w.p.WholesaleEdit, "", "批发价不能为空。"},
                 {w.p.DiscountEdit, " ", "默认折扣不能为空。"},  {w.p.FactorEdit, "", "单位系数不能为空。"},
                 {w.p.WholesaleEdit, "x", "批发价必须为数字。"}, {w.p.RetailEdit, "12a", "单价必须为数字。"},
                 {w.p.UpperEdit, "多", "库存上限必须为数字。"},  {w.p.LowerEdit, "-", "库存下限必须为数字。"},
                 {w.p.MemberEdit, "?", "会员价必须为数字。"},    {w.p.DiscountEdit, "九折", "默认折扣必须为数字。"},
                 {w.p.FactorEdit, "十", "单位系数必须为数字。"}};
    for (const Case& c : cases) {
        // The loaded value is put back after each case, so the next one starts with only its own
        // box wrong.
        const QString keep = c.box->text();
        c.box->setText(QString::fromUtf8(c.value));
        msg->clear();
        w.SpeedButton1Click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message));
        c.box->setText(keep);
    }
    // The name is a combo box and does not fit the QLineEdit pointer of the table, so it is
    // checked separately.
    w.p.FlatEdit1->setEditText("");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "品名不能为空。");
    EXPECT_EQ(text("select 创建时间 from 商品表 where 商品编号='A001'"), "2026-01-01 08:00:00");  // never saved
}

TEST_F(ProductEditTest, AMaskedPurchasePriceNeverReachesTheProduct) {
    shop();
    QString rights(100, '1');
    rights[2] = '0';  // no permission 3
    login(rights);
    TJiaGe_Edit& w = openA001();
    EXPECT_EQ(w.p.RzNumericEdit1->text(), "*");
    // Changing the retail price gives the save real work while the cost box still holds the mask.
    // The save must store 4 and leave the cost at 2, neither failing on the asterisk nor writing
    // it.
    w.p.RetailEdit->setText("4");
    w.SpeedButton1Click();
    EXPECT_EQ(text("select 进价 from 商品表 where 商品编号='A001'"), "2");
    EXPECT_EQ(text("select 单价 from 商品表 where 商品编号='A001'"), "4");
}

TEST_F(ProductEditTest, CommandsThatRewriteHistoryNeedPermission11) {
    shop();
    QString rights(100, '1');
    rights[10] = '0';
    login(rights);
    TJiaGe_Edit& w = openA001();
    // With Yes as the standing answer no prompt can stop a command, so only the permission check
    // can keep the data unchanged.
    msg->setDefaultAnswer(Msg::Answer::Yes);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"保存修改", [&] { w.SpeedButton1Click(); }},
        {"同步进价", [&] { w.FlatButton8Click(); }},
        {"删除", [&] { w.FlatButton15Click(); }},
        {"此商品清空", [&] { w.N7Click(); }},
        {"全部清空", [&] { w.N10Click(); }},
        {"全部一样", [&] { w.N2Click(); }},
        {"列表一样", [&] { w.N3Click(); }}};
    for (const auto& [name, run] : commands) {
        msg->clear();
        // The commands that work on a grid row need one selected to have something to act on.
        w.p.DBGridEh2->setCurrentRow(0);
        run();
        EXPECT_EQ(msg->lastText(), "您没有11号权限!") << name;
    }
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 3);
    EXPECT_EQ(text("select 实价 from 采购明细记录表"), "2");
}

TEST_F(ProductEditTest, SyncCostRewritesTheProductAndItsLinesCosts) {
    shop();
    TJiaGe_Edit& w = openA001();
    w.p.RzNumericEdit1->setText("2.5");
    msg->answer(Msg::Answer::Yes);
    w.FlatButton8Click();
    EXPECT_EQ(msg->lastText(), "操作完毕");
    EXPECT_EQ(text("select 进价 from 商品表 where 商品编号='A001'"), "2.5");
    // Purchase lines carry the cost in 实价, whereas in sales lines that column is the selling
    // price. This is why purchases are checked apart from the tables in the loop, which keep the
    // cost in 进价.
    EXPECT_EQ(text("select 实价 from 采购明细记录表"), "2.5");
    for (const char* t : {"销售记录明细表", "盘点明细记录表", "拆装记录明细表", "调拨明细表"})
        EXPECT_EQ(text(QString("select 进价 from %1").arg(QString::fromUtf8(t))), "2.5") << t;
    EXPECT_EQ(text("select 实价 from 销售记录明细表"), "4");  // the sale price stays
}

TEST_F(ProductEditTest, VariantCommandsDeleteOneRowClearOrUnifyWithABackupFirst) {
    shop();
    TJiaGe_Edit& w = openA001();
    // Delete one stored row at once.
    w.p.DBGridEh2->setCurrentRow(2);
    msg->answer(Msg::Answer::Yes);
    // The third row is the blue variant, so its count in the table drops from 1 to 0 without a
    // save.
    w.FlatButton15Click();
    EXPECT_EQ(msg->lastText(), "已删除颜色尺码。无需保存。");
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 颜色='蓝'"), 0);

    // Every product takes the grid's two rows; the copy is made before.
    msg->answer(Msg::Answer::Yes);
    w.N2Click();
    EXPECT_TRUE(msg->saw("已备份到自动备份,确定后开始操作。"));
    EXPECT_TRUE(QFile::exists(BackupCopy::path(db(), appDir() + "/data/自动备份.mdb")));
    EXPECT_EQ(msg->lastText(), "操作完成");
    // Two grid rows for each of two products make 4. The rows given to B001 take its own code as
    // barcode and start with no stock.
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 4);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='B001' and 条码='B001' and 期初数量=0 and 期初仓库='总店'"), 2);

    msg->answer(Msg::Answer::No);
    w.N10Click();
    EXPECT_EQ(count("select count(*) from 颜色尺码表"), 4);
}

TEST_F(ProductEditTest, CopyToNewFillsTheNewProductWindow) {
    shop();
    TJiaGe_Edit& w = openA001();
    w.FlatButton5Click();
    TAdd_product_Form& f = Add_product_Form();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.p.FlatEdit1->currentText(), "可乐");
    EXPECT_EQ(f.p.MemTableEh1->count(), 4);  // its default row and the three copied
    // The copy must not keep the source's code, or the new product would collide with it.
    EXPECT_NE(f.p.FlatEdit3->text(), "A001");
}

TEST_F(ProductEditTest, SalesPagesListRecentLinesAndTheDatedDetail) {
    shop();
    // An invalid sale inside the date range used below. The recent list counts it with the shop's
    // own sale, giving 2; the dated detail leaves it out for its validity, not its date, giving 1.
    Shop::saleLine(db(), {.number = "XS2", .code = "A001", .qty = 1, .price = 5, .cost = 2, .valid = Shop::no,
                          .day = "2026-03-05"});
    TJiaGe_Edit& w = openA001();
    w.LoadRecentSales();
    EXPECT_EQ(w.RecentSales->count(), 2);  // invalid documents included
    w.StartDate->setDate(QDate(2026, 3, 1));
    w.FlatButton7Click();
    EXPECT_EQ(ShowSQLTable().ADOQuery1->count(), 1);  // only the valid one
    EXPECT_TRUE(logged("查看商品销售明细，商品编号：A001"));
}

}  // namespace

namespace {
// The stored mnemonic is set before the window opens and differs from one built from the name.
// Saving without typing a name must write it back unchanged.
TEST_F(ProductEditTest, ALoadedMnemonicStaysUntilTheNameIsTyped) {
    shop();
    db().exec("update 商品表 set 助记码='KL-1' where 商品编号='A001'");
    TJiaGe_Edit& w = openA001();
    EXPECT_EQ(w.p.FlatEdit2->text(), "KL-1");
    w.SpeedButton1Click();
    EXPECT_EQ(text("select 助记码 from 商品表 where 商品编号='A001'"), "KL-1");
}
}  // namespace
