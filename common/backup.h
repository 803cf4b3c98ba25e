#pragma once
// A copy of the open database that can be trusted: written under a temporary name beside the
// target, checked, and only then put in the target's place. A failed copy keeps the previous one.
#include <QString>

class Db;

namespace Backup {
// Copies the database (VACUUM INTO) to a temporary file in the target's folder, runs
// PRAGMA integrity_check on the copy and renames it over targetFile. False, with the reason in
// *error, when any step fails; the previous target file is then untouched.
bool verifiedCopy(const Db& db, const QString& targetFile, QString* error);
}  // namespace Backup
