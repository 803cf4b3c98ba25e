#include "common/backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdio>

#include "common/db.h"

namespace Backup {
namespace {
void fail(QString* error, const QString& text) {
    if (error) *error = text;
}

QString engineText(sqlite3* h) { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString(); }

// Copies src into the file at path with the online backup; the copy is left in rollback mode so
// that it stands alone as one file.
bool copyTo(sqlite3* src, const QString& path, QString* error) {
    sqlite3* dest = nullptr;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fail(error, QStringLiteral("无法创建备份文件。") + engineText(dest));
        sqlite3_close(dest);
        return false;
    }
    bool ok = false;
    if (sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main")) {
        int rc;
        do {
            rc = sqlite3_backup_step(b, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        ok = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE;
    }
    if (!ok) fail(error, QStringLiteral("备份数据库失败。") + engineText(dest));
    if (ok) sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (sqlite3_close(dest) != SQLITE_OK && ok) {
        fail(error, QStringLiteral("备份文件无法写完。"));
        ok = false;
    }
    return ok;
}

bool intact(const QString& path, QString* error) {
    sqlite3* h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    bool ok = false;
    QString result;
    if (sqlite3_open_v2(p.constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            ok = result == QLatin1String("ok");
        } else {
            result = engineText(h);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    if (!ok) fail(error, QStringLiteral("备份文件校验失败，备份无效。") + result);
    return ok;
}
}  // namespace

bool verifiedCopy(const Db& db, const QString& target, QString* error) {
    sqlite3* src = db.isOpen() ? db.sqliteHandle() : nullptr;
    if (!src) {
        fail(error, QStringLiteral("数据库没有打开，无法备份。"));
        return false;
    }
    const QFileInfo fi(target);
    if (!QDir(fi.absolutePath()).exists()) {
        fail(error, QStringLiteral("备份文件夹不存在：") + fi.absolutePath());
        return false;
    }
    const QString temp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                         QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    const auto drop = [&temp] {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    };
    if (!copyTo(src, temp, error) || !intact(temp, error)) {
        drop();
        return false;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0) {
        fail(error, QStringLiteral("备份文件无法改名为：") + fi.absoluteFilePath());
        drop();
        return false;
    }
    return true;
}

}  // namespace Backup
