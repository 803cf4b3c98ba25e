#include "common/backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/db.h"
#include "common/dbini.h"
#include "common/sqlitestatement.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"

namespace Backup {
namespace {

constexpr qint64 kBusyLimitMs = 60000;  // how long a copy waits for another program's write

bool fail(QString* error, const QString& text, const QString& detail = {}) {
    if (error) *error = detail.isEmpty() ? text : text + QStringLiteral("\n") + detail;
    return false;
}

QString engineText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

// The copy's own check; "ok" or the first problem found.
QString integrity(sqlite3* copy) {
    auto st = Sqlite::Statement::tryPrepare(copy, "PRAGMA integrity_check");
    if (!st.ok()) return engineText(copy);
    QStringList problems;
    int rc;
    while ((rc = st.stepCode()) == SQLITE_ROW) problems << st.text(0);
    if (rc != SQLITE_DONE) problems << engineText(copy);
    if (problems == QStringList{QStringLiteral("ok")}) return QStringLiteral("ok");
    return problems.isEmpty() ? QStringLiteral("no result") : problems.join(QLatin1Char('\n'));
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// The server's own dump program: the one on the path, else the newest of the installed versions.
QString dumpProgram(const char* name) {
    QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!p.isEmpty()) return p;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*it, QString::fromLatin1(name));
        if (QFileInfo(p).isExecutable()) return p;
    }
    return {};
}

// Runs a program of the server's with the installation's login; the password goes through the
// environment, never on the command line. Empty text when it ran well, else what it said.
QString runServerTool(const QString& program, const QStringList& args, const DbIni::Server& s) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.start(program, QStringList{QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                                 QStringLiteral("--username"), s.user, QStringLiteral("--no-password")} +
                         args);
    if (!p.waitForStarted(30000)) return p.errorString();
    // A shop's database dumps in seconds; an hour means the server hangs.
    if (!p.waitForFinished(3600 * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("timed out");
    }
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : said;
    return {};
}

// The backup of a database on the server: the server's own dump (pg_dump, custom format) of the
// whole database into the backup folder, checked by reading its table of contents back
// (pg_restore --list) before it replaces the earlier dump of that name.
bool serverDump(const QString& targetFile, QString* error) {
    const QFileInfo target(targetFile);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return fail(error, QStringLiteral("备份失败：备份文件夹不存在：") + folder);
    if (target.exists() && !target.isFile())
        return fail(error, QStringLiteral("备份失败：备份文件名已被一个文件夹占用：") + targetFile);
    const QString dump = dumpProgram("pg_dump"), list = dumpProgram("pg_restore");
    if (dump.isEmpty() || list.isEmpty())
        return fail(error, QStringLiteral("备份失败：这台电脑上没有数据库服务器的备份程序（pg_dump），请安装 postgresql-client。"));
    const DbIni::Server s = DbIni::server();
    const QString temp = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile::remove(temp);
    QString said = runServerTool(dump, {QStringLiteral("--format=custom"), QStringLiteral("--file"), temp, s.database}, s);
    if (!said.isEmpty()) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("备份失败：") + DbError::reason(said) + QStringLiteral("原有的备份文件未被改动。"),
                    DbError::technicalLabel() + said.simplified());
    }
    QProcess check;
    check.start(list, {QStringLiteral("--list"), temp});
    const bool read = check.waitForFinished(600000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 &&
                      check.readAllStandardOutput().contains("TABLE DATA");
    if (!read) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("备份失败：备份文件校验不通过，原有的备份文件未被改动。"),
                    QString::fromLocal8Bit(check.readAllStandardError()).simplified());
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(targetFile).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return fail(error, QStringLiteral("备份失败：不能替换原有的备份文件，原有的备份文件未被改动：") + targetFile, reason);
    }
    return true;
}

}  // namespace

QString serverFile(const QString& targetFile) {
    const QFileInfo f(targetFile);
    const QString base = f.suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0 ? f.completeBaseName() : f.fileName();
    return f.path() + QLatin1Char('/') + base + QStringLiteral(".dump");
}

qint64 freeBytes(const QString& path) {
    QStorageInfo info(path);
    if (!info.isValid() || !info.isReady()) return -1;
    return info.bytesAvailable();
}

QString targetFile(const QString& folder, bool dateNaming, const QString& name, const QDate& today) {
    QString f = folder;
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))) f.chop(1);
    return f + QLatin1Char('/') + (dateNaming ? Clock::dateText(today) : name) + QStringLiteral(".mdb");
}

QString checkName(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    const QString n = name.trimmed();
    if (n.isEmpty()) return QStringLiteral("备份名称不能为空。");
    if (n == QStringLiteral(".") || n == QStringLiteral("..") || n.startsWith(QLatin1Char('.')))
        return QStringLiteral("备份名称不能以“.”开头。");
    for (const QChar c : n)
        if (forbidden.contains(c) || c.unicode() < 32)
            return QStringLiteral("备份名称不能包含下列字符：/ \\ : * ? \" < > |");
    return {};
}

bool verifiedCopy(const Db& db, const QString& targetFile, QString* error) {
    if (db.isServer()) {
        if (!db.isOpen()) return fail(error, QStringLiteral("备份失败：数据库没有打开。"));
        return serverDump(serverFile(targetFile), error);
    }
    sqlite3* source = db.isOpen() ? db.sqliteHandle() : nullptr;
    if (!source) return fail(error, QStringLiteral("备份失败：数据库没有打开。"));
    const QFileInfo target(targetFile);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return fail(error, QStringLiteral("备份失败：备份文件夹不存在：") + folder);
    if (sameFile(targetFile, db.path()))
        return fail(error, QStringLiteral("备份失败：不能用备份覆盖软件正在使用的数据库文件，请换一个备份名称或备份路径。"));
    if (target.exists() && !target.isFile())
        return fail(error, QStringLiteral("备份失败：备份文件名已被一个文件夹占用：") + targetFile);
    const qint64 need = QFileInfo(db.path()).size();
    const qint64 room = freeBytes(folder);
    if (room >= 0 && need > 0 && room < need)
        return fail(error, QStringLiteral("备份失败：备份文件夹所在磁盘的剩余空间不足，请清理磁盘空间或更改备份路径。"));

    // A temporary name in the same folder, so the final rename replaces the earlier file in one step.
    const QString temp = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".%1.tmp").arg(::getpid());
    const auto removeTemp = [&temp] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(temp + QString::fromLatin1(suffix));
    };
    removeTemp();

    sqlite3* copy = nullptr;
    const QByteArray tempName = QFile::encodeName(temp);
    if (sqlite3_open_v2(tempName.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = engineText(copy);
        sqlite3_close(copy);
        removeTemp();
        return fail(error, QStringLiteral("备份失败：不能在备份文件夹中写入文件，请检查该文件夹是否可写：") + folder, why);
    }
    QString why;
    bool ok = false;
    if (sqlite3_backup* b = sqlite3_backup_init(copy, "main", source, "main")) {
        int rc;
        // Pages in steps: a busy write of the cash desk makes the step wait, not fail. A write
        // still open on this program's own connection never ends while we wait here, and a busy
        // file gets a time limit, so a backup started by a timer cannot hang the program.
        QElapsedTimer waited;
        waited.start();
        bool gaveUp = false;
        do {
            rc = sqlite3_backup_step(b, 256);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (!sqlite3_get_autocommit(source) || waited.elapsed() > kBusyLimitMs) {
                    gaveUp = true;
                    break;
                }
                sqlite3_sleep(50);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
        ok = !gaveUp && rc == SQLITE_DONE && sqlite3_errcode(copy) == SQLITE_OK;
        if (gaveUp) {
            sqlite3_close(copy);
            removeTemp();
            return fail(error, QStringLiteral("备份失败：数据库正忙，请稍后再备份，原有的备份文件未被改动。"));
        }
        if (!ok) why = engineText(copy);
    } else {
        why = engineText(copy);
    }
    if (!ok) {
        sqlite3_close(copy);
        removeTemp();
        return fail(error, QStringLiteral("备份失败：复制数据库时出错，原有的备份文件未被改动。"), why);
    }
    // A backup is one plain file: no write-ahead log beside it.
    sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QString check = integrity(copy);
    sqlite3_close(copy);
    if (check != QStringLiteral("ok")) {
        removeTemp();
        return fail(error, QStringLiteral("备份失败：备份文件校验不通过，原有的备份文件未被改动。"), check);
    }
    // rename() replaces the earlier file at once: at every moment there is a whole backup of that name.
    if (std::rename(tempName.constData(), QFile::encodeName(targetFile).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        removeTemp();
        return fail(error, QStringLiteral("备份失败：不能替换原有的备份文件，原有的备份文件未被改动：") + targetFile, reason);
    }
    return true;
}

bool Bakdata(const Db& db, const QString& folder, bool dateNaming, const QString& name, QString* error) {
    const qint64 room = freeBytes(appDir());
    if (room >= 0 && room < kLowSpaceBytes) Msg::info(QString::fromUtf8(kLowSpaceText));
    if (!dateNaming) {
        const QString bad = checkName(name);
        if (!bad.isEmpty()) return fail(error, QStringLiteral("备份失败：") + bad);
    }
    if (folder.trimmed().isEmpty()) return fail(error, QStringLiteral("备份失败：没有指定数据库备份路径，请在[基础设置]->[备份设置]中指定。"));
    return verifiedCopy(db, targetFile(folder, dateNaming, name, Clock::today()), error);
}

}  // namespace Backup
