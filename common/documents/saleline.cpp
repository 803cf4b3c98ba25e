/*
 * Turns loosely typed line table rows into Line values and inserts them as detail rows of one
 * document. lineFromRow does the reading; LineWriter joins each Line with the LineStamp shared by
 * the whole document and runs one prepared insert per line. The values are bound by position, so
 * the column list and the value list have to change together. No transaction is opened here.
 */
#include "common/documents/saleline.h"

#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"

namespace Sales {

namespace {
// A field by its name, else by its name in another letter case (the till's cart spells beizhu2).
QVariant field(const QVariantMap& row, const char* name) {
    // The exact key is tried first because it is a direct lookup; the scan over all keys runs only
    // when that misses.
    const QString key = QString::fromUtf8(name);
    const auto it = row.constFind(key);
    if (it != row.constEnd()) return it.value();
    for (auto i = row.constBegin(); i != row.constEnd(); ++i)
        if (i.key().compare(key, Qt::CaseInsensitive) == 0) return i.value();
    // An invalid QVariant makes a missing field read as an empty text, 0 or false, so a row
    // without some fields still gives a complete Line.
    return {};
}
QString text(const QVariantMap& row, const char* name) { return field(row, name).toString(); }
double number(const QVariantMap& row, const char* name) { return field(row, name).toDouble(); }

// The 38 columns take 37 bound values, since 上传 is the literal 0. Up to 付款说明 the list index is the
// column's position; after it the two differ by one, so 备注行二 is column 36 but the 35th value.
const QString kInsert = QStringLiteral(
    "insert into 销售记录明细表(单号,客户编号,商品编号,品牌,品名,备注,规格,批发价,单位,销售员,条码,短日期,单价,折扣,"
    "数量,商品备注,进价,特价,有效,会员价,发货仓库,录入员,实价,客户名,时间,颜色,尺码,进货单号,辅助单位,单位系数,"
    "商品类别,付款方式,助记码,付款说明,上传,备注行二,批次,返点) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    "?,?,?,?,?,?,?,?,?,?,0,?,?,?)");
}  // namespace

Line lineFromRow(const QVariantMap& r) {
    Line l;
    l.productCode = text(r, "商品编号");
    l.name = text(r, "pinming");
    l.spec = text(r, "guige");
    l.unit = text(r, "danwei");
    l.barcode = text(r, "tiaoma");
    l.category = text(r, "leibie");
    l.initials = text(r, "zjma");
    l.brand = text(r, "pinpai");
    l.remark = text(r, "beizhu");
    l.remark2 = text(r, "Beizhu2");
    l.productRemark = text(r, "SPbeizhu");
    l.colour = text(r, "yanse");
    l.size = text(r, "chima");
    l.batch = text(r, "pici");
    l.auxUnit = text(r, "fzdanwei");
    l.warehouse = text(r, "cangku");
    l.purchaseNumber = text(r, "jinhuodanhao");
    // write() stores yuanjia in 单价 and shijia in 实价; danjia and kcshuliang are read here but not
    // stored by it.
    l.listPrice = number(r, "yuanjia");
    l.price = number(r, "shijia");
    l.retailPrice = number(r, "danjia");
    l.cost = number(r, "jinjia");
    l.wholesale = number(r, "pifajia");
    l.member = number(r, "huiyuanjia");
    l.discount = number(r, "zhekou");
    l.quantity = number(r, "shuliang");
    l.stock = number(r, "kcshuliang");
    l.auxFactor = number(r, "fzxishu");
    l.rebate = number(r, "fandian");
    l.noPoints = field(r, "bujifen").toBool();
    l.special = field(r, "tejia").toBool();
    l.afterSalesDays = field(r, "SHday").toInt();
    return l;
}

QList<Line> linesFromRows(const QList<QVariantMap>& rows) {
    QList<Line> lines;
    lines.reserve(rows.size());
    for (const QVariantMap& r : rows) lines << lineFromRow(r);
    return lines;
}

struct LineWriter::Impl {
    // db is declared before q, and the query is prepared once here for every later write.
    explicit Impl(const Db& d) : db(d), q(d.prepared(kInsert)) {}
    // Held by reference, so the Db must outlive the writer.
    const Db& db;
    QSqlQuery q;
    LineStamp stamp;
};

// The stamp is copied, so later changes to the caller's stamp do not reach the lines.
LineWriter::LineWriter(const Db& db, const LineStamp& stamp) : d_(new Impl(db)) { d_->stamp = stamp; }

LineWriter::~LineWriter() { delete d_; }

void LineWriter::write(const Line& l) {
    const LineStamp& s = d_->stamp;
    using DbValue::money;
    const bool special = s.special == LineStamp::Special::SpecialPrice ? l.special : l.noPoints;
    const QVariantList v{s.number,
                         s.customerCode,
                         l.productCode,
                         l.brand,
                         l.name,
                         l.remark,
                         l.spec,
                         money(l.wholesale),
                         l.unit,
                         s.salesman,
                         l.barcode,
                         s.date,
                         money(l.listPrice),
                         money(l.discount),
                         money(l.quantity),
                         l.productRemark,
                         money(l.cost),
                         DbValue::flag(special),
                         DbValue::flag(s.valid),
                         money(l.member),
                         s.warehouse ? *s.warehouse : l.warehouse,
                         s.user,
                         money(l.price),
                         s.customerName,
                         s.time,
                         l.colour,
                         l.size,
                         s.carriesSource ? QVariant(l.purchaseNumber) : QVariant(),
                         l.auxUnit,
                         money(l.auxFactor),
                         l.category,
                         s.account,
                         l.initials,
                         l.quantity < 0 ? s.returnNote : s.saleNote,
                         l.remark2,
                         l.batch,
                         s.carriesSource ? QVariant(money(l.rebate)) : QVariant()};
    QSqlQuery& q = d_->q;
    // Every placeholder is bound again for each line, so no value of the previous line is carried
    // over.
    for (int i = 0; i < v.size(); ++i) q.bindValue(i, v.at(i));
    d_->db.run(q, kInsert);
}

// When a line fails, the ones before it are already inserted, and the caller's transaction has to
// undo them.
void writeLines(const Db& db, const QList<Line>& lines, const LineStamp& stamp) {
    LineWriter w(db, stamp);
    for (const Line& l : lines) w.write(l);
}

}  // namespace Sales
