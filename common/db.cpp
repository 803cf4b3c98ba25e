#include "common/db.h"

#include <QFileInfo>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "common/dbini.h"
#include "common/dialect.h"
#include "common/schema.h"
#include "common/sqlitestatement.h"
#include "common/sqlfunctions.h"

namespace DbValue {
double money(double v) {
    if (!std::isfinite(v)) return 0.0;
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}
}  // namespace DbValue

QString DbError::reason(const QString& engineText) {
    const QString t = engineText.toLower();
    const auto has = [&](const char* part) { return t.contains(QLatin1String(part)); };
    const auto after = [&](const char* part) {
        const int at = int(t.indexOf(QLatin1String(part)));
        return engineText.mid(at + int(qstrlen(part))).trimmed().section(QLatin1Char(' '), 0, 0);
    };
    // The server's words.
    if (has("could not connect") || has("connection refused") || has("could not translate host") ||
        has("server closed the connection") || has("no connection to the server") || has("terminating connection") ||
        has("connection to server") || has("ssl syscall") || has("could not send data") || has("could not receive data"))
        return QStringLiteral("无法连接数据库服务器，请检查网络和数据库服务器后再试。");
    if (has("password authentication failed") || has("no pg_hba.conf entry"))
        return QStringLiteral("数据库服务器拒绝了登录（用户名或密码不对），请检查数据库设置。");
    if (has("database") && has("does not exist") && !has("relation"))
        return QStringLiteral("数据库服务器上没有这个数据库，请检查数据库设置。");
    if (has("relation") && has("does not exist"))
        return QStringLiteral("数据库里没有数据表“%1”，数据库结构不完整，请先做数据库升级调整。")
            .arg(engineText.section(QLatin1Char('"'), 1, 1));
    if (has("column") && has("does not exist"))
        return QStringLiteral("数据库里没有字段“%1”，数据库结构不完整，请先做数据库升级调整。")
            .arg(engineText.section(QLatin1Char('"'), 1, 1));
    // The server's lock waits: another computer's save (or one that went silent) holds the shop's lock.
    if (has("lock timeout") || has("could not obtain lock")) return QStringLiteral("数据库正被其它电脑使用，请稍后再试。");
    if (has("deadlock detected") || has("could not serialize")) return QStringLiteral("数据库正被其它程序使用，请稍后再试。");
    if (has("duplicate key")) return QStringLiteral("数据有重复，不能保存。");
    if (has("violates")) return QStringLiteral("数据不符合数据库的要求，不能保存。");
    if (has("invalid input syntax") || has("out of range")) return QStringLiteral("数据格式不对，不能保存。");
    if (has("no such table:")) return QStringLiteral("数据库里没有数据表“%1”，数据库结构不完整，请先做数据库升级调整。").arg(after("no such table:"));
    if (has("no such column:")) return QStringLiteral("数据库里没有字段“%1”，数据库结构不完整，请先做数据库升级调整。").arg(after("no such column:"));
    if (has("locked") || has("busy")) return QStringLiteral("数据库正被其它程序使用，请稍后再试。");
    if (has("readonly") || has("read-only")) return QStringLiteral("数据文件是只读的，不能保存。");
    if (has("disk is full") || has("disk full")) return QStringLiteral("磁盘已满，不能保存。");
    if (has("i/o error")) return QStringLiteral("读写数据文件时出错，请检查磁盘。");
    if (has("malformed") || has("not a database") || has("corrupt")) return QStringLiteral("数据文件已经损坏。");
    if (has("unique constraint")) return QStringLiteral("数据有重复，不能保存。");
    if (has("constraint")) return QStringLiteral("数据不符合数据库的要求，不能保存。");
    if (has("driver not loaded") || has("not open") || has("no connection")) return QStringLiteral("没有连接数据库。");
    if (has("interrupt")) return QStringLiteral("数据库操作被中断。");
    if (has("syntax error")) return QStringLiteral("查询语句有错误。");
    return QStringLiteral("数据库操作失败。");
}

bool DbError::isLockWait(const QString& engineText) {
    const QString t = engineText.toLower();
    for (const char* part : {"lock timeout", "could not obtain lock", "database is locked", "database table is locked"})
        if (t.contains(QLatin1String(part))) return true;
    return false;
}

DbError DbError::commitUnknown(const PendingCommit& pending, const QString& engineText) {
    DbError e = ownWords(QStringLiteral("保存时与数据库服务器的连接断开了，还不知道这次保存是否成功。"), engineText);
    e.pending_ = pending;
    return e;
}

QString DbError::forStaff(const QString& engineText) {
    const QString r = reason(engineText);
    // A wait for another computer is told as such: the engine's words add nothing for anyone.
    if (isLockWait(engineText)) return r;
    // The server's text runs over several lines (the statement, a pointer to the fault): the
    // technician reads it on one.
    const QString engine = engineText.simplified();
    return engine.isEmpty() ? r : r + QLatin1Char('\n') + technicalLabel() + engine;
}

namespace {
// The server's texts for a connection that is gone (ended by the server, the network or a restart).
bool connectionLost(const QString& engineText) {
    const QString t = engineText.toLower();
    for (const char* part : {"terminating connection", "server closed the connection", "no connection to the server",
                             "could not send data", "could not receive data", "connection to server was lost",
                             "ssl syscall", "database not open", "connection not open"})
        if (t.contains(QLatin1String(part))) return true;
    return false;
}

// The server connection under Qt's driver (Qt names its type by the struct: "pg_conn*").
PGconn* pgConnection(const QSqlDatabase& db) {
    if (!db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)) return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}
}  // namespace

Db& Db::main() {
    // Never destroyed: the program closes it before its QApplication goes.
    static Db* db = new Db(QString::fromLatin1(QSqlDatabase::defaultConnection));
    return *db;
}

Db::Db(QString connectionName) : name_(std::move(connectionName)) {}

Db::~Db() { close(); }

QSqlDatabase Db::handle() const { return QSqlDatabase::database(name_, false); }

bool Db::isOpen() const { return QSqlDatabase::contains(name_) && handle().isOpen(); }

bool Db::open(const QString& path, QString* error) {
    if (!DbIni::usesServer()) return openFile(path, error);
    DbIni::sealPassword();
    const DbIni::Server s = DbIni::server();
    return openServer(s.host, s.port, s.database, s.user, s.password, error);
}

namespace {
// Every server connection's own settings, made again after a reconnection.
QStringList sessionSettings() {
    return {
        QStringLiteral("SET client_min_messages TO warning"),
        // A statement waits for another computer's write at most this long, then says so.
        QStringLiteral("SET lock_timeout TO '%1s'").arg(DbIni::lockWaitSeconds()),
        // A session that stops talking inside a transaction (a computer that hangs or lost its
        // network in the middle of a save) is ended by the server: its lock does not stop the shop.
        QStringLiteral("SET idle_in_transaction_session_timeout TO '%1s'").arg(DbIni::idleInTransactionSeconds()),
        // The server notices a computer that is gone within a minute and a half, not the kernel's two hours.
        QStringLiteral("SET tcp_keepalives_idle TO 30"),
        QStringLiteral("SET tcp_keepalives_interval TO 10"),
        QStringLiteral("SET tcp_keepalives_count TO 6"),
        QStringLiteral("SET tcp_user_timeout TO 60000"),
        // A shop's reports cost enough to be compiled first, which takes longer than running them.
        QStringLiteral("SET jit = off"),
    };
}

// libpq's side of the same: this computer notices a server or network that is gone.
constexpr const char* kConnectOptions =
    "connect_timeout=10;application_name=Storvane;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
    "keepalives_count=6;tcp_user_timeout=60000";

struct ServerLogin {
    QString host, database, user, password;
    int port = 5432;
};
// Every connection's login, so one that the server dropped can be made again.
QHash<QString, ServerLogin>& serverLogins() {
    static QHash<QString, ServerLogin> logins;
    return logins;
}

// Each server connection's second one for reads aside, kept between reads: a new server process
// first maps the shared buffers it reads, which took as long again as reading 600,000 rows.
struct AsideConnection {
    std::mutex lock;
    PGconn* idle = nullptr;
    bool closed = false;
    PGconn* take() {
        const std::lock_guard<std::mutex> held(lock);
        return std::exchange(idle, nullptr);
    }
    // Kept for the next read while this one's connection is open and none is kept.
    void giveBack(PGconn* conn) {
        {
            const std::lock_guard<std::mutex> held(lock);
            if (!closed && !idle && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE)
                conn = std::exchange(idle, conn);
        }
        if (conn) PQfinish(conn);
    }
    void close() {
        PGconn* conn = nullptr;
        {
            const std::lock_guard<std::mutex> held(lock);
            closed = true;
            conn = std::exchange(idle, nullptr);
        }
        if (conn) PQfinish(conn);
    }
};
std::mutex asideLock;
QHash<QString, std::shared_ptr<AsideConnection>>& asideConnections() {
    // Never destroyed: the program's own connection is closed after the statics at exit.
    static auto* kept = new QHash<QString, std::shared_ptr<AsideConnection>>;
    return *kept;
}
}  // namespace

bool Db::openServer(const QString& host, int port, const QString& database, const QString& user,
                    const QString& password, QString* error) {
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QString::fromLatin1(kConnectOptions));
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return false;
    }
    server_ = true;
    serverShown_ = DbIni::Server{host, port, database, user, {}}.shown();
    serverLogins().insert(name_, {host, database, user, password, port});
    try {
        for (const QString& setting : sessionSettings()) exec(setting);
    } catch (const DbError& e) {
        if (error) *error = e.engineText();
        close();
        return false;
    }
    return true;
}

QString Db::shownName() const { return server_ ? serverShown_ : path_; }

bool Db::reconnect() const {
    const ServerLogin l = serverLogins().value(name_);
    QSqlDatabase db = handle();
    db.close();
    db.setHostName(l.host);
    db.setPort(l.port);
    db.setDatabaseName(l.database);
    db.setUserName(l.user);
    db.setPassword(l.password);
    if (!db.open()) return false;
    QSqlQuery q(db);
    for (const QString& setting : sessionSettings()) q.exec(setting);
    broken_ = false;
    return true;
}

bool Db::openFile(const QString& path, QString* error) {
    close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        return false;
    }
    path_ = path;
    try {
        // WAL lets the back office and the cash desk write to one file at once.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA busy_timeout=30000"));
        // Room for the pages a save touches (its lines' indexes, the kept stock rows of its
        // products) and for a whole-shop read of the kept stock: 32 MB instead of 2 MB.
        exec(QStringLiteral("PRAGMA cache_size=-32768"));
        // The log is copied into the file once it holds 4,096 pages (16 MB) instead of 1,000: a
        // large document is not followed by a copy of every page it wrote at each save, and the
        // pages that saves in a row share (the tables' ends, the upper levels of the indexes) are
        // copied once. Durability is the log's, synced at every commit as before.
        exec(QStringLiteral("PRAGMA wal_autocheckpoint=4096"));
        // Every line a save writes fires the stock triggers, so SQLite keeps a statement journal for
        // it; past 64 KB such journals go to temporary files, and every page a later statement of
        // the save touches is written there once more. Kept in memory they cost no file writes.
        exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        // A row that INSERT OR REPLACE pushes out leaves the kept stock through its delete trigger.
        exec(QStringLiteral("PRAGMA recursive_triggers=ON"));
        // Fail at once on a file that is not a database, before any window relies on it.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError& e) {
        if (error) *error = e.engineText();
        close();
        return false;
    }
    SqlFunctions::registerAll(sqliteHandle());
    return true;
}

void Db::close() {
    if (!QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    serverLogins().remove(name_);
    {
        const std::lock_guard<std::mutex> held(asideLock);
        if (const auto kept = asideConnections().take(name_)) kept->close();
    }
    path_.clear();
    server_ = false;
    broken_ = false;
    serverShown_.clear();
    depth_ = 0;
}

bool Db::inTransaction() const {
    if (!isOpen()) return false;
    if (!server_) {
        sqlite3* h = sqliteHandle();
        return h && sqlite3_get_autocommit(h) == 0;
    }
    PGconn* conn = pgConnection(handle());
    return conn && PQtransactionStatus(conn) != PQTRANS_IDLE && PQtransactionStatus(conn) != PQTRANS_UNKNOWN;
}

sqlite3* Db::sqliteHandle() const {
    if (server_) return nullptr;
    QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

void Db::serverConnected(const QString& sql) const {
    if ((broken_ || !handle().isOpen()) && depth_ == 0 && !reconnect())
        throw DbError(QStringLiteral("could not connect to server"), sql);
}

QSqlQuery Db::prepare(const QString& sql) const {
    // Qt would run a query of an unknown connection on the default one.
    if (!QSqlDatabase::contains(name_)) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    if (!server_) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
        return q;
    }
    // A server that went away: the next statement outside a transaction connects again (inside
    // one, what it held is gone, and the transaction fails as a whole).
    serverConnected(sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(Dialect::toServer(sql))) failed(q, sql);
    return q;
}

void Db::failed(const QSqlQuery& q, const QString& sql) const {
    const QString text = q.lastError().text();
    if (server_) {
        // Tell a statement the server refused from a connection that is gone.
        // The server's own words for a connection it ended come before libpq marks it bad.
        PGconn* conn = pgConnection(handle());
        if (!handle().isOpen() || !conn || PQstatus(conn) == CONNECTION_BAD || connectionLost(text)) broken_ = true;
        if (broken_ && !text.contains(QLatin1String("connect"), Qt::CaseInsensitive))
            throw DbError(QStringLiteral("no connection to the server: ") + text, sql);
    }
    throw DbError(text, sql);
}

namespace {

// A bound value as the server reads it in text.
std::optional<QByteArray> serverText(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool: return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(v.toDouble(), 'g', 17);
    default: return v.toString().toUtf8();
    }
}

// The statement with its named values (":name") as the server's $1, $2, ..., the values in that
// order. Texts in quotes, quoted names and casts ("::") are left as they are.
QByteArray positional(const QString& sql, const Params& params, std::vector<std::optional<QByteArray>>& values) {
    QString out;
    QHash<QString, int> numbers;
    const auto nameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype to = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, to - i);
            i = to - 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && nameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < sql.size() && nameChar(sql.at(j))) ++j;
            const QString name = sql.mid(i, j - i);
            auto found = numbers.find(name);
            if (found == numbers.end()) {
                const auto value = params.constFind(name) != params.constEnd() ? params.constFind(name) : params.constFind(name.mid(1));
                if (value == params.constEnd()) throw DbError::ownWords(QStringLiteral("语句的参数%1没有值。").arg(name), sql);
                values.push_back(serverText(*value));
                found = numbers.insert(name, int(values.size()));
            }
            out += QLatin1Char('$') + QString::number(*found);
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

class ServerRow : public DbRow {
public:
    explicit ServerRow(const PGresult* r) : r_(r) {}
    static constexpr int row = 0;  // a result of one row each
    bool isNull(int column) const override { return PQgetisnull(r_, row, column) != 0; }
    double number(int column) const override {
        const char* v = PQgetvalue(r_, row, column);
        double d = 0;
        const auto [end, ec] = std::from_chars(v, v + PQgetlength(r_, row, column), d);
        return ec == std::errc() ? d : 0.0;
    }
    QString text(int column) const override {
        if (isNull(column)) return QString();
        return QString::fromUtf8(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
    }
    std::string_view utf8(int column) const override {
        return {PQgetvalue(r_, row, column), size_t(PQgetlength(r_, row, column))};
    }

private:
    const PGresult* r_;
};

class FileRow : public DbRow {
public:
    explicit FileRow(const Sqlite::Statement& st) : st_(st) {}
    bool isNull(int column) const override { return st_.type(column) == SQLITE_NULL; }
    double number(int column) const override { return st_.real(column); }
    QString text(int column) const override { return isNull(column) ? QString() : st_.text(column); }
    std::string_view utf8(int column) const override { return st_.bytes(column); }

private:
    const Sqlite::Statement& st_;
};

// Runs the statement and hands each row over as the server sends it (single-row mode), so the
// program works on the first rows while the server still makes the last. The server's error, or
// empty. The connection is left ready for its next statement whatever happens.
QString streamRows(PGconn* conn, const QByteArray& text, const std::vector<std::optional<QByteArray>>& values,
                   const std::function<void(const DbRow&)>& each) {
    // What an earlier statement left unread (a query of Qt's driver read to its end but still open)
    // is let go first, as libpq's own PQexec does.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* left = PQgetResult(conn)) PQclear(left);
    std::vector<const char*> pointers;
    for (const auto& v : values) pointers.push_back(v ? v->constData() : nullptr);
    if (!PQsendQueryParams(conn, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0))
        return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    PQsetSingleRowMode(conn);
    QString error;
    std::exception_ptr failed;
    while (PGresult* r = PQgetResult(conn)) {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> owned(r, PQclear);
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            if (!error.isEmpty() || failed) continue;
            try {
                each(ServerRow(r));
            } catch (...) {
                failed = std::current_exception();
            }
        } else if (status != PGRES_TUPLES_OK && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            if (error.isEmpty()) error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        }
    }
    if (failed) std::rethrow_exception(failed);
    return error;
}

// A select's rows on a file connection, each handed over as the engine steps to it.
void readFileRows(sqlite3* h, const QString& sql, const Params& params, const std::function<void(const DbRow&)>& each) {
    Sqlite::Statement st(h, sql);
    QList<QByteArray> texts;  // alive until the statement ends
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString key = it.key();
        if (!key.startsWith(QLatin1Char(':'))) key.prepend(QLatin1Char(':'));
        if (const int at = st.index(key.toUtf8().constData())) Sqlite::bindVariant(st.handle(), at, it.value(), texts);
    }
    FileRow row(st);
    while (st.step()) each(row);
}

}  // namespace

void Db::readRows(const QString& sql, const Params& params, const std::function<void(const DbRow&)>& each) const {
    if (!QSqlDatabase::contains(name_)) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    if (!server_) {
        sqlite3* h = sqliteHandle();
        if (!h) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
        readFileRows(h, sql, params, each);
        return;
    }
    serverConnected(sql);
    PGconn* conn = pgConnection(handle());
    if (!conn) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    std::vector<std::optional<QByteArray>> values;
    const QByteArray text = positional(Dialect::toServer(sql), params, values);
    const QString error = streamRows(conn, text, values, each);
    if (error.isEmpty()) return;
    if (PQstatus(conn) == CONNECTION_BAD || connectionLost(error)) {
        broken_ = true;
        if (!error.contains(QLatin1String("connect"), Qt::CaseInsensitive))
            throw DbError(QStringLiteral("no connection to the server: ") + error, sql);
    }
    throw DbError(error, sql);
}

std::future<void> Db::readRowsAside(const QString& sql, const Params& params, std::function<void(const DbRow&)> each) const {
    // A connection of its own sees only what is committed: inside this one's transaction, or on a
    // file without a path, the rows are read here at once.
    if (inTransaction() || (!server_ && path_.isEmpty())) {
        readRows(sql, params, each);
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
    if (!server_) {
        return std::async(std::launch::async, [path = path_.toUtf8(), sql, params, each = std::move(each)] {
            sqlite3* h = nullptr;
            const int rc = sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(h, sqlite3_close);
            if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory"), sql);
            sqlite3_busy_timeout(h, 30000);
            SqlFunctions::registerAll(h);
            readFileRows(h, sql, params, each);
        });
    }
    serverConnected(sql);
    PGconn* own = pgConnection(handle());
    if (!own) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    // The same login as this connection's, taken here: libpq's connection is not for another thread.
    const std::vector<std::string> login = {PQhost(own), PQport(own), PQdb(own), PQuser(own), PQpass(own) ? PQpass(own) : ""};
    auto values = std::make_shared<std::vector<std::optional<QByteArray>>>();
    const QByteArray text = positional(Dialect::toServer(sql), params, *values);
    QList<QByteArray> settings;
    for (const QString& s : sessionSettings()) settings << s.toUtf8();
    std::shared_ptr<AsideConnection> kept;
    {
        const std::lock_guard<std::mutex> held(asideLock);
        auto& slot = asideConnections()[name_];
        if (!slot) slot = std::make_shared<AsideConnection>();
        kept = slot;
    }
    return std::async(std::launch::async, [login, values, text, settings, sql, kept, each = std::move(each)] {
        const auto connect = [&] {
            // The login, then the options every connection of the program has.
            std::vector<std::string> names = {"host", "port", "dbname", "user", "password", "client_encoding"};
            std::vector<std::string> given = login;
            given.emplace_back("UTF8");
            for (const QByteArray& option : QByteArray(kConnectOptions).split(';')) {
                const qsizetype eq = option.indexOf('=');
                if (eq <= 0) continue;
                names.emplace_back(option.left(eq).toStdString());
                given.emplace_back(option.mid(eq + 1).toStdString());
            }
            std::vector<const char*> keyPointers, valuePointers;
            for (size_t i = 0; i < names.size(); ++i) keyPointers.push_back(names[i].c_str()), valuePointers.push_back(given[i].c_str());
            keyPointers.push_back(nullptr);
            valuePointers.push_back(nullptr);
            std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdbParams(keyPointers.data(), valuePointers.data(), 0), PQfinish);
            if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
                throw DbError(QString::fromUtf8(conn ? PQerrorMessage(conn.get()) : "could not connect to server").trimmed(), sql);
            for (const QByteArray& setting : settings) PQclear(PQexec(conn.get(), setting.constData()));
            return conn;
        };
        std::unique_ptr<PGconn, void (*)(PGconn*)> conn(kept->take(), PQfinish);
        bool any = false;
        const auto counted = [&](const DbRow& row) {
            any = true;
            each(row);
        };
        QString error = conn ? streamRows(conn.get(), text, *values, counted) : QString();
        // None kept, or one the server has ended since (a restart, an idle limit) where no row came yet.
        if (!conn || (!error.isEmpty() && !any && PQstatus(conn.get()) == CONNECTION_BAD)) {
            conn = connect();
            error = streamRows(conn.get(), text, *values, counted);
        }
        if (!error.isEmpty()) throw DbError(error, sql);
        kept->giveBack(conn.release());
    });
}

QSqlQuery Db::exec(const QString& sql, const Params& params) const {
    if (server_ && params.isEmpty()) {
        // Without values the statement goes as it is: the server prepares no DDL, SET or BEGIN.
        if (!QSqlDatabase::contains(name_)) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
        serverConnected(sql);
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(Dialect::toServer(sql))) failed(q, sql);
        return q;
    }
    QSqlQuery q = prepare(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString key = it.key();
        if (!key.startsWith(QLatin1Char(':'))) key.prepend(QLatin1Char(':'));
        q.bindValue(key, it.value());
    }
    if (!q.exec()) failed(q, sql);
    return q;
}

QSqlQuery Db::execList(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) failed(q, sql);
    return q;
}

QList<Row> Db::rows(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    QList<Row> out;
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i) {
        QString n = rec.fieldName(i);
        // The server gives unquoted names back in lower case: the caller asks by its own spelling.
        if (server_ && n == n.toLower() && n != n.toUpper()) n = Dialect::spelling(sql, n);
        names << n;
    }
    while (q.next()) {
        Row r;
        for (int i = 0; i < rec.count(); ++i) r.insert(names[i], q.value(i));
        out.append(std::move(r));
    }
    return out;
}

QVariant Db::scalar(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    if (q.next()) return q.value(0);
    return {};
}

QVariantList Db::column(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    QVariantList out;
    while (q.next()) out.append(q.value(0));
    return out;
}

bool Db::exists(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    return q.next();
}

int Db::update(const QString& sql, const Params& params) const { return exec(sql, params).numRowsAffected(); }

namespace {
// The autonumber column of the table an INSERT writes, from the layout.
QString autoNumberOf(const QString& sql) {
    static const QRegularExpression into(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?([^\\s(\"]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString table = into.match(sql).captured(1);
    for (const Schema::Table& t : Schema::tables()) {
        if (table.compare(QString::fromUtf8(t.name), Qt::CaseInsensitive) != 0) continue;
        for (const Schema::Column& c : t.columns)
            if (Schema::isAutoNumberType(c.type)) return QString::fromUtf8(c.name);
    }
    return {};
}
}  // namespace

qint64 Db::insert(const QString& sql, const Params& params) const {
    if (!server_) return exec(sql, params).lastInsertId().toLongLong();
    const QString id = autoNumberOf(sql);
    if (id.isEmpty()) {
        exec(sql, params);
        return 0;
    }
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s.chop(1);
    QSqlQuery q = exec(s + QStringLiteral(" RETURNING ") + id, params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

namespace {
// On the server a failed statement spoils the transaction it runs in (the file carries on): a
// statement allowed to fail runs behind a savepoint there.
template <typename Run>
bool mayFail(const Db& db, bool inTransaction, Run run) {
    const bool mark = db.isServer() && inTransaction;
    if (mark) db.exec(QStringLiteral("SAVEPOINT may_fail"));
    try {
        run();
    } catch (const DbError&) {
        if (mark) {
            try {
                db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT may_fail"));
                db.exec(QStringLiteral("RELEASE SAVEPOINT may_fail"));
            } catch (const DbError&) {
            }
        }
        return false;
    }
    if (mark) db.exec(QStringLiteral("RELEASE SAVEPOINT may_fail"));
    return true;
}
}  // namespace

bool Db::checkopensql(const QString& sql) const {
    return mayFail(*this, depth_ > 0, [&] {
        QSqlQuery q = exec(sql);
        q.next();
    });
}

void Db::updatesql(const QString& sql, const Params& params) const {
    mayFail(*this, depth_ > 0, [&] { exec(sql, params); });
}

bool Db::tableExists(const QString& table) const {
    if (server_)
        return exists(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema() "
                                     "AND table_name=:t"),
                      {{"t", table.toLower()}});
    return exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=:t"), {{"t", table}});
}

QStringList Db::columns(const QString& table) const {
    QStringList out;
    if (server_) {
        for (const QVariant& c : column(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                       "table_schema=current_schema() AND table_name=:t ORDER BY ordinal_position"),
                                        {{"t", table.toLower()}}))
            out << Dialect::spelling(QString(), c.toString());
        return out;
    }
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    while (q.next()) out << q.value(1).toString();
    return out;
}

Db::Transaction::Transaction(const Db& db, Mode mode) : db_(db) {
    if (db_.depth_ == 0) {
        if (db_.server_) {
            db_.exec(QStringLiteral("BEGIN"));
            if (mode == Immediate) {
                try {
                    db_.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(QLatin1String(kServerWriteLockKey)));
                } catch (const DbError&) {
                    db_.updatesql(QStringLiteral("ROLLBACK"));
                    throw;
                }
            }
        } else {
            db_.exec(mode == Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        }
        outer_ = true;
        db_.spoiled_ = false;
    }
    ++db_.depth_;
}

Db::Transaction::~Transaction() {
    if (done_) return;
    --db_.depth_;
    if (outer_) {
        // A connection the server ended holds no transaction to roll back.
        if (db_.broken_) return;
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
    } else {
        // An inner part that failed spoils the whole: the outer commit must not land half of it.
        db_.spoiled_ = true;
    }
}

namespace {
void (*beforeCommit)(const Db&) = nullptr;
void (*commitSeam)(const Db&) = nullptr;
}  // namespace

void Db::setBeforeCommit(void (*hook)(const Db&)) { beforeCommit = hook; }
void Db::setCommitSeam(void (*seam)(const Db&)) { commitSeam = seam; }

void Db::Transaction::commit() {
    if (done_) return;
    done_ = true;
    --db_.depth_;
    if (!outer_) return;
    const auto rollBack = [&] {
        try {
            if (!db_.broken_) db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
    };
    PendingCommit pending;
    try {
        if (db_.spoiled_)
            throw DbError::ownWords(QStringLiteral("操作的一部分没有完成，整个操作已经撤销，什么也没有保存。"),
                                    QStringLiteral("COMMIT"));
        if (beforeCommit) beforeCommit(db_);
        if (db_.server_) {
            // What a lost answer to COMMIT is looked up by (nothing when the transaction wrote nothing).
            pending.xid = db_.scalar(QStringLiteral("SELECT CAST(pg_current_xact_id_if_assigned() AS text)")).toString();
            const PGconn* conn = pgConnection(db_.handle());
            pending.backend = conn ? PQbackendPID(conn) : 0;
        }
    } catch (const DbError&) {
        rollBack();
        throw;
    }
    if (commitSeam && db_.server_) commitSeam(db_);
    try {
        db_.exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        // The connection went with COMMIT on its way: the server may have made it durable before
        // the answer was lost. Ask again before anyone is told "not saved".
        if (db_.server_ && db_.broken_ && !pending.isNull()) {
            switch (db_.outcome(pending)) {
            case CommitOutcome::Landed: return;
            case CommitOutcome::NotLanded: throw;
            case CommitOutcome::Unknown: throw DbError::commitUnknown(pending, e.engineText());
            }
        }
        rollBack();
        throw;
    }
}

CommitOutcome Db::outcome(const PendingCommit& pending) const {
    if (!server_ || pending.isNull() || depth_ > 0) return CommitOutcome::Unknown;
    // The id as the server's list of sessions shows it (32 bits, without the epoch).
    const QString shortXid = QString::number(pending.xid.toULongLong() & 0xffffffffULL);
    try {
        if ((broken_ || !handle().isOpen()) && !reconnect()) return CommitOutcome::Unknown;
        for (int round = 0; round < 2; ++round) {
            // A COMMIT still being made, or a session the server has not yet seen go, answers
            // "in progress" for a moment.
            for (int tries = 0; tries < 10; ++tries) {
                const QString status =
                    scalar(QStringLiteral("SELECT pg_xact_status(CAST(:x AS xid8))"), {{QStringLiteral("x"), pending.xid}})
                        .toString();
                if (status == QLatin1String("committed")) return CommitOutcome::Landed;
                if (status == QLatin1String("aborted")) return CommitOutcome::NotLanded;
                if (status != QLatin1String("in progress")) return CommitOutcome::Unknown;  // too old to tell
                QThread::msleep(100);
            }
            // The lost session still holds the transaction open (the network went, not the
            // server): it can never be finished from here, so end it and its lock now.
            if (round == 0 && pending.backend != 0)
                exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                    "WHERE pid = :p AND CAST(backend_xid AS text) = :x"),
                     {{QStringLiteral("p"), pending.backend}, {QStringLiteral("x"), shortXid}});
        }
    } catch (const DbError&) {
    }
    return CommitOutcome::Unknown;
}
