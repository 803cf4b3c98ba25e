/*
 * Writes the current time into the user's row and turns a DbError into false; true says the
 * statement ran, not that a row matched.
 */
#include "common/heartbeat.h"

#include "common/db.h"
#include "platform/clock.h"

namespace Heartbeat {
bool beat(const Db& db, const QString& user, QString* error) {
    try {
        db.exec(QStringLiteral("update 员工资料表 set 上线时间=:s1 where 姓名=:str1"),
                {{QStringLiteral(":s1"), Clock::nowText()}, {QStringLiteral(":str1"), user}});
        return true;
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}
}  // namespace Heartbeat
