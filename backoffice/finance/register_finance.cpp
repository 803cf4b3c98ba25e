#include "backoffice/finance/register_finance.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/gudingform.h"
#include "backoffice/finance/jyform.h"
#include "backoffice/finance/lirunform.h"
#include "backoffice/finance/recordforms.h"
#include "backoffice/finance/moneyatm.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "backoffice/finance/shouzhimanger.h"

// Openers. The callers test the permissions first (commands.cpp, reportlaunchers.cpp).
// "TShouZhiManger" (其他收支明细): restores and shows the list. Args:
//   "call"  text  "FlatButton11Click" (其他收支汇总表, which tests 86) or "FlatButton1Click"
//                 (收支明细记录查询): runs that command instead, without showing the list
// "TShouZhiManger.FlatButton11Click", "TShouZhiManger.FlatButton1Click": the same two commands.
// "TShouZhiManger.ToolButton3Click" (新增): the new voucher window.
// "TShouzhi_Add": the new voucher window.
// "TGudingForm" (固定资产, permission 81 tested by the caller): restores and shows the register.
// "TQCGuDing" (批量新建固定资产): the opening grid, which tests permission 80 itself.
// "TLiRun_form" (销 售 利 润 查 询; permission 35 tested by the caller). Args:
//   "FlatComboBox10"  text  the report's name (the five of Profit::reports())
// "TJYForm" (营业分析; permission 75 tested by the caller): restores and shows it.
// "TMoneyATMForm" (资金银行): restores and shows the accounts window (the command tests 77).
void registerFinanceWindows() {
    WindowRegistry::add(QStringLiteral("TShouZhiManger"), [](const QVariantMap& args) {
        const QString call = args.value(QStringLiteral("call")).toString();
        if (call == QStringLiteral("FlatButton11Click")) ShouZhiManger().FlatButton11Click();
        else if (call == QStringLiteral("FlatButton1Click")) ShouZhiManger().FlatButton1Click();
        else FinanceUi::showRestored(&ShouZhiManger());
    });
    WindowRegistry::add(QStringLiteral("TShouZhiManger.FlatButton11Click"),
                        [](const QVariantMap&) { ShouZhiManger().FlatButton11Click(); });
    WindowRegistry::add(QStringLiteral("TShouZhiManger.FlatButton1Click"),
                        [](const QVariantMap&) { ShouZhiManger().FlatButton1Click(); });
    WindowRegistry::add(QStringLiteral("TShouZhiManger.ToolButton3Click"),
                        [](const QVariantMap&) { ShouZhiManger().ToolButton3Click(); });
    WindowRegistry::add(QStringLiteral("TMoneyATMForm"), [](const QVariantMap&) { FinanceUi::showRestored(&MoneyATMForm()); });
    WindowRegistry::add(QStringLiteral("TGudingForm"), [](const QVariantMap&) { FinanceUi::showRestored(&GudingForm()); });
    WindowRegistry::add(QStringLiteral("TQCGuDing"), [](const QVariantMap&) { QCGuDing().open(); });
    WindowRegistry::add(QStringLiteral("TLiRun_form"), [](const QVariantMap& args) {
        LiRun_form().openReport(args.value(QStringLiteral("FlatComboBox10")).toString());
    });
    WindowRegistry::add(QStringLiteral("TJYForm"), [](const QVariantMap&) { FinanceUi::showRestored(&JYForm()); });
    WindowRegistry::add(QStringLiteral("TShouzhi_Add"), [](const QVariantMap&) { FinanceUi::showRestored(&Shouzhi_Add()); });
}

void destroyFinanceWindows() {
    destroyMoneyWindows();
    destroyRecordForms();
    destroyLiRun_form();
    destroyJYForm();
    destroyAssetWindows();
    destroyshouzhi_Look();
    destroyShouzhi_Add();
    destroyShouZhiHuizong();
    destroyShouZhiManger();
}
