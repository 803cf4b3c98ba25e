#include "common/documents/purchaseline.h"

#include <QHash>
#include <optional>

#include "common/db.h"
#include "common/dbstatement.h"

namespace Purchase {

namespace {
// A number from its text, trimmed; a value that is a number already is taken as it is (its text
// would read back the same).
double numberOf(const QVariant& v) {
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

// The window's columns a line takes, and into which member. A variant part (Part) left blank is
// the empty text, never NULL: a line appended without its variant columns (another window's, the
// new product window's) is the variant the entry windows store with "".
enum class Kind { Text, Part, Number };
struct Field {
    Kind kind;
    QString Line::*text = nullptr;
    double Line::*number = nullptr;
};
const QHash<QString, Field>& fields() {
    static const QHash<QString, Field> f{
        {QStringLiteral("商品编号"), {Kind::Text, &Line::productCode}}, {QStringLiteral("pinming"), {Kind::Text, &Line::name}},
        {QStringLiteral("guige"), {Kind::Text, &Line::spec}},          {QStringLiteral("danwei"), {Kind::Text, &Line::unit}},
        {QStringLiteral("tiaoma"), {Kind::Part, &Line::barcode}},      {QStringLiteral("leibie"), {Kind::Text, &Line::category}},
        {QStringLiteral("zjma"), {Kind::Text, &Line::initials}},       {QStringLiteral("pinpai"), {Kind::Text, &Line::brand}},
        {QStringLiteral("beizhu"), {Kind::Text, &Line::remark}},       {QStringLiteral("Beizhu2"), {Kind::Text, &Line::remark2}},
        {QStringLiteral("SPbeizhu"), {Kind::Text, &Line::productRemark}}, {QStringLiteral("yanse"), {Kind::Part, &Line::colour}},
        {QStringLiteral("chima"), {Kind::Part, &Line::size}},          {QStringLiteral("pici"), {Kind::Part, &Line::batch}},
        {QStringLiteral("fzdanwei"), {Kind::Text, &Line::auxUnit}},    {QStringLiteral("c1"), {Kind::Text, &Line::c1}},
        {QStringLiteral("c2"), {Kind::Text, &Line::c2}},               {QStringLiteral("c3"), {Kind::Text, &Line::c3}},
        {QStringLiteral("jinjia"), {Kind::Number, nullptr, &Line::cost}},
        {QStringLiteral("shijia"), {Kind::Number, nullptr, &Line::price}},
        {QStringLiteral("danjia"), {Kind::Number, nullptr, &Line::retail}},
        {QStringLiteral("pifajia"), {Kind::Number, nullptr, &Line::wholesale}},
        {QStringLiteral("huiyuanjia"), {Kind::Number, nullptr, &Line::member}},
        {QStringLiteral("shuliang"), {Kind::Number, nullptr, &Line::quantity}},
        {QStringLiteral("fzxishu"), {Kind::Number, nullptr, &Line::auxFactor}},
        {QStringLiteral("fandian"), {Kind::Number, nullptr, &Line::rebate}},
    };
    return f;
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
QString rowsInsert(qsizetype rows) { return kColumns + DbStatement::repeated(kRow, rows); }
}  // namespace

// One pass over the row's columns (a 1,000-line order has 40,000 of them), not a look-up per field.
Line lineFromRow(const QVariantMap& r) {
    Line l;
    for (QString Line::*part : {&Line::barcode, &Line::colour, &Line::size, &Line::batch}) l.*part = QStringLiteral("");
    const QHash<QString, Field>& f = fields();
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
        const auto field = f.constFind(it.key());
        if (field == f.cend()) continue;
        switch (field->kind) {
        case Kind::Text: l.*(field->text) = it.value().toString(); break;
        case Kind::Part: {
            const QString s = it.value().toString();
            if (!s.isNull()) l.*(field->text) = s;
            break;
        }
        case Kind::Number: l.*(field->number) = numberOf(it.value()); break;
        }
    }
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
