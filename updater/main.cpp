/*
 * Runs the updater as a single instance around its one window. The first argument "doit" keeps the
 * window hidden and lets the update proceed by itself; then a second start also leaves without a
 * message. The event loop ends when the window reports the end of its run.
 */
#include <QApplication>

#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/appstart.h"
#include "platform/ui/msgdialogs.h"
#include "updater/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useChineseUi();
    QApplication::setApplicationName(QStringLiteral("Renwold"));
    Msg::useDialogs();
    const QStringList args = QApplication::arguments();
    const bool unattended = args.size() > 1 && args[1] == QStringLiteral("doit");

    SingleInstance instance(QStringLiteral("Renwold"));
    if (!instance.acquire()) {
        if (instance.failure() == SingleInstance::Failure::NoLock)
            Msg::error(QStringLiteral("DATA文件夹不能写入，Renwold不能运行。"));
        else if (!unattended)
            Msg::info(QStringLiteral("Renwold已经运行。"));
        return 0;
    }
    Updater::Tform1& w = Updater::Form1();
    QObject::connect(&instance, &SingleInstance::closeRequested, &w, &QWidget::close);
    // Queued, so that quit() does not run inside the call that emits ended(). A hidden window
    // cannot be relied on to end the program by being closed.
    QObject::connect(&w, &Updater::Tform1::ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    onSessionEnd(&w, [&w] { w.close(); });
    // FormShow() comes first: it sets the program name and starts the check timer, which
    // CheckAutoMode() then finds running.
    w.FormShow();
    w.CheckAutoMode(args);
    if (!w.unattended()) w.show();
    const int rc = app.exec();
    Updater::destroyForm1();
    return rc;
}
