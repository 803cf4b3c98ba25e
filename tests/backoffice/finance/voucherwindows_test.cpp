// The voucher and account windows as a bookkeeper uses them, through the main window's commands:
// rent as a new voucher, a refund left as a draft and confirmed in the list, an edit, a transfer
// and a correction from the accounts window.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "backoffice/core/commands.h"
#include "backoffice/finance/moneyatm.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "backoffice/finance/shouzhimanger.h"
#include "platform/ui/grid.h"
#include "platform/ui/report.h"
#include "platform/ui/memtable.h"
#include "finance_fixture.h"
#include "typing.h"

namespace {

// Drives the entry, list, view and account windows through their click handlers and checks the
// messages shown, the window fields and the stored rows. The accessor functions hand back windows
// that keep their contents between calls, so a later step can find the lines or the number an
// earlier one left. Handlers ask their questions while they run, so the answer is set on msg
// before the click. Rights and the account list live in the main form's state, which some tests
// change before they act. Balances start from 现金 100 and 银行 0.
class VoucherWindowTest : public FinanceTest {
protected:
    // Uses EXPECT because the fatal ASSERT macros need a function returning void, and this one
    // returns the window. The grab renders the window once, so its layout is settled before a test
    // works with it.
    TShouzhi_Add& openEntry() {
        EXPECT_TRUE(Commands::run("FlatButton19Click"));
        TShouzhi_Add& w = Shouzhi_Add();
        EXPECT_TRUE(w.isVisible());
        w.grab();
        return w;
    }
    // Writes through the view's model in the edit role and sends no key events; the tests about
    // typing use real keys instead.
    void type(DataGrid* g, int row, int col, const QVariant& v) {
        QAbstractItemModel* m = g->view()->model();
        m->setData(m->index(row, col), v, Qt::EditRole);
    }
    // One voucher typed into the entry window and confirmed.
    void enter(TShouzhi_Add& w, const QString& item, double in, double out, const QString& account, bool valid) {
        // The button appends a line, so the last row is the new one, whatever the window already
        // holds.
        w.ToolButton6Click();
        const int r = w.MemTableEh1->count() - 1;
        type(w.DBGridEh1, r, 0, item);
        type(w.DBGridEh1, r, 1, in);
        type(w.DBGridEh1, r, 2, out);
        type(w.DBGridEh1, r, 4, account);
        w.RzCheckBox1->setChecked(valid);
        msg->answer(Msg::Answer::Yes);
        w.SpeedButton1Click();
    }
};

TEST_F(VoucherWindowTest, RentIsSavedAndTheWindowStartsTheNextVoucher) {
    TShouzhi_Add& w = openEntry();
    const QString first = w.RzEdit1->text();
    EXPECT_EQ(first, "SZ07000001");
    EXPECT_EQ(w.FlatComboBox1->currentText(), "日常开支");
    EXPECT_EQ(w.FlatComboBox5->currentText(), "总仓");
    EXPECT_EQ(w.ComboBox1->currentText(), "收支单.fr3");
    w.FlatComboBox2->setEditText("老王");
    enter(w, "房租", 0, 1500, "银行", true);
    EXPECT_TRUE(msg->saw("收入总额为：0元，支出总额为：1500元，确定吗?"));
    EXPECT_TRUE(msg->saw("操作完成!"));
    EXPECT_EQ(db().scalar("select 经手人 from 临时收支表 where 单号='SZ07000001'").toString(), "老王");
    // Starting from 0, this shows that an account may go below zero.
    EXPECT_DOUBLE_EQ(balance("银行"), -1500);
    // Header fields stay, one new line with the first account, a new number.
    EXPECT_EQ(w.FlatComboBox2->currentText(), "老王");
    ASSERT_EQ(w.MemTableEh1->count(), 1);
    EXPECT_EQ(w.MemTableEh1->value(0, "zhanghu").toString(), "现金");
    EXPECT_EQ(w.RzEdit1->text(), "SZ07000002");
    w.close();
    // Closing gives back the unused number SZ07000002; a row with a null total would be a
    // reservation left behind.
    EXPECT_EQ(count("select count(*) from 临时收支表 where 收入总额 is null"), 0);
}

// Enter in the grid posts the line: blank amounts become 0 and a blank account the first one.
TEST_F(VoucherWindowTest, EnterInTheGridPostsTheLine) {
    TShouzhi_Add& w = openEntry();
    w.MemTableEh1->clear();
    // Appended straight to the table, because the window's own button would already fill in the
    // first account and leave nothing for Enter to do.
    const int r = w.MemTableEh1->append();
    w.MemTableEh1->setValue(r, 0, QStringLiteral("房租"));
    ASSERT_TRUE(w.MemTableEh1->value(r, "zhanghu").toString().isEmpty());
    w.DBGridEh1->view()->setFocus();
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the post follows the key
    EXPECT_FALSE(w.MemTableEh1->value(r, "inmoney").isNull());
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(r, "inmoney").toDouble(), 0);
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(r, "outmoney").toDouble(), 0);
    EXPECT_EQ(w.MemTableEh1->value(r, "zhanghu").toString(), "现金");
    w.close();
}

// A user types into the lines: the cells take keys as the grid shows them.
TEST_F(VoucherWindowTest, TypedKeysEditTheLines) {
    TShouzhi_Add& w = openEntry();
    w.MemTableEh1->clear();
    w.ToolButton6Click();
    // Sends keys to the cell, so the editor and its commit are tested along with the model.
    Typing::intoCell(w, *w.DBGridEh1, 0, 2, "1500");
    EXPECT_DOUBLE_EQ(w.MemTableEh1->value(0, "outmoney").toDouble(), 1500);
    w.close();
}

TEST_F(VoucherWindowTest, RefusalsLeaveTheVoucherUnsaved) {
    TShouzhi_Add& w = openEntry();
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "数据列表不能为空，请添加");
    w.ToolButton6Click();
    type(w.DBGridEh1, 0, 2, -5);
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "支出金额不能为负数，填数字就是支出了");
    // Another window of the same user took the reservation away meanwhile.
    const QString n = w.RzEdit1->text();
    // Removes the row behind the number in the window, so the save finds its reservation gone.
    db().exec("delete from 临时收支表 where 单号=:n", {{"n", n}});
    type(w.DBGridEh1, 0, 2, 5);
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "此单号已被使用，点击[确认]将重新获取单号。");
    EXPECT_NE(w.RzEdit1->text(), "");
    // Fetching a new number does not save the voucher: the user has to press save again.
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 0);
    // The voucher could now be saved; answering No to the question must still write nothing.
    msg->answer(Msg::Answer::No);
    w.SpeedButton1Click();
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 0);
}

TEST_F(VoucherWindowTest, NoAccountInTheListStopsTheSave) {
    // New lines take their account from this list, so it has to be emptied before the line is
    // added.
    Form1().state().accounts.items.clear();
    TShouzhi_Add& w = openEntry();
    w.ToolButton6Click();
    EXPECT_EQ(w.MemTableEh1->value(0, "zhanghu").toString(), "");
    type(w.DBGridEh1, 0, 1, 10);
    w.SpeedButton1Click();
    EXPECT_EQ(msg->lastText(), "操作账户不能为空!");
}

TEST_F(VoucherWindowTest, DraftIsConfirmedEditedAndCopiedFromTheList) {
    TShouzhi_Add& w = openEntry();
    enter(w, "供应商退款", 80, 0, "现金", false);
    w.close();
    EXPECT_DOUBLE_EQ(balance("现金"), 100);

    ASSERT_TRUE(Commands::runEntry("CaiwuList1", "收支明细"));
    TShouZhiManger& list = ShouZhiManger();
    list.grab();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 1);
    QStringList shown;
    // Walks the columns by their place on the screen: c is the visual position and logicalIndex
    // gives the column there, so moved columns come out in the order the user sees and hidden ones
    // are left out.
    for (int c = 0; c < list.DBGridEh1->columnCount(); ++c) {
        const int logical = list.DBGridEh1->view()->horizontalHeader()->logicalIndex(c);
        if (list.DBGridEh1->isColumnVisible(logical)) shown << list.DBGridEh1->caption(logical);
    }
    EXPECT_EQ(shown.join(',').toStdString(), "日期,单号,收支类别,经手人,收支单位,使用人,附加说明,收入总额,支出总额,有效");
    msg->answer(Msg::Answer::Yes);
    list.FlatButton6Click();
    EXPECT_TRUE(msg->saw("操作完毕，请稍候，数据缓冲3-5秒才会刷新。"));
    EXPECT_DOUBLE_EQ(balance("现金"), 180);

    list.ToolButton14Click();
    // Confirming a second time is refused with a message, so the 80 cannot be booked twice.
    list.FlatButton6Click();
    EXPECT_EQ(msg->lastText(), "该收支单已是有效状态！");

    list.FlatButton8Click();
    Tshouzhi_Look& look = shouzhi_Look();
    look.grab();
    EXPECT_TRUE(look.RzCheckBox1->isChecked());
    EXPECT_FALSE(look.FlatComboBox1->isEnabled());
    denyRight(73);
    look.ToolButton6Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    // Rights are numbered from 1 but the string is indexed from 0, so right 73 is character 72.
    Form1().state().UserRights[72] = QLatin1Char('1');
    look.ToolButton6Click();
    EXPECT_TRUE(look.FlatComboBox1->isEnabled());
    // The view window takes edits only after ToolButton6Click has switched it over, which is what
    // the right guards.
    type(look.DBGridEh1, 0, 1, 90);
    msg->answer(Msg::Answer::Yes);
    look.FlatButton2Click();
    EXPECT_TRUE(msg->saw("操作完成!"));
    // 100 + 90: the re-save replaces the 80 booked before and does not add to it, which would give
    // 270.
    EXPECT_DOUBLE_EQ(balance("现金"), 190);
    EXPECT_EQ(db().scalar("select 有效 from 临时收支表").toInt(), -1);

    // 转入: the lines go after those the entry window holds, under its own number.
    TShouzhi_Add& entry = Shouzhi_Add();
    look.ToolButton10Click();
    EXPECT_TRUE(entry.isVisible());
    // The entry window still holds the new line it started after its save, so the copied one comes
    // second, at index 1.
    EXPECT_EQ(entry.MemTableEh1->count(), 2);
    EXPECT_DOUBLE_EQ(entry.MemTableEh1->value(1, "inmoney").toDouble(), 90);
    EXPECT_NE(entry.RzEdit1->text(), db().scalar("select 单号 from 临时收支表 where 收入总额 is not null").toString());
}

TEST_F(VoucherWindowTest, ListCommandsOfTheMainWindow) {
    denyRight(72);
    // Without the right the entry reports false as well as showing the message.
    EXPECT_TRUE(Commands::runEntry("ListView1", "其他收支明细表") == false);
    EXPECT_EQ(msg->lastText(), "您没有权限!");
    Form1().state().UserRights[71] = QLatin1Char('1');
    ASSERT_TRUE(Commands::runEntry("ListView1", "其他收支明细表"));
    EXPECT_EQ(PubDateSearch().TitleText->text(), "收支明细记录查询");
    // The search window is shared between lists, so the command must set both its title and the
    // field it filters by.
    EXPECT_EQ(PubDateSearch().FilterField, "费用名称");
    denyRight(86);
    // Here the command reports true although the right is missing; only the message tells of the
    // refusal.
    ASSERT_TRUE(Commands::run("N150Click"));
    EXPECT_EQ(msg->lastText(), "您没有权限!");
}

TEST_F(VoucherWindowTest, AccountsWindowTransfersAndCorrects) {
    ASSERT_TRUE(Commands::run("FlatButton20Click"));
    TMoneyATMForm& atm = MoneyATMForm();
    atm.grab();
    ASSERT_EQ(atm.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(atm.currentRow().value("帐号名称").toString(), "现金");
    EXPECT_DOUBLE_EQ(atm.currentRow().value("资金余额").toDouble(), 100);

    atm.FlatButton7Click();
    TMoneyDiaobo& d = MoneyDiaobo();
    EXPECT_EQ(d.SourceEdit->text(), "现金");
    d.AmountEdit->setText("30");
    // The rest follows the text as it changes, without a button: 100 - 30 = 70.
    EXPECT_EQ(d.RestEdit->text(), "70");
    d.TargetBox->setEditText("银行");
    msg->answer(Msg::Answer::Yes);
    d.FlatButton1Click();
    EXPECT_TRUE(msg->saw("确认把[现金]帐号的[30]元调拨到[银行]帐号上吗？"));
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    // The transfer needs a voucher number, yet it must leave neither an open entry window nor, as
    // checked below, an unused reservation.
    EXPECT_FALSE(Shouzhi_Add().isVisible());
    EXPECT_DOUBLE_EQ(balance("现金"), 70);
    EXPECT_DOUBLE_EQ(balance("银行"), 30);
    EXPECT_EQ(count("select count(*) from 临时收支表 where 收入总额 is null"), 0);

    atm.FlatButton1Click();
    atm.FlatButton6Click();
    TMoney_Change_Form& c = Money_Change_Form();
    // The old amount is the balance after the transfer, not the 100 the window first showed.
    EXPECT_EQ(c.OldEdit->text(), "70");
    c.NewEdit->setText("64.5");
    // The difference is shown without a sign: 70 - 64.5 = 5.5, booked as an expense.
    EXPECT_EQ(c.DiffEdit->text(), "5.5");
    c.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "操作完毕");
    EXPECT_DOUBLE_EQ(balance("现金"), 64.5);

    denyRight(78);
    atm.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "您没有权限!");
}

// A typed amount that is no number, or more than money holds, is refused by its caption and books
// nothing: before, it counted 0 and set the account's balance or opening to 0.
TEST_F(VoucherWindowTest, AccountDialogsRefuseAnAmountThatIsNoNumber) {
    ASSERT_TRUE(Commands::run("FlatButton20Click"));
    TMoneyATMForm& atm = MoneyATMForm();
    atm.grab();
    const auto opening = [this] { return db().scalar("select 期初金额 from 现金银行表 where 帐号名称='现金'").toDouble(); };
    // Taken before any dialog is used, to compare with at the end.
    const double openingBefore = opening();
    const int vouchersBefore = count("select count(*) from 临时收支表");
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"abc", "“abc”不是数字。"},
        {"nan", "“nan”不是数字。"},
        {"1e308", "“1e308”超出范围，必须在-922337203685477和922337203685477之间。"},
    };
    for (const Case& c : cases) {
        atm.FlatButton6Click();
        Money_Change_Form().NewEdit->setText(c.typed);
        // Cleared before each click, so lastText can only come from the dialog under test.
        msg->clear();
        Money_Change_Form().FlatButton1Click();
        EXPECT_EQ(msg->lastText(), QStringLiteral("新的金额") + QString::fromUtf8(c.shown)) << c.typed;

        atm.FlatButton2Click();
        MoneySetForm().NewEdit->setText(c.typed);
        msg->clear();
        MoneySetForm().FlatButton1Click();
        EXPECT_EQ(msg->lastText(), QStringLiteral("新期初金") + QString::fromUtf8(c.shown)) << c.typed;

        atm.FlatButton7Click();
        MoneyDiaobo().AmountEdit->setText(c.typed);
        MoneyDiaobo().TargetBox->setEditText("银行");
        msg->clear();
        // Yes is set in advance so that a transfer which got as far as its question would be
        // booked and show up in the balances below.
        msg->answer(Msg::Answer::Yes);
        MoneyDiaobo().FlatButton1Click();
        EXPECT_EQ(msg->lastText(), QStringLiteral("调拨金额") + QString::fromUtf8(c.shown)) << c.typed;
    }
    atm.FlatButton6Click();
    // An empty field has its own wording, different from that for text that is no number.
    Money_Change_Form().NewEdit->setText("");
    Money_Change_Form().FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "新的金额“”不能为空。");

    EXPECT_DOUBLE_EQ(balance("现金"), 100);
    EXPECT_DOUBLE_EQ(balance("银行"), 0);
    EXPECT_DOUBLE_EQ(opening(), openingBefore);
    EXPECT_EQ(count("select count(*) from 临时收支表"), vouchersBefore);
}

TEST_F(VoucherWindowTest, AccountsWindowRenamesAndRefusesATakenName) {
    ASSERT_TRUE(Commands::run("FlatButton20Click"));
    TMoneyATMForm& atm = MoneyATMForm();
    atm.grab();
    msg->answerInput("银行");
    atm.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "已经有这个帐号名称了，请换一个名称。");
    msg->answerInput("保险柜");
    atm.FlatButton4Click();
    EXPECT_EQ(msg->lastText(), "操作完毕。");
    // The list in the main form follows the rename and the account keeps its place, so new
    // vouchers offer the new name at once.
    EXPECT_EQ(Form1().state().accounts.items, (QStringList{"保险柜", "银行"}));
    msg->answerInput("微信");
    atm.SpeedButton1Click();
    EXPECT_EQ(atm.DBGridEh1->rowCount(), 3);
    atm.FlatButton3Click();
    EXPECT_EQ(ShowSQLTable().RzPanel1->text(), "所选帐号钱流明细账");
}

}  // namespace

namespace {

// The shipped voucher template, copied into the program folder, prints the window's values.
TEST_F(VoucherWindowTest, PreviewUsesTheShippedTemplate) {
    QFile src(QStringLiteral(QT_TESTCASE_SOURCEDIR) + "/../data/收支单格式/收支单.fr3");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    folder->write("data/收支单格式/收支单.fr3", src.readAll());
    TShouzhi_Add& w = openEntry();
    w.ToolButton6Click();
    type(w.DBGridEh1, 0, 0, "房租");
    type(w.DBGridEh1, 0, 2, 1500);
    QStringList texts;
    // Starts as true, so the check below also fails if the hook is never called.
    bool builtin = true;
    Report::setPreviewHookForTests([&](Report::Document& d, bool) {
        builtin = d.isBuiltin();
        texts = d.pageTexts(0);
    });
    w.ToolButton5Click();
    // The hook holds references to local variables of this test, so it must be removed before they
    // go out of scope.
    Report::setPreviewHookForTests(nullptr);
    EXPECT_FALSE(builtin);
    EXPECT_TRUE(texts.contains("小店收支单")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("单号：" + w.RzEdit1->text()));
    // Accepts the amount with or without a thousands separator or decimals.
    EXPECT_TRUE(texts.contains("支出总额：1500") || texts.contains("支出总额：1,500") || texts.contains("支出总额：1500.00"))
        << texts.join('|').toStdString();
}

}  // namespace

namespace {

// A transfer takes over the number of a voucher being entered; the voucher's lines stay in its window.
// A number taken meanwhile is replaced and the transfer goes on.
TEST_F(VoucherWindowTest, TransferBorrowsTheEntryWindowsNumber) {
    TShouzhi_Add& w = openEntry();
    w.ToolButton6Click();
    type(w.DBGridEh1, 0, 2, 12);
    const QString borrowed = w.RzEdit1->text();
    ASSERT_TRUE(Commands::run("FlatButton20Click"));
    TMoneyATMForm& atm = MoneyATMForm();
    atm.FlatButton7Click();
    TMoneyDiaobo& d = MoneyDiaobo();
    d.AmountEdit->setText("10");
    d.TargetBox->setEditText("银行");
    msg->answer(Msg::Answer::Yes);
    d.FlatButton1Click();
    EXPECT_EQ(db().scalar("select 收支类别 from 临时收支表 where 单号=:n", {{"n", borrowed}}).toString(), "资金调拨");
    // Only the number is taken over: the unsaved line with 12 is still in the window.
    EXPECT_EQ(w.MemTableEh1->count(), 1);

    // The next transfer finds its borrowed number gone.
    w.show();
    const QString gone = w.RzEdit1->text();
    db().exec("delete from 临时收支表 where 单号=:n", {{"n", gone}});
    msg->answer(Msg::Answer::Yes);
    d.FlatButton1Click();
    EXPECT_EQ(msg->lastText(), "操作完毕!");
    EXPECT_EQ(count("select count(*) from 临时收支表 where 收支类别='资金调拨'"), 2);
    // Each transfer whole: two lines under its own header.
    EXPECT_EQ(count("select count(*) from 临时收支明细记录 l where not exists (select 1 from 临时收支表 h "
                    "where h.单号 = l.单号 and h.收入总额 is not null)"),
              0);
    // Two transfers of two lines each; the failed attempt under the deleted number adds none.
    EXPECT_EQ(count("select count(*) from 临时收支明细记录"), 4);
    EXPECT_DOUBLE_EQ(balance("银行"), 20);
    EXPECT_EQ(w.MemTableEh1->count(), 1);
}

}  // namespace
