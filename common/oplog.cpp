/*
 * Writes and reads the operation log: LogRow does the insert and lets a failure through, while
 * AddLog wraps it for callers whose own work must not depend on the log.
 */
#include "common/oplog.h"

#include <QSqlQuery>

#include "common/db.h"
#include "platform/clock.h"

QSqlQuery LogRowsBetween(const Db& db, const QString& fromDay, const QString& toDay) {
    // Ordered by row number, not by 时间, so a row logged with an earlier time still stands where it
    // was added.
    return db.exec(QStringLiteral("select * from 日志表 where 时间 >= :s1 and 时间 <= :s2 order by 编号 DESC"),
                   {{QStringLiteral("s1"), fromDay}, {QStringLiteral("s2"), toDay}});
}

void LogRow(const Db& db, const QString& user, const QString& text, const QString& time) {
    db.exec(QStringLiteral("insert into 日志表(操作员,操作,时间) values (:str1,:str2,:str3 )"),
            {{QStringLiteral(":str1"), user},
             {QStringLiteral(":str2"), text},
             {QStringLiteral(":str3"), time.isEmpty() ? Clock::nowText() : time}});
}

bool AddLog(const Db& db, const QString& user, const QString& text, QString* error) {
    // Blank text counts as success and leaves *error untouched.
    if (text.trimmed().isEmpty()) return true;
    try {
        LogRow(db, user, text);
    } catch (const DbError& e) {
        // a row that cannot be written is lost; the action itself has happened
        if (error) *error = e.message();
        return false;
    }
    return true;
}
