/*
 * Drives the partner register through its public click handlers and reads the results from the
 * query, the grid, the recorded messages and the windows it opens. SetUp() provides four customers
 * of different kinds and one supplier, because kind and permission decide what is listed. search()
 * starts from empty boxes and rowOf() finds a code in the grid, so the tests do not rely on row
 * order. Commands on a partner take the current row, which therefore has to be set first.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuform.h"
#include "partners_fixture.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

namespace {

using namespace Shop;

class KeHuFormTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        partner("0001", "张三", "客户", 30, 0, {{"助记码", "zs"}, {"联系方式", "13800001111"}});
        partner("0002", "李四", "会员", 0, 10, {{"助记码", "ls"}, {"会员折扣", 0.9}});
        partner("0003", "王五", "批发");
        partner("0004", "会计事务所", "会员单位");
        partner("0005", "甲厂", "供应商", -20);
    }
    TKeHuForm& w = KeHuForm();
    QStringList listedCodes() {
        QStringList codes;
        for (int r = 0; r < w.ADOQuery1->count(); ++r) codes << w.ADOQuery1->value(r, "客户编号").toString();
        // Sorted, so that the comparisons do not depend on the order of the query.
        codes.sort();
        return codes;
    }
    void search(QComboBox* box, const QString& text) {
        // A text left in one of these boxes would narrow the next search as well.
        for (QComboBox* b : {w.RzComboBox2, w.RzComboBox7, w.RzComboBox6, w.RzComboBox1, w.RzComboBox10, w.RzComboBox5})
            setText(b, {});
        setText(box, text);
        w.RzBitBtn1Click();
    }
    // Gives -1 for a code that is not listed, which the deletion test uses to see that a row has
    // gone.
    int rowOf(const QString& code) {
        DataGrid* g = w.currentGrid();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->text(r, g->columnIndex("客户编号")) == code) return r;
        return -1;
    }
};

TEST_F(KeHuFormTest, FirstShowListsEveryPartnerButSuppliersAndReopeningFollowsTheTab) {
    w.show();
    EXPECT_EQ(w.RzPageControl1->currentIndex(), 0);
    EXPECT_EQ(listedCodes(), QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_TRUE(w.DBGridEh1->isEnabled());
    EXPECT_EQ(w.StatusPanel1->text(), "记录总数：4");
    EXPECT_FALSE(w.grab().isNull());
    // The tab's columns, and a column the user hid, stay as they are when the list is read again.
    DataGrid* g = w.DBGridEh1;
    EXPECT_FALSE(g->isColumnVisible(g->columnIndex("客户地址")));
    EXPECT_TRUE(g->isColumnVisible(g->columnIndex("往来余额")));
    EXPECT_EQ(g->caption(g->columnIndex("客户名称")), "单位名称");
    // Stands for a user's own choice; the query that follows must not bring the column back.
    g->setColumnVisible(g->columnIndex("联系人"), false);
    w.RzBitBtn1Click();
    EXPECT_FALSE(g->isColumnVisible(g->columnIndex("联系人")));
    EXPECT_FALSE(g->isColumnVisible(g->columnIndex("客户地址")));
    EXPECT_EQ(g->visualIndex(g->columnIndex("客户编号")), 0);
    // Closed on 全部客户: an empty, disabled list until a query runs.
    w.close();
    w.show();
    EXPECT_EQ(w.ADOQuery1->count(), 0);
    EXPECT_FALSE(w.DBGridEh1->isEnabled());
    // Closed on another tab: the customers are listed again.
    w.RzPageControl1->setCurrentIndex(1);
    EXPECT_EQ(listedCodes(), QStringList({"0002", "0004"}));  // kinds containing 会员
    w.close();
    w.show();
    EXPECT_EQ(listedCodes(), QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_TRUE(db().exists("select 1 from 日志表 where 操作='查看客户资料明细'"));
}

TEST_F(KeHuFormTest, SearchBoxes) {
    w.show();
    // Texts are found anywhere in the value: 1111 finds 13800001111.
    struct Case {
        QComboBox* box;
        const char* text;
        QStringList codes;
    } cases[] = {
        {w.RzComboBox7, "张", {"0001"}},
        {w.RzComboBox2, "0002", {"0002"}},
        {w.RzComboBox1, "ls", {"0002"}},
        {w.RzComboBox10, "1111", {"0001"}},
        {w.RzComboBox6, "会", {"0002", "0004"}},  // typed by hand: every kind containing it
        {w.RzComboBox6, "供应商", {"0005"}},
        {w.RzComboBox5, "0.9", {"0002"}},
        {w.RzComboBox7, "无此人", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(c.box, QString::fromUtf8(c.text));
        EXPECT_EQ(listedCodes(), c.codes);
    }
    // A value that cannot match as SQL: bound, so it only finds nothing.
    search(w.RzComboBox7, "' or 1=1 --");
    EXPECT_EQ(listedCodes(), QStringList());
    // The discount box takes numbers only; other text brings a message and leaves the grid
    // disabled.
    search(w.RzComboBox5, "八折");
    EXPECT_TRUE(msg->saw("默认折扣必须是数字。"));
    EXPECT_FALSE(w.DBGridEh1->isEnabled());
}

TEST_F(KeHuFormTest, SuppliersNeedPermission2) {
    denyRight(2);
    w.show();
    // Shortens the list to 0001 first. After the refused search, a list of one shows that it was
    // kept, where a fresh default list would have four.
    search(w.RzComboBox7, "张");
    search(w.RzComboBox6, "供应商");
    EXPECT_TRUE(msg->saw("没有2号权限,不能查询供应商类型。"));
    EXPECT_EQ(listedCodes(), QStringList({"0001"}));  // the previous list stays
    w.RzPageControl1->setCurrentIndex(3);
    EXPECT_EQ(msg->lastText(), "您没有2权限!");
    w.FlatButton2Click();
    EXPECT_EQ(msg->lastText(), "您没有2权限!");
}

TEST_F(KeHuFormTest, BalanceColumnOnlyWhenTicked) {
    saleHeader("XS1", "0002", "李四", 0);
    saleLine("XS1", "0002", "李四", 12, 1);
    w.show();
    auto balanceOf = [this](const QString& code) {
        for (int r = 0; r < w.ADOQuery1->count(); ++r)
            if (w.ADOQuery1->value(r, "客户编号") == code) return w.ADOQuery1->value(r, "往来余额").toDouble();
        // No partner here has this balance, so a missing row cannot pass for a balance of 0.
        return -999.0;
    };
    // 0001 has an opening balance of 30, but the column reads 0 until the box is ticked.
    EXPECT_EQ(balanceOf("0001"), 0);
    w.YouxiaoCheck->setChecked(true);
    w.RzBitBtn1Click();
    EXPECT_EQ(balanceOf("0001"), 30);
    EXPECT_EQ(balanceOf("0002"), -12);
    // 30 for 0001 and -12 for 0002; the other two customers add 0.
    EXPECT_DOUBLE_EQ(w.DBGridEh1->footerValue(w.DBGridEh1->columnIndex("往来余额")).toDouble(), 18);
    // Never for the supplier kind.
    search(w.RzComboBox6, "供应商");
    // The box is still ticked and the opening balance is -20, yet the column stays at 0.
    EXPECT_EQ(balanceOf("0005"), 0);
}

TEST_F(KeHuFormTest, DeleteAskesRefusesPartnersStillInUseAndRemovesEveryRowOfTheCode) {
    partner("0001", "张三二号");  // the same code twice
    // This payment is what blocks the deletion of 0002 further down.
    customerPayment("0002", "李四", 5);
    w.show();
    denyRight(30);
    w.DBGridEh1->setCurrentRow(rowOf("0001"));
    w.ToolButtonDeleteClick();
    EXPECT_EQ(msg->lastText(), "您没有30权限!");
    // Right 30 sits at index 29, as the string counts from 0.
    Form1().state().UserRights[29] = '1';
    msg->answer(Msg::Answer::No);
    w.ToolButtonDeleteClick();
    EXPECT_EQ(msg->lastText(), "真的要删除这个客户吗?客户编号:0001");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='0001'"), 2);
    // No new answer is set, and this time the deletion goes ahead: the No above was good for one
    // question.
    w.ToolButtonDeleteClick();
    EXPECT_EQ(msg->lastText(), "删除完毕，请刷新。");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='0001'"), 0);
    EXPECT_EQ(rowOf("0001"), -1);  // listed again
    w.DBGridEh1->setCurrentRow(rowOf("0002"));
    w.ToolButtonDeleteClick();
    EXPECT_EQ(msg->lastText(), "该客户还有单据或往来明细，不能删除。客户编号:0002");
    EXPECT_EQ(count("select count(*) from 客户表 where 客户编号='0002'"), 1);
}

TEST_F(KeHuFormTest, ViewFillsTheEditWindowWithFiguresAndWarnings) {
    // The missing price type has to appear as 零售价 in the edit window, and the stored hash as 有密码.
    db().exec("update 客户表 set 客户密码=:p, 价格类型=NULL where 客户编号='0002'", {{"p", Md5Hex("1")}});
    saleHeader("XS1", "0002", "李四", 1);
    saleLine("XS1", "0002", "李四", 10, 2);
    // Same code but another name: this is what sets off the points warning.
    saleHeader("XS2", "0002", "李四旧名", 0);
    saleLine("XS2", "0002", "李四旧名", 1, 1);
    w.show();
    w.DBGridEh1->setCurrentRow(rowOf("0002"));
    msg->clear();
    w.FlatButton10Click();
    TKehu_EDIT& e = Kehu_EDIT();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.LoadedCode, "0002");
    EXPECT_EQ(e.FlatEdit6->text(), "李四");
    EXPECT_EQ(e.RzPanel1->text(), " 李四");
    EXPECT_EQ(e.FlatComboBox7->currentText(), "零售价");
    // 20 less the discount of 1. The 1 from XS2 is not in this figure, nor in the points below:
    // (20 - 1 + 10) × 2 = 58.
    EXPECT_EQ(e.FlatEdit1->text(), "-19");
    EXPECT_EQ(e.FlatEdit11->text(), QString::number((20 - 1 + 10) * 2));  // raw points × rate
    EXPECT_EQ(e.Label9->text(), "有密码");
    EXPECT_TRUE(e.Label15->isVisible() || !e.isVisible());
    // Two name forms in the sales lines: the points warning.
    ASSERT_EQ(msg->texts().size(), 1);
    EXPECT_TRUE(msg->texts()[0].startsWith("该客户的积分有问题"));
    // A code held twice: the duplicate warning.
    partner("0003", "王五二");
    // The second 0003 was added while the window was open, so the list is read again before a row
    // is chosen.
    w.RzBitBtn1Click();
    w.DBGridEh1->setCurrentRow(rowOf("0003"));
    msg->clear();
    w.FlatButton10Click();
    EXPECT_TRUE(msg->saw("客户资料里面有多个一样的客户编号，会导致客户余额或者积分错误，请修改客户编号，客户编号：0003"));
    EXPECT_EQ(Kehu_EDIT().Label9->text(), "无密码");
}

TEST_F(KeHuFormTest, AnalysesGoToTheResultWindow) {
    saleHeader("XS1", "0001", "张三", 0);
    saleLine("XS1", "0001", "张三", 50, 1);
    // Marks the sale as unpaid, so that the ranking by number of unpaid sales has one to count.
    db().exec("update 销售记录表 set 已清款=0");
    w.show();
    w.FlatButton6Click();
    // The analyses share this one result window, so the reference stays good while each button
    // replaces its title and rows.
    TShowSQLTable& r = ShowSQLTable();
    EXPECT_EQ(r.RzPanel1->text(), "往来客户余额");
    EXPECT_EQ(r.ADOQuery1->count(), 4);
    w.FlatButton7Click();
    ASSERT_EQ(r.ADOQuery1->count(), 1);
    EXPECT_EQ(r.ADOQuery1->value(0, "客户编号").toString(), "0001");
    // Opening balance 30 less the sale of 50. The other customers, none of them below zero, are
    // not in this list.
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, "总余额").toDouble(), -20);
    w.FlatButton5Click();
    EXPECT_EQ(r.RzPanel1->text(), "往来客户积分");
    w.FlatButton8Click();
    EXPECT_EQ(r.RzPanel1->text(), "客户欠款单数排名");
    EXPECT_EQ(r.ADOQuery1->value(0, "单数").toInt(), 1);
    w.FlatButton2Click();
    EXPECT_EQ(r.RzPanel1->text(), "往来供应商余额");
    ASSERT_EQ(r.ADOQuery1->count(), 1);
    EXPECT_DOUBLE_EQ(r.ADOQuery1->value(0, "余额").toDouble(), -20);
    // Enter in a grid: the supplier balances, not the partner.
    r.close();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.DBGridEh1->view(), &enter);
    EXPECT_TRUE(r.isVisible());
    EXPECT_FALSE(Kehu_EDIT().isVisible());
}

TEST_F(KeHuFormTest, LaunchersTestTheirPermissionsAndHandOverThePartner) {
    QVariantMap got;
    QString opened;
    for (const char* name : {"TKehuJZ_Form", "TGongyingJZ", "TKehuJF_Form", "TSalesDayReport"})
        WindowRegistry::add(QString::fromUtf8(name), [&got, &opened, name](const QVariantMap& a) {
            got = a;
            opened = QString::fromUtf8(name);
        });
    w.show();
    w.DBGridEh1->setCurrentRow(rowOf("0002"));
    w.FlatButton11Click();
    EXPECT_EQ(opened, "TKehuJZ_Form");
    EXPECT_EQ(got["Label15"].toString(), "0002");
    EXPECT_EQ(got["Label12"].toString(), "李四");
    EXPECT_EQ(got["windowTitle"].toString(), "往来客户批量结帐");
    w.FlatButton4Click();
    EXPECT_EQ(opened, "TKehuJF_Form");
    EXPECT_EQ(got["PartnerCode"].toString(), "0002");
    w.FlatButton13Click();
    EXPECT_EQ(opened, "TSalesDayReport");
    EXPECT_EQ(got["Label3"].toString(), "0002");
    // 0002 is a customer, so the supplier settlement is refused; opened keeps the name from the
    // click before.
    w.FlatButton9Click();
    EXPECT_EQ(msg->lastText(), "所选往来单位的不是供应商！");
    // A supplier row: the customer settlement turns into the supplier settlement.
    search(w.RzComboBox6, "供应商");
    // Emptied so that the name checked next comes from this click.
    opened.clear();
    w.FlatButton11Click();
    EXPECT_EQ(opened, "TGongyingJZ");
    EXPECT_EQ(got["windowTitle"].toString(), "供应商余额明细账");
    // Permissions.
    opened.clear();
    denyRight(28);
    w.FlatButton11Click();
    EXPECT_EQ(msg->lastText(), "您没有28权限!");
    denyRight(25);
    w.FlatButton13Click();
    EXPECT_EQ(msg->lastText(), "您没有25权限!");
    denyRight(2);
    w.FlatButton9Click();
    EXPECT_EQ(msg->lastText(), "您没有2权限!");
    // None of the three refused clicks opened a window.
    EXPECT_TRUE(opened.isEmpty());
    // Windows not in this program yet.
    WindowRegistry::clear();
    w.FlatButton3Click();
    EXPECT_EQ(msg->lastText(), "该功能在本程序中还不能使用。");
}

TEST_F(KeHuFormTest, MainWindowCommandsOpenTheRegisterByName) {
    ASSERT_TRUE(WindowRegistry::open("TKeHuForm", {}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.RzPanel3->isVisible());
    EXPECT_FALSE(w.RzPanel4->isVisible());
    setText(w.RzComboBox7, "张");
    // The keys are member names: a panel is shown or hidden, a box is filled, a click is run. A
    // QVariantMap is sorted by key, which puts RzBitBtn1Click before RzComboBox6, so the query has
    // to wait until the box is filled.
    ASSERT_TRUE(WindowRegistry::open("TKeHuForm", {{"RzPanel3", false},
                                                   {"RzPanel4", true},
                                                   {"RzComboBox6", "供应商"},
                                                   {"RzBitBtn1Click", true}}));
    // The 张 typed before must not survive, or the supplier search would find nothing.
    EXPECT_EQ(w.RzComboBox7->currentText(), "");
    EXPECT_EQ(listedCodes(), QStringList({"0005"}));
    EXPECT_TRUE(w.RzPanel4->isVisible());
    EXPECT_FALSE(w.RzPanel3->isVisible());
}

TEST_F(KeHuFormTest, PreviewPrintsTheGrid) {
    // Stays at -1 if the hook is not called.
    int rows = -1;
    QString title;
    DataGrid::setPreviewHook([&](DataGrid& g, const DataGrid::PrintOptions& o) {
        rows = g.rowCount();
        title = o.title;
    });
    w.show();
    w.ToolButtonPreviewClick();
    // The hook is shared by all grids and refers to locals of this test, so it is removed before
    // they go out of scope.
    DataGrid::setPreviewHook({});
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(title, "客 户 详 细 资 料");
    msg->answerPrinterCancel();
    w.ToolButtonPrintClick();
    ASSERT_FALSE(msg->shown().isEmpty());
    // Printing stops at the printer dialog, which was set to be cancelled, so nothing is printed.
    EXPECT_EQ(msg->shown().last().kind, "printer");
}

TEST_F(KeHuFormTest, EnterInASearchBoxRunsTheQuery) {
    w.show();
    setText(w.RzComboBox7, "李");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the line edit inside the combo box, where typing takes place.
    QApplication::sendEvent(w.RzComboBox7->lineEdit(), &enter);
    EXPECT_EQ(listedCodes(), QStringList({"0002"}));
    // The search panel folds away and back.
    w.ToolButtonSearchClick();
    EXPECT_FALSE(w.SearchPanel->isVisible());
    w.ToolButtonSearchClick();
    EXPECT_TRUE(w.SearchPanel->isVisible());
}

}  // namespace
