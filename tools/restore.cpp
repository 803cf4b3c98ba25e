/*
 * Finds candidate database files, judges the chosen one and puts it in the place of the live
 * database. The form calls check, keepSafetyCopy, replace and verify in that order. The safety
 * copy has to come before replace, because replace deletes the live file before it copies the new
 * one. Nothing is remembered between calls: the steps meet only through the fixed paths of the
 * live file and the safety copy, and they report through enums and an error text.
 */
#include "tools/restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/costhistory.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "tools/dbfiles.h"

namespace Restore {

QString backupFolderSetting() {
    bool ok = false;
    const QStringList lines = Gbk::readLines(dataDir() + QStringLiteral("/data.ini"), &ok);
    // Index 53 is the 54th line, so a file of 53 lines or fewer gives an empty setting instead of
    // a read past the end.
    if (!ok || lines.size() < 54) return {};
    return lines.at(53).trimmed();
}

namespace {
// A folder written relative to the program folder is read there, as the back office reads it.
QString resolved(const QString& folder) {
    QString f = folder.trimmed();
    // Turning the separators first lets pathIn look for one kind of trailing slash only:
    // "backup\day\" becomes "backup/day/" before it is joined to the program folder.
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (f.isEmpty() || QDir::isAbsolutePath(f)) return f;
    return appPath(f);
}
}  // namespace

QString pathIn(const QString& folder, const QString& name) {
    QString f = resolved(folder);
    // Without a folder the bare name is returned; adding the slash here would make it a path from
    // the root.
    if (f.isEmpty()) return name;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + name;
}

Listing list(const QString& folder) {
    Listing l;
    const auto fill = [&l](const QString& f) {
        const QString dir = resolved(f);
        l.files.clear();
        // An empty folder lists nothing, which leads to the fallback to the data folder below.
        if (dir.isEmpty()) return;
        for (const QString& path : GetAllFile(dir, QStringLiteral(".mdb")))
            l.files << Entry{QFileInfo(path).fileName(), GetFileLastAccessTime(path, 3)};
    };
    l.folder = folder;
    fill(folder);
    if (l.files.isEmpty()) {
        // The folder changes together with the files, so that the form can show where the listed
        // names really are and build the right path from them.
        l.folder = dataDir() + QLatin1Char('/');
        fill(l.folder);
    }
    return l;
}

QString liveDatabase() { return DataFile::path(); }
QString safetyCopy() { return dataDir() + QStringLiteral("/old.mdb"); }

bool isSafetyCopy(const QString& name) { return name.compare(QStringLiteral("old.mdb"), Qt::CaseInsensitive) == 0; }

Refusal check(const QString& name, const QString& source) {
    // Tested before the path, since an empty name makes pathIn return the folder itself.
    if (name.isEmpty()) return Refusal::NoSelection;
    if (name.compare(QStringLiteral("data.mdb"), Qt::CaseInsensitive) == 0) return Refusal::LiveDatabase;
    const QFileInfo fi(source);
    if (!fi.isFile() || !fi.isReadable()) return Refusal::SourceMissing;
    return Refusal::None;
}

namespace {
// The file and its data side files copied as one: a copy never carries another file's log.
bool copyWithLog(const QString& source, const QString& target, QString* error) {
    // The two lists are paired by position: the side file at index i of the source is copied to
    // index i of the target.
    const QStringList from = DbFiles::dataSideFiles(source), to = DbFiles::dataSideFiles(target);
    // The target's old side files first: they belong to the file being replaced.
    if (!DbFiles::removeSideFiles(target)) {
        if (error) *error = QStringLiteral("不能删除 %1 的日志文件").arg(QDir::toNativeSeparators(target));
        return false;
    }
    if (!DbFiles::copyOver(source, target, error)) return false;
    for (int i = 0; i < from.size(); ++i) {
        if (!QFileInfo::exists(from.at(i))) continue;
        if (!DbFiles::copyOver(from.at(i), to.at(i), error)) {
            // An incomplete set of logs must not stay beside the target. The main file is left to
            // the caller; replace removes it.
            DbFiles::removeSideFiles(target);
            return false;
        }
    }
    return true;
}
}  // namespace

Kept keepSafetyCopy(QString* error) {
    if (!QFileInfo::exists(liveDatabase())) return Kept::NothingToKeep;
    return copyWithLog(liveDatabase(), safetyCopy(), error) ? Kept::Copied : Kept::Failed;
}

QString serverMessage() {
    return QStringLiteral("本软件的数据库在%1上，不是数据文件 data/data.mdb，恢复工具不能用备份文件替换它。"
                          "服务器上的数据库请用数据库服务器自己的备份和恢复（pg_dump / pg_restore）。没有改动任何文件。")
        .arg(DbIni::server().shown());
}

Outcome replace(const QString& source, QString* error) {
    if (DbIni::usesServer()) return Outcome::OnServer;
    if (!QFileInfo(source).isFile()) return Outcome::SourceMissing;
    const QString live = liveDatabase();
    // The last test before anything is deleted; a return up to here leaves the live file as it
    // was.
    if (!DbFiles::stillRunning().isEmpty() || DbFiles::openElsewhere(live)) return Outcome::InUse;
    if (QFileInfo::exists(live) && !QFile::remove(live)) return Outcome::InUse;
    // The old log would be read into the restored file as if it were its own.
    if (!DbFiles::removeSideFiles(live)) {
        if (error) *error = QStringLiteral("不能删除数据库的日志文件");
        return Outcome::CopyFailed;
    }
    if (!copyWithLog(source, live, error)) {
        // A half-written file must not be taken for the live database, so after a failed copy
        // there is none at that path.
        QFile::remove(live);
        return Outcome::CopyFailed;
    }
    return Outcome::Done;
}

Verification verify() {
    Verification v;
    v.problem = DataFile::inspect(liveDatabase(), &v.detail);
    if (v.problem != DataFile::Problem::None) return v;
    Db db(QStringLiteral("rewinna-check"));
    QString error;
    if (!db.openFile(liveDatabase(), &error)) {
        // The problem stays None here; the caller learns of this failure from checkError alone.
        v.checkError = DbError::forStaff(error);
        return v;
    }
    try {
        v.check = Stock::checkKept(db, kLogUser);
        // A backup from before the purchase cost history gets it now.
        CostHistory::ensureKept(db);
        // Reached only when both calls above came through without throwing.
        v.checked = true;
    } catch (const DbError& e) {
        v.checkError = e.message();
    }
    db.close();
    return v;
}

}  // namespace Restore
