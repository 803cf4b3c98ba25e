#pragma once
// 员工资料表 as the staff, permission and password windows change it. Every change is one
// transaction with its log row; the windows turn the results into their messages.
#include <QList>
#include <QString>

#include "common/db.h"

namespace Staff {

struct Member {
    qint64 id = 0;  // 0: a new row
    QString name, jobNumber, department;
    QString sex = QStringLiteral("男"), position, address, contact, education = QStringLiteral("大专"), idNumber,
            birthDate;
    bool canLogin = true;
    double commissionRate = 0;
};

// The columns the staff grid shows, in order (never 密码 or 权限).
const QStringList& listColumns();
QList<Row> list(const Db& db);
// Every staff name, in table order.
QStringList names(const Db& db);
Member member(const Db& db, qint64 id);

// The job number the window suggests for a new row: the largest ID plus 2 (1 for an empty table).
QString suggestedJobNumber(const Db& db);

enum class SaveResult { Ok, EmptyName, EmptyJobNumber, EmptyDepartment, DuplicateName, DuplicateJobNumber, BadBirthDate, BadName };
// A new row gets the digest of the default password and the rights of a new employee. Names are
// logins: no two rows share one (compared as the login compares them), also when a row is edited,
// and a name the login would refuse is refused here. Name and job number are kept without outer blanks.
SaveResult save(const Db& db, Member& m, const QString& defaultPassword);

enum class DeleteResult { Ok, Reserved };
DeleteResult remove(const Db& db, qint64 id, const QString& operatorName);
void resetPassword(const Db& db, qint64 id, const QString& defaultPassword, const QString& operatorName);
// Stores a 100-character permission string for the named user.
void setRights(const Db& db, const QString& name, const QString& rights, const QString& operatorName);
QString rights(const Db& db, const QString& name);
void changePassword(const Db& db, const QString& name, const QString& newPassword);

}  // namespace Staff
