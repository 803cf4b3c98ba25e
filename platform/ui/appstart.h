#pragma once
// What every program of the system does as it starts: Qt's own dialogs and buttons in Chinese,
// and its close handling when the desktop session ends.
#include <functional>

class QObject;
class QTranslator;

// Chinese as the default locale and Qt's Chinese translations (qtbase_zh_CN.qm of
// qt6-translations-l10n) installed. Returns the installed translator, nullptr when the file is missing.
QTranslator* useChineseUi();

// Runs handler once when the session ends: the session manager's quit request, SIGTERM, SIGHUP
// or SIGINT. The handler closes the main window as a user would; the program then ends.
void onSessionEnd(QObject* context, std::function<void()> handler);
