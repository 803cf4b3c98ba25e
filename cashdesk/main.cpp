#include <QApplication>

#include <unistd.h>

#include "cashdesk/connection.h"
#include "cashdesk/loginform.h"
#include "cashdesk/mainform.h"
#include "platform/windowlife.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/appstart.h"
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
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useChineseUi();
    QApplication::setApplicationName(QStringLiteral("收银台"));
    QApplication::setQuitOnLastWindowClosed(false);
    Msg::useDialogs();

    SingleInstance instance(QStringLiteral("收银台"));
    if (!instance.acquire()) {
        Msg::info(QStringLiteral("收银台已经运行。"), QStringLiteral("提示!"));
        return 0;
    }
    // The cash desk never creates or upgrades the database: that is the back office's.
    if (!CashConnection::open(Db::main())) return 1;

    Cash::Tform1& main = Cash::CheckoutForm();
    Cash::TLoginForm& login = Cash::LoginForm();
    QObject::connect(&main, &Cash::Tform1::closed, &app, &QApplication::quit);
    // Another program's close request and the end of the desktop session close the window without
    // a question; its close handling still signs the cashier off and frees the reserved number.
    const auto closeQuietly = [&main] {
        main.state().Tag = 1;
        main.close();
    };
    QObject::connect(&instance, &SingleInstance::closeRequested, &main, closeQuietly);
    onSessionEnd(&main, closeQuietly);
    if (!login.FormShow()) return 0;
    login.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("doit")) login.doit(args.at(2), passwordFromStdin());
    const int rc = app.exec();
    destroyWindows();
    return rc;
}
