#include "common/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

#include "common/db.h"

namespace Backup {

namespace {
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// The copy's own check, on a connection of its own so the program's stays untouched.
bool intact(const QString& file, QString* error) {
    const QString name = QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(file);
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (c.open()) {
            QSqlQuery q(c);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()) {
                const QString r = q.value(0).toString();
                ok = r == QStringLiteral("ok");
                if (!ok && error) *error = r;
            } else if (error) {
                *error = QStringLiteral("integrity_check did not run");
            }
            c.close();
        } else if (error) {
            *error = QStringLiteral("copy cannot be opened");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
}  // namespace

bool verifiedCopy(const Db& db, const QString& targetFile, QString* error) {
    if (!db.isOpen()) return fail(error, QStringLiteral("database not open"));
    const QFileInfo target(targetFile);
    if (!QDir().mkpath(target.absolutePath())) return fail(error, QStringLiteral("folder cannot be made: ") + target.absolutePath());
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".") +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    try {
        db.exec(QStringLiteral("VACUUM INTO :f"), {{QStringLiteral("f"), temp}});
    } catch (const DbError& e) {
        QFile::remove(temp);
        return fail(error, e.message());
    }
    QString why;
    if (!intact(temp, &why)) {
        QFile::remove(temp);
        return fail(error, why);
    }
    // rename(2) replaces the old copy in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("copy cannot be put in place: ") + target.absoluteFilePath());
    }
    return true;
}

}  // namespace Backup
