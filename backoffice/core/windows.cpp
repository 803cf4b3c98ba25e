/*
 * Holds the program's title, which is empty until setApplicationTitle sets it.
 */
#include "backoffice/core/windows.h"

namespace {
QString g_applicationTitle;
}
void setApplicationTitle(const QString& title) { g_applicationTitle = title; }
QString applicationTitle() { return g_applicationTitle; }
