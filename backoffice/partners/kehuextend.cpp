/*
 * Bulk changes to the partner register and its ledgers. Every database command opens a
 * transaction, writes its log row inside it, runs its statements and commits last, so an exception
 * on the way skips the commit. Settings are overwritten in place, balances and points are brought
 * to zero by adding opposite ledger rows, and the repairs find old documents by name. Two private
 * helpers hold the shared SQL; they put table and column names into the text, because bound
 * parameters can stand only for values.
 */
#include "backoffice/partners/kehuextend.h"

#include "common/db.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "common/pinyin.h"
#include "platform/clock.h"

namespace KehuExtend {

namespace {

// The by-code update of one register column for every listed row, with its log row.
void setColumn(const Db& db, const QList<Partner>& list, const QString& column, const QVariant& value,
               const QString& logText, const QString& user) {
    Db::Transaction tr(db);
    // Written before the loop and whatever the length of the list, so an empty list still commits
    // a log row.
    LogRow(db, user, logText);
    const QString sql = QStringLiteral("UPDATE 客户表 SET %1 = :v WHERE 客户编号 = :c").arg(column);
    for (const Partner& p : list) db.exec(sql, {{QStringLiteral("v"), value}, {QStringLiteral("c"), p.code}});
    tr.commit();
}

// Rows of `table` that carry the name get the code, unless their code is another register
// partner's: a namesake's rows stay with the namesake.
int giveCode(const Db& db, const QString& table, const QString& codeColumn, const QString& nameColumn,
             const Partner& p) {
    // COALESCE turns a NULL code into empty text; without it NULL <> :c would not be true and rows
    // lacking a code would be passed over. For partner 1001, take four rows with its name and the
    // codes NULL, 1001, 1002 and 9999, where 1002 is in the register and 9999 is not: the first
    // and last become 1001, the other two stay, and the result is 2.
    return db.update(QStringLiteral("UPDATE %1 SET %2 = :c WHERE %3 = :n AND COALESCE(%2, '') <> :c "
                                    "AND NOT EXISTS (SELECT 1 FROM 客户表 k WHERE k.客户编号 = %1.%2 "
                                    "AND k.客户编号 <> :c)")
                         .arg(table, codeColumn, nameColumn),
                     {{QStringLiteral("c"), p.code}, {QStringLiteral("n"), p.name}});
}

}  // namespace

void setDiscount(const Db& db, const QList<Partner>& list, double discount, const QString& user) {
    setColumn(db, list, QStringLiteral("会员折扣"), DbValue::money(discount),
              QStringLiteral("列表客户会员折扣改为默认会员折扣"), user);
}

void setPriceType(const Db& db, const QList<Partner>& list, const QString& priceName, const QString& logText,
                  const QString& user) {
    setColumn(db, list, QStringLiteral("价格类型"), priceName, logText, user);
}

void makeMnemonics(const Db& db, const QList<Partner>& list, const QString& user,
                   const std::function<void(int, int)>& progress) {
    Db::Transaction tr(db);
    LogRow(db, user, QStringLiteral("列表中客户生成助记码"));
    for (int i = 0; i < list.size(); ++i) {
        db.exec(QStringLiteral("UPDATE 客户表 SET 助记码 = :m WHERE 客户编号 = :c"),
                {{QStringLiteral("m"), get_pymX(list[i].name).toLower()}, {QStringLiteral("c"), list[i].code}});
        // Called inside the transaction, so for three partners (3, 3) is reported before the
        // commit has run. An empty function tests false and is skipped.
        if (progress) progress(i + 1, list.size());
    }
    tr.commit();
}

int zeroBalances(const Db& db, const QList<Partner>& list, const Who& who) {
    Db::Transaction tr(db);
    LogRow(db, who.user, QStringLiteral("列表客户余额全部清零"));
    int written = 0;
    for (const Partner& p : list) {
        // The balance is read per partner inside the transaction, right before its opposite is
        // written.
        const double balance = DbValue::money(PartnerBalance::customer(db, p.code));
        if (balance == 0) continue;
        // The amount is the balance with its sign turned: 120.5 is cancelled by a row of -120.5,
        // and -30 by a row of 30. Earlier ledger rows stay untouched, so the history remains
        // readable.
        db.exec(QStringLiteral("INSERT INTO 客户余额明细账(单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,仓库,"
                               "备注,销售单号,上传) VALUES('',:p,:d,'其他',:u,:k,:c,:w,'列表清零','',0)"),
                {{QStringLiteral("p"), DbValue::money(-balance)},
                 {QStringLiteral("d"), Clock::todayText()},
                 {QStringLiteral("u"), who.user},
                 {QStringLiteral("k"), p.code},
                 {QStringLiteral("c"), p.name},
                 {QStringLiteral("w"), who.warehouse}});
        ++written;
    }
    tr.commit();
    return written;
}

// Works like zeroBalances but starts from the raw points, so 250 points are met by a row of -250.
// Partners already at 0 get no row and do not count in the result.
int zeroPoints(const Db& db, const QList<Partner>& list, const Who& who) {
    Db::Transaction tr(db);
    LogRow(db, who.user, QStringLiteral("列表客户积分清零"));
    int written = 0;
    for (const Partner& p : list) {
        const double points = DbValue::money(PartnerPoints::raw(db, p.code));
        if (points == 0) continue;
        db.exec(QStringLiteral("INSERT INTO 积分明细账(单号,仓库,操作积分,操作日期,操作员,客户编号,客户名称,备注,手动,上传) "
                               "VALUES('',:w,:p,:d,:u,:k,:c,'列表清零',0,0)"),
                {{QStringLiteral("w"), who.warehouse},
                 {QStringLiteral("p"), DbValue::money(-points)},
                 {QStringLiteral("d"), Clock::todayText()},
                 {QStringLiteral("u"), who.user},
                 {QStringLiteral("k"), p.code},
                 {QStringLiteral("c"), p.name}});
        ++written;
    }
    tr.commit();
    return written;
}

void clearOpeningBalances(const Db& db, const QString& user) {
    Db::Transaction tr(db);
    LogRow(db, user, QStringLiteral("全部客户期初余额清零?"));
    // There is no WHERE, so the rows the user has listed or selected play no part.
    db.exec(QStringLiteral("UPDATE 客户表 SET 期初余额 = 0"));
    tr.commit();
}

void clearOpeningPoints(const Db& db, const QString& user) {
    Db::Transaction tr(db);
    LogRow(db, user, QStringLiteral("全部客户期初积分清零"));
    db.exec(QStringLiteral("UPDATE 客户表 SET 期初积分 = 0"));
    tr.commit();
}

// All four tables are repaired in one transaction, so sales, money and points cannot end up under
// different codes for the same partner. The name column differs from table to table, which is why
// each call passes it. The result is the sum over the four.
int repairCustomerCodes(const Db& db, const Partner& p, const QString& user) {
    Db::Transaction tr(db);
    LogRow(db, user, QStringLiteral("同步客户名称和编号的销售记录?"));
    int n = giveCode(db, QStringLiteral("销售记录表"), QStringLiteral("客户编号"), QStringLiteral("客户名称"), p);
    n += giveCode(db, QStringLiteral("销售记录明细表"), QStringLiteral("客户编号"), QStringLiteral("客户名"), p);
    n += giveCode(db, QStringLiteral("客户余额明细账"), QStringLiteral("单位编号"), QStringLiteral("单位名称"), p);
    n += giveCode(db, QStringLiteral("积分明细账"), QStringLiteral("客户编号"), QStringLiteral("客户名称"), p);
    tr.commit();
    return n;
}

// The purchase tables keep the code and name in 商号 and 商名. The namesake test in giveCode still
// looks in 客户表, which holds the suppliers as well.
int repairSupplierCodes(const Db& db, const Partner& p, const QString& user) {
    Db::Transaction tr(db);
    LogRow(db, user, QStringLiteral("同步供应商名称和编号的进货记录"));
    int n = giveCode(db, QStringLiteral("采购明细表"), QStringLiteral("商号"), QStringLiteral("商名"), p);
    n += giveCode(db, QStringLiteral("采购明细记录表"), QStringLiteral("商号"), QStringLiteral("商名"), p);
    n += giveCode(db, QStringLiteral("供应商余额明细账"), QStringLiteral("单位编号"), QStringLiteral("单位名称"), p);
    tr.commit();
    return n;
}

// Dropping the blanks before joining avoids doubled or trailing separators: " a ", "" and "b"
// joined by ";" give "a;b". If nothing is filled the result is empty.
QString joinFilled(const QStringList& values, const QString& sep) {
    QStringList kept;
    for (const QString& v : values)
        if (!v.trimmed().isEmpty()) kept << v.trimmed();
    return kept.join(sep);
}

}  // namespace KehuExtend
