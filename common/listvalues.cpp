/*
 * Reads and edits the value lists kept in one table, a list being the rows that share a 类别. The
 * two readers differ only in whether the row's id comes along, which rename and remove need. The
 * three editors check first and then change and log inside one transaction, reporting refusals as
 * a Result, while database errors are not caught here.
 */
#include "common/listvalues.h"

#include "common/oplog.h"

namespace ListValues {

QList<Value> load(const Db& db, const QString& category) {
    QList<Value> out;
    for (const Row& r : db.rows(QStringLiteral("select 编号,下拉值 from 属性设置表 where 类别=:c order by 编号"), {{"c", category}}))
        out << Value{r.value(QStringLiteral("编号")).toLongLong(), r.value(QStringLiteral("下拉值")).toString()};
    return out;
}

QStringList texts(const Db& db, const QString& category) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select 下拉值 from 属性设置表 where 类别=:c order by 编号"), {{"c", category}}))
        out << v.toString();
    return out;
}

namespace {
// rename passes its own 编号 so that the row being changed is not its own duplicate; add has no row
// yet and passes 0.
bool taken(const Db& db, const QString& category, const QString& text, qint64 exceptId) {
    return db.exists(QStringLiteral("select 1 from 属性设置表 where 类别=:c and 下拉值=:v and 编号<>:id"),
                     {{"c", category}, {"v", text}, {"id", exceptId}});
}
}  // namespace

Result add(const Db& db, const QString& category, const QString& text, const QString& heading, const QString& user) {
    // Trimming serves this test only: the text is compared and stored with its spaces.
    if (text.trimmed().isEmpty()) return Result::Empty;
    Db::Transaction t(db);
    if (taken(db, category, text, 0)) return Result::Duplicate;
    db.exec(QStringLiteral("insert into 属性设置表(类别,下拉值) values(:str1,:str2)"), {{"str1", category}, {"str2", text}});
    // Logged before the commit, so the log row belongs to the same transaction as the value.
    AddLog(db, user, QStringLiteral("添加") + heading + QStringLiteral("，下拉值：") + text);
    t.commit();
    return Result::Ok;
}

Result rename(const Db& db, const QString& category, qint64 id, const QString& text, const QString& heading,
              const QString& user) {
    if (text.trimmed().isEmpty()) return Result::Empty;
    Db::Transaction t(db);
    const QVariant old = db.scalar(QStringLiteral("select 下拉值 from 属性设置表 where 编号=:id"), {{"id", id}});
    if (!old.isValid()) return Result::Missing;
    // An unchanged text succeeds without an update or a log row.
    if (old.toString() == text) return Result::Ok;
    if (taken(db, category, text, id)) return Result::Duplicate;
    db.exec(QStringLiteral("update 属性设置表 set 下拉值=:v where 编号=:id"), {{"v", text}, {"id", id}});
    AddLog(db, user, QStringLiteral("修改") + heading + QStringLiteral("，下拉值：") + old.toString() + QStringLiteral(" 改为 ") + text);
    t.commit();
    return Result::Ok;
}

Result remove(const Db& db, qint64 id, const QString& heading, const QString& user) {
    Db::Transaction t(db);
    // The old text is read before the delete because the log row needs it.
    const QVariant old = db.scalar(QStringLiteral("select 下拉值 from 属性设置表 where 编号=:id"), {{"id", id}});
    if (!old.isValid()) return Result::Missing;
    db.exec(QStringLiteral("delete from 属性设置表 where 编号=:id"), {{"id", id}});
    AddLog(db, user, QStringLiteral("删除") + heading + QStringLiteral("，下拉值：") + old.toString());
    t.commit();
    return Result::Ok;
}

}  // namespace ListValues
