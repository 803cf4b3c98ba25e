#include "refusal.h"

#include "common/db.h"

namespace Refusal {
namespace {
QString literal(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }
}  // namespace

void onInsert(const Db& db, const QString& name, const QString& table, const QString& when, const QString& message) {
    if (!db.isServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 %3 BEGIN SELECT RAISE(ABORT, %4); END")
                    .arg(name, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, literal(message)));
        return;
    }
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                           "IF %2 THEN RAISE EXCEPTION %3; END IF; RETURN NEW; END $body$")
                .arg(name, when.isEmpty() ? QStringLiteral("true") : when, literal(message)));
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1_refuse()").arg(name, table));
}

void drop(const Db& db, const QString& name, const QString& table) {
    if (!db.isServer()) {
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
        return;
    }
    db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    db.exec(QStringLiteral("DROP FUNCTION %1_refuse()").arg(name));
}
}  // namespace Refusal
