#include "common/documents/purchaseline.h"

#include <optional>

#include "common/db.h"
#include "common/dbstatement.h"

namespace Purchase {

namespace {
// The keys are QStringLiterals at the call sites: a 1,000-line order looks up 26,000 of them.
QString text(const QVariantMap& r, const QString& key) { return r.value(key).toString(); }
// A blank variant part is the empty text, never NULL: a line appended without its variant columns
// (another window's, the new product window's) is the variant the entry windows store with "".
QString part(const QVariantMap& r, const QString& key) {
    const QString s = text(r, key);
    return s.isNull() ? QStringLiteral("") : s;
}
// A number from its text, trimmed; a value that is a number already is taken as it is (its text
// would read back the same).
double number(const QVariantMap& r, const QString& key) {
    const QVariant v = r.value(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return v.toDouble();
    default: return v.toString().trimmed().toDouble();
    }
}

const QString kColumns = QStringLiteral(
    "INSERT INTO 采购明细记录表(单号,商品编号,品名,规格,条码,进价,单位,数量,仓库,实价,单价,商品类别,助记码,"
    "商号,品牌,备注,批发价,短日期,会员价,商品备注,录入员,颜色,尺码,辅助单位,单位系数,经手人,商名,有效,"
    "付款说明,付款方式,备注行二,批次,返点,c1,c2,c3) VALUES");
const QString kRow = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kInsert = kColumns + kRow;
// Lines written together in one statement: a statement's fixed cost (its journal, the table its
// rows pass through on their way to the triggers) is paid once for them. The lines that remain
// after the last full statement go in one statement of their own.
constexpr int kChunk = 100;
QString rowsInsert(qsizetype rows) {
    QStringList values;
    for (qsizetype i = 0; i < rows; ++i) values << kRow;
    return kColumns + values.join(QLatin1Char(','));
}
}  // namespace

Line lineFromRow(const QVariantMap& r) {
    Line l;
    l.productCode = text(r, QStringLiteral("商品编号"));
    l.name = text(r, QStringLiteral("pinming"));
    l.spec = text(r, QStringLiteral("guige"));
    l.unit = text(r, QStringLiteral("danwei"));
    l.barcode = part(r, QStringLiteral("tiaoma"));
    l.category = text(r, QStringLiteral("leibie"));
    l.initials = text(r, QStringLiteral("zjma"));
    l.brand = text(r, QStringLiteral("pinpai"));
    l.remark = text(r, QStringLiteral("beizhu"));
    l.remark2 = text(r, QStringLiteral("Beizhu2"));
    l.productRemark = text(r, QStringLiteral("SPbeizhu"));
    l.colour = part(r, QStringLiteral("yanse"));
    l.size = part(r, QStringLiteral("chima"));
    l.batch = part(r, QStringLiteral("pici"));
    l.auxUnit = text(r, QStringLiteral("fzdanwei"));
    l.c1 = text(r, QStringLiteral("c1"));
    l.c2 = text(r, QStringLiteral("c2"));
    l.c3 = text(r, QStringLiteral("c3"));
    l.cost = number(r, QStringLiteral("jinjia"));
    l.price = number(r, QStringLiteral("shijia"));
    l.retail = number(r, QStringLiteral("danjia"));
    l.wholesale = number(r, QStringLiteral("pifajia"));
    l.member = number(r, QStringLiteral("huiyuanjia"));
    l.quantity = number(r, QStringLiteral("shuliang"));
    l.auxFactor = number(r, QStringLiteral("fzxishu"));
    l.rebate = number(r, QStringLiteral("fandian"));
    return l;
}

QList<Line> linesFromRows(const QList<QVariantMap>& rows) {
    QList<Line> lines;
    lines.reserve(rows.size());
    for (const QVariantMap& r : rows) lines << lineFromRow(r);
    return lines;
}

struct LineWriter::Impl {
    explicit Impl(const Db& d) : db(d) {}
    const Db& db;
    std::optional<DbStatement> one, chunk;  // prepared on first use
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
    if (!d_->one) d_->one.emplace(d_->db, kInsert);
    d_->one->run(d_->values(l));
}

void LineWriter::writeAll(const QList<Line>& lines) {
    const auto writeRows = [&](DbStatement& q, qsizetype from, qsizetype to) {
        int n = 0;
        for (qsizetype i = from; i < to; ++i)
            for (const QVariant& v : d_->values(lines.at(i))) q.bind(n++, v);
        q.run();
    };
    qsizetype at = 0;
    if (lines.size() >= kChunk && !d_->chunk) d_->chunk.emplace(d_->db, rowsInsert(kChunk));
    for (; at + kChunk <= lines.size(); at += kChunk) writeRows(*d_->chunk, at, at + kChunk);
    if (lines.size() - at == 1) {
        write(lines.at(at));
    } else if (at < lines.size()) {
        DbStatement rest(d_->db, rowsInsert(lines.size() - at));
        writeRows(rest, at, lines.size());
    }
}

}  // namespace Purchase
