/*
 * Answers whether the logged-in user holds a numbered permission, and supplies the names, groups
 * and default strings for those numbers. The test reads the main window's state, while the rest is
 * fixed data that does not depend on a login. Group ranges, captions and the rights strings share
 * the numbering 1 to 100, so a change to one has to be carried to the others.
 */
#include "backoffice/core/rights.h"

#include <QHash>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"

bool checkRight(int n, const QString& refusal) {
    if (Form1().state().hasRight(n)) return true;
    // The empty text has to be caught here, or a silent refusal would show a blank message box.
    if (!refusal.isEmpty()) Msg::info(refusal);
    return false;
}

namespace Rights {

// The ranges join without gaps or overlaps from 1 to 100, so each number has one group: 37 falls
// in 21-50, 销售管理. Built on the first call and then shared by reference.
const QList<Group>& groups() {
    static const QList<Group> g = {{QStringLiteral("进货管理"), 1, 20},
                                   {QStringLiteral("销售管理"), 21, 50},
                                   {QStringLiteral("库存管理"), 51, 70},
                                   {QStringLiteral("财务管理"), 71, 90},
                                   {QStringLiteral("系统设置"), 91, 100}};
    return g;
}

// The table is built once, on the first call. A number without a row, such as 8 or 74, yields the
// empty string from value().
QString caption(int n) {
    static const QHash<int, QString> c = [] {
        QHash<int, QString> h;
        const std::pair<int, const char*> rows[] = {
            {1, "进货单录入"}, {2, "进货单明细"}, {3, "进货单管理员(利润)"}, {4, "进货单打印和预览"},
            {5, "供应商录入"}, {6, "供应商明细"}, {7, "供应商管理员"}, {9, "新建商品"}, {10, "商品档案"},
            {11, "商品档案管理员"}, {12, "进货报表"}, {13, "进货单更改仓库"},
            {21, "销售单录入"}, {22, "销售明细"}, {23, "销售管理员"}, {24, "销量查询"}, {25, "销售日报"},
            {26, "销售单可以打印和预览"}, {27, "群发短信管理"}, {28, "批量结帐"}, {29, "客户录入"},
            {30, "客户明细"}, {31, "客户管理员"}, {32, "会员卡发行"}, {33, "会员积分操作"}, {34, "会员管理员"},
            {35, "销售利润报表"}, {36, "销售其他报表"}, {37, "查看其他仓库利润报表"}, {38, "销售单更改仓库"},
            {39, "更改优惠金额"}, {40, "收银台允许更改实价折扣"},
            {51, "库存信息"}, {52, "库存信息管理员"}, {53, "拆装单录入"}, {54, "拆装单明细"}, {55, "拆装单管理员"},
            {56, "盘点单新建"}, {57, "盘点单明细"}, {58, "盘点单管理员"}, {59, "调拨单新建"}, {60, "调拨单管理员"},
            {61, "调拨单明细"}, {62, "库存信息查询改仓库"}, {63, "调拨单更改仓库"},
            {71, "其它收支录入"}, {72, "其它收支明细"}, {73, "其它收支管理员"}, {75, "营业分析"}, {77, "现金银行"},
            {78, "现金银行管理员"}, {80, "固定资产录入"}, {81, "固定资产明细"}, {82, "固定资产管理员"},
            {91, "基础设置&清空"}, {92, "权限设置"}, {93, "自动提醒"}, {94, "操作日志"}, {95, "自定义单据格式"},
            {97, "下拉菜单设定"}, {98, "人员资料管理"}, {99, "设定公告栏"},
        };
        // n is the number of the row here and hides the parameter of caption(), which the
        // captureless lambda could not use anyway.
        for (const auto& [n, text] : rows) h.insert(n, QString::fromUtf8(text));
        return h;
    }();
    return c.value(n);
}

QString leafText(int n) {
    // 86 has no caption, so the general rule would give "86--".
    if (n == 86) return QStringLiteral("86-");  // the one leaf written with a single hyphen
    return QString::number(n) + QStringLiteral("--") + caption(n);
}

// Position n, counted from the left, stands for permission n: 90 ones, then 10 zeros. The two
// lengths must add up to kCount.
QString newStaffRights() { return QString(90, QLatin1Char('1')) + QString(10, QLatin1Char('0')); }
QString allRights() { return QString(kCount, QLatin1Char('1')); }

}  // namespace Rights
