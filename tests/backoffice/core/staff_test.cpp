/*
 * Exercises the staff window, the rights tree, the password window and the Staff functions beneath
 * them against the fixture's database. Most tests log in, show a window, fill its widgets, call a
 * click handler directly and then compare the recorded message texts and the table rows. Messages
 * pile up in the recorder, so a test clears it just before the step it judges. Windows come from
 * global accessors and outlive a single step, so a change of user closes the main window and
 * destroys the windows before the next login.
 */
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "backoffice/core/changepwsform.h"
#include "backoffice/core/commands.h"
#include "backoffice/core/humanmanger.h"
#include "backoffice/core/quanxianform.h"
#include "backoffice/core/rights.h"
#include "backoffice/core/staff.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice_fixture.h"
#include "shop.h"
#include "common/md5.h"
#include "platform/ui/grid.h"

class StaffTest : public BackofficeTest {
protected:
    // The two warehouses are in place before a test body runs, so the staff window can offer them
    // and a saved employee can name one.
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::warehouse(db(), "总店");
        Shop::warehouse(db(), "分店");
    }
    QString rightsOf(const QString& name) { return Staff::rights(db(), name); }
    // Adds an employee the way the window's user would. AddClick has to come first, so that the
    // fields belong to a new row and not to the selected one. Nothing is returned: callers read
    // the outcome from the messages or the table.
    void addWithWindow(const QString& name, const QString& job, const QString& warehouse) {
        THumanManger& w = HumanManger();
        w.AddClick();
        w.NameEdit->setText(name);
        w.JobEdit->setText(job);
        w.DepartmentBox->setCurrentText(warehouse);
        w.SaveClick();
    }
};

TEST_F(StaffTest, NewEmployeeWorksWithSalesRightsAndOwnPassword) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    THumanManger& staff = HumanManger();
    staff.show();
    msg->clear();
    addWithWindow("小张", "7", "分店");
    EXPECT_EQ(msg->texts(), QStringList{"保存完毕！"});

    // Only the sales group.
    TQuanXianForm& q = QuanXianForm();
    q.show();
    ASSERT_TRUE(q.selectUser("小张"));
    // Each leaf is set one way or the other, so the result does not depend on what was ticked
    // before. Right n is character n-1 of the stored string: ticking 21 to 50 gives 20 zeros, 30
    // ones and 50 zeros.
    for (int n = 1; n <= 100; ++n) q.leaf(n)->setCheckState(0, n >= 21 && n <= 50 ? Qt::Checked : Qt::Unchecked);
    msg->clear();
    q.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList{"操作完毕!"});
    EXPECT_EQ(rightsOf("小张"), QString(20, '0') + QString(30, '1') + QString(50, '0'));

    // The administrator's session is closed before the windows go, so that the employee's login
    // starts with fresh windows and a fresh state.
    Form1().close();
    destroyWindows();
    ASSERT_TRUE(loginAs("小张", "594"));
    EXPECT_EQ(Form1().state().UserDepartment, "分店");
    EXPECT_EQ(Form1().state().UserJobNumber, "7");
    QList<QString> opened;
    WindowRegistry::clear();
    // The registry is emptied and refilled with callbacks that only note their key, so the test
    // sees which window a command would open without building it. The key is captured by value
    // because the loop variable changes before the callbacks run.
    for (const char* k : {"TJinHuoDan", "TSales_Dan", "TSales_Manger"})
        WindowRegistry::add(k, [&opened, k](const QVariantMap&) { opened << k; });
    msg->clear();
    Commands::run("FlatButton6Click");
    Commands::runEntry("JinhuoList1", "供应商管理");
    Commands::run("FlatButton14Click");
    Commands::runEntry("SalesList1", "销售明细");
    // Rights 1 and 7 lie in the zeros at the front of the string, so the two purchase commands end
    // in a message with their number. The two sales commands say nothing and reach their
    // callbacks.
    EXPECT_EQ(msg->texts(), (QStringList{"您没有1权限!", "您没有7权限!"}));
    EXPECT_EQ(opened, (QList<QString>{"TSales_Dan", "TSales_Manger"}));

    TChangePWSForm& p = ChangePWSForm();
    p.show();
    EXPECT_EQ(p.Header->text(), " 修改密码，姓名：小张");
    EXPECT_EQ(p.OldGroup->title(), "原密码   默认密码为594");
    p.OldEdit->setText("594");
    p.NewEdit->setText("8a8");
    p.AgainEdit->setText("8a8");
    msg->clear();
    p.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList{"密码修改成功!"});
    EXPECT_FALSE(p.isVisible());

    Form1().close();
    destroyWindows();
    // The old password has to fail as well, otherwise the change would only have added a second
    // way in. The windows are destroyed after the refused login too, so the next attempt starts
    // anew.
    EXPECT_FALSE(loginAs("小张", "594"));
    destroyWindows();
    EXPECT_TRUE(loginAs("小张", "8a8"));
}

TEST_F(StaffTest, NewRowGetsTheDefaultPasswordAndTheRightsOfNewStaff) {
    Staff::Member m;
    m.name = "小王";
    m.jobNumber = "5";
    m.department = "总店";
    ASSERT_EQ(Staff::save(db(), m, "594"), Staff::SaveResult::Ok);
    // The new row is found through m.id, which save fills in for a member that had no row yet.
    const Row r = db().rows("select * from 员工资料表 where ID=:id", {{"id", m.id}}).value(0);
    EXPECT_EQ(r.value("密码").toString(), Md5Hex("594"));
    // New staff get rights 1 to 90 and lack 91 to 100.
    EXPECT_EQ(r.value("权限").toString(), QString(90, '1') + QString(10, '0'));
    EXPECT_EQ(r.value("可登录").toInt(), -1);
    EXPECT_EQ(r.value("性别").toString(), "男");
    // Neither sex nor education was set above, so both values come from the defaults for a new
    // employee.
    EXPECT_EQ(r.value("学历").toString(), "大专");
}

TEST_F(StaffTest, SaveChecksInOrder) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    HumanManger().show();
    addWithWindow("小王", "5", "总店");
    // Every row but the last breaks a single rule and is otherwise acceptable, so its message can
    // come only from that rule. Number 9 can be used throughout because a refused row is not
    // stored. The name with spaces around it counts as a duplicate, so the spaces are dropped
    // before the comparison.
    const struct {
        const char* name;
        const char* job;
        const char* warehouse;
        const char* message;
    } cases[] = {
        {"", "9", "总店", "姓名不能为空白"},
        {"小赵", "", "总店", "工号不能为空白"},
        {"小赵", "9", "", "默认仓库不能为空白"},
        {"小王", "9", "总店", "该姓名已经存在，请更改。"},
        {"管理员", "9", "总店", "该姓名已经存在，请更改。"},
        {"小赵", "5", "总店", "该工号已经存在，请更改。"},
        {"Adela", "9", "总店", "姓名含有特殊符号，不能登录，请修改姓名。"},
        {" 小王 ", "9", "总店", "该姓名已经存在，请更改。"},
        {"小赵", "9", "总店", "保存完毕！"},
    };
    for (const auto& c : cases) {
        msg->clear();
        addWithWindow(c.name, c.job, c.warehouse);
        EXPECT_EQ(msg->texts(), QStringList{c.message}) << c.name << "/" << c.job;
    }
    // The three are the first user, 小王 and the last case; a higher count would mean that a refused
    // case had left a row behind.
    EXPECT_EQ(db().scalar("select count(*) from 员工资料表").toInt(), 3);
}

TEST_F(StaffTest, NamesStayUniqueWhenARowIsEdited) {
    addUser("Tom", "1");
    addUser("小王", "1");
    // Loading the member by ID gives m an existing id, so the saves below update that row and do
    // not insert another.
    Staff::Member m = Staff::member(db(), db().scalar("select ID from 员工资料表 where 姓名='小王'").toLongLong());
    // Number and warehouse are filled in first, which leaves the name as the only ground for a
    // refusal.
    m.jobNumber = "8";
    m.department = "总店";
    m.name = "tom";  // the login does not tell the two apart
    EXPECT_EQ(Staff::save(db(), m, "594"), Staff::SaveResult::DuplicateName);
    m.name = "小王";
    m.position = "店长";
    EXPECT_EQ(Staff::save(db(), m, "594"), Staff::SaveResult::Ok);  // its own name is no duplicate
    EXPECT_EQ(Staff::member(db(), m.id).position, "店长");
}

TEST_F(StaffTest, GridNeverShowsPasswordOrRights) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    THumanManger& w = HumanManger();
    w.show();
    for (int c = 0; c < w.DBGridEh1->columnCount(); ++c) {
        EXPECT_NE(w.DBGridEh1->fieldName(c), "密码");
        EXPECT_NE(w.DBGridEh1->fieldName(c), "权限");
    }
    const GridContents g = w.DBGridEh1->contents();
    // The field names alone would miss a password column shown under another name. The first user
    // has the default password, so its hash would appear as a whole cell if such a column existed.
    for (const QStringList& row : g.texts) EXPECT_FALSE(row.contains(Md5Hex("594")));
    EXPECT_EQ(w.CountLabel->text(), "记录总数：1");
    w.grab();
}

TEST_F(StaffTest, SuggestedJobNumber) {
    // The first user has ID 1, so 1 + 2 gives 3; the added user has ID 2, which gives 4. An empty
    // table gives 1 and not 0 + 2.
    EXPECT_EQ(Staff::suggestedJobNumber(db()), "3");  // the largest ID plus 2
    addUser("小王", "1");
    EXPECT_EQ(Staff::suggestedJobNumber(db()), "4");
    db().exec("delete from 员工资料表");
    EXPECT_EQ(Staff::suggestedJobNumber(db()), "1");
}

TEST_F(StaffTest, FirstUserCannotBeDeletedOthersAreLogged) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    addUser("小王", "1");
    THumanManger& w = HumanManger();
    w.show();
    w.DBGridEh1->setCurrentRow(0);
    msg->clear();
    msg->answer(Msg::Answer::Yes);
    w.DeleteClick();
    // The question comes before the check for the first user, so even a Yes ends in the refusal
    // and the row stays.
    EXPECT_EQ(msg->texts(), (QStringList{"确认要删除[管理员]吗？", "抱歉，第一个是系统保留用户，不能删除！"}));
    w.DBGridEh1->setCurrentRow(1);
    msg->answer(Msg::Answer::No);
    w.DeleteClick();
    // Answering No leaves both rows and also the current row, which is why the next click can
    // delete 小王 without selecting again.
    EXPECT_EQ(w.rowCount(), 2);
    msg->answer(Msg::Answer::Yes);
    w.DeleteClick();
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='删除员工资料，姓名：小王'"));
}

TEST_F(StaffTest, ResetPasswordGivesTheDefault) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    addUser("小王", "secret");
    // The log entry names the employee by job number, so the row needs a known one.
    db().exec("update 员工资料表 set 工号='12' where 姓名='小王'");
    THumanManger& w = HumanManger();
    w.show();
    w.DBGridEh1->setCurrentRow(1);
    msg->clear();
    msg->answer(Msg::Answer::Yes);
    w.ResetPasswordClick();
    EXPECT_EQ(msg->texts(), (QStringList{"确认将[小王]的密码重置为[594]吗？", "操作完毕!"}));
    EXPECT_EQ(db().scalar("select 密码 from 员工资料表 where 姓名='小王'").toString(), Md5Hex("594"));
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='重置员工密码，工号：12'"));
}

TEST_F(StaffTest, RightsTreeShowsExactlyTheUsersString) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    addUser("全", "1", QString(100, '0'));
    addUser("短", "1", "0101");
    addUser("空", "1", "");
    // NULL is written directly to cover a rights field that was never filled, as distinct from an
    // empty string.
    db().exec("update 员工资料表 set 权限=NULL where 姓名='空'");
    TQuanXianForm& q = QuanXianForm();
    q.show();
    EXPECT_EQ(q.leaf(1)->text(0), "1--进货单录入");
    // Rights without a name keep their leaf, so leaf n goes on matching character n-1 of the
    // string.
    EXPECT_EQ(q.leaf(8)->text(0), "8--");
    EXPECT_EQ(q.leaf(86)->text(0), "86-");
    EXPECT_EQ(q.leaf(100)->text(0), "100--");
    // The user with no rights comes first: every leaf is then unticked, and a state left over from
    // this user would show up in the next two checks.
    ASSERT_TRUE(q.selectUser("全"));
    EXPECT_EQ(q.tickedRights(), QString(100, '0'));
    ASSERT_TRUE(q.selectUser("短"));  // nothing carried over from the user before
    // Positions beyond the end of a short string count as granted: four characters are taken as
    // they are and the other 96 become ones. With NULL all 100 are granted.
    EXPECT_EQ(q.tickedRights(), "0101" + QString(96, '1'));
    ASSERT_TRUE(q.selectUser("空"));
    EXPECT_EQ(q.tickedRights(), QString(100, '1'));
    EXPECT_EQ(q.RightsTree->topLevelItemCount(), 5);
    EXPECT_EQ(q.RightsTree->topLevelItem(4)->text(0), "系统设置");
    q.grab();
}

TEST_F(StaffTest, RightsOfTheFirstUserAndTheRootStay) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TQuanXianForm& q = QuanXianForm();
    q.show();
    ASSERT_TRUE(q.selectUser("管理员"));
    q.leaf(5)->setCheckState(0, Qt::Unchecked);
    msg->clear();
    q.SaveClick();
    // With the root selected there is no user to save for, and the same refusal appears. The
    // messages are not cleared in between, so the list holds the text twice.
    q.UserTree->setCurrentItem(q.UserTree->topLevelItem(0));
    q.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList(2, "抱歉，第一个是系统保留用户，权限不能被修改。"));
    EXPECT_EQ(rightsOf("管理员"), QString(100, '1'));
}

TEST_F(StaffTest, SavingOwnRightsTakesEffectAtOnce) {
    addUser("小王", "1", QString(100, '1'));
    ASSERT_TRUE(loginAs("小王", "1"));
    TQuanXianForm& q = QuanXianForm();
    q.show();
    ASSERT_TRUE(q.selectUser("小王"));
    // The user starts with all rights and loses just this one, so the refusal from StaffClick at
    // the end follows from right 98. No new login lies between, so saving must also update the
    // running session.
    q.leaf(98)->setCheckState(0, Qt::Unchecked);
    q.SaveClick();
    EXPECT_FALSE(Form1().state().hasRight(98));
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='修改用户权限' and 操作员='小王'"));
    msg->clear();
    q.StaffClick();
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
}

TEST_F(StaffTest, PasswordWindowChecks) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TChangePWSForm& p = ChangePWSForm();
    p.show();
    // The order of the cases matters. The first three are refused and leave the password at 594;
    // the fourth sets an empty one, which the fifth then has to give as the old password.
    const struct {
        const char *old, *a, *b, *message;
    } cases[] = {
        {"595", "1", "1", "原密码不对！，请重新输入。"},
        {"594", "1", "2", "两个新密码不一样！，请重新输入。"},
        {"594", "密😀", "密😀", "新密码含有不能使用的字符，请重新输入。"},
        {"594", "", "", "密码修改成功!"},  // an empty password is a password
        {"", "新", "新", "密码修改成功!"},  // the second change takes the new one as the old
    };
    for (const auto& c : cases) {
        // A successful change hides the window, so it is shown again for each case.
        p.show();
        p.OldEdit->setText(QString::fromUtf8(c.old));
        p.NewEdit->setText(QString::fromUtf8(c.a));
        p.AgainEdit->setText(QString::fromUtf8(c.b));
        msg->clear();
        p.SaveClick();
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.message)}) << c.a;
    }
    EXPECT_EQ(db().scalar("select 密码 from 员工资料表 where ID=1").toString(), Md5Hex("新"));
    EXPECT_EQ(Form1().state().CurrentPassword, "新");
    // Only the two successful changes are logged, not the three refusals.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='修改密码'").toInt(), 2);
}

TEST_F(StaffTest, EditingARowInThePanel) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    addUser("小王", "1");
    addUser("小李", "1");
    // Distinct, non-empty job numbers keep the job number checks from stopping the saves below.
    // The grid rows are then 0 for the first user, 1 for 小王 and 2 for 小李.
    db().exec("update 员工资料表 set 工号=ID");
    THumanManger& w = HumanManger();
    w.show();
    w.DBGridEh1->setCurrentRow(1);
    w.GridDblClick();
    ASSERT_TRUE(w.EditPanel->isVisible());
    EXPECT_EQ(w.NameEdit->text(), "小王");
    w.NameEdit->setText("小李");
    msg->clear();
    w.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList{"该姓名已经存在，请更改。"});
    // Moving to another row drops what was typed.
    w.DBGridEh1->setCurrentRow(2);
    EXPECT_EQ(w.NameEdit->text(), "小李");
    // Coming back fills the panel from the stored row, so the save below keeps the name 小王 and
    // changes only what is typed from here on.
    w.DBGridEh1->setCurrentRow(1);
    w.PositionEdit->setText("收银员");
    // The text has the right shape, but February has no 30th, so the check must look at the
    // calendar and not only at the pattern. The position stays in the panel and is stored by the
    // second save.
    w.BirthEdit->setText("1990-02-30");
    msg->clear();
    w.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList{"出生日期格式不对，请按yyyy-mm-dd输入。"});
    w.BirthEdit->setText("1990-02-28");
    w.SaveClick();
    EXPECT_EQ(db().scalar("select 职位 from 员工资料表 where 姓名='小王'").toString(), "收银员");
    EXPECT_EQ(db().scalar("select 出生日期 from 员工资料表 where 姓名='小王'").toString(), "1990-02-28");
    // The logged-in user renamed: the session follows.
    w.DBGridEh1->setCurrentRow(0);
    w.GridDblClick();
    w.NameEdit->setText("老板");
    msg->clear();
    w.SaveClick();
    EXPECT_EQ(msg->texts(), QStringList{"默认仓库不能为空白"});  // the first user of a new file has none
    w.DepartmentBox->setCurrentText("总店");
    w.SaveClick();
    EXPECT_EQ(Form1().state().CurrentUser, "老板");
    Form1().close();
    // Closing stamps the user's online time one day before the fixture's clock, which stands at
    // 2026-03-16 09:30:00. Finding it under the new name shows that the session no longer uses the
    // old one.
    EXPECT_EQ(onlineTime("老板"), "2026-03-15 09:30:00");
}
