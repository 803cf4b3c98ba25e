#include "backoffice/purchasing/register_purchasing.h"

#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/gongyingjz.h"
#include "backoffice/purchasing/jinhuodan_look.h"
#include "backoffice/purchasing/jinhuo_selectproduct.h"
#include "backoffice/purchasing/jinhuohuizong.h"
#include "backoffice/purchasing/jinhuoreport.h"
#include "backoffice/purchasing/jinhuodan.h"
#include "backoffice/purchasing/jinhuomanger.h"

// "TJinHuoDan_Look" (查看进货单; the list tests its permission): opens the stored order locked. Args:
//   "单号"       text  the order (the list's current row; its other columns may come along, unused)
//   "moveList"   std::function<bool(int step)>  moves the list's own cursor for 上  页/下  页, false
//   "listNumber" std::function<QString()>        at either end; then the list's current 单号
//   "numbers"    list  instead: the list's order numbers in shown order, paged over
//   "row"        int   the index of "单号" in "numbers" (found by number when left out)
//   No "单号" (an empty list): nothing happens.
// "TJinHuoDan" (新建进货单): restores and shows the window (a fresh number is reserved when it
// becomes visible; lines already entered stay). The caller tests permission 1 first. Args:
//   "商品编号"  text  a product whose variants are appended as lines (the new product window)
//   "lines"     list  purchase lines, each a map by the line table's field names (see
//                     purchaseservice.h), appended and posted (the stock window's 添加到进货单)
//   "FlatComboBox2" text  the warehouse box (the sales order's 转进货单)
// "TJinHuoManger" (进货明细; the callers test permission 2): shows the list restored (this month's
//   orders) unless "hidden" is true (the supplier settlement drives it unseen). Then the presets:
//   "RzDateTimeEdit1", "RzDateTimeEdit2"  date or "yyyy-MM-dd"  first and last day
//   "RzComboBox1" 收货仓库, "RzComboBox2" 经手人, "RzComboBox3" 附加说明, "RzComboBox4" 摘要,
//   "RzComboBox5" 单号, "RzComboBox6" 清款状态, "RzButtonEdit2" 供货单位: texts ("" empties)
//   "YouxiaoCheck"  bool  valid orders (else the invalid ones)
//   "run", "then"   the handlers to call next: "SpeedButton1Click" (开始查询), "FlatButton1Click"
//                   (查看所选进货单: opens TJinHuoDan_Look with "单号", and "moveList" /
//                   "listNumber" that move this list's current row for its 上  页/下  页)
//   "move"          int   the view's 上页 (-1) / 下页 (1): moves the list's current row and opens it
//                   in the view again; nothing at either end
// "TGongyingJZ" (供应商批量结帐; the callers test permission 2): sets the caption ("caption" or
//   "windowTitle"), "Panel1", "Label15" (the supplier code) and "Label12" (its name), then shows it and
//   lists the supplier's open orders when a name is given.
// "TJinhuohuizong" (进货汇总; the caller tests permission 13): the summaries dialog, this month.
// "TJinhuoReport" (进货月报; the caller tests permission 12): the period report dialog, this month.
// "TJinhuo_SelectProduct" is shown by the purchase windows themselves, with their line table.
void registerPurchasingWindows() {
    WindowRegistry::add(QStringLiteral("TJinHuoDan"), [](const QVariantMap& args) { JinHuoDan().ShowWith(args); });
    WindowRegistry::add(QStringLiteral("TJinHuoManger"), [](const QVariantMap& args) { JinHuoManger().ShowWith(args); });
    WindowRegistry::add(QStringLiteral("TGongyingJZ"), [](const QVariantMap& args) { GongyingJZ().ShowWith(args); });
    WindowRegistry::add(QStringLiteral("TJinhuohuizong"), [](const QVariantMap&) { Jinhuohuizong().ShowWith(); });
    WindowRegistry::add(QStringLiteral("TJinhuoReport"), [](const QVariantMap&) { JinhuoReport().ShowWith(); });
    WindowRegistry::add(QStringLiteral("TJinHuoDan_Look"), [](const QVariantMap& args) { JinHuoDan_Look().ShowWith(args); });
}
