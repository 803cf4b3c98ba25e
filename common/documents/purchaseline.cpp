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
constexpr int kColumnCount = 36;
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
    Impl(const Db& d, const LineStamp& s)
        : db(d), number(s.number.toUtf8()), supplierCode(s.supplierCode.toUtf8()), supplierName(s.supplierName.toUtf8()),
          warehouse(s.warehouse.toUtf8()), date(s.date.toUtf8()), user(s.user.toUtf8()), handler(s.handler.toUtf8()),
          account(s.account.toUtf8()), purchaseNote(s.purchaseNote.toUtf8()), returnNote(s.returnNote.toUtf8()),
          valid(DbValue::flag(s.valid)) {}
    const Db& db;
    std::optional<DbStatement> one, chunk;  // prepared on first use
    // What the document gives every line, in UTF-8 once (a null text stays null: NULL).
    QByteArray number, supplierCode, supplierName, warehouse, date, user, handler, account, purchaseNote, returnNote;
    int valid;
    // Binds one line's row from the statement's parameter `at` on, in the statement's order.
    void bind(DbStatement& q, int at, const Line& l) const;
};

LineWriter::LineWriter(const Db& db, const LineStamp& stamp) : d_(new Impl(db, stamp)) {}

LineWriter::~LineWriter() { delete d_; }

void LineWriter::Impl::bind(DbStatement& q, int at, const Line& l) const {
    using DbValue::money;
    int i = at;
    const auto text = [&](const QString& v) { q.bindText(i++, v); };
    const auto stamped = [&](const QByteArray& v) { q.bindUtf8(i++, v); };
    const auto amount = [&](double v) { q.bindNumber(i++, money(v)); };
    stamped(number);     text(l.productCode);   text(l.name);        text(l.spec);         text(l.barcode);
    amount(l.cost);      text(l.unit);          amount(l.quantity);  stamped(warehouse);   amount(l.price);
    amount(l.retail);    text(l.category);      text(l.initials);    stamped(supplierCode); text(l.brand);
    text(l.remark);      amount(l.wholesale);   stamped(date);       amount(l.member);     text(l.productRemark);
    stamped(user);       text(l.colour);        text(l.size);        text(l.auxUnit);      amount(l.auxFactor);
    stamped(handler);    stamped(supplierName); q.bindInteger(i++, valid);
    stamped(l.quantity < 0 ? returnNote : purchaseNote);
    stamped(account);    text(l.remark2);       text(l.batch);       amount(l.rebate);     text(l.c1);
    text(l.c2);          text(l.c3);
}

void LineWriter::write(const Line& l) {
    if (!d_->one) d_->one.emplace(d_->db, kInsert);
    d_->bind(*d_->one, 0, l);
    d_->one->run();
}

void LineWriter::writeAll(const QList<Line>& lines) {
    const auto writeRows = [&](DbStatement& q, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) d_->bind(q, int(i - from) * kColumnCount, lines.at(i));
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
