/*
 * Checks the member card window: its permission, the customer list, issuing cards, top-ups, points
 * adjustments, the printed voucher and the way to the customer editor. The list, the card form and
 * the top-up form are pages of one window, and the buttons that switch to them are called
 * directly. A top-up or adjustment needs a lookup first: the number is typed, the Enter handler
 * loads the member, and only then does posting accept it. Balances are the opening amount minus
 * sales plus payments; points are stored raw and shown times a rate of 2.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QStackedWidget>

#include "backoffice/core/commands.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/partners/kehuform.h"
#include "backoffice/partners/memberform.h"
#include <QApplication>
#include "backoffice/partners/memberservice.h"
#include "common/partners.h"
#include "partners_fixture.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"

namespace {

using namespace Shop;

// 0001 张三 member: opening balance 50, opening points 4; sale XS1 30×2 → balance -10, raw points 64
//   (shown ×2 = 128).
// 0002 李四 customer, 0003 甲厂 supplier (holds the name and number a card may not take).
class MemberFormTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        MainState& s = Form1().state();
        s.UserDepartment = QStringLiteral("总店");
        s.accounts.items = {QStringLiteral("现金"), QStringLiteral("银行")};
        // The top-up page is expected to start with this account.
        s.accounts.text = QStringLiteral("现金");
        s.CompanyName = QStringLiteral("小店");
        s.CompanyPhone = QStringLiteral("0571-1234");
        partner("0001", "张三", "会员", 50, 4, {{"联系人", "张太"}, {"联系方式", "139"}, {"会员折扣", 0.9}, {"价格类型", "会员价"}, {"客户备注", "老会员"}});
        partner("0002", "李四", "客户", 0, 0, {{"其它资料", "VIP李"}});
        partner("0003", "甲厂", "供应商");
        saleHeader("XS1", "0001", "张三");
        saleLine("XS1", "0001", "张三", 30, 2);
        Clock::setNow(QDateTime(QDate(2026, 5, 2), QTime(10, 0)));
    }
    void TearDown() override {
        // The hook a test sets refers to that test's local variables, so it must be removed before
        // another test can print.
        Report::setPrinterHookForTests(nullptr);
        Clock::reset();
        PartnersWindowTest::TearDown();
    }
    TMemberForm& open() {
        EXPECT_TRUE(WindowRegistry::open("TMemberForm"));
        TMemberForm& w = MemberForm();
        w.grab();
        return w;
    }
    // Setting the number does not load the member; the lookup hangs on the Enter handler, so it is
    // called as well.
    TMemberForm& topUpPanel(const QString& code) {
        TMemberForm& w = open();
        w.SpeedButton3Click();
        w.FlatEdit14->setText(code);
        w.FlatEdit14KeyPress();
        return w;
    }
};

// The command is refused without showing the window. Permission 30 sits at index 29 of the string,
// as the numbers start at 1. The log holds one row at the end, so the refused try was not logged
// as a viewing.
TEST_F(MemberFormTest, TheCommandNeedsPermission30AndShowingLogs) {
    denyRight(30);
    Commands::run("N146Click");
    EXPECT_EQ(msg->lastText(), "您没有30号权限!");
    EXPECT_FALSE(MemberForm().isVisible());
    Form1().state().UserRights[29] = '1';
    Commands::run("N146Click");
    TMemberForm& w = MemberForm();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pages->currentWidget(), w.Panel2);
    EXPECT_EQ(w.RzDateTimeEdit1->date(), QDate(2026, 5, 2));
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='查看会员卡管理'"), 1);
}

// An empty search lists the customers and members, and a part of the text is enough for a hit: VIP
// is in 其它资料, 张太 is a contact and 老会 starts a remark. The full name of the supplier still finds
// nothing.
TEST_F(MemberFormTest, TheListFindsCustomersInSixColumnsButNoSuppliers) {
    TMemberForm& w = open();
    const struct {
        const char* text;
        QStringList codes;
    } cases[] = {{"", {"0001", "0002"}}, {"VIP", {"0002"}}, {"张太", {"0001"}}, {"老会", {"0001"}}, {"甲厂", {}}};
    for (const auto& c : cases) {
        w.FlatEdit6->setText(c.text);
        w.RzBitBtn1Click();
        QStringList codes;
        for (int r = 0; r < w.ADOQuery1->count(); ++r) codes << w.ADOQuery1->value(r, "客户编号").toString();
        EXPECT_EQ(codes, c.codes) << c.text;
        EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("客户总数：%1").arg(c.codes.size())) << c.text;
    }
}

TEST_F(MemberFormTest, TheListKeepsItsLayoutInTheGridSettings) {
    TMemberForm& w = open();
    const int other = w.DBGridEh2->columnIndex("其它资料");
    w.DBGridEh2->setColumnVisible(other, false);
    w.close();
    QFile ini(DataGrid::layoutFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Huiyuan1]"));
    // Shown again by hand, so that finding it hidden after the next opening can only come from the
    // saved layout.
    w.DBGridEh2->setColumnVisible(other, true);
    open();
    EXPECT_FALSE(w.DBGridEh2->isColumnVisible(other));
}

TEST_F(MemberFormTest, DeletingAListedRowNeedsPermission34AndAYes) {
    TMemberForm& w = open();
    w.RzBitBtn1Click();
    // Row 1 is 0002, as the list comes in the order 0001, 0002.
    w.DBGridEh2->setCurrentRow(1);
    denyRight(34);
    w.RzBitBtn2Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[33] = '1';
    msg->answer(Msg::Answer::No);
    w.RzBitBtn2Click();
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    msg->answer(Msg::Answer::Yes);
    w.RzBitBtn2Click();
    EXPECT_EQ(msg->lastText(), "真的要删除所选记录吗？");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='0002'"), 0);
    // The list is read again after the deletion: 0001 is left, and the supplier still in the table
    // is not listed.
    EXPECT_EQ(w.ADOQuery1->count(), 1);
}

TEST_F(MemberFormTest, CardIssueRefusalsComeFirstFailureFirst) {
    TMemberForm& w = open();
    w.SpeedButton2Click();
    // Each case spoils one field, so its message can be tied to that check. Spaces alone count as
    // empty, and numbers and names are compared with suppliers too, since they share the table
    // 客户表.
    const struct {
        const char *code, *name, *discount, *opening, *message;
    } cases[] = {
        {" ", "王五", "1", "0", "卡号不能为空！"},
        {"8001", "  ", "1", "0", "客户名称不能为空！!"},
        {"8001", "王五", "", "0", "会员折扣不能为空！!"},
        {"8001", "王五", "1", " ", "开卡金额不能为空！!"},
        {"0003", "王五", "1", "0", "该客户编号已存在!"},  // a supplier's code
        {"8001", "甲厂", "1", "0", "该客户名称已存在!"},  // a supplier's name
    };
    for (const auto& c : cases) {
        w.FlatEdit21->setText(c.code);
        w.FlatEdit1->setText(c.name);
        w.FlatEdit12->setText(c.discount);
        w.FlatEdit18->setText(c.opening);
        w.RzBitBtn6Click();
        EXPECT_EQ(msg->lastText(), QString::fromUtf8(c.message)) << c.message;
    }
    EXPECT_EQ(count("select count(*) from 客户表"), 3);
    // Enter in the two boxes says the same.
    w.FlatEdit21->setText("0001");
    // Cleared so that the whole list of texts can be compared: one message and no second one.
    msg->clear();
    w.FlatEdit21KeyPress();
    EXPECT_EQ(msg->texts(), QStringList({"该客户编号已存在!"}));
    w.FlatEdit1->setText("王五");
    msg->clear();
    w.FlatEdit1KeyPress();
    EXPECT_TRUE(msg->texts().isEmpty());
}

// Issuing needs permission 32, and without it the window stays on the list page. The new card is a
// row in 客户表 of type 会员; the 200 paid in are stored as its opening balance, so the balance is 200
// at once, and its points start at 0.
TEST_F(MemberFormTest, AnIssuedCardIsAMemberRowWithTheOpeningAmount) {
    TMemberForm& w = open();
    denyRight(32);
    w.SpeedButton2Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    EXPECT_EQ(w.pages->currentWidget(), w.Panel2);
    Form1().state().UserRights[31] = '1';
    w.SpeedButton2Click();
    EXPECT_EQ(w.pages->currentWidget(), w.Panel4);
    w.FlatEdit21->setText("8001");
    w.FlatEdit1->setText("王五");
    w.FlatEdit2->setText("王妈");
    w.FlatEdit10->setText("137");
    w.FlatEdit8->setText("新卡");
    w.FlatEdit9->setText("身份证");
    w.FlatEdit12->setText("0.85");
    w.RzDateTimeEdit1->setDate(QDate(1988, 7, 9));
    w.FlatEdit18->setText("200");
    w.RzBitBtn6Click();
    EXPECT_EQ(msg->lastText(), "操作成功!");
    const Row r = db().rows("select * from 客户表 where 客户编号='8001'").value(0);
    const QList<QPair<const char*, QVariant>> expected = {
        {"客户类型", "会员"}, {"客户名称", "王五"}, {"联系人", "王妈"},   {"联系方式", "137"},    {"客户备注", "新卡"},
        {"其它资料", "身份证"}, {"会员折扣", 0.85}, {"期初积分", 0.0},    {"期初余额", 200.0},
    };
    // Compared as text, so one loop serves strings and numbers alike.
    for (const auto& [column, value] : expected) EXPECT_EQ(r.value(column).toString(), value.toString()) << column;
    EXPECT_TRUE(r.value("客户生日").toString().startsWith("1988-07-09"));
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "8001"), 200);
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='发行会员卡，客户编号：8001,客户名称：王五'"), 1);
    // Number, contact, phone and other data are emptied; the rest stay for the next card.
    EXPECT_TRUE(w.FlatEdit21->text().isEmpty());
    EXPECT_TRUE(w.FlatEdit2->text().isEmpty());
    EXPECT_TRUE(w.FlatEdit10->text().isEmpty());
    EXPECT_TRUE(w.FlatEdit9->text().isEmpty());
    EXPECT_EQ(w.FlatEdit18->text(), "0");
    EXPECT_EQ(w.FlatEdit1->text(), "王五");
    EXPECT_EQ(w.FlatEdit8->text(), "新卡");
    EXPECT_EQ(w.FlatEdit12->text(), "0.85");
}

TEST_F(MemberFormTest, LookupShowsBalanceAndPointsTimesTheRate) {
    TMemberForm& w = topUpPanel("0001");
    EXPECT_EQ(w.FlatComboBox5->currentText(), "现金");
    EXPECT_EQ(w.FlatEdit13->text(), "张三");
    EXPECT_EQ(w.FlatEdit16->text(), "张太");
    EXPECT_EQ(w.FlatEdit17->text(), "139");
    EXPECT_EQ(w.FlatEdit15->text(), "-10");
    EXPECT_EQ(w.FlatEdit3->text(), "0.9");
    EXPECT_EQ(w.FlatEdit20->text(), "会员价");
    EXPECT_EQ(w.FlatEdit22->text(), "128");
    EXPECT_EQ(w.FlatEdit23->text(), "老会员");
}

// The amount is added to the balance: −10 + 300 = 290. A No leaves the ledger empty, and after a
// Yes the page reads the member again, so the new balance shows without another lookup.
TEST_F(MemberFormTest, ATopUpAndANegativeOneMoveTheBalance) {
    TMemberForm& w = topUpPanel("0001");
    w.FlatComboBox5->setEditText("银行");
    w.FlatComboBox7->setEditText("300");
    msg->answer(Msg::Answer::No);
    w.RzBitBtn8Click();
    EXPECT_EQ(msg->lastText(), "本次充值金额为：300，确认无误吗?");
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
    msg->answer(Msg::Answer::Yes);
    w.RzBitBtn8Click();
    EXPECT_EQ(msg->lastText(), "充值操作完毕！");
    // 单号 and 销售单号 stay empty because a top-up belongs to no document.
    const Row r = db().rows("select * from 客户余额明细账").value(0);
    const QList<QPair<const char*, QVariant>> expected = {
        {"付款金额", 300.0}, {"付款方式", "银行"}, {"操作员", "小王"}, {"单位名称", "张三"}, {"单位编号", "0001"},
        {"备注", "会员充值"}, {"仓库", "总店"},   {"单号", ""},       {"销售单号", ""},
    };
    for (const auto& [column, value] : expected) EXPECT_EQ(r.value(column).toString(), value.toString()) << column;
    EXPECT_TRUE(r.value("付款日期").toString().startsWith("2026-05-02"));
    EXPECT_EQ(w.FlatEdit15->text(), "290");  // reloaded
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='批量结帐，会员充值,客户名:张三'"), 1);

    // A negative amount is accepted and takes money off: 290 − 100 = 190.
    w.FlatComboBox7->setCurrentText("-100");
    msg->answer(Msg::Answer::Yes);
    w.RzBitBtn8Click();
    EXPECT_DOUBLE_EQ(PartnerBalance::customer(db(), "0001"), 190);
    EXPECT_EQ(w.FlatEdit15->text(), "190");
}

TEST_F(MemberFormTest, TopUpChecksAndOnlyTheMemberLastFound) {
    TMemberForm& w = topUpPanel("0001");
    // Between the cases the panel still shows 0001 from the lookup. Typing 0002 is refused
    // although that customer exists, while 0001 gets past that check with no new Enter: the typed
    // number has to match the one last found.
    const struct {
        const char *number, *account, *amount, *message;
    } cases[] = {
        {" ", "现金", "100", "客户编号不能为空"},
        {"0002", "现金", "100", "会员名称不能为空,注意输入客户编号后要按回车键的。"},  // typed, not looked up
        {"0001", " ", "100", "付款方式不能为空"},
        {"0001", "现金", "abc", "充值金额必须为数字"},
        {"0001", "现金", "1百", "充值金额必须为数字"},  // a digit among other characters is no amount
    };
    for (const auto& c : cases) {
        w.FlatEdit14->setText(c.number);
        w.FlatComboBox5->setEditText(c.account);
        w.FlatComboBox7->setEditText(c.amount);
        msg->clear();
        w.RzBitBtn8Click();
        EXPECT_EQ(msg->texts(), QStringList({QString::fromUtf8(c.message)})) << c.message;
    }
    // A number that is not found empties the panel: the member shown before takes nothing.
    w.FlatEdit14->setText("9999");
    w.FlatEdit14KeyPress();
    EXPECT_EQ(msg->lastText(), "没有该客户编号！");
    EXPECT_TRUE(w.FlatEdit13->text().isEmpty());
    EXPECT_TRUE(w.FlatEdit15->text().isEmpty());
    // Account and amount are valid here, so the missing name is the sole reason for the refusal.
    w.FlatComboBox5->setEditText("现金");
    w.FlatComboBox7->setEditText("100");
    w.RzBitBtn8Click();
    EXPECT_EQ(msg->lastText(), "会员名称不能为空,注意输入客户编号后要按回车键的。");
    EXPECT_EQ(count("select count(*) from 客户余额明细账"), 0);
}

TEST_F(MemberFormTest, TheVoucherIsPrintedWithTheBalanceBeforeAndAfter) {
    int printed = 0;
    // Sends the print job to a PDF in the test folder. It is called during RzBitBtn8Click, so the
    // count inside it shows the ledger as it stands at printing time.
    Report::setPrinterHookForTests([&](QPrinter& p, const QString&) {
        ++printed;
        EXPECT_EQ(count("select count(*) from 客户余额明细账"), 1);  // written before printing
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(folder->file("voucher.pdf"));
    });
    TMemberForm& w = topUpPanel("0001");
    w.RzCheckBox1->setChecked(true);
    w.FlatComboBox7->setEditText("500");
    msg->answer(Msg::Answer::Yes);
    msg->answerPrinter("");
    w.RzBitBtn8Click();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(msg->lastText(), "充值操作完毕！");

    // The values are built directly as well, with the balance before the top-up passed in: −10 +
    // 500 = 490.
    Members::TopUp t;
    t.code = "0001";
    t.name = "张三";
    t.amount = 500;
    t.user = "小王";
    t.date = "2026-05-02";
    const QVariantMap v = Members::voucherValues(t, "小店", "0571-1234", "张太", -10);
    EXPECT_DOUBLE_EQ(v.value("当前余额").toDouble(), -10);
    EXPECT_DOUBLE_EQ(v.value("最新余额").toDouble(), 490);
    // The shipped voucher shows them.
    Report::Document doc =
        Report::Document::load(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/其他格式/会员充值凭证.fr3", "其他格式");
    // The texts below are meant for the layout from the file, so a built-in one in its place must
    // fail here.
    EXPECT_FALSE(doc.isBuiltin());
    doc.setRows({});
    // The voucher gets no rows; its fields ask for their values by name, and an unknown name gives
    // an empty value.
    doc.setVariables([v](const QString& n) { return v.value(n); });
    doc.prepare();
    const QString page = doc.pageTexts(0).join("|");
    for (const char* s : {"小店会员充值凭证", "客户编号：0001", "客户名称：张三", "联系人：张太", "充值金额：500.00",
                          "充值前余额：-10.00", "充值后余额：490.00", "操作员：小王", "日期：2026-05-02"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(s))) << s << " in " << page.toStdString();
}

// The 10 entered are raw points and go into the table as 10, while the page shows them times 2:
// (64 + 10) × 2 = 148.
TEST_F(MemberFormTest, AnAdjustmentPostsRawPointsAndShowsThemTimesTheRate) {
    TMemberForm& w = open();
    w.SpeedButton4Click();
    w.FlatEdit7->setText("0001");
    w.FlatEdit7KeyPress();
    EXPECT_EQ(w.FlatEdit4->text(), "张三");
    EXPECT_EQ(w.FlatEdit5->text(), "128");
    w.FlatComboBox4->setEditText("10");
    w.FlatComboBox2->setEditText("生日奖励");
    msg->answer(Msg::Answer::Yes);
    w.RzBitBtn10Click();
    EXPECT_EQ(msg->lastText(), "积分调整完毕!");
    EXPECT_EQ(w.FlatEdit5->text(), "148");
    const Row r = db().rows("select * from 积分明细账").value(0);
    EXPECT_DOUBLE_EQ(r.value("操作积分").toDouble(), 10);
    EXPECT_EQ(r.value("备注").toString(), "生日奖励");
    EXPECT_EQ(r.value("客户编号").toString(), "0001");
    EXPECT_EQ(r.value("客户名称").toString(), "张三");
    EXPECT_EQ(r.value("仓库").toString(), "总店");
    EXPECT_TRUE(r.value("操作日期").toString().startsWith("2026-05-02"));
    EXPECT_EQ(count("select count(*) from 日志表 where 操作='积分调整，客户编号:0001备注说明:生日奖励'"), 1);

    // Checks, and a failed lookup empties the panel.
    w.FlatComboBox2->setEditText(" ");
    w.RzBitBtn10Click();
    EXPECT_EQ(msg->lastText(), "备注说明不能为空");
    w.FlatComboBox2->setEditText("x");
    // 十 is a number word and not a digit, and is refused.
    w.FlatComboBox4->setEditText("十");
    w.RzBitBtn10Click();
    EXPECT_EQ(msg->lastText(), "加减积分必须为数字");
    // An unknown number empties the page, so the 5 entered next has no member to go to.
    w.FlatEdit7->setText("7777");
    w.FlatEdit7KeyPress();
    EXPECT_TRUE(w.FlatEdit4->text().isEmpty());
    w.FlatComboBox4->setEditText("5");
    w.RzBitBtn10Click();
    EXPECT_EQ(msg->lastText(), "会员名称不能为空,注意输入客户编号后要按回车键的。");
    EXPECT_EQ(count("select count(*) from 积分明细账"), 1);
    w.RzBitBtn11Click();
    EXPECT_EQ(w.FlatEdit5->text(), "0");
    EXPECT_EQ(w.FlatComboBox4->currentText(), "0");
}

// The double click does what typing the number and pressing Enter would: it switches to the top-up
// page and loads the member of the row. The history holds the opening balance of 50 beside the
// payment of 20; the sale XS1 is not part of it.
TEST_F(MemberFormTest, ADoubleClickTakesTheRowToTheTopUpPanelAndTheHistoryListsItsRows) {
    customerPayment("0001", "张三", 20, "FK1");
    TMemberForm& w = open();
    w.RzBitBtn1Click();
    w.DBGridEh2->setCurrentRow(0);
    w.DBGridEh2DblClick();
    EXPECT_EQ(w.pages->currentWidget(), w.Panel5);
    EXPECT_EQ(w.FlatEdit14->text(), "0001");
    EXPECT_EQ(w.FlatEdit13->text(), "张三");
    EXPECT_EQ(w.topUpCode(), "0001");
    const QList<Row> rows = db().rows(Members::topUpHistorySql(), {{"name", "张三"}});
    ASSERT_EQ(rows.size(), 2);
    QStringList seen;
    for (const Row& r : rows) seen << r.value("备注").toString() + ":" + QString::number(r.value("付款金额").toDouble());
    // Sorted here, so the order the query returns is left open.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"付款:20", "期初:50"}));
    w.RzBitBtn9Click();
    EXPECT_TRUE(ShowSQLTable().isVisible());
}

}  // namespace

namespace {
// The register must stay hidden with its filter boxes empty, or its next showing could be limited
// to this customer.
TEST_F(MemberFormTest, LookingAtTheCustomerOpensTheEditWindowAndLeavesTheRegisterFiltersEmpty) {
    TMemberForm& w = open();
    w.RzBitBtn5Click();  // nothing listed: nothing happens
    w.FlatEdit6->setText("李四");
    w.RzBitBtn1Click();
    w.DBGridEh2->setCurrentRow(0);
    w.RzBitBtn5Click();
    TKeHuForm& k = KeHuForm();
    EXPECT_FALSE(k.isVisible());
    EXPECT_TRUE(k.RzComboBox2->currentText().isEmpty());
    EXPECT_TRUE(k.RzComboBox7->currentText().isEmpty());
    QWidget* edit = nullptr;
    // The editor is found by its class name among the visible top-level windows, so this test
    // needs no header for it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && QString(top->metaObject()->className()) == "TKehu_EDIT") edit = top;
    ASSERT_NE(edit, nullptr);
}
}  // namespace
