#include <QApplication>

#include "backoffice/app/registerwindows.h"
#include "backoffice/core/login.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/startup.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/appstart.h"
#include "platform/ui/msgdialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useChineseUi();
    Msg::useDialogs();
    registerAllWindows();
    QApplication::setApplicationName(QStringLiteral("Storvane"));
    setApplicationTitle(QStringLiteral("进销存系统"));
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStringLiteral("Storvane"));
    if (!Startup::begin(instance)) return 0;

    TForm1& main = Form1();  // hidden until the login shows it
    TLoginForm& login = LoginForm();
    // Another program's close request and the end of the desktop session close the program as the
    // user would, so the close handling signs the user off (also while the window sits in the tray).
    const auto closeAll = [&main, &login] {
        if (main.state().LoggedIn) main.close();
        else login.close();
    };
    QObject::connect(&instance, &SingleInstance::closeRequested, &main, closeAll);
    onSessionEnd(&main, closeAll);
    if (!login.FormCreate()) return 0;
    login.FormShow();
    login.show();
    const int rc = app.exec();
    destroyWindows();
    return rc;
}
