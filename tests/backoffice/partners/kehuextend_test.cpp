/*
 * Exercises the popup menu of the partner register against a small shop database. SetUp() writes
 * partners, sales and payments, listThree() puts three customers on screen, and run() triggers a
 * menu item by its text; the tests then read messages, tables, log entries and the clipboard.
 * Settings and zeroing commands work on the listed rows, clearing opening values reaches the whole
 * register, and code repair starts from the selected row. Answers are set before run(), because
 * the questions come up while it is still running.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/smsform.h"
#include "common/partners.h"
#include <QFile>
#include "partners_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "../testtrigger.h"
#include "../backupcopy.h"

namespace {

using namespace Shop;

// Three listed customers with balances -120, 0 and 35 and raw points 150, 85 and 0; one customer
// outside the list and one supplier.
//   0001 张三: opening 30, sale 50×3                               balance -120, points 150
//   0002 李四: sale 40×2 + special 30×1, discount 5, paid 105,     balance 0,    points 80-5+10 = 85
//              opening points 10
//   0003 王五: paid 35                                             balance 35,   points 0
//   9001 赵六: opening 50, opening points 20 (not listed)
//   0005 甲厂: supplier, opening -20, opening points 3
class KehuExtendTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        // The blanks around this phone number matter to the clipboard tests, which expect it back
        // as 13800001111.
        partner("0001", "张三", "客户", 30, 0, {{"联系方式", " 13800001111 "}, {"客户邮箱", "zs@a.cn"}, {"价格类型", "批发价"}, {"会员折扣", 0.8}});
        // An empty phone and a mail address of two blanks: both have to count as not filled in
        // when the listed values are joined.
        partner("0002", "李四", "会员", 0, 10, {{"联系方式", ""}, {"客户邮箱", "  "}, {"价格类型", "零售价"}, {"会员折扣", 0.85}});
        partner("0003", "王五", "批发", 0, 0, {{"联系方式", "13900002222"}, {"客户邮箱", "ww@b.cn"}, {"会员折扣", 0.9}});
        // 9001 does not contain 000, so listThree() leaves it out. Its discount 0.7 and initials x
        // differ from what the commands write, so a command that strays beyond the list shows up.
        partner("9001", "赵六", "客户", 50, 20, {{"联系方式", "13700003333"}, {"客户邮箱", "zl@c.cn"}, {"会员折扣", 0.7}, {"助记码", "x"}});
        partner("0005", "甲厂", "供应商", -20, 3);
        saleHeader("XS1", "0001", "张三");
        saleLine("XS1", "0001", "张三", 50, 3);
        saleHeader("XS2", "0002", "李四", 5);
        saleLine("XS2", "0002", "李四", 40, 2);
        // Counts for the balance but not for the points: 80 + 30 - 5 is the 105 paid below, while
        // the points stay at 80 - 5 + 10 = 85.
        saleLine("XS2", "0002", "李四", 30, 1, true, true);
        customerPayment("0002", "李四", 105, "FK1");
        customerPayment("0003", "王五", 35, "FK2");
        // Expected again in the 仓库 column of the rows that zeroing writes.
        Form1().state().UserDepartment = QStringLiteral("总店");
        Form1().state().BackupFolder = QStringLiteral("backup");
        QDir().mkpath(folder->file("backup"));
    }
    void TearDown() override {
        // The SMS window is reached through a global function and not held by this fixture, so a
        // test that opened it would otherwise leave it to the next one.
        destroySMSForm();
        PartnersWindowTest::TearDown();
    }
    // Bound when the fixture is constructed, before SetUp() writes the partners; the tests see
    // them once a query has run.
    TKeHuForm& w = KeHuForm();

    // Shows the register and lists the three customers whose code holds "000".
    void listThree() {
        w.show();
        // The supplier 0005 contains 000 as well, but suppliers stay out of the list unless their
        // kind is asked for.
        setText(w.RzComboBox2, "000");
        w.RzBitBtn1Click();
        // A failed ASSERT leaves this helper, not the calling test, which would go on with the
        // wrong list.
        ASSERT_EQ(w.rowCount(), 3);
    }
    // Compares the whole item text and triggers the action directly, without opening the menu.
    // trigger() returns after the command has run, so callers can check its effects at once.
    void run(const QString& item) {
        for (QAction* a : w.PopupMenu1->actions())
            if (a->text() == item) {
                a->trigger();
                return;
            }
        FAIL() << "no menu item " << item.toStdString();
    }
    QString col(const QString& code, const QString& column) {
        // A column name cannot be bound as a parameter, so it is pasted into the statement; the
        // code is bound.
        return db().scalar(QStringLiteral("select %1 from 客户表 where 客户编号=:c").arg(column), {{"c", code}}).toString();
    }
    // Matches the whole entry, so a question mark at the end of a log text makes a difference to
    // the callers.
    int logs(const QString& text) { return count("select count(*) from 日志表 where 操作=:t", {{"t", text}}); }
    void selectCode(const QString& code) {
        // Goes through the grid of the current tab and searches by code, so the tests do not
        // depend on the sort order of the list.
        DataGrid* g = w.currentGrid();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->text(r, g->columnIndex("客户编号")) == code) {
                g->setCurrentRow(r);
                return;
            }
        FAIL() << "not listed " << code.toStdString();
    }
    // The tests pass this name through BackupCopy, which works out the path of the copy from it
    // and the database.
    QString backupFile() const { return folder->file("backup/自动备份.mdb"); }
};

TEST_F(KehuExtendTest, MenuHoldsTheCommandsInOrder) {
    QStringList items;
    for (QAction* a : w.PopupMenu1->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"批量新增往来单位", "列表客户使用会员折扣", "列表生成助记码", "列表改为零售价",
                                  "列表改为会员价", "列表改为批发价", "列表客户余额全部清零", "列表客户积分全部清零",
                                  "全部客户期初余额清零", "全部客户期初积分清零", "复制列表客户邮件地址",
                                  "复制列表客户手机号码", "列表客户群发短信", "同步客户名称和编号的销售记录",
                                  "同步供应商名称和编号的进货记录", "群发短信管理", "取消"}));
    // "扩展功能↓" opens it under the button.
    w.show();
    // The call has to return with the menu still open; a menu run modally would hold the test
    // here.
    w.FlatButton14Click();
    EXPECT_TRUE(w.PopupMenu1->isVisible());
    EXPECT_FALSE(w.PopupMenu1->grab().isNull());
    EXPECT_TRUE(msg->texts().isEmpty());
    w.PopupMenu1->close();
}

// The settings commands: each asks, and on OK sets its column of the listed rows only.
TEST_F(KehuExtendTest, SettingCommandsChangeTheListedRowsOnlyAfterOk) {
    // One round per command, run twice: Cancel must change nothing, OK must write the column and
    // one log entry.
    struct Case {
        const char* item;
        const char* question;
        const char* column;
        QStringList expected;  // 0001, 0002, 0003
        const char* log;
        const char* done;
    };
    const QString doneText = "操作完毕,请稍候3-5秒再刷新。";
    // The three price types follow one another on the same rows, so the second and third command
    // each find a different value from the one they write: 零售价 becomes 会员价, then 批发价.
    const QList<Case> cases = {
        {"列表客户使用会员折扣", "是否把列表中显示客户的会员折扣改为默认会员折扣?", "会员折扣", {"0.95", "0.95", "0.95"},
         "列表客户会员折扣改为默认会员折扣", "操作完毕,请稍候3-5秒再刷新。"},
        {"列表生成助记码", "确认把列表中客户生成助记码吗？操作过程中，请不要点击滚动列表。", "助记码", {"zs", "ls", "ww"},
         "列表中客户生成助记码", "操作完毕,请稍后刷新。"},
        {"列表改为零售价", "确定把列表客户的价格类型改为零售价吗?", "价格类型", {"零售价", "零售价", "零售价"},
         "列表客户的价格类型改为零售价", "操作完毕,请稍候3-5秒再刷新。"},
        {"列表改为会员价", "确定把列表客户的价格类型改为会员价吗?", "价格类型", {"会员价", "会员价", "会员价"},
         "列表客户的价格类型改为会员价", "操作完毕,请稍候3-5秒再刷新。"},
        {"列表改为批发价", "确定把列表客户的价格类型改为批发价吗?", "价格类型", {"批发价", "批发价", "批发价"},
         "列表客户的价格类型改为批发价", "操作完毕,请稍候3-5秒再刷新。"},
    };
    listThree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QString column = QString::fromUtf8(c.column);
        // 9001 goes last, so that before.last() is the value of the customer outside the list.
        const QStringList codes{"0001", "0002", "0003", "9001"};
        QStringList before;
        for (const QString& code : codes) before << col(code, column);

        msg->clear();
        msg->answer(Msg::Answer::Cancel);
        run(QString::fromUtf8(c.item));
        EXPECT_EQ(msg->texts(), QStringList{QString::fromUtf8(c.question)});
        QStringList now;
        for (const QString& code : codes) now << col(code, column);
        EXPECT_EQ(now, before);
        EXPECT_EQ(logs(QString::fromUtf8(c.log)), 0);

        msg->clear();
        msg->answer(Msg::Answer::Ok);
        run(QString::fromUtf8(c.item));
        EXPECT_EQ(msg->texts(), (QStringList{QString::fromUtf8(c.question), QString::fromUtf8(c.done)}));
        now.clear();
        for (const QString& code : codes) now << col(code, column);
        // The listed three take the new value and 9001 keeps its own: for the discount 0.95 three
        // times, then 0.7.
        EXPECT_EQ(now, c.expected + QStringList{before.last()});
        EXPECT_EQ(logs(QString::fromUtf8(c.log)), 1);
        // However far the command walked through the list, the first row is current again
        // afterwards.
        EXPECT_EQ(w.currentGrid()->currentRow(), 0);
    }
    EXPECT_EQ(w.StatusPanel2->text(), "进度：3/3");
}

// Zeroing leaves the sales alone and books a payment of the opposite sign: 30 - 150 + 120 = 0 for
// 0001, and 35 - 35 = 0 for 0003. 0002 stands at 0 and gets no row.
TEST_F(KehuExtendTest, ZeroingBalancesWritesOneLedgerRowPerNonZeroBalanceAfterABackup) {
    listThree();
    msg->answer(Msg::Answer::Cancel);
    run("列表客户余额全部清零");
    // These are the two payments from SetUp(). A refused question must not leave a backup behind
    // either.
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 2);
    EXPECT_FALSE(QFile::exists(BackupCopy::path(db(), backupFile())));

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    run("列表客户余额全部清零");
    EXPECT_EQ(msg->texts(), (QStringList{"是否把列表中显示客户余额全部清零?", "已备份到自动备份,确定后开始操作。",
                                         "操作完毕,请稍候3-5秒再刷新。"}));
    // The remark keeps the payments from SetUp() out of the result.
    const QList<Row> rows = db().rows(
        "select 单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,备注,仓库,销售单号 from 客户余额明细账 "
        "where 备注='列表清零' order by 单位编号");
    ASSERT_EQ(rows.size(), 2);
    const QList<QVariantList> expected = {{"", 120.0, "2026-03-16", "其他", "小王", "0001", "张三", "列表清零", "总店", ""},
                                          {"", -35.0, "2026-03-16", "其他", "小王", "0003", "王五", "列表清零", "总店", ""}};
    const QStringList keys = {"单号", "付款金额", "付款日期", "付款方式", "操作员", "单位编号", "单位名称", "备注", "仓库", "销售单号"};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < keys.size(); ++k) {
            const QVariant v = rows[i].value(keys[k]);
            // Only the amount is compared as a number. A NULL turns into an empty string in
            // toString(), so an empty expected value accepts NULL as well as ''.
            if (expected[i][k].typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(v.toDouble(), expected[i][k].toDouble()) << keys[k].toStdString();
            else
                EXPECT_EQ(v.toString(), expected[i][k].toString()) << keys[k].toStdString();
        }
    for (const char* code : {"0001", "0002", "0003"}) EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), code), 0) << code;
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "9001"), 50);
    EXPECT_EQ(logs("列表客户余额全部清零"), 1);

    // The copy holds the shop as it was before.
    const auto copy = BackupCopy::open(db(), backupFile());
    ASSERT_TRUE(copy);
    // The live table holds four rows by now; two in the copy prove that the backup was taken
    // before the first write.
    EXPECT_EQ(copy->scalar("select count(*) from 客户余额明细账").toInt(), 2);
    copy->close();
}

// The discount of 5 on XS2 is the difficult part: a row of -90 for 0002, with the discount
// forgotten, would leave -5 points instead of 0.
TEST_F(KehuExtendTest, ZeroingPointsLeavesExactlyZeroAlsoWithADocumentDiscount) {
    listThree();
    msg->answer(Msg::Answer::Ok);
    run("列表客户积分全部清零");
    EXPECT_EQ(msg->texts(), (QStringList{"是否把列表中显示客户积分清零?", "已备份到自动备份,确定后开始操作。",
                                         "操作完毕,请稍候3-5秒再刷新。"}));
    // No filter is needed here: the table is empty before the command, since opening points are
    // kept in 客户表.
    const QList<Row> rows = db().rows(
        "select 操作积分,操作日期,操作员,客户编号,客户名称,备注,仓库 from 积分明细账 order by 客户编号");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].value("操作积分").toDouble(), -150);
    EXPECT_EQ(rows[0].value("客户编号").toString(), "0001");
    EXPECT_EQ(rows[0].value("客户名称").toString(), "张三");
    // 80 from the ordinary line, less 5 discount, plus 10 opening points; the special line of 30
    // does not count.
    EXPECT_DOUBLE_EQ(rows[1].value("操作积分").toDouble(), -85);
    EXPECT_EQ(rows[1].value("客户编号").toString(), "0002");
    EXPECT_EQ(rows[1].value("客户名称").toString(), "李四");
    for (const Row& r : rows) {
        EXPECT_EQ(r.value("操作日期").toString(), "2026-03-16");
        EXPECT_EQ(r.value("操作员").toString(), "小王");
        EXPECT_EQ(r.value("备注").toString(), "列表清零");
        EXPECT_EQ(r.value("仓库").toString(), "总店");
    }
    for (const char* code : {"0001", "0002", "0003"}) EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), code), 0) << code;
    EXPECT_DOUBLE_EQ(PartnerPoints::raw(db(), "9001"), 20);
    // The log entry is shorter than the menu text, which has 全部 in it.
    EXPECT_EQ(logs("列表客户积分清零"), 1);
    EXPECT_TRUE(QFile::exists(BackupCopy::path(db(), backupFile())));
}

TEST_F(KehuExtendTest, ZeroingThatFailsPartWayLeavesNothingWritten) {
    listThree();
    // The third customer's row is refused, after the first one was written.
    TestTrigger::refuse(db(), "refuse", "客户余额明细账", "INSERT", "disk full", "NEW.单位编号='0003'");
    msg->answer(Msg::Answer::Ok);
    run("列表客户余额全部清零");
    // Still the two payments: the row for 0001 has to disappear together with the refused one for
    // 0003, and the log entry with them.
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 2);
    EXPECT_EQ(logs("列表客户余额全部清零"), 0);
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), -120);
    // The question, the backup notice and at least one message about the failure, whose wording is
    // left open.
    ASSERT_GE(msg->texts().size(), 3);
    EXPECT_NE(msg->texts().last(), "操作完毕,请稍候3-5秒再刷新。");
}

TEST_F(KehuExtendTest, WithoutABackupNothingIsZeroedOrCleared) {
    listThree();
    // Emptied after the list is up, so that the backup is the step that fails.
    Form1().state().BackupFolder.clear();
    for (const char* item : {"列表客户余额全部清零", "列表客户积分全部清零", "全部客户期初余额清零", "全部客户期初积分清零"}) {
        SCOPED_TRACE(item);
        msg->clear();
        msg->answer(Msg::Answer::Ok);
        run(QString::fromUtf8(item));
        // The question and the failure, with no third message: the command stops before it writes.
        ASSERT_EQ(msg->shown().size(), 2);
        EXPECT_TRUE(msg->shown()[1].text.startsWith("备份数据库失败"));
    }
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 2);
    EXPECT_EQ(count("select count(*) from 积分明细账"), 0);
    // 0001, 0002, 9001 and 0005 each have an opening balance or opening points.
    EXPECT_EQ(count("select count(*) from 客户表 where 期初余额<>0 or 期初积分<>0"), 4);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作 like '%清零%'"), 0);
}

// Unlike the list commands, these two also reach 9001 and the supplier 0005, neither of which is
// on screen.
TEST_F(KehuExtendTest, ClearingOpeningValuesReachesEveryPartnerSuppliersIncluded) {
    listThree();
    msg->answer(Msg::Answer::Cancel);
    run("全部客户期初余额清零");
    EXPECT_EQ(col("0005", "期初余额").toDouble(), -20);

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    run("全部客户期初余额清零");
    EXPECT_EQ(msg->texts(), (QStringList{"确定把全部客户期初余额清零?", "已备份到自动备份,确定后开始操作。",
                                         "操作完毕,请稍候3-5秒再刷新。"}));
    EXPECT_EQ(count("select count(*) from 客户表 where 期初余额<>0"), 0);
    EXPECT_EQ(count("select count(*) from 客户表 where 期初积分<>0"), 3);  // 李四, 赵六, 甲厂
    // This entry ends in the question mark of its question; the one for the points below does not.
    EXPECT_EQ(logs("全部客户期初余额清零?"), 1);

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    run("全部客户期初积分清零");
    EXPECT_EQ(msg->texts().first(), "确定把全部客户期初积分清零?");
    EXPECT_EQ(count("select count(*) from 客户表 where 期初积分<>0"), 0);
    EXPECT_EQ(logs("全部客户期初积分清零"), 1);
}

TEST_F(KehuExtendTest, CopiesJoinTheListedFilledValues) {
    listThree();
    run("复制列表客户邮件地址");
    // Values are trimmed, and 0002 is skipped without leaving an empty place between the
    // separators.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "zs@a.cn; ww@b.cn");
    EXPECT_EQ(msg->lastText(), "已经复制列表邮箱到剪贴板，可以粘贴啦。");
    run("复制列表客户手机号码");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "13800001111; 13900002222");
    EXPECT_EQ(msg->lastText(), "已经复制列表手机到剪贴板，可以粘贴啦。");

    // A list without addresses empties the clipboard.
    setText(w.RzComboBox2, "0002");
    w.RzBitBtn1Click();
    run("复制列表客户邮件地址");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(KehuExtendTest, BatchAddNeedsPermission29AndTheSmsItemsPermission27) {
    listThree();
    denyRight(29);
    denyRight(27);
    run("批量新增往来单位");
    EXPECT_EQ(msg->texts(), QStringList{"您没有29号权限!"});

    msg->clear();
    run("列表客户群发短信");
    // The numbers reach the clipboard even though the window is refused. They are joined with a
    // bare comma here, not with the "; " of the copy commands.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "13800001111,13900002222");
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    msg->clear();
    run("群发短信管理");
    EXPECT_EQ(msg->texts(), QStringList{"您没有权限!"});
    // Asking hasSMSForm() first lets the check pass when the window was never created.
    EXPECT_FALSE(hasSMSForm() && SMSForm().isVisible());

    // Sixty ones grant every right up to number 60, which takes back both refusals above.
    Form1().state().UserRights = QString(60, QLatin1Char('1'));
    msg->clear();
    run("批量新增往来单位");
    EXPECT_FALSE(msg->saw("您没有29号权限!"));
    msg->clear();
    run("列表客户群发短信");
    ASSERT_TRUE(hasSMSForm());
    EXPECT_TRUE(SMSForm().isVisible());
    EXPECT_EQ(SMSForm().MobileMemo->toPlainText(), "13800001111,13900002222");
    EXPECT_FALSE(msg->saw("您没有权限!"));
    SMSForm().close();
    run("群发短信管理");
    EXPECT_TRUE(SMSForm().isVisible());
}

// A row is repaired when it carries the selected customer's name and its code is empty or unknown
// to the register, like OLD or X1. The code 7007 belongs to a registered partner, so its rows
// stay.
TEST_F(KehuExtendTest, CustomerCodeRepairGivesTheCodeToRowsOfTheNameButNotToANamesakesRows) {
    partner("7007", "张三", "会员");  // a namesake in the register
    saleHeader("XS7", "", "张三");
    saleLine("XS7", "OLD", "张三", 10, 1);
    saleHeader("XS8", "7007", "张三");
    saleLine("XS8", "7007", "张三", 10, 1);
    customerPayment("", "张三", 5, "FK7");
    customerPayment("7007", "张三", 6, "FK8");
    // The points 4, 9 and 2 also serve as keys to find these rows again below.
    pointsRow("X1", "张三", 4);
    pointsRow("7007", "张三", 9);
    pointsRow("", "王五", 2);
    listThree();
    // The selected row decides which code is handed out; 7007 bears the same name but is not in
    // this list.
    selectCode("0001");

    msg->answer(Msg::Answer::Cancel);
    run("同步客户名称和编号的销售记录");
    EXPECT_EQ(msg->texts(), QStringList{"确定要同步客户名称和编号的销售记录?可解决客户积分或者余额无法更改问题。"});
    // The header of XS7 is the one sale without a code, so Cancel has left it alone.
    EXPECT_EQ(count("select count(*) from 销售记录表 where 客户编号=''"), 1);

    msg->clear();
    msg->answer(Msg::Answer::Ok);
    run("同步客户名称和编号的销售记录");
    EXPECT_EQ(msg->lastText(), "操作完毕,请稍候3-5秒再刷新。");
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 单号='XS7'").toString(), "0001");
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录明细表 where 单号='XS7'").toString(), "0001");
    EXPECT_EQ(db().scalar("select 单位编号 from 客户余额明细账 where 单号='FK7'").toString(), "0001");
    EXPECT_EQ(db().scalar("select 客户编号 from 积分明细账 where 操作积分=4").toString(), "0001");
    // The namesake keeps its rows; other names are not touched.
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 单号='XS8'").toString(), "7007");
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录明细表 where 单号='XS8'").toString(), "7007");
    EXPECT_EQ(db().scalar("select 单位编号 from 客户余额明细账 where 单号='FK8'").toString(), "7007");
    EXPECT_EQ(db().scalar("select 客户编号 from 积分明细账 where 操作积分=9").toString(), "7007");
    // This row has no code either, but it belongs to 王五 and not to the selected name.
    EXPECT_EQ(db().scalar("select 客户编号 from 积分明细账 where 操作积分=2").toString(), "");
    EXPECT_EQ(logs("同步客户名称和编号的销售记录?"), 1);
}

TEST_F(KehuExtendTest, CustomerCodeRepairThatFailsPartWayChangesNothing) {
    saleHeader("XS7", "", "张三");
    // Gives the refused UPDATE a row to work on; with no matching points row the failure would not
    // come about.
    pointsRow("", "张三", 4);
    TestTrigger::refuse(db(), "refuse", "积分明细账", "UPDATE", "locked");
    listThree();
    selectCode("0001");
    msg->answer(Msg::Answer::Ok);
    run("同步客户名称和编号的销售记录");
    // The sale must not keep a new code when the points cannot follow: all tables change or none
    // does.
    EXPECT_EQ(db().scalar("select 客户编号 from 销售记录表 where 单号='XS7'").toString(), "");
    EXPECT_EQ(logs("同步客户名称和编号的销售记录?"), 0);
    EXPECT_NE(msg->lastText(), "操作完毕,请稍候3-5秒再刷新。");
}

TEST_F(KehuExtendTest, SupplierCodeRepairNamesTheSupplierAndSparesANamesake) {
    partner("0008", "甲厂", "供应商");
    purchaseHeader("JH1", "", "甲厂");
    purchaseLine("JH1", "OLD", "甲厂", 8, 2);
    purchaseHeader("JH2", "0008", "甲厂");
    supplierPayment("", "甲厂", 16);
    supplierPayment("0008", "甲厂", 7);
    w.show();
    // The kind has to be given, or suppliers are not listed. Both 甲厂 appear, and selectCode()
    // picks the one whose code is handed out.
    setText(w.RzComboBox6, "供应商");
    setText(w.RzComboBox7, "甲厂");
    w.RzBitBtn1Click();
    selectCode("0005");

    msg->answer(Msg::Answer::Ok);
    run("同步供应商名称和编号的进货记录");
    // The question names the supplier of the selected row, so the user can see which name the
    // repair goes by.
    EXPECT_EQ(msg->texts().first(), "确定要同步供应商名称和编号的进货记录?根据供应商名称：甲厂");
    EXPECT_EQ(db().scalar("select 商号 from 采购明细表 where 单号='JH1'").toString(), "0005");
    EXPECT_EQ(db().scalar("select 商号 from 采购明细记录表 where 单号='JH1'").toString(), "0005");
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 付款金额=16").toString(), "0005");
    EXPECT_EQ(db().scalar("select 商号 from 采购明细表 where 单号='JH2'").toString(), "0008");
    EXPECT_EQ(db().scalar("select 单位编号 from 供应商余额明细账 where 付款金额=7").toString(), "0008");
    EXPECT_EQ(logs("同步供应商名称和编号的进货记录"), 1);
}

TEST_F(KehuExtendTest, ListCommandsDoNothingWithoutAList) {
    // Shown on the first tab, then closed: no list.
    w.show();
    w.close();
    ASSERT_FALSE(w.listOpen());
    // One command each for settings, zeroing and code repair.
    for (const char* item : {"列表客户使用会员折扣", "列表客户余额全部清零", "同步客户名称和编号的销售记录"}) {
        run(QString::fromUtf8(item));
    }
    // Not even the question may appear, since without a list there is nothing to act on.
    EXPECT_TRUE(msg->texts().isEmpty());
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 2);
}

}  // namespace
