/*
 * Maintains partners, both customers and suppliers, in 客户表 along with their passwords and
 * after-sale records. add and save first check the typed texts, then write inside one transaction
 * with a log row, and announce the change after the commit. Other tables hold copies of a
 * partner's code and name; the list in copies() drives both the rewriting of those copies in save
 * and the in-use test in remove. The code ties these tables together, so save needs the code as it
 * was loaded as well as the new one. The functions at the end run the queries that fill the edit
 * window.
 */
#include "backoffice/partners/partnerservice.h"

#include <QVariant>

#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/oplog.h"
#include "common/search/partnersearch.h"
#include "common/notifier.h"
#include "platform/numberinput.h"

namespace Partners {
namespace {
// save compares the trimmed kind with this text to decide whether the purchasing tables are
// rewritten too.
const QString kSupplier = QStringLiteral("供应商");

// Has to be asked before figure, which turns unreadable text into 0 and would store that without a
// word.
bool isNumber(const QString& text) { return NumberInput::read(text).has_value(); }
// A typed figure that passed isNumber, as stored.
double figure(const QString& text) { return DbValue::money(NumberInput::read(text).value_or(0)); }

// The columns both windows write, with their values.
Params columnValues(const Partner& p) {
    // 客户生日 is left out on purpose: save adds it only when one was typed. The bank text goes to
    // 其它资料, the same field add fills through NewPartner::other.
    return {{"客户编号", p.code.trimmed()},     {"客户名称", p.name.trimmed()}, {"客户类型", p.kind},
            {"客户区域", p.region},             {"客户地址", p.address},        {"联系人", p.contact},
            {"联系方式", p.phone},              {"客户邮箱", p.email},          {"客户传真", p.fax},
            {"客户备注", p.remark},             {"会员折扣", figure(p.discount)},
            {"其它资料", p.bank},               {"兴趣爱好", p.hobbies},        {"消费品牌", p.brand},
            {"QQ号码", p.qq},                   {"MSN号码", p.msn},             {"客户简介", p.profile},
            {"价格类型", p.priceType},          {"助记码", p.pinyin},
            {"期初余额", figure(p.openingBalance)},
            {"期初积分", figure(p.openingPoints)},
            {"业务员", p.salesman}};
}

// Reports the first figure that fails, in this order. save has no separate blank test for the two
// opening figures, so there this is their only check.
Check numbers(const Partner& p) {
    if (!isNumber(p.discount)) return Check::DiscountNotNumber;
    if (!isNumber(p.openingBalance)) return Check::OpeningBalanceNotNumber;
    if (!isNumber(p.openingPoints)) return Check::OpeningPointsNotNumber;
    return Check::Ok;
}
}  // namespace

// Neither add nor save asks this, so they let two partners have the same name. That is why copies
// are followed by code.
bool nameExists(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户名称 = :name"), {{"name", name}});
}

// Compares the code as given. add and save trim it first, since they also store it trimmed.
bool codeExists(const Db& db, const QString& code) {
    return db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户编号 = :code"), {{"code", code}});
}

Check add(const Db& db, const Partner& p, const Actor& who) {
    // Blank fields are sorted out before numbers runs, so an empty discount is reported as
    // NoDiscount and only a filled but unreadable one as DiscountNotNumber.
    if (p.code.trimmed().isEmpty()) return Check::NoCode;
    if (p.name.trimmed().isEmpty()) return Check::NoName;
    if (p.discount.trimmed().isEmpty()) return Check::NoDiscount;
    if (p.priceType.trimmed().isEmpty()) return Check::NoPriceType;
    if (p.kind.trimmed().isEmpty()) return Check::NoKind;
    if (p.openingBalance.trimmed().isEmpty()) return Check::NoOpeningBalance;
    if (p.openingPoints.trimmed().isEmpty()) return Check::NoOpeningPoints;
    if (const Check c = numbers(p); c != Check::Ok) return c;
    Db::Transaction t(db);
    if (codeExists(db, p.code.trimmed())) return Check::CodeTaken;
    PartnerInsert::NewPartner n;
    n.code = p.code.trimmed();
    n.name = p.name.trimmed();
    n.kind = p.kind;
    n.region = p.region;
    n.address = p.address;
    n.contact = p.contact;
    n.phone = p.phone;
    n.email = p.email;
    n.fax = p.fax;
    n.remark = p.remark;
    n.discount = figure(p.discount);
    n.other = p.bank;
    n.hobbies = p.hobbies;
    n.brand = p.brand;
    n.qq = p.qq;
    n.msn = p.msn;
    n.profile = p.profile;
    n.priceType = p.priceType;
    n.mnemonic = p.pinyin;
    n.openingBalance = figure(p.openingBalance);
    n.openingPoints = figure(p.openingPoints);
    n.salesman = p.salesman;
    // An empty birthday is passed as a null of string type, not as empty text.
    n.birthday = p.birthday.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p.birthday);
    n.enteredBy = who.user;
    PartnerInsert::insert(db, n);
    AddLog(db, who.user, QStringLiteral("新增客户资料，客户名称：") + p.name.trimmed());
    t.commit();
    // Comes after the commit, so that whoever reads the partners again on this signal finds the
    // new row.
    Notifier::announce(Notifier::Partners);
    return Check::Ok;
}

// Each entry gives a table, its code column, its name column and whether save touches it for
// suppliers only. A further table that keeps partner codes must be listed here; otherwise a
// changed code leaves its rows behind and remove does not see that the partner is in use.
const QList<CopyOf>& copies() {
    static const QList<CopyOf> c = {
        {"销售记录表", "客户编号", "客户名称", false},      {"销售记录明细表", "客户编号", "客户名", false},
        {"客户余额明细账", "单位编号", "单位名称", false}, {"积分明细账", "客户编号", "客户名称", false},
        {"积分兑换明细表", "客户编号", "会员名称", false}, {"售后记录表", "客户编号", "客户名称", false},
        {"供应商余额明细账", "单位编号", "单位名称", true}, {"采购明细表", "商号", "商名", true},
        {"采购明细记录表", "商号", "商名", true},
    };
    return c;
}

// loadedCode is the code the row had when it was opened, and it is the key of each update below.
// p.code may differ from it, which renames the partner's code.
Check save(const Db& db, const QString& loadedCode, const Partner& p, const Actor& who) {
    if (p.code.trimmed().isEmpty()) return Check::NoCode;
    if (p.name.trimmed().isEmpty()) return Check::NoName;
    if (p.discount.trimmed().isEmpty()) return Check::NoDiscount;
    if (const Check c = numbers(p); c != Check::Ok) return c;
    const QString code = p.code.trimmed();
    const QString name = p.name.trimmed();
    Db::Transaction t(db);
    // An unchanged code is found in the register as the partner's own row, so the test is made
    // only when the code changes.
    if (code != loadedCode && codeExists(db, code)) return Check::CodeTaken;

    Params v = columnValues(p);
    // A blank birthday adds no column to the UPDATE, so the stored one stays as it is.
    if (!p.birthday.trimmed().isEmpty()) v.insert(QStringLiteral("客户生日"), p.birthday.trimmed());
    QStringList sets;
    Params bound{{"old", loadedCode}};
    int i = 0;
    // Values are bound under numbered names because the column names are not used as placeholders.
    // The 22 columns of columnValues become :v0 to :v21, and a typed birthday makes it 23 with
    // :v22 as the last. :old stays apart from them, so the new code can be set while the old one
    // selects the row.
    for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
        sets << QStringLiteral("%1 = :v%2").arg(it.key()).arg(i);
        bound.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    db.exec(QStringLiteral("UPDATE 客户表 SET %1 WHERE 客户编号 = :old").arg(sets.join(QStringLiteral(", "))), bound);

    // Every copy follows by the old code, never by name: a same-named partner keeps its rows.
    const bool supplier = p.kind.trimmed() == kSupplier;
    const Params names{{"new", code}, {"name", name}, {"old", loadedCode}};
    for (const CopyOf& c : copies()) {
        // For kind 客户 the six general tables are rewritten; for 供应商 the three purchasing tables
        // follow as well, nine in all.
        if (c.suppliersOnly && !supplier) continue;
        const QString table = QString::fromUtf8(c.table);
        // Sales headers also copy address, phone and contact, so this table gets its own statement
        // and skips the general one below. Past sales thus take on the partner's present details.
        if (table == QStringLiteral("销售记录表")) {
            db.exec(QStringLiteral("UPDATE 销售记录表 SET 客户编号 = :new, 客户名称 = :name, 客户地址 = :address, "
                                   "联系方式 = :phone, 客户联系人 = :contact WHERE 客户编号 = :old"),
                    {{"new", code}, {"name", name}, {"old", loadedCode}, {"address", p.address}, {"phone", p.phone},
                     {"contact", p.contact}});
            continue;
        }
        // Table and column names cannot be bound, so they are put into the text, and they come
        // only from the fixed list in copies(). With an unchanged code, :new equals :old and just
        // the name changes.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :new, %3 = :name WHERE %2 = :old")
                    .arg(table, QString::fromUtf8(c.code), QString::fromUtf8(c.name)),
                names);
    }
    AddLog(db, who.user, QStringLiteral("修改客户资料，客户名称：") + p.name);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return Check::Ok;
}

Removal remove(const Db& db, const QString& code, const QString& name, const Actor& who) {
    Db::Transaction t(db);
    if (!codeExists(db, code)) return Removal::NotFound;
    // Here suppliersOnly is ignored: all nine tables are searched whatever the partner's kind, and
    // a single row, say one entry in 积分明细账, is enough to refuse the removal.
    for (const CopyOf& c : copies())
        if (db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :code").arg(QString::fromUtf8(c.table), QString::fromUtf8(c.code)),
                      {{"code", code}}))
            return Removal::InUse;
    // Deletes by code, so rows that share the code go together; rowsWithCode tells how many there
    // are. The name passed in serves the log alone.
    db.exec(QStringLiteral("DELETE FROM 客户表 WHERE 客户编号 = :code"), {{"code", code}});
    AddLog(db, who.user, QStringLiteral("删除客户资料，客户名称：") + name);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return Removal::Removed;
}

// The comparison is exact, letter case included, so the stored digest must have the form Md5Hex
// gives, as setPassword and resetPassword write it.
bool passwordMatches(const QString& storedDigest, const QString& typed) { return Md5Hex(typed) == storedDigest; }

void setPassword(const Db& db, const QString& code, const QString& name, const QString& password, const Actor& who) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 客户表 SET 客户密码 = :pw WHERE 客户编号 = :code"),
            {{"pw", Md5Hex(password)}, {"code", code}});
    AddLog(db, who.user, QStringLiteral("修改客户密码，客户名称：") + name);
    t.commit();
}

void resetPassword(const Db& db, const QString& code, const QString& name, const Actor& who) {
    Db::Transaction t(db);
    // The default is read from the settings at this moment and hashed like a typed password, so
    // passwordMatches works on it unchanged. Changing the setting later does not alter passwords
    // already reset.
    db.exec(QStringLiteral("UPDATE 客户表 SET 客户密码 = :pw WHERE 客户编号 = :code"),
            {{"pw", Md5Hex(DbIni::value(DbIni::kDefaultPassword))}, {"code", code}});
    AddLog(db, who.user, QStringLiteral("重置客户密码，客户名称：") + name);
    t.commit();
}

AfterSaleCheck addAfterSale(const Db& db, const AfterSale& a, const QString& code, const QString& name,
                            const Actor& who) {
    // A blank field counts as 0 days, the same value cancelReminder and cancelReminders write.
    const QString days = a.remindDays.trimmed().isEmpty() ? QStringLiteral("0") : a.remindDays.trimmed();
    if (a.content.isEmpty()) return AfterSaleCheck::NoContent;
    bool ok = false;
    const int remind = days.toInt(&ok);
    // Whole days from 0 up are accepted: "3" passes, while "2.5", "-1" and a number too large for
    // int are all refused as DaysNotNumber.
    if (!ok || remind < 0) return AfterSaleCheck::DaysNotNumber;
    Db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 售后记录表(服务日期,服务内容,服务结果,单号,业务员,操作员,提前提醒,客户名称,客户编号) "
                           "VALUES(:date,:content,:result,:number,:salesman,:user,:days,:name,:code)"),
            {{"date", a.date},
             {"content", a.content},
             {"result", a.result},
             {"number", a.number},
             {"salesman", a.salesman},
             {"user", who.user},
             {"days", remind},
             {"name", name},
             {"code", code}});
    t.commit();
    return AfterSaleCheck::Ok;
}

// The id alone selects the record; the name is only for the log text.
void removeAfterSale(const Db& db, qint64 id, const QString& name, const Actor& who) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 售后记录表 WHERE 编号 = :id"), {{"id", id}});
    AddLog(db, who.user, QStringLiteral("删除售后记录，客户名称：") + name);
    t.commit();
}

// Clears the reminder on all of the partner's records but keeps the records themselves;
// cancelReminder does so for a single one.
void cancelReminders(const Db& db, const QString& code) {
    db.exec(QStringLiteral("UPDATE 售后记录表 SET 提前提醒 = 0 WHERE 客户编号 = :code"), {{"code", code}});
}

void cancelReminder(const Db& db, qint64 id) {
    db.exec(QStringLiteral("UPDATE 售后记录表 SET 提前提醒 = 0 WHERE 编号 = :id"), {{"id", id}});
}

// ---- What the edit window reads ----

int rowsWithCode(const Db& db, const QString& code) {
    // More than 1 means the code is shared, and then save and remove, which select by code, affect
    // each of those rows.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 客户表 WHERE 客户编号 = :code"), {{"code", code}}).toInt();
}

// Adds up the quantities per product, so sales of 3 and 4 rank as 7, and keeps the ten largest
// sums. 商品编号 is in the grouping though not in the result, so different products with equal name
// and specification stay separate lines.
QSqlQuery favourites(const Db& db, const QString& code) {
    return db.exec(QStringLiteral("SELECT 品名, 规格, SUM(数量) AS 数量 FROM 销售记录明细表 WHERE 客户编号 = :code "
                                  "GROUP BY 商品编号, 品名, 规格 ORDER BY SUM(数量) DESC LIMIT 10"),
                   {{"code", code}});
}

// The highest 编号 comes first, so the limit keeps the 30 lines entered last.
QSqlQuery recentLines(const Db& db, const QString& code) {
    return db.exec(QStringLiteral("SELECT 短日期, 商品编号, 品名, 规格, 单位, 数量, 实价, 品牌 FROM 销售记录明细表 "
                                  "WHERE 客户编号 = :code ORDER BY 编号 DESC LIMIT 30"),
                   {{"code", code}});
}

// 编号 is selected because removeAfterSale and cancelReminder need it as their id.
QSqlQuery afterSales(const Db& db, const QString& code) {
    return db.exec(QStringLiteral("SELECT 编号, 服务日期, 服务内容, 服务结果, 单号, 业务员, 操作员, 提前提醒, 客户名称, 客户编号, 时间 "
                                  "FROM 售后记录表 WHERE 客户编号 = :code ORDER BY 编号"),
                   {{"code", code}});
}

}  // namespace Partners
