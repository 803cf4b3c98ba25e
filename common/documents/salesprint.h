#pragma once
// The variables of the sales order's print templates (销售单格式), from the order as the entry
// window shows it: the boxes' texts as shown, and the figures computed from them (未付金额,
// 欠款余额, 欠款总额, 总额运费, 优惠, 本次积分, 累计消费). Nothing is read here but what the caller
// passes; 累计消费 asks the caller for what the customer bought before (Sales::customerSpent).
#include <QString>
#include <QVariant>
#include <functional>

namespace Sales {

struct PrintForm {
    QString number, date, warehouse, shipping, salesman, account, customerCode, points, priceType;
    QString customerName, contact, address, phone, note, summary;
    QString totalText, discountText, paidText, uniformDiscountText, balanceText, freightText;
    double total = 0, paid = 0, balance = 0, freight = 0;
    double quantitySum = 0, subtotalSum = 0, listSubtotalSum = 0;  // the footers of 数量, 小计, 原价小计
};

struct PrintCompany {
    QString name, address, phone;
    QString user;            // 操作员
    double pointsRate = 0;   // MemberPointsRate
};

// The value of one variable; invalid for a name the order does not know.
QVariant printValue(const PrintForm& form, const PrintCompany& company, const QString& name,
                    const std::function<double()>& spent);

}  // namespace Sales
