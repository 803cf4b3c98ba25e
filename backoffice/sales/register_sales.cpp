#include "backoffice/sales/register_sales.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_look.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/sales/taobao_form.h"

// "TSales_Dan" (新建销售单): restores and shows the order; with no args that is all (the main
// window's 新建销售单 and the order list's 新增). The new-partner dialog hands its customer over:
//   "RzButtonEdit1" text  customer name        "FlatEdit1"  text  address
//   "FlatEdit2"     text  phone                "FlatDBEdit3" text contact person
//   "JiaLabel"      text  price type           "FlatEdit4"  text  总折 (member discount)
//   "Label9"        text  customer code        "Label6"     text  往来余额
//   "Label1"        text  积分
//   "dozhekou"      bool  apply 总折 to every line
//   "FlatButton2Click" bool hide the customer search panel
//   "FlatComboBox2" text  the warehouse        "lines"      list  sales lines by field name, added
//                                                                  (a purchase order's 转销售)
// "TSales_Dan_Look" (查看销售单): opens the stored order locked. Args:
//   "单号"  text  the order's number; none: the window is only shown
// "TSales_SelectPro" (the product chooser) is shown by its callers, which set DocKind,
// TargetDataSet and ReturnForm first; opened by name it only shows.
void registerSalesWindows() {
    WindowRegistry::add(QStringLiteral("TSales_Dan"), [](const QVariantMap& args) { Sales_Dan().takeArgs(args); });
    WindowRegistry::add(QStringLiteral("TSales_Dan_Look"), [](const QVariantMap& args) {
        const QString number = args.value(QStringLiteral("单号")).toString();
        if (number.isEmpty()) {
            Sales_Dan_Look().show();
            Sales_Dan_Look().raise();
        } else {
            Sales_Dan_Look().openOrder(number);
        }
    });
    WindowRegistry::add(QStringLiteral("TSales_SelectPro"), [](const QVariantMap&) {
        TSales_SelectPro& c = Sales_SelectPro();
        c.show();
        c.raise();
    });
    registerSalesReportWindows();
    registerTaobaoWindow();
}
