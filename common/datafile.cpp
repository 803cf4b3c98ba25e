#include "common/datafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QtEndian>
#include <sqlite3.h>

#include "common/db.h"
#include "common/dbini.h"
#include "common/sqlitestatement.h"
#include "common/schema.h"
#include "platform/appdir.h"
#include "platform/msg.h"

namespace DataFile {
namespace {
const QByteArray kMagic("SQLite format 3\0", 16);
const char* const kSettingsTable = "缺省值设定表";

// The header tells a database from other bytes. Its page count is trusted only where no log stands
// beside the file: a checkpoint writes page 1 (with the new count) before it extends the file, so
// after a crash during one the file may be shorter than its header says while the -wal still holds
// every committed page. Then only the engine can tell (*check asks for its check).
Problem inspectHeader(QFile& f, const QString& file, bool* wal, bool* check) {
    const qint64 size = f.size();
    const QByteArray h = f.read(100);
    if (!h.startsWith(kMagic)) return Problem::NotDatabase;
    if (h.size() < 100) return Problem::Damaged;
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    *wal = b[18] == 2;
    qint64 pageSize = qFromBigEndian<quint16>(b + 16);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return Problem::Damaged;
    // The page count in the header holds when the write counter matches the one it was valid for.
    const quint32 pages = qFromBigEndian<quint32>(b + 28);
    const quint32 changes = qFromBigEndian<quint32>(b + 24), validFor = qFromBigEndian<quint32>(b + 92);
    const bool cut = size % pageSize != 0 || (pages > 0 && changes == validFor && size < pageSize * qint64(pages));
    if (!cut) return Problem::None;
    if (*wal && QFileInfo(file + QStringLiteral("-wal")).size() > 0) {
        *check = true;
        return Problem::None;
    }
    return Problem::Damaged;
}

// Looks for the settings table through a read-only connection: nothing is written, no journal
// mode is set. A file in WAL mode without its log is whole in itself and is read as it lies, so
// that no side files appear beside another program's database.
Problem inspectTables(const QString& file, bool wal, bool check, QString* detail) {
    sqlite3* h = nullptr;
    const bool alone = wal && !QFileInfo::exists(file + QStringLiteral("-wal"));
    const QByteArray name = alone ? QUrl::fromLocalFile(file).toEncoded() + "?immutable=1" : QFile::encodeName(file);
    int rc = sqlite3_open_v2(name.constData(), &h, SQLITE_OPEN_READONLY | (alone ? SQLITE_OPEN_URI : 0), nullptr);
    Problem p = Problem::None;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 30000);
        {
            auto st = Sqlite::Statement::tryPrepare(h, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
            rc = st.code();
            if (st.ok()) {
                st.bindStatic(1, kSettingsTable);
                rc = st.stepCode();
                if (rc == SQLITE_ROW) {
                    if (st.integer(0) == 0) p = Problem::NotShopDatabase;
                    rc = SQLITE_OK;
                }
            }
        }
        // A file that disagrees with its header is whole only when the engine, reading the log
        // with it, finds every page.
        if (rc == SQLITE_OK && p == Problem::None && check) {
            auto st = Sqlite::Statement::tryPrepare(h, "PRAGMA quick_check(1)");
            rc = st.code();
            if (st.ok()) rc = st.stepCode();
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0));
                if (!text || qstrcmp(text, "ok") != 0) {
                    p = Problem::Damaged;
                    if (detail) *detail = QString::fromUtf8(text);
                }
                rc = SQLITE_OK;
            }
        }
    }
    if (rc != SQLITE_OK) {
        if (detail) *detail = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        switch (rc & 0xff) {
        case SQLITE_NOTADB: p = Problem::NotDatabase; break;
        case SQLITE_CORRUPT: p = Problem::Damaged; break;
        default: p = Problem::CannotOpen; break;
        }
    }
    sqlite3_close(h);
    return p;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

void removeCreated(const QString& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(file + QLatin1String(suffix));
}
}  // namespace

QString path() { return dataDir() + QStringLiteral("/data.mdb"); }

bool folderWritable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}

Problem inspect(const QString& file, QString* detail) {
    const QFileInfo fi(file);
    if (!fi.exists()) return Problem::Missing;
    if (!fi.isFile()) return Problem::NotDatabase;
    bool wal = false, check = false;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return Problem::Unreadable;
        if (f.size() == 0) return Problem::Empty;
        const Problem p = inspectHeader(f, file, &wal, &check);
        if (p != Problem::None) return p;
    }
    // Opening for writing changes neither the bytes nor the time of the file.
    const bool folderOk = folderWritable(fi.absolutePath());
    QFile rw(file);
    const bool fileOk = rw.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    rw.close();
    Problem p = inspectTables(file, wal, check, detail);
    // Where the engine cannot even read, a folder or file without write access is the cause to name.
    if (p == Problem::CannotOpen && !(folderOk && fileOk)) p = Problem::None;
    if (p != Problem::None) return p;
    if (!folderOk) return Problem::ReadOnlyFolder;
    if (!fileOk) return Problem::ReadOnlyFile;
    if (detail) detail->clear();
    return Problem::None;
}

QString message(Problem problem, const QString& file) {
    const QString f = shown(file);
    const QString untouched = QStringLiteral("软件没有改动这个文件。");
    const QString restore = QStringLiteral("请把本软件的数据库放回DATA文件夹，或者使用[Rewinna]程序恢复备份。");
    switch (problem) {
    case Problem::None: return {};
    case Problem::Missing:
        return QStringLiteral("DATA文件夹里面的data.mdb文件不存在，请尝试手动Rewinna库，或者使用[Rewinna]程序");
    case Problem::Unreadable:
        return QStringLiteral("数据文件 %1 不能读取（没有读取权限）。请让管理员给这个文件读写权限后再打开软件。").arg(f);
    case Problem::Empty:
        return QStringLiteral("数据文件 %1 是空的（0 字节），不是本软件的数据库。").arg(f) + untouched + restore;
    case Problem::NotDatabase:
        return QStringLiteral("数据文件 %1 不是数据库文件，不是本软件的数据库。").arg(f) + untouched + restore;
    case Problem::Damaged:
        return QStringLiteral("数据文件 %1 已经损坏（文件不完整或内容有错），不能打开。").arg(f) + untouched + restore;
    case Problem::NotShopDatabase:
        return QStringLiteral("数据文件 %1 是其它程序的数据库，不是本软件的数据库（里面没有缺省值设定表）。").arg(f) +
               untouched + restore;
    case Problem::ReadOnlyFile:
        return QStringLiteral("数据文件 %1 是只读的，软件不能在里面保存数据。请去掉这个文件的只读属性"
                              "（或者让管理员给它写入权限）后再打开软件。")
            .arg(f);
    case Problem::ReadOnlyFolder:
        return QStringLiteral("文件夹 %1 不能写入，软件不能在里面保存数据。请把软件放在可以写入的文件夹里"
                              "（或者让管理员给这个文件夹写入权限）后再打开软件。")
            .arg(f);
    case Problem::CannotOpen:
        return QStringLiteral("数据文件 %1 无法打开。").arg(f) + untouched;
    }
    return {};
}

namespace {
// The server data/db.ini names: connected, and either the shop's database or an empty one (which
// gets the layout as a new file does).
bool openServer(Db& db, bool* creating) {
    const DbIni::Server server = DbIni::server();
    QString detail;
    if (!db.open(QString(), &detail)) {
        Msg::error(QStringLiteral("无法连接%1。").arg(server.shown()) + QLatin1Char('\n') + DbError::reason(detail) +
                   QLatin1Char('\n') + DbError::technicalLabel() + detail);
        return false;
    }
    try {
        if (db.tableExists(QString::fromUtf8(kSettingsTable))) return true;
        const bool empty = !db.exists(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema()"));
        if (empty) {
            *creating = true;
            return true;
        }
    } catch (const DbError& e) {
        db.close();
        Msg::error(QStringLiteral("无法连接%1。").arg(server.shown()) + QLatin1Char('\n') + e.message());
        return false;
    }
    db.close();
    Msg::error(QStringLiteral("%1 里是其它程序的数据，不是本软件的数据库（里面没有缺省值设定表）。软件没有改动这个数据库。")
                   .arg(server.shown()));
    return false;
}

// Everything but the layout: the checks, then the connection. *creating tells a new file.
bool openChecked(Db& db, const QString& file, bool newInstallation, bool* creating) {
    if (DbIni::usesServer()) return openServer(db, creating);
    QString detail;
    Problem p = inspect(file, &detail);
    *creating = p == Problem::Missing && newInstallation;
    const QString folder = QFileInfo(file).absolutePath();
    if (*creating) p = QDir().mkpath(folder) && folderWritable(folder) ? Problem::None : Problem::ReadOnlyFolder;
    const auto refuse = [&](Problem problem, const QString& engine) {
        QString text = message(problem, problem == Problem::ReadOnlyFolder ? folder : file);
        if (!engine.isEmpty()) text += QLatin1Char('\n') + DbError::technicalLabel() + engine;
        Msg::error(text);
        return false;
    };
    if (p != Problem::None) return refuse(p, detail);
    if (!db.open(file, &detail)) {
        if (*creating) removeCreated(file);
        return refuse(Problem::CannotOpen, detail);
    }
    // The engine may still have fallen back to reading only (a file system mounted read-only).
    if (db.sqliteHandle() && sqlite3_db_readonly(db.sqliteHandle(), "main") == 1) {
        db.close();
        return refuse(Problem::ReadOnlyFile, {});
    }
    return true;
}
}  // namespace

bool openExisting(Db& db, const QString& file) {
    bool creating = false;
    return openChecked(db, file, false, &creating);
}

bool openAtStart(Db& db, const QString& file, bool newInstallation) {
    bool creating = false;
    if (!openChecked(db, file, newInstallation, &creating)) return false;
    try {
        Schema::ensure(db);
    } catch (const DbError& e) {
        db.close();
        if (creating) {
            // Half a new file would be taken for another program's database next time.
            if (DbIni::usesServer()) {
                Msg::error(QStringLiteral("无法在%1 里建立数据表。").arg(DbIni::server().shown()) + e.message());
                return false;
            }
            removeCreated(file);
            Msg::error(QStringLiteral("无法新建数据文件 %1。").arg(shown(file)) + e.message());
        } else if (e.lockWait()) {
            // The layout is fine: another computer's save holds the shop's lock.
            Msg::error(e.message());
        } else {
            Msg::error(QStringLiteral("数据文件 %1 的结构无法更新到当前版本，软件不能使用它。")
                           .arg(DbIni::usesServer() ? DbIni::server().shown() : shown(file)) +
                       e.message());
        }
        return false;
    }
    return true;
}

}  // namespace DataFile
