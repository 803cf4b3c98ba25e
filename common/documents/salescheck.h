#pragma once
// The checks of a sales order before it is saved, as data: the first refusal of the header, the
// notices the window shows (some of them ask), and the review of the lines (warnings that do not
// stop the save, then the first blank field that does). The window turns each into its text and
// asks its questions in between; nothing here reads the database or shows anything.
#include <QList>
#include <QString>

#include "common/documents/sales.h"

namespace Sales {

// The boxes as typed, where a check looks at the text rather than its value.
struct Typed {
    QString date;             // the date box
    QString freight;          // 运费
    QString paid;             // 已付金额
    QString uniformDiscount;  // 总折
    QString balance;          // the 往来余额 label
};

// In the order they are checked.
enum class HeaderRefusal {
    None,
    NoCustomer,         // the customer name is blank
    BadDate,            // the date text is not a date
    NoFreight,          // freight blank
    NoPaid,             // 已付金额 blank
    NoUniformDiscount,  // 总折 blank
    NoteTooLong,        // 附加说明 over 200 GBK bytes
    SummaryTooLong,     // 摘要 over 200 GBK bytes
    NullDate,           // "1899-12-31"
    NoBalance,          // the balance label is blank: the customer was not chosen again
};
HeaderRefusal checkHeader(const Header& header, const Typed& typed);

// What the window tells before the lines are looked at (B the balance, T the total, D the discount).
struct Notices {
    bool prepaidCovers = false;    // B > 0 and T < B: 已付金额 best left 0
    bool owingReturn = false;      // B < 0 and T < 0: asks before a refund to a customer who owes
    bool discountIsTotal = false;  // T equals D (four decimals)
};
Notices notices(const Header& header);

struct LineOptions {
    bool noLossWarning = false;  // OptNoLossWarning
    bool qtyWarning = false;     // OptQtyWarning
};
struct LineWarning {
    enum class Kind { Loss, ShortStock } kind;
    int row = 0;
    QString productCode, name;
    double quantity = 0, stock = 0;
};
// Each line in order: the loss warning, then the required fields (商品编号, shuliang, zhekou,
// jinjia, danjia, shijia, yuanjia, pifajia, huiyuanjia; the first blank stops the review), then
// the short-stock warning.
struct LineReview {
    QList<LineWarning> warnings;  // up to the refusal
    int refusedRow = -1;
    QString blankField;  // the line table's field name; empty when every line passes
};
LineReview checkLines(const QList<LineRow>& rows, const LineOptions& options);

}  // namespace Sales
