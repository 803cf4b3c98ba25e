#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>

#include <unistd.h>

#include "cashdesk/loginform.h"
#include "cashdesk/mainform.h"
#include "cashdesk/windows.h"
#include "common/db.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/msgdialogs.h"

namespace {
// The back office hands a direct login's password over a private pipe on standard input.
QString passwordFromStdin() {
    if (::isatty(STDIN_FILENO)) return {};
    QByteArray bytes;
    char buf[256];
    ssize_t n;
    while (bytes.size() < 4096 && (n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0) bytes.append(buf, int(n));
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
    return QString::fromUtf8(bytes);
}

// Only the shop's own database: a missing, empty or foreign file is reported and left as it is.
bool openShopDatabase(const QString& dataFile) {
    const QFileInfo fi(dataFile);
    if (!fi.isFile() || fi.size() == 0) {
        Msg::error(QStringLiteral("连接数据库失败。\n数据库文件不存在或是空的：") + dataFile);
        return false;
    }
    QString why;
    bool ours = false;
    if (Db::main().open(dataFile, &why)) {
        try {
            ours = Db::main().tableExists(QStringLiteral("缺省值设定表"));
        } catch (const DbError& e) {
            why = e.message();
        }
    }
    if (!ours) {
        Db::main().close();
        Msg::error(QStringLiteral("连接数据库失败。\n%1 不是本系统的数据库。%2").arg(dataFile, why));
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("收银台"));
    QApplication::setQuitOnLastWindowClosed(false);
    Msg::useDialogs();

    SingleInstance instance(QStringLiteral("收银台"));
    if (!instance.acquire()) {
        Msg::info(QStringLiteral("收银台已经运行。"), QStringLiteral("提示!"));
        return 0;
    }
    // The cash desk never creates or upgrades the database: that is the back office's.
    const QString dataFile = dataDir() + QStringLiteral("/data.mdb");
    if (!openShopDatabase(dataFile)) return 1;

    Cash::Tform1& main = Cash::CheckoutForm();
    Cash::TLoginForm& login = Cash::LoginForm();
    QObject::connect(&main, &Cash::Tform1::closed, &app, &QApplication::quit);
    QObject::connect(&instance, &SingleInstance::closeRequested, &main, [&main] {
        main.state().Tag = 1;
        main.close();
    });
    // The session ending closes the window without a question.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main, [&main](QSessionManager&) {
        main.state().Tag = 1;
        main.close();
    });
    if (!login.FormShow()) return 0;
    login.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("doit")) login.doit(args.at(2), passwordFromStdin());
    const int rc = app.exec();
    Cash::destroyWindows();
    return rc;
}
