#pragma once
// The files the updater reads and leaves: the manifest, the installed version in
// data/otherset.ini, the marker data/UpdateOK.ini, and program files written whole.
#include <QByteArray>
#include <QString>

namespace UpdateFiles {

// The installation's back-office file: the first of the brand names found in the program folder,
// else the system's own "Storvane".
QString mainProgramName();
// The manifest's path on the update server for that back office.
QString manifestPath(const QString& mainName);
// The update server ("http://host:port"), a setting of the installation: key update/Server of
// data/db.ini. Empty when none is set.
QString serverAddress();

struct Manifest {
    bool ok = false;
    int version = 0;
    QString versionText;
    QString package;  // the default source
    QString mirror;   // the second source; the package address when the manifest names none
};
// GBK text, one value per line.
Manifest parseManifest(const QByteArray& text);

// Line index 2 of data/otherset.ini when the file has more than two lines and that line is
// shorter than 8 characters (a date written as digits is no version); otherwise "0".
QString installedVersion();
// Whether the manifest's version counts as installed already (compared as whole numbers).
bool isInstalled(int remote, const QString& installed);

// data/UpdateOK.ini when it is missing, and the version line of data/otherset.ini when that file
// exists. False when a file cannot be written.
bool saveUpdateState(const QString& remoteVersion);

// Writes a file whole: a temporary file beside it, flushed to disk, renamed over the old one,
// so the path holds the old or the new file at every instant, never a part.
bool writeWhole(const QString& path, const QByteArray& data, bool executable);
bool copyWhole(const QString& from, const QString& to);

}  // namespace UpdateFiles
