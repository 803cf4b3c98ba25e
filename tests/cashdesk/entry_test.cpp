/*
 * Covers how products get into the cart at the checkout window: by barcode, by scale label and
 * through the picker window. The fixture stocks a small shop, and scan() puts text in the entry
 * field and triggers the same handler as the button, after which tests read the cart's rows.
 * Settings are written to the database before login, as the tests expect the window to work by
 * them from then on. Tests that loop over several settings or labels close and destroy the windows
 * at the end of a round, so the next login starts with an empty cart.
 */
#include <QComboBox>
#include <QMap>
#include <algorithm>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/selectpro.h"
#include "platform/ui/grid.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

// Holds five stock rows for three products. 1002 has three of them: red, and yellow twice under
// one barcode, once without a batch at stock 0 and once as batch B2 with 2. 2001 has no barcode
// and a percent sign in its name, for the search tests.
class EntryTest : public CashTest {
protected:
    void SetUp() override {
        CashTest::SetUp();
        product("1001", "苹果", 9, 6);
        variant("1001", "", "", "6901001", "", 10);
        product("1002", "梨子", 5, 3);
        variant("1002", "红", "", "6901002", "", 4);
        variant("1002", "黄", "", "6901003", "", 0);
        variant("1002", "黄", "", "6901003", "B2", 2);
        product("2001", "牙刷50%折", 12, 8);
        variant("2001", "", "", "", "", 1);
    }
    // Wholesale and member prices derive from the retail price, so a test can tell from the number
    // which tier was used: for 1002 at 5 wholesale is 4, for 1001 at 9 the member price is 8.1.
    void product(const char* code, const char* name, double price, double cost) {
        Shop::product(db(), {.code = code, .name = name, .unit = "个", .cost = cost, .retail = price,
                             .wholesale = price * 0.8, .member = price * 0.9});
    }
    void variant(const char* code, const char* colour, const char* size, const char* barcode, const char* batch,
                 double qty) {
        Shop::opening(db(), {.code = code, .colour = colour, .size = size, .barcode = barcode, .batch = batch,
                             .warehouse = "总店", .qty = qty});
    }
    // Handles whatever the window currently expects: a barcode, a scale label or, in quantity
    // mode, a quantity.
    void scan(const QString& text) {
        CheckoutForm().RzButtonEdit2->setText(text);
        CheckoutForm().SpeedButton2Click();
    }
    // Asks for the window at each call instead of keeping a pointer, which would dangle after
    // destroyWindows().
    CartTable& cart() { return *CheckoutForm().MemTableEh1; }
    // A null or non-numeric value reads as 0 here, so an expected 0 does not prove that the field
    // was filled.
    double cell(int row, const char* field) { return cart().value(row, QString::fromUtf8(field)).toDouble(); }
};

}  // namespace

TEST_F(EntryTest, ScanningAddsTheVariantAndASecondScanAddsOne) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    scan(QStringLiteral("6901001"));
    scan(QStringLiteral("6901002"));
    scan(QStringLiteral("6901001"));
    ASSERT_EQ(cart().count(), 2);
    EXPECT_EQ(cart().value(0, QStringLiteral("商品编号")).toString(), QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(cell(0, "shuliang"), 2);
    EXPECT_DOUBLE_EQ(cell(0, "shijia"), 9);
    // The stock of the variant goes into the line too; it stays 10 although two are in the cart.
    EXPECT_DOUBLE_EQ(cell(0, "kcshuliang"), 10);
    EXPECT_EQ(cart().value(1, QStringLiteral("yanse")).toString(), QStringLiteral("红"));
    EXPECT_EQ(CheckoutForm().RzButtonEdit2->text(), QString());
    // Two of 1001 at 9 and one of 1002 at 5 make 23.
    EXPECT_DOUBLE_EQ(CheckoutForm().lastTotals.original, 23);
}

// The label 201001906508 consists of 20, the product code 1001, the five value digits 90650 and
// one last digit that does not enter the value. As an amount the digits are divided by 100, giving
// 906.5; as a weight by 1000, giving 90.65. The setting for the code length must be 4 for the code
// to be cut out correctly.
TEST_F(EntryTest, ScaleBarcodesInBothModes) {
    Settings::write(db(), QStringLiteral("商品编号位数"), QStringLiteral("4"));
    for (const auto& [mode, field, value] : {std::tuple{"金额", "shijia", 906.5}, {"重量", "shuliang", 90.65}}) {
        Settings::write(db(), QStringLiteral("条码称计量方式"), QString::fromUtf8(mode));
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        scan(QStringLiteral("6901001"));
        scan(QStringLiteral("201001906508"));
        // A scale item gets a line of its own even when the product is in the cart.
        ASSERT_EQ(cart().count(), 2) << mode;
        EXPECT_DOUBLE_EQ(cell(1, field), value) << mode;
        EXPECT_DOUBLE_EQ(cell(0, "shuliang"), 1) << mode;
        EXPECT_DOUBLE_EQ(cell(0, "shijia"), 9) << mode;
        EXPECT_TRUE(CheckoutForm().ScaleMarker.isEmpty());
        Cash::CheckoutForm().state().Tag = 1;
        Cash::CheckoutForm().close();
        destroyWindows();
    }
}

TEST_F(EntryTest, AScaleValueWaitsForTheCashiersPick) {
    Settings::write(db(), QStringLiteral("商品编号位数"), QStringLiteral("4"));
    product("1003", "苹果", 9, 6);  // another product of the same code makes the pick ambiguous
    variant("1003", "", "", "6909999", "", 1);
    // The product is created as 1003 and renamed afterwards, in both tables, so that its variant
    // follows it and two products answer to 1001.
    db().exec("update 商品表 set 商品编号='1001' where 商品编号='1003'");
    db().exec("update 颜色尺码表 set 商品编号='1001' where 商品编号='1003'");
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    scan(QStringLiteral("6901002"));
    scan(QStringLiteral("201001906508"));
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    ASSERT_TRUE(picker.isVisible());
    ASSERT_EQ(cart().count(), 1);
    EXPECT_DOUBLE_EQ(cell(0, "shijia"), 5);  // the line that was current keeps its price
    // Picks the second match. The value of the label must have been kept while the picker was
    // open, and goes to the new line, not to the one that was current at the scan.
    picker.DBGrideh1->setCurrentRow(1);
    picker.SpeedButton1Click();
    ASSERT_EQ(cart().count(), 2);
    EXPECT_DOUBLE_EQ(cell(1, "shijia"), 906.5);
}

TEST_F(EntryTest, AnOtherLengthIsAnOrdinaryBarcodeAndTruncationTakesEightDigits) {
    Settings::write(db(), QStringLiteral("商品编号位数"), QStringLiteral("4"));
    db().exec("update 颜色尺码表 set 条码='20100190' where 条码='6901001'");
    // The system settings are a string with one character per option, addressed by its position; 0
    // leaves an option off.
    QString options(50, QLatin1Char('0'));
    options[9] = QLatin1Char('1');  // truncate to 8
    Settings::write(db(), QStringLiteral("系统设置"), options);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    // With a four-digit code a scale label has 2 + 4 + 5 + 1 = 12 characters, so one more makes
    // this an ordinary barcode.
    scan(QStringLiteral("2010019065081"));  // 13 characters: not a scale code, cut to 20100190
    ASSERT_EQ(cart().count(), 1);
    EXPECT_EQ(cart().value(0, QStringLiteral("商品编号")).toString(), QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(cell(0, "shijia"), 9);
}

TEST_F(EntryTest, QuantityModeTakesTheNextEntryAsTheQuantity) {
    QString options(50, QLatin1Char('0'));
    // Switches on the mode in which entries alternate between a product and its quantity.
    options[4] = QLatin1Char('1');
    Settings::write(db(), QStringLiteral("系统设置"), options);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    scan(QStringLiteral("6901001"));
    // The field proposes 1 after a product; the next entry then replaces the line's quantity
    // instead of being looked up as a barcode.
    EXPECT_EQ(CheckoutForm().RzButtonEdit2->text(), QStringLiteral("1"));
    scan(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(cell(0, "shuliang"), 3);
    scan(QStringLiteral("6901002"));
    scan(QStringLiteral("abc"));
    EXPECT_TRUE(msg->saw(QStringLiteral("第二次输入的数量必须为数字。")));
    // The refused entry leaves the quantity at the 1 the line was added with.
    EXPECT_DOUBLE_EQ(cell(1, "shuliang"), 1);
}

TEST_F(EntryTest, PickerFindsByAnyColumnAndTakesTypedTextLiterally) {
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    const struct {
        const char* text;
        int rows;
    } cases[] = {{"梨", 3}, {"6901003", 2}, {"50%", 1}, {"5_%", 0}, {"", 5}};
    for (const auto& c : cases) {
        picker.FlatComboBox4->setEditText(QString::fromUtf8(c.text));
        picker.FlatButton7Click();
        EXPECT_EQ(picker.resultCount(), c.rows) << c.text;
    }
    // Stock 0 is hidden with the option; two batches stay apart.
    CheckoutForm().state().OptHideZeroStock = true;
    picker.FlatComboBox4->setEditText(QStringLiteral("6901003"));
    picker.FlatButton7Click();
    // Of the two yellow rows only batch B2 has stock and remains.
    EXPECT_EQ(picker.resultCount(), 1);
}

TEST_F(EntryTest, AddTwoLeavesTwoLinesAndPriceTypesFollowTheEntryMode) {
    QString options(50, QLatin1Char('0'));
    options[29] = QLatin1Char('1');  // price tiers at the cash desk
    Settings::write(db(), QStringLiteral("系统设置"), options);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    picker.FlatComboBox4->setEditText(QStringLiteral("苹果"));
    picker.FlatButton7Click();
    // One click leaves two separate lines, whereas a second scan of the same product would raise
    // the quantity of the first.
    picker.FlatButton1Click();
    ASSERT_EQ(cart().count(), 2);
    EXPECT_DOUBLE_EQ(cell(1, "shuliang"), 1);
    CheckoutForm().RadioButton2Click();
    scan(QStringLiteral("6901002"));
    EXPECT_DOUBLE_EQ(cell(2, "shijia"), 4);  // wholesale
    // Switches to the member price and applies it to lines already in the cart: 9 becomes 8.1.
    CheckoutForm().N10Click();
    EXPECT_DOUBLE_EQ(cell(0, "shijia"), 8.1);
    EXPECT_TRUE(CheckoutForm().RadioButton3->isChecked());
}

TEST_F(EntryTest, ChangingTheWarehouseWithLinesEmptiesTheSale) {
    db().exec("insert into 仓库表(仓库) values('分店')");
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    scan(QStringLiteral("6901001"));
    // Calls the handler for leaving the warehouse box. Leaving it is not enough to empty the cart;
    // its text must have changed.
    CheckoutForm().FlatComboBox2Exit();  // unchanged: the cart stays
    EXPECT_EQ(cart().count(), 1);
    CheckoutForm().FlatComboBox2->setEditText(QStringLiteral("分店"));
    CheckoutForm().FlatComboBox2Exit();
    EXPECT_EQ(cart().count(), 0);
    EXPECT_TRUE(msg->saw(QStringLiteral("仓库被改变，请重新添加商品，建议先选择发货仓库。")));
}

// The value of a scale code sits after the product code, wherever its length puts it.
TEST_F(EntryTest, ScaleValuesFollowTheProductCodeOfAnyLength) {
    product("307", "散装大米", 4.5, 3.2);
    variant("307", "", "", "6900307", "", 50);
    product("58213", "散装小米", 6.5, 4.1);
    variant("58213", "", "", "6958213", "", 50);
    // The label is 2 + code length + 5 + 1 characters long: 11 for code 307 and 13 for 58213. From
    // 20307012345 the digits 01234 give 12.34 or 1.234; from 2058213076501 the digits 07650 give
    // 76.5 or 7.65.
    const struct {
        const char* digits;
        const char* mode;
        const char* barcode;
        const char* code;
        const char* field;
        double value;
    } cases[] = {
        {"3", "金额", "20307012345", "307", "shijia", 12.34},
        {"3", "重量", "20307012345", "307", "shuliang", 1.234},
        {"5", "金额", "2058213076501", "58213", "shijia", 76.5},
        {"5", "重量", "2058213076501", "58213", "shuliang", 7.65},
    };
    for (const auto& c : cases) {
        Settings::write(db(), QStringLiteral("商品编号位数"), QString::fromUtf8(c.digits));
        Settings::write(db(), QStringLiteral("条码称计量方式"), QString::fromUtf8(c.mode));
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        scan(QString::fromUtf8(c.barcode));
        ASSERT_EQ(cart().count(), 1) << c.barcode << c.mode;
        EXPECT_EQ(cart().value(0, QStringLiteral("商品编号")).toString(), QString::fromUtf8(c.code)) << c.barcode;
        EXPECT_DOUBLE_EQ(cell(0, c.field), c.value) << c.barcode << c.mode;
        CheckoutForm().state().Tag = 1;
        CheckoutForm().close();
        destroyWindows();
    }
}

// A misread scale label never sells the item at a price of 0.
TEST_F(EntryTest, AScaleValueThatIsNoNumberAddsNothing) {
    product("307", "散装大米", 4.5, 3.2);
    variant("307", "", "", "6900307", "", 50);
    Settings::write(db(), QStringLiteral("商品编号位数"), QStringLiteral("3"));
    // The value parts are "0A234", "01 34" and "012.4". The last would pass as a decimal number,
    // so the check has to insist on five digits.
    for (const char* barcode : {"203070A2349", "2030701 349", "20307012.49"}) {
        ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
        msg->clear();
        scan(QString::fromUtf8(barcode));
        EXPECT_EQ(cart().count(), 0) << barcode;
        EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("条码称的数值"))) << barcode;
        // The label must not fall through to a product search either, which would offer the item
        // at its ordinary price.
        EXPECT_FALSE(Cash::PickerForm().isVisible()) << barcode;
        EXPECT_TRUE(CheckoutForm().RzButtonEdit2->text().isEmpty()) << barcode;
        // The same label read right sells at its amount.
        scan(QStringLiteral("20307012499"));
        ASSERT_EQ(cart().count(), 1) << barcode;
        EXPECT_DOUBLE_EQ(cell(0, "shijia"), 12.49) << barcode;
        CheckoutForm().state().Tag = 1;
        CheckoutForm().close();
        destroyWindows();
    }
}

// The picker shows every cashier the columns of its grid and no cost price; the stock also in boxes.
TEST_F(EntryTest, ThePickerShowsItsOwnColumnsAndNeverTheCostPrice) {
    db().exec("update 商品表 set 单位系数=12, 辅助单位='箱' where 商品编号='1001'");
    // A stock of 25 with 12 to the box shows as two boxes and one piece.
    db().exec("update 颜色尺码表 set 期初数量=25 where 条码='6901001'");
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    picker.FormShow();
    picker.show();
    // Sorts by visual index, so the names come in the order seen on screen, which may differ from
    // the order of the columns in the grid.
    const auto shown = [&picker] {
        QList<std::pair<int, QString>> columns;
        for (int c = 0; c < picker.DBGrideh1->columnCount(); ++c)
            if (picker.DBGrideh1->isColumnVisible(c))
                columns << std::pair{picker.DBGrideh1->visualIndex(c), picker.DBGrideh1->fieldName(c)};
        std::sort(columns.begin(), columns.end());
        QStringList names;
        for (const auto& c : columns) names << c.second;
        return names;
    };
    const QStringList expected{"仓库", "商品编号", "品名", "规格", "条码", "单位", "颜色",
                               "尺码", "单价", "库存数", "品牌", "备注", "辅助数量"};
    // Repeats the check after several searches, because a new result must not bring hidden columns
    // back.
    for (const char* search : {"6901001", "", "梨"}) {
        picker.FlatComboBox4->setEditText(QString::fromUtf8(search));
        picker.FlatButton7Click();
        EXPECT_EQ(shown(), expected) << search;
    }
    picker.FlatComboBox4->setEditText(QString());
    picker.FlatButton7Click();
    const int boxes = picker.DBGrideh1->columnIndex(QStringLiteral("辅助数量"));
    const int code = picker.DBGrideh1->columnIndex(QStringLiteral("商品编号"));
    // Rows of the same code overwrite one another, which is harmless here: 1001 and 2001, the two
    // looked up, have one row each.
    QMap<QString, QString> byCode;
    for (int row = 0; row < picker.DBGrideh1->rowCount(); ++row)
        byCode.insert(picker.DBGrideh1->text(row, code), picker.DBGrideh1->text(row, boxes));
    EXPECT_EQ(byCode.value(QStringLiteral("1001")), QStringLiteral("2箱1个"));
    EXPECT_EQ(byCode.value(QStringLiteral("2001")), QStringLiteral("个"));
    // Shown again after its layout was restored: still no cost price.
    picker.close();
    picker.FormShow();
    picker.show();
    EXPECT_FALSE(shown().contains(QStringLiteral("进价")));
    EXPECT_FALSE(picker.grab().isNull());
}
