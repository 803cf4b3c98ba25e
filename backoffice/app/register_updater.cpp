/*
 * Starts the separate updater program. The registered command passes its tag and the OEM address
 * to start, which asks a running instance to close, checks that the program file exists and then
 * launches it through the function it was given.
 */
#include "backoffice/app/register_updater.h"

#include <QFileInfo>
#include <QThread>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "platform/appdir.h"
#include "platform/launcher.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

namespace UpdaterStart {

void start(int tag, const QString& oemWebAddress, const Starter& starter) {
    if (oemWebAddress == QStringLiteral("about:bank")) return;
    const QString updater = QStringLiteral("Renwold");
    if (SingleInstance::isRunning(updater)) {
        SingleInstance::requestClose(updater);
        // requestClose only asks, so the running instance gets 300 ms to end before the program is
        // started again.
        QThread::msleep(300);
    }
    const QString program = appPath(updater);
    if (!QFileInfo(program).isFile()) {
        // The start-up check stays quiet; the user who chose the command is told.
        if (tag == 0) Msg::warn(QStringLiteral("Renwold程序文件不存在，请重新安装软件。"));
        return;
    }
    starter(program, tag == 1 ? QStringList{QStringLiteral("doit")} : QStringList{});
}

}  // namespace UpdaterStart

void registerUpdaterCommand() {
    WindowRegistry::add(QStringLiteral("N21Click"), [](const QVariantMap& a) {
        // A missing Tag reads as 0, so a command opened without arguments counts as the user's own
        // choice.
        UpdaterStart::start(a.value(QStringLiteral("Tag")).toInt(), Form1().state().OemWebAddress,
                            [](const QString& p, const QStringList& args) { return startProgram(p, args); });
    });
}
