// Printing, export and the grid's layout of the purchase order view.
#include "jinhuodan_look_fixture.h"

namespace {

// Adds nothing to the fixture but its own suite name. The last test of the file is declared on
// PurchaseLookTest and is reported under that one.
class PurchaseLookPrintTest : public PurchaseLookTest {};

TEST_F(PurchaseLookPrintTest, PrintValues) {
    // 宏达批发 owes: −77.5 of goods + 5 off (once) + 20 + 7 paid = −45.5; another of its orders
    // with two lines and 1 off counts its discount once: −(10 + 6) + 1 = −15.
    purchase(db(), PurchaseRow{.number = "JH0004", .supplierCode = "G01", .supplierName = "宏达批发", .discount = 1.0},
             {PurchaseLineRow{.code = "P001", .qty = 4.0, .price = 2.5}, PurchaseLineRow{.code = "P003", .qty = 2.0, .price = 3.0}});
    TJinHuoDan_Look& w = open();
    // Money comes in different shapes: the discount and the order's total as text with the ￥ sign,
    // the freight as bare text, the paid amount as a number. The balance is −45.5 − 15 = −60.5
    // over both orders of the supplier.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"单号", "JH0001"},        {"日期", "2026-03-05"},        {"商号", "G01"},           {"商名", "宏达批发"},
        {"供应商地址", "东街1号"}, {"供应商联系方式", "13900000001"}, {"供应商联系人", "老李"}, {"采购员", "小王"},
        {"经手人", "小王"},        {"收货仓库", "总仓"},          {"运费", "4"},             {"付款账户", "银行"},
        {"付款方式", "银行"},      {"优惠金额", "￥5"},           {"已付金额", 20.0},        {"往来余额", "-60.5"},
        {"欠款余额", "-60.5"},     {"大写金额", MaxtoMin(72.5)}, {"公司名称", "小店"},      {"公司地址", "东街9号"},
        {"公司电话", "12345"},     {"公司备注", "无"},            {"本次总额", "￥72.5"},    {"附加说明", "急用"},
        {"操作员", "小李"},        {"摘要", "三月"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.printValue(QString::fromUtf8(c.name)), c.value) << c.name;
    // A supplier the register no longer knows: the balance still goes by the order's code.
    db().exec("delete from 客户表 where 客户编号='G01'");
    EXPECT_EQ(w.printValue("往来余额"), "-60.5");
    EXPECT_EQ(w.printValue("往来余额").toString(), w.printValue("欠款余额").toString());
    // The code is changed in edit mode. G77 has neither a partner nor an order, and its balance
    // prints as empty text, not as 0.
    w.ToolButton3Click();
    w.FlatComboBox1->setText("G77");
    EXPECT_EQ(w.printValue("往来余额"), "");
}

// Two openings are compared, one with right 15 and one without. Denying it disables both print
// controls, yet the preview still opens and is told that printing is not allowed.
TEST_F(PurchaseLookPrintTest, PreviewShowsTheLinesAndPrintingNeedsItsRight) {
    folder->write("data/进货单格式/进货单-简单.fr3", "<report/>");
    QStringList page;
    bool mayPrint = true;
    // The hook takes the place of the preview window and writes to locals of this test, so it has
    // to be removed before they go out of scope. mayPrint starts as true, so the false checked
    // below can come from nowhere but the hook.
    Report::setPreviewHookForTests([&](Report::Document& d, bool allow) {
        page = d.pageTexts(0);
        mayPrint = allow;
    });
    Form1().state().PurchaseDocTemplate = "进货单-简单.fr3";
    TJinHuoDan_Look& w = open();
    EXPECT_GE(w.ComboBox1->findText("进货单-简单.fr3"), 0);
    EXPECT_EQ(w.ComboBox1->currentText(), "进货单-简单.fr3");
    EXPECT_TRUE(w.ToolButton6->isEnabled());
    EXPECT_TRUE(w.N1->isEnabled());
    w.close();
    denyRight(15);
    TJinHuoDan_Look& again = open();
    EXPECT_FALSE(again.ToolButton6->isEnabled());
    EXPECT_FALSE(again.N1->isEnabled());
    // No file of this name was written to the test folder, so the page text checked below has to
    // come without a template.
    again.ComboBox1->addItem("missing.fr3");
    again.ComboBox1->setCurrentText("missing.fr3");  // the built-in layout
    again.ToolButton7Click();
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(mayPrint);
    EXPECT_TRUE(page.join('|').contains("可乐")) << page.join('|').toStdString();
}

// Runs the real template instead of a stub: it is copied from the source tree into the test's data
// folder and chosen in the settings before the window opens. A missing source file stops the test
// at once.
TEST_F(PurchaseLookPrintTest, TheShippedTemplatePrintsTheOrder) {
    const QString shipped = QStringLiteral(QT_TESTCASE_SOURCEDIR) + QStringLiteral("/../data/进货单格式/进货单-简单.fr3");
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    folder->write("data/进货单格式/进货单-简单.fr3", f.readAll());
    Form1().state().PurchaseDocTemplate = "进货单-简单.fr3";
    QStringList page;
    // Keeps the text of the first page; whether printing is allowed does not matter here.
    Report::setPreviewHookForTests([&](Report::Document& d, bool) { page = d.pageTexts(0); });
    TJinHuoDan_Look& w = open();
    w.ToolButton7Click();
    Report::setPreviewHookForTests(nullptr);
    const QString all = page.join('|');
    for (const char* t : {"JH0001", "宏达批发", "可乐", "T恤", "雪碧"}) EXPECT_TRUE(all.contains(QString::fromUtf8(t))) << t << all.toStdString();
}

TEST_F(PurchaseLookTest, HintsAndTheGridLayout) {
    TJinHuoDan_Look& w = open();
    EXPECT_FALSE(w.DBGridEh1->toolTip().isEmpty());
    w.DBGridEh1->setColumnVisible(w.DBGridEh1->columnIndex("pinpai"), true);
    // The layout file is read after the window has closed, and the changed column has to survive
    // into the next opening.
    w.close();
    QFile ini(DataGrid::layoutFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains("[jinhuo3]"));
    // Switched between the two openings: the first window shows a hint on its grid, the second
    // must not.
    Form1().state().opt.OptNoGridHints = true;
    TJinHuoDan_Look& again = open();
    EXPECT_TRUE(again.DBGridEh1->toolTip().isEmpty());
    // The saved layout comes back.
    EXPECT_TRUE(again.DBGridEh1->isColumnVisible(again.DBGridEh1->columnIndex("pinpai")));
}

}  // namespace
