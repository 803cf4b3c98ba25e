#include "backoffice/partners/partnerimport.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

#include "common/db.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"

namespace PartnerImport {

const QList<Column>& columns() {
    static const QList<Column> c = {
        {"bianhao", "单位编号", 20, true},        {"name", "单位名称", 50, true},
        {"kehutype", "单位类型", 20, true},       {"pricetype", "价格类型", 20, true},
        {"address", "单位地址", 200, true},       {"phone", "联系方式", 50, true},
        {"phonename", "联系人", 20, true},        {"kehuquyu", "区域", 20, true},
        {"kehuchuanzhen", "客户传真", 20, false}, {"kehue-mail", "电子邮箱", 20, true},
        {"kehuqq", "QQ号码", 20, false},          {"kehumsn", "MSN号码", 20, false},
        {"yewu", "业务员", 20, false},            {"qcmoney", "期初金额", 0, true},
        {"qcjifen", "期初积分", 0, true},         {"kehuzhekou", "默认折扣", 0, false},
        {"kehubirthday", "单位生日", 0, false},   {"kehubeizhu", "单位备注", 20, true},
        {"kehuxingqu", "兴趣爱好", 20, false},    {"kehupinpai", "品牌", 20, false},
        {"qita", "其他", 20, false},
    };
    return c;
}

namespace {
QString text(const QVariantMap& row, const QString& field) { return row.value(field).toString().trimmed(); }
bool blank(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The fields' keys, made once: every one of thousands of rows is read field by field.
const QString kCode = QStringLiteral("bianhao"), kName = QStringLiteral("name"), kOpeningBalance = QStringLiteral("qcmoney"),
              kOpeningPoints = QStringLiteral("qcjifen"), kDiscount = QStringLiteral("kehuzhekou"),
              kBirthday = QStringLiteral("kehubirthday");
}  // namespace

QVariantMap withDefaults(QVariantMap row, const QString& retailName) {
    auto fill = [&row](const char* field, const QVariant& value) {
        const QString f = QString::fromUtf8(field);
        if (blank(row.value(f))) row.insert(f, value);
    };
    fill("pricetype", retailName);
    fill("kehutype", QStringLiteral("客户"));
    fill("qcmoney", 0.0);
    fill("qcjifen", 0.0);
    fill("kehuzhekou", 1.0);
    if (blank(row.value(QStringLiteral("name")))) row.insert(QStringLiteral("name"), row.value(QStringLiteral("bianhao")));
    return row;
}

QList<QVariantMap> generated(qint64 start, int count, const QString& kind, const QString& priceType) {
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i) {
        const QString code = QString::number(start + i);
        rows << QVariantMap{{QStringLiteral("bianhao"), code},   {QStringLiteral("name"), code},
                            {QStringLiteral("pricetype"), priceType}, {QStringLiteral("kehutype"), kind},
                            {QStringLiteral("qcmoney"), 0.0},      {QStringLiteral("qcjifen"), 0.0},
                            {QStringLiteral("kehuzhekou"), 1.0}};
    }
    return rows;
}

namespace {
// The register row an import row becomes.
PartnerInsert::NewPartner partnerOf(const QVariantMap& row) {
    auto num = [&row](const QString& field) {
        const QVariant v = row.value(field);
        return blank(v) ? QVariant(0.0) : QVariant(v.toDouble());
    };
    using P = PartnerInsert::NewPartner;
    static const QList<std::pair<QString, QVariant P::*>> texts = {
        {kCode, &P::code},
        {kName, &P::name},
        {QStringLiteral("address"), &P::address},
        {QStringLiteral("phone"), &P::phone},
        {QStringLiteral("phonename"), &P::contact},
        {QStringLiteral("pricetype"), &P::priceType},
        {QStringLiteral("kehutype"), &P::kind},
        {QStringLiteral("kehuquyu"), &P::region},
        {QStringLiteral("kehuchuanzhen"), &P::fax},
        {QStringLiteral("kehue-mail"), &P::email},
        {QStringLiteral("kehuqq"), &P::qq},
        {QStringLiteral("kehumsn"), &P::msn},
        {QStringLiteral("kehubeizhu"), &P::remark},
        {QStringLiteral("kehuxingqu"), &P::hobbies},
        {QStringLiteral("kehupinpai"), &P::brand},
        {QStringLiteral("qita"), &P::other},
        {QStringLiteral("yewu"), &P::salesman},
    };
    P p;
    for (const auto& [field, member] : texts) p.*member = text(row, field);
    p.openingBalance = num(kOpeningBalance);
    p.openingPoints = num(kOpeningPoints);
    const QVariant disc = row.value(kDiscount);
    p.discount = blank(disc) ? QVariant(1.0) : QVariant(disc.toDouble());
    const QVariant birthday = row.value(kBirthday);
    if (!blank(birthday)) {
        const QDate d = birthday.metaType().id() == QMetaType::QDate ? birthday.toDate() : birthday.toDateTime().date();
        p.birthday = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : birthday.toString().trimmed();
    }
    return p;
}

// The values as a JSON array of strings, written straight (through QJsonDocument it took longer
// than the question it is sent with).
QString jsonArray(const QStringList& values) {
    QString out;
    out.reserve(values.size() * 16);
    out += QLatin1Char('[');
    for (const QString& v : values) {
        if (&v != &values.first()) out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : v) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}
}  // namespace

Outcome saveRow(const Db& db, const QVariantMap& row) { return saveRows(db, {row}).first(); }

QList<Outcome> saveRows(const Db& db, const QList<QVariantMap>& rows) {
    QList<Outcome> out;
    // The rows with a code and a name that no earlier such row has, in order, and their codes: a
    // later row of one of these codes is a duplicate whatever the register holds.
    QList<qsizetype> first;
    QStringList codes;
    QSet<QString> seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString code = text(rows.at(i), kCode);
        if (code.isEmpty()) out << Outcome::NoCode;
        else if (text(rows.at(i), kName).isEmpty()) out << Outcome::NoName;
        else if (seen.contains(code)) out << Outcome::Duplicate;
        else {
            out << Outcome::Saved;
            seen.insert(code);
            first << i;
            codes << code;
        }
    }
    if (codes.isEmpty()) return out;
    Db::Transaction t(db);
    // The codes the register has, asked once for all of them (a JSON array of the distinct codes).
    QSet<QString> taken;
    // On the server "IN" lets the planner hash the register's codes once where that is cheaper than
    // an index lookup per asked code (it planned EXISTS as a lookup each: 3x the time at 5,000).
    const QString sql = db.isServer() ? QStringLiteral("SELECT v.value FROM jsonb_array_elements_text(CAST(:codes AS JSONB)) AS v(value) "
                                                       "WHERE v.value IN (SELECT 客户编号 FROM 客户表)")
                                      : QStringLiteral("SELECT v.value FROM json_each(:codes) AS v "
                                                       "WHERE EXISTS(SELECT 1 FROM 客户表 WHERE 客户编号 = v.value)");
    QSqlQuery q = db.exec(sql, {{QStringLiteral("codes"), jsonArray(codes)}});
    while (q.next()) taken.insert(q.value(0).toString());
    QList<qsizetype> written;  // the rows to write, in order
    for (qsizetype k = 0; k < first.size(); ++k) {
        if (taken.contains(codes.at(k))) out[first.at(k)] = Outcome::Duplicate;
        else written << first.at(k);
    }
    PartnerInsert::insertEach(db, written.size(), [&](qsizetype i) { return partnerOf(rows.at(written.at(i))); });
    t.commit();  // also when nothing was written: a caller's transaction goes on unspoiled
    return out;
}

qint64 nextCounter(const Db& db, int digits, qint64 base) { return PartnerCode::next(db, digits, base).toLongLong(); }

void addRegion(const Db& db, const QString& value) {
    db.exec(QStringLiteral("INSERT INTO 属性设置表(类别, 下拉值) VALUES (:k, :v)"),
            {{QStringLiteral("k"), QStringLiteral("客户区域")}, {QStringLiteral("v"), value.trimmed()}});
}

}  // namespace PartnerImport
