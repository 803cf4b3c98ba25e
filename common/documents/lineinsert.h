#pragma once
// One INSERT prepared once and run for every line of a document, inside the caller's transaction:
// a long document costs one statement preparation, not one per line.
#include <QSqlError>
#include <QSqlQuery>

#include "common/db.h"

class LineInsert {
public:
    LineInsert(const Db& db, const QString& sql) : sql_(sql), q_(db.handle()) {
        q_.setForwardOnly(true);
        if (!q_.prepare(sql)) throw DbError(q_.lastError().text(), sql);
    }
    // Values by parameter name, as Db::exec takes them. Throws DbError.
    void run(const Params& params) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q_.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
        if (!q_.exec()) throw DbError(q_.lastError().text(), sql_);
    }

private:
    QString sql_;
    QSqlQuery q_;
};
