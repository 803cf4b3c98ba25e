/*
 * Tests the editor for the drop-down values that other windows offer, one category at a time.
 * Opening it with a category fills the grid from the table of values; adding, editing in place and
 * deleting write to that table straight away. The main window keeps its own cached copy of some
 * lists, and that copy is refreshed only when the editor closes. The tests therefore compare up to
 * three views of the same data: the table, the grid and the cached list.
 */
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "backoffice/core/commands.h"
#include "backoffice/core/typeform.h"
#include "backoffice_fixture.h"
#include "platform/ui/grid.h"

class TypeFormTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        ASSERT_TRUE(loginAs("管理员", "594"));
        msg->clear();
    }
    // Reads the table directly in order of entry, bypassing the editor, so a test can tell what
    // was stored from what the grid displays.
    QStringList values(const QString& category) {
        QStringList out;
        for (const QVariant& v : db().column("select 下拉值 from 属性设置表 where 类别=:c order by 编号", {{"c", category}}))
            out << v.toString();
        return out;
    }
    // The grid's side of the comparison: the first column, row by row.
    QStringList shown(TTypeForm& f) {
        QStringList out;
        for (int r = 0; r < f.DBGridEh1->rowCount(); ++r) out << f.DBGridEh1->text(r, 0);
        return out;
    }
};

// Runs each menu command and checks that it opens the one shared editor on its own category.
TEST_F(TypeFormTest, EachMenuItemEditsItsCategory) {
    const std::pair<const char*, const char*> items[] = {
        {"N53Click", "规格"}, {"N74Click", "单位"}, {"N75Click", "质保期"}, {"N78Click", "品牌"}, {"N77Click", "产地"},
        {"N76Click", "备注"}, {"N156Click", "颜色"}, {"N158Click", "尺码"}, {"N87Click", "客户类型"},
        {"N88Click", "客户区域"}, {"N89Click", "客户地址"}, {"N90Click", "客户备注"}, {"N91Click", "客户兴趣爱好"},
        {"N80Click", "进货单附加说明"}, {"N81Click", "进货单摘要"}, {"N25Click", "进货单备注行"},
        {"N14Click", "供应商余额明细账备注"}, {"N82Click", "销售单附加说明"}, {"N83Click", "销售单摘要"},
        {"N84Click", "销售单备注行"}, {"N22Click", "客户余额明细账备注"}, {"N92Click", "积分明细备注"},
        {"N149Click", "发运方式"}, {"N166Click", "服务内容"}, {"N167Click", "服务结果"}, {"N97Click", "拆装说明"},
        {"N43Click", "调拨原因"}, {"N44Click", "调拨单附加说明"}, {"N98Click", "盘点类别"}, {"N99Click", "盘点概况"},
        {"N100Click", "盘点方法"}, {"N102Click", "收支单类别"}, {"N103Click", "收支单位"},
        {"N104Click", "收支单费用名称"}, {"N105Click", "收支单附加说明"}, {"N107Click", "收支单摘要"},
        {"N106Click", "收支单费用备注"}, {"N108Click", "资产名称"}, {"N110Click", "保修信息"},
        {"N111Click", "厂家名称"}, {"N112Click", "资产单位"}, {"N113Click", "资产备注"},
    };
    // Guards the table itself: a row lost from it would otherwise just go untested.
    EXPECT_EQ(std::size(items), 42u);
    TTypeForm& f = TypeForm();
    for (const auto& [id, category] : items) {
        // Every category gets the same single value, and earlier rows stay in the table. A list
        // not limited to its category would therefore show two values from the second command on.
        db().exec("insert into 属性设置表(类别,下拉值) values(:c,'甲')", {{"c", QString::fromUtf8(category)}});
        ASSERT_TRUE(Commands::run(id));
        EXPECT_EQ(f.ListCategory, QString::fromUtf8(category)) << id;
        EXPECT_EQ(f.Panel2->text(), "[" + QString::fromUtf8(category) + "]下拉选项设定") << id;
        EXPECT_EQ(shown(f), QStringList{"甲"}) << id;
        EXPECT_TRUE(f.isVisible());
        f.close();
    }
    EXPECT_TRUE(msg->texts().isEmpty());
}

TEST_F(TypeFormTest, AddRefusesEmptyAndRepeatedValues) {
    TTypeForm& f = TypeForm();
    f.open("单位");
    f.FlatEdit6->setText("件");
    f.FlatButton7Click();
    QTest::keyClick(f.FlatEdit6, Qt::Key_Return);  // Enter adds too: the second time is a repeat
    f.FlatEdit6->setText("  ");
    f.FlatButton7Click();
    // Two messages for three further attempts would be wrong: the click adds, Enter repeats the
    // value still in the box, and the blank one is refused last.
    EXPECT_EQ(msg->texts(), (QStringList{"该下拉值已经存在。", "下拉值不能为空白。"}));
    EXPECT_EQ(values("单位"), QStringList{"件"});
    EXPECT_EQ(shown(f), QStringList{"件"});
    EXPECT_EQ(db().column("select 操作 from 日志表 where 操作 like '添加%'").value(0).toString(),
              "添加[单位]下拉选项设定，下拉值：件");
    // Refused values leave no log entry, so only the first add is counted.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作 like '添加%'").toInt(), 1);
    f.grab();
}

TEST_F(TypeFormTest, InPlaceEditReloadsTheMainWindowsListOnClose) {
    db().exec("insert into 属性设置表(类别,下拉值) values('单位','件'),('单位','个'),('颜色','红')");
    TTypeForm& f = TypeForm();
    f.open("单位");
    ASSERT_EQ(shown(f), (QStringList{"件", "个"}));
    f.Model->item(0)->setText("箱");
    f.Model->item(1)->setText("箱");  // a repeat is refused and the list shows what is stored
    // Runs the events still queued after the refused edit, before the grid is compared with the
    // table.
    QCoreApplication::processEvents();
    EXPECT_EQ(msg->texts(), QStringList{"该下拉值已经存在。"});
    EXPECT_EQ(values("单位"), (QStringList{"箱", "个"}));
    EXPECT_EQ(shown(f), (QStringList{"箱", "个"}));
    // The edit is already in the table, but the cached list has not followed yet; closing the
    // editor brings it up to date.
    EXPECT_NE(Form1().state().units.items, (QStringList{"箱", "个"}));
    f.close();
    EXPECT_EQ(Form1().state().units.items, (QStringList{"箱", "个"}));

    // A category no cached list reads reloads nothing.
    const QStringList unitsBefore = Form1().state().units.items;
    // Changed behind the editor's back, so that a needless reload would show: the cached units
    // would then read 块 in place of 箱.
    db().exec("update 属性设置表 set 下拉值='块' where 下拉值='箱'");
    f.open("颜色");
    f.close();
    EXPECT_EQ(Form1().state().units.items, unitsBefore);
}

// Rows count from 0, so row 1 is the second value. A No keeps it and a Yes removes it, and the
// question is asked both times.
TEST_F(TypeFormTest, DeleteAsksAndLogsWhatHappened) {
    db().exec("insert into 属性设置表(类别,下拉值) values('品牌','甲'),('品牌','乙')");
    TTypeForm& f = TypeForm();
    f.open("品牌");
    f.DBGridEh1->setCurrentRow(1);
    msg->answer(Msg::Answer::No);
    f.FlatButton1Click();
    EXPECT_EQ(values("品牌"), (QStringList{"甲", "乙"}));
    f.DBGridEh1->setCurrentRow(1);
    msg->answer(Msg::Answer::Yes);
    f.FlatButton1Click();
    EXPECT_EQ(msg->texts(), (QStringList{"确认要删除下拉值[乙]吗？", "确认要删除下拉值[乙]吗？"}));
    EXPECT_EQ(values("品牌"), QStringList{"甲"});
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='删除[品牌]下拉选项设定，下拉值：乙'"));
    // An empty list deletes nothing and logs nothing.
    db().exec("delete from 属性设置表");
    // Opening again reads the emptied table, which leaves no row to select.
    f.open("品牌");
    msg->clear();
    f.FlatButton1Click();
    EXPECT_EQ(msg->texts(), QStringList{"请先选中要删除的下拉值。"});
    // The one entry is from the confirmed deletion above; the refused attempt added none.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作 like '删除%'").toInt(), 1);
    f.close();
    EXPECT_TRUE(Form1().state().brands.items.isEmpty());
}

TEST_F(TypeFormTest, EscClosesTheEditor) {
    TTypeForm& f = TypeForm();
    f.open("单位");
    // Only a key release is sent, without a press, so the editor has to act on the release.
    QTest::keyRelease(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}
