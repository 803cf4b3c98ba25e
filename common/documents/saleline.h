#pragma once
// The lines of a sales document (销售记录明细表) and their one writer, shared by the back office's
// sales order and the cash desk's sale and held order.
//
// A line is read from a line table row (the sales window's MemTable, the till's cart) by one
// mapping, `lineFromRow`; the writer puts every line under one document with what the document
// gives all its lines (`LineStamp`). What differs between the callers is in the stamp, as data:
//   - 时间: the back office writes the order's date and the save's time, the till the date alone;
//   - 发货仓库: each line's own warehouse (back office), or the sale's one warehouse (till);
//   - 特价: the no-points mark (a sale) or the special-price mark (the till's held order);
//   - 付款说明: the texts of a sold and of a returned line;
//   - 进货单号 and 返点: carried by the back office only (the till leaves them empty).
// Money and quantity columns are written to four decimals. 上传 is written 0.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class Db;

namespace Sales {

// One line, by what it holds; the line table's field name after each member.
struct Line {
    QString productCode;     // 商品编号
    QString name;            // pinming
    QString spec;            // guige
    QString unit;            // danwei
    QString barcode;         // tiaoma
    QString category;        // leibie
    QString initials;        // zjma
    QString brand;           // pinpai
    QString remark;          // beizhu
    QString remark2;         // Beizhu2 (the till's cart: beizhu2)
    QString productRemark;   // SPbeizhu
    QString colour, size;    // yanse, chima
    QString batch;           // pici
    QString auxUnit;         // fzdanwei
    QString warehouse;       // cangku
    QString purchaseNumber;  // jinhuodanhao
    double listPrice = 0;    // yuanjia: the price before the discount (单价)
    double price = 0;        // shijia: the price sold at (实价)
    double retailPrice = 0;  // danjia: the product's retail price (checks only)
    double cost = 0;         // jinjia
    double wholesale = 0;    // pifajia
    double member = 0;       // huiyuanjia
    double discount = 0;     // zhekou
    double quantity = 0;     // shuliang (below 0: returned)
    double stock = 0;        // kcshuliang (checks only)
    double auxFactor = 0;    // fzxishu
    double rebate = 0;       // fandian
    bool noPoints = false;   // bujifen
    bool special = false;    // tejia
    int afterSalesDays = 0;  // SHday
};

// The one mapping from a line table row (field names matched without regard to letter case).
Line lineFromRow(const QVariantMap& row);
QList<Line> linesFromRows(const QList<QVariantMap>& rows);

// What the document gives each of its line rows.
struct LineStamp {
    QString number;        // 单号
    QString customerCode;  // 客户编号
    QString customerName;  // 客户名
    QString salesman;      // 销售员
    QString account;       // 付款方式
    QString user;          // 录入员
    QString date;          // 短日期
    QString time;          // 时间
    bool valid = true;     // 有效
    std::optional<QString> warehouse;  // 发货仓库 for every line; none: each line's own
    enum class Special { NoPoints, SpecialPrice } special = Special::NoPoints;  // what 特价 records
    QString saleNote;      // 付款说明 of a line sold
    QString returnNote;    // 付款说明 of a line returned (quantity below 0)
    bool carriesSource = true;  // 进货单号 and 返点 written, else left empty
};

// Writes the lines in order inside the caller's transaction, one statement prepared once.
// Throws DbError.
class LineWriter {
public:
    LineWriter(const Db& db, const LineStamp& stamp);
    ~LineWriter();
    void write(const Line& line);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

private:
    struct Impl;
    Impl* d_;
};
void writeLines(const Db& db, const QList<Line>& lines, const LineStamp& stamp);

}  // namespace Sales
