/*
 * Fills the named variables of a purchase order's printout from the order header and the company
 * data, with no state and no database access. Almost every value is a ready-made text passed
 * straight through; the one computed here is the capital amount, made from the numeric total.
 */
#include "common/documents/purchaseprint.h"

#include "common/utils.h"

namespace Purchase {

// h.total feeds 大写金额 and h.totalText feeds 本次总额, so the caller must keep both in step or the sheet
// shows two different amounts.
QVariantMap printValues(const Header& h, const PrintCompany& c) {
    return {{QStringLiteral("单号"), h.number},
            {QStringLiteral("日期"), h.date},
            {QStringLiteral("商号"), h.supplierCode},
            {QStringLiteral("商名"), h.supplierName},
            {QStringLiteral("供应商地址"), h.address},
            {QStringLiteral("供应商联系方式"), h.phone},
            {QStringLiteral("供应商联系人"), h.contact},
            {QStringLiteral("收货仓库"), h.warehouse},
            {QStringLiteral("付款账户"), h.account},
            {QStringLiteral("大写金额"), MaxtoMin(h.total)},
            {QStringLiteral("公司名称"), c.name},
            {QStringLiteral("公司地址"), c.url},
            {QStringLiteral("公司电话"), c.phone},
            {QStringLiteral("公司备注"), QStringLiteral("无")},
            {QStringLiteral("运费"), h.freightText},
            {QStringLiteral("已付金额"), h.paidText},
            {QStringLiteral("优惠金额"), h.discountText},
            // The template shows the balance before this order under both names.
            {QStringLiteral("往来余额"), h.balanceText},
            {QStringLiteral("欠款余额"), h.balanceText},
            {QStringLiteral("本次总额"), h.totalText},
            {QStringLiteral("采购员"), h.handler},
            {QStringLiteral("经手人"), h.handler},
            {QStringLiteral("操作员"), c.user},
            {QStringLiteral("附加说明"), h.note},
            {QStringLiteral("摘要"), h.summary}};
}

}  // namespace Purchase
