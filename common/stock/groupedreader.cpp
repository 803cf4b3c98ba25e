// GroupedReader: the kept figures a piece at a time, on a connection and snapshot of its own.
#include "common/stock/grouped.h"
#include "common/stock/keptread.h"
#include "common/stock/keptserver.h"
#include "common/stock/serverread.h"
#include "common/stock/sources.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/dialect.h"
#include "common/sqlfunctions.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <atomic>
#include <libpq-fe.h>
#include <optional>

namespace Stock {
using namespace detail;

namespace {

// The server statement with its :name parameters as $1, $2, ... and their values as text, in order.
QString positional(const QString& sql, const QVariantMap& params, std::vector<QByteArray>& values, std::vector<bool>& nulls) {
    static const QRegularExpression name(QStringLiteral("(?<![:\\w]):([\\p{L}\\p{N}_]+)"));
    QStringList names;
    QString out;
    qsizetype at = 0;
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString n = m.captured(1);
        const QString key = params.contains(QLatin1Char(':') + n) ? QLatin1Char(':') + n : n;
        if (!params.contains(key)) continue;
        qsizetype index = names.indexOf(n);
        if (index < 0) {
            names << n;
            index = names.size() - 1;
            const QVariant v = params.value(key);
            nulls.push_back(v.isNull());
            values.push_back(v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17) : v.toString().toUtf8());
        }
        out += sql.mid(at, m.capturedStart() - at) + QLatin1Char('$') + QString::number(index + 1);
        at = m.capturedEnd();
    }
    return out + sql.mid(at);
}

std::atomic<int> readerConnections{0};
constexpr const char* kCursor = "stock_pieces";
}  // namespace

struct GroupedReader::Impl {
    Grouping g;
    QVariantMap params;
    QStringList otherKeys, productColumns;
    const Db* db = nullptr;
    bool streamed = false;
    bool done = false;
    // The streamed read: a connection of its own, in one read transaction until the end.
    sqlite3* h = nullptr;
    Part part;
    KeptRead kr;
    std::shared_ptr<const ProductRows> products;
    Sqlite::Statement st;
    bool pendingPhase = false;
    bool begun = false;
    bool quick = false;      // the first piece may come before every product is read
    qint64 skipRows = 0;     // kept rows the first piece took
    size_t handedOut = 0;     // groups returned so far
    size_t firstOfProduct = 0;
    // The server's read: a connection of its own, a cursor over the groups in one snapshot.
    std::unique_ptr<Db> server;

    ~Impl() { close(); }
    bool openServer(const Db& caller);
    GroupedTable serverPiece(int rows);
    void close() {
        server.reset();  // ends its read transaction
        st.finalize();
        if (h) {
            Sqlite::execOk(h, "ROLLBACK");  // nothing was written
            sqlite3_close(h);
        }
        h = nullptr;
    }
    GroupedTable piece(size_t to) {
        GroupedTable out = makePiece(part.collector, products, handedOut, to);
        handedOut = to;
        return out;
    }
    GroupedTable makePiece(const Collector& c, std::shared_ptr<const ProductRows> rows, size_t from, size_t to) const {
        auto data = std::make_shared<GroupedTable::Data>();
        data->keyCount = int(g.keys.size());
        data->codeAt = int(g.keys.indexOf(QStringLiteral("商品编号")));
        data->productColumns = int(productColumns.size());
        data->sharedProducts = std::move(rows);
        GroupedTable::Data::Run& run = data->addRun();
        run.groups.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            Group grp = c.groups[i];
            grp.keyAt = run.keys.size();
            run.keys.append(c.keys, c.groups[i].keyAt, grp.keyLength);
            run.groups.push_back(grp);
        }
        data->seal();
        GroupedTable out;
        out.columns = tableColumns(g, productColumns);
        out.d_ = std::move(data);
        return out;
    }
    // The full read: every product, the kept rows from the start, those the first piece took skipped.
    void begin() {
        begun = true;
        beginKeptPart(h, g, otherKeys, productColumns, params, part, kr);
        products = std::make_shared<const ProductRows>(std::move(part.products.rows));
        st = prepareKeptRows(h, kr.keptSql, params, part.collector);
        for (qint64 i = 0; i < skipRows; ++i)
            if (st.stepCode() != SQLITE_ROW) break;
    }
    // The first rows without reading every product first: the products of these rows are looked
    // up one by one. Only where each kept row is a group of its own (nothing of them comes later).
    // None when the first rows are all there is: the full read takes them as they stand.
    std::optional<GroupedTable> quickPiece(int rows);
};

std::optional<GroupedTable> GroupedReader::Impl::quickPiece(int rows) {
    quick = false;
    Part qp;
    KeptRead qk;
    // The same statements as the full read, on no products yet.
    beginKeptPart(h, g, otherKeys, productColumns, params, qp, qk, /*withProducts=*/false);
    Collector& c = qp.collector;
    Sqlite::Statement kept = prepareKeptRows(h, qk.keptSql, params, c);
    // The codes of the first rows, then their products, each the first row of its code as the
    // full read takes it (ORDER BY ID, the code's value and type as the kept row holds it).
    Sqlite::Statement lookup(h, QStringLiteral("SELECT 商品编号%1 FROM 商品表 WHERE 商品编号 = ?1 COLLATE NOCASE ORDER BY ID")
                                    .arg(productColumns.isEmpty() ? QString() : QStringLiteral(", ") + productColumns.join(QStringLiteral(", "))));
    auto found = std::make_shared<ProductRows>();
    std::string code, candidate;
    const int codeColumn = c.keyCount;
    int n = 0;
    bool more = true;
    while (n < rows && (more = kept.step())) {
        ++n;
        sqlite3_value* v = kept.value(codeColumn);
        if (sqlite3_value_type(v) == SQLITE_NULL) continue;
        code.clear();
        appendCodeKey(code, v);
        if (qp.products.index.count(code)) continue;
        lookup.reset();
        lookup.bindValue(1, v);
        int row = -1;
        while (lookup.stepCode() == SQLITE_ROW) {
            candidate.clear();
            appendCodeKey(candidate, lookup.value(0));
            if (candidate != code) continue;
            row = int(found->size());
            found->append(lookup, 1 + int(productColumns.size()));
            break;
        }
        qp.products.index.emplace(code, row);  // -1: no such product, its rows count nowhere
    }
    if (!more || (n == rows && kept.stepCode() != SQLITE_ROW)) return std::nullopt;
    // Codes with no product must not be found by the collector.
    for (auto it = qp.products.index.begin(); it != qp.products.index.end();)
        it = it->second < 0 ? qp.products.index.erase(it) : std::next(it);
    kept.reset();
    stepKeptRows(kept, c, qk.eachRowAGroup, qk.pending ? &qk.pendingCodes : nullptr, n, nullptr);
    skipRows = n;
    return makePiece(c, std::move(found), 0, c.groups.size());
}

GroupedReader::GroupedReader(const Db& db, const Grouping& g, const QVariantMap& params) : d_(std::make_unique<Impl>()) {
    refuseCodeList(g);
    d_->g = g;
    d_->params = params;
    d_->db = &db;
    if (db.isServer()) {
        d_->streamed = d_->openServer(db);
        return;
    }
    sqlite3* main = db.sqliteHandle();
    if (!main) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), QString());
    d_->otherKeys = g.keys;
    d_->otherKeys.removeAll(QStringLiteral("商品编号"));
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    d_->productColumns = codeInKey ? g.productColumns : QStringList();
    d_->streamed = codeInKey && keptServes(g) && g.source.productParam.isEmpty() && !db.path().isEmpty() &&
                   sqlite3_get_autocommit(main) != 0 && keptExists(main);
    if (!d_->streamed) return;
    const QByteArray path = db.path().toUtf8();
    if (sqlite3_open_v2(path.constData(), &d_->h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // No second connection to be had: the caller's reads it whole.
        if (d_->h) sqlite3_close(d_->h);
        d_->h = nullptr;
        d_->streamed = false;
        return;
    }
    sqlite3_busy_timeout(d_->h, 30000);
    SqlFunctions::registerAll(d_->h);
    if (!Sqlite::execOk(d_->h, "BEGIN")) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(d_->h));
        d_->close();
        throw DbError(err, QStringLiteral("BEGIN"));
    }
    bool eachRowAGroup = d_->otherKeys.contains(QStringLiteral("仓库"));
    for (const char* k : kVariantKeys) eachRowAGroup = eachRowAGroup && g.keys.contains(QString::fromUtf8(k));
    d_->quick = eachRowAGroup;
}

// Current stock per product of the whole shop, outside the caller's transaction, on the
// installation's server: read through a cursor of a connection of its own, in one snapshot.
// Otherwise the first next() reads it whole on the caller's connection.
bool GroupedReader::Impl::openServer(const Db& caller) {
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    productColumns = codeInKey ? g.productColumns : QStringList();
    if (!codeInKey || !keptServes(g) || !g.source.productParam.isEmpty() || serverInTransaction(caller) || !DbIni::usesServer() ||
        !caller.tableExists(keptTable()))
        return false;
    const DbIni::Server login = DbIni::server();
    auto conn = std::make_unique<Db>(QStringLiteral("stock_reader_%1").arg(++readerConnections));
    if (!conn->openServer(login.host, login.port, login.database, login.user, login.password)) return false;
    conn->exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    const QString declare =
        Dialect::toServer(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(QString::fromLatin1(kCursor)) + groupedSql(g));
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    const QByteArray sql = positional(declare, params, values, nulls).toUtf8();
    std::vector<const char*> pointers;
    for (size_t i = 0; i < values.size(); ++i) pointers.push_back(nulls[i] ? nullptr : values[i].constData());
    PGresult* res = PQexecParams(serverConnection(*conn), sql.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                 nullptr, 0);
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    const QString error = ok ? QString() : QString::fromUtf8(res ? PQresultErrorMessage(res) : "no result");
    PQclear(res);
    if (!ok) throw DbError(error, QString::fromUtf8(sql));
    server = std::move(conn);
    return true;
}

GroupedTable GroupedReader::Impl::serverPiece(int rows) {
    auto data = std::make_shared<GroupedTable::Data>();
    data->isPlain = true;
    QSqlQuery q = server->exec(rows > 0 ? QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(QString::fromLatin1(kCursor))
                                        : QStringLiteral("FETCH ALL FROM %1").arg(QString::fromLatin1(kCursor)));
    appendRows(q, data->plain);
    if (rows <= 0 || int(data->plain.size()) < rows) {
        done = true;
        server->exec(QStringLiteral("COMMIT"));
        close();
    }
    GroupedTable out;
    out.columns = tableColumns(g, productColumns);
    out.d_ = std::move(data);
    return out;
}

GroupedReader::~GroupedReader() = default;

bool GroupedReader::atEnd() const { return d_->done; }

GroupedTable GroupedReader::next(int rows) {
    Impl& d = *d_;
    if (d.done) return d.piece(d.handedOut);
    if (!d.streamed) {
        d.done = true;
        return groupedTable(*d.db, d.g, d.params);
    }
    if (d.server) return d.serverPiece(rows);
    if (!d.begun) {
        if (d.quick && rows > 0)
            if (std::optional<GroupedTable> first = d.quickPiece(rows)) return std::move(*first);
        d.begin();
    }
    Collector& c = d.part.collector;
    if (!d.pendingPhase) {
        const bool end = stepKeptRows(d.st, c, d.kr.eachRowAGroup, d.kr.pending ? &d.kr.pendingCodes : nullptr,
                                      std::max(rows, 0), &d.firstOfProduct);
        // A row is a group of its own, or the groups of the product read last may still grow.
        if (!end) return d.piece(d.kr.eachRowAGroup ? c.groups.size() : std::max(d.handedOut, d.firstOfProduct));
        d.st.finalize();
        d.pendingPhase = true;
        // The kept rows are all in: every group made so far is complete (those of products with
        // pending changes come next, each a group of its own).
        if (!d.kr.pending) {
            d.done = true;
            d.close();
            return d.piece(c.groups.size());
        }
    }
    // The products with pending changes, in one go: few, and their rows come in no code order.
    readKeptRows(d.h, d.kr.pendingSql, d.params, c, d.kr.eachRowAGroup, nullptr);
    d.done = true;
    d.close();
    return d.piece(c.groups.size());
}

}  // namespace Stock
