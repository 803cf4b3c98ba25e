/*
 * Makes chosen writes fail by putting a trigger on the table, which raises the given message.
 * SQLite holds the whole refusal in the trigger, while PostgreSQL needs a function for the trigger
 * to call, so make() creates and drop() removes one or two objects depending on db.isServer().
 */
#include "refusewrite.h"

#include "common/db.h"

namespace RefuseWrite {
namespace {
QString literal(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
}  // namespace

void make(const Db& db, const QString& name, const QString& event, const QString& table, const QString& when,
          const QString& message) {
    if (!db.isServer()) {
        // ABORT undoes the refused statement but leaves the transaction open, with its earlier
        // statements in place.
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, %5); END")
                    .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when,
                         literal(message)));
        return;
    }
    // A row trigger of a delete sees no new row, and a BEFORE trigger that returns none skips the
    // write instead of refusing it.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                           "IF %2 THEN RAISE EXCEPTION %3; END IF; "
                           "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
                .arg(name, when.isEmpty() ? QStringLiteral("true") : when, literal(message)));
    // The function is named after the trigger alone, so on the server two refusals in force
    // together need different names, even on different tables.
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1_refuse()").arg(name, event, table));
}

void drop(const Db& db, const QString& name, const QString& table) {
    if (!db.isServer()) {
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    // The trigger goes first, as PostgreSQL will not drop a function that a trigger still depends
    // on.
    db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    db.exec(QStringLiteral("DROP FUNCTION %1_refuse()").arg(name));
}
}  // namespace RefuseWrite
