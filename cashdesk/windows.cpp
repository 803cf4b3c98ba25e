#include "cashdesk/windows.h"

#include <QPointer>

#include "cashdesk/loginform.h"
#include "cashdesk/mainform.h"

namespace Cash {
namespace {
QPointer<Tform1> g_main;
QPointer<TLoginForm> g_login;
}  // namespace

Tform1& CheckoutForm() {
    if (!g_main) g_main = new Tform1;
    return *g_main;
}

TLoginForm& LoginForm() {
    if (!g_login) g_login = new TLoginForm;
    return *g_login;
}

void destroyWindows() {
    delete g_login.data();
    delete g_main.data();
}
}  // namespace Cash
