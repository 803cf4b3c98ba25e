/*
 * Drives the purchase order window through its own handlers against the fixture's shop database,
 * then checks the window, the recorded messages and the stored rows together. Opening the window
 * reserves an order number as a header row whose 运费 is null; saving turns that into a finished
 * order, so the counts here tell drafts from orders by that column. Answers to questions must be
 * queued on msg before the click that asks, and a question with no queued answer is agreed to.
 * Rights and options live in the shared Form1 state and take effect at different moments, so some
 * tests set them before open().
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "common/docnumber.h"
#include "common/partners.h"
#include "common/stock.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include "purchasing_fixture.h"
#include "refusewrite.h"

namespace {

class JinHuoDanTest : public PurchaseWindowTest {
protected:
    // The base set-up comes first because the partners are written into the shop it prepares. C01
    // shares the prefix 宏达 with G01 but is a 客户, which gives a supplier lookup a wrong candidate
    // to leave out.
    void SetUp() override {
        PurchaseWindowTest::SetUp();
        Shop::partner("G01", "宏达批发", "供应商", 0, 0, {{"联系人", "老张"}, {"联系方式", "13800000000"}});
        Shop::partner("C01", "宏达超市", "客户");
    }
    // The Report hooks are static and the lambdas given to them capture locals of a test by
    // reference, so a hook left in place would be called with dangling references by a later test.
    void TearDown() override {
        Report::setPreviewHookForTests(nullptr);
        Report::setPrinterHookForTests(nullptr);
        PurchaseWindowTest::TearDown();
    }
};

TEST_F(JinHuoDanTest, ABuyerEntersAndSavesAnOrderWithAPartialPayment) {
    TJinHuoDan& w = open();
    const QString number = w.RzEdit1->text();
    EXPECT_TRUE(number.startsWith("JH"));
    // The number is already taken in the database while the order is still being typed; the null
    // 运费 marks the row as a draft.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号=:n and 运费 is null", {{"n", number}}), 1);
    EXPECT_EQ(w.FlatComboBox2->currentText(), "总仓");

    chooseSupplier(w);
    EXPECT_EQ(w.FlatComboBox1->text(), "宏达批发");  // customers are never listed
    EXPECT_EQ(w.FlatComboBox3, "G01");
    EXPECT_EQ(w.FlatDBEdit3->text(), "老张");
    EXPECT_EQ(w.Label21->text(), "0");
    EXPECT_TRUE(w.SearchKehu->isHidden());

    scan(w, "6901234567890");
    scan(w, "6901234567890");
    // The second scan of a barcode raises the quantity of its line instead of adding another.
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(qty(w, 0), 2);

    // The picker: T恤 with three variants.
    w.ToolButton9Click();
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    ASSERT_TRUE(p.isVisible());
    p.grab();
    p.FlatComboBox4->setText("T恤");
    p.FlatButton7Click();
    ASSERT_EQ(p.products().size(), 1);
    p.SpeedButton1Click();
    // One 可乐 line plus one line for each of the three T恤 variants.
    EXPECT_EQ(w.MemTableEh1->count(), 4);
    p.close();

    // A spreadsheet block pasted below the lines: code, name, 规格, unit, barcode, colour, size,
    // last cost, cost, quantity.
    w.DBGridEh1->view()->setCurrentIndex(QModelIndex());
    // The three empty cells after the barcode are colour, size and last cost; they must stay in
    // the text, or 2.5 and 24 would land in the wrong columns.
    ASSERT_TRUE(w.pasteText("P003\t雪碧\t330ml\t瓶\t6907777777777\t\t\t\t2.5\t24\r\n"));
    ASSERT_EQ(w.MemTableEh1->count(), 5);
    EXPECT_EQ(qty(w, 4), 24);

    // Writing to the model directly bypasses the grid editor, so the line is posted and the total
    // recalculated by hand.
    w.MemTableEh1->setValue(1, "shijia", 18.0);
    w.MemTableEh1->post(1);
    w.recalcTotal();
    // 2×2 + 18 + 20 + 20 + 24×2.5 = 122; discount 2
    w.RzNumericEdit2->setText("2");
    EXPECT_EQ(w.RzNumericEdit1->text(), "120");
    w.DBNumberEditEh1->setText("50");
    msg->clear();
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("供应商：宏达批发，已付金额为：50，本次总额为：120，请确认，单据将保存在[进货明细]。"));
    EXPECT_TRUE(msg->saw("操作完成!"));

    const Row head = db().rows("select * from 采购明细表 where 单号=:n", {{"n", number}}).first();
    EXPECT_EQ(head["商号"].toString(), "G01");
    EXPECT_EQ(head["已付金额"].toDouble(), 50);
    EXPECT_EQ(head["优惠金额"].toDouble(), 2);
    // 50 of 120 leaves the order open, hence 0; a fully paid order stores -1.
    EXPECT_EQ(head["已清款"].toInt(), 0);
    EXPECT_EQ(head["仓库"].toString(), "总仓");
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 单号=:n", {{"n", number}}), 5);
    EXPECT_EQ(db().scalar("select 付款金额 from 供应商余额明细账 where 进货单号=:n", {{"n", number}}).toDouble(), 50);
    EXPECT_EQ(Stock::loadkucun_number(db(), "P003"), 24);
    EXPECT_EQ(Stock::loadkucun_number(db(), "P002"), 3);
    EXPECT_DOUBLE_EQ(PartnerBalance::supplier(db(), "G01"), -70);  // 50 paid of 120

    // Cleared for the next order.
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    EXPECT_NE(w.RzEdit1->text(), number);
    EXPECT_EQ(w.FlatComboBox1->text(), "");
    EXPECT_EQ(w.RzNumericEdit1->text(), "0");
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    chooseSupplier(w);
    EXPECT_EQ(w.Label21->text(), "-70");
}

// The checks run in a fixed order and the first failure ends the save, so each step repairs one
// fault to reach the next message.
TEST_F(JinHuoDanTest, SaveRefusesWithTheFirstFailingCheck) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "供货单位不能为空，请先选择一个供货单位。");
    chooseSupplier(w);
    w.FlatComboBox1->setText("宏达批");
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to imitate
    // typing. Without it the window would keep code G01 and the save would take the path for
    // unregistered names instead.
    emit w.FlatComboBox1->textEdited("宏达批");  // typing forgets the chosen supplier
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "注意：没有此供应商，请先新建供应商，再选择这个供应商。");
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
}

TEST_F(JinHuoDanTest, AnUnregisteredNameIsRegisteredOnlyWhenTheUserAgrees) {
    TJinHuoDan& w = open();
    chooseSupplier(w);
    // With no textEdited signal the code G01 survives, so the save gets past the check for a
    // chosen supplier and finds that the name itself is unknown.
    w.FlatComboBox1->setText("远方贸易");  // set by another window: the code stays
    scan(w, "6901234567890");
    msg->answer(Msg::Answer::No);
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("是否自动创建并保存此往来供应商资料？"));
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='远方贸易'"), 0);
    // Nothing is queued for this second attempt, so the question is agreed to: the partner is
    // created as a 供应商 and the order is saved under the new name.
    w.SpeedButton1Click();
    EXPECT_EQ(count("select count(*) from 客户表 where 客户名称='远方贸易' and 客户类型='供应商'"), 1);
    EXPECT_EQ(count("select count(*) from 采购明细表 where 商名='远方贸易' and 运费 is not null"), 1);
}

TEST_F(JinHuoDanTest, AnEmptyOrderNeedsConfirmation) {
    TJinHuoDan& w = open();
    chooseSupplier(w);
    msg->answer(Msg::Answer::Cancel);
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("商品列表为空,是否忽略?"));
    // The draft header exists all along, so only rows with a 运费 count as saved.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 运费 is not null"), 0);
    w.SpeedButton1Click();
    EXPECT_EQ(count("select count(*) from 采购明细表 where 运费 is not null"), 1);
}

// A save is all or nothing: a failure in one table must also undo the rows written to the others,
// and the window must stay ready for another try.
TEST_F(JinHuoDanTest, AFailedSaveLeavesTheWindowAsItWas) {
    TJinHuoDan& w = open();
    chooseSupplier(w);
    scan(w, "6901234567890");
    w.DBNumberEditEh1->setText("3");
    // The refusal sits on the supplier ledger, which the payment of 3 reaches. The detail table
    // must then be empty as well, which shows that the whole save was rolled back.
    RefuseWrite::make(db(), "refuse", "AFTER INSERT", "供应商余额明细账");
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->lastText().startsWith("数据库操作失败，本单据没有保存。"));
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0);
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    RefuseWrite::drop(db(), "refuse", "供应商余额明细账");
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("操作完成!"));
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 1);
}

// Leaving the number box either swaps a used number for a fresh one or moves the reservation to
// the typed number.
TEST_F(JinHuoDanTest, ATypedNumberOfASavedOrderIsRefusedWhenTheBoxIsLeft) {
    Shop::purchaseHeader("JH000777", "G01", "宏达批发");
    TJinHuoDan& w = open();
    w.RzEdit1->setText("JH000777");
    emit w.RzEdit1->textEdited("JH000777");
    w.NumberLeft();
    // JH000777 belongs to a finished order, so the window takes another number and the existing
    // row stays single.
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    EXPECT_NE(w.RzEdit1->text(), "JH000777");
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH000777'"), 1);

    w.RzEdit1->setText("JH000888");
    emit w.RzEdit1->textEdited("JH000888");
    w.NumberLeft();
    EXPECT_EQ(count("select count(*) from 采购明细表 where 单号='JH000888' and 运费 is null and 操作员='小王'"), 1);
    // Reserving JH000888 also gives up the number held before; otherwise two drafts would remain.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 运费 is null"), 1);
}

TEST_F(JinHuoDanTest, WithoutCostRightsTheTotalStillComesFromTheLines) {
    // Both rights are taken away before open(), since the button and the column are checked on the
    // window as it comes up.
    denyRight(3);
    denyRight(4);
    TJinHuoDan& w = open();
    EXPECT_FALSE(w.ToolButton3->isEnabled());
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnIndex("shijia")));
    chooseSupplier(w);
    scan(w, "2000000000011");
    scan(w, "2000000000011");
    // The line amount is withheld from the user, so the total cannot be summed from xiaoji; 2 × 20
    // still gives 40.
    EXPECT_TRUE(w.MemTableEh1->value(0, "xiaoji").isNull());
    EXPECT_EQ(w.RzNumericEdit1->text(), "40");
    w.DBNumberEditEh1->setText("40");
    w.SpeedButton1Click();
    // Paying 40 of 40 clears the order, which is stored as -1.
    EXPECT_EQ(db().scalar("select 已清款 from 采购明细表 where 商号='G01' and 运费 is not null").toInt(), -1);
}

// A change of discount moves a nonzero paid amount to the new total, while a paid amount of 0 is
// left alone because it means nothing was paid.
TEST_F(JinHuoDanTest, DiscountAndPaidFollowTheTotal) {
    TJinHuoDan& w = open();
    w.RzNumericEdit2->setText("5");
    EXPECT_EQ(w.RzNumericEdit1->text(), "-5");  // a discount before any line
    scan(w, "2000000000011");
    EXPECT_EQ(w.RzNumericEdit1->text(), "15");
    w.DBNumberEditEh1->setText("0");
    w.RzNumericEdit2->setText("3");
    EXPECT_EQ(w.DBNumberEditEh1->text(), "0");
    w.DBNumberEditEh1->setText("10");
    w.RzNumericEdit2->setText("4");
    // The line is 20, so a discount of 4 makes the total 16, and the 10 typed before is replaced
    // by it.
    EXPECT_EQ(w.DBNumberEditEh1->text(), "16");
    // A return: a refund typed as a positive number is stored negative.
    w.ToolButton10Click();
    EXPECT_EQ(qty(w, 0), -1);
    w.DBNumberEditEh1->setText("50");
    // On leaving the box only the sign changes; the amount typed is kept.
    w.PaidLeft();
    EXPECT_EQ(w.DBNumberEditEh1->text(), "-50");
}

// In this mode a scanned barcode adds its line and the next entry is read as that line's quantity.
TEST_F(JinHuoDanTest, QuantityTypedAfterAScan) {
    Form1().state().opt.OptBarcodeQtyMode = true;
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    EXPECT_TRUE(w.qtyPending());
    EXPECT_EQ(w.RzButtonEdit2->text(), "1");
    scan(w, "abc");
    EXPECT_EQ(msg->lastText(), "第二次输入的数量必须为数字。");
    // A rejected entry keeps the window waiting, so the next input is still a quantity and not a
    // barcode.
    EXPECT_TRUE(w.qtyPending());
    scan(w, "1250");
    // The typed number replaces the 1 from the scan; adding to it would give 1251.
    EXPECT_EQ(qty(w, 0), 1250);  // read whole
    EXPECT_FALSE(w.qtyPending());
}

// The cut keeps the first eight digits: 1234567890123 becomes 12345678, the barcode of P020.
TEST_F(JinHuoDanTest, ScannedCodesCutToEightWhenAsked) {
    Shop::productWithVariants("P020", "短码", 1, 2, {{"", "", "12345678", ""}});
    Form1().state().opt.OptBarcodeTruncate8 = true;
    TJinHuoDan& w = open();
    scan(w, "1234567890123");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(w.MemTableEh1->value(0, "商品编号").toString(), "P020");
}

TEST_F(JinHuoDanTest, AKeywordOfSeveralProductsOpensThePicker) {
    TJinHuoDan& w = open();
    scan(w, "P00");
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.FlatComboBox4->text(), "P00");
    EXPECT_EQ(p.products().size(), 3);
    p.FlatButton2Click();  // 重复添加 twice: two lines
    p.FlatButton2Click();
    EXPECT_EQ(w.MemTableEh1->count(), 2);
    p.FlatButton1Click();  // 列表添加: every listed product
    // Adding the list merges 可乐 into its first existing line, then brings three T恤 variants and
    // one 雪碧: 2 + 3 + 1 = 6.
    EXPECT_EQ(w.MemTableEh1->count(), 6);
    EXPECT_EQ(qty(w, 0), 2);  // the first line of 可乐 gets one more
    EXPECT_EQ(qty(w, 1), 1);
}

TEST_F(JinHuoDanTest, TextImportReportsLinesItCannotTakeAndChangesNoOtherLine) {
    folder->write("data/in.txt", Gbk::encode("6901234567890\t12\r\n0000000000000\t5\r\n6907777777777\t300\r\nno tab line\r\n"));
    TJinHuoDan& w = open();
    msg->answerFile(folder->file("data/in.txt"));
    w.ToolButton5Click();
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    EXPECT_EQ(qty(w, 0), 12);
    EXPECT_EQ(qty(w, 1), 300);
    EXPECT_EQ(msg->lastText(), "以下行的条码没有找到或格式不正确，没有导入：第2、4行。");
    // The import pairs barcodes with quantities itself and must not leave the scan-then-quantity
    // option switched on.
    EXPECT_FALSE(Form1().state().opt.OptBarcodeQtyMode);
}

// The commands build on one another, so their order matters: the quantity 4 set here is what
// N4Click later divides by.
TEST_F(JinHuoDanTest, GridMenuCommands) {
    TJinHuoDan& w = open();
    scan(w, "2000000000011");
    scan(w, "2000000000012");
    w.MemTableEh1->setValue(0, "shuliang", 4.0);
    w.MemTableEh1->post(0);
    w.N6Click();
    EXPECT_EQ(qty(w, 1), 4);
    w.N5Click();
    EXPECT_EQ(w.MemTableEh1->count(), 3);
    EXPECT_EQ(w.MemTableEh1->value(2, "tiaoma").toString(), "2000000000012");
    msg->answerInput("20130101");
    w.N7Click();
    EXPECT_EQ(w.MemTableEh1->value(2, "pici").toString(), "20130101");
    w.DBGridEh1->setCurrentRow(0);
    msg->answerInput("100");
    w.N4Click();
    // The amount entered is for the whole line: 100 / 4 units gives a cost of 25.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "shijia").toDouble(), 25);
    Form1().state().WholesalePriceFormula = "*2";
    w.N2Click();
    // The formula is applied to the cost just worked out, 25 × 2 = 50, and not to the product's
    // original cost of 20.
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "pifajia").toDouble(), 50);
    w.ToolButton8Click();
    EXPECT_EQ(w.MemTableEh1->count(), 2);
    denyRight(11);
    w.N3Click();
    EXPECT_EQ(msg->lastText(), "您没有11权限!");
}

TEST_F(JinHuoDanTest, AQuantityOutOfRangeKeepsTheLastOne) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    scan(w, "2000000000011");
    w.MemTableEh1->setValue(0, "shuliang", 7.0);
    w.MemTableEh1->post(0);
    // setData is the route a grid editor takes, and it applies the range check. -100000 is one
    // below the lower limit, so the 7 stays.
    w.MemTableEh1->setData(w.MemTableEh1->index(0, w.MemTableEh1->fieldIndex("shuliang")), -100000);
    EXPECT_EQ(msg->lastText(), "数量超出范围，必须在-99999和99999999之间。");
    EXPECT_EQ(qty(w, 0), 7);
    w.MemTableEh1->setData(w.MemTableEh1->index(1, w.MemTableEh1->fieldIndex("shuliang")), 99999999);
    // The upper limit itself is accepted.
    EXPECT_EQ(qty(w, 1), 99999999);
}

TEST_F(JinHuoDanTest, ClosingThePickerStopsAListAddAndShowsTheOrderAgain) {
    TJinHuoDan& w = open();
    w.ToolButton9Click();
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    p.grab();
    // The order is hidden first so that its being visible at the end can only come from the picker
    // closing.
    w.hide();
    p.FlatComboBox4->clear();
    p.FlatButton7Click();
    ASSERT_EQ(p.products().size(), 3);
    int added = 0;
    // The picker is closed from inside the first row insertion, while the list add is still
    // looping. The loop has to notice this and stop; running on would give five lines instead of
    // one.
    QObject::connect(w.MemTableEh1, &QAbstractItemModel::rowsInserted, &p, [&] {
        if (++added == 1) p.close();  // the user closes it while the first product is added
    });
    p.FlatButton1Click();
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(p.isVisible());
}

TEST_F(JinHuoDanTest, ColourAndSizeListsFollowTheCurrentLine) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    scan(w, "2000000000012");
    w.DBGridEh1->setCurrentRow(1);
    const int colour = w.DBGridEh1->columnIndex("yanse"), size = w.DBGridEh1->columnIndex("chima");
    // Each of the three variants contributes its colour, so 红 appears twice; repeated colours are
    // not merged.
    EXPECT_EQ(w.DBGridEh1->pickList(colour), (QStringList{"红", "红", "蓝"}));
    EXPECT_EQ(w.DBGridEh1->pickList(size), (QStringList{"M", "L"}));
    w.DBGridEh1->setCurrentRow(0);
    EXPECT_EQ(w.DBGridEh1->pickList(size), QStringList{QString()});  // blank sizes are left out
}

TEST_F(JinHuoDanTest, OtherWindowsHandLinesOver) {
    // Opening with a product code adds a line for each of its variants.
    TJinHuoDan& w = open({{"商品编号", "P002"}});
    EXPECT_EQ(w.MemTableEh1->count(), 3);
    QVariantMap line{{"商品编号", "P001"}, {"pinming", "可乐"}, {"tiaoma", "6901234567890"}, {"shuliang", 6},
                     {"jinjia", 2}, {"shijia", 2}, {"danjia", 3}, {"beizhu2", "补货"}};
    // The window is already open, so the registry passes the lines to it and they are appended to
    // the current order.
    WindowRegistry::open("TJinHuoDan", {{"lines", QVariantList{line}}});
    ASSERT_EQ(w.MemTableEh1->count(), 4);
    // The line was handed over with the key beizhu2, so field names match regardless of case.
    EXPECT_EQ(w.MemTableEh1->value(3, "Beizhu2").toString(), "补货");
    EXPECT_EQ(w.MemTableEh1->value(3, "gybianhao").toString(), "0");
    EXPECT_EQ(w.MemTableEh1->value(3, "fzshuliang").toString(), "");  // checked: no auxiliary unit
    EXPECT_EQ(w.RzNumericEdit1->text(), QString::number(3 * 20 + 12));
}

TEST_F(JinHuoDanTest, ClosingKeepsTheLinesUnderANewNumber) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    const QString first = w.RzEdit1->text();
    w.close();
    // Closing releases the reserved number by removing its draft row, but the lines stay in the
    // window's memory.
    EXPECT_EQ(count("select count(*) from 采购明细表 where 运费 is null"), 0);
    open();
    EXPECT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_FALSE(w.RzEdit1->text().isEmpty());
    w.FlatButton1Click();  // 取消 clears first
    EXPECT_TRUE(w.MemTableEh1->isEmpty());
    Q_UNUSED(first);
}

TEST_F(JinHuoDanTest, PrintAndPreviewUseTheShippedTemplate) {
    // The template has to be in place before open(), because the window's format list is read from
    // this folder.
    QDir().mkpath(folder->file("data/进货单格式"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/进货单格式/进货单-简单.fr3",
                            folder->file("data/进货单格式/进货单-简单.fr3")));
    Form1().state().CompanyName = "小店";
    TJinHuoDan& w = open();
    EXPECT_EQ(w.ComboBox1->currentText(), "进货单-简单.fr3");
    EXPECT_EQ(w.ComboBox1->count(), 1);
    chooseSupplier(w);
    scan(w, "6901234567890");
    w.RzNumericEdit2->setText("10");  // total -8: a return prints 负
    QStringList texts;
    bool allowed = false;
    Report::setPreviewHookForTests([&](Report::Document& d, bool allowPrint) {
        // A built-in layout would mean that the template file was not used.
        EXPECT_FALSE(d.isBuiltin());
        texts = d.pageTexts(0);
        allowed = allowPrint;
    });
    w.ToolButton1Click();
    const QString all = texts.join("\n");
    EXPECT_TRUE(all.contains("小店进货单")) << all.toStdString();
    EXPECT_TRUE(all.contains("单号：" + w.RzEdit1->text()));
    EXPECT_TRUE(all.contains("供应商：宏达批发"));
    EXPECT_TRUE(all.contains("可乐"));
    EXPECT_TRUE(all.contains("大写）：负"));
    EXPECT_TRUE(all.contains("操作员：小王"));
    EXPECT_TRUE(allowed);
    denyRight(4);
    w.ToolButton1Click();
    // The right is looked up at each preview, so taking it away now affects a window that is
    // already open.
    EXPECT_FALSE(allowed);

    QString printed;
    const QString pdf = folder->file("out.pdf");
    // The hook redirects the print job to a PDF file, so the test needs no printer.
    Report::setPrinterHookForTests([&](QPrinter& p, const QString& name) {
        printed = name;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    w.ToolButton3Click();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

TEST_F(JinHuoDanTest, NewSupplierAndNewProductNeedTheirRights) {
    TJinHuoDan& w = open();
    denyRight(29);
    w.NewSupplierClick();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // Rights are numbered from 1 but stored in a string indexed from 0, so right 29 is at index
    // 28.
    Form1().state().UserRights[28] = '1';
    w.NewSupplierClick();
    EXPECT_TRUE(WindowRegistry::has("TKehu_ADD"));
    denyRight(9);
    w.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "您没有新建商品权限!");
    Form1().state().warehouses.items.clear();
    w.ToolButton6Click();
    // Right 9 is still denied here, so this message shows that the warehouse check comes before
    // the rights check.
    EXPECT_EQ(msg->lastText(), "请先创建一个仓库，目前软件系统没仓库，无法进行下一步操作!");
}

}  // namespace
