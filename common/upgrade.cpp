/*
 * Brings a shop's database up to the layout the program expects and gathers warnings for the user.
 * run carries over an older layout's data, completes the schema, works through the list from
 * steps, and finally has the kept stock compared with the lines. No record of finished steps is
 * kept here: a step is skipped when its probe query succeeds, and one without a probe runs on each
 * call, so it must be harmless to repeat.
 */
#include "common/upgrade.h"

#include "common/db.h"
#include "common/schema.h"
#include "common/stock.h"

namespace Upgrade {
namespace {
// A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
}  // namespace

// Table and column are quoted, but type goes into the statement as it stands, so it may carry a
// default or constraint as well.
void AddZiduan(const Db& db, const QString& table, const QString& column, const QString& type) {
    db.updatesql(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(table), quoted(column), type));
}

// Only the key is looked up, so a value already set under it stays as it is.
void AddSysSet(const Db& db, const QString& key, const QString& value) {
    if (db.exists(QStringLiteral("SELECT 1 FROM 缺省值设定表 WHERE 类别=:str1"), {{"str1", key}})) return;
    db.exec(QStringLiteral("INSERT INTO 缺省值设定表(类别,默认值) VALUES(:str1,:str2)"),
            {{"str1", key}, {"str2", value}});
}

// The order matters: the new column must exist before the copy, and the old one may go only after
// it, or its values are lost.
void changeziduanname(const Db& db, const QString& table, const QString& oldColumn, const QString& newColumn,
                      const QString& type) {
    AddZiduan(db, table, newColumn, type);
    db.updatesql(QStringLiteral("UPDATE %1 SET %2=%3").arg(quoted(table), quoted(newColumn), quoted(oldColumn)));
    db.updatesql(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoted(table), quoted(oldColumn)));
}

// Built once, on the first call, and run in list order. The fills have to follow the two discount
// columns: a column just added is null in existing rows, and the fills turn that into 0. Their IS
// NULL conditions make later runs pass over rows already filled.
const QList<Step>& steps() {
    static const QList<Step> s = {
        {QStringLiteral("settings rows"), {}, {},
         [](const Db& db, Result&) { Schema::insertMissingSettings(db); }},
        // A saved document always has a discount amount; 0 where an older save left none.
        {QStringLiteral("sales discount amount"), QStringLiteral("SELECT 优惠金额 FROM 销售记录表 LIMIT 1"),
         {QStringLiteral("ALTER TABLE 销售记录表 ADD COLUMN 优惠金额 REAL")}, {}},
        {QStringLiteral("purchase discount amount"), QStringLiteral("SELECT 优惠金额 FROM 采购明细表 LIMIT 1"),
         {QStringLiteral("ALTER TABLE 采购明细表 ADD COLUMN 优惠金额 REAL")}, {}},
        {QStringLiteral("fills"), {},
         {QStringLiteral("UPDATE 销售记录表 SET 优惠金额=0 WHERE 优惠金额 IS NULL"),
          QStringLiteral("UPDATE 采购明细表 SET 优惠金额=0 WHERE 优惠金额 IS NULL"),
          // Line dates of stock-takes and assemblies from their time stamps.
          QStringLiteral("UPDATE 盘点明细记录表 SET 日期=substr(时间,1,10) WHERE 日期 IS NULL AND 时间 IS NOT NULL"),
          QStringLiteral("UPDATE 拆装记录明细表 SET 日期=substr(时间,1,10) WHERE 日期 IS NULL AND 时间 IS NOT NULL")},
         {}},
        {QStringLiteral("sales dated before 1900"), {}, {},
         [](const Db& db, Result& r) {
             // Changes nothing and names one document, the one with the lowest 编号, so with several
             // such dates the next appears only after this one is gone. As text, '1899-12-30'
             // sorts before '1900-01-01'.
             const QVariant no = db.scalar(QStringLiteral(
                 "SELECT 单号 FROM 销售记录表 WHERE 日期 IS NOT NULL AND 日期<>'' AND 日期<'1900-01-01' "
                 "ORDER BY 编号 LIMIT 1"));
             if (no.isValid())
                 r.warnings << QStringLiteral("注意，销售记录表有日期是小于1900年的日期记录，会导致数据出错。单号是：") +
                                   no.toString() + QStringLiteral("，建议删除这个销售单重新录入。");
         }},
    };
    return s;
}

// Nothing is caught here: an exception from a statement or an action leaves the remaining steps
// undone and goes to the caller.
Result runSteps(const Db& db, const QList<Step>& list) {
    Result result;
    for (const Step& step : list) {
        if (!step.probe.isEmpty() && db.checkopensql(step.probe)) continue;
        for (const QString& sql : step.statements) db.updatesql(sql);
        if (step.action) step.action(db, result);
    }
    return result;
}

Result run(const Db& db) { return run(db, OldLayoutContext{}); }

Result run(const Db& db, const OldLayoutContext& context) {
    // An older layout's data is carried over while its columns are still as they were.
    Result r = runOldLayout(db, context);
    Schema::ensure(db);
    // Comes after Schema::ensure, as the steps query and update tables that must exist by then.
    // Only the warnings are taken over from their result.
    r.warnings += runSteps(db, steps()).warnings;

    // The steps may have changed lines under the kept stock: compare it with the lines.
    Stock::checkKept(db, QStringLiteral("系统"));

    return r;
}

}  // namespace Upgrade
