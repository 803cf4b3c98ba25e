#pragma once
// Triggers that tests put on a table, on the file and on the server alike: a write refused as a
// full disk or a lock would refuse it (to show that a save lands whole or not at all), and a
// statement run after each changed row (to record what a window wrote, in order).
#include <QString>

#include "common/db.h"

namespace TestTrigger {
namespace detail {
inline QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
// The file writes the event as "UPDATE OF 列"; the server's function sees TG_OP only.
inline void make(const Db& db, const QString& name, const QString& timing, const QString& event, const QString& table,
                 const QString& when, const QString& fileBody, const QString& serverBody) {
    if (!db.isServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 %5 BEGIN %6; END")
                    .arg(name, timing, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, fileBody));
        return;
    }
    const QString result = timing == QLatin1String("BEFORE")
                               ? QStringLiteral("IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW;")
                               : QStringLiteral("RETURN NULL;");
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                           "IF %2 THEN %3; END IF; %4 END $body$")
                .arg(name, when.isEmpty() ? QStringLiteral("true") : when, serverBody, result));
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %1_fn()").arg(name, timing, event, table));
}
}  // namespace detail

// Writes of `event` ("INSERT", "UPDATE", "DELETE", "UPDATE OF 列") to `table` fail with `message`,
// for the rows where `when` (over NEW./OLD.) holds, every row when it is empty, until drop().
inline void refuse(const Db& db, const QString& name, const QString& table, const QString& event,
                   const QString& message = QStringLiteral("disk full"), const QString& when = {}) {
    detail::make(db, name, QStringLiteral("BEFORE"), event, table, when,
                 QStringLiteral("SELECT RAISE(ABORT, %1)").arg(detail::literal(message)),
                 QStringLiteral("RAISE EXCEPTION %1").arg(detail::literal(message)));
}

// After each row's `event`, runs `statement` (written over NEW./OLD.).
inline void after(const Db& db, const QString& name, const QString& table, const QString& event, const QString& statement) {
    detail::make(db, name, QStringLiteral("AFTER"), event, table, {}, statement, statement);
}

inline void drop(const Db& db, const QString& name, const QString& table) {
    if (!db.isServer()) {
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    db.exec(QStringLiteral("DROP FUNCTION %1_fn()").arg(name));
}
}  // namespace TestTrigger
