// The whole-shop read on a PostgreSQL server (serverread.h).
//
// Qt's driver turns every value of a result into a QVariant in one thread, which costs more than
// the server's whole query. Current stock per product of the whole shop is therefore read with
// libpq: the kept rows without the product columns (bare scans of 当前库存表, split by tuple
// position between up to eight connections that share one snapshot) and each product's first row
// once, joined here by the code's spelling. A code spelled otherwise than its product (letter
// case) is matched by the server, which alone knows the nocase collation. Any other grouping, or
// a connection busy with another statement, is read through Qt as groupedSql gives it.
#include "common/stock/serverread.h"
#include "common/stock/keptserver.h"
#include "common/stock/keycodec.h"
#include "common/stock/sources.h"
#include "common/db.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <libpq-fe.h>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace Stock::detail {
namespace {

constexpr int kMaxReaders = 8;
// Line pointers a heap page holds at most (8 kB pages): a table of a few pages still splits.
constexpr qint64 kTidsPerPage = 292;

// The server's type numbers that Qt's driver reads as other than text.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kRegproc = 24, kInt4 = 23, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700,
};

class Result {
public:
    explicit Result(PGresult* r = nullptr) : r_(r) {}
    Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
    Result& operator=(Result&& o) noexcept {
        std::swap(r_, o.r_);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r_); }
    PGresult* get() const { return r_; }
    int rows() const { return PQntuples(r_); }
    bool null(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }
    std::string_view text(int row, int column) const {
        return {PQgetvalue(r_, row, column), size_t(PQgetlength(r_, row, column))};
    }

private:
    PGresult* r_;
};

// Runs sql on conn, values as text ($1, ...; nullopt for null), rows in text. Throws DbError with
// the server's words.
Result run(PGconn* conn, const QByteArray& sql, const std::vector<std::optional<QByteArray>>& values = {}) {
    std::vector<const char*> pointers;
    for (const auto& v : values) pointers.push_back(v ? v->constData() : nullptr);
    Result res(values.empty() ? PQexec(conn, sql.constData())
                              : PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                             nullptr, 0));
    const ExecStatusType status = res.get() ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* message = res.get() ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn);
        throw DbError(QString::fromUtf8(message).trimmed(), QString::fromUtf8(sql));
    }
    return res;
}

// A value's type as Qt's PostgreSQL driver gives it.
QMetaType qtType(Oid type) {
    switch (type) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt8: return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
    case kOid:
    case kRegproc:
    case kXid:
    case kCid: return QMetaType::fromType<int>();
    case kNumeric:
    case kFloat4:
    case kFloat8: return QMetaType::fromType<double>();
    case kAbstime:
    case kReltime:
    case kDate: return QMetaType::fromType<QDate>();
    case kTime:
    case kTimetz: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestamptz: return QMetaType::fromType<QDateTime>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

std::optional<double> toDouble(std::string_view v) {
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return d;
}

// A value as Qt's driver makes it, so the table holds what it held when Qt read it (numeric as a
// double: the connections' precision policy).
QVariant qtValue(const Result& r, int row, int column) {
    const Oid type = PQftype(r.get(), column);
    const QMetaType t = qtType(type);
    if (r.null(row, column)) return QVariant(t);
    const std::string_view v = r.text(row, column);
    switch (t.id()) {
    case QMetaType::Bool: return QVariant(!v.empty() && v[0] == 't');
    case QMetaType::LongLong: {
        // The driver reads a whole number without a sign as unsigned.
        if (!v.empty() && v[0] == '-') {
            qlonglong i = 0;
            std::from_chars(v.data(), v.data() + v.size(), i);
            return QVariant(i);
        }
        qulonglong u = 0;
        std::from_chars(v.data(), v.data() + v.size(), u);
        return QVariant(u);
    }
    case QMetaType::Int: {
        int i = 0;
        std::from_chars(v.data(), v.data() + v.size(), i);
        return QVariant(i);
    }
    case QMetaType::Double: {
        const std::optional<double> d = toDouble(v);
        return d ? QVariant(*d) : QVariant();
    }
    case QMetaType::QDate: return QVariant(QDate::fromString(QString::fromLatin1(v.data(), qsizetype(v.size())), Qt::ISODate));
    case QMetaType::QTime: return QVariant(QTime::fromString(QString::fromLatin1(v.data(), qsizetype(v.size())), Qt::ISODate));
    case QMetaType::QDateTime: {
        QString s = QString::fromLatin1(v.data(), qsizetype(v.size()));
        if (s.size() >= 3 && (s[s.size() - 3] == QLatin1Char('+') || s[s.size() - 3] == QLatin1Char('-'))) s += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(s, Qt::ISODate));
    }
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r.get(), row, column)), &n);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default: return QVariant(QString::fromUtf8(v.data(), qsizetype(v.size())));
    }
}

// The first row of each product code (codes one whatever their letter case), as groupedSql joins it.
struct Products {
    std::vector<QVariantList> rows;  // 商品编号, then the product columns
    BytesMap bySpelling;             // the code's bytes as that row spells it → row
    std::unordered_map<qlonglong, int> byId;
};

Products loadProducts(PGconn* conn, const QStringList& columns) {
    QString sql = QStringLiteral("SELECT ID, 商品编号");
    for (const QString& c : columns) sql += QStringLiteral(", ") + c;
    sql += QStringLiteral(" FROM 商品表 WHERE ID IN (SELECT min(ID) FROM 商品表 WHERE 商品编号 IS NOT NULL GROUP BY 商品编号 COLLATE nocase)");
    const Result r = run(conn, sql.toUtf8());
    Products p;
    const int n = r.rows();
    p.rows.reserve(size_t(n));
    p.bySpelling.reserve(size_t(n));
    p.byId.reserve(size_t(n));
    for (int row = 0; row < n; ++row) {
        QVariantList values;
        values.reserve(1 + columns.size());
        for (int c = 1; c < 2 + int(columns.size()); ++c) values << qtValue(r, row, c);
        qlonglong id = 0;
        const std::string_view idText = r.text(row, 0);
        std::from_chars(idText.data(), idText.data() + idText.size(), id);
        const int index = int(p.rows.size());
        p.byId.emplace(id, index);
        p.bySpelling.emplace(std::string(r.text(row, 1)), index);
        p.rows.push_back(std::move(values));
    }
    return p;
}

// A kept row as read: its product (a row of Products, or -1-i for the reader's i-th code that no
// product spells so), its other keys (appendKey's bytes in the reader's keys) and its sums.
// A kept row as read: already the group it makes where each row is one (product: its index, or
// -1 - the index of a code no product spells so, matched afterwards).
using KeptRow = Group;

// One reader's share of 当前库存表: the tuples from `from` up to `to` (empty: no bound).
struct Share {
    QByteArray from, to;
    bool started = false;
    QString error;
    std::string keys;
    std::vector<KeptRow> rows;
    std::vector<std::string> unknown;  // codes no product spells so
    BytesMap unknownIndex;
};

void appendText(std::string& key, const Result& r, int row, int column) {
    if (r.null(row, column)) {
        key += 'n';
        return;
    }
    const std::string_view v = r.text(row, column);
    key += 't';
    const quint32 len = quint32(v.size());
    key.append(reinterpret_cast<const char*>(&len), sizeof len);
    key.append(v);
}

// A tuple position as the server writes it.
QByteArray tid(qint64 position) {
    return QByteArray("'(") + QByteArray::number(position / kTidsPerPage) + ',' + QByteArray::number(position % kTidsPerPage) +
           QByteArray(")'::tid");
}

// Login of a connection, for more connections to the same database.
struct Login {
    QByteArray host, port, database, user, password;
};

PGconn* connectAs(const Login& l) {
    const char* keys[] = {"host", "port", "dbname", "user", "password", "application_name", "client_encoding", "connect_timeout",
                          "options", nullptr};
    const char* values[] = {l.host.constData(), l.port.constData(), l.database.constData(), l.user.constData(),
                            l.password.constData(), "Storvane", "UTF8", "10", "-c DateStyle=ISO", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (c && PQstatus(c) == CONNECTION_OK) return c;
    PQfinish(c);
    return nullptr;
}

QByteArray quoted(PGconn* conn, const QByteArray& text) {
    char* q = PQescapeLiteral(conn, text.constData(), size_t(text.size()));
    if (!q) throw DbError(QString::fromUtf8(PQerrorMessage(conn)), QString::fromUtf8(text));
    QByteArray out(q);
    PQfreemem(q);
    return out;
}

// A list of codes as a text[] value.
QByteArray textArray(const std::vector<std::string>& items) {
    QByteArray out("{");
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (const char ch : items[i]) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    out += '}';
    return out;
}

class KeptServerRead {
public:
    KeptServerRead(const Grouping& g, const QVariantMap& params, const ServerReadSettings& settings) : g_(g), settings_(settings) {
        otherKeys_ = g.keys;
        otherKeys_.removeAll(QStringLiteral("商品编号"));
        productColumns_ = g.productColumns;
        eachRowAGroup_ = otherKeys_.contains(QStringLiteral("仓库"));
        for (const char* k : kVariantKeys) eachRowAGroup_ = eachRowAGroup_ && g.keys.contains(QString::fromUtf8(k));
        if (!g.source.warehouseParam.isEmpty()) {
            const QString name = g.source.warehouseParam;
            const QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
            const QVariant v = params.contains(name) ? params.value(name) : params.value(bare, params.value(QLatin1Char(':') + bare));
            // Null as the driver binds it: an empty QVariant or a null string.
            const bool null = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
            warehouse_ = null ? std::optional<QByteArray>() : std::optional<QByteArray>(v.toString().toUtf8());
        }
    }

    // Null where the kept figures are not there yet (the caller reads the lines).
    std::shared_ptr<GroupedTable::Data> read(PGconn* own, bool inCallersTransaction);

private:
    QByteArray keptSql(const Share& s) const {
        QStringList columns = otherKeys_;
        columns << QStringLiteral("商品编号");
        for (const char* n : kSumNames) columns << QString::fromUtf8(n);
        QByteArray sql = QStringLiteral("SELECT %1 FROM 当前库存表").arg(columns.join(QStringLiteral(", "))).toUtf8();
        QList<QByteArray> where;
        if (!g_.source.warehouseParam.isEmpty()) where << QByteArray("仓库 = CAST($1 AS TEXT)");
        if (!s.from.isEmpty()) where << "ctid >= " + s.from;
        if (!s.to.isEmpty()) where << "ctid < " + s.to;
        if (!where.isEmpty()) sql += " WHERE " + where.join(" AND ");
        return sql;
    }
    Result fetch(PGconn* conn, const Share& s) const {
        std::vector<std::optional<QByteArray>> values;
        if (!g_.source.warehouseParam.isEmpty()) values.push_back(warehouse_);
        return run(conn, keptSql(s), values);
    }
    void take(const Result& r, Share& s, const Products& products) const;

    Grouping g_;
    ServerReadSettings settings_;
    QStringList otherKeys_, productColumns_;
    bool eachRowAGroup_ = false;
    std::optional<QByteArray> warehouse_;
};

// The rows of one share, each matched with its product by the code's spelling.
void KeptServerRead::take(const Result& r, Share& s, const Products& products) const {
    const int k = int(otherKeys_.size());
    const int n = r.rows();
    s.rows.reserve(s.rows.size() + size_t(n));
    std::string_view lastCode;
    int lastProduct = 0;
    bool haveLast = false;
    for (int row = 0; row < n; ++row) {
        if (r.null(row, k)) continue;  // no code: no product
        const std::string_view code = r.text(row, k);
        int product;
        if (haveLast && code == lastCode) {
            product = lastProduct;
        } else {
            const auto it = products.bySpelling.find(code);
            if (it != products.bySpelling.end()) {
                product = it->second;
            } else {
                const auto u = s.unknownIndex.find(code);
                if (u != s.unknownIndex.end()) {
                    product = -1 - u->second;
                } else {
                    product = -1 - int(s.unknown.size());
                    s.unknownIndex.emplace(std::string(code), int(s.unknown.size()));
                    s.unknown.emplace_back(code);
                }
            }
            lastCode = code;
            lastProduct = product;
            haveLast = true;
        }
        KeptRow out{s.keys.size(), 0, 0, product, {}};
        for (int i = 0; i < k; ++i) appendText(s.keys, r, row, i);
        out.keyLength = s.keys.size() - out.keyAt;
        for (int i = 0; i < 8; ++i) {
            const int c = k + 1 + i;
            out.q[i] = r.null(row, c) ? 0.0 : toDouble(r.text(row, c)).value_or(0.0);
        }
        s.rows.push_back(out);
    }
}

std::shared_ptr<GroupedTable::Data> KeptServerRead::read(PGconn* own, bool inCallersTransaction) {
    const auto& hook = settings_.readerHook;
    if (hook) hook(0, false);
    // Outside the caller's transaction this connection reads one snapshot of its own, and exports
    // it to the other readers; inside, it reads alone, as it alone sees what is not committed.
    bool begun = false;
    const auto finish = qScopeGuard([&] {
        if (begun) PQclear(PQexec(own, "ROLLBACK"));  // nothing was written
    });
    if (!inCallersTransaction) {
        run(own, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        begun = true;
    }
    const Result sizes = run(own, QByteArrayLiteral("SELECT pg_relation_size(to_regclass('当前库存表')) / current_setting('block_size')::bigint, "
                                                    "(SELECT count(*) FROM 商品表)"));
    if (sizes.null(0, 0)) return nullptr;  // an older database: no kept figures yet
    if (hook) hook(0, true);
    qint64 pages = 0, productCount = 0;
    std::from_chars(sizes.text(0, 0).data(), sizes.text(0, 0).data() + sizes.text(0, 0).size(), pages);
    std::from_chars(sizes.text(0, 1).data(), sizes.text(0, 1).data() + sizes.text(0, 1).size(), productCount);

    int n = 1;
    if (!inCallersTransaction && productCount >= settings_.parallelFromProducts)
        n = std::clamp(int(std::thread::hardware_concurrency()), 1, settings_.maxReaders > 0 ? settings_.maxReaders : kMaxReaders);
    std::vector<Share> shares(static_cast<size_t>(n));
    // Each reader takes about as many tuple positions; the last one also whatever lies beyond.
    const qint64 positions = std::max<qint64>(pages, 1) * kTidsPerPage;
    for (int i = 1; i < n; ++i) {
        const QByteArray cut = tid(positions * i / n);
        shares[size_t(i) - 1].to = cut;
        shares[size_t(i)].from = cut;
    }
    shares[0].started = true;

    QByteArray snapshot;
    Login login;
    if (n > 1) {
        snapshot = quoted(own, QByteArray(run(own, "SELECT pg_export_snapshot()").text(0, 0).data()));
        login = {PQhost(own), PQport(own), PQdb(own), PQuser(own), PQpass(own)};
    }
    std::promise<bool> productsRead;
    std::shared_future<bool> productsReady = productsRead.get_future().share();
    std::optional<Products> products;
    {
        std::vector<std::jthread> readers;  // joined before the snapshot's transaction ends
        const auto release = qScopeGuard([&] {
            if (!products) productsRead.set_value(false);
        });
        for (int i = 1; i < n; ++i) {
            const auto reader = [&, i] {
                Share& s = shares[size_t(i)];
                PGconn* c = nullptr;
                try {
                    if (hook) hook(i, false);
                    c = connectAs(login);
                    if (!c) throw DbError(QStringLiteral("no connection"), QString());
                    run(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET TRANSACTION SNAPSHOT " + snapshot);
                    s.started = true;
                    if (hook) hook(i, true);
                    const Result r = fetch(c, s);
                    if (productsReady.get()) take(r, s, *products);
                } catch (const DbError& e) {
                    // A reader that could not start leaves its share to the first connection.
                    if (s.started) s.error = e.engineText();
                } catch (const std::exception& e) {
                    if (s.started) s.error = QString::fromUtf8(e.what());
                }
                PQfinish(c);
            };
            try {
                readers.emplace_back(reader);
            } catch (const std::system_error&) {
                break;  // no thread to be had: the first connection reads the shares left
            }
        }
        products = loadProducts(own, productColumns_);
        productsRead.set_value(true);
        take(fetch(own, shares[0]), shares[0], *products);
    }
    for (Share& s : shares) {
        if (!s.error.isEmpty()) throw DbError(s.error, QStringLiteral("stock_collect"));
        if (!s.started) {
            take(fetch(own, s), s, *products);
            s.started = true;
        }
    }

    // Codes spelled otherwise than their product's first row: the server matches them as it
    // joins a code (nocase), in the same snapshot.
    std::vector<std::string> unknown;
    BytesMap unknownIndex;
    std::vector<std::vector<int>> toUnknown(shares.size());
    for (size_t i = 0; i < shares.size(); ++i)
        for (const std::string& code : shares[i].unknown) {
            const auto [it, added] = unknownIndex.emplace(code, int(unknown.size()));
            if (added) unknown.push_back(code);
            toUnknown[i].push_back(it->second);
        }
    std::vector<int> matched(unknown.size(), -1);
    if (!unknown.empty()) {
        const Result r = run(own,
                             QByteArrayLiteral("SELECT u.c, min(p.ID) FROM unnest($1::text[]) AS u(c) JOIN 商品表 AS p "
                                               "ON p.商品编号 = u.c COLLATE nocase GROUP BY u.c"),
                             {textArray(unknown)});
        for (int row = 0; row < r.rows(); ++row) {
            const auto it = unknownIndex.find(r.text(row, 0));
            qlonglong id = 0;
            const std::string_view idText = r.text(row, 1);
            std::from_chars(idText.data(), idText.data() + idText.size(), id);
            const auto p = products->byId.find(id);
            if (it != unknownIndex.end() && p != products->byId.end()) matched[size_t(it->second)] = p->second;
        }
    }

    auto data = std::make_shared<GroupedTable::Data>();
    data->keyCount = int(g_.keys.size());
    data->codeAt = int(g_.keys.indexOf(QStringLiteral("商品编号")));
    data->productColumns = int(productColumns_.size());
    const auto productOf = [&](size_t share, int product) {
        return product >= 0 ? product : matched[size_t(toUnknown[share][size_t(-1 - product)])];
    };
    if (eachRowAGroup_) {
        // Every kept key is unique (the code nocase), so a kept row is a group of its own: each
        // share's rows stay where they were read, those of codes missing from 商品表 taken out.
        for (size_t i = 0; i < shares.size(); ++i) {
            std::vector<Group>& rows = shares[i].rows;
            size_t kept = 0;
            for (Group& row : rows) {
                row.product = productOf(i, row.product);
                if (row.product >= 0) rows[kept++] = row;
            }
            rows.resize(kept);
            GroupedTable::Data::Run& run = data->addRun();
            run.keys = std::move(shares[i].keys);
            run.groups = std::move(rows);
        }
        data->seal();
        data->products = std::move(products->rows);
        return data;
    }
    size_t rowCount = 0, keyBytes = 0;
    for (const Share& s : shares) {
        rowCount += s.rows.size();
        keyBytes += s.keys.size();
    }
    GroupedTable::Data::Run& run = data->addRun();
    run.groups.reserve(rowCount);
    run.keys.reserve(keyBytes);
    BytesMap groupOf;
    std::string composite;
    for (size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        for (const KeptRow& row : s.rows) {
            const int product = productOf(i, row.product);
            if (product < 0) continue;  // a code missing from 商品表 counts nowhere
            const std::string_view key(s.keys.data() + row.keyAt, row.keyLength);
            // Kept rows of one product and the same other keys are one group.
            composite.assign(reinterpret_cast<const char*>(&product), sizeof product);
            composite.append(key);
            const auto it = groupOf.find(std::string_view(composite));
            if (it != groupOf.end()) {
                for (int q = 0; q < 8; ++q) run.groups[size_t(it->second)].q[q] += row.q[q];
                continue;
            }
            groupOf.emplace(composite, int(run.groups.size()));
            Group grp{run.keys.size(), key.size(), 0, product, {}};
            std::copy(std::begin(row.q), std::end(row.q), std::begin(grp.q));
            run.keys.append(key);
            run.groups.push_back(grp);
        }
    }
    data->seal();
    data->products = std::move(products->rows);
    return data;
}

// Any grouping, as groupedSql gives it through Qt: the server groups, its rows as they come.
std::shared_ptr<GroupedTable::Data> plainTable(const Db& db, const Grouping& g, const QVariantMap& params) {
    auto data = std::make_shared<GroupedTable::Data>();
    // A database the upgrade has not reached yet has no kept figures: the lines answer.
    Grouping asked = g;
    if (keptServes(g) && !db.tableExists(keptTable())) asked.fromLines = true;
    QSqlQuery q = db.exec(groupedSql(asked), params);
    appendRows(q, data->plain);
    data->isPlain = true;
    return data;
}
}  // namespace

void appendRows(QSqlQuery& q, std::vector<QVariantList>& rows) {
    const int n = q.record().count();
    while (q.next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i) r << q.value(i);
        rows.push_back(std::move(r));
    }
}

std::shared_ptr<GroupedTable::Data> readServerTable(const Db& db, const Grouping& g, const QVariantMap& params,
                                                    const ServerReadSettings& settings) {
    PGconn* own = serverConnection(db);
    const PGTransactionStatusType status =
        own && PQstatus(own) == CONNECTION_OK ? PQtransactionStatus(own) : PQTRANS_UNKNOWN;
    // A connection still handing over another statement's rows, or gone, is left to Qt's driver.
    const bool free = status == PQTRANS_IDLE || status == PQTRANS_INTRANS;
    if (free && g.keys.contains(QStringLiteral("商品编号")) && keptServes(g) && g.source.productParam.isEmpty()) {
        KeptServerRead read(g, params, settings);
        if (auto data = read.read(own, status == PQTRANS_INTRANS)) return data;
    }
    return plainTable(db, g, params);
}

}  // namespace Stock::detail
