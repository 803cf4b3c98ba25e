#include "common/documents/purchaseline.h"

#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"

namespace Purchase {

namespace {
QString text(const QVariantMap& r, const char* key) { return r.value(QString::fromUtf8(key)).toString(); }
// A blank variant part is the empty text, never NULL: a line appended without its variant columns
// (another window's, the new product window's) is the variant the entry windows store with "".
QString part(const QVariantMap& r, const char* key) {
    const QString s = text(r, key);
    return s.isNull() ? QStringLiteral("") : s;
}
double number(const QVariantMap& r, const char* key) {
    return r.value(QString::fromUtf8(key)).toString().trimmed().toDouble();
}

const QString kColumns = QStringLiteral(
    "INSERT INTO 采购明细记录表(单号,商品编号,品名,规格,条码,进价,单位,数量,仓库,实价,单价,商品类别,助记码,"
    "商号,品牌,备注,批发价,短日期,会员价,商品备注,录入员,颜色,尺码,辅助单位,单位系数,经手人,商名,有效,"
    "付款说明,付款方式,备注行二,批次,返点,c1,c2,c3) VALUES");
const QString kRow = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kInsert = kColumns + kRow;
// Lines written together in one statement: a statement's fixed cost (and the pages its journal
// copies) is paid once for them.
constexpr int kChunk = 25;
QString chunkInsert() {
    QStringList rows;
    for (int i = 0; i < kChunk; ++i) rows << kRow;
    return kColumns + rows.join(QLatin1Char(','));
}
}  // namespace

Line lineFromRow(const QVariantMap& r) {
    Line l;
    l.productCode = text(r, "商品编号");
    l.name = text(r, "pinming");
    l.spec = text(r, "guige");
    l.unit = text(r, "danwei");
    l.barcode = part(r, "tiaoma");
    l.category = text(r, "leibie");
    l.initials = text(r, "zjma");
    l.brand = text(r, "pinpai");
    l.remark = text(r, "beizhu");
    l.remark2 = text(r, "Beizhu2");
    l.productRemark = text(r, "SPbeizhu");
    l.colour = part(r, "yanse");
    l.size = part(r, "chima");
    l.batch = part(r, "pici");
    l.auxUnit = text(r, "fzdanwei");
    l.c1 = text(r, "c1");
    l.c2 = text(r, "c2");
    l.c3 = text(r, "c3");
    l.cost = number(r, "jinjia");
    l.price = number(r, "shijia");
    l.retail = number(r, "danjia");
    l.wholesale = number(r, "pifajia");
    l.member = number(r, "huiyuanjia");
    l.quantity = number(r, "shuliang");
    l.auxFactor = number(r, "fzxishu");
    l.rebate = number(r, "fandian");
    return l;
}

QList<Line> linesFromRows(const QList<QVariantMap>& rows) {
    QList<Line> lines;
    lines.reserve(rows.size());
    for (const QVariantMap& r : rows) lines << lineFromRow(r);
    return lines;
}

struct LineWriter::Impl {
    explicit Impl(const Db& d) : db(d), q(d.prepared(kInsert)) {}
    const Db& db;
    QSqlQuery q;
    QSqlQuery chunk;  // prepared on first use
    bool chunkReady = false;
    LineStamp stamp;
    // The values of one line's row, in the statement's order.
    QVariantList values(const Line& l) const;
};

LineWriter::LineWriter(const Db& db, const LineStamp& stamp) : d_(new Impl(db)) { d_->stamp = stamp; }

LineWriter::~LineWriter() { delete d_; }

QVariantList LineWriter::Impl::values(const Line& l) const {
    const LineStamp& s = stamp;
    using DbValue::money;
    return {s.number,      l.productCode,    l.name,           l.spec,           l.barcode,
            money(l.cost), l.unit,           money(l.quantity), s.warehouse,     money(l.price),
            money(l.retail), l.category,     l.initials,       s.supplierCode,   l.brand,
            l.remark,      money(l.wholesale), s.date,         money(l.member),  l.productRemark,
            s.user,        l.colour,         l.size,           l.auxUnit,        money(l.auxFactor),
            s.handler,     s.supplierName,   DbValue::flag(s.valid),
            l.quantity < 0 ? s.returnNote : s.purchaseNote,
            s.account,     l.remark2,        l.batch,          money(l.rebate),  l.c1,
            l.c2,          l.c3};
}

void LineWriter::write(const Line& l) {
    const QVariantList v = d_->values(l);
    QSqlQuery& q = d_->q;
    for (int i = 0; i < v.size(); ++i) q.bindValue(i, v.at(i));
    d_->db.run(q, kInsert);
}

void LineWriter::writeAll(const QList<Line>& lines) {
    qsizetype at = 0;
    if (lines.size() >= kChunk && !d_->chunkReady) {
        d_->chunk = d_->db.prepared(chunkInsert());
        d_->chunkReady = true;
    }
    for (; at + kChunk <= lines.size(); at += kChunk) {
        QSqlQuery& q = d_->chunk;
        int n = 0;
        for (qsizetype i = at; i < at + kChunk; ++i)
            for (const QVariant& v : d_->values(lines.at(i))) q.bindValue(n++, v);
        d_->db.run(q, kColumns);
    }
    for (; at < lines.size(); ++at) write(lines.at(at));
}

}  // namespace Purchase
