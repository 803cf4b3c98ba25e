/*
 * Builds one PL/pgSQL function from up to three statement bodies, each in its own branch on TG_OP,
 * and attaches it to the table as a row trigger of the same name; at least one body must hold
 * statements, since CREATE TRIGGER needs an event.
 */
#include "common/servertrigger.h"

#include <QStringList>

#include "common/db.h"
#include "common/dialect.h"

namespace ServerTrigger {
namespace {
// PostgreSQL folds unquoted names to lower case but keeps quoted ones as written, so lowering
// makes both forms agree.
QString quoted(const QString& name) {
    QString n = name.toLower();
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
}  // namespace

void make(const Db& db, const QString& name, const QString& table, const QString& onInsert, const QString& onDelete,
          const QString& onUpdate) {
    QStringList events;
    QString body;
    const auto branch = [&](const char* op, const QString& statements) {
        if (statements.trimmed().isEmpty()) return;
        events << QString::fromLatin1(op);
        body += QStringLiteral("IF TG_OP = '%1' THEN %2 END IF; ").arg(QString::fromLatin1(op), Dialect::toServer(statements));
    };
    branch("INSERT", onInsert);
    branch("DELETE", onDelete);
    branch("UPDATE", onUpdate);
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(quoted(name), quoted(table)));
    // The result of an AFTER ROW trigger is ignored, but a function ending without RETURN raises
    // an error.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN %2RETURN NULL; END $body$")
                .arg(quoted(name), body));
    db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                .arg(quoted(name), events.join(QStringLiteral(" OR ")), quoted(table)));
}

bool exists(const Db& db, const QString& name, const QString& table) {
    return db.exists(QStringLiteral("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                                    "WHERE t.tgname = :n AND c.relname = :t"),
                     {{"n", name.toLower()}, {"t", table.toLower()}});
}
}  // namespace ServerTrigger
