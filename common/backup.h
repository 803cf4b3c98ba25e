#pragma once
// A copy of the open database that can be trusted: written under a temporary name, checked with
// PRAGMA integrity_check, then renamed over the target in one step. A failure leaves an earlier
// file of the target's name as it was.
#include <QString>

class Db;

namespace Backup {
// error receives the reason in the system's words (the engine's text may follow).
bool verifiedCopy(const Db& db, const QString& target, QString* error = nullptr);
}  // namespace Backup
