#pragma once
// Installing a downloaded package, in this order: the signature and the contents are checked
// before anything else happens (nothing is closed, unpacked or replaced for a package that fails);
// the running back office and cash desk are asked to close; the files are unpacked into update/
// and the package's batch step runs once; the new back office takes the installation's file name;
// each program file is replaced whole (a temporary file renamed over it) once its program no
// longer runs; last data/UpdateOK.ini and the version line are left for the other programs. The
// version recorded is the one signed inside the package, and it must be the one the manifest offered.
#include <QString>
#include <functional>

namespace Install {

enum class Result {
    Done,
    BadSignature,  // not the maker's, or altered
    Malformed,     // signed, but no readable archive
    Refused,       // an entry with a path, a link or an unknown name
    Incomplete,    // the back office or the updater is missing from it
    NoVersion,     // signed, but carries no version of its own (an older package format)
    WrongVersion,  // its signed version is not the one the manifest offered
    GaveUp,        // the unpacked files did not appear in time
    Cancelled,     // a program file could not be written and the user stopped
};

struct Options {
    QString mainName;       // the installation's back-office file name
    QString offeredVersion;  // the manifest's; the package's signed version must equal it
    bool unattended = false;
    int pollLimitMs = 60000;    // how long the unpacked files are waited for
    int scriptLimitMs = 60000;  // how long the batch step is waited for
    std::function<void(const QString&)> status;  // the window's message line
};

// package: update/update.pkg; signature: its detached signature. name: the refused entry, the
// missing program, or the package's signed version when it differs from the offered one.
Result run(const QString& package, const QString& signature, const Options& o, QString* name = nullptr);

// The single-instance name of the program kept in a program file.
QString instanceName(const QString& file, const QString& mainName);

}  // namespace Install
