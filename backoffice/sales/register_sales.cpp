#include "backoffice/sales/register_sales.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/sales_dan_look.h"
#include "backoffice/sales/sales_manger.h"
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
// "TSales_Manger" (销售明细; the callers test permission 22 or their own): shows the list (its show
// step opens on this month of the user's warehouse), then takes the args:
//   "RzDateTimeEdit1", "RzDateTimeEdit2"  text "yyyy-MM-dd"  start and end date
//   "RzComboBox1" … "RzComboBox5"  text  发货仓库, 业务员, 附加说明, 摘要, 单号
//   "RzComboBox6"   text  清款状态 ("已清款", "未清款", "全部")
//   "RzButtonEdit2" text  购货单位           "YouxiaoCheck" bool  有效
//   "hidden"        bool  leave the list unshown (the customer settlement opens one order through it)
//   "run", "then"   text  "SpeedButton1Click" (开始查询) or "FlatButton1Click" (查看所选销售单), in that order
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
            Sales_Dan_Look().moveList = nullptr;  // no list to page through
            Sales_Dan_Look().openOrder(number);
        }
    });
    WindowRegistry::add(QStringLiteral("TSales_Manger"), [](const QVariantMap& args) { Sales_Manger().takeArgs(args); });
    WindowRegistry::add(QStringLiteral("TSales_SelectPro"), [](const QVariantMap&) {
        TSales_SelectPro& c = Sales_SelectPro();
        c.show();
        c.raise();
    });
    registerSalesReportWindows();
    registerTaobaoWindow();
}
