#pragma once
// The fixed reports of the menu "常用报表(&D)", the attendance items and the quick list. Each handler
// tests its permission, then fills the date-range dialog, the result window, or hands over to the
// window of another area that owns the report. Registered in WindowRegistry under the handler names.
#include <QList>
#include <QString>

namespace ReportLaunchers {

// One report that goes through the date-range dialog.
struct DatedReport {
    const char* handler;
    const char* title;
    int right;              // 0: no test
    const char* refusal;    // empty: refused silently
    const char* head;
    const char* dateField;
    const char* tail;
    const char* filterField;   // offered filter (its list); empty for none
    const char* filterColumn;  // the column the condition names, when not filterField itself
    bool logFirst = false;     // logs the title before the permission test
};
const QList<DatedReport>& datedReports();
// The gift report's head for a user with permission 35 (with the cost column).
QString giftHeadWithCost();

// Handlers; each uses the logged-in user's rights in Form1().state().
void N126Click();  // 进货每月成本表
void N129Click();  // 进货每日成本表
void N124Click();  // 商品进货汇总表
void N127Click();  // 商品进货排行榜
void N130Click();  // 进货品牌汇总表
void N131Click();  // 供货单位汇总表
void N37Click();   // 进货返点汇总表
void N132Click();  // 商品销售汇总表
void N142Click();  // 热销商品排行榜
void N137Click();  // 收银付款方式汇总
void N154Click();  // 商品赠品统计表
void N145Click();  // 销售类别汇总表
void N144Click();  // 销售品牌汇总表
void N139Click();  // 销售品名汇总表
void N46Click();   // 月度新增客户表
void N160Click();  // 月度销售情况表
void N61Click();   // 月度消费单数统计表
void N35Click();   // 下班结算记录
void N138Click();  // 收银下班结算记录表 → N35Click
void N4Click();    // 查看上下班记录
void N48Click();   // 客户类型人数汇总表
void N52Click();   // 客户区域人数汇总表
void N155Click();  // 盘盈盘亏汇总
void N134Click();  // 销售每日利润表 (sales profit window)
void N141Click();  // 销售每月利润表
void N31Click();   // 销售明细利润表
void N42Click();   // 销售单据利润表
void N143Click();  // 销售业绩排行榜
void N147Click();  // 盘点明细汇总表 (stock-taking list window)
void N153Click();  // 调拨明细汇总表 (transfer list window)
void N135Click();  // 拆装明细汇总表 (assembly list window)
void N150Click();  // 其他收支汇总表 (voucher list window)
void N152Click();  // 其他收支明细表

// Runs a dated report by handler name through the dialog (after its permission test).
void runDated(const QString& handler);
// Adds every handler above to WindowRegistry under its name.
void registerAll();

}  // namespace ReportLaunchers
