#include "backoffice/core/cashdeskstart.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/msg.h"

namespace CashDeskStart {

QString programPath() { return appDir() + QStringLiteral("/收银台"); }

void signOff(const Db& db, const QString& user) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:str1"),
            {{QStringLiteral("s1"), Clock::timeText(Clock::now().addDays(-1))}, {QStringLiteral("str1"), user}});
    db.exec(QStringLiteral("delete from 销售记录表 where 运费 is null and 操作员=:u"), {{QStringLiteral("u"), user}});
    t.commit();
}

}  // namespace CashDeskStart

namespace {
// The sales order lives in another area: found by its class name, so core does not include it.
void closeShowingSalesOrder() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("TSales_Dan") && w->isVisible()) w->close();
}
}  // namespace

void FlatButton30Click() {
    if (Msg::ask(QStringLiteral("打开【收银台】需关闭后台，确定要打开【收银台】界面吗？"), QStringLiteral("提示"),
                 Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    closeShowingSalesOrder();
    const QString program = CashDeskStart::programPath();
    if (!QFileInfo(program).isFile())
        Msg::info(QStringLiteral("收银台程序文件不存在，请运行【Renwold】，可以通过更新来修复。"));
    MainState& s = Form1().state();
    // No heartbeat may stamp the user online again between the sign-off and the close.
    QTimer* heartbeat = Form1().DogTimer;
    const bool beating = heartbeat->isActive();
    heartbeat->stop();
    try {
        CashDeskStart::signOff(Db::main(), s.CurrentUser);
    } catch (const DbError& e) {
        // Still online, the cash desk would refuse the user: the back office stays as it was.
        if (beating) heartbeat->start();
        Msg::error(QStringLiteral("当前用户注销失败，收银台没有打开。\n") + e.message());
        return;
    }
    // The password goes over a pipe only the cash desk reads, never on its command line.
    startProgram(program, {QStringLiteral("doit"), s.CurrentUser}, s.CurrentPassword.toUtf8() + '\n');
    // Signed off already: the close must not touch 上线时间 again, the cash desk may be logged in by now.
    s.LoggedIn = false;
    Form1().close();
}
