// groupedTable: the whole read in memory, a large shop split between readers of one snapshot.
#include "common/stock/grouped.h"
#include "common/stock/keptread.h"
#include "common/stock/serverread.h"
#include "common/stock/sources.h"
#include "common/db.h"
#include "common/sqlfunctions.h"

#include <QScopeGuard>
#include <algorithm>
#include <future>
#include <latch>
#include <system_error>
#include <thread>

namespace Stock {
using namespace detail;

namespace {

// Debian's SQLite has no lookaside, so every small allocation is a malloc, and with the memory
// statistics on each one takes one process-wide mutex: readers opening their connections at once,
// each parsing the schema, spent much of their time waiting on it (and, on a busy machine, for
// the CPU again after each wait). Settable only before SQLite is first used, so at start-up;
// nothing in the programs reads the statistics.
[[maybe_unused]] const bool memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

int parallelFromProducts = 5000;
int maxReaders = 0;
std::function<void(int, bool)> readerHook;
constexpr int kMaxReaders = 8;
// The kept figures are about nine rows a product. A reader of their own costs a connection that
// parses the whole schema, a cold page cache and a thread to start, which on a busy machine come
// out of the same share of the CPU as the reading: a reader pays for itself over a share of about
// this many products (at 20,000 products four readers beat two and eight beside another load; one
// reader alone was 1.5x the bare scan there). A shop of fewer than two shares is read on the
// caller's connection alone.
constexpr int kKeptProductsPerReader = 5000;
int keptProductsPerReader = kKeptProductsPerReader;
}  // namespace

namespace detail {

QStringList tableColumns(const Grouping& g, const QStringList& productColumns) {
    QStringList out = g.keys;
    out << productColumns;
    for (const char* n : kSumNames) out << QString::fromUtf8(n);
    out << QStringLiteral("库存数");
    return out;
}
}  // namespace detail

namespace {

// Up to n ranges of about as many product codes each, cut at text codes in the database's order;
// perReader > 0: no more ranges than shares of that many products.
std::vector<CodeRange> splitCodes(sqlite3* h, int n, int perReader) {
    std::vector<std::string> cuts;
    sqlite3_int64 texts = 0;
    {
        // Text sorts after numbers.
        auto count = Sqlite::Statement::tryPrepare(h, "SELECT count(*) FROM 商品表 WHERE 商品编号 >= '' COLLATE NOCASE");
        if (count.ok() && count.stepCode() == SQLITE_ROW) texts = count.int64(0);
    }
    if (texts < parallelFromProducts) return {};
    if (perReader > 0) n = int(std::min<sqlite3_int64>(n, texts / perReader));
    if (n < 2) return {};
    // One pass over the code index, taking the code at each cut (an OFFSET per cut walked the
    // index from its start again each time, on this connection before any reader starts).
    auto st = Sqlite::Statement::tryPrepare(
        h, "SELECT 商品编号 FROM 商品表 WHERE 商品编号 >= '' COLLATE NOCASE ORDER BY 商品编号 COLLATE NOCASE");
    if (!st.ok()) return {};
    sqlite3_int64 at = 0;
    for (int i = 1; i < n; ++i) {
        const sqlite3_int64 cutAt = texts * i / n;
        bool row = true;  // the cut before's row, when two cuts fall on one
        while (at <= cutAt && (row = st.stepCode() == SQLITE_ROW)) ++at;
        if (!row) break;
        if (st.type(0) != SQLITE_TEXT) continue;
        std::string cut(st.bytes(0));
        if (!cut.empty() && (cuts.empty() || cuts.back() != cut)) cuts.push_back(std::move(cut));
    }
    if (cuts.empty()) return {};
    std::vector<CodeRange> ranges(cuts.size() + 1);
    for (size_t i = 0; i < cuts.size(); ++i) {
        ranges[i].to = cuts[i];
        ranges[i + 1].from = cuts[i];
    }
    return ranges;
}

// Takes the write lock, waiting only briefly: while another program saves at length, this
// connection reads alone instead.
bool lockBriefly(sqlite3* h) {
    int previous = 30000;
    {
        auto st = Sqlite::Statement::tryPrepare(h, "PRAGMA busy_timeout");
        if (st.ok() && st.stepCode() == SQLITE_ROW) previous = st.integer(0);
    }
    sqlite3_busy_timeout(h, 250);
    const bool ok = Sqlite::execOk(h, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(h, previous);
    if (!ok && !sqlite3_get_autocommit(h)) Sqlite::execOk(h, "ROLLBACK");
    return ok;
}
}  // namespace

void setParallelFromProducts(int products) { parallelFromProducts = products; }
void setMaxReaders(int readers) { maxReaders = readers; }
void setKeptProductsPerReader(int products) { keptProductsPerReader = products > 0 ? products : kKeptProductsPerReader; }
void setReaderHook(std::function<void(int, bool)> hook) { readerHook = std::move(hook); }

// On the server: the kept figures fetched with libpq and joined here where they answer, else the
// rows of groupedSql as the server groups them (common/stock/serverread.cpp).
void detail::refuseCodeList(const Grouping& g) {
    if (!g.source.productsParam.isEmpty())
        throw DbError(QStringLiteral("a list of product codes is read through groupedSql"), g.source.productsParam);
}

GroupedTable serverTable(const Db& db, const Grouping& g, const QVariantMap& params) {
    refuseCodeList(g);
    GroupedTable out;
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    out.columns = tableColumns(g, codeInKey ? g.productColumns : QStringList());
    out.d_ = readServerTable(db, g, params, {parallelFromProducts, maxReaders, readerHook});
    return out;
}

int GroupedTable::rowCount() const { return d_ ? int(d_->isPlain ? d_->plain.size() : d_->groupCount()) : 0; }

QVariant GroupedTable::value(int row, int column) const {
    if (d_->isPlain) {
        const QVariant& v = d_->plain.at(size_t(row)).at(column);
        return column >= d_->plain.at(size_t(row)).size() - 9 ? QVariant(DbValue::money(v.toDouble())) : v;
    }
    size_t at = size_t(row);
    const GroupedTable::Data::Run& run = d_->runOf(at);
    const Group& grp = run.groups[at];
    const int product = grp.product + run.productOffset;
    const int k = d_->keyCount;
    if (column < k) {
        if (column == d_->codeAt) return d_->product(product, 0);
        const std::string_view key(run.keys.data() + grp.keyAt, grp.keyLength);
        size_t pos = 0;
        const int segment = column - (d_->codeAt >= 0 && column > d_->codeAt ? 1 : 0);
        for (int i = 0; i < segment; ++i) skipKey(key, pos);
        return readKey(key, pos);
    }
    column -= k;
    if (column < d_->productColumns) return d_->product(product, column + 1);
    column -= d_->productColumns;
    if (column < 8) return DbValue::money(grp.q[column]);
    return DbValue::money(detail::stockOf(grp.q));
}

double GroupedTable::stock(int row) const {
    if (d_->isPlain) return DbValue::money(d_->plain.at(size_t(row)).last().toDouble());
    size_t at = size_t(row);
    return DbValue::money(detail::stockOf(d_->runOf(at).groups[at].q));
}

QVariantList GroupedTable::row(int r) const {
    QVariantList out;
    out.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) out << value(r, i);
    return out;
}

GroupedTable groupedTable(const Db& db, const Grouping& g, const QVariantMap& params) {
    refuseCodeList(g);
    if (db.isServer()) return serverTable(db, g, params);
    sqlite3* h = db.sqliteHandle();
    if (!h) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), QString());
    auto data = std::make_shared<GroupedTable::Data>();
    const bool codeInKey = g.keys.contains(QStringLiteral("商品编号"));
    QStringList otherKeys = g.keys;
    otherKeys.removeAll(QStringLiteral("商品编号"));
    const QStringList productColumns = codeInKey ? g.productColumns : QStringList();
    data->keyCount = int(g.keys.size());
    data->codeAt = int(g.keys.indexOf(QStringLiteral("商品编号")));
    data->productColumns = int(productColumns.size());

    // A large shop is split by product code between readers on connections of their own. Every
    // statement reads one snapshot: the readers start theirs while this connection holds the write
    // lock, so no save falls between them. Inside the caller's transaction its own connection reads
    // alone, as only it sees what the caller has not committed.
    const bool own = sqlite3_get_autocommit(h) != 0;
    const bool kept = keptServes(g) && keptExists(h);
    std::vector<CodeRange> ranges;
    if (own && g.source.productParam.isEmpty() && !db.path().isEmpty() && std::thread::hardware_concurrency() > 1)
        ranges = splitCodes(h, std::min<int>(maxReaders > 0 ? maxReaders : kMaxReaders, int(std::thread::hardware_concurrency())),
                            kept ? keptProductsPerReader : 0);
    if (ranges.size() > 1 && !lockBriefly(h)) ranges.clear();
    const auto beginAlone = [&] {
        if (own && !Sqlite::execOk(h, "BEGIN")) throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("BEGIN"));
    };
    if (ranges.size() <= 1) beginAlone();
    bool inTransaction = own;
    const auto finish = qScopeGuard([&] {
        if (inTransaction) Sqlite::execOk(h, "COMMIT");  // nothing was written
    });

    std::vector<std::unique_ptr<Part>> parts;
    if (ranges.size() > 1) {
        const QByteArray path = db.path().toUtf8();
        const int n = int(ranges.size());
        std::latch started(n);
        std::vector<QString> errors(ranges.size());
        std::vector<char> begun(ranges.size(), 0);
        for (int i = 0; i < n; ++i) parts.push_back(std::make_unique<Part>());
        // The pending changes are read once, by the first reader in the snapshot they all share,
        // and each reader adds those of its own codes: set once the first reader has read them
        // (false: it could not, and the others stop).
        PendingChanges pending;
        std::promise<bool> pendingRead;
        const std::shared_future<bool> pendingReady = pendingRead.get_future().share();
        std::vector<std::thread> readers;
        for (int i = 0; i < n; ++i) {
            const auto reader = [&, i] {
                sqlite3* r = nullptr;
                bool counted = false;
                bool published = i != 0;
                const auto publish = [&](bool ok) {
                    if (published) return;
                    published = true;
                    pendingRead.set_value(ok);
                };
                try {
                    if (readerHook) readerHook(i, false);
                    if (sqlite3_open_v2(path.constData(), &r, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                        throw DbError(QString::fromUtf8(sqlite3_errmsg(r)), QString::fromUtf8(path));
                    sqlite3_busy_timeout(r, 30000);
                    SqlFunctions::registerAll(r);
                    if (!Sqlite::execOk(r, "BEGIN") || !Sqlite::execOk(r, "SELECT count(*) FROM sqlite_master"))
                        throw DbError(QString::fromUtf8(sqlite3_errmsg(r)), QStringLiteral("BEGIN"));
                    begun[size_t(i)] = 1;
                    if (readerHook) readerHook(i, true);
                    started.count_down();
                    counted = true;
                    if (kept) {
                        if (i == 0) {
                            pending = readPending(r, g, params);
                            publish(true);
                        }
                        KeptRead kr;
                        kr.range = &ranges[size_t(i)];
                        beginKeptPart(r, g, otherKeys, productColumns, params, *parts[size_t(i)], kr, true, false);
                        if (pendingReady.get()) readKeptShare(r, g, otherKeys, params, *parts[size_t(i)], kr, pending);
                    } else {
                        readPart(r, g, otherKeys, productColumns, params, &ranges[size_t(i)], *parts[size_t(i)]);
                    }
                } catch (const DbError& e) {
                    errors[size_t(i)] = e.engineText();
                }
                publish(false);
                if (!counted) started.count_down();
                if (r) {
                    Sqlite::execOk(r, "ROLLBACK");
                    sqlite3_close(r);
                }
            };
            try {
                readers.emplace_back(reader);
            } catch (const std::system_error&) {  // no thread to be had: the ones not started count as failed
                for (int j = i; j < n; ++j) started.count_down();
                break;
            }
        }
        started.wait();
        inTransaction = false;
        Sqlite::execOk(h, "COMMIT");  // the readers hold the snapshot now; writers may go on
        for (std::thread& t : readers) t.join();
        if (std::find(begun.begin(), begun.end(), 0) != begun.end()) {
            // A reader could not start (no connection, no thread): this connection reads alone.
            parts.clear();
            beginAlone();
            inTransaction = own;
        } else {
            for (const QString& e : errors)
                if (!e.isEmpty()) throw DbError(e, QStringLiteral("stock_collect"));
        }
    }
    if (parts.empty()) {
        parts.push_back(std::make_unique<Part>());
        if (kept) readKeptPart(h, g, otherKeys, productColumns, params, *parts.front());
        else readPart(h, g, otherKeys, productColumns, params, nullptr, *parts.front());
    }

    // The readers' groups, each reader's where it made them: by product code they never share
    // one. Without the code in the keys the same key is added up, into one run.
    std::vector<int> productOffsets;
    size_t products = 0;
    for (const std::unique_ptr<Part>& part : parts) {
        productOffsets.push_back(int(products));
        products += part->products.rows.size();
    }
    if (parts.size() == 1) {
        data->sharedProducts = std::make_shared<const ProductRows>(std::move(parts.front()->products.rows));
    } else {
        auto all = std::make_shared<ProductRows>();
        all->starts.reserve(products);
        for (const std::unique_ptr<Part>& part : parts) all->append(part->products.rows);
        data->sharedProducts = std::move(all);
    }
    if (codeInKey || parts.size() == 1) {
        for (size_t i = 0; i < parts.size(); ++i) {
            GroupedTable::Data::Run& run = data->addRun();
            run.keys = std::move(parts[i]->collector.keys);
            run.groups = std::move(parts[i]->collector.groups);
            run.productOffset = productOffsets[i];
        }
    } else {
        GroupedTable::Data::Run& run = data->addRun();
        BytesMap merged;
        for (const std::unique_ptr<Part>& part : parts) {
            const Collector& c = part->collector;
            for (const Group& grp : c.groups) {
                const std::string_view key(c.keys.data() + grp.keyAt, grp.keyLength);
                const auto it = merged.find(key);
                if (it != merged.end()) {
                    for (int q = 0; q < 8; ++q) run.groups[size_t(it->second)].q[q] += grp.q[q];
                    continue;
                }
                merged.emplace(std::string(key), int(run.groups.size()));
                Group moved = grp;
                moved.keyAt = run.keys.size();
                moved.product = -1;  // no code in the keys: no product columns
                run.keys.append(key);
                run.groups.push_back(moved);
            }
        }
    }
    data->seal();
    parts.clear();

    GroupedTable out;
    out.columns = g.keys;
    out.columns << productColumns;
    for (const char* n : kSumNames) out.columns << QString::fromUtf8(n);
    out.columns << QStringLiteral("库存数");
    out.d_ = std::move(data);
    return out;
}

QList<QVariantMap> groupedRows(const Db& db, const Grouping& g, const QVariantMap& params) {
    const GroupedTable t = groupedTable(db, g, params);
    QList<QVariantMap> out;
    out.reserve(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        QVariantMap m;
        for (int i = 0; i < t.columns.size(); ++i) m.insert(t.columns[i], t.value(r, i));
        out << m;
    }
    return out;
}

}  // namespace Stock
