/*
 * Opens the catalogue's list windows through WindowRegistry by class name and drives them by
 * calling their click handlers and writing to the MemTable behind their grids. Results are mostly
 * read back from the database with count(), which shows that an edit in the grid is stored at
 * once, without a separate save. Rows, options and the category tree are set up before the windows
 * that use them are opened.
 */
#include <QApplication>

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/jiageform.h"
#include "backoffice/catalogue/kuanshiform.h"
#include "backoffice/catalogue/pinming_form.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "catalogue_fixture.h"

namespace {

using ListsTest = CatalogueTest;

TEST_F(ListsTest, StylesAreEditedInPlaceAndAddALineCopiesTheCurrentOne) {
    db().exec("insert into 款式表(款式,颜色,尺码,条码,批次) values('T恤','红','M','','')");
    WindowRegistry::open("TKuanshiForm");
    TKuanshiForm& f = KuanshiForm();
    EXPECT_TRUE(logged("进入款式设定"));
    ASSERT_EQ(f.ADOQuery1->count(), 1);
    f.DBGridEh1->setCurrentRow(0);
    f.FlatButton3Click();
    EXPECT_EQ(count("select count(*) from 款式表 where 款式='T恤' and 颜色='红' and 尺码='M'"), 2);
    MemTable& t = *f.ADOQuery1;
    // Row 1 is the copy made above. setData alone has to store the new size, and in that row only,
    // so exactly one row says L.
    t.setData(t.index(1, t.fieldIndex("尺码")), "L");
    EXPECT_EQ(count("select count(*) from 款式表 where 尺码='L'"), 1);
    f.DBGridEh1->setCurrentRow(0);
    f.FlatButton2Click();
    EXPECT_EQ(count("select count(*) from 款式表"), 1);
    f.grab();
}

TEST_F(ListsTest, ProductNamesAreStoredRowByRowAndReachTheCachedList) {
    st().opt.OptAllProductNames = true;
    WindowRegistry::open("TPinMing_Form");
    TPinMing_Form& f = PinMing_Form();
    f.AddClick();
    MemTable& t = *f.ADOQuery1;
    t.setData(t.index(0, t.fieldIndex("品名")), "可乐");
    t.setData(t.index(0, t.fieldIndex("类别名")), "饮料");
    EXPECT_EQ(count("select count(*) from 品名表 where 品名='可乐' and 类别名='饮料'"), 1);
    f.close();
    // The cached list is looked at only after the window has closed; the window is then shown
    // again to delete the row.
    EXPECT_TRUE(st().productNames.items.contains("可乐"));
    f.show();
    f.DBGridEh1->setCurrentRow(0);
    f.DeleteClick();
    EXPECT_EQ(count("select count(*) from 品名表"), 0);
}

}  // namespace

namespace {
TEST_F(ListsTest, EveryCatalogueWindowOpensByItsClassNameAndPaints) {
    Shop::category(db(), "饮料", "YL");
    Shop::product(db(), "YL001");
    LoadCategoryTree(db(), st());
    for (const char* name : {"TAdd_product_Form", "TJiaGeForm", "TLeibie_Form", "TPinMing_Form", "TKuanshiForm"}) {
        ASSERT_TRUE(WindowRegistry::open(QString::fromUtf8(name))) << name;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            EXPECT_FALSE(w->grab().isNull()) << w->windowTitle().toStdString();
        }
    EXPECT_TRUE(Add_product_Form().isVisible());
    EXPECT_TRUE(JiaGeForm().isVisible());
}
}  // namespace
