/*
 * Checks how the pick lists in MainState are filled from the database. Each loader runs one query
 * and puts the result into its own list, with items for the entries and text for the shown value.
 * The tests insert rows first and then call the loader, since the lists hold what was in the
 * tables at that moment. The category tree and the product names have extra rules of their own,
 * for duplicates, orphans and the chosen category.
 */
#include <gtest/gtest.h>

#include "backoffice/core/picklists.h"
#include "backoffice_fixture.h"
#include "shop.h"

class PickLists : public BackofficeTest {};

TEST_F(PickLists, EmptyTablesGiveEmptyListsAndText) {
    MainState s;
    LoadWarehouseCombo(db(), s);
    LoadAccountCombo(db(), s);
    LoadList_guige(db(), s);
    EXPECT_TRUE(s.warehouses.items.isEmpty());
    EXPECT_TRUE(s.warehouses.text.isEmpty());
    EXPECT_TRUE(s.accounts.items.isEmpty());
    EXPECT_TRUE(s.specs.text.isEmpty());
}

TEST_F(PickLists, ListsInTableOrderWithFirstEntryAsText) {
    for (const char* w : {"总店", "分店", "仓库A"}) Shop::warehouse(db(), QString::fromUtf8(w));
    // The kinds are mixed on purpose: units must pick out 箱 and 个 around the 品牌 row and keep their
    // table order.
    db().exec("insert into 属性设置表(类别,下拉值) values('单位','箱'),('品牌','甲'),('单位','个'),('销售单摘要','零售')");
    MainState s;
    LoadWarehouseCombo(db(), s);
    LoadList_danwei(db(), s);
    LoadList_other(db(), s);
    EXPECT_EQ(s.warehouses.items, (QStringList{"总店", "分店", "仓库A"}));
    EXPECT_EQ(s.warehouses.text, QStringLiteral("总店"));
    EXPECT_EQ(s.units.items, (QStringList{"箱", "个"}));
    EXPECT_EQ(s.salesSummaries.items, QStringList{"零售"});
    EXPECT_TRUE(s.salesNotes.items.isEmpty());
}

TEST_F(PickLists, StaffListTextIsTheUser) {
    // The two departments decide the order: Z店 sorts before A店 when descending, so 小李 comes first
    // although 小王 was added first.
    addUser("小王", "1", QString(100, '1'), "A店");
    addUser("小李", "1", QString(100, '1'), "Z店");
    MainState s;
    s.CurrentUser = "小王";
    LoadSalesmanCombo(db(), s);
    EXPECT_EQ(s.salesmen.items.first(), QStringLiteral("小李"));  // 部门 descending
    EXPECT_EQ(s.salesmen.text, QStringLiteral("小王"));
}

TEST_F(PickLists, CategoryTreeOfTwoLevels) {
    // 服装 is entered twice at the top level, and 孤儿 names a parent that does not exist, so it must
    // appear under no node.
    db().exec("insert into 类别表(类别名,级别,母类别名) values('服装',0,''),('鞋',0,''),('上衣',1,'服装'),"
              "('裤子',1,'服装'),('孤儿',1,'没有'),('服装',0,'')");
    MainState s;
    LoadCategoryTree(db(), s);
    ASSERT_EQ(s.categoryTree.size(), 3);
    EXPECT_EQ(s.categoryTree[0].name, QStringLiteral("服装"));
    EXPECT_EQ(s.categoryTree[0].children, (QStringList{"裤子", "上衣"}));  // pinyin order
    EXPECT_EQ(s.categoryTree[1].children, s.categoryTree[0].children);    // the same name twice: the same children
    EXPECT_EQ(s.categoryTree[2].name, QStringLiteral("鞋"));
    for (const CategoryNode& n : s.categoryTree) EXPECT_FALSE(n.children.contains("孤儿"));
}

TEST_F(PickLists, ProductNamesAllOrOfOneCategory) {
    db().exec("insert into 品名表(类别名,品名) values('服装','T恤'),('鞋','拖鞋'),('服装','衬衫')");
    MainState s;
    s.opt.OptAllProductNames = true;
    LoadList_pinming(db(), s);
    EXPECT_EQ(s.productNames.items.size(), 3);
    s.opt.OptAllProductNames = false;
    LoadList_pinming(db(), s, "服装");
    EXPECT_EQ(s.productNames.items.size(), 2);
    // With the option off and no category given the list must end up empty, which also shows that
    // the two names from the call before are cleared.
    LoadList_pinming(db(), s);
    EXPECT_TRUE(s.productNames.items.isEmpty());
}
