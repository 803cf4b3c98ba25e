// The kept figures' tables and triggers, generated from the sources (keptschema.h).
#include "common/stock/keptschema.h"
#include "common/stock/keptsql.h"
#include "common/stock/sources.h"
#include "common/db.h"

#include <QHash>

namespace Stock {
using namespace detail;

namespace {

// Whether the row `row` (NEW or OLD) makes a union row of source s.
QString counts(const Source& s, const QString& row) {
    return s.condition ? row + QLatin1Char('.') + QString::fromUtf8(s.condition) : QStringLiteral("1");
}

// A key value as the kept tables store it (keyColumn reads it back): null becomes the empty blob,
// as a key of the table's primary key cannot be null, and a blob goes behind a zero byte, so that
// null, '', ' ' and X'' stay four values. column: the line column it comes from, for the blank
// variant parts counted as one.
QString keyValue(const QString& expr, const QString& column) {
    const QString blank = isBlankPart(column) ? QStringLiteral("%1 IS NULL OR %1 IN ('',' ') THEN ''").arg(expr)
                                              : QStringLiteral("%1 IS NULL THEN X''").arg(expr);
    return QStringLiteral("CASE WHEN %1 WHEN typeof(%2)='blob' THEN CAST(X'00'||%2 AS BLOB) ELSE %2 END").arg(blank, expr);
}

QString sumColumn(const Source& s) { return QString::fromUtf8(kSumNames[columnIndex(s)]); }

// One statement per union row: the change is appended to the pending table, at its end, so a save
// writes the last pages only. sign: "" for a row that comes, "-" for one that goes.
QString changeStatement(const Source& s, const QString& row, const QString& sign) {
    QStringList values;
    for (const char* k : kVariantKeys) values << keyValue(row + QLatin1Char('.') + QString::fromUtf8(k), QString::fromUtf8(k));
    values << keyValue(row + QLatin1Char('.') + QString::fromUtf8(s.warehouse), QString());
    return QStringLiteral("INSERT INTO 当前库存变动(商品编号,颜色,尺码,条码,批次,仓库,%1,行数) "
                          "SELECT %2,%6coalesce(%3.%4,0),%6 1 WHERE %5; ")
        .arg(sumColumn(s), values.join(QLatin1Char(',')), row, QString::fromUtf8(s.quantity), counts(s, row), sign);
}
QString addStatements(const Source& s, const QString& row) { return changeStatement(s, row, QString()); }
QString takeStatements(const Source& s, const QString& row) { return changeStatement(s, row, QStringLiteral("-")); }

// INSERT OR REPLACE and UPDATE OR REPLACE remove the row they push out without its delete trigger
// on a connection with recursive_triggers off (sqlite3's default). So before a row takes the
// number of a standing one, that row's take-out is put aside (当前库存替换); the delete trigger
// clears it where it fires itself, and the insert or update that went through moves what is
// left into the pending changes. An insert that is ignored or fails leaves nothing behind that
// counts: a later row of that number sets it aside anew, and its delete clears it.
constexpr const char* kReplacedTable = "当前库存替换";

QString replacedTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    return QStringLiteral("CREATE TABLE 当前库存替换 (表 TEXT, 行号 INTEGER, 商品编号, 颜色, 尺码, 条码, 批次, 仓库, %1, "
                          "行数 INTEGER DEFAULT 0)")
        .arg(sums.join(QStringLiteral(", ")));
}

QString clearSetAside(const QString& table, const QString& number) {
    return QStringLiteral("DELETE FROM 当前库存替换 WHERE 表='%1' AND 行号=%2; ").arg(table, number);
}

// The standing row numbered NEW.编号, put aside as the pending change its removal makes.
QString setAsideStatements(const QString& table, const std::vector<const Source*>& sources) {
    QString sql = clearSetAside(table, QStringLiteral("NEW.编号"));
    for (const Source* s : sources) {
        QStringList values;
        for (const char* k : kVariantKeys) values << keyValue(QString::fromUtf8(k), QString::fromUtf8(k));
        values << keyValue(QString::fromUtf8(s->warehouse), QString());
        sql += QStringLiteral("INSERT INTO 当前库存替换(表,行号,商品编号,颜色,尺码,条码,批次,仓库,%1,行数) "
                              "SELECT '%2',编号,%3,-coalesce(%4,0),-1 FROM \"%2\" WHERE 编号=NEW.编号%5; ")
                   .arg(sumColumn(*s), table, values.join(QLatin1Char(',')), QString::fromUtf8(s->quantity),
                        s->condition ? QStringLiteral(" AND ") + QString::fromUtf8(s->condition) : QString());
    }
    return sql;
}

// What was put aside for the row numbered NEW.编号, now that it stands, into the pending changes.
QString moveSetAsideStatements(const QString& table) {
    const QString cols = QStringLiteral("商品编号,颜色,尺码,条码,批次,仓库,") + sumList() + QStringLiteral(",行数");
    return QStringLiteral("INSERT INTO 当前库存变动(%1) SELECT %1 FROM 当前库存替换 WHERE 表='%2' AND 行号=NEW.编号; ")
               .arg(cols, table) +
           clearSetAside(table, QStringLiteral("NEW.编号"));
}

struct Trigger {
    QString name, sql;
};

std::vector<Trigger> triggers() {
    std::vector<Trigger> out;
    for (const LineTable& t : lineTables()) {
        QString onInsert, onDelete, onUpdate;
        for (const Source* s : t.sources) {
            onInsert += addStatements(*s, QStringLiteral("NEW"));
            onDelete += takeStatements(*s, QStringLiteral("OLD"));
        }
        // The new row first: a line that stays in its group never empties it on the way.
        for (const Source* s : t.sources) onUpdate += addStatements(*s, QStringLiteral("NEW"));
        for (const Source* s : t.sources) onUpdate += takeStatements(*s, QStringLiteral("OLD"));
        const auto make = [&](const QString& what, const QString& event, const QString& body) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" FOR EACH ROW BEGIN %4END")
                                      .arg(name, event, t.table, body)});
        };
        const QString exists = QStringLiteral(" WHEN EXISTS (SELECT 1 FROM \"%1\" WHERE 编号=NEW.编号)").arg(t.table);
        const QString setAside = QStringLiteral(" WHEN EXISTS (SELECT 1 FROM 当前库存替换 WHERE 表='%1' AND 行号=NEW.编号)").arg(t.table);
        onDelete += clearSetAside(t.table, QStringLiteral("OLD.编号"));
        make(QStringLiteral("新增"), QStringLiteral("INSERT"), onInsert);
        make(QStringLiteral("删除"), QStringLiteral("DELETE"), onDelete);
        make(QStringLiteral("修改"), QStringLiteral("UPDATE OF ") + watchedColumns(t).join(QLatin1Char(',')), onUpdate);
        // The row a replacing insert or update pushes out.
        const auto before = [&](const QString& what, const QString& event, const QString& when) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\" FOR EACH ROW%4 BEGIN %5END")
                                      .arg(name, event, t.table, when, setAsideStatements(t.table, t.sources))});
        };
        const auto after = [&](const QString& what, const QString& event, const QString& body) {
            const QString name = QStringLiteral("库存_%1_%2").arg(t.table, what);
            out.push_back({name, QStringLiteral("CREATE TRIGGER \"%1\" AFTER %2 ON \"%3\" FOR EACH ROW%4 BEGIN %5END")
                                      .arg(name, event, t.table, setAside, body)});
        };
        before(QStringLiteral("替换新增"), QStringLiteral("INSERT"), exists);
        before(QStringLiteral("替换修改"), QStringLiteral("UPDATE OF 编号"), exists + QStringLiteral(" AND NEW.编号 IS NOT OLD.编号"));
        after(QStringLiteral("替换新增后"), QStringLiteral("INSERT"), moveSetAsideStatements(t.table));
        after(QStringLiteral("替换修改后"), QStringLiteral("UPDATE OF 编号"), moveSetAsideStatements(t.table));
    }
    return out;
}

QString keptTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    // The keys have no type: they hold what the lines hold, as the lines' GROUP BY tells them
    // apart, except the letter case of a code, which tells no product apart. Rows are stored in
    // key order, so a line finds its row in one search.
    return QStringLiteral("CREATE TABLE 当前库存表 (商品编号 NOT NULL COLLATE NOCASE, 颜色 NOT NULL, 尺码 NOT NULL, "
                          "条码 NOT NULL, 批次 NOT NULL, 仓库 NOT NULL, %1, 行数 INTEGER DEFAULT 0, "
                          "PRIMARY KEY (商品编号,颜色,尺码,条码,批次,仓库)) WITHOUT ROWID")
        .arg(sums.join(QStringLiteral(", ")));
}

// The pending changes: the same keys and sums, appended in rowid order with no other index, so
// the rows a save adds land on the table's last pages.
QString pendingTableSql() {
    QStringList sums;
    for (const char* n : kSumNames) sums << QStringLiteral("%1 REAL DEFAULT 0").arg(QString::fromUtf8(n));
    // No constraint that could fail (the triggers never write a null key): a line's statement
    // that may fail half-way copies every page it touches into a statement journal first, which
    // cost a save more than the pending row itself.
    return QStringLiteral("CREATE TABLE 当前库存变动 (ID INTEGER PRIMARY KEY, 商品编号 COLLATE NOCASE, 颜色, 尺码, 条码, 批次, 仓库, "
                          "%1, 行数 INTEGER DEFAULT 0)")
        .arg(sums.join(QStringLiteral(", ")));
}

constexpr const char* kPendingIndex = "ix_当前库存变动_商品编号";
QString pendingIndexSql() { return QStringLiteral("CREATE INDEX %1 ON 当前库存变动(商品编号)").arg(QString::fromUtf8(kPendingIndex)); }
QString indexSql(const Db& db) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=:n"), {{"n", QString::fromUtf8(kPendingIndex)}})
        .toString();
}

QString tableSql(const Db& db, const char* table) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:n"), {{"n", QString::fromUtf8(table)}})
        .toString();
}

// Whether the kept table stands as this program makes it (an older one told codes apart by
// letter case).
bool keptTableCurrent(const Db& db) {
    return db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=:n"),
                     {{"n", QString::fromUtf8(kKeptTable)}})
               .toString() == keptTableSql();
}
}  // namespace

namespace detail {

std::vector<LineTable> lineTables() {
    std::vector<LineTable> out;
    for (const Source& s : kSources) {
        const QString t = QString::fromUtf8(s.table);
        if (out.empty() || out.back().table != t) out.push_back({t, {}});
        out.back().sources.push_back(&s);
    }
    return out;
}

QStringList watchedColumns(const LineTable& t) {
    QStringList cols;
    for (const char* k : kVariantKeys) cols << QString::fromUtf8(k);
    for (const Source* s : t.sources) {
        for (const QString& c : {QString::fromUtf8(s->warehouse), QString::fromUtf8(s->quantity),
                                s->condition ? QString::fromUtf8(s->condition).section(QLatin1Char(' '), 0, 0) : QString()})
            if (!c.isEmpty() && !cols.contains(c)) cols << c;
    }
    return cols;
}

// Creates the table where missing (or made again where it is of another layout) and every
// trigger whose text is missing or other; tells whether the table was made and whether a trigger
// was.
void ensureKeptParts(const Db& db, bool* createdTable, bool* madeTrigger) {
    *createdTable = !keptTableCurrent(db);
    if (*createdTable) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存表"));
        db.exec(keptTableSql());
    }
    // A file from before the pending changes gets the table; one of another layout is made again,
    // and what it held is lost, so the kept rows are filled again too.
    const QString pending = tableSql(db, kPendingTable);
    if (pending != pendingTableSql()) {
        if (!pending.isEmpty()) *createdTable = true;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存变动"));
        db.exec(pendingTableSql());
    }
    *madeTrigger = false;
    QHash<QString, QString> have;
    for (const Row& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'")))
        have.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString());
    // A trigger on the pending changes slowed every save down (a line's statement with a trigger
    // that can fail keeps a statement journal); the save's commit folds instead (foldWhenMany).
    if (have.contains(QStringLiteral("库存_当前库存变动_合并"))) db.exec(QStringLiteral("DROP TRIGGER \"库存_当前库存变动_合并\""));
    for (const Trigger& t : triggers()) {
        if (have.value(t.name) == t.sql) continue;
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(t.name));
        db.exec(t.sql);
        *madeTrigger = true;
    }
    if (tableSql(db, kReplacedTable) != replacedTableSql()) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存替换"));
        db.exec(replacedTableSql());
    }
    // One product's pending rows are found by code, not by a scan of all of them.
    if (indexSql(db) != pendingIndexSql()) {
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromUtf8(kPendingIndex)));
        db.exec(pendingIndexSql());
    }
    // A packed copy of the kept rows an earlier version kept beside them: the kept table alone
    // reads the whole shop fast enough.
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("快照_当前库存表_")))
            db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(it.key()));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 当前库存快照"));
}

// Whether the table and every trigger stand as this program makes them.
bool keptInPlace(const Db& db) {
    if (!keptTableCurrent(db) || tableSql(db, kPendingTable) != pendingTableSql() ||
        tableSql(db, kReplacedTable) != replacedTableSql() || indexSql(db) != pendingIndexSql() ||
        !tableSql(db, "当前库存快照").isEmpty())
        return false;
    QHash<QString, QString> have;
    for (const Row& r : db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='trigger'")))
        have.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("sql")).toString());
    for (const Trigger& t : triggers())
        if (have.value(t.name) != t.sql) return false;
    return true;
}
}  // namespace detail

}  // namespace Stock
