/*
 * Sets up the Chinese locale with Qt's own translations, and turns the end of a session into one
 * ordinary callback. Signals cannot run Qt code directly, so the signal handler writes a byte to a
 * socket pair and a notifier on the other end calls the handler from the event loop. The
 * application object must exist before either function is called.
 */
#include "platform/ui/appstart.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

QTranslator* useChineseUi() {
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(zh);
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(zh, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return nullptr;
    }
    QCoreApplication::installTranslator(t);
    return t;
}

namespace {
int g_fds[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pipe, read by the event loop.
extern "C" void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &b, 1);
}
}  // namespace

void onSessionEnd(QObject* context, std::function<void()> handler) {
    // Shared by all copies of `run`, so a quit request followed by SIGTERM still calls the handler
    // once.
    auto once = std::make_shared<bool>(false);
    auto run = [once, handler] {
        if (*once) return;
        *once = true;
        handler();
    };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, context, [run](QSessionManager&) { run(); });
    // Later calls reuse the pair. If it cannot be made, the signals keep their previous handling
    // and only the session manager's request remains.
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) return;
    auto* notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [run] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(g_fds[1], &b, 1);
        run();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
    // Without the handling the signals end the program again.
    QObject::connect(context, &QObject::destroyed, [] {
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::signal(sig, SIG_DFL);
    });
}
