#pragma once
// The login checks and what a successful login writes, apart from the window.
#include <QString>
#include <QStringList>
#include <functional>

#include "backoffice/core/mainstate.h"

class Db;
#include "common/db.h"  // Row

#include "common/scramble.h"  // getstr, putstr

// Users that may log in, the one online most recently first.
QStringList loginUsers(const Db& db);

// The remembered password of the settings row 记住密码, empty when none. An old clear value is
// offered once (wasClear set); the next successful login replaces it by the protected form.
QString rememberedPassword(const Db& db, bool* wasClear = nullptr);

// Names the login refuses ("姓名含有特殊符号，不能登录，请修改姓名。"); the staff window refuses them too.
bool loginNameRefused(const QString& name);

enum class LoginResult { Ok, BadName, NoUser, AlreadyOnline, WrongPassword };

// Checks name and password and, on success, fills the login fields, stamps 上线时间 and stores the
// remembered password (protected) or "否". Every refusal shows its message and changes nothing.
// beforeMessage runs before a refusal's box shows (the window sets its caption there).
LoginResult checkLogin(const Db& db, MainState& s, const QString& name, const QString& password, bool remember,
                       const std::function<void(LoginResult)>& beforeMessage = {});

// The computer's clock must be plausible before anything is written: false (with the message)
// when it is before 2013.
bool checkClock();
// Program start: the clock check first, then the installation's settings file and its database,
// created only for a new installation. False when the program must end.
bool startDatabase();

// data/DataPath.INI, rewritten at each successful login.
void writeDataPathIni(const QString& dataFileText, bool server = false);
// The question before a shop on a server switches this run to a data file.
QString switchFromServerQuestion(const QString& serverShown);

// The database at hand is this system's: its settings table answers.
bool databaseAnswers(const Db& db);
// The login row that may switch the data file: the user of that name (letters in any case; the exact
// name first) who may log in. Empty when there is none.
QList<Row> fileSwitchUser(const Db& db, const QString& name);
// At the program's close the user's 上线时间 moves one day back, so the same user may log in again
// at once. Throws DbError.
void releaseLogin(const Db& db, const QString& user);
// 退出系统: the user's 上线时间 becomes now. Throws DbError.
void signOffStamp(const Db& db, const QString& user);
