/*
 * Creates and drops one PostgreSQL database at a time for the tests, over a separate admin
 * connection. attach() makes the database and points the DbIni settings at it; dropConnections()
 * and detach() then act on the name kept in g_database. An empty name means nothing is attached,
 * and both return at once.
 */
#include "testserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "common/dbini.h"

namespace TestServer {
namespace {
QString g_database;
// Never reset, so a name is not used twice within one process.
int g_counter = 0;

QString env(const char* name, const char* fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// Connects to the "postgres" database, because a database cannot be dropped over a connection to
// itself. The named connection is kept and reused by later calls.
QSqlDatabase admin() {
    const QString name = QStringLiteral("test-server-admin");
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) return db;
        db.open();
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(env("STORVANE_TEST_PGHOST", "127.0.0.1"));
    db.setPort(env("STORVANE_TEST_PGPORT", "5432").toInt());
    db.setUserName(env("STORVANE_TEST_PGUSER", "postgres"));
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open()) ADD_FAILURE() << "test server: " << db.lastError().text().toStdString();
    return db;
}

// A failing statement is recorded as a test failure, but the caller carries on.
void run(const QString& sql) {
    QSqlQuery q(admin());
    if (!q.exec(sql)) ADD_FAILURE() << "test server: " << q.lastError().text().toStdString() << " [" << sql.toStdString() << "]";
}
}  // namespace

bool active() { return !qEnvironmentVariableIsEmpty("STORVANE_TEST_PGPORT"); }

QString database() { return g_database; }

void attach() {
    if (!active()) return;
    detach();
    // Process 4711 gets t_4711_1 first, then t_4711_2. Lower case matters: the name goes unquoted
    // into CREATE DATABASE but is compared as a literal with datname.
    g_database = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
    // PostgreSQL accepts an encoding or locale unlike the template's only with template0.
    run(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(g_database));
    DbIni::setValue(DbIni::kBackend, QStringLiteral("postgresql"));
    DbIni::setValue(DbIni::kHost, env("STORVANE_TEST_PGHOST", "127.0.0.1"));
    DbIni::setValue(DbIni::kPort, env("STORVANE_TEST_PGPORT", "5432"));
    DbIni::setValue(DbIni::kDatabaseName, g_database);
    DbIni::setValue(DbIni::kUser, env("STORVANE_TEST_PGUSER", "postgres"));
}

// The database and its name stay, so clients can connect again. A failed query also returns 0.
int dropConnections() {
    if (g_database.isEmpty()) return 0;
    QSqlQuery q(admin());
    if (!q.exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '%1' "
                               "AND pid <> pg_backend_pid()")
                    .arg(g_database)) ||
        !q.next()) {
        ADD_FAILURE() << "test server: " << q.lastError().text().toStdString();
        return 0;
    }
    return q.value(0).toInt();
}

void detach() {
    if (g_database.isEmpty()) return;
    run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(g_database));
    g_database.clear();
}
}  // namespace TestServer
