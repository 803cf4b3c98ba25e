/*
 * Reads and writes single values of 缺省值设定表 by 类别; a missing row and a stored NULL both read as an
 * empty string.
 */
#include "common/settings.h"

#include "common/db.h"

namespace Settings {
QString read(const Db& db, const QString& key) {
    const QVariant v = db.scalar(QStringLiteral("select 默认值 from 缺省值设定表 where 类别=:k"), {{QStringLiteral("k"), key}});
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void write(const Db& db, const QString& key, const QString& value) {
    Db::Transaction t(db);
    // A count of 0 updated rows means the key has no row yet, so it is inserted in the same
    // transaction.
    if (db.update(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=:str1 where 类别=:k"),
                  {{QStringLiteral("str1"), value}, {QStringLiteral("k"), key}}) == 0)
        db.exec(QStringLiteral("INSERT INTO 缺省值设定表(类别,默认值) VALUES(:k,:str1)"),
                {{QStringLiteral("str1"), value}, {QStringLiteral("k"), key}});
    t.commit();
}
}  // namespace Settings
