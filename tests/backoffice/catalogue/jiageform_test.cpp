/*
 * Exercises the product archive list: filtering, category tree, deletion, price and mnemonic
 * rebuilding, and handing a product over to other windows. Tests store products, show the list,
 * set filter boxes or the current row and call the handler, then read the listed codes or the
 * tables. Filters take effect only when the query handler runs, and the bulk commands work on the
 * rows listed at that time, so the order of these calls decides the outcome.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/catalogue/jiageform.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "backoffice/core/showsqltable.h"
#include "catalogue_fixture.h"

namespace {

// Holds shortcuts for showing the list, reading its codes, emptying its filters and reading one
// product value from the database.
class ArchiveTest : public CatalogueTest {
protected:
    // Showing the window already lists the products, so tests store their data before calling
    // this.
    TJiaGeForm& list() {
        TJiaGeForm& f = JiaGeForm();
        f.show();
        return f;
    }
    // Sorted, so that comparisons check which products are listed and not their order.
    QStringList listed() {
        QStringList codes = JiaGeForm().listedCodes();
        codes.sort();
        return codes;
    }
    // Empties the boxes only; the rows stay as they are until the next query.
    void clearFilters(TJiaGeForm& f) {
        f.FlatComboBox1->clear();
        f.CodeEdit->clear();
        f.MnemonicEdit->clear();
        f.BarcodeEdit->clear();
        for (QComboBox* b : {f.NameBox, f.SpecBox, f.RemarkBox, f.BrandBox}) b->setEditText({});
    }
    // A column name cannot be bound as an SQL parameter, so it is put into the text, while the
    // code is bound.
    double value(const QString& code, const QString& column) {
        return db().scalar(QString("select %1 from 商品表 where 商品编号=:c").arg(column), {{"c", code}}).toDouble();
    }
};

TEST_F(ArchiveTest, ShowingListsEveryProductWithTheCostHiddenWithoutPermission3) {
    Shop::product(db(), "B1");
    Shop::product(db(), "A1");
    TJiaGeForm& f = list();
    // B1 was stored first, so this unsorted comparison also shows that the list does not follow
    // the order of storing.
    EXPECT_EQ(f.listedCodes(), (QStringList{"A1", "B1"}));
    EXPECT_EQ(f.StatusCount->text(), "记录数：2");
    EXPECT_TRUE(f.DBGrideh1->isColumnVisible(f.DBGrideh1->columnIndex("进价")));
    EXPECT_FALSE(f.DBGrideh1->isColumnVisible(f.DBGrideh1->columnIndex("ID")));
    EXPECT_TRUE(logged("查看商品档案"));
    f.grab();

    // The second user needs a freshly built window, as the cost column depends on the rights of
    // whoever is logged in.
    destroyWindows();
    QString rights(100, '1');
    rights[2] = '0';
    addUser("店员", "1", rights);
    ASSERT_TRUE(loginAs("店员", "1"));
    TJiaGeForm& g = list();
    const int cost = g.DBGrideh1->columnIndex("进价");
    EXPECT_FALSE(g.DBGrideh1->isColumnVisible(cost));
    // Hiding the column is not enough: the row data itself must hold no cost, otherwise it could
    // still be read from the query behind the grid.
    EXPECT_FALSE(g.ADOQuery1->value(0, cost).isValid() && !g.ADOQuery1->value(0, cost).isNull());
}

TEST_F(ArchiveTest, FiltersFindByCodeNameMnemonicAndBarcodeWithWildcardsAsPlainCharacters) {
    // The codes contain the two LIKE wildcards. Taken as wildcards, % or _ would list all three
    // products; taken as plain characters, each finds just the one code that contains it.
    Shop::product(db(), "A%1", "可口可乐");
    Shop::product(db(), "AB1", "百事可乐");
    Shop::product(db(), "C_2", "雪碧", "汽水");
    db().exec("update 商品表 set 助记码='kkkl' where 商品编号='A%1'");
    // The barcode belongs to a variant, so that filter has to get from the variant to its product
    // AB1.
    Shop::variant(db(), "AB1", {}, {}, "6901234567892");
    TJiaGeForm& f = list();
    struct Case {
        std::function<void(TJiaGeForm&)> set;
        QStringList expected;
    } cases[] = {
        {[](auto& f) { f.CodeEdit->setText("%"); }, {"A%1"}},
        {[](auto& f) { f.CodeEdit->setText("_"); }, {"C_2"}},
        {[](auto& f) { f.CodeEdit->setText("a"); }, {"A%1", "AB1"}},
        {[](auto& f) { f.NameBox->setEditText("可乐"); }, {"A%1", "AB1"}},
        {[](auto& f) { f.MnemonicEdit->setText("kk"); }, {"A%1"}},
        {[](auto& f) { f.FlatComboBox1->setText("汽水"); }, {"C_2"}},
        {[](auto& f) { f.BarcodeEdit->setText("6901234567892"); }, {"AB1"}},
    };
    for (const Case& c : cases) {
        // Without this, the filter of the previous case would still narrow the result of the next.
        clearFilters(f);
        c.set(f);
        f.RzBitBtn1Click();
        EXPECT_EQ(listed(), c.expected);
    }
    EXPECT_TRUE(f.CodeEdit->text().isEmpty());  // the code the barcode gave is not left in the box

    clearFilters(f);
    // An unknown barcode gives a message and runs no new listing. AB1 is what the last case above
    // left behind, so the barcode case has to stay last in the table.
    f.BarcodeEdit->setText("000");
    f.RzBitBtn1Click();
    EXPECT_EQ(msg->lastText(), "商品资料没有这个条码:000");
    EXPECT_EQ(listed(), (QStringList{"AB1"}));  // the list keeps its rows
}

TEST_F(ArchiveTest, ACategoryNodeListsThatCategoryAndAllCategoriesListsEverything) {
    Shop::category(db(), "饮料");
    Shop::category(db(), "果汁", {}, "饮料");
    Shop::product(db(), "A1", "可乐", "饮料");
    Shop::product(db(), "B1", "橙汁", "果汁");
    // The tree is loaded into the shared state after the categories are stored and before the list
    // is shown.
    LoadCategoryTree(db(), st());
    TJiaGeForm& f = list();
    QTreeWidget* t = f.TreeView1;
    t->setCurrentItem(t->findItems("饮料", Qt::MatchExactly).first());
    f.TreeView1Click();
    // 果汁 lies below 饮料, yet its product B1 is not listed: a node stands for its own category
    // without the ones beneath it.
    EXPECT_EQ(listed(), (QStringList{"A1"}));
    EXPECT_EQ(f.FlatComboBox1->text(), "饮料");
    // The first top-level node stands for all categories, so clicking it also empties the category
    // box.
    t->setCurrentItem(t->topLevelItem(0));
    f.TreeView1Click();
    EXPECT_EQ(listed(), (QStringList{"A1", "B1"}));
    EXPECT_TRUE(f.FlatComboBox1->text().isEmpty());
}

TEST_F(ArchiveTest, DeletingTakesExactlyTheChosenRowAndRefusesAProductThatDocumentsName) {
    Shop::product(db(), "A1");
    Shop::product(db(), "A1", "重复");
    Shop::product(db(), "B1");
    Shop::product(db(), "C1");
    Shop::variant(db(), "A1");
    Shop::variant(db(), "C1");
    Shop::linesEverywhere(db(), "B1");
    TJiaGeForm& f = list();
    // Selects by code and name, because A1 exists twice and the code alone would not tell the rows
    // apart. If nothing matches, the current row stays as it was.
    auto choose = [&](const QString& code, const QString& name = "可乐") {
        for (int r = 0; r < f.DBGrideh1->rowCount(); ++r)
            if (f.DBGrideh1->text(r, f.DBGrideh1->columnIndex("商品编号")) == code &&
                f.DBGrideh1->text(r, f.DBGrideh1->columnIndex("品名")) == name)
                f.DBGrideh1->setCurrentRow(r);
    };
    msg->setDefaultAnswer(Msg::Answer::Yes);
    choose("A1", "重复");
    f.DeleteClick();
    EXPECT_EQ(msg->lastText(), "已删除，请刷新。");
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='A1'"), 1);
    // Variants belong to the code, not to one product row. They stay while another A1 remains and
    // go with the last row, as C1 shows further down.
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='A1'"), 1);  // another row still names the code

    choose("B1");
    f.DeleteClick();
    EXPECT_EQ(msg->lastText(), "该商品已有进货、销售等单据记录，不能删除。商品编号：B1");
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='B1'"), 1);

    choose("C1");
    f.DeleteClick();
    EXPECT_EQ(count("select count(*) from 商品表 where 商品编号='C1'"), 0);
    EXPECT_EQ(count("select count(*) from 颜色尺码表 where 商品编号='C1'"), 0);
    EXPECT_TRUE(logged("删除商品档案 商品编号：C1"));

    // A1 and B1 are left at this point. The bulk command deletes what it can and names what it
    // skipped, so A1 goes and B1 stays because of its documents.
    f.DeleteListClick();
    EXPECT_TRUE(msg->saw("以下商品已有进货、销售等单据记录，没有删除：B1"));
    EXPECT_EQ(count("select count(*) from 商品表"), 1);
}

TEST_F(ArchiveTest, RetailPricesComeFromTheLastSaleOfListedProductsOnly) {
    Shop::product(db(), "A1", "可乐", "饮料", 2, 3);
    Shop::product(db(), "B1", "雪碧", "饮料", 2, 3);  // no sales
    Shop::product(db(), "C1", "芬达", "汽水", 2, 3);  // not listed
    Shop::linesEverywhere(db(), "A1");                 // sold at 4
    Shop::linesEverywhere(db(), "C1");
    TJiaGeForm& f = list();
    // The filter has to be run before the command, which prices only listed products. A1 goes from
    // 3 to its last sale price 4, B1 keeps 3 for lack of sales, and C1 keeps 3 although it was
    // sold.
    f.FlatComboBox1->setText("饮料");
    f.RzBitBtn1Click();
    msg->answer(Msg::Answer::Yes);
    f.RegeneratePricesClick();
    EXPECT_EQ(value("A1", "单价"), 4);
    EXPECT_EQ(value("B1", "单价"), 3);
    EXPECT_EQ(value("C1", "单价"), 3);
}

TEST_F(ArchiveTest, OpeningAProductFromADocumentLineOrTheStockQuery) {
    Shop::product(db(), "A1");
    Shop::product(db(), "A11");
    // A1 is the beginning of A11, so a search by prefix would list both. Callers may pass the code
    // under either key, and each must open exactly that product.
    WindowRegistry::open("TJiaGeForm", {{"商品编号", "A11"}});
    EXPECT_EQ(JiaGe_Edit().OpenedProductCode, "A11");
    WindowRegistry::open("TJiaGeForm", {{"OpenedProductCode", "A1"}});
    EXPECT_EQ(JiaGe_Edit().OpenedProductCode, "A1");
    EXPECT_EQ(JiaGeForm().listedCodes(), QStringList{"A1"});
}

TEST_F(ArchiveTest, MnemonicsAreRebuiltFromTheNames) {
    Shop::product(db(), "A1", "可口可乐");
    TJiaGeForm& f = list();
    // This prompt is confirmed with Ok, not Yes.
    msg->answer(Msg::Answer::Ok);
    f.MnemonicsClick();
    EXPECT_EQ(text("select 助记码 from 商品表"), "kkkl");
    EXPECT_EQ(msg->lastText(), "操作完毕,请稍候3-5秒再刷新。");
}

TEST_F(ArchiveTest, ChartsAndHistoryHandTheCodeAsABoundValue) {
    // The quote in the code would end an SQL string if the code were pasted into a statement, so
    // these checks pass only when it travels as a bound value.
    Shop::product(db(), "A'1");
    Shop::linesEverywhere(db(), "A'1");
    TJiaGeForm& f = list();
    f.DBGrideh1->setCurrentRow(0);
    // Without the chart and date windows: a message, and the whole history in the result window.
    WindowRegistry::clear();
    f.ChartClick(false);
    EXPECT_EQ(msg->lastText(), "图形分析窗口暂不可用。");
    f.HistoryClick();
    EXPECT_EQ(ShowSQLTable().ADOQuery1->count(), 1);
    QVariantMap handed;
    WindowRegistry::add("TChart_Form", [&](const QVariantMap& a) { handed = a; });
    f.ChartClick(true);
    EXPECT_EQ(handed.value("ChartParams").toMap().value("code").toString(), "A'1");
    EXPECT_EQ(handed.value("ChartValueField").toString(), "售价");
    // Running the statement with the parameters handed over proves that the two fit together and
    // find the one sale.
    EXPECT_EQ(db().rows(handed.value("ChartStatement").toString(), handed.value("ChartParams").toMap()).size(), 1);

    // With the date window the code reaches it as a bound value of the statement's head.
    WindowRegistry::add("TPubDateSearch", [&](const QVariantMap& a) { handed = a; });
    f.HistoryClick();
    EXPECT_EQ(handed.value("HeadParams").toMap().value("code").toString(), "A'1");
    EXPECT_TRUE(handed.value("SelectHead").toString().contains(":code"));
}

}  // namespace
