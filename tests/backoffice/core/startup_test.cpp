/*
 * Checks how the database is opened at start, what the login window's caption says after a wrong
 * password, and whether the main window and the log viewer fit their space. The first test calls
 * startDatabase on a bare program folder, since the fixture would bring its own database. The
 * layout tests log in, let pending events run and only then measure the widgets.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QDateEdit>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QHeaderView>
#include <QScreen>
#include <gtest/gtest.h>

#include "backoffice/core/login.h"
#include "backoffice/core/logform.h"
#include "backoffice/core/summarypanel.h"
#include "backoffice_fixture.h"
#include "testserver.h"
#include "common/dbini.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/ui/grid.h"

TEST(StartDatabase, ClockIsCheckedBeforeAnythingIsCreated) {
    ProgramFolder folder;
    ScriptedMsg msg;
    Clock::setNow(QDateTime(QDate(2010, 1, 1), QTime(8, 0)));
    // On the server the run itself names the server in data/db.ini; nothing else may exist.
    const bool server = TestServer::active();
    EXPECT_FALSE(startDatabase());
    EXPECT_EQ(msg.texts(), QStringList{"电脑时间不正确，请双击屏幕右下角的时间处更改后再打开软件。"});
    if (!server) { EXPECT_FALSE(QFileInfo::exists(folder.file("data/db.ini"))); }
    EXPECT_FALSE(QFileInfo::exists(folder.file("data/data.mdb")));
    EXPECT_FALSE(Db::main().isOpen());

    // The same call succeeds once the clock is right, so the refused attempt must leave nothing
    // behind that blocks a later one.
    Clock::setNow(QDateTime(QDate(2026, 3, 16), QTime(8, 0)));
    EXPECT_TRUE(startDatabase());
    if (server) EXPECT_TRUE(Db::main().isServer());
    else EXPECT_TRUE(QFileInfo::exists(folder.file("data/data.mdb")));
    EXPECT_TRUE(Db::main().exists("select 1 from 员工资料表 where ID=1"));
    Db::main().close();
}

class LoginCaption : public BackofficeTest {};

TEST_F(LoginCaption, WrongPasswordCaptionShowsWithItsBox) {
    QString captionWhileOpen;
    // The callback runs while the message box is open, which is the only moment to see that the
    // caption changed before the box and not after it.
    msg->setWhileOpen([&captionWhileOpen](const ScriptedMsg::Shown&) { captionWhileOpen = LoginForm().windowTitle(); });
    EXPECT_FALSE(loginAs("管理员", "595"));
    EXPECT_EQ(msg->texts(), QStringList{"密码错误！"});
    EXPECT_EQ(captionWhileOpen, "密码错误！");
    EXPECT_EQ(LoginForm().windowTitle(), "密码错误！");
}

class WindowFit : public BackofficeTest {};

TEST_F(WindowFit, StatusBarTextsAreApartAndWholeAt1024) {
    // The earlier login time is written before loginAs, because the status bar shows the previous
    // login and not the one being made.
    db().exec("update 员工资料表 set 部门='中山路总店', 职位='店长', 上线时间='2026-03-15 18:02:11' where ID=1");
    ASSERT_TRUE(loginAs("管理员", "594"));
    TForm1& f = Form1();
    f.setWindowState(Qt::WindowNoState);
    f.resize(1024, 700);
    f.show();
    // Sizes and positions are settled only once the pending layout events have run.
    QCoreApplication::processEvents();
    ASSERT_LE(f.width(), 1024);
    EXPECT_EQ(f.statusLastLogin->text(), "您上次登陆时间是：2026-03-15 18:02:11");
    QList<QWidget*> parts = {f.statusDate, f.RzStatusPane1, f.statusWelcome, f.statusLastLogin, f.Panel6->SpeedButton1};
    // Sorting by x makes each pair in the loop real neighbours, whatever their order in the list.
    std::sort(parts.begin(), parts.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (int i = 0; i < parts.size(); ++i) {
        QWidget* w = parts[i];
        EXPECT_TRUE(w->isVisible());
        EXPECT_GE(w->width(), w->sizeHint().width()) << i;  // nothing cut off
        EXPECT_LE(w->geometry().right(), f.statusBar()->width()) << i;
        if (i + 1 < parts.size()) {
            // QRect::right() is x + width - 1, so a difference of 6 means five free pixels.
            EXPECT_GE(parts[i + 1]->x() - w->geometry().right(), 6) << i;  // apart
        }
    }
    f.grab();
}

TEST_F(WindowFit, LogViewerFitsTheScreenAndItsColumnsTheirText) {
    ASSERT_TRUE(loginAs("管理员", "594"));
    AddLog(db(), "管理员", "添加[单位]下拉选项设定，下拉值：一个相当长的下拉值文字");
    TLogForm& l = LogForm();
    // The size is deliberately larger than the screen, so that showing the window has to cut it
    // down.
    l.resize(3000, 3000);
    l.show();
    QCoreApplication::processEvents();
    const QRect avail = l.screen()->availableGeometry();
    EXPECT_LE(l.width(), avail.width());
    EXPECT_LE(l.height(), avail.height());
    l.StartDate->setDate(QDate(2026, 3, 1));
    l.QueryByDate();
    QTableView* v = l.Grid->view();
    ASSERT_GT(l.Grid->rowCount(), 0);
    // Measured against the view's own font, the long entry logged above must fit without being
    // cut.
    for (int c : {1, 3})
        for (int r = 0; r < l.Grid->rowCount(); ++r)
            EXPECT_GE(v->columnWidth(c), v->fontMetrics().horizontalAdvance(l.Grid->text(r, c))) << c;
    l.grab();
}
