// The purchase window as a buyer uses it: quantities through repeated edits, typed cells, searches,
// numbers, printing, text import, and what a save stores, with every field of a line its own value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "common/docnumber.h"
#include "platform/gbk.h"
#include "platform/ui/grid.h"
#include "purchasing_fixture.h"
#include "shop.h"

namespace {

class PurchaseEntryTest : public PurchaseWindowTest {
protected:
    void SetUp() override {
        PurchaseWindowTest::SetUp();
        Shop::partner("G01", "宏达批发", "供应商", 0, 0, {{"联系人", "老张"}, {"助记码", "hdpf"}});
        db().exec("update 商品表 set 助记码='kl' where 商品编号='P001'");
    }
    // A product as the new-product window stores it: each price its own value, one variant.
    void product(const QString& code, const QString& name, const QString& unit, const QString& auxUnit, double factor,
                 const QString& barcode, double cost = 1.2, double retail = 2.5, double wholesale = 2.1,
                 double member = 2.3) {
        Shop::product(db(),
                      {.code = code, .name = name, .unit = unit, .cost = cost, .retail = retail, .wholesale = wholesale,
                       .member = member, .box = auxUnit, .perBox = factor},
                      {{.barcode = barcode, .warehouse = "总仓", .cost = cost}});
    }
    // A value typed into a cell of the grid and committed, as the grid's editor hands it over.
    void type(TJinHuoDan& w, int row, const char* field, const QVariant& value) {
        QAbstractItemModel* m = w.DBGridEh1->view()->model();
        m->setData(m->index(row, w.DBGridEh1->columnIndex(QString::fromUtf8(field))), value, Qt::EditRole);
    }
    QVariant cell(TJinHuoDan& w, int row, const char* field) {
        return w.MemTableEh1->value(row, QString::fromUtf8(field));
    }
    // The grid commits an edit, and reopens a refused cell, from the event queue.
    static void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
};

// ---- Quantities: only typing into 辅助数量 sets the quantity --------------------------------------

TEST_F(PurchaseEntryTest, QuantitiesHoldThroughRepeatedEdits) {
    struct Case {
        const char* unit;
        const char* auxUnit;
        double factor;
        const char* shown25;  // 辅助数量 for 25
    } cases[] = {
        {"", "", 12, "21"},        // a blank unit and a blank box: the text is bare digits
        {"", "0", 12, "201"},      // the new-product window stores "0" for a blank box
        {"瓶", "箱", 12, "2箱1瓶"},
        {"个", "", 0, "个"},       // no auxiliary unit at all
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + "/" + c.auxUnit);
        const QString code = QString("A%1").arg(++n), barcode = QString("88000000000%1").arg(n);
        product(code, "散装" + code, c.unit, c.auxUnit, c.factor, barcode);
        TJinHuoDan& w = open();
        w.ToolButton2Click();
        scan(w, barcode);
        scan(w, barcode);
        ASSERT_EQ(w.MemTableEh1->count(), 1);
        EXPECT_EQ(qty(w, 0), 2);
        type(w, 0, "beizhu", "补货");
        EXPECT_EQ(qty(w, 0), 2);
        type(w, 0, "shuliang", 25);
        EXPECT_EQ(qty(w, 0), 25);
        EXPECT_EQ(cell(w, 0, "fzshuliang").toString(), QString::fromUtf8(c.shown25));
        type(w, 0, "shijia", 1.1);
        type(w, 0, "danjia", 2.6);
        EXPECT_EQ(qty(w, 0), 25);
        w.N2Click();  // every line posted again
        EXPECT_EQ(qty(w, 0), 25);
        // Committing the cell unchanged is no typing.
        type(w, 0, "fzshuliang", cell(w, 0, "fzshuliang"));
        EXPECT_EQ(qty(w, 0), 25);
        if (c.factor > 0) {
            type(w, 0, "fzshuliang", "3");
            EXPECT_EQ(qty(w, 0), 3 * c.factor);
            type(w, 0, "beizhu", "再补");
            EXPECT_EQ(qty(w, 0), 3 * c.factor);
        }
        EXPECT_EQ(w.RzNumericEdit1->text(), QString::number(qty(w, 0) * 1.1, 'g', 15));
    }
}

TEST_F(PurchaseEntryTest, BoxesWithTheirUnitCountBoxesAndPieces) {
    product("B1", "矿泉水", "瓶", "箱", 24, "8811");
    TJinHuoDan& w = open();
    scan(w, "8811");
    struct Case {
        const char* typed;
        double quantity;
    } cases[] = {{"2", 48}, {"2箱", 48}, {"2箱5瓶", 53}, {"1.5", 36}, {" 3 ", 72}};
    for (const Case& c : cases) {
        type(w, 0, "fzshuliang", QString::fromUtf8(c.typed));
        EXPECT_EQ(qty(w, 0), c.quantity) << c.typed;
    }
}

// ---- Number cells ---------------------------------------------------------------------------------

TEST_F(PurchaseEntryTest, ATypedCellThatIsNoNumberStaysUntilCorrected) {
    product("B1", "矿泉水", "瓶", "箱", 24, "8811");
    TJinHuoDan& w = open();
    scan(w, "8811");
    QTableView* view = w.DBGridEh1->view();
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
        const char* corrected;
        double value;
    } cases[] = {
        {"shijia", "1o", "进货实价必须为数字。", "1.05", 1.05},
        {"shuliang", "abc", "数量必须为数字。", "7", 7},
        {"shuliang", "123456789012", "数量超出范围，必须在-99999和99999999之间。", "-99999", -99999},
        {"danjia", "2.5元", "零售价必须为数字。", "2.75", 2.75},
        {"fzshuliang", "两箱", "辅助数量必须为数字，或者写成“2箱1瓶”的样子。", "2箱", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        msg->clear();
        const QModelIndex idx = view->model()->index(0, w.DBGridEh1->columnIndex(QString::fromUtf8(c.field)));
        const QVariant before = cell(w, 0, c.field);
        view->setCurrentIndex(idx);
        view->edit(idx);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(idx));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(cell(w, 0, c.field), before);
        editor = qobject_cast<QLineEdit*>(view->indexWidget(idx));
        ASSERT_NE(editor, nullptr) << "the cell is open again";
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed));
        editor->setText(QString::fromUtf8(c.corrected));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(view->indexWidget(idx), nullptr);
        const char* f = std::string(c.field) == "fzshuliang" ? "shuliang" : c.field;
        EXPECT_DOUBLE_EQ(cell(w, 0, f).toDouble(), c.value);
    }
}

TEST_F(PurchaseEntryTest, AuxiliaryQuantityOfAProductWithoutBoxesIsRefused) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    QTableView* view = w.DBGridEh1->view();
    const QModelIndex idx = view->model()->index(0, w.DBGridEh1->columnIndex("fzshuliang"));
    view->setCurrentIndex(idx);
    view->edit(idx);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(idx));
    ASSERT_NE(editor, nullptr);
    editor->setText("3");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(msg->lastText(), "该商品没有辅助单位（单位系数为0），请直接修改数量。");
    EXPECT_EQ(qty(w, 0), 1);
    QTest::keyClick(view->indexWidget(idx), Qt::Key_Escape);  // the user gives up: nothing changes
    settle();
    EXPECT_EQ(view->indexWidget(idx), nullptr);
    EXPECT_EQ(qty(w, 0), 1);
}

// ---- Searches -------------------------------------------------------------------------------------

TEST_F(PurchaseEntryTest, SearchesIgnoreLetterCaseAndTakeWildcardsAsTyped) {
    Shop::partner("G02", "百_货%行", "供应商", 0, 0, {{"助记码", "bhh"}});
    TJinHuoDan& w = open();
    struct Case {
        const char* key;
        int found;
    } suppliers[] = {{"HDPF", 1}, {"hdpf", 1}, {"Hd", 1}, {"_", 1}, {"%", 1}, {"百_", 1}, {"百%", 0}, {"a_c", 0}};
    for (const Case& c : suppliers) {
        w.FlatComboBox1->setText(QString::fromUtf8(c.key));
        w.FlatComboBox1ButtonClick();
        EXPECT_EQ(w.ADOQuery1->count(), c.found) << c.key;
    }
    w.FlatComboBox1->setText("HDPF");
    w.FlatComboBox1ButtonClick();
    w.DBGridEh2DblClick();
    EXPECT_EQ(w.FlatComboBox3, "G01");

    product("Z_1", "奶%粉", "罐", "", 0, "8899");
    TJinhuo_SelectProduct& p = Jinhuo_SelectProduct();
    Case products[] = {{"KL", 1}, {"kl", 1}, {"p00", 3}, {"_", 1}, {"%", 1}, {"P_0", 0}, {"z_1", 1}};
    for (const Case& c : products) {
        p.FlatComboBox4->setText(QString::fromUtf8(c.key));
        p.FlatButton7Click();
        EXPECT_EQ(p.products().size(), c.found) << c.key;
    }
    // The barcode box: initials in upper case find the one product and add it.
    scan(w, "KL");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(cell(w, 0, "商品编号").toString(), "P001");
}

// ---- Document numbers -----------------------------------------------------------------------------

TEST_F(PurchaseEntryTest, NumbersCarryTheOperatorsJobNumber) {
    MainState& s = Form1().state();
    s.UserJobNumber = "7";
    struct Case {
        bool daily;
        const char* width;
        const char* number;
    } cases[] = {{false, "6", "JH7000001"}, {true, "6", "JH7260316000001"}, {false, "8", "JH700000001"}};
    for (const Case& c : cases) {
        s.opt.OptDailyDocNumbers = c.daily;
        s.DocNumberWidth = c.width;
        TJinHuoDan& w = open();
        w.ToolButton2Click();
        EXPECT_EQ(w.RzEdit1->text(), c.number);
        EXPECT_EQ(count("select count(*) from 采购明细表 where 单号=:n and 运费 is null and 操作员='小王'",
                        {{"n", c.number}}),
                  1);
    }
}

// ---- Printing -------------------------------------------------------------------------------------

TEST_F(PurchaseEntryTest, PaidAndDiscountPrintAsTheBoxesShowThem) {
    TJinHuoDan& w = open();
    scan(w, "6901234567890");
    w.RzNumericEdit2->setText("1.50");
    w.DBNumberEditEh1->setText("-7.00");
    const QVariantMap v = w.printValues();
    EXPECT_EQ(v["已付金额"].toString(), "-7.00");
    EXPECT_EQ(v["优惠金额"].toString(), "1.50");
    EXPECT_EQ(v["本次总额"].toString(), w.RzNumericEdit1->text());
}

// ---- Text import ----------------------------------------------------------------------------------

TEST_F(PurchaseEntryTest, TextImportTakesKeywordsAsTheBarcodeBoxDoes) {
    folder->write("data/in.txt", Gbk::encode("雪碧\t6\r\n"            // one product by name: its first variant
                                             "2000000000013\t4\r\n"   // a barcode
                                             "P00\t3\r\n"             // several products: not taken
                                             "KL\t2\r\n"              // initials, any letter case
                                             "6907777777777\t5\r\n"));  // the same variant again: added on
    TJinHuoDan& w = open();
    msg->answerFile(folder->file("data/in.txt"));
    w.ToolButton5Click();
    ASSERT_EQ(w.MemTableEh1->count(), 3);
    EXPECT_EQ(cell(w, 0, "商品编号").toString(), "P003");
    EXPECT_EQ(cell(w, 0, "tiaoma").toString(), "6907777777777");
    EXPECT_EQ(qty(w, 0), 11);
    EXPECT_EQ(cell(w, 1, "tiaoma").toString(), "2000000000013");
    EXPECT_EQ(qty(w, 1), 4);
    EXPECT_EQ(cell(w, 2, "商品编号").toString(), "P001");
    EXPECT_EQ(qty(w, 2), 2);
    EXPECT_EQ(msg->lastText(), "以下行的条码没有找到或格式不正确，没有导入：第3行。");
}

// ---- What a save stores ---------------------------------------------------------------------------

// The buyer's department (总仓) is not the order's warehouse (分店); the date box is not the
// clock's day; every price of a line is its own value.
TEST_F(PurchaseEntryTest, ASaveStoresEachFieldFromItsOwnSource) {
    product("W1", "矿泉水", "瓶", "箱", 24, "8811", 1.2, 2.5, 2.1, 2.3);
    TJinHuoDan& w = open();
    w.RzDateTimeEdit1->setDate(QDate(2026, 3, 5));
    w.DateLeft();
    w.FlatComboBox2->setEditText("分店");
    w.FlatComboBox6->setEditText("银行");
    chooseSupplier(w);
    scan(w, "8811");
    type(w, 0, "shuliang", 10);
    type(w, 0, "shijia", 1.1);
    type(w, 0, "danjia", 3.0);
    type(w, 0, "pifajia", 2.6);
    type(w, 0, "huiyuanjia", 2.8);
    // A new product handed over by another window, its prices each their own.
    WindowRegistry::open("TJinHuoDan", {{"lines", QVariantList{QVariantMap{
                                             {"商品编号", "N1"}, {"pinming", "新茶"}, {"tiaoma", "8822"},
                                             {"yanse", "绿"}, {"shuliang", 2}, {"jinjia", 7}, {"shijia", 6.5},
                                             {"danjia", 12}, {"pifajia", 9}, {"huiyuanjia", 10}}}}});
    ASSERT_EQ(w.MemTableEh1->count(), 2);
    w.DBNumberEditEh1->setText("5");
    const QString number = w.RzEdit1->text();
    w.SpeedButton1Click();
    ASSERT_TRUE(msg->saw("操作完成!"));

    const Row head = db().rows("select * from 采购明细表 where 单号=:n", {{"n", number}}).first();
    EXPECT_EQ(head["日期"].toString(), "2026-03-05");
    EXPECT_EQ(head["时间"].toString(), "2026-03-16 09:30:00");
    EXPECT_EQ(head["仓库"].toString(), "分店");
    EXPECT_EQ(head["付款账户"].toString(), "银行");

    const Row l = db().rows("select * from 采购明细记录表 where 单号=:n and 商品编号='W1'", {{"n", number}}).first();
    EXPECT_DOUBLE_EQ(l["进价"].toDouble(), 1.2);  // the product's cost when the line was taken
    EXPECT_DOUBLE_EQ(l["实价"].toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(l["单价"].toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(l["批发价"].toDouble(), 2.6);
    EXPECT_DOUBLE_EQ(l["会员价"].toDouble(), 2.8);
    EXPECT_EQ(l["仓库"].toString(), "分店");
    EXPECT_EQ(l["付款方式"].toString(), "银行");
    EXPECT_EQ(l["短日期"].toString(), "2026-03-05");
    EXPECT_DOUBLE_EQ(l["数量"].toDouble(), 10);

    const Row wp = db().rows("select * from 商品表 where 商品编号='W1'").first();
    EXPECT_DOUBLE_EQ(wp["进价"].toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(wp["单价"].toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(wp["批发价"].toDouble(), 2.6);
    EXPECT_DOUBLE_EQ(wp["会员价"].toDouble(), 2.8);

    const Row np = db().rows("select * from 商品表 where 商品编号='N1'").first();
    EXPECT_DOUBLE_EQ(np["进价"].toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(np["单价"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(np["批发价"].toDouble(), 9);
    EXPECT_DOUBLE_EQ(np["会员价"].toDouble(), 10);
    const Row nl = db().rows("select * from 采购明细记录表 where 商品编号='N1'").first();
    EXPECT_DOUBLE_EQ(nl["进价"].toDouble(), 7);
    EXPECT_DOUBLE_EQ(nl["实价"].toDouble(), 6.5);
    const Row nv = db().rows("select * from 颜色尺码表 where 商品编号='N1'").first();
    EXPECT_EQ(nv["期初仓库"].toString(), "总仓");
    EXPECT_EQ(nv["颜色"].toString(), "绿");
    EXPECT_DOUBLE_EQ(nv["期初进价"].toDouble(), 6.5);

    const Row pay = db().rows("select * from 供应商余额明细账 where 进货单号=:n", {{"n", number}}).first();
    EXPECT_EQ(pay["付款日期"].toString(), "2026-03-05");
    EXPECT_EQ(pay["付款方式"].toString(), "银行");
    EXPECT_EQ(pay["仓库"].toString(), "分店");
    EXPECT_DOUBLE_EQ(pay["付款金额"].toDouble(), 5);
}

// 有效 unticked: the new product is stored with the line's own prices, and no stored price moves.
// A header box that holds text but no number is refused by its name and nothing is saved; before,
// it was saved as 0 (or "nan" as not a number at all).
TEST_F(PurchaseEntryTest, AHeaderAmountThatIsNoNumberIsRefused) {
    struct Case {
        QLineEdit* TJinHuoDan::*box;
        const char* typed;
        const char* message;
    } cases[] = {
        {&TJinHuoDan::DBNumberEditEh2, "abc", "运费“abc”不是数字。"},
        {&TJinHuoDan::DBNumberEditEh1, "nan", "已付金额“nan”不是数字。"},
        {&TJinHuoDan::RzNumericEdit2, "1e308", "优惠金额“1e308”超出范围，必须在-922337203685477和922337203685477之间。"},
    };
    product("B1", "矿泉水", "瓶", "箱", 24, "8811");
    TJinHuoDan& w = open();
    chooseSupplier(w);
    scan(w, "8811");
    for (const Case& c : cases) {
        (w.*c.box)->setText(QString::fromUtf8(c.typed));
        msg->clear();
        w.SpeedButton1Click();
        EXPECT_TRUE(msg->saw(QString::fromUtf8(c.message))) << c.typed << ": " << msg->texts().join('|').toStdString();
        EXPECT_EQ(count("select count(*) from 采购明细记录表"), 0) << c.typed;
        (w.*c.box)->setText("0");
    }
    w.SpeedButton1Click();
    EXPECT_TRUE(msg->saw("操作完成!"));
    EXPECT_EQ(count("select count(*) from 采购明细记录表"), 1);
}

TEST_F(PurchaseEntryTest, AnInvalidOrderStoresNewProductsAndChangesNoPrice) {
    product("W1", "矿泉水", "瓶", "箱", 24, "8811", 1.2, 2.5, 2.1, 2.3);
    TJinHuoDan& w = open();
    chooseSupplier(w);
    scan(w, "8811");
    type(w, 0, "shijia", 1.1);
    type(w, 0, "danjia", 3.0);
    WindowRegistry::open("TJinHuoDan", {{"lines", QVariantList{QVariantMap{
                                             {"商品编号", "N2"}, {"pinming", "红茶"}, {"tiaoma", "8833"},
                                             {"shuliang", 3}, {"jinjia", 7}, {"shijia", 6.5},
                                             {"danjia", 12}, {"pifajia", 9}, {"huiyuanjia", 10}}}}});
    w.RzCheckBox1->setChecked(false);
    w.SpeedButton1Click();
    ASSERT_TRUE(msg->saw("操作完成!"));
    const Row np = db().rows("select * from 商品表 where 商品编号='N2'").first();
    EXPECT_DOUBLE_EQ(np["进价"].toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(np["单价"].toDouble(), 12);
    EXPECT_DOUBLE_EQ(np["批发价"].toDouble(), 9);
    EXPECT_DOUBLE_EQ(np["会员价"].toDouble(), 10);
    const Row wp = db().rows("select * from 商品表 where 商品编号='W1'").first();
    EXPECT_DOUBLE_EQ(wp["进价"].toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(wp["单价"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(wp["批发价"].toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(wp["会员价"].toDouble(), 2.3);
    EXPECT_EQ(count("select count(*) from 采购明细记录表 where 有效=0"), 2);
}

// 已清款 as the save writes it, with the balance the window shows for the chosen supplier.
TEST_F(PurchaseEntryTest, SettledUsesTheSuppliersBalance) {
    struct Case {
        double credit;  // what the shop paid the supplier ahead: the balance B
        double price;   // one line of quantity 10: T = 10 × price
        const char* paid;
        bool settled;
    } cases[] = {
        {15, 10, "0", true},     // B 150 > T 100: the credit covers it
        {5, 10, "0", false},     // B 50
        {10, 10, "30", false},   // T = B is not below it, and B + P ≠ T
        {4, 10, "60", true},     // B + P = T
        {0, 10, "100", true},
        {2, -8, "0", true},      // a return to a supplier holding the shop's credit
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString code = QString("S%1").arg(++n), name = QString("供货商%1号").arg(n);
        Shop::partner(code, name, "供应商");
        if (c.credit != 0) Shop::supplierPayment(code, name, c.credit * 10);
        TJinHuoDan& w = open();
        w.ToolButton2Click();
        chooseSupplier(w, name);
        ASSERT_EQ(w.FlatComboBox3, code);
        scan(w, "6901234567890");
        type(w, 0, "shuliang", c.price < 0 ? -10 : 10);
        type(w, 0, "shijia", std::abs(c.price));
        w.DBNumberEditEh1->setText(QString::fromUtf8(c.paid));
        const QString number = w.RzEdit1->text();
        w.SpeedButton1Click();
        EXPECT_EQ(db().scalar("select 已清款 from 采购明细表 where 单号=:n and 运费 is not null", {{"n", number}}).toInt(),
                  c.settled ? -1 : 0);
    }
}

}  // namespace
