/*
 * Runs a prepared statement repeatedly, on a SQLite file or on the server. The constructor picks
 * the side once; afterwards a null st sends each call to the Qt query. On the file, bound values
 * feed step(), and the row flag tells value(), next() and the bind methods whether a row is
 * current. SQLite is given pointers to texts rather than copies, so their bytes live in a list
 * that is emptied when a run ends. runInBatches() builds on this to spread many rows over few
 * statements.
 */
#include "common/dbstatement.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <map>
#include <sqlite3.h>

#include "common/db.h"
#include "common/sqlitestatement.h"

struct DbStatement::Impl {
    // Held by reference and used again by run(), so the Db must outlive the statement.
    const Db& db;
    QString sql;
    // The file: the engine's statement, and the texts bound to it (kept until the next run).
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    // Growing the list moves only the QByteArray handles, not their characters, so pointers
    // already given to SQLite stay good.
    QList<QByteArray> texts;
    bool row = false;
    // The server.
    QSqlQuery q;

    Impl(const Db& d, const QString& s) : db(d), sql(s) {}
    [[noreturn]] void fail() {
        // The message is copied before the reset, since later calls on the connection can replace
        // it.
        const QString err = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        texts.clear();
        row = false;
        throw DbError(err, sql);
    }
    // A statement at its end is reset at once: it lets go of what it read, new values can be
    // bound, and the texts bound to it can go.
    bool step() {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return row = true;
        if (rc != SQLITE_DONE) fail();
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        texts.clear();
        return row = false;
    }
};

DbStatement::DbStatement(const Db& db, const QString& sql) : d_(std::make_unique<Impl>(db, sql)) {
    if (db.isServer()) {
        d_->q = db.prepared(sql);
        return;
    }
    d_->h = db.sqliteHandle();
    if (!d_->h) throw DbError::ownWords(QStringLiteral("没有连接数据库。"), sql);
    const QByteArray text = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept and reused, so it allocates
    // its memory with that in mind.
    if (sqlite3_prepare_v3(d_->h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &d_->st, nullptr) !=
        SQLITE_OK) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(d_->h));
        // A constructor that throws gets no destructor call, so the statement has to be finalized
        // here.
        sqlite3_finalize(d_->st);
        d_->st = nullptr;
        throw DbError(err, sql);
    }
}

DbStatement::~DbStatement() {
    if (d_ && d_->st) sqlite3_finalize(d_->st);
}

// Here i counts from 1, as SQLite does. Texts and blobs are appended to keep and bound in place,
// so keep must not be cleared while the statement may still read them.
void Sqlite::bindVariant(sqlite3_stmt* st, int i, const QVariant& v, QList<QByteArray>& keep) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(st, i);
        return;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.isNull()) {
            sqlite3_bind_null(st, i);
            return;
        }
        keep.append(s.toUtf8());
        const QByteArray& b = keep.constLast();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // A bool true goes in as 1; a caller that needs -1 for a flag must pass the number itself.
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::QByteArray: {
        keep.append(v.toByteArray());
        const QByteArray& b = keep.constLast();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
        return;
    }
    default:
        if (v.isNull()) {
            sqlite3_bind_null(st, i);
            return;
        }
        // Other types go in as their Qt text, so a QDate is stored in ISO form.
        keep.append(v.toString().toUtf8());
        const QByteArray& b = keep.constLast();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
    }
}

void DbStatement::bind(int index, const QVariant& v) {
    if (!d_->st) {
        d_->q.bindValue(index, v);
        return;
    }
    // SQLite refuses new values on a statement in mid-select. Clearing the list also drops the
    // bytes of earlier texts and blobs, so those parameters need new values before the next run.
    if (d_->row) {  // a select not read to its end gives up its rows before new values
        sqlite3_reset(d_->st);
        d_->texts.clear();
        d_->row = false;
    }
    Sqlite::bindVariant(d_->st, index + 1, v, d_->texts);
}

void DbStatement::bindText(int index, const QString& text) {
    if (!d_->st) {
        d_->q.bindValue(index, text);
        return;
    }
    bind(index, text.isNull() ? QVariant() : QVariant(text));
}

void DbStatement::bindUtf8(int index, const QByteArray& text) {
    if (!d_->st) {
        d_->q.bindValue(index, text.isNull() ? QString() : QString::fromUtf8(text));
        return;
    }
    if (d_->row) bind(index, QVariant());  // gives up the row first
    if (text.isNull()) {
        sqlite3_bind_null(d_->st, index + 1);
        return;
    }
    // Shared, not copied: the list keeps the bytes until the run is done.
    d_->texts.append(text);
    const QByteArray& b = d_->texts.constLast();
    sqlite3_bind_text(d_->st, index + 1, b.constData(), int(b.size()), SQLITE_STATIC);
}

void DbStatement::bindNumber(int index, double value) {
    if (!d_->st) {
        d_->q.bindValue(index, value);
        return;
    }
    // The NULL is only a way through bind(), which does the reset; the number then replaces it.
    if (d_->row) bind(index, QVariant());
    sqlite3_bind_double(d_->st, index + 1, value);
}

void DbStatement::bindInteger(int index, qint64 value) {
    if (!d_->st) {
        d_->q.bindValue(index, value);
        return;
    }
    if (d_->row) bind(index, QVariant());
    sqlite3_bind_int64(d_->st, index + 1, value);
}

bool DbStatement::run() {
    if (!d_->st) {
        d_->db.run(d_->q, d_->sql);
        // Moves to the first row, so that on both sides a true result means value() can be read at
        // once.
        return d_->q.next();
    }
    // The texts stay in the list here, because the old bindings are used again and still point at
    // them.
    if (d_->row) sqlite3_reset(d_->st);  // run again without new values
    return d_->step();
}

// For example, "(?,?)" with n = 3 gives "(?,?),(?,?),(?,?)"; n = 0 gives an empty string.
QString DbStatement::repeated(const QString& row, qsizetype n) {
    QString out;
    out.reserve((row.size() + 1) * n);
    for (qsizetype i = 0; i < n; ++i) {
        if (i) out += QLatin1Char(',');
        out += row;
    }
    return out;
}

bool DbStatement::run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) bind(i, values.at(i));
    return run();
}

bool DbStatement::next() {
    if (!d_->st) return d_->q.next();
    // Without this check, a call after the last row would make sqlite3_step start the statement
    // over.
    if (!d_->row) return false;
    return d_->step();
}

void DbStatement::reset() {
    if (!d_->st) {
        d_->q.finish();
        return;
    }
    sqlite3_reset(d_->st);
    sqlite3_clear_bindings(d_->st);
    d_->texts.clear();
    d_->row = false;
}

QVariant DbStatement::value(int column) const {
    if (!d_->st) return d_->q.value(column);
    if (!d_->row) return {};
    // The type is that of the value in this row, not of the column's declaration, so one column
    // can give a qint64 in one row and a double in the next.
    switch (sqlite3_column_type(d_->st, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(d_->st, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(d_->st, column));
    case SQLITE_NULL: return {};
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(d_->st, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(d_->st, column)));
    }
    default: {
        // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(d_->st, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(d_->st, column)));
    }
    }
}

// With 250 rows and a batch of 100 the runs hold 100, 100 and 50 rows, so two statements are
// prepared and the first is used twice. A count of 0 runs nothing. batch must be above zero, or
// the loop would not advance, and batch times columns must stay within the engine's parameter
// limit.
void runInBatches(const Db& db, qsizetype count, int columns, const std::function<QString(qsizetype)>& makeSql,
                  const std::function<void(DbStatement&, int, qsizetype)>& bindRow,
                  const std::function<void(DbStatement&)>& read, qsizetype batch) {
    std::map<qsizetype, std::unique_ptr<DbStatement>> prepared;
    for (qsizetype at = 0; at < count; at += batch) {
        const qsizetype n = std::min(batch, count - at);
        std::unique_ptr<DbStatement>& q = prepared[n];
        if (!q) q = std::make_unique<DbStatement>(db, makeSql(n));
        // With 3 columns, the third row of a batch (i = 2) starts at parameter 6. bindRow must
        // fill all of its row's parameters.
        for (qsizetype i = 0; i < n; ++i) bindRow(*q, int(i) * columns, at + i);
        if (q->run() && read) {
            do read(*q);
            while (q->next());
        }
        // Also lets go of rows left unread when no read function was given.
        q->reset();
    }
}
