#pragma once
// The copy a command makes before it changes the shop: a copy of the data file, or on a server
// the server's dump (Backup::serverFile). A test reads what the copy holds through open(): the
// file itself, or the dump restored into a database of its own on the same server.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <memory>

#include "common/backup.h"
#include "common/db.h"
#include "common/dbini.h"

namespace BackupCopy {

// Where the copy named `file` (….mdb) lies for this database.
inline QString path(const Db& db, const QString& file) { return db.isServer() ? Backup::serverFile(file) : file; }

namespace detail {
inline QString restoreProgram() {
    QString p = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (!p.isEmpty()) return p;
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& v : versions) {
        p = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_restore").arg(v);
        if (QFileInfo(p).isExecutable()) return p;
    }
    return {};
}
}  // namespace detail

// What the copy holds, opened on a connection of its own; null when it cannot be read.
inline std::unique_ptr<Db> open(const Db& db, const QString& file, const QString& connection = QStringLiteral("backup-copy")) {
    auto copy = std::make_unique<Db>(connection);
    if (!db.isServer()) return copy->openFile(file) ? std::move(copy) : nullptr;
    const DbIni::Server s = DbIni::server();
    const QString target = s.database + QStringLiteral("_copy");
    db.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(target));
    db.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(target));
    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    restore.setProcessEnvironment(env);
    restore.start(detail::restoreProgram(), {QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                                             QStringLiteral("--username"), s.user, QStringLiteral("--no-owner"),
                                             QStringLiteral("--dbname"), target, Backup::serverFile(file)});
    if (!restore.waitForFinished(120000) || restore.exitCode() != 0) return nullptr;
    return copy->openServer(s.host, s.port, target, s.user, s.password) ? std::move(copy) : nullptr;
}

}  // namespace BackupCopy
