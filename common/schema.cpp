#include "common/schema.h"

#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"

namespace Schema {
// Minimal layout; the whole catalogue replaces it.
void ensure(const Db& db) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 缺省值设定表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 类别 TEXT, 默认值 TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 日志表 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 操作员 TEXT, 操作 TEXT, 时间 TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 员工资料表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT, 密码 TEXT, 权限 TEXT, 部门 TEXT, 工号 TEXT, 可登录 INTEGER, 上线时间 TEXT)"));
    if (!db.exists(QStringLiteral("SELECT 1 FROM 员工资料表 WHERE ID=1"))) {
        db.exec(QStringLiteral("INSERT INTO 员工资料表(ID,姓名,密码,权限,可登录) VALUES(1,:n,:p,:r,-1)"),
                {{"n", QStringLiteral("管理员")},
                 {"p", Md5Hex(DbIni::value(DbIni::kDefaultPassword))},
                 {"r", QString(100, QLatin1Char('1'))}});
    }
    t.commit();
}
}  // namespace Schema
