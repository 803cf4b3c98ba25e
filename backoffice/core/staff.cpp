/*
 * Reads and writes 员工资料表 through the Db the caller passes in. A row is edited by loading it with
 * member() and handing it to save(), where id 0 means insert and any other id means update. The
 * functions that write open a Db::Transaction and end it with commit(), and passwords go in as
 * their Md5Hex digest. setRights(), rights() and changePassword() find the row by 姓名 instead of
 * ID, so they depend on save() keeping names unique.
 */
#include "backoffice/core/staff.h"

#include <QDate>

#include "backoffice/core/login.h"
#include "backoffice/core/rights.h"
#include "common/md5.h"
#include "common/oplog.h"

namespace Staff {

// Built once and returned by reference. list() joins these names into its select, so a change here
// changes the query as well.
const QStringList& listColumns() {
    static const QStringList c = {"ID", "姓名", "工号", "部门", "可登录", "性别", "职位", "住址", "联系方式",
                                  "学历", "证件号码", "出生日期", "提成率", "上线时间"};
    return c;
}

QList<Row> list(const Db& db) {
    return db.rows(QStringLiteral("select ") + listColumns().join(QLatin1Char(',')) +
                   QStringLiteral(" from 员工资料表 order by ID"));
}

// When no row has the id, the result is a default Member with id 0. save() would insert that as a
// new row, so check the id before editing.
Member member(const Db& db, qint64 id) {
    Member m;
    const QList<Row> rows = db.rows(QStringLiteral("select * from 员工资料表 where ID=:id"), {{"id", id}});
    if (rows.isEmpty()) return m;
    const Row& r = rows.first();
    const auto t = [&r](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
    m.id = id;
    m.name = t("姓名");
    m.jobNumber = t("工号");
    m.department = t("部门");
    m.sex = t("性别");
    m.position = t("职位");
    m.address = t("住址");
    m.contact = t("联系方式");
    m.education = t("学历");
    m.idNumber = t("证件号码");
    m.birthDate = t("出生日期");
    m.canLogin = DbValue::isSet(r.value(QStringLiteral("可登录")));
    m.commissionRate = r.value(QStringLiteral("提成率")).toDouble();
    return m;
}

// MAX over an empty table gives one null value, hence the isNull() test. With 7 as the largest ID
// the result is "9".
QString suggestedJobNumber(const Db& db) {
    const QVariant max = db.scalar(QStringLiteral("select MAX(ID) from 员工资料表"));
    return max.isNull() ? QStringLiteral("1") : QString::number(max.toLongLong() + 2);
}

// Works on m in place: the trimmed name and job number stay in it even when the save is refused,
// and an insert puts the new ID into m.id, so saving the same m again updates that row.
SaveResult save(const Db& db, Member& m, const QString& defaultPassword) {
    m.name = m.name.trimmed();
    m.jobNumber = m.jobNumber.trimmed();
    if (m.name.isEmpty()) return SaveResult::EmptyName;
    if (m.jobNumber.trimmed().isEmpty()) return SaveResult::EmptyJobNumber;
    if (m.department.trimmed().isEmpty()) return SaveResult::EmptyDepartment;
    // A blank date is accepted. Otherwise it must be a real day in this form: 1990-02-28 passes,
    // 1990-02-30 does not.
    if (!m.birthDate.trimmed().isEmpty() && !QDate::fromString(m.birthDate.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
        return SaveResult::BadBirthDate;
    if (loginNameRefused(m.name)) return SaveResult::BadName;
    Db::Transaction t(db);
    // ID<>:id lets an edited row keep its own name without matching itself.
    if (db.exists(QStringLiteral("select 1 from 员工资料表 where 姓名=:n COLLATE NOCASE and ID<>:id"),
                  {{"n", m.name}, {"id", m.id}}))
        return SaveResult::DuplicateName;
    if (m.id == 0 && db.exists(QStringLiteral("select 1 from 员工资料表 where 工号=:j"), {{"j", m.jobNumber}}))
        return SaveResult::DuplicateJobNumber;
    const Params p = {{"n", m.name},         {"j", m.jobNumber},   {"d", m.department},
                      {"sx", m.sex},          {"pos", m.position},    {"addr", m.address},
                      {"tel", m.contact},  {"edu", m.education},   {"idn", m.idNumber},
                      {"bd", m.birthDate.trimmed()},               {"cl", DbValue::flag(m.canLogin)},
                      {"cr", DbValue::money(m.commissionRate)}};
    if (m.id == 0) {
        Params q = p;
        q.insert(QStringLiteral("pw"), Md5Hex(defaultPassword));
        q.insert(QStringLiteral("rt"), Rights::newStaffRights());
        m.id = db.insert(QStringLiteral("insert into 员工资料表(姓名,工号,部门,性别,职位,住址,联系方式,学历,证件号码,出生日期,"
                                        "可登录,提成率,密码,权限) values(:n,:j,:d,:sx,:pos,:addr,:tel,"
                                        ":edu,:idn,:bd,:cl,:cr,:pw,:rt)"),
                         q);
    } else {
        // 密码 and 权限 are not in this update, so editing a member's details leaves the stored
        // password and rights as they were.
        Params q = p;
        q.insert(QStringLiteral("id"), m.id);
        db.exec(QStringLiteral("update 员工资料表 set 姓名=:n,工号=:j,部门=:d,性别=:sx,职位=:pos,住址=:addr,"
                               "联系方式=:tel,学历=:edu,证件号码=:idn,出生日期=:bd,可登录=:cl,"
                               "提成率=:cr where ID=:id"),
                q);
    }
    t.commit();
    return SaveResult::Ok;
}

DeleteResult remove(const Db& db, qint64 id, const QString& operatorName) {
    // Refused before the transaction opens, so no log row is written either.
    if (id == 1) return DeleteResult::Reserved;
    Db::Transaction t(db);
    // Read before the delete, because the log text needs the name and the row is gone afterwards.
    const QString name = db.scalar(QStringLiteral("select 姓名 from 员工资料表 where ID=:id"), {{"id", id}}).toString();
    AddLog(db, operatorName, QStringLiteral("删除员工资料，姓名：") + name);
    db.exec(QStringLiteral("delete from 员工资料表 where ID=:id"), {{"id", id}});
    t.commit();
    return DeleteResult::Ok;
}

void resetPassword(const Db& db, qint64 id, const QString& defaultPassword, const QString& operatorName) {
    Db::Transaction t(db);
    const QString job = db.scalar(QStringLiteral("select 工号 from 员工资料表 where ID=:id"), {{"id", id}}).toString();
    db.exec(QStringLiteral("update 员工资料表 set 密码=:p where ID=:id"), {{"p", Md5Hex(defaultPassword)}, {"id", id}});
    AddLog(db, operatorName, QStringLiteral("重置员工密码，工号：") + job);
    t.commit();
}

void setRights(const Db& db, const QString& name, const QString& rights, const QString& operatorName) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("update 员工资料表 set 权限=:r where 姓名=:n"), {{"r", rights}, {"n", name}});
    AddLog(db, operatorName, QStringLiteral("修改用户权限"));
    t.commit();
}

QString rights(const Db& db, const QString& name) {
    return db.scalar(QStringLiteral("select 权限 from 员工资料表 where 姓名=:n"), {{"n", name}}).toString();
}

// The user is the operator here, so the same name selects the row and signs the log entry.
void changePassword(const Db& db, const QString& name, const QString& newPassword) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("update 员工资料表 set 密码=:p where 姓名=:n"), {{"p", Md5Hex(newPassword)}, {"n", name}});
    AddLog(db, name, QStringLiteral("修改密码"));
    t.commit();
}

QStringList names(const Db& db) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select 姓名 from 员工资料表 order by ID"))) out << v.toString();
    return out;
}

}  // namespace Staff
