#pragma once
// The program's one database connection and every statement the system runs.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QList>
#include <stdexcept>

struct sqlite3;

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql)
        : std::runtime_error((message + QStringLiteral(" [") + sql + QLatin1Char(']')).toStdString()),
          message_(message), sql_(sql) {}
    QString message() const { return message_; }
    QString sql() const { return sql_; }

private:
    QString message_, sql_;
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

    // Opens (and creates) the SQLite file in WAL mode with full sync and a busy timeout.
    bool open(const QString& path, QString* error = nullptr);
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
    // Rows changed by the statement.
    int update(const QString& sql, const Params& params = {}) const;
    qint64 insert(const QString& sql, const Params& params = {}) const;  // last insert id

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

    sqlite3* sqliteHandle() const;

private:
    QSqlQuery prepare(const QString& sql) const;
    QString name_;
    QString path_;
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
