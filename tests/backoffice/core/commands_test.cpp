/*
 * Checks the command table of the back office against its menus, buttons and lists, and runs its
 * commands for users with different rights. The fixture replaces the registered windows by
 * recorders and the desktop functions by lambdas, so a command leaves its result in a few lists
 * instead of opening something. A test logs in, runs commands by id and compares those lists, the
 * scripted messages and the database. Rights are a string of digits in which right n stands at
 * index n - 1. Messages from the login or an earlier command have to be cleared before an exact
 * comparison.
 */
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "backoffice/core/commands.h"
#include "backoffice/core/quanxianform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "platform/appdir.h"
#include "backoffice/core/rights.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice_fixture.h"
#include "shop.h"
#include "common/settings.h"
#include "common/dbini.h"
#include <QFileInfo>
#include <QImage>
#include <QLabel>

namespace {
// One request to open a window: the key it was registered under and the arguments passed along.
struct Opened {
    QString key;
    QVariantMap args;
};

// The refusal of every command that tests a permission, as the shop sees it ("" = refused silently).
QMap<QString, QString> expectedRefusals() {
    // Buttons and menu items are keyed by their id, list entries by list name, colon and caption.
    // The wording differs between commands, for instance 您没有91权限! and 您没有91号权限!, and the tests
    // compare the whole text, so the variants must not be unified here.
    QMap<QString, QString> m = {
        {"FlatButton6Click", "您没有1权限!"},     {"FlatButton23Click", "您没有9权限!"},
        {"FlatButton8Click", "您没有10权限!"},    {"FlatButton14Click", "您没有21权限!"},
        {"FlatButton16Click", "您没有30号权限!"}, {"FlatButton11Click", "您没有51权限!"},
        {"FlatButton12Click", "您没有57权限!"},   {"FlatButton9Click", "您没有53权限!"},
        {"FlatButton18Click", "您没有59权限!"},   {"FlatButton19Click", "您没有71权限!"},
        {"FlatButton20Click", "您没有77权限!"},   {"FlatButton7Click", "您没有75权限!"},
        {"FlatButton17Click", "您没有91权限!"},   {"FlatButton15Click", "您没有92权限!"},
        {"JinhuoList1:进货明细", "您没有权限!"},  {"JinhuoList1:供应商管理", "您没有7权限!"},
        {"JinhuoList1:进货汇总", "您没有权限!"},  {"JinhuoList1:进货月报", "您没有权限!"},
        {"SalesList1:销售明细", "您没有权限!"},   {"SalesList1:会员管理", "您没有30号权限!"},
        {"SalesList1:销售日报", "您没有权限!"},   {"SalesList1:销量查询", "您没有权限!"},
        {"KucunList1:调拨明细", "您没有60号权限!"}, {"KucunList1:拆装明细", "您没有54号权限!"},
        {"KucunList1:盘点明细", "您没有57号权限!"}, {"CaiwuList1:收支明细", "您没有权限!"},
        {"CaiwuList1:固定资产", "您没有权限!"},   {"Qitalist1:员工资料", "您没有98号权限!"},
        {"Qitalist1:自动提醒", "您没有权限!"},    {"Qitalist1:操作日志", "您没有权限!"},
        {"ListView1:未清款进货单列表", "您没有权限!"}, {"ListView1:未清款进货单付款", "您没有2权限!"},
        {"ListView1:未清款销售单列表", "您没有权限!"}, {"ListView1:未清款客户回款", "您没有权限!"},
        {"ListView1:其他收支汇总表", "您没有权限!"}, {"ListView1:其他收支明细表", "您没有权限!"},
        {"ListView1:员工管理", "您没有98号权限!"},
        {"ListView1:进货每月成本表", "没有12号权限"}, {"ListView1:商品进货汇总表", "没有12号权限"},
        {"ListView1:商品进货排行榜", "没有12号权限"}, {"ListView1:供货单位汇总表", "没有12号权限"},
        {"ListView1:销售每日利润表", "没有35号权限"}, {"ListView1:销售每月利润表", "没有35号权限"},
        {"ListView1:销售明细利润表", "没有35号权限"}, {"ListView1:销售单据利润表", "没有35号权限"},
        {"ListView1:商品销售汇总表", ""},         {"ListView1:热销商品排行榜", ""},
        {"ListView1:销售业绩排行榜", ""},         {"ListView1:盘点明细汇总表", "您没有57号权限!"},
        {"ListView1:调拨明细汇总表", "您没有60号权限!"}, {"ListView1:拆装明细汇总表", "您没有54号权限!"},
        {"N28Click", "您没有91权限!"},  {"N71Click", "您没有权限!"},   {"N56Click", "您没有98号权限!"},
        {"N136Click", "您没有新建商品权限!"}, {"N163Click", "您没有91号权限!"}, {"N49Click", "您没有权限!"},
        {"N35Click", "您没有75号权限!"}, {"N55Click", "您没有75权限!"}, {"N146Click", "您没有30号权限!"},
        {"N30Click", "您没有30号权限!"}, {"N15Click", "您没有新建商品权限!"}, {"N16Click", "您没有29号权限!"},
        {"N70Click", "您没有权限!"},
        {"N126Click", "没有12号权限"}, {"N129Click", "没有12号权限"}, {"N124Click", "没有12号权限"},
        {"N127Click", "没有12号权限"}, {"N130Click", "没有12号权限"}, {"N131Click", "没有12号权限"},
        {"N37Click", "没有12号权限"},  {"N142Click", ""}, {"N143Click", ""},
        {"N134Click", "没有35号权限"}, {"N141Click", "没有35号权限"}, {"N31Click", "没有35号权限"},
        {"N42Click", "没有35号权限"},  {"N132Click", ""}, {"N137Click", ""}, {"N138Click", ""},
        {"N46Click", ""}, {"N160Click", "没有35号权限"}, {"N61Click", ""}, {"N48Click", ""}, {"N52Click", ""},
        {"N154Click", ""}, {"N145Click", ""}, {"N144Click", ""}, {"N139Click", ""},
        {"N155Click", "您没有57号权限!"}, {"N147Click", "您没有57号权限!"}, {"N153Click", "您没有60号权限!"},
        {"N135Click", "您没有54号权限!"},
    };
    // Commands that change shared data and had no test of their own: the settings right.
    for (const char* id : {"N50Click", "N62Click", "N24Click", "N169Click", "N41Click", "N53Click", "N74Click", "N75Click",
                           "N78Click", "N77Click", "N76Click", "N156Click", "N158Click", "N87Click", "N88Click",
                           "N89Click", "N90Click", "N91Click", "N80Click", "N81Click", "N25Click", "N14Click",
                           "N82Click", "N83Click", "N84Click", "N22Click", "N92Click", "N149Click", "N166Click",
                           "N167Click", "N97Click", "N43Click", "N44Click", "N98Click", "N99Click", "N100Click",
                           "N102Click", "N103Click", "N104Click", "N105Click", "N107Click", "N106Click", "N108Click",
                           "N110Click", "N111Click", "N112Click", "N113Click", "N161Click", "N211Click", "N310Click",
                           "N162Click", "N109Click", "N116Click", "N118Click", "N120Click", "N121Click", "N168Click",
                           "N122Click", "N65Click", "N66Click", "N67Click", "N68Click", "N69Click"})
        m.insert(QString::fromLatin1(id), QStringLiteral("您没有91权限!"));
    return m;
}
}  // namespace

// Runs commands without real windows or programs. The lists at the end of the class collect what
// the commands asked for, and tests that run several commands empty them in between.
class CommandsTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        // Without a warehouse the new product command answers with a text about that before it
        // looks at the right, so the permission tests need one.
        Shop::warehouse(db(), "总店");
        // Every window and handler of other areas stands in as a recorder.
        WindowRegistry::clear();
        // The key is captured by value, so a recorder does not depend on the loop variable.
        // Commands without a target get none, since there is no window to open for them.
        for (const Commands::Command& c : Commands::all())
            if (!c.target.isEmpty())
                WindowRegistry::add(c.target, [this, key = c.target](const QVariantMap& a) { opened.append({key, a}); });
        // The three functions open an address or folder, start a program and look up an
        // executable. The first two record the call and report success. The third finds just the
        // names a test puts into installed, so with "xcalc" listed it returns "/usr/bin/xcalc" and
        // an empty string for others.
        Commands::setShell({[this](const QString& t) { shellOpened << t; return true; },
                            [this](const QString& p, const QStringList& a) { started << p; startedArgs << a; return true; },
                            [this](const QString& n) { return installed.contains(n) ? "/usr/bin/" + n : QString(); }});
    }
    // The lambdas hold a pointer to this test object, so the shell is put back before the object
    // goes away.
    void TearDown() override {
        Commands::resetShell();
        BackofficeTest::TearDown();
    }
    // Creates a second user with the given rights string and logs in as that user. The login's own
    // messages are cleared, so texts() starts empty for the command under test.
    void loginWith(const QString& rights) {
        addUser("小李", "1", rights);
        ASSERT_TRUE(loginAs("小李", "1"));
        msg->clear();
    }
    bool refusedWith(const QString& text) const {
        for (const QString& t : msg->texts())
            if (t == text) return true;
        return false;
    }
    // Filled in the order of the calls; started and startedArgs grow together, so equal indexes
    // belong to the same start.
    QList<Opened> opened;
    QStringList shellOpened, started, installed;
    QList<QStringList> startedArgs;
};

TEST_F(CommandsTest, WithoutRightsEachCommandRefusesWithItsOwnText) {
    // A hundred zeros deny rights 1 to 100. The length matters, because a right beyond the end of
    // the string counts as granted.
    loginWith(QString(100, '0'));
    const QMap<QString, QString> expected = expectedRefusals();
    int tested = 0;
    for (const Commands::Command& c : Commands::all()) {
        // Commands that are not in the expected table are passed over. The count of those tested
        // is compared with the table's size at the end, so a mistyped id there fails the test
        // instead of being skipped unnoticed.
        if (!expected.contains(c.id)) continue;
        msg->clear();
        opened.clear();
        Commands::run(c.id);
        const QString want = expected.value(c.id);
        // An empty text stands for a silent refusal: no message at all, and still no window.
        if (want.isEmpty()) EXPECT_TRUE(msg->texts().isEmpty()) << c.id.toStdString() << " should refuse silently";
        else EXPECT_EQ(msg->texts(), QStringList{want}) << c.id.toStdString();
        EXPECT_TRUE(opened.isEmpty()) << c.id.toStdString() << " opened " << opened.value(0).key.toStdString();
        ++tested;
    }
    // Every command the table expects a refusal from is in the command table.
    EXPECT_EQ(tested, expected.size());
}

TEST_F(CommandsTest, WithEveryRightNoCommandRefuses) {
    loginWith(Rights::allRights());
    // Questions that a test has not scripted are answered with Cancel, so commands that ask first
    // go no further and the loop can run through the whole table.
    msg->setDefaultAnswer(Msg::Answer::Cancel);
    QStringList refusals;
    for (const QString& r : expectedRefusals()) refusals << r;
    refusals << "您没有权限!";
    QList<const Commands::Command*> last;
    for (const Commands::Command& c : Commands::all()) {
        // Rows with an empty id can't be run by id.
        if (c.id.isEmpty()) continue;
        // Those that end the program go last.
        if (c.id == "N9Click" || c.id == "MenuItem7Click") {
            last << &c;
            continue;
        }
        msg->clear();
        opened.clear();
        Commands::run(c.id);
        for (const QString& t : msg->texts()) EXPECT_FALSE(refusals.contains(t)) << c.id.toStdString() << ": " << t.toStdString();
        // A command with just a target has to open it exactly once with the arguments from its
        // row. One with an action of its own decides for itself what to open, so it is checked for
        // refusals alone.
        if (!c.target.isEmpty() && !c.action) {
            ASSERT_EQ(opened.size(), 1) << c.id.toStdString();
            EXPECT_EQ(opened[0].key, c.target);
            EXPECT_EQ(opened[0].args, c.args);
        }
    }
    // These two close the main window, which would disturb the commands after them. They must do
    // so without a message, and the form is hidden afterwards.
    for (const Commands::Command* c : last) {
        msg->clear();
        Commands::run(c->id);
        EXPECT_TRUE(msg->texts().isEmpty()) << c->id.toStdString();
    }
    EXPECT_FALSE(Form1().isVisible());
}

// Compares the command table with the widgets in both directions: a row with a menu or tool place
// needs its item or button, and a list entry needs a row.
TEST_F(CommandsTest, EveryMenuItemButtonAndListEntryIsThere) {
    TForm1& f = Form1();
    QStringList tops;
    for (QAction* a : f.menuBar()->actions()) tops << a->text();
    EXPECT_EQ(tops, (QStringList{"期初设定(&A)", "常用功能(&C)", "常用报表(&D)", "帮助(&E)"}));
    for (const Commands::Command& c : Commands::all()) {
        if (c.id.isEmpty()) continue;
        const std::string id = c.id.toStdString();
        if (c.place.startsWith("menu:")) {
            QAction* a = Commands::action(c.id);
            ASSERT_NE(a, nullptr) << id;
            EXPECT_EQ(a->text(), c.caption) << id;
            // The item sits in the menu its place names.
            QStringList path;
            for (QObject* p = a->parent(); qobject_cast<QMenu*>(p); p = p->parent()) path.prepend(static_cast<QMenu*>(p)->title());
            // The first object associated with the action is the menu that shows it. The loop
            // climbs from there through the action of each menu to its parent and stops at the
            // menu bar, which is not a QMenu. Prepending puts the outermost title first, as in
            // "menu:期初设定(&A)/【其他设定】".
            auto* menu = qobject_cast<QMenu*>(a->associatedObjects().value(0));
            ASSERT_NE(menu, nullptr) << id;
            QStringList titles;
            for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->menuAction()->associatedObjects().value(0)))
                titles.prepend(m->title());
            EXPECT_EQ("menu:" + titles.join('/'), c.place) << id;
        } else if (c.place == "tool") {
            // The buttons are stored under the id without its last five letters, so
            // "FlatButton6Click" is looked up as "FlatButton6". An unknown key gives a null
            // pointer, which the next line catches.
            QPushButton* b = f.toolButtons.value(c.id.chopped(5));
            ASSERT_NE(b, nullptr) << id;
            EXPECT_EQ(b->text(), c.caption) << id;
        }
    }
    // Each navigation list entry and each quick-list entry of every area runs a command.
    for (QListWidget* l : {f.JinhuoList1, f.SalesList1, f.KucunList1, f.CaiwuList1, f.Qitalist1})
        for (int i = 0; i < l->count(); ++i)
            EXPECT_NE(Commands::find(l->objectName() + ":" + l->item(i)->text()), nullptr) << l->item(i)->text().toStdString();
    // The five areas share the one ListView1, so its entries are checked after each click, before
    // the next area replaces them.
    for (QPushButton* area : {f.FlatButton1, f.FlatButton3, f.FlatButton2, f.FlatButton5, f.FlatButton4}) {
        area->click();
        for (int i = 0; i < f.ListView1->count(); ++i)
            EXPECT_NE(Commands::find("ListView1:" + f.ListView1->item(i)->text()), nullptr) << f.ListView1->item(i)->text().toStdString();
    }
    QStringList tray;
    for (QAction* a : f.MiniMenu->actions()) tray << a->text();
    EXPECT_EQ(tray, (QStringList{"显示软件界面", "最小化", "退出软件", "取消"}));
    // The six list submenus and 【其他设定】 hold their items.
    const auto count = [](const QString& place) {
        int n = 0;
        // The condition is a bool that adds 1 or 0. Rows with an empty id share a place with real
        // items and must not be counted.
        for (const Commands::Command& c : Commands::all()) n += !c.id.isEmpty() && c.place == place;
        return n;
    };
    EXPECT_EQ(count("menu:期初设定(&A)/【商品资料类】下拉选项"), 11);
    EXPECT_EQ(count("menu:期初设定(&A)/【往来单位类】下拉选项"), 5);
    EXPECT_EQ(count("menu:期初设定(&A)/【进货管理类】下拉选项"), 8);
    EXPECT_EQ(count("menu:期初设定(&A)/【销售管理类】下拉选项"), 8);
    EXPECT_EQ(count("menu:期初设定(&A)/【库存管理类】下拉选项"), 6);
    EXPECT_EQ(count("menu:期初设定(&A)/【财务管理类】下拉选项"), 11);
    EXPECT_EQ(count("menu:期初设定(&A)/【其他设定】"), 12);
    // The clock-in item exists but is greyed out; no user has logged in during this test.
    EXPECT_FALSE(Commands::action("N26Click")->isEnabled());
}

// The signal is emitted directly, which tests that a single click is connected to the command. The
// refusal text shows which command ran: right 7 belongs to the supplier entry at index 1.
TEST_F(CommandsTest, OneClickOnAListEntryRunsIt) {
    loginWith(QString(100, '0'));
    TForm1& f = Form1();
    f.FlatButton1Click();
    emit f.JinhuoList1->itemClicked(f.JinhuoList1->item(1));  // 供应商管理
    EXPECT_EQ(msg->texts(), QStringList{"您没有7权限!"});
    msg->clear();
    emit f.ListView1->itemClicked(f.ListView1->item(0));  // 未清款进货单列表
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    // The extra blank in front makes this an unknown entry, and runEntry reports that by returning
    // false.
    EXPECT_FALSE(Commands::runEntry("JinhuoList1", " 进货明细"));  // captions compare exactly
}

// Right 77 would stand at index 76, but the string ends at index 49. The command treats the
// missing digit as a grant, opens the window and says nothing.
TEST_F(CommandsTest, ShortRightsStringGrantsWhatItDoesNotReach) {
    loginWith(QString(50, '0'));
    Commands::run("FlatButton20Click");  // 资金银行, 77
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].key, "TMoneyATMForm");
    EXPECT_TRUE(msg->texts().isEmpty());
}

// The user has no rights at all, yet the warehouse text is the one message shown. This fixes the
// order of the two checks.
TEST_F(CommandsTest, NewProductWithoutWarehouseSaysSoBeforeThePermission) {
    db().exec("delete from 仓库表");
    loginWith(QString(100, '0'));
    Commands::run("FlatButton23Click");
    EXPECT_EQ(msg->texts(), QStringList{"请先创建一个仓库，目前软件系统没仓库，无法进行下一步操作!"});
}

TEST_F(CommandsTest, RefusedRemindersLeaveTheSystemListUsable) {
    loginWith(QString(100, '0'));
    // The callback runs while the message is on screen, when the list is still disabled. Once the
    // command returns the list must be enabled again, also on the path where the right is refused;
    // otherwise the user could not pick another entry.
    msg->setWhileOpen([](const ScriptedMsg::Shown&) { EXPECT_FALSE(Form1().Qitalist1->isEnabled()); });
    Commands::runEntry("Qitalist1", "自动提醒");
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    EXPECT_TRUE(Form1().Qitalist1->isEnabled());
}

TEST_F(CommandsTest, ShiftRecordsAskForTheSecondRightToo) {
    QString rights = Rights::allRights();
    // Index 74 holds right 75. N138Click tests a different right first and refuses silently
    // without it, so with all the others granted the text about 75 can only come from its second
    // test.
    rights[74] = '0';  // 75
    loginWith(rights);
    Commands::run("N138Click");
    EXPECT_EQ(msg->texts(), QStringList{"您没有75号权限!"});
    EXPECT_TRUE(opened.isEmpty());
}

// Three partners make the effect visible: K1 and K3 carry the caption that is renamed, K2 carries
// another price type.
TEST_F(CommandsTest, CaptionRenames) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    Shop::partner(db(), {.code = "K1", .priceType = "单价"});
    Shop::partner(db(), {.code = "K2", .priceType = "批发价"});
    Shop::partner(db(), {.code = "K3", .priceType = "单价"});
    msg->clear();
    // Blanks only: nothing changes.
    msg->answerInput("   ");
    // An input of blanks counts as no input. The title of the prompt shows the current name, so
    // the user sees what is being replaced.
    Commands::run("N109Click");
    EXPECT_EQ(Form1().state().RetailPriceCaption, "单价");
    ASSERT_EQ(msg->shown().size(), 1);
    EXPECT_EQ(msg->shown()[0].title, "提示 原名称：单价");
    EXPECT_TRUE(msg->shown()[0].text.startsWith("请输入新的单价名称 "));
    // A price-type rename carries the partners along; a leading blank stays.
    msg->answerInput(" 零售价");
    Commands::run("N109Click");
    EXPECT_EQ(Form1().state().RetailPriceCaption, " 零售价");
    EXPECT_EQ(Settings::read(db(), "单价设定"), " 零售价");
    // K1 and K3 moved to the new name, hence 2. The name is compared with its leading blank, since
    // partners and setting must hold the very same text to match.
    EXPECT_EQ(db().scalar("select count(*) from 客户表 where 价格类型=' 零售价'").toInt(), 2);
    EXPECT_EQ(db().scalar("select 价格类型 from 客户表 where 客户编号='K2'").toString(), "批发价");
    EXPECT_TRUE(msg->saw("操作完毕!"));
    // Other captions touch no partner.
    msg->answerInput("款号");
    // The same kind of prompt serves the other captions; the new value has to reach both the
    // running state and the stored setting.
    Commands::run("N120Click");
    EXPECT_EQ(Form1().state().NameCaption, "款号");
    EXPECT_EQ(Settings::read(db(), "品名设定"), "款号");
}

// An open shift is a row whose 下班时间 is null. The second run finds the one from the first and adds
// nothing.
TEST_F(CommandsTest, ClockInOncePerOpenShift) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    Commands::run("N26Click");
    Commands::run("N26Click");
    EXPECT_EQ(db().scalar("select count(*) from 上班表 where 操作员='管理员' and 下班时间 is null").toInt(), 1);
    EXPECT_EQ(db().scalar("select 上班时间 from 上班表").toString(), "2026-03-16 09:30:00");
    // Closing the shift by hand leaves no open row, so the third run starts a new one and the
    // total becomes 2.
    db().exec("update 上班表 set 下班时间='2026-03-16 18:00:00'");
    Commands::run("N26Click");
    EXPECT_EQ(db().scalar("select count(*) from 上班表").toInt(), 2);
}

TEST_F(CommandsTest, SignOffFreesTheUserAndCloses) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    Commands::run("N9Click");
    EXPECT_FALSE(Form1().isVisible());
    // The close handling puts the heartbeat a day back: the next start may log in at once.
    EXPECT_EQ(onlineTime("管理员"), "2026-03-15 09:30:00");
}

TEST_F(CommandsTest, DesktopCommandsOpenOnlyWebAddressesAndTheirFolders) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    DbIni::setValue(DbIni::kVendorUrl, "https://vendor.example");
    // A local path in the web address is not passed on to the shell, and the vendor address is not
    // used in its place either.
    Form1().state().OemWebAddress = "C:\\evil.exe";
    Commands::run("N23Click");
    EXPECT_TRUE(shellOpened.isEmpty());
    // With the field empty the address falls back to the vendor setting. The five runs below then
    // give, in order, the address, the help page twice, the address again and the picture folder.
    Form1().state().OemWebAddress.clear();
    Commands::run("N23Click");
    Commands::run("N36Click");
    Commands::run("ListView1:在线帮助");
    Commands::run("RzBitBtn1Click");
    Commands::run("N29Click");
    EXPECT_EQ(shellOpened, (QStringList{"https://vendor.example", "https://vendor.example/ambqvm_help",
                                         "https://vendor.example/ambqvm_help", "https://vendor.example",
                                         appPath("PIC")}));
    // The folder handed to the shell has to exist as a directory by the time the command is done.
    EXPECT_TRUE(QFileInfo(appPath("PIC")).isDir());
}

TEST_F(CommandsTest, CalculatorIsTheFirstOneInstalled) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    msg->clear();
    Commands::run("N54Click");
    EXPECT_EQ(msg->texts(), QStringList{"没有找到计算器程序。"});
    // Both programs are available, but a single one is started: galculator comes before xcalc in
    // the search. The earlier run found nothing and showed the text instead.
    installed = {"galculator", "xcalc"};
    Commands::run("N54Click");
    EXPECT_EQ(started, QStringList{"/usr/bin/galculator"});
}

// The restore tool starts without arguments beside the back office; a missing tool is named.
TEST_F(CommandsTest, RestoreToolStartsBesideTheBackOffice) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    // The visibility is remembered because this command, unlike the one for the cash desk, must
    // leave the back office as it is.
    const bool shown = Form1().isVisible();
    msg->clear();
    Commands::run("N70Click");
    EXPECT_EQ(msg->texts(), QStringList{"Rewinna程序文件不存在，请运行【Renwold】，可以通过更新来修复。"});
    EXPECT_TRUE(started.isEmpty());

    // The file only has to exist. The start goes to the recorder of the fixture, so the script is
    // not executed.
    folder->write("Rewinna", "#!/bin/sh\n");
    msg->clear();
    Commands::run("N70Click");
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_EQ(started, QStringList{appPath("Rewinna")});
    EXPECT_EQ(startedArgs, QList<QStringList>{QStringList{}});
    EXPECT_EQ(Form1().isVisible(), shown);
    // Both runs are logged, the one that found no program included, which makes two entries.
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='使用Rewinna库' and 操作员='管理员'").toInt(), 2);
}

TEST_F(CommandsTest, BannerPictureIsChosenAndClearedWithoutOemName) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = appPath("data/banner.jpg");
    ASSERT_TRUE(img.save(file, "JPG"));
    msg->clear();
    // Queues the path the scripted file dialog returns, so the command takes it as the user's
    // choice.
    msg->answerFile(file);
    Commands::run("Image1DblClick");
    ASSERT_FALSE(msg->shown().isEmpty());
    EXPECT_EQ(msg->shown()[0].title, "请选择JPG图片文件");
    EXPECT_EQ(Form1().state().BannerPicturePath, QFileInfo(file).absoluteFilePath());
    // The path in the state is not enough; the picture must also have been loaded into the label.
    EXPECT_FALSE(Form1().Image2->pixmap().isNull());
    msg->answer(Msg::Answer::Yes);
    Commands::run("Image1MouseUp");
    EXPECT_TRUE(msg->saw("确定清空标题广告栏的自定义图片吗？"));
    EXPECT_TRUE(Form1().state().BannerPicturePath.isEmpty());

    // With an OEM name set neither command may even ask, so no dialog or message appears at all.
    Form1().state().OemCompanyName = "好帮手";
    msg->clear();
    Commands::run("Image1DblClick");
    Commands::run("Image1MouseUp");
    EXPECT_TRUE(msg->shown().isEmpty());
}

TEST_F(CommandsTest, WindowNotBuiltYetIsSaidAfterThePermission) {
    loginWith(Rights::allRights());
    // Cleared after the login, so the command passes its permission test and then finds no window
    // under its key. A refusal text here would mean that the right had been denied.
    WindowRegistry::clear();
    Commands::run("FlatButton6Click");
    EXPECT_EQ(msg->texts(), QStringList{Commands::notAvailableText()});
}

// Each of these commands tests its own permission number and no other: with that right alone it
// opens, with every right but that one it refuses.
TEST_F(CommandsTest, EachCommandAsksForExactlyItsOwnRight) {
    // The login happens once; each round below then writes its rights string straight into the
    // running state.
    loginWith(Rights::allRights());
    const struct {
        const char* id;
        int right;
        const char* refusal;
        const char* target;  // the window opened; empty: 权限设置's own window
    } cases[] = {
        {"FlatButton6Click", 1, "您没有1权限!", "TJinHuoDan"},
        {"FlatButton14Click", 21, "您没有21权限!", "TSales_Dan"},
        {"FlatButton11Click", 51, "您没有51权限!", "TKuCunForm"},
        {"FlatButton15Click", 92, "您没有92权限!", ""},
    };
    for (const auto& c : cases) {
        for (const bool own : {true, false}) {
            SCOPED_TRACE(std::string(c.id) + (own ? " with only its right" : " with all rights but its own"));
            // Two opposite strings: for right 21 the first has its single 1 at index 20, the
            // second its single 0 there. Together they rule out that the command tests another
            // number.
            QString rights(100, own ? QLatin1Char('0') : QLatin1Char('1'));
            rights[c.right - 1] = own ? QLatin1Char('1') : QLatin1Char('0');
            Form1().state().UserRights = rights;
            msg->clear();
            opened.clear();
            // The rights window is one shared object and may still be open from the round before,
            // which would look like a success in this one. Closing it may show a message, so the
            // texts are cleared once more.
            if (QuanXianForm().isVisible()) QuanXianForm().close();
            msg->clear();
            const bool ran = Commands::run(QString::fromLatin1(c.id));
            EXPECT_EQ(ran, own);
            // An empty target marks the command whose window does not go through the registry. Its
            // success is read from the visibility of that window, because the recorder gets no
            // call.
            const bool windowOpened = *c.target ? opened.size() == 1 && opened[0].key == QString::fromLatin1(c.target)
                                                : QuanXianForm().isVisible();
            EXPECT_EQ(windowOpened, own);
            // With its own right the command may still show other messages, so just the wording of
            // a refusal is ruled out. Without it the refusal must be the one and only text.
            if (own) {
                for (const QString& t : msg->texts()) EXPECT_FALSE(t.contains(QStringLiteral("没有"))) << t.toStdString();
            } else {
                EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.refusal)});
                EXPECT_TRUE(opened.isEmpty());
            }
        }
    }
}
