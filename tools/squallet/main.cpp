/*
 * Runs the compaction tool as a single instance: a second start shows a message and leaves with
 * exit code 0. A close request from another process and the end of the session both close the
 * window, which ends the event loop.
 */
#include <QApplication>

#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/appstart.h"
#include "platform/ui/msgdialogs.h"
#include "tools/squalletform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useChineseUi();
    QApplication::setApplicationName(QStringLiteral("Squallet"));
    Msg::useDialogs();

    SingleInstance instance(QStringLiteral("Squallet"));
    if (!instance.acquire()) {
        if (instance.failure() == SingleInstance::Failure::Running) Msg::info(QStringLiteral("Squallet已经运行。"));
        else Msg::error(QStringLiteral("DATA文件夹不能写入，Squallet不能运行。"));
        return 0;
    }
    TSqualletForm& w = SqualletForm();
    QObject::connect(&instance, &SingleInstance::closeRequested, &w, &QWidget::close);
    onSessionEnd(&w, [&w] { w.close(); });
    w.show();
    const int rc = app.exec();
    // The window is a QWidget on the heap, so it must be deleted while app still exists.
    destroySqualletForm();
    return rc;
}
