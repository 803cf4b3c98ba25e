// Opening stock on a new installation: the first user has no 部门, so the new-product window's
// default row carries no warehouse.
#include <QComboBox>
#include <QLineEdit>

#include "backoffice/catalogue/add_product.h"
#include "backoffice/catalogue/productpages.h"
#include "backoffice/catalogue/register_products.h"
#include "backoffice/core/picklists.h"
#include "platform/ui/memtable.h"
#include "shop.h"
#include "tests/backoffice/core/backoffice_fixture.h"

namespace {

// Compared with the last message as a whole, so a change of wording in the window has to be made
// here too.
const char* const kNoWarehouse =
    "有期初数量的行必须填写期初仓库。如果还没有仓库，请先在[仓库设定]里新建仓库，并在[人员管理]里设定默认仓库。";

// The database as a new installation leaves it: no warehouse, the first user without a 部门.
class NewShopOpeningStockTest : public BackofficeTest {
protected:
    // The two assertions guard the premise: if a new database ever came with a warehouse or a 部门
    // for the first user, the tests below would prove nothing, and a fatal failure here keeps
    // their bodies from running. The category is inserted before LoadCategoryTree reads it, and
    // msg is cleared last so that no message from the login is left for the tests to find.
    void SetUp() override {
        BackofficeTest::SetUp();
        ASSERT_EQ(db().scalar("select count(*) from 仓库表").toInt(), 0);
        ASSERT_EQ(db().scalar("select 部门 from 员工资料表 where ID=1").toString(), "");
        Shop::category(db(), "饮料", "A");
        ASSERT_TRUE(loginAs(QStringLiteral("管理员"), QStringLiteral("594")));
        LoadCategoryTree(db(), Form1().state());
        msg->clear();
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    // Fills in the name and the four prices but does not save. The product code and the single
    // default row stay as the window made them, so each test decides on quantity and warehouse
    // itself.
    TAdd_product_Form& openFilled() {
        TAdd_product_Form& f = Add_product_Form();
        f.show();
        f.p.FlatEdit1->setEditText("矿泉水");
        f.p.RzNumericEdit1->setText("1.2");
        f.p.RetailEdit->setText("2");
        f.p.WholesaleEdit->setText("1.8");
        f.p.MemberEdit->setText("1.9");
        return f;
    }
    int variants() { return db().scalar("select count(*) from 颜色尺码表").toInt(); }
    int products() { return db().scalar("select count(*) from 商品表").toInt(); }
};

TEST_F(NewShopOpeningStockTest, OpeningStockWithoutAWarehouseIsRefusedAndNothingIsWritten) {
    TAdd_product_Form& f = openFilled();
    MemTable& t = *f.p.MemTableEh1;
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.value(0, "QCcangku").toString(), "");  // the user's empty 部门
    t.setValue(0, "QCnumber", 24.0);
    t.post(0);
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), QString::fromUtf8(kNoWarehouse));
    // Both tables are counted because a refusal that came after the product was written would
    // leave a product without variants.
    EXPECT_EQ(products(), 0);
    EXPECT_EQ(variants(), 0);
    // A warehouse of blanks is no warehouse either.
    t.setValue(0, "QCcangku", "  ");
    t.post(0);
    // Without this the text of the first refusal would still be the last one, and the second check
    // would pass even if blanks were accepted. The quantity of 24 is still in the row from before.
    msg->clear();
    f.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), QString::fromUtf8(kNoWarehouse));
    EXPECT_EQ(variants(), 0);
}

TEST_F(NewShopOpeningStockTest, AVariantWithoutOpeningStockNeedsNoWarehouse) {
    TAdd_product_Form& f = openFilled();
    // Read before the click, so the query below looks for the code the product was saved under,
    // whatever the window shows afterwards.
    const QString code = f.p.FlatEdit3->text();
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    EXPECT_FALSE(msg->saw(QString::fromUtf8(kNoWarehouse)));
    EXPECT_EQ(products(), 1);
    EXPECT_EQ(db().scalar("select count(*) from 颜色尺码表 where 商品编号=:c and 期初数量=0", {{"c", code}}).toInt(), 1);
}

TEST_F(NewShopOpeningStockTest, OnceTheRowNamesAWarehouseTheStockLiesThere) {
    Shop::warehouse(db(), "一号店");
    TAdd_product_Form& f = openFilled();
    const QString code = f.p.FlatEdit3->text();
    MemTable& t = *f.p.MemTableEh1;
    t.setValue(0, "QCnumber", 24.0);
    t.setValue(0, "QCcangku", "一号店");
    t.post(0);
    msg->answer(Msg::Answer::No);
    f.FlatButton6Click();
    EXPECT_FALSE(msg->saw(QString::fromUtf8(kNoWarehouse)));
    // Selecting by code and quantity and returning the warehouse shows that 24 and 一号店 ended up in
    // the same variant row.
    EXPECT_EQ(db().scalar("select 期初仓库 from 颜色尺码表 where 商品编号=:c and 期初数量=24", {{"c", code}}).toString(),
              "一号店");
}

}  // namespace
