#pragma once
// The lines of a purchase document (采购明细记录表) and their one writer, the same shape as the
// sales lines (saleline.h): one mapping from the purchase window's line table, a stamp of what the
// document gives every line, a writer prepared once per document.
// Money and quantity columns are written to four decimals. The purchase save (variants, prices,
// header, payment) is purchase.h; re-saving a stored purchase order deletes its lines and writes
// them again through this writer, in one transaction.
#include <QList>
#include <QString>
#include <QVariantMap>

class Db;

namespace Purchase {

// One line, by what it holds; the line table's field name after each member.
struct Line {
    QString productCode;    // 商品编号
    QString name;           // pinming
    QString spec;           // guige
    QString unit;           // danwei
    QString barcode;        // tiaoma
    QString category;       // leibie
    QString initials;       // zjma
    QString brand;          // pinpai
    QString remark;         // beizhu
    QString remark2;        // Beizhu2
    QString productRemark;  // SPbeizhu
    QString colour, size;   // yanse, chima
    QString batch;          // pici
    QString auxUnit;        // fzdanwei
    QString c1, c2, c3;     // free fields
    double cost = 0;        // jinjia: the product's cost when taken (进价)
    double price = 0;       // shijia: this purchase's unit cost (实价)
    double retail = 0;      // danjia
    double wholesale = 0;   // pifajia
    double member = 0;      // huiyuanjia
    double quantity = 0;    // shuliang (below 0: returned)
    double auxFactor = 0;   // fzxishu
    double rebate = 0;      // fandian
};

// The one mapping from a line table row. Numbers are read from their text, trimmed.
Line lineFromRow(const QVariantMap& row);
QList<Line> linesFromRows(const QList<QVariantMap>& rows);

// What the document gives each of its line rows.
struct LineStamp {
    QString number;        // 单号
    QString supplierCode;  // 商号
    QString supplierName;  // 商名
    QString warehouse;     // 仓库
    QString date;          // 短日期
    QString user;          // 录入员
    QString handler;       // 经手人
    QString account;       // 付款方式
    bool valid = true;     // 有效
    QString purchaseNote = QStringLiteral("进货单");  // 付款说明 of a line bought
    QString returnNote = QStringLiteral("进货退货");  // of a line returned (quantity below 0)
};

// Writes lines inside the caller's transaction through statements prepared once per writer. Throws
// DbError.
class LineWriter {
public:
    LineWriter(const Db& db, const LineStamp& stamp);
    ~LineWriter();
    void write(const Line& line);
    // The lines in their order, 100 to a statement and the rest in one more.
    void writeAll(const QList<Line>& lines);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

private:
    struct Impl;
    Impl* d_;
};

}  // namespace Purchase
