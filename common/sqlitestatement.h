#pragma once
// One prepared SQLite statement, finalized when it goes out of scope, for the few places that
// speak to the engine directly (the stock readers and the kept figures, backup, the data file
// check, the old layout's copy, the long saves' statements of common/dbstatement): no path out of a loop, thrown or returned, leaves a statement
// open, and an engine error carries the engine's text and the statement, as every DbError does.
// Everything else goes through Db; SQLite's C API is not used beyond these files.
//
// Two ways to prepare: the constructor throws DbError where the statement cannot be prepared;
// Statement::tryPrepare gives a statement whose ok() is false instead, for a probe whose failure
// is an answer (a table missing, an older file). step() throws on an engine error; stepCode() returns
// the engine's code for a caller that decides itself.
#include "common/db.h"

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QString>
#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace Sqlite {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* h, const QString& sql) : h_(h), sql_(sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK) fail();
    }
    Statement(sqlite3* h, const char* sql) : h_(h) {
        if (sqlite3_prepare_v2(h, sql, -1, &st_, nullptr) != SQLITE_OK) {
            sql_ = QString::fromUtf8(sql);
            fail();
        }
    }
    static Statement tryPrepare(sqlite3* h, const char* sql) {
        Statement s;
        s.h_ = h;
        s.code_ = sqlite3_prepare_v2(h, sql, -1, &s.st_, nullptr);
        if (s.code_ != SQLITE_OK) s.finalize();
        return s;
    }
    ~Statement() { finalize(); }
    Statement(Statement&& o) noexcept : h_(o.h_), st_(std::exchange(o.st_, nullptr)), code_(o.code_), sql_(std::move(o.sql_)) {}
    Statement& operator=(Statement&& o) noexcept {
        if (this != &o) {
            finalize();
            h_ = o.h_;
            st_ = std::exchange(o.st_, nullptr);
            code_ = o.code_;
            sql_ = std::move(o.sql_);
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return st_ != nullptr; }
    // The engine's code of the preparation (SQLITE_OK once prepared).
    int code() const { return code_; }
    sqlite3_stmt* handle() const { return st_; }
    void finalize() {
        if (st_) sqlite3_finalize(st_);
        st_ = nullptr;
    }

    // True with a row to read, false at the end; an engine error throws DbError.
    bool step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    int stepCode() { return st_ ? sqlite3_step(st_) : SQLITE_MISUSE; }
    // Steps to the end, rows unread (a statement whose work is done by a function it calls).
    void run() {
        while (step()) {
        }
    }
    void reset() { sqlite3_reset(st_); }

    // Parameters are numbered from 1; 0 (a name not in the statement) binds nothing.
    int index(const char* name) const { return sqlite3_bind_parameter_index(st_, name); }
    void bind(int i, sqlite3_int64 v) { sqlite3_bind_int64(st_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void bindNull(int i) { sqlite3_bind_null(st_, i); }
    void bindValue(int i, const sqlite3_value* v) { sqlite3_bind_value(st_, i, v); }
    // Copied: the caller's text may go before the step.
    void bindText(int i, std::string_view text) { sqlite3_bind_text(st_, i, text.data(), int(text.size()), SQLITE_TRANSIENT); }
    // Not copied: the text must outlive every step.
    void bindStatic(int i, std::string_view text) { sqlite3_bind_text(st_, i, text.data(), int(text.size()), SQLITE_STATIC); }
    void bindBlob(int i, std::string_view bytes) { sqlite3_bind_blob(st_, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT); }
    void bindEmptyBlob(int i) { sqlite3_bind_zeroblob(st_, i, 0); }
    void bindPointer(int i, void* p, const char* type) { sqlite3_bind_pointer(st_, i, p, type, nullptr); }

    int type(int i) const { return sqlite3_column_type(st_, i); }
    sqlite3_value* value(int i) const { return sqlite3_column_value(st_, i); }
    sqlite3_int64 int64(int i) const { return sqlite3_column_int64(st_, i); }
    int integer(int i) const { return sqlite3_column_int(st_, i); }
    double real(int i) const { return sqlite3_column_double(st_, i); }
    std::string_view bytes(int i) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(st_, i))) : std::string_view();
    }
    QString text(int i) const {
        const std::string_view b = bytes(i);
        return QString::fromUtf8(b.data(), qsizetype(b.size()));
    }

    // The engine's text of the last error on the connection.
    QString error() const { return h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString(); }
    const QString& sql() const { return sql_; }

private:
    [[noreturn]] void fail() {
        const QString err = error();
        if (sql_.isEmpty() && st_) sql_ = QString::fromUtf8(sqlite3_sql(st_));
        finalize();
        throw DbError(err, sql_);
    }

    sqlite3* h_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    int code_ = SQLITE_OK;
    QString sql_;
};

// Binds a value as Qt's drivers would: a null QVariant or null QString is NULL, numbers and yes/no
// values are numbers, bytes a blob, anything else its text. Texts and bytes are bound without a
// copy, so they are kept in `keep` until the statement's next run.
void bindVariant(sqlite3_stmt* st, int i, const QVariant& v, QList<QByteArray>& keep);

// Runs sql that returns no rows; false on any error (the caller decides what it means).
inline bool execOk(sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace Sqlite
