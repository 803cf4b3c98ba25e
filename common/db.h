#pragma once
// The program's one database connection and every statement the system runs.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QList>
#include <functional>
#include <future>
#include <stdexcept>
#include <string_view>

struct sqlite3;

// A server transaction whose COMMIT was sent when the connection went: its id and the session that
// ran it, so a later look-up can tell whether it landed.
struct PendingCommit {
    QString xid;      // pg_current_xact_id()
    int backend = 0;  // the server process of the lost connection
    bool isNull() const { return xid.isEmpty(); }
};

// What became of a COMMIT whose answer was lost.
enum class CommitOutcome { Landed, NotLanded, Unknown };

// One row of Db::readRows, each value read as the caller needs it.
class DbRow {
public:
    virtual ~DbRow() = default;
    virtual bool isNull(int column) const = 0;
    // As the engine's own arithmetic takes the value: NULL and a text that is no number are 0.
    virtual double number(int column) const = 0;
    // Null for NULL.
    virtual QString text(int column) const = 0;
    // The text's UTF-8 bytes, valid until the next row (empty for NULL).
    virtual std::string_view utf8(int column) const = 0;
};

class DbError : public std::runtime_error {
public:
    // An error of the engine: its own text, which staff never read alone.
    DbError(const QString& engineText, const QString& sql)
        : std::runtime_error((engineText + QStringLiteral(" [") + sql + QLatin1Char(']')).toStdString()),
          engine_(engineText), sql_(sql) {}
    // An error found by the program itself, already in the system's words.
    static DbError ownWords(const QString& text, const QString& context) {
        DbError e(text, context);
        e.own_ = true;
        return e;
    }
    // What staff read: the system's Chinese words, then the engine's text for the technician.
    QString message() const { return own_ ? engine_ : forStaff(engine_); }
    QString engineText() const { return engine_; }
    QString sql() const { return sql_; }
    // The connection went while COMMIT was on its way and the server could not be asked since:
    // the work may or may not have landed. pending() finds it out later (Db::outcome).
    static DbError commitUnknown(const PendingCommit& pending, const QString& engineText);
    bool outcomeUnknown() const { return !pending_.isNull(); }
    // What a back-office window adds to that message: the document stays for a later save that asks first.
    static QString keepDocumentText() {
        return QStringLiteral("单据留在窗口里，请不要清空它。等网络和数据库服务器恢复后再保存一次：会先查明它是否已经保存，"
                              "不会重复保存。");
    }
    // A later look-up that still cannot reach the server.
    static QString stillUnknownText() {
        return QStringLiteral("还连接不上数据库服务器，不知道上次保存是否成功。");
    }
    PendingCommit pending() const { return pending_; }
    // Another computer (or program) held the shop's write lock longer than a statement waits.
    bool lockWait() const { return isLockWait(engine_); }
    static bool isLockWait(const QString& engineText);

    // The system's words for an engine text, with that text on a line of its own after them.
    static QString forStaff(const QString& engineText);
    // Only the system's words (no engine text).
    static QString reason(const QString& engineText);
    // The label of the technician's line.
    static QString technicalLabel() { return QStringLiteral("技术信息："); }

private:
    QString engine_, sql_;
    bool own_ = false;
    PendingCommit pending_;
};

// Named parameters as the statements write them (":str1" or "str1"), or positional values for "?".
using Params = QVariantMap;
using Row = QVariantMap;

class Db {
public:
    // The program's connection (the default one). Opened once at start.
    static Db& main();

    explicit Db(QString connectionName);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens the installation's database: the PostgreSQL server data/db.ini names, or else the
    // file at path. *error gets the engine's text, for the technician's line after the caller's
    // own words.
    bool open(const QString& path, QString* error = nullptr);
    // Opens (and creates) the SQLite file in WAL mode with full sync and a busy timeout, whatever
    // data/db.ini names (a backup, an old shop's file).
    bool openFile(const QString& path, QString* error = nullptr);
    // Connects to a PostgreSQL server database.
    bool openServer(const QString& host, int port, const QString& database, const QString& user,
                    const QString& password, QString* error = nullptr);
    // Whether the connection is to a server (no file: path() is empty).
    bool isServer() const { return server_; }
    // What the login shows as the data in use: the file, or the server and its database.
    QString shownName() const;
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    QSqlDatabase handle() const;
    QString connectionName() const { return name_; }

    // Runs a statement; throws DbError when it fails. The query is positioned before the first row.
    QSqlQuery exec(const QString& sql, const Params& params = {}) const;
    QSqlQuery execList(const QString& sql, const QVariantList& values) const;
    // All rows as column-name maps.
    QList<Row> rows(const QString& sql, const Params& params = {}) const;
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const Params& params = {}) const;
    // First column of every row.
    QVariantList column(const QString& sql, const Params& params = {}) const;
    bool exists(const QString& sql, const Params& params = {}) const;
    // Every row of a select, straight from the engine without a QVariant per value: for a report
    // that reads a month's lines. Values are texts, numbers or null. Throws DbError as exec does.
    void readRows(const QString& sql, const Params& params, const std::function<void(const DbRow&)>& each) const;
    // The same on a connection of its own, in a thread of its own, so this connection can run the
    // caller's next statement meanwhile: `each` runs in that thread. get() on the result waits and
    // throws what the read threw. Inside a transaction of this connection it reads at once, here.
    std::future<void> readRowsAside(const QString& sql, const Params& params, std::function<void(const DbRow&)> each) const;
    // Rows changed by the statement.
    int update(const QString& sql, const Params& params = {}) const;
    qint64 insert(const QString& sql, const Params& params = {}) const;  // last insert id

    // A statement prepared once and run many times (values bound by the caller, then run()), as
    // the server is to read it.
    QSqlQuery prepared(const QString& sql) const { return prepare(sql); }
    // Runs a prepared statement; throws DbError when it fails.
    void run(QSqlQuery& q, const QString& sql) const {
        if (!q.exec()) failed(q, sql);
    }

    // Does the select prepare and run: the probe for a table or column. Never throws, shows nothing.
    bool checkopensql(const QString& sql) const;
    // Runs a statement and ignores its failure (upgrade steps, maintenance).
    void updatesql(const QString& sql, const Params& params = {}) const;

    bool tableExists(const QString& table) const;
    QStringList columns(const QString& table) const;

    // One document, one cascade, one batch: lands whole or not at all.
    // Immediate (the default) takes the write lock at once, waiting for another program's write to
    // end: a save that reads before it writes would otherwise fail outright when the cash desk wrote
    // in between. Deferred is for work that only reads.
    class Transaction {
    public:
        enum Mode { Deferred, Immediate };
        explicit Transaction(const Db& db, Mode mode = Immediate);
        ~Transaction();  // rolls back unless committed
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        const Db& db_;
        bool done_ = false;
        bool outer_ = false;
    };

    // Whether a COMMIT whose answer was lost landed: asks the server again (connecting anew when
    // needed), and ends the lost session when it still holds the transaction open. Unknown while the
    // server cannot be reached. Never throws.
    CommitOutcome outcome(const PendingCommit& pending) const;

    // Whether the engine holds a transaction open on this connection (what it says, not our count).
    bool inTransaction() const;

    // The server's lock every writing transaction takes (pg_advisory_xact_lock): one writer at a
    // time between every computer of the shop, as the file's write lock.
    static constexpr const char* kServerWriteLockKey = "2026121701";

    sqlite3* sqliteHandle() const;
    // Runs inside every outermost Transaction just before it commits (a failure rolls it back):
    // the kept stock folds its pending changes there once they are many. One for the program.
    static void setBeforeCommit(void (*hook)(const Db&));
    // Tests: runs after the last statement of an outermost server transaction, just before its
    // COMMIT is sent (a test cuts the connection there).
    static void setCommitSeam(void (*seam)(const Db&));

private:
    QSqlQuery prepare(const QString& sql) const;
    // A server connection the server dropped is made again, outside a transaction; throws when it cannot be.
    void serverConnected(const QString& sql) const;
    [[noreturn]] void failed(const QSqlQuery& q, const QString& sql) const;
    bool reconnect() const;
    QString name_;
    QString path_;
    bool server_ = false;
    QString serverShown_;
    mutable bool broken_ = false;  // the server went away: connect again before the next statement
    mutable int depth_ = 0;  // nested transactions join the outer one
    mutable bool spoiled_ = false;
};

// Stored value forms.
namespace DbValue {
// Yes/no columns hold -1 and 0; Qt would bind C++ true as 1.
inline int flag(bool b) { return b ? -1 : 0; }
inline bool isSet(const QVariant& v) { return v.toInt() != 0; }
// Money and quantities: four decimals, as the stored currency type.
double money(double v);
}  // namespace DbValue
