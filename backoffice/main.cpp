#include <QApplication>
#include <QFileInfo>

#include "backoffice/app/registerwindows.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/schema.h"
#include "platform/appdir.h"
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
    if (!instance.acquire()) {
        Msg::info(QStringLiteral("软件已经运行。"), QStringLiteral("提示!"));
        return 0;
    }
    // A new installation (no data/db.ini yet) gets a new database with the current layout. Where the
    // shop's database has gone missing, no empty one takes its place: the login says so.
    const bool newInstallation = !QFileInfo::exists(DbIni::path());
    DbIni::ensure();
    const QString dataFile = dataDir() + QStringLiteral("/data.mdb");
    if ((newInstallation || QFileInfo::exists(dataFile)) && Db::main().open(dataFile)) {
        try {
            Schema::ensure(Db::main());
        } catch (const DbError& e) {
            Msg::error(e.message());
        }
    }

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
