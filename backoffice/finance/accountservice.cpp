/*
 * Adds, renames, deletes and lists the accounts of 现金银行表, which other tables refer to by name.
 * Each change writes its log row in the same transaction, so neither is stored without the other.
 * add() and rename() return a refusal as a Result before anything is written.
 */
#include "backoffice/finance/accountservice.h"

#include "common/db.h"
#include "common/oplog.h"

namespace Account {

const QList<NameColumn>& nameColumns() {
    static const QList<NameColumn> c = {
        {"现金银行表", "帐号名称"},       {"客户余额明细账", "付款方式"}, {"供应商余额明细账", "付款方式"},
        {"销售记录明细表", "付款方式"},   {"销售记录表", "收款账户"},     {"采购明细记录表", "付款方式"},
        {"采购明细表", "付款账户"},       {"临时收支明细记录", "操作账户"}, {"临时收支表", "操作账户"},
    };
    return c;
}

namespace {
bool exists(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("SELECT 1 FROM 现金银行表 WHERE 帐号名称 = :n"), {{"n", name}});
}
}  // namespace

Result add(const Db& db, const QString& name, const QString& user) {
    if (name.trimmed().isEmpty()) return Result::Blank;
    Db::Transaction t(db);
    if (exists(db, name)) return Result::Exists;
    db.exec(QStringLiteral("INSERT INTO 现金银行表(帐号名称, 期初金额) VALUES(:n, 0)"), {{"n", name}});
    LogRow(db, user, QStringLiteral("增加帐号：") + name);
    t.commit();
    return Result::Done;
}

Result rename(const Db& db, const QString& oldName, const QString& newName, const QString& user) {
    if (newName.trimmed().isEmpty()) return Result::Blank;
    // Without this, the account would find its own name taken and be refused.
    if (newName == oldName) return Result::Done;
    Db::Transaction t(db);
    if (exists(db, newName)) return Result::Exists;
    // Table and column names cannot be bound as parameters, so they are put into the SQL text from
    // the fixed list above; only the account names are bound. 现金银行表 is in that list, so the
    // register row itself is renamed here too.
    for (const NameColumn& c : nameColumns())
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :new WHERE %2 = :old")
                    .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column)),
                {{"new", newName}, {"old", oldName}});
    LogRow(db, user, QStringLiteral("修改帐号名称：") + oldName + QStringLiteral(" 改为 ") + newName);
    t.commit();
    return Result::Done;
}

void remove(const Db& db, const QString& name, const QString& user) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 现金银行表 WHERE 帐号名称 = :n"), {{"n", name}});
    LogRow(db, user, QStringLiteral("删除帐号：") + name);
    t.commit();
}

QStringList names(const Db& db) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("SELECT 帐号名称 FROM 现金银行表 ORDER BY 编号"))) out << v.toString();
    return out;
}

}  // namespace Account
