/*
 * Drives the warehouse list and its add window through their buttons and checks the outcome in the
 * messages, the grid and the database. Answers to questions and input boxes are queued before the
 * click that asks for them. The fixture stores two warehouses, a user who belongs to one of them
 * and stock records for both, so a rename has copies to carry along and a delete has a reason to
 * be refused.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/catalogue/cangku.h"
#include "backoffice/catalogue/cangku_add.h"
#include "backoffice/catalogue/register_stock.h"
#include "backoffice/core/windowregistry.h"
#include "platform/ui/grid.h"
#include "shop.h"
#include "tests/backoffice/core/backoffice_fixture.h"
#include "../testtrigger.h"

namespace {

class CangkuTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::warehouse(db(), "总店", "A");
        Shop::warehouse(db(), "分店", "B");
        addUser("小王", "abc", QString(100, QLatin1Char('1')), "总店");
        ASSERT_TRUE(loginAs("小王", "abc"));
        Shop::stockProduct(db(), "P1");
        // 总店 has opening stock and 分店 only a sale, so the delete test meets both reasons for a
        // refusal, one per warehouse.
        Shop::opening(db(), "P1", 6, "总店");
        Shop::sale(db(), "P1", 1, "分店");
    }
    void TearDown() override {
        BackofficeTest::TearDown();
    }
    TCangku& open() {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(WindowRegistry::open("TCangku"));
        Cangku().grab();
        return Cangku();
    }
    // Finds the warehouse by its name in column 1. If no row matches, the current row stays as it
    // was, so the grid must be up to date before this is called.
    void select(TCangku& w, const QString& name) {
        for (int r = 0; r < w.DBGridEh1->rowCount(); ++r)
            if (w.DBGridEh1->text(r, 1) == name) w.DBGridEh1->setCurrentRow(r);
    }
};

TEST_F(CangkuTest, ListAddAndTheAddWindowsMessages) {
    TCangku& w = open();
    ASSERT_EQ(w.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(w.DBGridEh1->text(1, 0), QStringLiteral("2"));
    EXPECT_EQ(w.DBGridEh1->caption(1), QStringLiteral("仓库名称"));

    w.SpeedButton1->click();
    TCangku_Add& a = Cangku_Add();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.ComboBox1->currentText(), QStringLiteral("A"));
    // The order matters: four refusals leave the add window open for the next try, and the last
    // case succeeds and closes it. A code of three Chinese characters is too long while two are
    // accepted.
    const struct {
        const char* name;
        const char* code;
        const char* message;
    } cases[] = {{" ", "C", "仓库名称不能为空！"},
                 {"北仓", "三个字", "仓库编码过长，请更改。"},
                 {"总店", "C", "仓库名称已存在，不能添加。"},
                 {"北仓", "B", "仓库编码已存在，不能添加。"},
                 {" 北仓", "北仓", "添加仓库完毕!"}};
    for (const auto& c : cases) {
        a.Edit1->setText(QString::fromUtf8(c.name));
        a.ComboBox1->setEditText(QString::fromUtf8(c.code));
        a.FlatButton4->click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(a.isVisible());
    // The name was typed with a leading space and is stored without it. Adding a warehouse also
    // writes one opening row with quantity 0 for it.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT count(*) FROM 颜色尺码表 WHERE 期初仓库='北仓' AND 期初数量=0").toInt(), 1);
    // The list shows the new warehouse after this button has read it again: 2 + 1 = 3.
    w.FlatButton1->click();
    EXPECT_EQ(w.DBGridEh1->rowCount(), 3);

    w.close();  // the cached list follows
    EXPECT_TRUE(Form1().state().warehouses.items.contains(QStringLiteral("北仓")));
}

TEST_F(CangkuTest, RenameAsksTwiceAndRefusesAnExistingName) {
    TCangku& w = open();
    select(w, "总店");
    // A rename uses two answers, first the Yes to the question and then the new name, so both are
    // queued for each attempt.
    msg->answer(Msg::Answer::Yes);
    msg->answerInput("分店");
    w.FlatButton4->click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("仓库名称已存在，不能修改。"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='总店'"));

    msg->answer(Msg::Answer::Yes);
    // Cancelling the input box after the Yes must still leave the name alone.
    msg->answerInputCancel();
    w.FlatButton4->click();
    EXPECT_TRUE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='总店'"));

    msg->answer(Msg::Answer::Yes);
    msg->answerInput("旗舰店");
    w.FlatButton4->click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("操作完毕，建议重新打开软件。"));
    // The name is stored in several tables. The rename has to reach the stock rows and the
    // department of the employee as well as the warehouse itself.
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='旗舰店'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 员工资料表 WHERE 姓名='小王' AND 部门='旗舰店'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 日志表 WHERE 操作='修改仓库名称：旗舰店'"));
    EXPECT_EQ(w.DBGridEh1->text(0, 1), QStringLiteral("旗舰店"));
}

TEST_F(CangkuTest, ARenameThatFailsSaysSoAndChangesNothing) {
    TCangku& w = open();
    select(w, "总店");
    // Only the update of the employee table is refused. The warehouse and stock rows must keep the
    // old name as well, so the updates have to succeed or fail together.
    TestTrigger::refuse(db(), "拒绝", "员工资料表", "UPDATE", "disk I/O error");
    msg->answer(Msg::Answer::Yes);
    msg->answerInput("旗舰店");
    w.FlatButton4Click();
    EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("修改仓库名称失败，所有数据保持原样。")));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 仓库表 WHERE 仓库='总店'"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='总店'"));
    EXPECT_FALSE(db().exists("SELECT 1 FROM 日志表 WHERE 操作 LIKE '修改仓库名称%'"));
}

TEST_F(CangkuTest, DeleteOfAWarehouseThatHoldsSomethingIsRefused) {
    TCangku& w = open();
    for (const char* name : {"总店", "分店"}) {
        select(w, name);
        msg->answer(Msg::Answer::Yes);
        w.FlatButton5->click();
        EXPECT_TRUE(msg->lastText().startsWith(QStringLiteral("该仓库还有期初库存或单据记录，不能删除。"))) << name;
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 仓库表").toInt(), 2);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 颜色尺码表 WHERE 期初仓库='总店'"));

    Shop::warehouse(db(), "空仓", "C");
    // The new warehouse was written straight to the table, so the grid must be read again.
    // Otherwise select() would find nothing and 分店 would stay current.
    w.FlatButton1Click();
    select(w, "空仓");
    // Nothing is stored for this warehouse, so only the answer decides: No keeps all 3 rows, Yes
    // leaves 2.
    msg->answer(Msg::Answer::No);
    w.FlatButton5Click();
    EXPECT_EQ(w.DBGridEh1->rowCount(), 3);
    msg->answer(Msg::Answer::Yes);
    w.FlatButton5Click();
    EXPECT_EQ(msg->lastText(), QStringLiteral("操作完毕!"));
    EXPECT_EQ(w.DBGridEh1->rowCount(), 2);
    EXPECT_TRUE(db().exists("SELECT 1 FROM 日志表 WHERE 操作='删除仓库名称：空仓'"));
}

}  // namespace
