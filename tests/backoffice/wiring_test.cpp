// The areas' windows reach each other through the window registry: each hand-over lands.
#include <QTest>

#include "backoffice/catalogue/jiageform.h"
#include "backoffice/catalogue/kucunform.h"
#include "backoffice/core/clearhistory.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "core/backoffice_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "shop.h"

namespace {

// The product is seeded with 1 in stock against a lower limit of 10, so the shortage list has a
// row to hand over and the stock window has one to select.
class WiringTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::warehouse(db(), "总店");
        Shop::product(db(), {.code = "P1", .name = "可乐", .spec = "500ml", .unit = "瓶", .cost = 2, .retail = 3, .lower = 10},
                      {{.barcode = "6901", .warehouse = "总店", .qty = 1, .cost = 2}});
        ASSERT_TRUE(loginAs("管理员", "594"));
        // Login may leave messages behind. Dropping them lets a test that expects no message judge
        // its own actions only.
        msg->clear();
    }
};

}  // namespace

TEST_F(WiringTest, ALowStockReminderBecomesAPurchaseLine) {
    TTiXingorm& r = TiXingorm();
    r.loadkucunbuzu(false);
    // ASSERT, not EXPECT: the next steps select row 0 and act on it.
    ASSERT_GT(r.ADOQuery1->count(), 0);
    r.DBGridEh1->setCurrentRow(0);
    r.FlatButton2Click();
    TJinHuoDan& order = JinHuoDan();
    ASSERT_EQ(order.MemTableEh1->count(), 1) << msg->texts().join('|').toStdString();
    EXPECT_EQ(order.MemTableEh1->value(0, "商品编号").toString(), "P1");
    // Rendering the filled window to a pixmap makes it lay out and paint, which reading the table
    // alone would not do.
    EXPECT_FALSE(order.grab().isNull());
}

TEST_F(WiringTest, TheStockWindowOpensTheProductInTheArchive) {
    TKuCunForm& stock = KuCunForm();
    stock.show();
    stock.RzBitBtn1Click();
    ASSERT_GT(stock.DBGridEh1->rowCount(), 0);
    stock.DBGridEh1->setCurrentRow(0);
    stock.ViewProductClick();
    EXPECT_TRUE(msg->texts().isEmpty()) << msg->texts().join('|').toStdString();
    EXPECT_TRUE(JiaGeForm().isVisible());
}

TEST_F(WiringTest, SettingsReachTheClearWindowAndTheMenusBackup) {
    SysSetForm().FlatButton3Click();
    EXPECT_TRUE(ClearHistory().isVisible());
    // Only the registration is checked here; the command itself is not run.
    EXPECT_TRUE(WindowRegistry::has("TSysSetForm.FlatButton4Click"));
}
