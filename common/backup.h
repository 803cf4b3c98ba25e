#pragma once
// Database backups: a copy that is known good before it replaces the earlier one. The manual backup,
// the daily one, the copy before compaction and the copies before batch commands all go through here.
#include <QDate>
#include <QString>

class Db;

namespace Backup {

// Copies the open database into targetFile: the SQLite online backup into a temporary file beside
// it, PRAGMA integrity_check on that copy, then a rename over the earlier file of that name. On any
// failure the earlier file stays as it was, the temporary file is removed and false is returned with
// the reason in Chinese in *error (the engine's text may follow for the technician). Call it before
// the caller's own transaction opens: the copy is what the database held before the step it protects.
//
// A database on a PostgreSQL server is no file to copy: the server's own dump (pg_dump, its custom
// format, for pg_restore) goes to serverFile(targetFile) the same way (a temporary file, read back,
// then renamed over the earlier one).
bool verifiedCopy(const Db& db, const QString& targetFile, QString* error = nullptr);
// Where the backup of a server database goes for targetFile: the same name with ".dump" for ".mdb".
QString serverFile(const QString& targetFile);

// Below this much free space (500000 KiB) on the program folder's disk the backup warns.
constexpr qint64 kLowSpaceBytes = 500000LL * 1024;
constexpr const char* kLowSpaceText = "软件所在的磁盘空间小于500M，会影响软件备份和使用，建议尽快清理磁盘空间。";
// Free bytes of the disk that holds path; -1 when unknown.
qint64 freeBytes(const QString& path);

// The name used for the safety copies before batch commands and the compaction.
inline const QString kAutoName = QStringLiteral("自动备份");

// folder + "/" + (today's date "yyyy-MM-dd" with dateNaming, else name) + ".mdb".
QString targetFile(const QString& folder, bool dateNaming, const QString& name, const QDate& today);

// A name the user typed for a backup: a bare file name, without folders or characters that a file
// name cannot hold. Empty text when it is fine, else the reason.
QString checkName(const QString& name);

// The back office's backup routine: warns once through Msg when the program folder's disk is low
// (and goes on), then makes the verified copy. Shows nothing else; the caller reports a failure.
bool Bakdata(const Db& db, const QString& folder, bool dateNaming, const QString& name, QString* error);

}  // namespace Backup
