#include "common/oplog.h"

#include "common/db.h"
#include "platform/clock.h"

void LogRow(const Db& db, const QString& user, const QString& text, const QString& time) {
    db.exec(QStringLiteral("insert into 日志表(操作员,操作,时间) values (:str1,:str2,:str3 )"),
            {{QStringLiteral(":str1"), user},
             {QStringLiteral(":str2"), text},
             {QStringLiteral(":str3"), time.isEmpty() ? Clock::nowText() : time}});
}

void AddLog(const Db& db, const QString& user, const QString& text) {
    if (text.trimmed().isEmpty()) return;
    try {
        LogRow(db, user, text);
    } catch (const DbError&) {
        // a row that cannot be written is lost; the action itself has happened
    }
}
