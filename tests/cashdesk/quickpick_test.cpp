/*
 * Drives the tabbed product lists beside the cash desk's cart through the real form: what they
 * hold, when they are filled, and what a double click on an entry does. Tests write options and
 * most products to the database first and log in afterwards, because the lists are checked as the
 * login left them. The helpers then find a page by caption and an entry by product code, and hand
 * the list to the form's double-click handler. Results are read back from the cart table and the
 * variant picker.
 */
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "cash_fixture.h"
#include "cashdesk/cart.h"
#include "cashdesk/quickpick.h"
#include "cashdesk/selectpro.h"
#include "platform/ui/grid.h"
#include "shop.h"

using Cash::CheckoutForm;

namespace {

class QuickPickTest : public CashTest {
protected:
    // Positions count from 1, so options({45}) sets index 44 of a 50-character string; a position
    // must lie between 1 and 50. Each call writes the whole string, which turns off whatever an
    // earlier call had turned on.
    void options(std::initializer_list<int> on) {
        QString o(50, QLatin1Char('0'));
        for (int p : on) o[p - 1] = QLatin1Char('1');
        Settings::write(db(), QStringLiteral("系统设置"), o);
    }
    QTabWidget& pages() { return *CheckoutForm().RzPageControl1; }
    QStringList pageCaptions() {
        QStringList out;
        for (int i = 0; i < pages().count(); ++i) out << pages().tabText(i);
        return out;
    }
    // Null when no caption matches or when the page widget is not itself a tree. For the first
    // page use RzListView1 instead: page 0 is TabSheet1, which only contains the list. doubleClick
    // uses the result at once, so the caption passed there must exist.
    QTreeWidget* pageList(const QString& caption) {
        for (int i = 0; i < pages().count(); ++i)
            if (pages().tabText(i) == caption) return qobject_cast<QTreeWidget*>(pages().widget(i));
        return nullptr;
    }
    // Column 0 shows the name and column 1 the code; the whole code has to match.
    QTreeWidgetItem* itemOf(QTreeWidget* list, const QString& code) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == code) return list->topLevelItem(i);
        return nullptr;
    }
    // Makes the entry current first, since the handler receives only the list and has to find the
    // entry through it. The ASSERT leaves this helper alone, so a test that names a wrong code
    // still runs on to its next line.
    void doubleClick(QTreeWidget* list, const QString& code) {
        QTreeWidgetItem* item = itemOf(list, code);
        ASSERT_TRUE(item) << code.toStdString();
        list->setCurrentItem(item);
        CheckoutForm().RzListView1DblClick(list);
    }
    CartTable& cart() { return *CheckoutForm().MemTableEh1; }
};

}  // namespace

// Products go in backwards, from P1200 down to P0001, so a list in insertion order would begin
// with P1200. The four-digit padding makes text order equal number order: 999 rows by code end at
// P0999, and P1000 to P1200 are left out.
TEST_F(QuickPickTest, TheWholeCatalogueShowsAtMost999ProductsByCode) {
    {
        // One transaction around all 1200 products spares a commit for each.
        Db::Transaction t(db());
        for (int i = 1; i <= 1200; ++i)
            Shop::product(db(), QStringLiteral("P%1").arg(1201 - i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("商品%1").arg(1201 - i));
        t.commit();
    }
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    QTreeWidget* all = CheckoutForm().RzListView1;
    EXPECT_EQ(pages().tabText(0), QStringLiteral("全部"));
    EXPECT_EQ(pages().widget(0), CheckoutForm().TabSheet1);
    // Fatal, because the lines below read row 998 without a null check.
    ASSERT_EQ(all->topLevelItemCount(), 999);
    EXPECT_EQ(all->topLevelItem(0)->text(0), QStringLiteral("商品1"));
    EXPECT_EQ(all->topLevelItem(0)->text(1), QStringLiteral("P0001"));
    EXPECT_EQ(all->topLevelItem(998)->text(1), QStringLiteral("P0999"));
    // The entry-mode buttons sit on the first page with the list.
    EXPECT_TRUE(CheckoutForm().TabSheet1->isAncestorOf(CheckoutForm().RadioButton1));
    EXPECT_TRUE(CheckoutForm().TabSheet1->isAncestorOf(all));
}

TEST_F(QuickPickTest, EachShowingRebuildsOnePagePerTopCategory) {
    Shop::category(db(), QStringLiteral("饮料"));
    Shop::category(db(), QStringLiteral("果汁"), {}, QStringLiteral("饮料"));  // not a top category
    Shop::category(db(), QStringLiteral("日用"));                              // no products
    Shop::product(db(), "A1", QStringLiteral("可乐"), QStringLiteral("饮料"));
    Shop::product(db(), "A2", QStringLiteral("雪碧"), QStringLiteral("饮料"));
    Shop::product(db(), "B1", QStringLiteral("橙汁"), QStringLiteral("果汁"));
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    // The order of the category pages is taken from topCategories, so this test fixes which pages
    // exist and that 全部 leads, not how 饮料 and 日用 are sorted. The size check below proves that 果汁,
    // which has a parent, gets no page.
    const QStringList expected = QStringList{QStringLiteral("全部")} + QuickPick::topCategories(db());
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(pageCaptions(), expected);

    Shop::product(db(), "A3", QStringLiteral("矿泉水"), QStringLiteral("饮料"));  // appears at the next showing
    Cash::Tform1& f = CheckoutForm();
    // The pages are visible after login, so the first Alt+A hides them and the second shows them.
    // The next pair repeats this: pages added without removing the old ones would appear twice in
    // the captions.
    f.runKey(QStringLiteral("Alt+A"));
    EXPECT_TRUE(pages().isHidden());
    f.runKey(QStringLiteral("Alt+A"));
    EXPECT_FALSE(pages().isHidden());
    f.runKey(QStringLiteral("Alt+A"));
    f.runKey(QStringLiteral("Alt+A"));
    EXPECT_EQ(pageCaptions(), expected);

    // Looked up only after the last showing, because a rebuild may replace the list widgets.
    QTreeWidget* drinks = pageList(QStringLiteral("饮料"));
    ASSERT_TRUE(drinks);
    // A1, A2 and the late A3. B1 belongs to the subcategory 果汁 and is not counted under its
    // parent, though it is among the four on the full list below.
    ASSERT_EQ(drinks->topLevelItemCount(), 3);
    EXPECT_EQ(drinks->topLevelItem(2)->text(0), QStringLiteral("矿泉水"));
    EXPECT_EQ(drinks->topLevelItem(2)->text(1), QStringLiteral("A3"));
    ASSERT_TRUE(pageList(QStringLiteral("日用")));
    // A top category without products keeps its page, with an empty list.
    EXPECT_EQ(pageList(QStringLiteral("日用"))->topLevelItemCount(), 0);
    EXPECT_EQ(f.RzListView1->topLevelItemCount(), 4);
    f.show();
    pages().setCurrentIndex(1);
    // Paints the form with a category page in front; nothing is compared, the drawing just has to
    // run through.
    f.grab();
}

TEST_F(QuickPickTest, AHiddenProductPageIsLoadedWhenAltAShowsIt) {
    options({45});
    Shop::product(db(), "A1", QStringLiteral("可乐"));
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    EXPECT_TRUE(pages().isHidden());
    // Zero rows although A1 exists: a page hidden by the option is not filled at login, and the
    // first Alt+A both shows and loads it.
    EXPECT_EQ(CheckoutForm().RzListView1->topLevelItemCount(), 0);
    CheckoutForm().runKey(QStringLiteral("Alt+A"));
    EXPECT_FALSE(pages().isHidden());
    EXPECT_EQ(CheckoutForm().RzListView1->topLevelItemCount(), 1);
}

// A1 has one variant, so nothing needs choosing and it goes straight into the cart. C1 has a red
// and a white one, so the picker must ask first.
TEST_F(QuickPickTest, DoubleClickAddsAProductOfOneVariantAndOpensThePickerForSeveral) {
    Shop::category(db(), QStringLiteral("饮料"));
    Shop::product(db(), "A1", QStringLiteral("可乐"), QStringLiteral("饮料"), 2, 3);
    Shop::variant(db(), "A1", {}, {}, {}, QStringLiteral("总店"), 10);
    Shop::product(db(), "C1", QStringLiteral("衬衫"), QStringLiteral("饮料"), 20, 50);
    Shop::variant(db(), "C1", QStringLiteral("红"), QStringLiteral("L"), QStringLiteral("C1R"), QStringLiteral("总店"), 2);
    Shop::variant(db(), "C1", QStringLiteral("白"), QStringLiteral("L"), QStringLiteral("C1W"), QStringLiteral("总店"), 2);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& f = CheckoutForm();

    doubleClick(f.RzListView1, "A1");
    ASSERT_EQ(cart().count(), 1);
    EXPECT_EQ(cart().value(0, QStringLiteral("商品编号")).toString(), QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(cart().value(0, QStringLiteral("shijia")).toDouble(), 3);
    doubleClick(pageList(QStringLiteral("饮料")), "A1");  // a category page's list does the same
    // The second double click raises the quantity of the existing line from 1 to 2 instead of
    // adding a line.
    ASSERT_EQ(cart().count(), 1);
    EXPECT_DOUBLE_EQ(cart().value(0, QStringLiteral("shuliang")).toDouble(), 2);
    EXPECT_FALSE(Cash::PickerForm().isVisible());

    doubleClick(f.RzListView1, "C1");
    Cash::TSales_SelectPro& picker = Cash::PickerForm();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.resultCount(), 2);
    // Opening the picker leaves the cart alone; C1 enters it only when a row is confirmed below.
    EXPECT_EQ(cart().count(), 1);
    EXPECT_TRUE(picker.RzEdit1->text().isEmpty());
    EXPECT_TRUE(picker.RzEdit2->text().isEmpty());
    // The pick must leave nothing behind in the form: a leftover tag, code or tooltip could be
    // taken for part of the next entry.
    EXPECT_EQ(f.QuickPickTag, 0);
    EXPECT_TRUE(f.RzButtonEdit2->text().isEmpty());
    EXPECT_TRUE(f.RzButtonEdit2->toolTip().isEmpty());
    picker.DBGrideh1->setCurrentRow(1);
    picker.SpeedButton1Click();
    EXPECT_EQ(cart().count(), 2);
    EXPECT_EQ(cart().value(1, QStringLiteral("商品编号")).toString(), QStringLiteral("C1"));
}

TEST_F(QuickPickTest, ListEntriesAreProductCodesNotScannedBarcodes) {
    // Quantity mode waiting after a scan, codes cut to 8, a code that looks like a scale barcode:
    // none of it applies to a product picked from a list.
    options({5, 10});
    // Both product codes below have 11 characters, so cutting them to 8 would change them and the
    // lookup would miss.
    Settings::write(db(), QStringLiteral("商品编号位数"), QStringLiteral("3"));
    Shop::product(db(), "2012345678X", QStringLiteral("长编号商品"), QStringLiteral("饮料"), 2, 4);
    Shop::variant(db(), "2012345678X", {}, {}, QStringLiteral("690"), QStringLiteral("总店"), 5);
    Shop::product(db(), "20112345678", QStringLiteral("像秤码的商品"), QStringLiteral("饮料"), 2, 6);
    Shop::variant(db(), "20112345678", {}, {}, QStringLiteral("691"), QStringLiteral("总店"), 5);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    Cash::Tform1& f = CheckoutForm();
    f.RzButtonEdit2->setText(QStringLiteral("690"));
    f.SpeedButton2Click();
    ASSERT_EQ(f.BarcodeTag, 1);  // the scan waits for its quantity
    doubleClick(f.RzListView1, "20112345678");
    ASSERT_EQ(cart().count(), 2);
    EXPECT_EQ(cart().value(1, QStringLiteral("商品编号")).toString(), QStringLiteral("20112345678"));
    EXPECT_DOUBLE_EQ(cart().value(1, QStringLiteral("shijia")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(cart().value(0, QStringLiteral("shuliang")).toDouble(), 1);
    doubleClick(f.RzListView1, "2012345678X");
    EXPECT_DOUBLE_EQ(cart().value(0, QStringLiteral("shuliang")).toDouble(), 2);
    EXPECT_TRUE(f.ScaleMarker.isEmpty());
}

// Calls the handler directly, as the doubleClick helper would set a current item. A1 has a single
// variant, so a row picked by mistake would show up in the cart at once.
TEST_F(QuickPickTest, DoubleClickWithoutASelectedItemDoesNothing) {
    Shop::product(db(), "A1", QStringLiteral("可乐"));
    Shop::variant(db(), "A1", {}, {}, {}, QStringLiteral("总店"), 1);
    ASSERT_TRUE(login(QStringLiteral("小王"), QStringLiteral("123")));
    CheckoutForm().RzListView1DblClick(CheckoutForm().RzListView1);
    EXPECT_EQ(cart().count(), 0);
    EXPECT_FALSE(Cash::PickerForm().isVisible());
}
