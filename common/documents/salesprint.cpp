/*
 * Answers one template variable at a time: printValue compares the name with groups of aliases and
 * returns at the first match. Texts of the entry window go out as they stand, while computed
 * figures come from the doubles of PrintForm and are rounded on the way out. No state is kept, so
 * names can be asked for in any order.
 */
#include "common/documents/salesprint.h"

#include <initializer_list>

#include "common/documents/salespricing.h"
#include "common/utils.h"

namespace Sales {

QVariant printValue(const PrintForm& f, const PrintCompany& c, const QString& n, const std::function<double()>& spent) {
    using SalesPricing::rounded;
    using SalesPricing::shortText;
    const double T = f.total, P = f.paid, B = f.balance;
    auto is = [&n](std::initializer_list<const char*> names) {
        for (const char* x : names)
            if (n == QString::fromUtf8(x)) return true;
        return false;
    };
    if (is({"单号"})) return f.number;
    if (is({"日期"})) return f.date;
    if (is({"发货仓库"})) return f.warehouse;
    if (is({"发运方式"})) return f.shipping;
    if (is({"业务员"})) return f.salesman;
    if (is({"收款账户", "付款方式"})) return f.account;
    if (is({"卡号", "客户编号"})) return f.customerCode;
    if (is({"积分"})) return f.points;
    if (is({"价格类型", "客户类型"})) return f.priceType;
    if (is({"购买单位", "客户名称"})) return f.customerName;
    if (is({"联系人"})) return f.contact;
    if (is({"客户地址"})) return f.address;
    if (is({"联系方式"})) return f.phone;
    // Known names that print as nothing: the empty text is still a valid QVariant, unlike the {}
    // returned for an unknown name.
    if (is({"应收金额", "原价总额", "累计积分", "付款日期"})) return QString();
    if (is({"实收金额", "客户支付", "应付总额", "应付金额", "本次总额", "实收总额"})) return f.totalText;
    if (is({"优惠金额", "实际优惠"})) return f.discountText;
    if (is({"已付金额", "本次支付"})) return f.paidText;
    // Text with three fixed decimals, so 100.5 less 50 prints 50.500; 欠款余额 below gives the same
    // difference as a number.
    if (is({"未付金额", "本单欠款"})) return QString::number(rounded(T - P, 3), 'f', 3);
    if (is({"应找金额", "找零", "剩余余额"})) return QStringLiteral("0");
    // Negative when the lines sell below list: 80 against 100 gives -20.
    if (is({"优惠"})) return rounded(f.subtotalSum - f.listSubtotalSum, 4);
    if (is({"折扣", "总折"})) return f.uniformDiscountText;
    if (is({"总额运费"})) return rounded(T + f.freight, 4);
    if (is({"大写金额"})) return MaxtoMin(T);
    if (is({"公司名称"})) return c.name;
    if (is({"公司地址"})) return c.address;
    if (is({"公司电话"})) return c.phone;
    if (is({"公司备注"})) return QStringLiteral("无");
    if (is({"欠款余额"})) return rounded(T - P, 4);
    if (is({"往来余额", "余额"})) return f.balanceText;
    // A positive balance is money held for the customer and lowers the debt: 100 - 30 - 20 leaves
    // 50.
    if (is({"欠款总额"})) return rounded(T - P - B, 4);
    if (is({"附加说明"})) return f.note;
    if (is({"摘要"})) return f.summary;
    if (is({"运费"})) return f.freightText;
    if (is({"操作员"})) return c.user;
    if (is({"数量", "件数"})) return shortText(f.quantitySum);
    if (is({"单价小计"})) return shortText(f.subtotalSum);
    if (is({"原价小计"})) return shortText(f.listSubtotalSum);
    if (is({"本次积分"})) return rounded(P * c.pointsRate, 4);
    // spent is called for this name alone, so other variables do not pay for its lookup; an empty
    // function counts as 0.
    if (is({"累计消费"})) return rounded(T + (spent ? spent() : 0), 4);
    return {};
}

}  // namespace Sales
