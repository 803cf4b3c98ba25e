/*
 * Builds paths on one base folder, chosen anew at every call: the override, else the executable's
 * folder while an application object exists, else the current directory.
 */
#include "platform/appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_override;
}

QString appDir() {
    if (!g_override.isEmpty()) return g_override;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setAppDir(const QString& dir) { g_override = dir.isEmpty() ? QString() : QDir::cleanPath(dir); }

QString appPath(const QString& relative) { return QDir::cleanPath(appDir() + QLatin1Char('/') + relative); }

QString dataDir() { return appPath(QStringLiteral("data")); }
