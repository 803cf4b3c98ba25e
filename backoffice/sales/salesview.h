#pragma once
// What the sales order view window (查看销售单) reads and hands on, without showing anything:
// a stored order with its lines in the view's field names and each line's moving-average cost,
// and the lines a return ("退  货") or a copy ("转  入") puts into the new order window.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;

namespace SalesView {

struct Stored {
    QVariantMap header;        // the 销售记录表 row by its column names; empty when there is none
    QList<QVariantMap> lines;  // the view's line fields (商品编号, pinming, shuliang, junjiajinjia ...)
    // The average costs could not be taken (an engine error): every junjiajinjia is 0, and the
    // window says so rather than show the 0 as a figure.
    bool averageCostFailed = false;
};

// The line orders a column title asks for.
enum class LineOrder { ById, ByProductCode, ByName, BySpec, ByCategory, ByQuantity };

// The order and its lines. With averageCost, each line's junjiajinjia is the moving-average
// purchase cost of its product (averageCosts), else 0. A failure while the costs are taken never
// stops the loading: it sets averageCostFailed. Throws DbError when the order itself cannot be read.
Stored load(const Db& db, const QString& number, LineOrder order = LineOrder::ById, bool averageCost = true);

// Per product code of the order's valid lines: the first group of its lines (by variant, price,
// quantity and time) gives the variant and the time T; the cost is Σ(实价×数量)/Σ数量 over the
// valid purchases of that variant (its code in any letter case) up to T and its opening stock
// (期初数量 > 0 at 期初进价),
// rounded to 2 decimals half away from zero; 0 when there is nothing or the quantities sum to 0.
// One statement for the whole order. Throws DbError.
QHash<QString, double> averageCosts(const Db& db, const QString& number);

// The lines a return or a copy adds to the new order: quantities negative (a return: -|q|) or as
// they are, 特价 cleared and carried as bujifen, gybianhao empty, the rest as stored.
QList<QVariantMap> copiedLines(const QList<QVariantMap>& lines, bool asReturn);

// The raw receipt (ESC/POS) of an order, in GBK, each line ended by CR LF: initialise, header,
// date and number, a rule, the titles, two lines per order line (the name; then the 规格 in 8
// bytes, unit in 3, quantity in 2, price in 5 and the subtotal, indented 2 when the 规格 is over 7
// bytes, else 5; padded, never cut), a rule, the total, the time printed, footer, four blank
// lines and the cut.
struct ReceiptLine {
    QString name, spec, unit;
    double quantity = 0, price = 0, subtotal = 0;
};
struct Receipt {
    QString header, footer;
    QString date, number;
    QString totalText;  // as the total box shows it, "￥90"
    QString printedAt;  // "yyyy-MM-dd HH:mm:ss"
    QList<ReceiptLine> lines;
};
QByteArray receiptBytes(const Receipt& receipt);

}  // namespace SalesView
