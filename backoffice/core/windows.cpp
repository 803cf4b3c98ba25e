#include "backoffice/core/windows.h"

#include <QPointer>
#include <vector>

#include "backoffice/core/logform.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/mainform.h"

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
}  // namespace

void atDestroyWindows(std::function<void()> destroy) { cleanups().push_back(std::move(destroy)); }

void destroyWindows() {
    auto c = std::move(cleanups());
    cleanups().clear();
    for (auto it = c.rbegin(); it != c.rend(); ++it) (*it)();
    delete g_log.data();
    delete g_login.data();
    delete g_form1.data();
}

namespace {
QString g_applicationTitle;
}
void setApplicationTitle(const QString& title) { g_applicationTitle = title; }
QString applicationTitle() { return g_applicationTitle; }
