#pragma once
// The checks of a purchase order before it is saved, as data: the first refusal of the header,
// what the window must ask about, and the review of the lines (loss warnings that do not stop the
// save, then the first blank field that does). The window turns each into its text and asks its
// questions in between; nothing here reads the database or shows anything.
#include <QList>
#include <QString>
#include <QVariantMap>

#include "common/documents/purchase.h"

namespace Purchase {

// In the order they are checked.
enum class HeaderRefusal {
    None,
    NoWarehouse,     // 收货仓库 blank
    NoAccount,       // 付款方式 blank
    NoSupplierName,  // 供货单位 blank (the focus goes to the name)
    NoSupplierCode,  // a name with no chosen supplier: typed since the choice
    NoBalance,       // the 往来余额 label blank (the focus goes to the name)
    NoteTooLong,     // 附加说明 over 200 GBK bytes
    SummaryTooLong,  // 摘要 over 200 GBK bytes
    NoTotal,         // 本次总额 box blank
    NoFreight,       // 运费 box blank
    BadDate,         // the date text is not a date
};
HeaderRefusal checkHeader(const Header& header);

// What the window asks before it saves (B the balance, T the total).
struct Notices {
    bool owingReturn = false;  // B < 0 and T < 0: a return to a supplier the shop still owes
};
Notices notices(const Header& header);

// Each line in order: the loss warning (a retail price below the cost, unless noLossWarning),
// then the required fields (商品编号, shuliang, shijia, danjia, pifajia, huiyuanjia, jinjia,
// fzxishu); the first blank stops the review.
struct LineCheck {
    QList<int> lossRows;  // up to the refusal
    int refusedRow = -1;
    QString blankField;   // the line table's field name; empty when every line passes
};
LineCheck checkLines(const QList<QVariantMap>& rows, bool noLossWarning);

}  // namespace Purchase
