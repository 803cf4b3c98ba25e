#include "backoffice/catalogue/register_stock.h"

#include "backoffice/catalogue/add_product3.h"
#include "backoffice/catalogue/cangku.h"
#include "backoffice/catalogue/cangku_add.h"
#include "backoffice/catalogue/chartform.h"
#include "backoffice/catalogue/kucunform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "platform/ui/windowfit.h"

// The commands test their permission first (库存信息 51, 仓库名称设定 97, 批量新建商品 9), then open:
//
// "TKuCunForm"    库存信息. No args: the filters keep their last values (the showing resets the
//                 period and puts the user's warehouse in the warehouse box).
//                 The reminders' "添加到进货单" on a low-stock row hands {"call": "添加到进货单"} with the row's
//                 "仓库", "商品编号", "品名", "规格" (or {"N2Click": true} with the boxes it fills:
//                 "CangkuBox" (仓库), "BianhaoEdit" (商品编号), "PinmingBox" (品名),
//                 "GuigeBox" (规格)); the window is then not shown, the row goes to the purchase order.
// "TCangku"       仓库设定. No args.
// "TAdd_product3" 批量新建商品. No args: its rows stay until saved or cleared.
// "TChart_Form"   分析图: draws at once. Args, after the window's fields:
//                   "ChartStatement"  text: the SELECT whose rows are drawn, values as named parameters
//                   "ChartLabelField" text: the column labelling each point or slice
//                   "ChartValueField" text: the numeric column drawn
//                   "ChartParams"     map: the statement's parameter values (":code" -> code ...), bound
//                 The archive's two price charts use PriceChart::purchasePriceSql() (label 短日期,
//                 value 进价) and PriceChart::salesPriceSql() (label 短日期, value 售价), each with
//                 {":code": the product code}: the average unit price of each day's valid lines.
void registerStockWindows() {
    WindowRegistry::add(QStringLiteral("TKuCunForm"), [](const QVariantMap& args) {
        const auto text = [&args](const char* key) { return args.value(QString::fromUtf8(key)).toString(); };
        if (args.value(QStringLiteral("N2Click")).toBool()) {
            KuCunForm().AddLowStockRow(text("CangkuBox"), text("BianhaoEdit"), text("PinmingBox"), text("GuigeBox"));
            return;
        }
        // The reminders' low-stock row: 仓库, 商品编号, 品名, 规格 and "call" = "添加到进货单".
        if (text("call") == QStringLiteral("添加到进货单")) {
            KuCunForm().AddLowStockRow(text("仓库"), text("商品编号"), text("品名"), text("规格"));
            return;
        }
        WindowFit::showRestored(&KuCunForm());
    });
    WindowRegistry::add(QStringLiteral("TCangku"), [](const QVariantMap&) { WindowFit::showRestored(&Cangku()); });
    WindowRegistry::add(QStringLiteral("TAdd_product3"), [](const QVariantMap&) { WindowFit::showRestored(&Add_product3()); });
    WindowRegistry::add(QStringLiteral("TChart_Form"), [](const QVariantMap& args) {
        Chart_Form().ShowChart(args.value(QStringLiteral("ChartStatement")).toString(),
                               args.value(QStringLiteral("ChartLabelField")).toString(),
                               args.value(QStringLiteral("ChartValueField")).toString(),
                               args.value(QStringLiteral("ChartParams")).toMap());
    });
}
