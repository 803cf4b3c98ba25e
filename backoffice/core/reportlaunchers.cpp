/*
 * Turns menu clicks into reports along three paths. Most handlers pass their own name to runDated,
 * which finds the matching row of SQL fragments and fills the shared date-range dialog. A few send
 * a finished statement straight to the result window, and others open a window registered by
 * another area, telling it what to run. Where a permission number applies, it is tested before
 * anything opens. registerAll has to run before a handler can be reached by name through
 * WindowRegistry.
 */
#include "backoffice/core/reportlaunchers.h"

#include <QLabel>

#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"

namespace ReportLaunchers {
namespace {

// Plain UTF-8 literals, because they fill the const char* refusal field of DatedReport; allowed()
// converts them only when a message is shown.
constexpr char kNo12[] = "没有12号权限";
constexpr char kNo35[] = "没有35号权限";

// Jet's format(x,'YYYY-MM') is substr of the stored "yyyy-MM-dd" text. A document's 优惠金额 is
// counted once: the lines are summed per document first, then per period. The period leads the
// inner grouping so the lines are read in one pass rather than through the 单号 index.
const QList<DatedReport> kReports = {
    {"N126Click", "进货每月成本表", 12, kNo12,
     "SELECT 月份,sum(金额) AS 进货金额,sum(优惠) as 优惠总额 FROM (SELECT substr(短日期,1,7) as 月份,"
     "sum(实价*数量) AS 金额,COALESCE((select max(采购明细表.优惠金额) from 采购明细表 where "
     "采购明细表.单号=采购明细记录表.单号),0) as 优惠 FROM 采购明细记录表 where 采购明细记录表.有效<>0 and   ",
     " 短日期", " GROUP BY substr(短日期,1,7),采购明细记录表.单号) GROUP BY 月份 ", "仓库", "采购明细记录表.仓库", true},
    {"N129Click", "进货每日成本表", 12, kNo12,
     "SELECT 月份,sum(金额) AS 进货金额,sum(优惠) as 优惠总额 FROM (SELECT substr(短日期,1,10) as 月份,"
     "sum(实价*数量) AS 金额,COALESCE((select max(采购明细表.优惠金额) from 采购明细表 where "
     "采购明细表.单号=采购明细记录表.单号),0) as 优惠 FROM 采购明细记录表 where 采购明细记录表.有效<>0 and   ",
     " 短日期", " GROUP BY substr(短日期,1,10),采购明细记录表.单号) GROUP BY 月份 ", "仓库", "采购明细记录表.仓库"},
    {"N124Click", "商品进货汇总表", 12, kNo12,
     "select 单号,商品类别,商品编号,品名,规格,单位,实价,sum(数量) as 数量,sum(数量*实价) as 实价小计 FROM 采购明细记录表 "
     "where 有效<>0 and ",
     " 短日期", " group by 单号,商品类别,商品编号,品名,规格,单位,实价 ", "仓库", ""},
    {"N127Click", "商品进货排行榜", 12, kNo12,
     "select 商品类别,商品编号,品名,规格,单位,sum(数量) as 进货量 FROM 采购明细记录表 where 有效<>0 and",
     " 短日期", " group by 商品类别,商品编号,品名,规格,单位 order by 商品编号 ", "仓库", ""},
    {"N130Click", "进货品牌汇总表", 12, kNo12,
     "select 品牌,sum(数量) as 数量,sum(数量*实价) as 进价小计 FROM 采购明细记录表 where 有效<>0 and", " 短日期",
     " group by 品牌 ", "", ""},
    {"N131Click", "供货单位汇总表", 12, kNo12,
     "select 商号,商名,sum(数量) as 件数,sum(实价*数量) as 本次总额 FROM 采购明细记录表 where 有效<>0 and ", " 短日期",
     " group by 商号,商名 ", "", ""},
    {"N37Click", "进货返点汇总表", 12, kNo12,
     "select 商品编号,品名,sum(数量) as 数量,sum(数量*实价) as 进价小计,sum(返点) as 返点小计 FROM 采购明细记录表 "
     "where 有效<>0 and",
     " 短日期", " group by 商品编号,品名 ", "", ""},
    {"N132Click", "商品销售汇总表", 36, "",
     "select 单号,商品编号,品名,规格,单位,销售员 as 业务员,sum(数量) as 数量,单价 as 原价,实价,sum(数量*实价) as 实价小计 "
     "FROM 销售记录明细表 where 有效<>0 and ",
     " 短日期", " group by 单号,商品编号,品名,规格,单位,数量,单价,实价,短日期,折扣,销售员 ", "发货仓库", ""},
    {"N142Click", "热销商品排行榜", 36, "",
     "select 商品编号,商品类别,品名,规格,单位,sum(数量) as 销量,sum(实价*数量) as 销售总额 FROM 销售记录明细表 "
     "where 有效<>0 and ",
     "短日期", " group by 商品编号,商品类别,品名,规格,单位 order by sum(数量) desc ", "商品类别", ""},
    {"N137Click", "收银付款方式汇总", 36, "",
     "select 付款方式,录入员,sum(实价*数量) as 本次总额 FROM 销售记录明细表  where 有效<>0 and ", " 短日期",
     " group by 付款方式,录入员 ", "发货仓库", ""},
    {"N154Click", "商品赠品统计表", 36, "",
     "select 单号,商品编号,品名,规格,单位,录入员 as 操作员,sum(数量) as 数量,sum(数量*单价) as 实价小计 "
     "FROM 销售记录明细表 where 有效<>0 and 实价=0 and",
     " 短日期", " group by 单号,商品编号,品名,规格,单位,录入员 ", "发货仓库", ""},
    {"N145Click", "销售类别汇总表", 36, "",
     "select 商品类别,sum(数量) as 数量,sum(数量*实价) as 实价小计 FROM 销售记录明细表 where 有效<>0 and ", " 短日期",
     " group by 商品类别 ", "发货仓库", ""},
    {"N144Click", "销售品牌汇总表", 36, "",
     "select 品牌,sum(数量) as 数量,sum(数量*实价) as 实价小计 FROM 销售记录明细表 where 有效<>0 and ", " 短日期",
     " group by 品牌 ", "发货仓库", ""},
    {"N139Click", "销售品名汇总表", 36, "",
     "select 品名,sum(数量) as 数量,sum(数量*实价) as 实价小计 FROM 销售记录明细表 where 有效<>0 and ", " 短日期",
     " group by 品名 ", "发货仓库", ""},
    {"N46Click", "月度新增客户表", 36, "",
     "SELECT substr(时间,1,7) as 月份,COUNT(ID) AS 人数 FROM 客户表  where   ", " 时间", " GROUP BY substr(时间,1,7) ",
     "客户类型", ""},
    {"N160Click", "月度销售情况表", 35, kNo35,
     " SELECT 月份,sum(金额)-sum(优惠) AS 销售金额,sum(优惠) as 优惠金额 FROM (SELECT substr(短日期,1,7) as 月份,"
     "sum(实价*数量) as 金额,COALESCE(max(销售记录表.优惠金额),0) as 优惠 FROM 销售记录明细表 LEFT JOIN 销售记录表 "
     "ON 销售记录表.单号=销售记录明细表.单号 where 销售记录明细表.有效<>0 and  ",
     " 短日期", " GROUP BY substr(短日期,1,7),销售记录明细表.单号) GROUP BY 月份 ", "仓库", "销售记录表.仓库", true},
    // Saved, valid documents only: a reserved number's placeholder row has no 运费 yet.
    {"N61Click", "月度消费单数统计表", 36, "",
     "SELECT substr(日期,1,7) as 月份,COUNT(编号) AS 单数 FROM 销售记录表  where 有效<>0 and 运费 is not null and ",
     " 日期", " GROUP BY substr(日期,1,7) ", "仓库", ""},
    {"N35Click", "下班结算记录", 75, "您没有75号权限!",
     "select 时间,结算员,起时,止时,收费次数,总额 FROM 结算表 where  ", "时间", "  ", "", ""},
    {"N4Click", "查看上下班记录", 0, "", "select 操作员,上班时间,下班时间 FROM 上班表 where  ", "上班时间", "  ", "", ""},
};

// Fetched again at each call, so a test uses the rights the main window holds at the moment of the
// click.
const MainState& state() { return Form1().state(); }

// The permission test: false (after the refusal message, when the report has one) when refused.
bool allowed(int right, const char* refusal) {
    // A number of 0 or less passes without asking the main window, which is how the row of N4Click
    // opens with no permission test.
    if (right <= 0 || state().hasRight(right)) return true;
    // A null pointer and an empty text both mean a silent refusal. The rows with right 36 pass an
    // empty text, so a refused click shows nothing.
    if (refusal && *refusal) Msg::info(QString::fromUtf8(refusal));
    return false;
}

// Exact, case-sensitive match on the handler name. The pointer refers into kReports, which is
// constant and lives as long as the program, so callers may keep it.
const DatedReport* find(const QString& handler) {
    for (const DatedReport& r : kReports)
        if (QString::fromLatin1(r.handler) == handler) return &r;
    // runDated takes null as an unknown report and does nothing.
    return nullptr;
}

// A report of a window another area builds: that window runs it when it is part of this program.
void otherWindow(const QString& windowClass, const QVariantMap& args) {
    // A false result is answered with a message, so the click does not end without any sign.
    if (!WindowRegistry::open(windowClass, args))
        Msg::info(QStringLiteral("本程序没有安装该报表所在的窗口。"));
}

// The callers need the same right 35 and open the same window. They differ only in the title,
// which travels as the FlatComboBox10 argument, and in whether a refusal shows its message.
void profitView(const char* title, bool silent) {
    // silent only swaps the refusal text for an empty one; the permission test itself is the same.
    if (!allowed(35, silent ? "" : kNo35)) return;
    otherWindow(QStringLiteral("TLiRun_form"), {{QStringLiteral("FlatComboBox10"), QString::fromUtf8(title)}});
}

// For statements without a date range: the SQL goes to the result window exactly as given. The
// title serves both as the log entry and as the heading of the result.
void direct(const char* title, int right, const char* refusal, bool log, const QString& sql) {
    if (!allowed(right, refusal)) return;
    // Logged after the test, so a refused click leaves no entry here, unlike a dated report with
    // logFirst.
    if (log) Form1().AddLog(QString::fromUtf8(title));
    ShowSQLTable().ShowQuery(QString::fromUtf8(title), sql);
}

}  // namespace

const QList<DatedReport>& datedReports() { return kReports; }

// The head of the N154Click row plus 成本小计. The extra column is an aggregate, so the row's group-by
// tail fits both heads. The text ends in "and", so a condition has to follow it. A change to the
// columns of one head usually belongs in the other as well.
QString giftHeadWithCost() {
    return QStringLiteral(
        "select 单号,商品编号,品名,规格,单位,录入员 as 操作员,sum(数量) as 数量,sum(数量*单价) as 实价小计,"
        "sum(进价*数量) as 成本小计 FROM 销售记录明细表 where 有效<>0 and 实价=0 and");
}

// Looks the report up, tests the right and then loads the dialog field by field. The dialog is
// shared between reports, so a field left unset here would still hold what its previous user put
// there.
void runDated(const QString& handler) {
    const DatedReport* r = find(handler);
    // A misspelt handler name ends here without a message, so a new report needs the same spelling
    // in its table row, its handler and registerAll.
    if (!r) return;
    const QString title = QString::fromUtf8(r->title);
    // Set for the two monthly reports N126Click and N160Click: their title is logged even when the
    // next line refuses the user.
    if (r->logFirst) Form1().AddLog(title);
    if (!allowed(r->right, r->refusal)) return;
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(title);
    d.DateField = QString::fromUtf8(r->dateField);
    d.SelectHead = QString::fromUtf8(r->head);
    // Right 36 opens the gift report and right 35 decides on the cost column. A user with 36 but
    // not 35 gets the plain head from the table. This must stay after the general assignment
    // above, which would otherwise overwrite it.
    if (handler == QStringLiteral("N154Click") && state().hasRight(35)) d.SelectHead = giftHeadWithCost();
    d.SelectTail = QString::fromUtf8(r->tail);
    // Every report sets its own filter: none keeps another report's.
    d.FilterField = QString::fromUtf8(r->filterField);
    // Needed where the offered filter and the SQL column differ. N160Click offers 仓库 but joins two
    // tables, so its condition names 销售记录表.仓库.
    d.FilterColumn = QString::fromUtf8(r->filterColumn);
    // The heads in kReports contain no placeholders, so parameters left by another user of the
    // dialog would have nothing to bind to. The two average columns are reset for the same reason:
    // they belong to whoever filled the dialog before.
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    // Comes last, once all the fields describe this report.
    d.open();
}

// The dated handlers take no arguments so that registerAll can hold them as plain function
// pointers. Each passes the name that is also its key in kReports. In this report the discount
// stands beside the amount and is not subtracted: lines of 100 and 50 with a discount of 10 give
// 进货金额 150 and 优惠总额 10.
void N126Click() { runDated(QStringLiteral("N126Click")); }
// Differs from N126Click in cutting the date after ten characters instead of seven, so
// "2024-05-03" stays a day and does not become "2024-05". The result column is still called 月份.
void N129Click() { runDated(QStringLiteral("N129Click")); }
void N124Click() { runDated(QStringLiteral("N124Click")); }
void N127Click() { runDated(QStringLiteral("N127Click")); }
void N130Click() { runDated(QStringLiteral("N130Click")); }
void N131Click() { runDated(QStringLiteral("N131Click")); }
void N37Click() { runDated(QStringLiteral("N37Click")); }
void N132Click() { runDated(QStringLiteral("N132Click")); }
// Sorted by the quantity sold, largest first, and filtered by 商品类别 where the neighbouring sales
// reports offer 发货仓库.
void N142Click() { runDated(QStringLiteral("N142Click")); }
void N137Click() { runDated(QStringLiteral("N137Click")); }
// Counts lines whose 实价 is 0. Their value is therefore taken from 单价: 3 pieces at 20 show 60,
// where 实价 would give 0.
void N154Click() { runDated(QStringLiteral("N154Click")); }
void N145Click() { runDated(QStringLiteral("N145Click")); }
void N144Click() { runDated(QStringLiteral("N144Click")); }
void N139Click() { runDated(QStringLiteral("N139Click")); }
void N46Click() { runDated(QStringLiteral("N46Click")); }
// Here the discount is subtracted, once per document. A document with lines of 100 and 50 and a
// 优惠金额 of 10 adds 150 - 10 = 140 to 销售金额 and 10 to 优惠金额.
void N160Click() { runDated(QStringLiteral("N160Click")); }
void N61Click() { runDated(QStringLiteral("N61Click")); }
void N35Click() { runDated(QStringLiteral("N35Click")); }
void N4Click() { runDated(QStringLiteral("N4Click")); }

// Two tests follow one another: 36 here, silent, then 75 inside N35Click with its own message. A
// user with 36 but not 75 therefore sees the refusal for 75, and one without 36 sees nothing.
void N138Click() {
    if (!allowed(36, "")) return;
    N35Click();
}

// Counts over the whole customer table. With no date condition to fill in, it skips the dialog and
// goes straight to the result window.
void N48Click() {
    direct("客户类型人数汇总表", 36, "", true, QStringLiteral("select 客户类型,count(ID) as 人数 from 客户表 group by 客户类型"));
}
void N52Click() {
    direct("客户区域人数汇总表", 36, "", true, QStringLiteral("select 客户区域,count(ID) as 人数 from 客户表 group by 客户区域"));
}
// One row per month, the month being the first seven characters of 盘点日期: "2024-05-18" counts in
// "2024-05". This direct report writes no log entry.
void N155Click() {
    direct(" 盘盈盘亏汇总", 57, "您没有57号权限!", false,
           QStringLiteral("select substr(盘点日期,1,7) as [月份],sum(损失总量) as 损失总量,sum(损失总额) as 损失总额 "
                          "from 盘点记录表 GROUP BY substr(盘点日期,1,7)  "));
}

// This handler and the next four pass the report title as text to the profit window, so a changed
// title also changes the argument that window receives.
void N134Click() { profitView("销售每日利润表", false); }
void N141Click() { profitView("销售每月利润表", false); }
void N31Click() { profitView("销售明细利润表", false); }
void N42Click() { profitView("销售单据利润表", false); }
// The one profit report that is refused without a message.
void N143Click() { profitView("销售业绩排行榜", true); }

// args key "call": the handler of that window that runs the report.
void N147Click() {
    // Tested before the window is opened, so a refused user does not see it appear. The two
    // handlers below follow the same pattern with their own numbers, 60 and 54.
    if (allowed(57, "您没有57号权限!"))
        otherWindow(QStringLiteral("TPandianManger"), {{QStringLiteral("call"), QStringLiteral("FlatButton1Click")}});
}
void N153Click() {
    if (allowed(60, "您没有60号权限!"))
        otherWindow(QStringLiteral("TDiaoboManger"), {{QStringLiteral("call"), QStringLiteral("FlatButton3Click")}});
}
void N135Click() {
    if (allowed(54, "您没有54号权限!"))
        otherWindow(QStringLiteral("TCaiZhuangMange"), {{QStringLiteral("call"), QStringLiteral("FlatButton1Click")}});
}
// Opens the same window as N152Click; only the handler name passed under "call" tells the two
// reports apart.
void N150Click() {
    otherWindow(QStringLiteral("TShouZhiManger"), {{QStringLiteral("call"), QStringLiteral("FlatButton11Click")}});
}
void N152Click() {
    otherWindow(QStringLiteral("TShouZhiManger"), {{QStringLiteral("call"), QStringLiteral("FlatButton1Click")}});
}

// Ties each handler to the name by which it is opened. A handler left out of this list still
// compiles and can be called directly, but WindowRegistry does not get it from here.
void registerAll() {
    const QList<std::pair<const char*, void (*)()>> handlers = {
        {"N126Click", N126Click}, {"N129Click", N129Click}, {"N124Click", N124Click}, {"N127Click", N127Click},
        {"N130Click", N130Click}, {"N131Click", N131Click}, {"N37Click", N37Click},   {"N132Click", N132Click},
        {"N142Click", N142Click}, {"N137Click", N137Click}, {"N154Click", N154Click}, {"N145Click", N145Click},
        {"N144Click", N144Click}, {"N139Click", N139Click}, {"N46Click", N46Click},   {"N160Click", N160Click},
        {"N61Click", N61Click},   {"N35Click", N35Click},   {"N138Click", N138Click}, {"N4Click", N4Click},
        {"N48Click", N48Click},   {"N52Click", N52Click},   {"N155Click", N155Click}, {"N134Click", N134Click},
        {"N141Click", N141Click}, {"N31Click", N31Click},   {"N42Click", N42Click},   {"N143Click", N143Click},
        {"N147Click", N147Click}, {"N153Click", N153Click}, {"N135Click", N135Click}, {"N150Click", N150Click},
        {"N152Click", N152Click},
    };
    // The handlers take no arguments, so the map that the registry passes is dropped. fn is
    // captured by value because the list and the loop variable are gone when the entry is used.
    for (const auto& [name, fn] : handlers) WindowRegistry::add(QString::fromLatin1(name), [fn](const QVariantMap&) { fn(); });
}

}  // namespace ReportLaunchers
