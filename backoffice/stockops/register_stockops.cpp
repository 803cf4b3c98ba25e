#include "backoffice/stockops/register_stockops.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/caizhuangmange.h"
#include "backoffice/stockops/diaobomanger.h"
#include "backoffice/stockops/pandianmanger.h"
#include "backoffice/stockops/stockopsui.h"

// Openers. The callers test the permissions first (commands.cpp, reportlaunchers.cpp).
// "TDiaobo_ADD" (新建调拨单): the new transfer window.
// "TDiaoboManger" (调拨明细): restores and shows the list. Args:
//   "call"  text  "FlatButton3Click" (调拨明细汇总表) or "FlatButton10Click" (调拨明细记录查询): runs that
//                 command instead, without showing the list
// "TPandianManger" (盘点明细): restores and shows the list. Args:
//   "call"  text  "FlatButton1Click" (盘点明细汇总表) or "FlatButton3Click" (盘点明细记录查询): runs that
//                 command instead, without showing the list
// "TPandianManger.ToolButton3Click" (新建盘点单): the list's 新增, which tests permission 56 itself.
// "TCaiZhuangForm" (新建拆装单): the new assembly document window.
// "TCaiZhuangMange" (拆装明细): restores and shows the list. Args:
//   "call"  text  "FlatButton1Click" (拆装明细汇总表) or "FlatButton10Click" (拆装明细记录查询)
void registerStockOpsWindows() {
    WindowRegistry::add(QStringLiteral("TCaiZhuangForm"), [](const QVariantMap&) { StockOpsUi::showRestored(&CaiZhuangForm()); });
    WindowRegistry::add(QStringLiteral("TCaiZhuangMange"), [](const QVariantMap& args) {
        const QString call = args.value(QStringLiteral("call")).toString();
        if (call == QStringLiteral("FlatButton1Click")) CaiZhuangMange().FlatButton1Click();
        else if (call == QStringLiteral("FlatButton10Click")) CaiZhuangMange().FlatButton10Click();
        else StockOpsUi::showRestored(&CaiZhuangMange());
    });
    WindowRegistry::add(QStringLiteral("TPandianManger"), [](const QVariantMap& args) {
        const QString call = args.value(QStringLiteral("call")).toString();
        if (call == QStringLiteral("FlatButton1Click")) PandianManger().FlatButton1Click();
        else if (call == QStringLiteral("FlatButton3Click")) PandianManger().FlatButton3Click();
        else StockOpsUi::showRestored(&PandianManger());
    });
    WindowRegistry::add(QStringLiteral("TPandianManger.ToolButton3Click"),
                        [](const QVariantMap&) { PandianManger().ToolButton3Click(); });
    WindowRegistry::add(QStringLiteral("TDiaobo_ADD"), [](const QVariantMap&) { StockOpsUi::showRestored(&Diaobo_ADD()); });
    WindowRegistry::add(QStringLiteral("TDiaoboManger"), [](const QVariantMap& args) {
        const QString call = args.value(QStringLiteral("call")).toString();
        if (call == QStringLiteral("FlatButton3Click")) DiaoboManger().FlatButton3Click();
        else if (call == QStringLiteral("FlatButton10Click")) DiaoboManger().FlatButton10Click();
        else StockOpsUi::showRestored(&DiaoboManger());
    });
}
