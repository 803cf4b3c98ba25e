/*
 * Drives the main window and the log window through their own members and compares widgets,
 * recorded message boxes and database rows with fixed values. Settings and users that a login
 * takes over are written before loginAs; the form and its state() are examined after it. Messages
 * go through msg: an answer is queued before the call that asks, and clear() drops what the login
 * or an earlier step has shown, so that later counts start from nothing. Handlers are often called
 * directly, so no real mouse or focus is needed.
 */
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QMenu>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "backoffice/core/logform.h"
#include "backoffice/core/summarypanel.h"
#include <QHeaderView>
#include <QTableView>
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/gbk.h"
#include "common/dbini.h"
#include "backoffice/core/login.h"
#include <QDateEdit>
#include "backoffice_fixture.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "shop.h"

class MainWindow : public BackofficeTest {};

TEST_F(MainWindow, QuickListPerArea) {
    TForm1& f = Form1();
    f.LoadListItem("系统设置");
    // An ASSERT, because item() returns null for a row that does not exist and the next lines
    // would dereference it.
    ASSERT_EQ(f.ListView1->count(), 3);
    EXPECT_EQ(f.ListView1->item(0)->text(), QStringLiteral("员工管理"));
    EXPECT_EQ(f.ListView1->item(1)->text(), QStringLiteral("在线帮助"));
    EXPECT_EQ(f.ListView1->item(2)->text(), QStringLiteral("Renwold"));
    // The area name must match exactly: with a leading space, as the caption in RzPanel4 has it,
    // no area is found, and the three entries from before are cleared.
    f.LoadListItem(" 系统设置");
    EXPECT_EQ(f.ListView1->count(), 0);
    f.FlatButton3Click();
    EXPECT_EQ(f.ListView1->count(), 9);
    // isVisibleTo asks whether the panel would show if the form did, so the form itself need not
    // be on screen.
    EXPECT_TRUE(f.SalesPanel1->isVisibleTo(&f));
    EXPECT_FALSE(f.JinHuoPanel1->isVisibleTo(&f));
    EXPECT_EQ(f.RzPanel4->text(), QStringLiteral(" 销售管理"));
    f.FlatButton2Click();
    EXPECT_EQ(f.ListView1->count(), 3);
    EXPECT_EQ(f.KucunList1->count(), 3);
}

TEST_F(MainWindow, ButtonsKeepTheirRelativePlaces) {
    TForm1& f = Form1();
    // A minimum size would limit the resize below, and the expected position holds for a panel of
    // exactly 1162 x 786.
    f.SalesPanel1->setMinimumSize(0, 0);
    f.SalesPanel1->resize(1162, 786);
    f.FormResize();
    EXPECT_EQ(f.toolButtons["FlatButton16"]->pos(), QPoint(512, 296));
    EXPECT_EQ(f.toolButtons["FlatButton16"]->text(), QStringLiteral("往来单位"));
}

TEST_F(MainWindow, FormulaTemplateAndAccountWarningsInOrder) {
    // Four settings but three warnings: "*1.3" is accepted as a formula while "**1.3" is not, and
    // a file name of one space counts as empty. Comparing the whole list also fixes the order.
    Settings::write(db(), "默认单价公式", "**1.3");
    Settings::write(db(), "默认批发价公式", "*1.3");
    Settings::write(db(), "销售单文件", " ");
    Settings::write(db(), "收银台的资金帐号", "");
    ASSERT_TRUE(loginAs("管理员", "594"));
    EXPECT_EQ(msg->texts(), (QStringList{"注意：单价公式有问题，请进入基础设置修改，否则新建商品时会出错。",
                                         "注意：销售单的打印格式文件为空，请在[基础设置]->[单据设置]中指定一个文件。",
                                         "注意：收银台的资金帐号不能为空，请在[基础设置]->[其它设置]中给收银台选定一个资金帐号。"}));
}

TEST_F(MainWindow, OemRulesHideHelpAndMakerLabel) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    EXPECT_TRUE(Form1().N36->isVisible());
    EXPECT_TRUE(Form1().RzLabel53->isVisibleTo(&Form1()));  // "Ambrel..." begins with a brand letter
    Form1().close();
    // The windows of the first login go, so that the checks after the second one do not read
    // labels left over from it.
    destroyWindows();
    // The OEM rows hold text encoded by putstr with this key. RzLabel1 shows the plain company
    // name at the end, so a change of key or encoding must be made on both sides.
    const QString key = DbIni::value(DbIni::kBrandingKey);
    Settings::write(db(), "OEM软件名称", putstr("好帮手", key, 3));
    Settings::write(db(), "OEM公司名称", putstr("好帮手公司", key, 3));
    Settings::write(db(), "OEM公司网址", putstr("about:bank", key, 3));
    ASSERT_TRUE(loginAs("管理员", "594"));
    EXPECT_FALSE(Form1().N36->isVisible());
    EXPECT_FALSE(Form1().RzLabel53->isVisibleTo(&Form1()));
    EXPECT_EQ(Form1().RzLabel1->text(), QStringLiteral("好帮手公司"));
}

TEST_F(MainWindow, BadStockTakeTimeIsReplacedOnActivation) {
    Settings::write(db(), "盘点时间", "abc");
    ASSERT_TRUE(loginAs("管理员", "594"));
    Form1().FormActivate();
    // The unusable text is replaced in the state by a fixed early time, and the user is told.
    EXPECT_EQ(Form1().state().LastStockTakeTime, QStringLiteral("2001-01-01 00:00:01"));
    EXPECT_TRUE(msg->saw("盘点时间错误，点击确定跳过。"));
}

TEST_F(MainWindow, OptionsAndMaximisedStartFromTheRow) {
    // One character per option, with option n at index n - 1.
    QString text(51, '0');
    text[23] = '1';  // 24: tray icon
    text[31] = '1';  // 32: maximised
    Settings::write(db(), "系统设置", text);
    ASSERT_TRUE(loginAs("管理员", "594"));
    EXPECT_TRUE(Form1().state().opt.OptTrayIcon);
    EXPECT_TRUE(Form1().state().opt.OptStartMaximised);
    // windowState() is a set of flags, so the bit is masked out instead of comparing the whole
    // value.
    EXPECT_TRUE(Form1().windowState() & Qt::WindowMaximized);
}

class LogViewer : public BackofficeTest {};

TEST_F(LogViewer, EachOpeningIsLoggedAndNeedsRight94) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    f.FlatButton4Click();
    f.Qitalist1->setCurrentRow(1);
    f.Qitalist1DblClick();
    EXPECT_TRUE(LogForm().isVisible());
    // Hidden in between so that the second double click is a new opening, which adds the second
    // log row.
    LogForm().hide();
    f.Qitalist1DblClick();
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='查看系统日志'").toInt(), 2);
    LogForm().hide();
    // 93 ones and then a zero: the rights string is granted up to 93, and the one at index 93,
    // right 94, is refused. The form was hidden just before, so its staying invisible shows the
    // refusal.
    f.state().UserRights = QString(93, '1') + "0";
    f.Qitalist1DblClick();
    EXPECT_TRUE(msg->saw("您没有权限!"));
    EXPECT_FALSE(LogForm().isVisible());
}

TEST_F(LogViewer, DateQueryNewestFirstAndSearchByNumber) {
    // One row lies before the default range of 13 February to 17 March and one after it, so two of
    // the four remain.
    for (const char* t : {"2026-02-10 10:00:00", "2026-02-14 08:00:00", "2026-03-16 09:00:00", "2026-03-18 09:00:00"})
        db().exec("insert into 日志表(操作员,操作,时间) values('甲','动作',:t)", {{"t", QString::fromUtf8(t)}});
    TLogForm& log = LogForm();
    EXPECT_EQ(log.StartDate->date(), QDate(2026, 2, 13));
    EXPECT_EQ(log.EndDate->date(), QDate(2026, 3, 17));
    log.QueryByDate();
    ASSERT_EQ(log.Model->rowCount(), 2);
    EXPECT_EQ(log.Model->index(0, 3).data().toString(), QStringLiteral("2026-03-16 09:00:00"));
    EXPECT_EQ(log.Model->index(1, 0).data().toInt(), 2);
    // Row 4 is dated 18 March, past the EndDate checked above, so the search by number is not
    // limited by the date range.
    log.SearchEdit->setText("4");
    log.QueryByText();
    ASSERT_EQ(log.Model->rowCount(), 1);
    EXPECT_EQ(log.Model->index(0, 3).data().toString(), QStringLiteral("2026-03-18 09:00:00"));
}

TEST_F(MainWindow, DatabaseAdjustmentWarnsOfOldDatesAndReportsCompletion) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    // The login is already over, so the warning about this sale comes from the adjustment alone.
    db().exec("insert into 销售记录表(单号,日期) values('XS1','1899-12-30')");
    folder->write("data/UpdateOK.ini", "x");
    folder->write("update/update_list.txt", "x");
    msg->clear();
    // The closing box offers OK and Cancel for a visit to the website; Cancel declines it.
    msg->answer(Msg::Answer::Cancel);
    Form1().N41Click();
    ASSERT_EQ(msg->shown().size(), 2);
    EXPECT_EQ(msg->shown()[0].text,
              QStringLiteral("注意，销售记录表有日期是小于1900年的日期记录，会导致数据出错。单号是：XS1，建议删除这个销售单重新录入。"));
    EXPECT_TRUE(msg->shown()[1].text.startsWith(QStringLiteral("恭喜，更新调整完毕，累积更新如下：")));
    EXPECT_TRUE(msg->shown()[1].text.endsWith(QStringLiteral("访问官方网站了解更多？")));
    EXPECT_EQ(msg->shown()[1].buttons, Msg::Buttons::OkCancel);
    EXPECT_FALSE(QFileInfo::exists(folder->file("data/UpdateOK.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("update/update_list.txt")));

    // Run again with the completion hidden: only the date warning, nothing else changes.
    Form1().N41Tag = 1;
    msg->clear();
    Form1().N41Click();
    // The sale from 1899 is still in the table, so its warning appears again.
    EXPECT_EQ(msg->shown().size(), 1);
}

TEST_F(MainWindow, SummaryHeadingRecountsAndSaysSo) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    // Entered straight into the database after the login, so the click on the heading has to count
    // again to arrive at 1.
    Shop::sale(db(), {.number = "XS1", .date = Clock::todayText()});
    // Resting the mouse on the heading tells what a click does.
    QPushButton* heading = Form1().Panel6->heading;
    Form1().show();
    Form1().grab();
    // Sent by hand in place of a resting mouse; sendEvent returns after the event is handled, so
    // the tooltip text can be read at once.
    QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), heading->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(heading, &rest);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("点击这里刷新销售信息"));
    QToolTip::hideText();
    msg->clear();
    heading->click();
    EXPECT_TRUE(msg->saw(QStringLiteral("已刷新销售信息数据。")));
    EXPECT_EQ(Form1().Panel6->Label2->text(), QStringLiteral("今天有效销售单共：1 张"));
}

TEST_F(LogViewer, PreviewExportAndSortByTheLastThreeColumns) {
    for (const char* a : {"乙动作", "甲动作"})
        db().exec("insert into 日志表(操作员,操作,时间) values('甲',:a,:t)", {{"a", QString::fromUtf8(a)}, {"t", Clock::nowText()}});
    TLogForm& log = LogForm();
    log.QueryByDate();
    ASSERT_EQ(log.Grid->rowCount(), 2);
    EXPECT_EQ(log.Grid->text(0, 2), QStringLiteral("甲动作"));  // newest first
    log.Grid->sortByColumn(2, Qt::AscendingOrder);
    // Ascending follows pinyin, jia before yi. By code point 乙 (U+4E59) would come before 甲
    // (U+7532), so a plain string comparison would fail here.
    EXPECT_EQ(log.Grid->text(0, 2), QStringLiteral("甲动作"));
    log.Grid->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(log.Grid->text(0, 2), QStringLiteral("乙动作"));
    log.Grid->sortByColumn(0, Qt::AscendingOrder);  // 编号 does not sort
    EXPECT_EQ(log.Grid->text(0, 2), QStringLiteral("乙动作"));

    QString title;
    // The lambda keeps a reference to the local title, so the hook must be reset before the test
    // ends; a later preview would otherwise write to a string that is gone.
    DataGrid::setPreviewHook([&](DataGrid&, const DataGrid::PrintOptions& o) { title = o.title; });
    log.PreviewButton->click();
    DataGrid::setPreviewHook(nullptr);
    EXPECT_EQ(title, QStringLiteral("用 户 操 作 日 志"));

    const QString path = folder->file("操作日志.csv");
    // Qt separates file filters by ";;"; the path and the third filter are queued before the click
    // that asks for them.
    msg->answerFile(path, GridExport::dialogFilter().split(QStringLiteral(";;"))[2]);
    log.ExportButton->click();
    EXPECT_TRUE(msg->saw(QStringLiteral("导出操作完毕")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is written in GBK, so its bytes must be decoded before the search.
    EXPECT_TRUE(Gbk::decode(f.readAll()).contains(QStringLiteral("乙动作")));
}

TEST_F(MainWindow, TrayIconFollowsTheOptionAndItsMenu) {
    QString opt(50, '0');
    opt[23] = '1';  // option 24
    Settings::write(db(), "系统设置", opt);
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    EXPECT_TRUE(f.trayEnabled());
    QStringList items;
    for (QAction* a : f.MiniMenu->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"显示软件界面", "最小化", "退出软件", "取消"}));
    f.MiniMenu->actions()[1]->trigger();
    EXPECT_TRUE(f.isMinimized());
    f.MiniMenu->actions()[0]->trigger();
    EXPECT_FALSE(f.isMinimized());
    EXPECT_TRUE(f.isVisible());
    f.MiniMenu->actions()[3]->trigger();  // 取消 does nothing
    EXPECT_TRUE(f.isVisible());
    // Comes last because it closes the window. Leaving also sets the user's online time back to
    // one day before now.
    f.MiniMenu->actions()[2]->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(onlineTime("管理员"), Clock::timeText(Clock::now().addDays(-1)));
}

TEST_F(MainWindow, TrayIconStaysOffWithoutTheOption) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    EXPECT_FALSE(Form1().trayEnabled());
}

TEST_F(MainWindow, ShowingAgainIsNotANewLogin) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    f.FlatButton3Click();
    // Compared with the count before hiding, so the number of logins made so far does not matter.
    const int logins = db().scalar("select count(*) from 日志表 where 操作='登录系统'").toInt();
    msg->clear();
    f.hide();
    f.show();
    EXPECT_EQ(db().scalar("select count(*) from 日志表 where 操作='登录系统'").toInt(), logins);
    EXPECT_TRUE(msg->shown().isEmpty());
    EXPECT_TRUE(f.SalesPanel1->isVisibleTo(&f));  // the area the user chose stays
}

TEST_F(MainWindow, DocumentNumbersForTheLoggedInUser) {
    addUser("小王", "1");
    // The staff number becomes part of the document number: XS, then 3, then the running number in
    // six digits, 000001.
    db().exec("update 员工资料表 set 工号='3' where 姓名='小王'");
    ASSERT_TRUE(loginAs("小王", "1"));
    TForm1& f = Form1();
    QLineEdit box;
    f.Makenewdanhao("销售记录表", &box, Clock::today(), "运费", "日期");
    EXPECT_EQ(box.text(), QStringLiteral("XS3000001"));
    // Asking for a number already stores a row under it, with the logged-in user as operator.
    EXPECT_EQ(db().scalar("select 操作员 from 销售记录表 where 单号='XS3000001'").toString(), QStringLiteral("小王"));
    // A width that is empty or no number counts as the default 6; more than 8 digits are 8.
    for (auto [width, number] : {std::pair{"", "XS3000001"}, {"abc", "XS3000001"}, {"3", "XS3001"}, {"12", "XS300000001"}}) {
        // Width 3 gives XS, 3 and 001; width 12 is cut to 8 and gives XS, 3 and 00000001.
        f.state().DocNumberWidth = width;
        box.clear();
        f.Makenewdanhao("销售记录表", &box, Clock::today(), "运费", "日期");
        EXPECT_EQ(box.text(), QString::fromUtf8(number)) << width;
        // Still one row and still number 1 after each pass: an unused document from the pass
        // before does not pile up.
        EXPECT_EQ(db().scalar("select count(*) from 销售记录表").toInt(), 1) << width;
    }
    // The reserved row was never filled in, so it counts as empty and is removed.
    f.ClearEmptyDan("销售记录表", "运费");
    EXPECT_EQ(db().scalar("select count(*) from 销售记录表").toInt(), 0);
}
