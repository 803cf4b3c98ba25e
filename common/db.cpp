#include "common/db.h"

#include <QFileInfo>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>
#include <sqlite3.h>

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

QString DbError::forStaff(const QString& engineText) {
    const QString r = reason(engineText);
    return engineText.trimmed().isEmpty() ? r : r + QLatin1Char('\n') + technicalLabel() + engineText.trimmed();
}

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
    path_.clear();
    depth_ = 0;
}

sqlite3* Db::sqliteHandle() const {
    QVariant v = handle().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

QSqlQuery Db::prepare(const QString& sql) const {
    // Qt would run a query of an unknown connection on the default one.
    if (!QSqlDatabase::contains(name_)) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(q.lastError().text(), sql);
    return q;
}

QSqlQuery Db::exec(const QString& sql, const Params& params) const {
    QSqlQuery q = prepare(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString key = it.key();
        if (!key.startsWith(QLatin1Char(':'))) key.prepend(QLatin1Char(':'));
        q.bindValue(key, it.value());
    }
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    return q;
}

QSqlQuery Db::execList(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = prepare(sql);
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw DbError(q.lastError().text(), sql);
    return q;
}

QList<Row> Db::rows(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    QList<Row> out;
    const QSqlRecord rec = q.record();
    while (q.next()) {
        Row r;
        for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i), q.value(i));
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

qint64 Db::insert(const QString& sql, const Params& params) const {
    return exec(sql, params).lastInsertId().toLongLong();
}

bool Db::checkopensql(const QString& sql) const {
    try {
        QSqlQuery q = exec(sql);
        q.next();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Db::updatesql(const QString& sql, const Params& params) const {
    try {
        exec(sql, params);
    } catch (const DbError&) {
    }
}

bool Db::tableExists(const QString& table) const {
    return exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=:t"), {{"t", table}});
}

QStringList Db::columns(const QString& table) const {
    QStringList out;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QSqlQuery q = exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    while (q.next()) out << q.value(1).toString();
    return out;
}

Db::Transaction::Transaction(const Db& db, Mode mode) : db_(db) {
    if (db_.depth_ == 0) {
        db_.exec(mode == Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        outer_ = true;
        db_.spoiled_ = false;
    }
    ++db_.depth_;
}

Db::Transaction::~Transaction() {
    if (done_) return;
    --db_.depth_;
    if (outer_) {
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
}

void Db::setBeforeCommit(void (*hook)(const Db&)) { beforeCommit = hook; }

void Db::Transaction::commit() {
    if (done_) return;
    done_ = true;
    --db_.depth_;
    if (!outer_) return;
    try {
        if (db_.spoiled_)
            throw DbError::ownWords(QStringLiteral("操作的一部分没有完成，整个操作已经撤销，什么也没有保存。"),
                                    QStringLiteral("COMMIT"));
        if (beforeCommit) beforeCommit(db_);
        db_.exec(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        throw;
    }
}
