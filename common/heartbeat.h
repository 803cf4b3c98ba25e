#pragma once
// The login heartbeat: while a program runs, it stamps 员工资料表.上线时间 of its user. A login of the
// same user is refused while that stamp is less than 3 minutes old, so the stamp comes well inside
// that guard. The back office and the cash desk use the same interval.
#include <QString>

class Db;

namespace Heartbeat {
constexpr int kIntervalMs = 120000;
// The first beat after an update comes quickly.
constexpr int kFirstAfterUpdateMs = 5000;

// Sets 上线时间 of the user (by 姓名) to now. False with the engine's text in *error when it fails.
bool beat(const Db& db, const QString& user, QString* error = nullptr);
}  // namespace Heartbeat
