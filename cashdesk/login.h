#pragma once
// The cash desk's login checks, its online stamp and the release of the stamp at exit, apart from
// the windows.
#include <QString>
#include <QStringList>

class Db;
struct CashState;

namespace CashLogin {

// Users that may log in, in table order.
QStringList users(const Db& db);

enum class Result { Ok, AlreadyOnline, Refused };

// The double-login guard first (上线时间 less than 3 whole minutes from now), then name (exact
// letter case) and password digest. On success the login fields are filled and 上线时间 is
// stamped, in the same write transaction as the check, so two programs cannot both pass.
Result check(const Db& db, CashState& s, const QString& name, const QString& password);

// The running program's stamp; failures are swallowed.
void heartbeat(const Db& db, const QString& user);
// At a normal exit the stamp moves one day back, so the user may log in again at once.
void release(const Db& db, const QString& user);

// Seconds between two online stamps of a running program: well inside the 3-minute guard.
constexpr int kHeartbeatSeconds = 120;

}  // namespace CashLogin
