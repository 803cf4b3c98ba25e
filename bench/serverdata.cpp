/*
 * Runs the benchmarks either on the generated shop file or on a PostgreSQL copy of it, with
 * Db::main() as the connection in both cases. When BENCH_SERVER holds a port, the shop is opened
 * from its file first and Db::main() is then switched to the server. A marker stored in the server
 * database tells whether the copy there still matches the file. If it does, the copy is reused;
 * otherwise the database is dropped and filled again table by table, and its derived tables are
 * rebuilt.
 */
#include "serverdata.h"
#include <QCoreApplication>

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>
#include "benchdata.h"

#include "common/accounts.h"
#include "common/costhistory.h"
#include "common/copyin.h"
#include "common/db.h"
#include "common/schema.h"
#include "common/stock.h"

namespace ServerData {
namespace {

// Bumped whenever the copy is made otherwise.
const QString kServerMarker = QStringLiteral("/server-1");

// A variable that is set but empty counts as unset and yields the fallback.
QString env(const char* name, const char* fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}
QString host() { return env("BENCH_SERVER_HOST", "127.0.0.1"); }
// Gives 0 when the variable is missing or not a number, which wanted() takes as staying on the
// file.
int port() { return qEnvironmentVariableIntValue("BENCH_SERVER"); }
QString user() { return env("BENCH_SERVER_USER", "postgres"); }
QString database() { return env("BENCH_SERVER_DB", "storvane_bench"); }

void open(Db& db, const QString& name) {
    QString error;
    if (!db.openServer(host(), port(), name, user(), QString(), &error)) throw DbError(error, name);
}

// Inner double quotes are doubled, so a"b becomes "a""b". The copy is needed because replace()
// changes its string in place.
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// Copies the columns both sides have, matched without regard to case. columns, kinds, the SELECT
// list and row share one index, so their order must stay the same.
void copyTable(const Db& file, const Db& server, const QString& table) {
    QStringList fileColumns;
    for (const QString& c : file.columns(table)) fileColumns << c.toLower();
    QStringList columns;
    QList<ServerCopyIn::Kind> kinds;
    for (const Row& r : server.rows(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE "
                                                   "table_schema = current_schema() AND table_name = :t ORDER BY ordinal_position"),
                                    {{"t", table.toLower()}})) {
        const QString c = r.value(QStringLiteral("column_name")).toString();
        if (!fileColumns.contains(c.toLower())) continue;
        columns << c;
        const QString type = r.value(QStringLiteral("data_type")).toString();
        // Every type other than text and bytea is sent as Number, so a new column type in the
        // schema needs a look here.
        kinds << (type == QStringLiteral("text") ? ServerCopyIn::Kind::Text
                  : type == QStringLiteral("bytea") ? ServerCopyIn::Kind::Bytes
                                                    : ServerCopyIn::Kind::Number);
    }
    if (columns.isEmpty()) return;
    QStringList names;
    for (const QString& c : columns) names << quoted(c);
    ServerCopyIn out(server, table, columns, kinds);
    QSqlQuery q = file.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), quoted(table)));
    QList<QVariant> row(columns.size());
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i) row[i] = q.value(i);
        out.addRow(row);
    }
    out.finish();
}

QString fileMarker(const Db& file) { return file.scalar(QStringLiteral("SELECT 版本 FROM bench_marker")).toString(); }

// What other benchmarks add to the file after it is generated (the partners, the finance account
// and its movements, one customer's open orders), counted: a copy made before they were added is
// made again.
QString addedMarker(const Db& file) {
    // Counts of 3, 2 and 5 would give "/3-2-5"; one more row in a counted table changes the marker
    // and forces a new copy.
    QStringList counts;
    for (const char* t : {"客户表", "现金银行表", "客户余额明细账", "供应商余额明细账", "临时收支明细记录", "积分明细账", "销售记录表"})
        counts << file.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(t))).toString();
    return QLatin1Char('/') + counts.join(QLatin1Char('-'));
}
}  // namespace

bool wanted() { return port() > 0; }

void moveShopToServer() {
    // Path and marker have to be read now, while Db::main() is still the file.
    const QString path = Db::main().path();
    const QString wantedMarker = fileMarker(Db::main()) + kServerMarker + addedMarker(Db::main());
    {
        Db admin(QStringLiteral("bench_admin"));
        open(admin, QStringLiteral("postgres"));
        // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, hence the lookup in pg_database.
        if (!admin.exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :d"), {{"d", database()}}))
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(database()));
    }
    Db::main().close();
    open(Db::main(), database());
    // A reference to Db::main(), so it follows the close and reopen further down.
    const Db& server = Db::main();
    if (server.tableExists(QStringLiteral("bench_marker")) &&
        server.scalar(QStringLiteral("SELECT 版本 FROM bench_marker")).toString() == wantedMarker) {
        Stock::ensureKept(server);
        CostHistory::ensureKept(server);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    {
        // A copy of another generator: start again from an empty database.
        Db::main().close();
        // PostgreSQL refuses to drop a database that has open sessions, so the drop runs from the
        // postgres database after Db::main() is closed.
        Db admin(QStringLiteral("bench_admin"));
        open(admin, QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database()));
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(database()));
    }
    open(Db::main(), database());
    Schema::ensure(server);
    Db file(QStringLiteral("bench_file"));
    QString error;
    if (!file.openFile(path, &error)) throw DbError(error, path);
    {
        // SET LOCAL lasts until this transaction ends, so ordinary triggers fire again after the
        // commit. The replica role also skips foreign key checks, which lets the tables be copied
        // in any order.
        Db::Transaction t(server);
        // Row for row, without the triggers (the kept stock is counted once at the end).
        server.exec(QStringLiteral("SET LOCAL session_replication_role = replica"));
        for (const Schema::Table& table : Schema::tables()) {
            const QString name = QString::fromUtf8(table.name);
            if (name == Stock::keptTable() || !file.tableExists(name)) continue;
            server.exec(QStringLiteral("DELETE FROM %1").arg(quoted(name)));
            copyTable(file, server, name);
            // The autonumber goes on after the rows copied.
            for (const Schema::Column& c : table.columns) {
                if (!Schema::isAutoNumberType(c.type)) continue;
                const QString column = QString::fromUtf8(c.name);
                const QString seq = Schema::serverSequence(name, column);
                // With false as third argument the next number is exactly the value set: a highest
                // number of 120 gives 121, an empty table gives 1.
                server.exec(QStringLiteral("SELECT setval('%1', coalesce((SELECT max(%2) FROM %3), 0) + 1, false)")
                                .arg(quoted(seq).replace(QLatin1Char('\''), QStringLiteral("''")), quoted(column), quoted(name)));
            }
        }
        t.commit();
    }
    file.close();
    Stock::rebuildKept(server);
    AccountBalance::rebuildKept(server);
    CostHistory::rebuildKept(server);
    server.exec(QStringLiteral("DROP TABLE IF EXISTS bench_marker"));
    server.exec(QStringLiteral("CREATE TABLE bench_marker (版本 TEXT)"));
    // Written only after the copy and the rebuilds, so a run that stops earlier leaves no matching
    // marker and the next one copies again.
    server.exec(QStringLiteral("INSERT INTO bench_marker VALUES(:m)"), {{"m", wantedMarker}});
    // VACUUM cannot run inside a transaction block; ANALYZE gives the planner statistics for the
    // freshly loaded tables before anything is timed.
    server.exec(QStringLiteral("VACUUM ANALYZE"));
    std::fprintf(stderr, "copied the shop to the server in %.1f s\n", timer.elapsed() / 1000.0);
}

long long scanKeptRows(const Db& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM 当前库存表"));
    const int n = q.record().count();
    long long rows = 0;
    while (q.next()) {
        // Fetches each field, so the scan includes the cost of reading values and not just of
        // stepping through rows.
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

}  // namespace ServerData

namespace ServerData {
// fill may be empty. It runs before the move because its rows must be in the file to be counted in
// the marker and copied.
int runOnShop(int argc, char** argv, const std::function<void()>& fill) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchData::openShop(BenchData::folder());
    if (fill) fill();
    if (wanted()) moveShopToServer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::main().close();
    return 0;
}
}  // namespace ServerData
