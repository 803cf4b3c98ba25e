// The main window's timers: the start-up jobs once after the show, the login heartbeat, and the
// reminders window at start when its option is on, and the fold of pending stock changes.
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/startupjobs.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/syssettings.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/heartbeat.h"
#include "common/stock.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/launcher.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

// Wires the timers once and starts them. The "wired" property on Timer1 guards the connects: a
// second call restarts the timers without connecting their slots again, which would run each slot
// twice per timeout.
void TForm1::startTimers() {
    if (!Timer1->property("wired").toBool()) {
        Timer1->setProperty("wired", true);
        connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
        connect(DogTimer, &QTimer::timeout, this, &TForm1::DogTimerTimer);
        connect(TixingTimer, &QTimer::timeout, this, &TForm1::TixingTimerTimer);
        connect(FoldTimer, &QTimer::timeout, this, &TForm1::FoldTimerTimer);
    }
    // Started without an argument, so it runs at the interval already set on the timer.
    FoldTimer->start();
    Timer1->start(1000);
    DogTimer->start(state_.DogTimerInterval);
    TixingTimer->start(1000);
}

void TForm1::Timer1Timer() {
    // Stopped first so that the start-up jobs run once per startTimers(); a job that opens a
    // dialog runs the event loop, and the one-second timer could otherwise enter here again.
    Timer1->stop();
    MainState& s = state_;
    StartupJobs::Context c{Db::main(), s.CurrentUser};
    c.autoUpdate = s.opt.OptAutoUpdate;
    c.backupFolder = SysSettings::folderPath(s.BackupFolder);
    c.versionLabel = LoginForm().Label2->text();
    // The updater's own command when this program has it; else its file, unattended.
    c.startUpdater = [] {
        if (WindowRegistry::open(QStringLiteral("N21Click"), {{QStringLiteral("Tag"), 1}})) return;
        const QString updater = appPath(QStringLiteral("Renwold"));
        if (QFileInfo::exists(updater)) startProgram(updater, {QStringLiteral("doit")});
    };
    c.backup = [](bool dateNaming, const QString& name) { return SysSetForm().Bakdata(dateNaming, name); };
    c.compactionToolExists = [] { return QFileInfo::exists(appPath(QStringLiteral("Squallet"))); };
    c.endCashDesk = [] {
        if (SingleInstance::isRunning(QStringLiteral("收银台"))) EndProcess(QStringLiteral("收银台"));
    };
    c.startCompaction = [this] {
        startProgram(appPath(QStringLiteral("Squallet")));
        close();
    };
    c.refreshSummary = [this] { RefreshSummary(); };
    c.appendCaption = [this](const QString& text) { setWindowTitle(windowTitle() + text); };
    StartupJobs::run(c);
    // Read after run(), which has the context to write its result into.
    s.LastUpdateText = c.lastUpdateText;
}

void TForm1::DogTimerTimer() {
    // A first interval of kFirstAfterUpdateMs serves for one beat; from here on the timer keeps
    // kIntervalMs. Any other starting interval from state_ stays as it is.
    if (DogTimer->interval() == Heartbeat::kFirstAfterUpdateMs) DogTimer->setInterval(Heartbeat::kIntervalMs);
    QString error;
    if (!Heartbeat::beat(Db::main(), state_.CurrentUser, &error)) {
        // No heartbeat until the next start: said once.
        DogTimer->stop();
        Msg::error(QStringLiteral("更新数据出错2，请确认连接状态。"));
    }
}

void TForm1::FoldTimerTimer() {
    // A tick with the database closed is skipped; the timer keeps running and the next tick tries
    // again.
    if (Db::main().isOpen()) Stock::foldPendingWhenIdle(Db::main());
}

void TForm1::TixingTimerTimer() {
    // One shot per startTimers(), also when the option is off.
    TixingTimer->stop();
    if (state_.opt.OptShowReminders) TiXingorm().open();
}
