/*
 * Creates the windows on demand and hands out references to them. Each accessor makes its window
 * if the pointer is empty and otherwise returns the existing one, so callers need not care who
 * comes first. CheckoutForm also attaches the parts that other files add to the main window.
 * destroyWindows ends them all, after which the accessors start anew; references obtained earlier
 * are then no longer valid.
 */
#include "cashdesk/windows.h"

#include <QPointer>

#include "cashdesk/guadan.h"
#include "cashdesk/jiesuo.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/loginform.h"
#include "cashdesk/mainform.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/receipts.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/shiftend.h"
#include "cashdesk/showprice.h"
#include "cashdesk/skins.h"
#include "cashdesk/tableboard.h"

namespace Cash {
namespace {
// A QPointer turns null when its object is deleted, whoever deletes it, so an accessor never
// returns a window that is gone.
QPointer<Tform1> g_main;
QPointer<TLoginForm> g_login;
QPointer<TSales_SelectPro> g_picker;
QPointer<TShowPrice> g_price;
QPointer<TSelectKeHuForm> g_kehu;
QPointer<TQRV_KehuADD> g_kehuAdd;
QPointer<Tjiesuo> g_jiesuo;
QPointer<TReadGuaDan> g_readGuaDan;
}  // namespace

Tform1& CheckoutForm() {
    if (!g_main) {
        // Set before the installers run, so a call of CheckoutForm from within one of them would
        // get this window and not build a second.
        g_main = new Tform1;
        installDevices(*g_main);
        installCustomerPanel(*g_main);
        installScreenLock(*g_main);
        installSkins(*g_main);
        installTableBoard(*g_main);
        installHeldOrders(*g_main);
        installShiftEnd(*g_main);
    }
    return *g_main;
}

TLoginForm& LoginForm() {
    if (!g_login) g_login = new TLoginForm;
    return *g_login;
}

TSales_SelectPro& PickerForm() {
    if (!g_picker) {
        g_picker = new TSales_SelectPro;
        g_picker->loadCategories();
    }
    return *g_picker;
}

TShowPrice& PriceForm() {
    if (!g_price) g_price = new TShowPrice;
    return *g_price;
}

TSelectKeHuForm& KehuForm() {
    if (!g_kehu) g_kehu = new TSelectKeHuForm;
    return *g_kehu;
}

TQRV_KehuADD& KehuAddForm() {
    if (!g_kehuAdd) g_kehuAdd = new TQRV_KehuADD;
    return *g_kehuAdd;
}

Tjiesuo& JiesuoForm() {
    // Built on the checkout window, which is created here if it does not exist yet.
    if (!g_jiesuo) g_jiesuo = new Tjiesuo(CheckoutForm());
    return *g_jiesuo;
}

TReadGuaDan& ReadGuaDanForm() {
    if (!g_readGuaDan) g_readGuaDan = new TReadGuaDan;
    return *g_readGuaDan;
}

QList<QWidget*> cartWindows() {
    QList<QWidget*> out;
    // Reads the pointers directly, because the accessors would create the missing windows. Hidden
    // windows are listed too; the check is only that they exist.
    for (QWidget* w : {static_cast<QWidget*>(g_picker.data()), static_cast<QWidget*>(g_price.data()),
                       static_cast<QWidget*>(g_kehu.data()), static_cast<QWidget*>(g_kehuAdd.data()),
                       static_cast<QWidget*>(g_readGuaDan.data())})
        if (w) out << w;
    return out;
}

void destroyWindows() {
    // The checkout window goes last, since Tjiesuo was given a reference to it. Deleting a window
    // never created is harmless, as its pointer is null.
    delete g_readGuaDan.data();
    delete g_jiesuo.data();
    delete g_kehuAdd.data();
    delete g_kehu.data();
    delete g_price.data();
    delete g_picker.data();
    delete g_login.data();
    delete g_main.data();
}
}  // namespace Cash
