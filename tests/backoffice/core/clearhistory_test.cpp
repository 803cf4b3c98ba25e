/*
 * Exercises the emptying of chosen groups of data, first through HistoryClear::clear and then
 * through the window that calls it. The first fixture fills the tables with a few known rows, so a
 * row count after the call tells which groups were hit. The second one adds a login and drives the
 * window by its password field, check boxes and scripted answers. There the order matters:
 * password, question, backup, clear, end of the program, and a failure at one step must leave the
 * data as it was.
 */
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "backoffice/core/clearhistory.h"
#include "backoffice/core/historyclear.h"
#include "backoffice/core/rights.h"
#include "backoffice_fixture.h"
#include "shop.h"
#include "common/md5.h"
#include "../backupcopy.h"

class ClearHistoryTest : public BackofficeTest {
protected:
    // The counts in the tests rest on these rows. The two openings of P1 make two variants with 5
    // + 7 = 12 pieces, and the added user makes two staff rows together with 管理员.
    void SetUp() override {
        BackofficeTest::SetUp();
        const Db& d = db();
        Shop::partner(d, {.code = "S1", .kind = "供应商"});
        Shop::partner(d, {.code = "C1", .kind = "零售客户"});
        Shop::partner(d, {.code = "C2", .kind = "会员"});
        // A partner without a kind belongs to neither the supplier nor the customer group, so it
        // has to survive both.
        Shop::partner(d, {.code = "N1", .kind = {}});
        Shop::points(d, {.number = "X"});
        Shop::purchase(d, {.number = "JH1"}, {Shop::PurchaseLineRow{}});
        Shop::product(d, {.code = "P1"});
        Shop::opening(d, {.code = "P1", .qty = 5});
        Shop::opening(d, {.code = "P1", .qty = 7});
        Shop::sale(d, {.number = "XS1"});
        d.exec("insert into 属性设置表(类别,下拉值) values('单位','件')");
        d.exec("insert into 日志表(操作员,操作) values('a','b')");
        Shop::warehouse(d, "总店");
        addUser("小王", "1");
    }
    int count(const char* table) { return db().scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toInt(); }
    QStringList partners() {
        QStringList out;
        for (const QVariant& v : db().column("select 客户编号 from 客户表 order by 客户编号")) out << v.toString();
        return out;
    }
    // User, warehouse and password of the person who clears. The staff reset builds its one
    // remaining user from them, and the log entry carries the name.
    HistoryClear::Context ctx{"管理员", "总店", "594"};
};

TEST_F(ClearHistoryTest, EmptiesExactlyTheTickedGroups) {
    // Each row holds the ticked items and what is left afterwards. Items 0 and 8 together remove
    // S1, C1 and C2 and leave N1, while item 4 takes the product and with it both variants.
    const struct {
        QList<int> items;
        QStringList partners;
        int products, variants, purchases, sales, lists, staff;
    } cases[] = {
        {{}, {"C1", "C2", "N1", "S1"}, 1, 2, 1, 1, 1, 2},
        {{0}, {"C1", "C2", "N1"}, 1, 2, 1, 1, 1, 2},
        {{8}, {"N1", "S1"}, 1, 2, 1, 1, 1, 2},
        {{0, 8}, {"N1"}, 1, 2, 1, 1, 1, 2},
        {{4}, {"C1", "C2", "N1", "S1"}, 0, 0, 1, 1, 1, 2},
        {{18}, {"C1", "C2", "N1", "S1"}, 1, 2, 1, 1, 1, 2},
        {{1, 9, 16}, {"C1", "C2", "N1", "S1"}, 1, 2, 0, 0, 0, 2},
        {{14}, {"C1", "C2", "N1", "S1"}, 1, 2, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        Db::Transaction t(db());  // each case starts from the fixture's rows
        HistoryClear::clear(db(), c.items, ctx);
        const std::string name = QStringList([&] {
            QStringList s;
            for (int i : c.items) s << QString::number(i);
            return s;
        }()).join(',').toStdString();
        EXPECT_EQ(partners(), c.partners) << name;
        EXPECT_EQ(count("商品表"), c.products) << name;
        EXPECT_EQ(count("颜色尺码表"), c.variants) << name;
        // The purchase may leave rows in either table, so the sum is reduced to 1 for some rows
        // and 0 for none.
        EXPECT_EQ(count("采购明细表") + count("采购明细记录表") > 0 ? 1 : 0, c.purchases) << name;
        EXPECT_EQ(count("销售记录表"), c.sales) << name;
        EXPECT_EQ(count("属性设置表"), c.lists) << name;
        EXPECT_EQ(count("员工资料表"), c.staff) << name;
        // Item 18 keeps the two variant rows and sets their opening quantities to zero, so the sum
        // falls from 12 to 0 while the row count stays 2.
        if (c.items.contains(18)) {
            EXPECT_EQ(db().scalar("select sum(期初数量) from 颜色尺码表").toDouble(), 0) << name;
        }
        EXPECT_EQ(count("积分明细账"), c.items.contains(8) ? 0 : 1) << name;
        // The entry is expected for the empty selection as well.
        EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='清空部分数据！' and 操作员='管理员'")) << name;
    }  // rolled back
}

TEST_F(ClearHistoryTest, StaffResetLeavesTheFirstUserWhoCanLogIn) {
    HistoryClear::clear(db(), {14}, ctx);
    const QList<Row> rows = db().rows("select * from 员工资料表");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("ID").toInt(), 1);
    EXPECT_EQ(rows[0].value("姓名").toString(), "管理员");
    EXPECT_EQ(rows[0].value("权限").toString(), Rights::allRights());
    EXPECT_EQ(rows[0].value("密码").toString(), Md5Hex("594"));
    EXPECT_EQ(rows[0].value("部门").toString(), "总店");
    EXPECT_EQ(rows[0].value("工号").toString(), "1");
    EXPECT_EQ(rows[0].value("可登录").toInt(), -1);
    EXPECT_TRUE(loginAs("管理员", "594"));
}

TEST_F(ClearHistoryTest, AutonumbersStartAgain) {
    // Item 15 empties the log and item 16 the lists. The clear writes its own log entry after the
    // log is emptied, so that entry gets number 1, and so does the next list value.
    HistoryClear::clear(db(), {15, 16}, ctx);
    EXPECT_EQ(db().scalar("select 编号 from 日志表 where 操作='清空部分数据！'").toInt(), 1);
    db().exec("insert into 属性设置表(类别,下拉值) values('单位','箱')");
    EXPECT_EQ(db().scalar("select 编号 from 属性设置表").toInt(), 1);
}

TEST_F(ClearHistoryTest, FailurePartWayChangesNothing) {
    // The missing table makes one of the ticked groups fail. The log count of 1 covers both
    // directions: an emptied log would give 0 and a leftover entry of the clear 2.
    db().exec("drop table 固定资产表");
    EXPECT_THROW(HistoryClear::clear(db(), {1, 9, 11, 15}, ctx), DbError);
    EXPECT_EQ(count("采购明细表"), 1);
    EXPECT_EQ(count("销售记录表"), 1);
    EXPECT_EQ(count("日志表"), 1);
}

class ClearHistoryWindow : public ClearHistoryTest {
protected:
    void SetUp() override {
        ClearHistoryTest::SetUp();
        ASSERT_TRUE(loginAs("管理员", "594"));
        // Messages from the login are dropped, because the tests compare the complete list of
        // texts.
        msg->clear();
    }
    QString backup() { return BackupCopy::path(Db::main(), appPath("data/自动备份.mdb")); }
};

TEST_F(ClearHistoryWindow, PasswordFirstAndNoBackupWithoutIt) {
    TClearHistory& w = ClearHistory();
    w.show();
    w.grab();
    ASSERT_EQ(w.items.size(), 19);
    EXPECT_EQ(w.items[18]->text(), "库存期初数量清零");
    // Three clicks take three ways out: no password, a wrong one, and the right one followed by
    // No. None of them may leave a backup file or remove a sale.
    w.FlatButton89Click();
    w.PasswordEdit->setText("595");
    w.FlatButton89Click();
    EXPECT_EQ(msg->texts(), (QStringList{"请输入登录密码。", "密码错误，操作取消。"}));
    w.PasswordEdit->setText("594");
    msg->answer(Msg::Answer::No);
    w.FlatButton89Click();
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_EQ(count("销售记录表"), 1);
}

TEST_F(ClearHistoryWindow, BacksUpClearsAndEnds) {
    TClearHistory& w = ClearHistory();
    w.show();
    w.RzCheckBox1->setChecked(true);
    // setChecked does not emit clicked, so the handler that ticks the items is called by hand.
    // Item 14 is then unticked, which is why both staff rows are still there at the end.
    w.RzCheckBox1Click();
    w.items[14]->setChecked(false);
    w.PasswordEdit->setText("594");
    msg->answer(Msg::Answer::Yes);
    w.FlatButton89Click();
    EXPECT_EQ(msg->texts(), (QStringList{"您确定要清空所选择的数据吗，所有数据将会删除！请确认?", "已备份到自动备份,确定后开始操作。",
                                         "操作完毕，请重启软件。"}));
    ASSERT_TRUE(QFileInfo::exists(backup()));
    const auto copy = BackupCopy::open(db(), appPath("data/自动备份.mdb"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scalar("select count(*) from 销售记录表").toInt(), 1);  // taken before the clear
    copy->close();
    EXPECT_EQ(count("销售记录表"), 0);
    EXPECT_EQ(count("客户表"), 1);  // the partner without a type
    EXPECT_EQ(count("员工资料表"), 2);
    EXPECT_FALSE(Form1().isVisible());
}

TEST_F(ClearHistoryWindow, FailedBackupStopsTheClear) {
    // A folder that does not exist makes the backup fail after the question has been answered with
    // Yes.
    Form1().state().BackupFolder = appPath("no/such/folder");
    TClearHistory& w = ClearHistory();
    w.show();
    w.items[9]->setChecked(true);
    w.PasswordEdit->setText("594");
    msg->answer(Msg::Answer::Yes);
    w.FlatButton89Click();
    // Two texts, the question and the failure, so neither the backup nor the completion is
    // announced.
    ASSERT_EQ(msg->texts().size(), 2);
    EXPECT_TRUE(msg->texts()[1].startsWith("备份数据库失败，清空操作已取消，数据没有改变。"));
    EXPECT_EQ(count("销售记录表"), 1);
    EXPECT_TRUE(Form1().isVisible());
}

TEST_F(ClearHistoryWindow, FailingStatementKeepsEverythingAndTheProgramRuns) {
    // With this table gone the clear fails in the middle. Item 1 would empty the purchases, so the
    // purchase row that is still there shows that the whole run was taken back.
    db().exec("drop table 调拨表");
    TClearHistory& w = ClearHistory();
    w.show();
    w.items[1]->setChecked(true);
    w.items[6]->setChecked(true);
    w.PasswordEdit->setText("594");
    msg->answer(Msg::Answer::Yes);
    w.FlatButton89Click();
    EXPECT_TRUE(msg->texts().last().startsWith("清空数据失败，所有数据保持原样。"));
    EXPECT_EQ(count("采购明细表"), 1);
    EXPECT_FALSE(db().exists("select 1 from 日志表 where 操作='清空部分数据！'"));
    EXPECT_TRUE(Form1().isVisible());
}
