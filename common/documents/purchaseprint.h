#pragma once
// The variables of the purchase order's print templates (进货单格式), from the order as the entry
// window shows it: the boxes' texts as shown, the company's data and the total in Chinese capital
// money words. Nothing is read here but what the caller passes.
#include <QString>
#include <QVariantMap>

#include "common/documents/purchase.h"

namespace Purchase {

struct PrintCompany {
    QString name, url, phone;
    QString user;  // 操作员
};

// Every variable of the template, by name; a name not in the map gets no value.
QVariantMap printValues(const Header& header, const PrintCompany& company);

}  // namespace Purchase
