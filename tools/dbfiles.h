#pragma once
// The database file as the two maintenance tools handle it: as a file, beside the programs that
// keep it open while they run.
#include <QString>
#include <QStringList>

namespace DbFiles {

// The programs of this program folder that hold the database open while they run.
QStringList users();  // "Storvane", "收银台"
// Asks every running one to close, as if its main window were closed.
void askToClose();
// Those still running after waiting up to the close wait for them to end.
QStringList stillRunning();
// How they are named to staff: "后台（Storvane）、收银台".
QString shownNames(const QStringList& programs);

// How long a close request may take, and how long the programs get to end after it.
struct Timing {
    int requestMs = 2000;
    int waitMs = 5000;
};
Timing timing();
void setTiming(const Timing& t);  // tests shorten it

// Another process has the file open through the database engine: the engine keeps a lock on the
// file (and on its shared-memory index) for as long as a connection is open, so a program of another
// folder or a technician's tool counts too. Locks of this process are not seen.
bool openElsewhere(const QString& dbFile);

// The engine's side files of a database: its write-ahead log, shared-memory index and journal.
QStringList sideFiles(const QString& dbFile);
// The side files that hold data of the file (log and journal); the index is rebuilt from the log.
QStringList dataSideFiles(const QString& dbFile);
// Removes the side files; false when one is left.
bool removeSideFiles(const QString& dbFile);

// Where a copy is written before it takes its name.
QString partPath(const QString& target);
// Copies source to target through partPath(target), written to the disk and then renamed over the
// target: the target is the old file or the whole new one, never half of it. *error gets the
// system's reason.
bool copyOver(const QString& source, const QString& target, QString* error = nullptr);
// Renames over an existing file in one step.
bool renameOver(const QString& from, const QString& to, QString* error = nullptr);

}  // namespace DbFiles
