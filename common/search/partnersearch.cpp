#include "common/search/partnersearch.h"

#include "common/copyin.h"
#include "common/db.h"
#include "common/dbstatement.h"
#include "common/pinyin.h"
#include "common/schema.h"
#include "common/utils.h"

#include <memory>

namespace PartnerSearch {

const QStringList& textColumns() {
    static const QStringList c = {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
                                  QStringLiteral("联系方式"), QStringLiteral("助记码"),   QStringLiteral("客户地址"),
                                  QStringLiteral("客户备注")};
    return c;
}

QString sql(const Query& q, QVariantMap* params) {
    QStringList where;
    QVariantMap p = q.params;
    if (q.kind == Kind::Customers) where << QStringLiteral("coalesce(客户类型,'') <> '供应商'");
    if (q.kind == Kind::Suppliers) where << QStringLiteral("客户类型 = '供应商'");
    const QString text = q.text.trimmed();
    if (!text.isEmpty() && !q.in.isEmpty()) {
        QStringList any;
        for (const QString& c : q.in) any << QStringLiteral("%1 like :t escape '\\'").arg(c);
        where << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
        p.insert(QStringLiteral("t"), likeContains(text));
    }
    int i = 0;
    for (const auto& [column, value] : q.contains) {
        if (value.trimmed().isEmpty()) continue;
        where << QStringLiteral("%1 like :c%2 escape '\\'").arg(column).arg(i);
        p.insert(QStringLiteral("c%1").arg(i++), likeContains(value.trimmed()));
    }
    i = 0;
    for (const auto& [column, value] : q.equals) {
        where << QStringLiteral("%1 = :e%2").arg(column).arg(i);
        p.insert(QStringLiteral("e%1").arg(i++), value);
    }
    where += q.where;
    QString s = QStringLiteral("select %1 from 客户表").arg(q.select);
    if (!where.isEmpty()) s += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!q.orderBy.isEmpty()) s += QStringLiteral(" order by ") + q.orderBy;
    *params = p;
    return s;
}

QList<QVariantMap> rows(const Db& db, const Query& q) {
    QVariantMap p;
    const QString s = sql(q, &p);
    return db.rows(s, p);
}

QSqlQuery exec(const Db& db, const Query& q) {
    QVariantMap p;
    const QString s = sql(q, &p);
    return db.exec(s, p);
}

Query salesCustomerPick(const QString& typed, bool copiedOrder, const QString& region) {
    Query q;
    q.select = QStringLiteral("客户编号 as 单位编号, 客户名称 as 单位名称, 客户地址 as 单位地址, 联系人, 联系方式, 客户备注, "
                              "价格类型, 会员折扣");
    const QString name = typed.trimmed();
    if (copiedOrder) {
        q.kind = Kind::All;
        q.equals = {{QStringLiteral("客户名称"), name}};
    } else if (name.isEmpty()) {
        if (region != QStringLiteral("全部区域") && !region.isEmpty()) q.equals = {{QStringLiteral("客户区域"), region}};
    } else {
        q.kind = Kind::All;
        q.text = name;
    }
    return q;
}

Query supplierPick(const QString& keyword) {
    Query q;
    q.kind = Kind::Suppliers;
    q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
    q.text = keyword;
    return q;
}

}  // namespace PartnerSearch

namespace PartnerInsert {

NewPartner fromDocument(const QString& kind, const QString& code, const QString& name, const QString& address,
                        const QString& contact, const QString& phone, const QString& priceType, const QString& user) {
    NewPartner n;
    n.code = code;
    n.name = name;
    n.kind = kind;
    n.address = address;
    n.contact = contact;
    n.phone = phone;
    n.discount = 1;
    n.priceType = priceType;
    n.mnemonic = get_pymX(name).toLower();
    n.openingBalance = 0;
    n.openingPoints = 0;
    n.enteredBy = user;
    return n;
}

namespace {
// The register's columns and the member each takes.
const QList<QPair<const char*, QVariant NewPartner::*>>& partnerColumns() {
    static const QList<QPair<const char*, QVariant NewPartner::*>> c = {
        {"客户编号", &NewPartner::code},        {"客户名称", &NewPartner::name},          {"客户类型", &NewPartner::kind},
        {"价格类型", &NewPartner::priceType},   {"会员折扣", &NewPartner::discount},      {"客户区域", &NewPartner::region},
        {"客户地址", &NewPartner::address},     {"联系人", &NewPartner::contact},         {"联系方式", &NewPartner::phone},
        {"客户邮箱", &NewPartner::email},       {"客户传真", &NewPartner::fax},           {"客户备注", &NewPartner::remark},
        {"其它资料", &NewPartner::other},       {"兴趣爱好", &NewPartner::hobbies},       {"消费品牌", &NewPartner::brand},
        {"QQ号码", &NewPartner::qq},            {"MSN号码", &NewPartner::msn},            {"客户简介", &NewPartner::profile},
        {"助记码", &NewPartner::mnemonic},      {"客户生日", &NewPartner::birthday},      {"期初余额", &NewPartner::openingBalance},
        {"期初积分", &NewPartner::openingPoints}, {"业务员", &NewPartner::salesman},      {"录入员", &NewPartner::enteredBy}};
    return c;
}
// The members a partner writes (the valid ones), as a set of bits over partnerColumns().
quint32 writtenColumns(const NewPartner& n) {
    Q_ASSERT(partnerColumns().size() <= 32);
    quint32 out = 0;
    for (int i = 0; i < partnerColumns().size(); ++i)
        if ((n.*(partnerColumns().at(i).second)).isValid()) out |= 1u << i;
    return out;
}
QList<int> columnsOf(quint32 written) {
    QList<int> out;
    for (int i = 0; i < partnerColumns().size(); ++i)
        if (written & (1u << i)) out << i;
    return out;
}

// The numbers for count new register rows on the server, taken at once, with the table's numbering
// trigger left out for the rest of the transaction until the caller sets it back: the trigger ran
// once per row (a fifth of the server's time to store them). The table is locked against other
// writers first (readers go on), so the numbers are those the trigger would have given the rows in
// turn. Only inside a transaction (the lock and the setting end with it), where the session may
// leave triggers out (a superuser's) and where that trigger is the table's only one, so nothing
// else is left out with it. 0 otherwise: the rows go without a number and the trigger numbers each.
qint64 takenIds(const Db& db, qsizetype count) {
    if (count < 2 || !db.inTransaction()) return 0;
    const QString table = QStringLiteral("客户表"), key = QStringLiteral("id");
    const QVariantMap ask = db.rows(QStringLiteral(
        "SELECT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) AS superuser, "
        "count(*) FILTER (WHERE tgname = :n) AS numbering, count(*) FILTER (WHERE tgname <> :n) AS others, "
        "current_setting('session_replication_role') AS role FROM pg_trigger WHERE tgrelid = CAST(:t AS regclass)"),
        {{"n", Schema::serverNumbering(table, key)}, {"t", QLatin1Char('"') + table + QLatin1Char('"')}}).value(0);
    if (!ask.value(QStringLiteral("superuser")).toBool() || ask.value(QStringLiteral("numbering")).toLongLong() != 1 ||
        ask.value(QStringLiteral("others")).toLongLong() != 0 || ask.value(QStringLiteral("role")).toString() != QLatin1String("origin"))
        return 0;
    db.exec(QStringLiteral("LOCK TABLE \"%1\" IN SHARE ROW EXCLUSIVE MODE").arg(table));
    const QVariant last = db.rows(QStringLiteral("SELECT set_config('session_replication_role', 'replica', true) AS role, "
                                                 "setval(CAST(:s AS regclass), nextval(CAST(:s AS regclass)) + :c - 1) AS last"),
                                  {{"s", QLatin1Char('"') + Schema::serverSequence(table, key) + QLatin1Char('"')}, {"c", count}})
                              .value(0)
                              .value(QStringLiteral("last"));
    return last.toLongLong() - count + 1;
}
}  // namespace

void insert(const Db& db, const NewPartner& n) { insertAll(db, {n}); }

void insertAll(const Db& db, const QList<NewPartner>& partners) {
    // Runs of partners writing the same columns, each run in statements of up to 100 rows.
    for (qsizetype from = 0; from < partners.size();) {
        const quint32 written = writtenColumns(partners.at(from));
        qsizetype to = from + 1;
        while (to < partners.size() && writtenColumns(partners.at(to)) == written) ++to;
        if (db.isServer() && to - from > 1) {
            insertEach(db, to - from, [&](qsizetype i) { return partners.at(from + i); });
            from = to;
            continue;
        }
        const QList<int> cols = columnsOf(written);
        QStringList names;
        for (int c : cols) names << QString::fromUtf8(partnerColumns().at(c).first);
        const QString row = QLatin1Char('(') + DbStatement::repeated(QStringLiteral("?"), cols.size()) + QLatin1Char(')');
        runInBatches(
            db, to - from, int(cols.size()),
            [&](qsizetype n) {
                return QStringLiteral("insert into 客户表(%1) values %2").arg(names.join(QLatin1Char(',')), DbStatement::repeated(row, n));
            },
            [&](DbStatement& q, int at, qsizetype i) {
                const NewPartner& p = partners.at(from + i);
                for (int k = 0; k < cols.size(); ++k) q.bind(at + k, p.*(partnerColumns().at(cols.at(k)).second));
            });
        from = to;
    }
}

void insertEach(const Db& db, qsizetype count, const std::function<NewPartner(qsizetype)>& make) {
    if (!db.isServer()) {
        QList<NewPartner> partners;
        partners.reserve(count);
        for (qsizetype i = 0; i < count; ++i) partners << make(i);
        insertAll(db, partners);
        return;
    }
    // On the server the partners go in COPY streams, one per run writing the same columns: in
    // statements of 100 rows each is a round trip and the server's parse of every value, and the
    // server stores the rows sent while the next are made.
    const qint64 firstId = takenIds(db, count);
    std::unique_ptr<ServerCopyIn> out;
    quint32 streamed = 0;
    QList<int> cols;
    QList<QVariant> row;
    for (qsizetype i = 0; i < count; ++i) {
        const NewPartner p = make(i);
        const quint32 written = writtenColumns(p);
        if (!out || written != streamed) {
            if (out) out->finish();
            streamed = written;
            cols = columnsOf(written);
            QStringList names{QStringLiteral("id")};
            for (int c : cols) names << QString::fromUtf8(partnerColumns().at(c).first).toLower();
            // Text everywhere: a blank in a number column is refused, as an insert refuses it.
            out = std::make_unique<ServerCopyIn>(db, QStringLiteral("客户表"), names,
                                                 QList<ServerCopyIn::Kind>(names.size(), ServerCopyIn::Kind::Text));
            row = QList<QVariant>(names.size());
        }
        row[0] = firstId ? QVariant(firstId + i) : QVariant();
        for (qsizetype k = 0; k < cols.size(); ++k) {
            const QVariant& v = p.*(partnerColumns().at(cols.at(k)).second);
            // A null text is NULL, as a bound value writes it.
            row[k + 1] = v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant() : v;
        }
        out->addRow(row);
    }
    if (out) out->finish();
    if (firstId) db.exec(QStringLiteral("SELECT set_config('session_replication_role', 'origin', true)"));
}

}  // namespace PartnerInsert
