// The stock window on more rows than its first page: the first rows show at once, the rest follow
// while the window stays in use, and once all are in the rows, their sort and the footers are
// those of a read in one go.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTreeWidget>

#include "backoffice/catalogue/kucunform.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/windowregistry.h"
#include "common/stock.h"
#include "platform/ui/grid.h"
#include "shop.h"
#include "tests/backoffice/core/backoffice_fixture.h"

namespace {

class KuCunPagesTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        const Db& d = db();
        Shop::warehouse(d, "总店", "A");
        Shop::warehouse(d, "分店", "B");
        Shop::category(d, "饮料", "01", "");
        Shop::category(d, "日用", "02", "");
        Shop::stockProduct(d, "P1", "可乐", 2, 3, "饮料");
        Shop::stockProduct(d, "P2", "毛巾", 4, 6, "日用");
        Shop::stockProduct(d, "P3", "牙刷", 1, 2, "日用");
        Shop::stockProduct(d, "P4", "雪碧", 2, 3, "饮料");
        Shop::stockProduct(d, "P5", "纸巾", 1, 2, "日用");
        Shop::opening(d, "P1", 10, "总店");
        Shop::opening(d, "P1", 3, "分店");
        Shop::sale(d, "P1", 9, "总店");
        Shop::opening(d, "P2", 8, "总店", 4, {"", "", "800", ""});
        Shop::opening(d, "P3", 5, "总店");
        Shop::opening(d, "P3", 6, "分店");
        Shop::opening(d, "P4", 7, "分店");
        Shop::opening(d, "P5", 2, "总店");
        Shop::sale(d, "P5", 2, "总店", 3, "2026-03-02", -1, {}, "XS002");  // 0: not shown (小于1不显示)
        Stock::foldPending(d);
        Shop::sale(d, "P4", 2, "分店", 3, "2026-03-03", -1, {}, "XS003");  // left pending
        addUser("小王", "abc", QString(100, QLatin1Char('1')), "总店");
        EXPECT_TRUE(loginAs("小王", "abc"));
        MainState& s = Form1().state();
        LoadWarehouseCombo(db(), s);
        LoadCategoryTree(db(), s);
    }
    void TearDown() override {
        TKuCunForm::setPageRows(500, 50000);
        BackofficeTest::TearDown();
    }
    TKuCunForm& open() {
        EXPECT_TRUE(WindowRegistry::open("TKuCunForm"));
        TKuCunForm& w = KuCunForm();
        w.grab();
        return w;
    }
    // Lets the window read on, as the event loop does while the user looks at the first rows.
    static void settle(TKuCunForm& w) {
        QElapsedTimer t;
        t.start();
        while (w.loading() && t.elapsed() < 10000) QCoreApplication::processEvents();
    }
    // 仓库|商品编号|库存数 of each row, in the order shown.
    static QStringList shown(TKuCunForm& w) {
        QStringList out;
        DataGrid& g = *w.DBGridEh1;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.text(r, g.columnIndex("仓库")) + '|' + g.text(r, g.columnIndex("商品编号")) + '|' +
                       g.value(r, g.columnIndex("库存数")).toString();
        return out;
    }
    static double footer(TKuCunForm& w, const char* field) {
        return w.DBGridEh1->footerValue(w.DBGridEh1->columnIndex(QString::fromUtf8(field))).toDouble();
    }
};

TEST_F(KuCunPagesTest, FirstRowsShowAtOnceThenAllWithTheSameSortAndTotals) {
    TKuCunForm::setPageRows(2, 1);
    TKuCunForm& w = open();
    DataGrid& g = *w.DBGridEh1;
    g.sortByColumn(g.columnIndex("库存数"), Qt::DescendingOrder);
    w.ShowAllClick();
    ASSERT_TRUE(w.loading());
    EXPECT_GE(g.rowCount(), 2);
    EXPECT_LT(g.rowCount(), 6);
    EXPECT_TRUE(w.StatusPanel0->text().contains(QStringLiteral("正在读取"))) << w.StatusPanel0->text().toStdString();
    EXPECT_EQ(g.currentRow(), 0);  // the first rows can be used at once
    w.grab();

    settle(w);
    ASSERT_FALSE(w.loading());
    const QStringList all{"总店|P2|8", "分店|P3|6", "总店|P3|5", "分店|P4|5", "分店|P1|3", "总店|P1|1"};
    QStringList rows = shown(w);
    // Equal stock may come in either order; the sort itself must hold.
    ASSERT_EQ(rows.size(), 6) << rows.join(", ").toStdString();
    for (int r = 1; r < rows.size(); ++r)
        EXPECT_GE(rows[r - 1].section('|', 2).toDouble(), rows[r].section('|', 2).toDouble()) << r;
    QStringList sorted = rows, expected = all;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("记录数：6"));
    EXPECT_DOUBLE_EQ(footer(w, "库存数"), 28);
    EXPECT_DOUBLE_EQ(footer(w, "期初数量"), 39);   // 10+3+8+5+6+7 (P5 not shown)
    EXPECT_DOUBLE_EQ(footer(w, "销售数量"), 11);   // 9 of P1, 2 of P4 pending
    EXPECT_DOUBLE_EQ(footer(w, "单价小计"), 97);   // 1*3 + 3*3 + 8*6 + 5*2 + 6*2 + 5*3
    w.grab();

    // Read in one go: the same rows in the same order, the same footers.
    TKuCunForm::setPageRows(1000000, 1000000);
    w.RefreshClick();
    EXPECT_FALSE(w.loading());
    QStringList whole = shown(w);
    EXPECT_EQ(whole.size(), 6);
    for (int r = 1; r < whole.size(); ++r)
        EXPECT_GE(whole[r - 1].section('|', 2).toDouble(), whole[r].section('|', 2).toDouble()) << r;
    whole.sort();
    EXPECT_EQ(whole, sorted);
    EXPECT_DOUBLE_EQ(footer(w, "库存数"), 28);
}

TEST_F(KuCunPagesTest, FiltersHoldInEveryPieceAndANewQueryDropsTheOldRead) {
    TKuCunForm::setPageRows(1, 1);
    TKuCunForm& w = open();
    w.ShowAllClick();
    ASSERT_TRUE(w.loading());
    // Before the first read is done, the user picks a category: only its rows, only once.
    const QList<QTreeWidgetItem*> found = w.TreeView1->findItems("日用", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    w.TreeView1Click(found[0]);
    settle(w);
    QStringList rows = shown(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"分店|P3|6", "总店|P2|8", "总店|P3|5"}));
    EXPECT_DOUBLE_EQ(footer(w, "库存数"), 19);

    // Per product, one warehouse: P1 with its two warehouses' rows never split or doubled.
    w.CangkuBox->setEditText("分店");
    w.LeibieBox->setEditText(QString());
    w.ChongdieCheck->click();
    settle(w);
    rows = shown(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"分店|P1|3", "分店|P3|6", "分店|P4|5"}));
    EXPECT_DOUBLE_EQ(footer(w, "库存数"), 14);
}

TEST_F(KuCunPagesTest, ClosingTheWindowStopsTheRead) {
    TKuCunForm::setPageRows(1, 1);
    TKuCunForm& w = open();
    w.ShowAllClick();
    ASSERT_TRUE(w.loading());
    const int before = w.DBGridEh1->rowCount();
    w.close();
    EXPECT_FALSE(w.loading());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(w.DBGridEh1->rowCount(), before);
    // The stock can be saved while the window was reading and after.
    Shop::sale(db(), "P3", 1, "总店", 2, "2026-03-04", -1, {}, "XS004");
    EXPECT_DOUBLE_EQ(Stock::loadkucun_number(db(), "P3"), 10);
}

}  // namespace
