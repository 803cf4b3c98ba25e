#include <QApplication>

#include "backoffice/app/registerwindows.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/startup.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"
#include "platform/ui/msgdialogs.h"
#include "platform/singleinstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Msg::useDialogs();
    registerAllWindows();
    QApplication::setApplicationName(QStringLiteral("Storvane"));
    setApplicationTitle(QStringLiteral("进销存系统"));
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStringLiteral("Storvane"));
    if (!Startup::begin(instance)) return 0;

    TForm1& main = Form1();  // hidden until the login shows it
    TLoginForm& login = LoginForm();
    QObject::connect(&instance, &SingleInstance::closeRequested, &main, [&main, &login] {
        if (main.isVisible()) main.close();
        else login.close();
    });
    if (!login.FormCreate()) return 0;
    login.FormShow();
    login.show();
    const int rc = app.exec();
    destroyWindows();
    return rc;
}
