/*
 * Tests the category tree and its add, edit and delete commands on a two-level hierarchy. The
 * windows are driven through their boxes and click handlers, and the outcome is read from the last
 * message, the tree labels and the tables. Category names are copied into products, lines and
 * filed names, so the rename tests check that every copy changes together or none does. Commands
 * of the tree window act on its current item, which a test selects through node() first.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "backoffice/catalogue/categories.h"
#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_edit.h"
#include "backoffice/catalogue/leibie_form.h"
#include "catalogue_fixture.h"
#include "../testtrigger.h"

namespace {

class CategoryTest : public CatalogueTest {
protected:
    // 饮料 with a second-level 果汁, a product of 饮料 with lines in every line table and a name filed under it.
    void shopWithLines() {
        Shop::category(db(), "饮料", "YL");
        Shop::category(db(), "果汁", {}, "饮料");
        Shop::product(db(), "YL001");
        Shop::linesEverywhere(db(), "YL001");
        db().exec("insert into 品名表(类别名,品名) values('饮料','可乐')");
    }
    // Flattens the two levels in the order shown, with children indented by two spaces, so one
    // comparison covers text, order and nesting.
    QStringList labels() {
        QStringList out;
        QTreeWidget* t = Leibie_Form().TreeView1;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            out << t->topLevelItem(i)->text(0);
            for (int c = 0; c < t->topLevelItem(i)->childCount(); ++c) out << "  " + t->topLevelItem(i)->child(c)->text(0);
        }
        return out;
    }
    // Labels carry the code in brackets after the name, so the match is on the start of the text,
    // at both levels. It returns the first hit or null, so names that begin alike would be mixed
    // up.
    QTreeWidgetItem* node(const QString& name) {
        const auto found = Leibie_Form().TreeView1->findItems(name, Qt::MatchStartsWith | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(CategoryTest, TheTreeShowsNameAndCodeWithSecondLevelUnderItsParent) {
    Shop::category(db(), "饮料", "YL");
    Shop::category(db(), "果汁", {}, "饮料");
    // Its parent does not exist, so it appears neither in the tree nor in the total: three are
    // stored and two are counted.
    Shop::category(db(), "孤儿", {}, "没有");
    Leibie_Form().show();
    EXPECT_EQ(labels(), (QStringList{"饮料[YL]", "  果汁[空]"}));
    EXPECT_EQ(Leibie_Form().StatusCount->text(), "类别总数：2个");
    // Only first-level categories are offered as parents, so 果汁 is left out.
    EXPECT_EQ(leibie_add().ParentBox->count(), 1);
}

TEST_F(CategoryTest, AddChecksItsBoxesAndRefusesANameThatExists) {
    Shop::category(db(), "饮料");
    // The code length is counted in bytes, two for a Chinese character: 零食啊 has only three
    // characters but takes six bytes and is refused like ABCDEF.
    struct Case {
        const char *name, *code, *message;
    } cases[] = {{"  ", "", "类别名不能为空！"},
                 {"零食", "ABCDEF", "类别码过长！"},
                 {"零食", "零食啊", "类别码过长！"},
                 {"饮料", "", "类别名已存在，不能添加。"}};
    Tleibie_add& add = leibie_add();
    for (const Case& c : cases) {
        // Two cases in a row expect the same message. Without clearing, the second could pass on
        // the message of the first.
        msg->clear();
        add.NameEdit->setText(QString::fromUtf8(c.name));
        add.CodeEdit->setText(QString::fromUtf8(c.code));
        add.AddClick();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message)) << c.name << c.code;
    }
    EXPECT_EQ(count("select count(*) from 类别表"), 1);  // nothing added, nothing offered for deletion

    add.NameEdit->setText("零食");
    add.CodeEdit->setText("零食");  // two Chinese characters are four bytes
    add.ParentBox->setEnabled(true);
    add.ParentBox->setEditText("饮料");
    add.AddClick();
    EXPECT_EQ(msg->lastText(), "添加操作完毕!");
    // This reads the level and not a number of rows: 1 is the second level, which follows from the
    // parent that was given.
    EXPECT_EQ(count("select 级别 from 类别表 where 类别名='零食' and 母类别名='饮料' and 类别码='零食'"), 1);
    EXPECT_TRUE(logged("新增商品类别:零食"));
}

TEST_F(CategoryTest, RenameCarriesTheNewNameIntoEveryCopy) {
    shopWithLines();
    Leibie_Form().show();
    Leibie_Form().TreeView1->setCurrentItem(node("饮料"));
    Leibie_Form().EditClick();
    Tleibie_edit& edit = leibie_edit();
    EXPECT_EQ(edit.NameEdit->text(), "饮料");
    EXPECT_EQ(edit.CodeEdit->text(), "YL");
    // The spaces around the new name are dropped before it is stored, as the exact comparisons
    // below show.
    edit.NameEdit->setText(" 酒水 ");
    edit.EditClick();
    EXPECT_EQ(msg->lastText(), "操作完毕，请[刷新]后查看新的类别名");

    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='酒水' and 类别码='YL' and 级别=0"), 1);
    // A child refers to its parent by name, so it would drop out of the tree if the rename missed
    // it.
    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='果汁' and 母类别名='酒水'"), 1);
    EXPECT_EQ(text("select 商品类别 from 商品表"), "酒水");
    for (const QString& t : Shop::lineTables())
        EXPECT_EQ(text(QString("select 商品类别 from %1").arg(t)), "酒水") << t.toStdString();
    EXPECT_EQ(text("select 类别名 from 品名表"), "酒水");
    EXPECT_TRUE(logged("修改商品类别:饮料 改为 酒水"));
}

TEST_F(CategoryTest, RenameOntoAnExistingNameIsRefusedAndChangesNothing) {
    shopWithLines();
    Shop::category(db(), "零食");
    // Opens the category directly in the edit window, without a selection in the tree.
    leibie_edit().openCategory("饮料");
    leibie_edit().NameEdit->setText("零食");
    leibie_edit().EditClick();
    EXPECT_EQ(msg->lastText(), "类别名已存在，不能改为这个名称。");
    EXPECT_EQ(text("select 商品类别 from 商品表"), "饮料");
    // Still one: the two categories are not merged.
    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='零食'"), 1);
}

TEST_F(CategoryTest, AFailureInTheMiddleOfTheRenameLeavesEveryTableAsItWas) {
    shopWithLines();
    // Makes one of the line tables refuse its update, so the rename fails when other tables may
    // already have been changed. The checks below look at the category, its child, the product and
    // the sales lines.
    TestTrigger::refuse(db(), "stop_transfer", "调拨明细表", "UPDATE");
    leibie_edit().openCategory("饮料");
    leibie_edit().NameEdit->setText("酒水");
    leibie_edit().EditClick();
    EXPECT_TRUE(msg->lastText().startsWith("修改商品类别失败，数据没有改变。"));
    EXPECT_EQ(count("select count(*) from 类别表 where 类别名='饮料'"), 1);
    EXPECT_EQ(text("select 商品类别 from 商品表"), "饮料");
    EXPECT_EQ(text("select 商品类别 from 销售记录明细表"), "饮料");
    EXPECT_EQ(text("select 母类别名 from 类别表 where 类别名='果汁'"), "饮料");
}

TEST_F(CategoryTest, NamesWithBracketsAndQuotesWorkInEditAndDelete) {
    Shop::category(db(), "包[大]'s", "B");
    Leibie_Form().show();
    // The label holds two pairs of brackets, and only the last one is the code. Cutting the name
    // at the first bracket would give 包, so the edit window is checked for the full name.
    EXPECT_EQ(labels(), (QStringList{"包[大]'s[B]"}));
    Leibie_Form().TreeView1->setCurrentItem(node("包"));
    Leibie_Form().EditClick();
    EXPECT_EQ(leibie_edit().OldName, "包[大]'s");
    msg->answer(Msg::Answer::Yes);
    Leibie_Form().DeleteClick();
    EXPECT_TRUE(msg->saw("真的要删除所选类别吗?类别名称：包[大]'s"));
    EXPECT_EQ(count("select count(*) from 类别表"), 0);
    EXPECT_TRUE(logged("删除商品类别:包[大]'s"));
}

TEST_F(CategoryTest, AParentWithChildrenIsNotDeleted) {
    shopWithLines();
    Leibie_Form().show();
    Leibie_Form().TreeView1->setCurrentItem(node("饮料"));
    // No answer is queued here: a category with children is refused and both rows remain.
    Leibie_Form().DeleteClick();
    EXPECT_EQ(msg->lastText(), "请先删除子类别！");
    EXPECT_EQ(count("select count(*) from 类别表"), 2);
}

TEST_F(CategoryTest, SecondLevelPresetAndEveryCategoryFirstLevelWhenNoRootIsLeft) {
    Shop::category(db(), "饮料");
    Shop::category(db(), "果汁", {}, "饮料");
    Leibie_Form().show();
    Leibie_Form().TreeView1->setCurrentItem(node("果汁"));
    // There are only two levels, so with a child selected the new category is offered the parent
    // of that child and not the child itself.
    Leibie_Form().AddChildClick();
    EXPECT_EQ(leibie_add().ParentBox->currentText(), "饮料");

    // Puts all categories on the second level, so there is no root to hang them under. They are
    // then listed as first-level nodes instead of vanishing.
    db().exec("update 类别表 set 级别=1");
    Leibie_Form().RebuildTree();
    // The second call shows that a rebuild replaces the nodes and does not append them again.
    Leibie_Form().RebuildTree();
    EXPECT_EQ(labels(), (QStringList{"果汁[空]", "饮料[空]"}));
}

}  // namespace
