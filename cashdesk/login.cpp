/*
 * Lists the users who may log in, admits one, and keeps that user's 上线时间 as a sign that a till is
 * running. check() reads and stamps the row in one transaction, and CashState is filled only after
 * the commit. heartbeat() then renews the stamp, and release() ages it at exit.
 */
#include "cashdesk/login.h"

#include "cashdesk/cashstate.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/md5.h"
#include "common/settings.h"
#include "platform/clock.h"

namespace CashLogin {

QStringList users(const Db& db) {
    QStringList names;
    for (const QVariant& v : db.column(QStringLiteral("select 姓名 from 员工资料表 where 可登录<>0 order by ID")))
        names << v.toString();
    return names;
}

Result check(const Db& db, CashState& s, const QString& name, const QString& password) {
    Db::Transaction t(db, Db::Transaction::Immediate);
    const QList<Row> rows = db.rows(QStringLiteral("select * from 员工资料表 where 姓名=:str1 and 可登录<>0 order by ID"),
                                    {{QStringLiteral("str1"), name}});
    if (rows.isEmpty()) return Result::Refused;
    const Row& row = rows.first();
    const QDateTime last = Clock::parse(row.value(QStringLiteral("上线时间")).toString());
    // Whole minutes count: 179 seconds give 2 and refuse, 180 give 3 and pass. qAbs makes a stamp
    // slightly in the future block as well, and an unreadable stamp blocks nobody.
    if (last.isValid() && qAbs(last.secsTo(Clock::now())) / 60 < 3) return Result::AlreadyOnline;
    const QString digest = Md5Hex(password);
    // The name is compared again here, so letter case counts even where the database's own match
    // ignores it.
    if (row.value(QStringLiteral("姓名")).toString() != name || digest != row.value(QStringLiteral("密码")).toString())
        return Result::Refused;
    db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where ID=:id"),
            {{QStringLiteral("s1"), Clock::nowText()}, {QStringLiteral("id"), row.value(QStringLiteral("ID"))}});
    // No program of this user runs (the guard above): placeholders a crash left go.
    try {
        ClearAbandonedPlaceholders(db, name);
    } catch (const DbError&) {
    }
    t.commit();
    s.CurrentUser = name;
    s.UserRights = row.value(QStringLiteral("权限")).toString();
    s.UserDepartment = row.value(QStringLiteral("部门")).toString();
    s.UserJobNumber = row.value(QStringLiteral("工号")).toString();
    s.PasswordDigest = digest;
    s.LoggedIn = true;
    return Result::Ok;
}

void heartbeat(const Db& db, const QString& user) {
    if (user.isEmpty()) return;
    db.updatesql(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:s2"),
                 {{QStringLiteral("s1"), Clock::nowText()}, {QStringLiteral("s2"), user}});
}

void release(const Db& db, const QString& user) {
    if (user.isEmpty()) return;
    // A day back is 1440 minutes, far beyond the guard's 3, so the next check() passes.
    db.updatesql(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:s2"),
                 {{QStringLiteral("s1"), Clock::timeText(Clock::now().addDays(-1))}, {QStringLiteral("s2"), user}});
}

}  // namespace CashLogin
