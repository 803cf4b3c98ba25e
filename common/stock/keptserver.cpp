// The kept figures on a PostgreSQL server (keptserver.h).
#include "common/stock/keptserver.h"
#include "common/stock/keptschema.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/stock.h"
#include "common/db.h"
#include "common/dialect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <libpq-fe.h>

namespace Stock::detail {

bool serverSql() { return Db::main().isServer(); }

pg_conn* serverConnection(const Db& db) {
    const QVariant h = db.handle().driver()->handle();
    // Qt names the handle by libpq's struct (pg_conn*).
    if (h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(h.data());
    return nullptr;
}

bool serverInTransaction(const Db& db) {
    PGconn* conn = serverConnection(db);
    return conn && PQtransactionStatus(conn) != PQTRANS_IDLE;
}

namespace {

constexpr const char* kChangeFunction = "库存_变动";
constexpr const char* kKeyIndex = "当前库存表_键";

// Function bodies and DDL go to the server as written: the text the server keeps is compared
// with ours to find one that was changed.
void run(const Db& db, const QString& sql) {
    QSqlQuery q(db.handle());
    if (!q.exec(sql)) throw DbError(q.lastError().text(), sql);
}

QString sumColumns(const QString& type) {
    QStringList out;
    for (const char* n : kSumNames) out << QString::fromUtf8(n) + type;
    return out.join(QStringLiteral(", "));
}

// The keys hold the lines' values (null apart from ''), the blank variant parts as one ''; the
// code compares as products are found (nocase), keeping the spelling of the line that made it.
QString tableSql() {
    return QStringLiteral("CREATE TABLE 当前库存表 (商品编号 TEXT COLLATE nocase, 颜色 TEXT COLLATE ucs_basic, "
                          "尺码 TEXT COLLATE ucs_basic, 条码 TEXT COLLATE ucs_basic, 批次 TEXT COLLATE ucs_basic, "
                          "仓库 TEXT COLLATE ucs_basic, %1, 行数 BIGINT DEFAULT 0)")
        .arg(sumColumns(QStringLiteral(" DOUBLE PRECISION DEFAULT 0")));
}
QString indexSql() {
    return QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON 当前库存表 (%2) NULLS NOT DISTINCT")
        .arg(QString::fromUtf8(kKeyIndex), QString::fromUtf8(kKeyList));
}

// What the table's columns must be: name, type, collation.
QStringList expectedLayout() {
    QStringList out;
    for (const char* k : kVariantKeys)
        out << QStringLiteral("%1 text %2").arg(QString::fromUtf8(k),
                                                qstrcmp(k, "商品编号") == 0 ? QStringLiteral("nocase") : QStringLiteral("ucs_basic"));
    out << QStringLiteral("仓库 text ucs_basic");
    for (const char* n : kSumNames) out << QStringLiteral("%1 double precision ").arg(QString::fromUtf8(n));
    out << QStringLiteral("行数 bigint ");
    return out;
}

QStringList layout(const Db& db) {
    QStringList out;
    for (const Row& r : db.rows(QStringLiteral("SELECT column_name, data_type, collation_name FROM information_schema.columns "
                                               "WHERE table_schema = current_schema() AND table_name = '当前库存表' "
                                               "ORDER BY ordinal_position")))
        out << QStringLiteral("%1 %2 %3").arg(r.value(QStringLiteral("column_name")).toString(),
                                              r.value(QStringLiteral("data_type")).toString(),
                                              r.value(QStringLiteral("collation_name")).toString());
    return out;
}

bool indexInPlace(const Db& db) {
    return db.exists(QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                    "JOIN pg_class t ON t.oid = i.indrelid "
                                    "WHERE c.relname = :n AND t.relname = '当前库存表' AND i.indisunique AND i.indnullsnotdistinct "
                                    "AND i.indnatts = 6 AND i.indexprs IS NULL AND i.indpred IS NULL"),
                     {{"n", QString::fromUtf8(kKeyIndex)}});
}

bool tableInPlace(const Db& db) { return layout(db) == expectedLayout() && indexInPlace(db); }

// The one writer of 当前库存表 besides the rebuild: adds a union row's quantity (column col) and
// count to its key, and removes the key when no row is left, as the union would show no group.
// It takes the write lock every save takes (Db::Transaction on the server), so a line written
// outside a save (a tool's statement) leaves the kept rows one writer at a time, as on the file:
// without it two statements that move lines between the same variants in opposite order would each
// wait for the other's kept row.
QString changeFunctionBody() {
    QStringList values, sets;
    for (int i = 0; i < 8; ++i) {
        const QString c = QString::fromUtf8(kSumNames[i]);
        values << QStringLiteral("CASE WHEN col = %1 THEN q ELSE 0 END").arg(i);
        sets << QStringLiteral("%1 = k.%1 + excluded.%1").arg(c);
    }
    return QStringLiteral(
               " DECLARE r bigint; t tid; BEGIN PERFORM pg_advisory_xact_lock(%5); "
               "INSERT INTO 当前库存表 AS k (%1, %2, 行数) VALUES (code, c, s, b, p, w, %3, n) "
               "ON CONFLICT (%1) DO UPDATE SET %4, 行数 = k.行数 + excluded.行数 RETURNING k.行数, k.ctid INTO r, t; "
               "IF r <= 0 THEN DELETE FROM 当前库存表 WHERE ctid = t; END IF; END ")
        .arg(QString::fromUtf8(kKeyList), sumColumns(QString()), values.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")),
             QString::fromLatin1(Db::kServerWriteLockKey));
}
QString changeFunctionSql() {
    return QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"(code text, c text, s text, b text, p text, w text, col int, q float8, n bigint) "
                          "RETURNS void LANGUAGE plpgsql AS $f$%2$f$")
        .arg(QString::fromUtf8(kChangeFunction), changeFunctionBody());
}

// The union rows of a line (row: NEW or OLD) into the kept figures, sign +1 or -1.
QString changes(const LineTable& t, const QString& row, int sign) {
    QString out;
    for (const Source* s : t.sources) {
        QStringList args;
        for (const char* k : kVariantKeys) {
            const QString col = row + QLatin1Char('.') + QString::fromUtf8(k);
            args << (isBlankPart(QString::fromUtf8(k)) ? partValue(col) : col);
        }
        args << row + QLatin1Char('.') + QString::fromUtf8(s->warehouse);
        args << QString::number(columnIndex(*s));
        args << QStringLiteral("%1coalesce(%2.%3, 0)").arg(sign < 0 ? QStringLiteral("-") : QString(), row, QString::fromUtf8(s->quantity));
        args << QString::number(sign);
        out += QStringLiteral("IF %1 THEN PERFORM \"%2\"(%3); END IF; ")
                   .arg(s->condition ? row + QLatin1Char('.') + QString::fromUtf8(s->condition) : QStringLiteral("true"),
                        QString::fromUtf8(kChangeFunction), args.join(QStringLiteral(", ")));
    }
    return out;
}

QString functionName(const LineTable& t) { return QStringLiteral("库存_") + t.table; }

// The new row first: a line that stays in its group never empties it on the way.
QString triggerFunctionBody(const LineTable& t) {
    QStringList now, before;
    for (const QString& c : watchedColumns(t)) {
        now << QStringLiteral("NEW.") + c;
        before << QStringLiteral("OLD.") + c;
    }
    return QStringLiteral(" BEGIN "
                          "IF TG_OP = 'UPDATE' AND ROW(%1) IS NOT DISTINCT FROM ROW(%2) THEN RETURN NULL; END IF; "
                          "IF TG_OP <> 'DELETE' THEN %3END IF; "
                          "IF TG_OP <> 'INSERT' THEN %4END IF; "
                          "RETURN NULL; END ")
        .arg(now.join(QStringLiteral(", ")), before.join(QStringLiteral(", ")), changes(t, QStringLiteral("NEW"), +1),
             changes(t, QStringLiteral("OLD"), -1));
}

QString triggerFunctionSql(const LineTable& t) {
    return QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $f$%2$f$")
        .arg(functionName(t), triggerFunctionBody(t));
}

// Deletes and updates row by row; inserts once per statement (insertFunctionBody).
QString triggerSql(const LineTable& t) {
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE OR UPDATE OF %2 ON %3 FOR EACH ROW EXECUTE FUNCTION \"%1\"()")
        .arg(functionName(t), watchedColumns(t).join(QStringLiteral(", ")), t.table);
}

// ROW, DELETE and UPDATE in pg_trigger.tgtype (AFTER has no bit); INSERT and TRUNCATE, once per
// statement.
constexpr int kTriggerType = 1 | 8 | 16;
constexpr int kInsertType = 4;
constexpr int kTruncateType = 32;

// The rows a statement inserted, as the insert trigger names them.
constexpr const char* kInsertedRows = "inserted_rows";

// Every union row of a statement's inserted lines added to the kept figures at once: grouped by
// key first (an upsert may touch a kept row once), each key's code spelled as its first line
// spells it. Same lock as the row function. Inserts only add rows, so no key empties. An earlier
// version of the programs, still running beside this one, makes its row trigger fire on inserts
// again: this one then stands aside, so no line counts twice.
QString insertFunctionName(const LineTable& t) { return functionName(t) + QStringLiteral("_新增"); }
QString insertFunctionBody(const LineTable& t) {
    QStringList branches;
    for (const Source* s : t.sources) {
        QStringList cols{QStringLiteral("商品编号 AS code")};
        for (const char* b : kBlankParts) cols << QStringLiteral("%1 AS %2").arg(partValue(QString::fromUtf8(b)), QString::fromUtf8(b));
        cols << QStringLiteral("%1 AS 仓库").arg(QString::fromUtf8(s->warehouse));
        const int col = columnIndex(*s);
        for (int i = 0; i < 8; ++i)
            cols << QStringLiteral("%1 AS q%2")
                        .arg(i == col ? QStringLiteral("coalesce(CAST(%1 AS DOUBLE PRECISION), 0)").arg(QString::fromUtf8(s->quantity))
                                      : QStringLiteral("CAST(0 AS DOUBLE PRECISION)"))
                        .arg(i);
        QString branch = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), QString::fromUtf8(kInsertedRows));
        if (s->condition) branch += QStringLiteral(" WHERE ") + QString::fromUtf8(s->condition);
        branches << branch;
    }
    QStringList sums, sets;
    for (int i = 0; i < 8; ++i) {
        sums << QStringLiteral("sum(q%1)").arg(i);
        sets << QStringLiteral("%1 = k.%1 + excluded.%1").arg(QString::fromUtf8(kSumNames[i]));
    }
    return QStringLiteral(
               " BEGIN IF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = TG_RELID AND tgname = '%7' "
               "AND (tgtype::int & 4) <> 0) THEN RETURN NULL; END IF; "
               "PERFORM pg_advisory_xact_lock(%1); "
               "INSERT INTO 当前库存表 AS k (%2, %3, 行数) SELECT (array_agg(code))[1], 颜色, 尺码, 条码, 批次, 仓库, %4, count(*) "
               "FROM (%5) AS x GROUP BY code COLLATE nocase, 颜色, 尺码, 条码, 批次, 仓库 "
               "ON CONFLICT (%2) DO UPDATE SET %6, 行数 = k.行数 + excluded.行数; "
               "RETURN NULL; END ")
        .arg(QString::fromLatin1(Db::kServerWriteLockKey), QString::fromUtf8(kKeyList), sumColumns(QString()),
             sums.join(QStringLiteral(", ")), branches.join(QStringLiteral(" UNION ALL ")), sets.join(QStringLiteral(", ")),
             functionName(t));
}
QString insertFunctionSql(const LineTable& t) {
    return QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $f$%2$f$")
        .arg(insertFunctionName(t), insertFunctionBody(t));
}
QString insertTriggerSql(const LineTable& t) {
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON %2 REFERENCING NEW TABLE AS %3 FOR EACH STATEMENT "
                          "EXECUTE FUNCTION \"%1\"()")
        .arg(insertFunctionName(t), t.table, QString::fromUtf8(kInsertedRows));
}

// A line table emptied with TRUNCATE (a tool) fires no row trigger: the kept figures are counted
// again from the lines, in the same transaction.
constexpr const char* kRecount = "库存_重算";
QString groupedLinesSql();
QString rebuildSql();
QString recountBody() {
    return QStringLiteral(" BEGIN DELETE FROM 当前库存表; INSERT INTO 当前库存表 (%1, %2, 行数) %3; RETURN NULL; END ")
        .arg(QString::fromUtf8(kKeyList), sumList(), Dialect::toServer(groupedLinesSql()));
}
QString recountSql() {
    return QStringLiteral("CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $f$%2$f$")
        .arg(QString::fromUtf8(kRecount), recountBody());
}
QString truncateTriggerName(const LineTable& t) { return functionName(t) + QStringLiteral("_清空"); }
QString truncateTriggerSql(const LineTable& t) {
    return QStringLiteral("CREATE TRIGGER \"%1\" AFTER TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION \"%3\"()")
        .arg(truncateTriggerName(t), t.table, QString::fromUtf8(kRecount));
}

QString functionSource(const Db& db, const QString& name) {
    return db.scalar(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = :n AND pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
                     {{"n", name}})
        .toString();
}

bool triggerInPlace(const Db& db, const QString& table, const QString& name, int type, int columns, const QString& function) {
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT tr.tgtype AS tgtype, tr.tgenabled AS tgenabled, array_length(tr.tgattr::int2[], 1) AS cols, "
                       "p.proname AS proname FROM pg_trigger tr JOIN pg_class c ON c.oid = tr.tgrelid "
                       "JOIN pg_proc p ON p.oid = tr.tgfoid "
                       "WHERE tr.tgname = :n AND c.relname = :t AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
        {{"n", name}, {"t", table}});
    if (rows.size() != 1) return false;
    const Row& r = rows.first();
    return r.value(QStringLiteral("tgtype")).toInt() == type && r.value(QStringLiteral("tgenabled")).toString() == QStringLiteral("O") &&
           r.value(QStringLiteral("cols")).toInt() == columns && r.value(QStringLiteral("proname")).toString() == function;
}
bool lineTriggerInPlace(const Db& db, const LineTable& t) {
    return triggerInPlace(db, t.table, functionName(t), kTriggerType, int(watchedColumns(t).size()), functionName(t));
}
bool insertTriggerInPlace(const Db& db, const LineTable& t) {
    return triggerInPlace(db, t.table, insertFunctionName(t), kInsertType, 0, insertFunctionName(t)) &&
           db.exists(QStringLiteral("SELECT 1 FROM pg_trigger tr JOIN pg_class c ON c.oid = tr.tgrelid WHERE tr.tgname = :n "
                                    "AND c.relname = :t AND tr.tgnewtable = :r"),
                     {{"n", insertFunctionName(t)}, {"t", t.table}, {"r", QString::fromUtf8(kInsertedRows)}});
}
bool truncateTriggerInPlace(const Db& db, const LineTable& t) {
    return triggerInPlace(db, t.table, truncateTriggerName(t), kTruncateType, 0, QString::fromUtf8(kRecount));
}

bool functionsInPlace(const Db& db) {
    if (functionSource(db, QString::fromUtf8(kChangeFunction)) != changeFunctionBody() ||
        functionSource(db, QString::fromUtf8(kRecount)) != recountBody())
        return false;
    for (const LineTable& t : lineTables())
        if (functionSource(db, functionName(t)) != triggerFunctionBody(t) || !lineTriggerInPlace(db, t) ||
            functionSource(db, insertFunctionName(t)) != insertFunctionBody(t) || !insertTriggerInPlace(db, t) ||
            !truncateTriggerInPlace(db, t))
            return false;
    return true;
}

// The union's groups as the kept table holds them: code without regard to letter case, the
// other keys as the union yields them.
QString groupedLinesSql() {
    QStringList sums;
    for (const char* q : kQuantityColumns) sums << QStringLiteral("coalesce(sum(%1), 0)").arg(QString::fromUtf8(q));
    return QStringLiteral("SELECT 商品编号 COLLATE NOCASE, 颜色, 尺码, 条码, 批次, 仓库, %1, count(*) FROM (%2) AS u "
                          "GROUP BY 商品编号 COLLATE NOCASE, 颜色, 尺码, 条码, 批次, 仓库")
        .arg(sums.join(QStringLiteral(", ")), unionSql());
}
}  // namespace

void ensureServerKept(const Db& db, bool* createdTable, bool* madeTrigger) {
    *createdTable = false;
    *madeTrigger = false;
    if (!tableInPlace(db)) {
        // Missing, or of another layout (a copy of a file's table): made again and filled.
        run(db, QStringLiteral("DROP TABLE IF EXISTS 当前库存表"));
        run(db, tableSql());
        run(db, indexSql());
        *createdTable = true;
    }
    if (functionSource(db, QString::fromUtf8(kChangeFunction)) != changeFunctionBody()) {
        run(db, changeFunctionSql());
        *madeTrigger = true;
    }
    for (const LineTable& t : lineTables()) {
        if (functionSource(db, functionName(t)) != triggerFunctionBody(t)) {
            run(db, triggerFunctionSql(t));
            *madeTrigger = true;
        }
        if (!lineTriggerInPlace(db, t)) {
            run(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON %2").arg(functionName(t), t.table));
            run(db, triggerSql(t));
            *madeTrigger = true;
        }
        if (functionSource(db, insertFunctionName(t)) != insertFunctionBody(t)) {
            run(db, insertFunctionSql(t));
            *madeTrigger = true;
        }
        if (!insertTriggerInPlace(db, t)) {
            run(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON %2").arg(insertFunctionName(t), t.table));
            run(db, insertTriggerSql(t));
            *madeTrigger = true;
        }
    }
    if (functionSource(db, QString::fromUtf8(kRecount)) != recountBody()) {
        run(db, recountSql());
        *madeTrigger = true;
    }
    for (const LineTable& t : lineTables()) {
        if (truncateTriggerInPlace(db, t)) continue;
        run(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\" ON %2").arg(truncateTriggerName(t), t.table));
        run(db, truncateTriggerSql(t));
        *madeTrigger = true;
    }
}

bool serverKeptInPlace(const Db& db) { return tableInPlace(db) && functionsInPlace(db); }

void rebuildServerKept(const Db& db) {
    // A line saved meanwhile by a program outside the write lock waits for the table, and adds to
    // the rebuilt rows once they are committed.
    db.exec(QStringLiteral("LOCK TABLE 当前库存表 IN EXCLUSIVE MODE"));
    // A million lines are read: compiling the plan costs more than it saves, and the groups are
    // hashed in memory rather than sorted on disk.
    db.exec(QStringLiteral("SET LOCAL jit = off"));
    db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    db.exec(QStringLiteral("INSERT INTO 当前库存表 (%1, %2, 行数) %3").arg(QString::fromUtf8(kKeyList), sumList(), rebuildSql()));
}

namespace {

// Every union row and every kept row in one flat list: code, the five other keys, the lines' eight
// quantities, the kept eight sums, then lr (1 for a line), kr (a kept row's 行数) and kc (1 for a
// kept row). Each column has one type in every branch, so the server appends the branches as they
// are (one flat scan) instead of converting them level by level. filter (a condition on 商品编号,
// empty for none) is put in every branch; withKept = false leaves the kept rows out.
QString flatRowsSql(const QString& filter, bool withKept = true) {
    const QString zero = QStringLiteral("CAST(0 AS DOUBLE PRECISION)");
    QStringList branches;
    for (const Source& s : kSources) {
        QStringList cols{QStringLiteral("商品编号 AS code")};
        for (const char* b : kBlankParts) cols << QStringLiteral("%1 AS %2").arg(partValue(QString::fromUtf8(b)), QString::fromUtf8(b));
        cols << QStringLiteral("%1 AS 仓库").arg(QString::fromUtf8(s.warehouse));
        const int col = columnIndex(s);
        for (int i = 0; i < 8; ++i)
            cols << QStringLiteral("%1 AS l%2")
                        .arg(i == col ? QStringLiteral("coalesce(CAST(%1 AS DOUBLE PRECISION), 0)").arg(QString::fromUtf8(s.quantity)) : zero)
                        .arg(i);
        for (int i = 0; i < 8; ++i) cols << QStringLiteral("%1 AS k%2").arg(zero).arg(i);
        cols << QStringLiteral("1 AS lr, 0 AS kr, 0 AS kc");
        QStringList where;
        if (s.condition) where << QString::fromUtf8(s.condition);
        if (!filter.isEmpty()) where << filter;
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), QString::fromUtf8(s.table));
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        branches << sql;
    }
    if (!withKept) return branches.join(QStringLiteral(" UNION ALL "));
    QStringList kept{QStringLiteral("商品编号 COLLATE ucs_basic"), QStringLiteral("颜色, 尺码, 条码, 批次, 仓库")};
    for (int i = 0; i < 8; ++i) kept << zero;
    // A null written over a kept sum or count (by hand) counts as 0, as the file's check reads it.
    for (int i = 0; i < 8; ++i) kept << QStringLiteral("coalesce(CAST(%1 AS DOUBLE PRECISION), 0)").arg(QString::fromUtf8(kSumNames[i]));
    kept << QStringLiteral("0, coalesce(CAST(行数 AS INTEGER), 0), 1");
    QString keptSql = QStringLiteral("SELECT %1 FROM 当前库存表").arg(kept.join(QStringLiteral(", ")));
    if (!filter.isEmpty()) keptSql += QStringLiteral(" WHERE ") + filter;
    branches << keptSql;
    return branches.join(QStringLiteral(" UNION ALL "));
}

// The kept rows counted from the lines, as groupedLinesSql counts them: the lines grouped first by
// their codes with ASCII letters folded (cheap to hash), then those groups by the kept table's
// nocase collation (a few hundred thousand codes through ICU rather than a million). Each key
// keeps the least spelling of its code.
QString rebuildSql() {
    QStringList inner, outer;
    for (int i = 0; i < 8; ++i) {
        inner << QStringLiteral("sum(l%1) AS l%1").arg(i);
        outer << QStringLiteral("sum(l%1)").arg(i);
    }
    const QString keys = QStringLiteral("颜色, 尺码, 条码, 批次, 仓库");
    return QStringLiteral("SELECT min(code), %1, %2, sum(n) FROM (SELECT min(code) AS code, %1, %3, count(*) AS n FROM (%4) AS x "
                          "GROUP BY lower(code), %1) AS y GROUP BY code COLLATE NOCASE, %1")
        .arg(keys, outer.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), flatRowsSql(QString(), false));
}

// The groups of the flat rows (grouped by codeGroup and the other keys) whose kept figures differ
// from the lines', in that order, the code shown as codeShown gives it.
QString differencesSql(const QString& codeGroup, const QString& codeShown, const QString& filter) {
    QStringList sums, differs;
    for (int i = 0; i < 8; ++i) {
        const QString l = QStringLiteral("l%1").arg(i), k = QStringLiteral("k%1").arg(i);
        sums << QStringLiteral("sum(%1) AS %1, sum(%2) AS %2").arg(l, k);
        // Sums added in another order differ in the last bits only.
        differs << QStringLiteral("abs(sum(%1) - sum(%2)) > 1e-6 * greatest(1, abs(sum(%1)), abs(sum(%2)))").arg(l, k);
    }
    const QString keys = QStringLiteral("颜色, 尺码, 条码, 批次, 仓库");
    return QStringLiteral("SELECT %6 AS 商品编号, %1, %2, sum(lr) AS lr, sum(kr) AS kr, sum(kc) AS kc FROM (%3) AS x "
                          "GROUP BY %4, %1 "
                          "HAVING (sum(lr) > 0) <> (sum(kc) > 0) OR sum(lr) <> sum(kr) OR %5 "
                          "ORDER BY %4, %1")
        .arg(keys, sums.join(QStringLiteral(", ")), flatRowsSql(filter), codeGroup, differs.join(QStringLiteral(" OR ")), codeShown);
}

QList<ServerDifference> differences(QSqlQuery q) {
    QList<ServerDifference> out;
    while (q.next()) {
        ServerDifference d;
        QStringList key;
        for (int i = 0; i < 6; ++i) key << (q.value(i).isNull() ? QStringLiteral("(空)") : q.value(i).toString());
        d.key = key.join(QLatin1Char('/'));
        d.code = q.value(0);
        double l[8], k[8];
        for (int i = 0; i < 8; ++i) {
            l[i] = q.value(6 + 2 * i).toDouble();
            k[i] = q.value(7 + 2 * i).toDouble();
        }
        d.lineStock = stockOf(l);
        d.keptStock = stockOf(k);
        d.inLines = q.value(22).toLongLong() > 0;
        d.inKept = q.value(24).toLongLong() > 0;
        out << d;
    }
    return out;
}
}  // namespace

// Two passes. The first groups every row by its code with ASCII letters folded (lower() under the
// byte collation folds only those, as the file's NOCASE does), which the server hashes cheaply;
// grouping a million codes by the kept table's ICU collation costs several times more. Codes
// folded alike are equal under that collation too, so every key found in order here is in order;
// but the collation also makes codes equal that differ otherwise (full-width letters, ignorable
// characters), whose lines the kept table adds up under one row. So the codes the first pass finds
// are compared again, exactly as the kept table groups them, with every code equal to them under
// the collation (through the code indexes of the line tables): that is the result.
QList<ServerDifference> compareServerKept(const Db& db) {
    // The statements read a million rows: compiling the plan (4 s) would cost more than it saves,
    // and the groups are hashed in memory rather than sorted on disk.
    db.exec(QStringLiteral("SET LOCAL jit = off"));
    db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
    // The folded code names its group (a spelling of each row's code under the collation): no
    // per-row min() of the spellings.
    const QList<ServerDifference> folded =
        differences(db.exec(differencesSql(QStringLiteral("lower(code)"), QStringLiteral("lower(code)"), QString())));
    if (folded.isEmpty()) return folded;
    QJsonArray codes;
    bool nullCode = false;
    for (const ServerDifference& d : folded) {
        if (d.code.isNull()) nullCode = true;
        else codes << d.code.toString();
    }
    QString filter = QStringLiteral("商品编号 COLLATE NOCASE IN (SELECT value FROM jsonb_array_elements_text(CAST(:codes AS JSONB)))");
    if (nullCode) filter = QStringLiteral("(%1 OR 商品编号 IS NULL)").arg(filter);
    return differences(db.exec(differencesSql(QStringLiteral("code COLLATE NOCASE"), QStringLiteral("min(code)"), filter),
                               {{"codes", QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact))}}));
}

}  // namespace Stock::detail
