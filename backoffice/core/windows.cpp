#include "backoffice/core/windows.h"

#include <QPointer>
#include <algorithm>
#include <vector>

#include "backoffice/core/logform.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/tixingorm.h"

namespace {
QPointer<TForm1> g_form1;
QPointer<TLoginForm> g_login;
QPointer<TLogForm> g_log;
}  // namespace

TForm1& Form1() {
    if (!g_form1) g_form1 = new TForm1;
    return *g_form1;
}

TLoginForm& LoginForm() {
    if (!g_login) g_login = new TLoginForm;
    return *g_login;
}

TLogForm& LogForm() {
    if (!g_log) g_log = new TLogForm;
    return *g_log;
}

namespace {
std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> c;
    return c;
}

std::vector<void (*)()>& areaEnds() {
    static std::vector<void (*)()> a;
    return a;
}
}  // namespace

void atDestroyWindows(std::function<void()> destroy) { cleanups().push_back(std::move(destroy)); }

void atDestroyAreaWindows(void (*destroy)()) {
    if (destroy && std::find(areaEnds().begin(), areaEnds().end(), destroy) == areaEnds().end())
        areaEnds().push_back(destroy);
}

void destroyWindows() {
    // The areas' windows first: they may still call on the main window while they close.
    for (auto it = areaEnds().rbegin(); it != areaEnds().rend(); ++it) (*it)();
    auto c = std::move(cleanups());
    cleanups().clear();
    for (auto it = c.rbegin(); it != c.rend(); ++it) (*it)();
    destroyTiXingorm();
    destroySysSetForm();
    destroyPubDateSearch();
    destroyShowSQLTable();
    delete g_log.data();
    delete g_login.data();
    delete g_form1.data();
}

namespace {
QString g_applicationTitle;
}
void setApplicationTitle(const QString& title) { g_applicationTitle = title; }
QString applicationTitle() { return g_applicationTitle; }
