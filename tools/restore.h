#pragma once
// Putting a backup of the database back in place: the chosen file is copied over data/data.mdb,
// after the live database has been kept as data/old.mdb.
#include <QDateTime>
#include <QList>
#include <QString>

#include "common/datafile.h"
#include "common/stock.h"

namespace Restore {

// data.ini value line 53: the backup folder; empty when the file is missing or short.
QString backupFolderSetting();

struct Entry {
    QString name;
    QDateTime time;  // last write, local time
};
struct Listing {
    QString folder;  // the folder the files are in, as the folder box shows it
    QList<Entry> files;
};
// The .mdb files (any letter case) directly in the folder; when it has none, those of data/ beside
// the program, and that folder.
Listing list(const QString& folder);
// How a folder box text and a file name make the file's path.
QString pathIn(const QString& folder, const QString& name);

QString liveDatabase();  // data/data.mdb
QString safetyCopy();    // data/old.mdb

enum class Refusal { None, NoSelection, LiveDatabase, SourceMissing };
Refusal check(const QString& name, const QString& source);
bool isSafetyCopy(const QString& name);

// Keeps the live database (with its log, when one is left) as data/old.mdb, replacing the older
// one. Without a live database there is nothing to keep and the older old.mdb stays; it stays too
// when the copy cannot be written (*error gets the reason).
enum class Kept { Copied, NothingToKeep, Failed };
Kept keepSafetyCopy(QString* error);

enum class Outcome { Done, SourceMissing, InUse, CopyFailed, OnServer };
// The live database and its side files go, and the chosen file (with its log, when it has one)
// takes their place. In use: a program of this folder still runs after being asked to close, or
// another process has the file open; nothing is changed then.
// On a server installation no file is touched (OnServer).
Outcome replace(const QString& source, QString* error);
// What the tool says on a server installation: a backup file is not the server's database.
QString serverMessage();

// The restored file checked as the programs will open it, and its kept stock figures checked
// against the documents (the only thing the tool does with the database itself).
struct Verification {
    DataFile::Problem problem = DataFile::Problem::None;
    QString detail;      // the engine's text for a problem
    bool checked = false;
    Stock::CheckResult check;
    QString checkError;  // the check failed: the system's words and the engine's text
};
Verification verify();
// Operator of the log rows the check writes.
inline const QString kLogUser = QStringLiteral("Rewinna");

}  // namespace Restore
