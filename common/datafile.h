#pragma once
// data/data.mdb as a program finds it at start. Only a new installation creates it; a file that is
// not the shop's database, or that cannot be written, is reported and left exactly as it is.
#include <QString>

class Db;

namespace DataFile {

enum class Problem {
    None,
    Missing,          // no file
    Unreadable,       // no right to read it
    Empty,            // zero bytes
    NotDatabase,      // not an SQLite file at all (text, other data)
    Damaged,          // an SQLite file cut short or broken
    NotShopDatabase,  // a database of another program: no settings table
    ReadOnlyFile,
    ReadOnlyFolder,
    CannotOpen,       // anything else the engine refuses
};

QString path();  // dataDir()/data.mdb

// What keeps the program from using the file. Only reads: never creates, changes or repairs it.
// `detail` gets the engine's text where there is one (for the technician).
Problem inspect(const QString& file, QString* detail = nullptr);

// Whether a new file can be made in the folder (the database needs its side files there too).
bool folderWritable(const QString& folder);

// What staff read: what is wrong with which file (for ReadOnlyFolder, `file` is the folder).
QString message(Problem problem, const QString& file);

// Opens the program's database at start: creates it when the installation is new (no data/db.ini
// before this start) and the file is missing, brings its layout up to date. On any problem it shows
// one message, leaves the file as it was and returns false.
bool openAtStart(Db& db, const QString& file, bool newInstallation);
// The same checks for a program that neither creates nor upgrades the file (the cash desk, the
// tools): opens it as it is, or shows one message and returns false.
bool openExisting(Db& db, const QString& file);

}  // namespace DataFile
