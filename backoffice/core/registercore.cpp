#include "backoffice/core/registercore.h"

#include <QLabel>

#include "backoffice/core/cashdeskstart.h"
#include "backoffice/core/clearhistory.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/reportlaunchers.h"
#include "backoffice/core/syssetform.h"
#include "backoffice/core/tixingorm.h"
#include "backoffice/core/windowregistry.h"
#include "platform/ui/windowfit.h"

void registerCoreWindows() {
    // Report launchers, by handler name ("N126Click" ...): each tests its own permission.
    ReportLaunchers::registerAll();
    // "收 银 台" (no permission test): starts the cash desk for the logged-in user and closes the
    // back office. No args.
    WindowRegistry::add(QStringLiteral("FlatButton30Click"), [](const QVariantMap&) { FlatButton30Click(); });
    // 基础设置 (the command tests permission 91). args "call": "FlatButton4Click" runs the manual
    // backup ("手动备份数据库") without showing the window.
    WindowRegistry::add(QStringLiteral("TSysSetForm"), [](const QVariantMap& a) {
        if (a.value(QStringLiteral("call")).toString() == QStringLiteral("FlatButton4Click"))
            SysSetForm().FlatButton4Click();
        else
            SysSetForm().open();
    });
    // The settings window's 清空部分数据: the clear window asks for the password itself.
    WindowRegistry::add(QStringLiteral("TClearHistory"), [](const QVariantMap&) {
        TClearHistory& w = ClearHistory();
        WindowFit::showRestored(&w);
    });
    // The main menu's 手动备份数据库 runs the settings window's backup button.
    WindowRegistry::add(QStringLiteral("TSysSetForm.FlatButton4Click"),
                        [](const QVariantMap&) { SysSetForm().FlatButton4Click(); });
    // 自动提醒 (the command tests permission 93 first; the low-stock button opens it without).
    WindowRegistry::add(QStringLiteral("TTiXingorm"), [](const QVariantMap&) { TiXingorm().open(); });
    // TPubDateSearch: args TitleText, SelectHead, DateField, SelectTail, FilterField, FilterColumn,
    // AvgColumn1, AvgColumn2 (fragments of the program's own code only), HeadParams (map: values the
    // head's own parameters take, bound).
    WindowRegistry::add(QStringLiteral("TPubDateSearch"), [](const QVariantMap& a) {
        TPubDateSearch& d = PubDateSearch();
        d.TitleText->setText(a.value(QStringLiteral("TitleText")).toString());
        d.SelectHead = a.value(QStringLiteral("SelectHead")).toString();
        d.DateField = a.value(QStringLiteral("DateField")).toString();
        d.SelectTail = a.value(QStringLiteral("SelectTail")).toString();
        d.FilterField = a.value(QStringLiteral("FilterField")).toString();
        d.FilterColumn = a.value(QStringLiteral("FilterColumn")).toString();
        d.HeadParams = a.value(QStringLiteral("HeadParams")).toMap();
        d.AvgColumn1 = a.value(QStringLiteral("AvgColumn1")).toInt();
        d.AvgColumn2 = a.value(QStringLiteral("AvgColumn2")).toInt();
        d.open();
    });
}
