/*
 * Checks the reminder queries and the window that shows them. The functions in Reminders turn
 * stock, sales, payments and dates into tables of rows, and the date-based ones take the current
 * day as an argument, so the tests can fix it. The window runs the queries when it opens, puts the
 * counts into its entry captions and shows the rows of the selected entry in the grid. Data
 * therefore has to be in the tables before open() or before an entry is clicked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "backoffice/core/mainform.h"
#include "backoffice/core/reminders.h"
#include "backoffice/core/summarypanel.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/core/windows.h"
#include "backoffice_fixture.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"

using Shop::Doc;
using Shop::Line;

namespace {
// Flattens each row into one text with '|' between the cells, so a whole table compares in one
// line. A null cell becomes "null" and stays distinct from an empty text.
QStringList rowsOf(const Reminders::Table& t) {
    QStringList out;
    for (const QVariantList& r : t.rows) {
        QStringList cells;
        for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
}  // namespace

class RemindersTest : public BackofficeTest {
protected:
    void TearDown() override {
        BackofficeTest::TearDown();
    }
};

TEST_F(RemindersTest, StockIsSummedOverVariantsPerWarehouse) {
    // The floor is 6 and the ceiling 100. 总仓 holds 2 + 3 = 5 over the two colours, which is below
    // 6; 门店 holds 7 and is not low. Adding the warehouses together would give 12 and hide the
    // shortage.
    Shop::limitedProduct(db(), "A", "甲", 6, 100);
    Shop::opening(db(), "A", "总仓", 2, "红");
    Shop::opening(db(), "A", "总仓", 3, "蓝");
    Shop::opening(db(), "A", "门店", 7, "红");
    Shop::limitedProduct(db(), "B", "乙", QVariant(), 4);  // no floor: never low
    Shop::opening(db(), "B", "总仓", 0);
    // Empty limits: neither. An old file holds them as empty texts; the server as no value.
    const QVariant empty = db().isServer() ? QVariant() : QVariant(QString());
    Shop::limitedProduct(db(), "C", "丙", empty, empty);
    Shop::opening(db(), "C", "总仓", 500);
    // The ceiling is 4 and the stock 5, so this is the one product over its limit.
    Shop::limitedProduct(db(), "D", "丁", 1, 4);
    Shop::opening(db(), "D", "门店", 5);
    // The last three cells are stock, ceiling and floor, in that order.
    EXPECT_EQ(rowsOf(Reminders::stockAlarms(db(), false)), QStringList{"总仓|A|甲|规格|个|5|100|6"});
    EXPECT_EQ(rowsOf(Reminders::stockAlarms(db(), true)), QStringList{"门店|D|丁|规格|个|5|4|1"});
    EXPECT_EQ(Reminders::lowStockCount(db()), 1);
}

TEST_F(RemindersTest, DebtorsOweTheirDocumentsLessDiscountPaymentsAndOpeningBalance) {
    const struct {
        const char* what;
        double opening;
        double paid;
        QStringList rows;
    } cases[] = {
        {"owes 40", 0, 50, {"张客户|K01|-40"}},
        {"opening balance settles it", 40, 50, {}},
        {"paid more than owed", 0, 100, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from empty tables, otherwise the documents and payments of the case
        // before would add to its balance.
        db().exec("delete from 客户表");
        db().exec("delete from 客户余额明细账");
        db().exec("delete from 销售记录表");
        db().exec("delete from 销售记录明细表");
        Shop::partner(db(), "K01", "张客户", "客户", c.opening);
        // 100 in two lines with a discount of 10 for the document.
        Shop::saleDoc(db(), Doc{"XS1", "2026-03-01", "总仓", "K01", "张客户", 10, true, {Line{"A", 2, 30}, Line{"B", 4, 10}}});
        // Its flag is false where XS1 has true, and its 9 x 30 = 270 must not enter the balance.
        Shop::saleDoc(db(), Doc{"XS2", "2026-03-02", "总仓", "K01", "张客户", 0, false, {Line{"A", 9, 30}}});
        if (c.paid) Shop::customerPayment(db(), "K01", "张客户", c.paid);
        // The balance is opening plus paid less documents, and only a negative one is listed. XS1
        // comes to 2 x 30 + 4 x 10 - 10 = 90, so the cases give 0 + 50 - 90 = -40, 40 + 50 - 90 =
        // 0 and 0 + 100 - 90 = 10.
        EXPECT_EQ(rowsOf(Reminders::debtors(db())), c.rows) << c.what;
    }
    // A document without a discount amount still counts; suppliers' opening balances do not.
    db().exec("update 销售记录表 set 优惠金额=null where 单号='XS1'");
    // With the discount null the document counts in full: 95 - 100 = -5. A null carried through
    // the sum would lose the customer from the list.
    db().exec("update 客户余额明细账 set 付款金额=95");
    Shop::partner(db(), "G01", "供应商甲", "供应商", -500);
    EXPECT_EQ(rowsOf(Reminders::debtors(db())), QStringList{"张客户|K01|-5"});
}

// The year of birth plays no part; the count runs to the next time the day and month come round. A
// day just past, such as 15 March seen from 16 March, is therefore 364 days away, and an invalid
// date gives -1.
TEST_F(RemindersTest, DaysToTheNextBirthday) {
    const struct {
        QDate today, date;
        int days;
    } cases[] = {
        {QDate(2026, 3, 16), QDate(1990, 3, 16), 0},
        {QDate(2026, 3, 16), QDate(1990, 3, 21), 5},
        {QDate(2026, 3, 16), QDate(1990, 3, 15), 364},
        {QDate(2026, 12, 29), QDate(1990, 1, 2), 4},     // across New Year
        {QDate(2026, 12, 31), QDate(1990, 12, 31), 0},
        {QDate(2027, 2, 25), QDate(2000, 2, 29), 3},     // on 28 February in a common year
        {QDate(2028, 2, 25), QDate(2000, 2, 29), 4},     // on the day itself in a leap year
        {QDate(2027, 3, 1), QDate(2000, 2, 29), 365},
        {QDate(2026, 3, 16), QDate(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reminders::daysUntil(c.today, c.date), c.days) << c.today.toString().toStdString() << " "
                                                                  << c.date.toString().toStdString();
    // Stored dates are text: a time part after the date and months or days of one digit are
    // accepted, while words and impossible dates give an invalid QDate.
    EXPECT_EQ(Reminders::storedDate("1990-03-21 00:00:00"), QDate(1990, 3, 21));
    EXPECT_EQ(Reminders::storedDate("1990-3-1"), QDate(1990, 3, 1));
    EXPECT_FALSE(Reminders::storedDate("昨天").isValid());
    EXPECT_FALSE(Reminders::storedDate("1990-02-30").isValid());
}

TEST_F(RemindersTest, BirthdaysOneToFiveDaysAheadNearestFirst) {
    const QDate today(2026, 12, 29);
    // K1 has its birthday today (0 days) and K4 is 6 days off, so both fall outside the range,
    // while K2 at 5 days is still inside. K6 holds a date that does not exist.
    for (auto [code, birthday] : {std::pair{"K1", "1980-12-29"}, {"K2", "1980-01-03"}, {"K3", "1985-12-30 00:00:00"},
                                  {"K4", "1980-01-04"}, {"K5", "2010-12-31"}, {"K6", "1990-02-30"}})
        Shop::partner(db(), code, QString("客户") + code, "会员", 0, QString::fromLatin1(birthday));
    // No birthday at all: the customer must be left out.
    Shop::partner(db(), "K7", "客户K7", "会员");
    EXPECT_EQ(rowsOf(Reminders::customerBirthdays(db(), today)),
              (QStringList{"K3|客户K3|1985-12-30 00:00:00|1", "K2|客户K2|1980-01-03|5"}));
    db().exec("insert into 员工资料表(姓名,工号,部门,职位,出生日期) values('乙','002','总店','店员','1992-02-29')");
    EXPECT_EQ(rowsOf(Reminders::staffBirthdays(db(), QDate(2027, 2, 26))), QStringList{"002|乙|总店|店员|1992-02-29|2"});
    // In 2027 the birthday of 29 February falls on the 28th, so on that day it is 0 days away and
    // no longer announced ahead.
    EXPECT_TRUE(Reminders::staffBirthdays(db(), QDate(2027, 2, 28)).rows.isEmpty());
}

TEST_F(RemindersTest, AfterSalesWithinTheirNotice) {
    db().exec("insert into 售后记录表(客户编号,客户名称,服务日期,服务内容,提前提醒) values"
              "('K1','甲','2025-03-18','保养',3),('K2','乙','2025-03-19','换油',3),('K3','丙','2025-03-17','检查',0)");
    // The service date comes round yearly like a birthday, and the days left must be fewer than
    // the notice. K1 has 2 days left with a notice of 3 and is listed; K2 has exactly 3 left and
    // is not, nor is K3 with 1 day left and a notice of 0.
    EXPECT_EQ(rowsOf(Reminders::afterSales(db(), QDate(2026, 3, 16))), QStringList{"K1|甲|2025-03-18|保养|3|2"});
}

TEST_F(RemindersTest, WindowCountsEveryKindAndShowsLowStock) {
    Shop::limitedProduct(db(), "A", "甲", 6, 100);
    Shop::opening(db(), "A", "总仓", 2);
    // One customer feeds two entries: the opening balance of -30 makes a debtor without any sale,
    // and 18 March is the birthday counted below.
    Shop::partner(db(), "K01", "张客户", "客户", -30, "1980-03-18");
    TTiXingorm& w = TiXingorm();
    w.open();
    // Rendering the window makes Qt lay it out and paint it; the picture itself is not used.
    w.grab();
    QStringList captions;
    for (int i = 0; i < w.ListView1->count(); ++i) captions << w.ListView1->item(i)->text();
    // A kind that finds nothing keeps its bare caption, without a [0].
    EXPECT_EQ(captions, (QStringList{"库存不足商品[1]", "库存过多商品", "欠款客户提醒[1]", "最近生日员工", "最近生日客户[1]",
                                     "售后服务提醒"}));
    EXPECT_TRUE(w.isMarked(w.entry("库存不足商品")));
    EXPECT_FALSE(w.isMarked(w.entry("库存过多商品")));
    EXPECT_EQ(w.ListView1->currentRow(), 0);
    // The first entry is selected on opening, so the grid's data already holds the low stock row.
    EXPECT_EQ(w.ADOQuery1->count(), 1);
    EXPECT_EQ(w.ADOQuery1->value(0, "商品编号").toString(), "A");
    EXPECT_EQ(w.DBGridEh1->columnWidth(0), 55);
    EXPECT_TRUE(w.FlatButton2->isEnabled());

    // The after-sales entry is added once; a reload that finds nothing clears the old count.
    w.close();
    // The only customer goes, so the debtor entry has to lose both its count and its mark on the
    // next open().
    db().exec("delete from 客户表");
    w.open();
    EXPECT_EQ(w.ListView1->count(), 6);
    EXPECT_EQ(w.entry("欠款客户提醒")->text(), "欠款客户提醒");
    EXPECT_FALSE(w.isMarked(w.entry("欠款客户提醒")));

    // Clicking an entry reloads that kind into the grid.
    w.ListView1->setCurrentItem(w.entry("库存不足商品"));
    // The stock of 2 is no longer below the floor of 1, so the click must find no rows and take
    // the [1] off the caption.
    db().exec("update 商品表 set 库存下限=1");
    w.ListView1Click();
    EXPECT_EQ(w.entry("库存不足商品")->text(), "库存不足商品");
    EXPECT_EQ(w.ADOQuery1->count(), 0);
}

TEST_F(RemindersTest, CheckBoxStoresTheStartOption) {
    TTiXingorm& w = TiXingorm();
    w.open();
    EXPECT_FALSE(w.RzCheckBox1->isChecked());
    // click() goes through the box's signals as a user would, so the option must reach both the
    // main form's state and the stored settings text.
    w.RzCheckBox1->click();
    EXPECT_TRUE(Form1().state().opt.OptShowReminders);
    const QString stored = Settings::read(db(), "系统设置");
    ASSERT_EQ(stored.size(), 51);
    // Index 35 is position 36 of the option text, the one for OptShowReminders.
    EXPECT_EQ(stored.at(35), QLatin1Char('1'));
}

TEST_F(RemindersTest, LowStockButtonOpensTheWindow) {
    // Goes in through the main form's button rather than open(), so the wiring of the button is
    // covered too.
    Form1().Panel6->SpeedButton1->click();
    EXPECT_TRUE(TiXingorm().isVisible());
    EXPECT_TRUE(WindowRegistry::has("TTiXingorm"));
}
