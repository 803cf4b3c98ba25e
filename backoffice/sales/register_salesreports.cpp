#include "backoffice/sales/register_sales.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/salehuizong.h"
#include "backoffice/sales/salesdayreport.h"
#include "backoffice/sales/selectgongyingshang.h"
#include "backoffice/sales/selectproform.h"
#include "platform/ui/windowfit.h"

// "TSaleHuizong" (销量查询; the caller tests permission 24): the summaries, this month, the
// remembered mode. No args.
// "TSalesDayReport" (销售日报; the caller tests 25): today's report. Args:
//   "Label3"             text  the customer code the report keeps to until it closes
//   "Label3.HelpKeyword" text  that customer's name
// "TSelectProForm", "TSelectGongYingShang": the summary's pickers; opened by name they only show.
void registerSalesReportWindows() {
    WindowRegistry::add(QStringLiteral("TSaleHuizong"), [](const QVariantMap&) { WindowFit::showRestored(&SaleHuizong()); });
    WindowRegistry::add(QStringLiteral("TSalesDayReport"),
                        [](const QVariantMap& args) { SalesDayReport().takeArgs(args); });
    WindowRegistry::add(QStringLiteral("TSelectProForm"), [](const QVariantMap&) { WindowFit::showRestored(&SelectProForm()); });
    WindowRegistry::add(QStringLiteral("TSelectGongYingShang"),
                        [](const QVariantMap&) { WindowFit::showRestored(&SelectGongYingShang()); });
}
