/*
 * Checks that Qt's own texts and the default locale become Chinese, and that termination signals
 * run the session-end callback just once.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QTranslator>
#include <gtest/gtest.h>

#include <csignal>

#include "platform/ui/appstart.h"

TEST(AppStart, QtSpeaksChinese) {
    QTranslator* t = useChineseUi();
    ASSERT_NE(t, nullptr) << "qtbase_zh_CN.qm of qt6-translations-l10n is missing";
    EXPECT_EQ(QLocale().name(), "zh_CN");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QLocale().dayName(1), QStringLiteral("星期一"));
    // The translator and default locale hold for the whole process, so both are put back for later
    // tests.
    QCoreApplication::removeTranslator(t);
    delete t;
    QLocale::setDefault(QLocale::c());
}

TEST(AppStart, TerminationRunsTheCloseHandlingOnce) {
    QObject context;
    int runs = 0;
    onSessionEnd(&context, [&runs] { ++runs; });
    std::raise(SIGTERM);
    QElapsedTimer t;
    t.start();
    while (runs == 0 && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(runs, 1);
    std::raise(SIGHUP);
    // Keeps the event loop turning long enough for a wrong second run to show.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 1);
}
