/*
 * Works on the customer register 客户表 and on the money and points ledgers for members. issue checks
 * a card's texts and inserts its register row, lookup reads such a row back with balance and
 * points, and topUp and adjust append ledger rows under the code and name the caller passes in. No
 * function here updates a stored total: a change of balance or points is a new ledger row. issue,
 * topUp and adjust each commit their log row together with the data.
 */
#include "backoffice/partners/memberservice.h"

#include "common/db.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "platform/numberinput.h"

namespace Members {

QList<Row> list(const Db& db, const QString& text) {
    PartnerSearch::Query q;
    q.kind = PartnerSearch::Kind::Customers;
    q.select = QStringLiteral("ID, 客户编号, 客户名称, 联系人, 联系方式, 期初积分, 期初余额, 客户备注, 其它资料, 会员折扣, 时间");
    q.text = text.trimmed();
    // Only these six of the eleven selected columns are searched, so a typed discount or opening
    // balance is not matched against its own column.
    q.in = {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
            QStringLiteral("联系方式"), QStringLiteral("客户备注"), QStringLiteral("其它资料")};
    return PartnerSearch::rows(db, q);
}

// Goes by row ID and not by code, so where two rows share a code only the chosen one is deleted.
void remove(const Db& db, qint64 id) {
    db.exec(QStringLiteral("DELETE FROM 客户表 WHERE ID = :id"), {{QStringLiteral("id"), id}});
}

bool codeExists(const Db& db, const QString& code) {
    return db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户编号 = :c"), {{QStringLiteral("c"), code}});
}
bool nameExists(const Db& db, const QString& name) {
    return db.exists(QStringLiteral("SELECT 1 FROM 客户表 WHERE 客户名称 = :n"), {{QStringLiteral("n"), name}});
}

std::optional<double> amount(const QString& text) { return NumberInput::read(text); }

CardResult issue(const Db& db, const Card& c, const QString& user) {
    // Blank texts are refused before any parsing, and the first empty field decides the result:
    // with name and discount both blank the answer is NoName.
    if (c.code.trimmed().isEmpty()) return CardResult::NoCode;
    if (c.name.trimmed().isEmpty()) return CardResult::NoName;
    if (c.discount.trimmed().isEmpty()) return CardResult::NoDiscount;
    if (c.opening.trimmed().isEmpty()) return CardResult::NoOpening;
    const auto discount = amount(c.discount);
    const auto opening = amount(c.opening);
    // One unreadable text is enough: discount "0.9" with opening "abc" ends here, before a
    // transaction is opened.
    if (!discount || !opening) return CardResult::BadNumber;
    Db::Transaction t(db);
    // A refusal writes nothing; a caller's transaction goes on unspoiled.
    const bool codeTaken = codeExists(db, c.code);
    // The name is asked only when the code is free, so a card that clashes on both reports
    // CodeExists. Partners::add makes no such name test.
    const bool nameTaken = !codeTaken && nameExists(db, c.name);
    if (codeTaken || nameTaken) {
        t.commit();
        return codeTaken ? CardResult::CodeExists : CardResult::NameExists;
    }
    PartnerInsert::NewPartner p;
    p.code = c.code;
    p.kind = QStringLiteral("会员");
    p.name = c.name;
    p.contact = c.contact;
    p.phone = c.phone;
    p.remark = c.remark;
    p.other = c.other;
    p.discount = *discount;
    p.openingPoints = 0.0;
    p.birthday = c.birthday;
    p.openingBalance = *opening;
    PartnerInsert::insert(db, p);
    // Logged before the commit, so that the card and its log entry are kept or lost together.
    LogRow(db, user, QStringLiteral("发行会员卡，客户编号：") + c.code + QStringLiteral(",客户名称：") + c.name);
    t.commit();
    return CardResult::Issued;
}

std::optional<Member> lookup(const Db& db, const QString& code, double pointsRate) {
    // Should several rows have the code, the lowest ID wins, so repeated lookups settle on the
    // same row.
    const QList<Row> rows =
        db.rows(QStringLiteral("SELECT 客户编号, 客户名称, 联系人, 联系方式, 会员折扣, 价格类型, 客户备注 FROM 客户表 "
                               "WHERE 客户编号 = :c ORDER BY ID LIMIT 1"),
                {{QStringLiteral("c"), code}});
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    Member m;
    m.code = r.value(QStringLiteral("客户编号")).toString();
    m.name = r.value(QStringLiteral("客户名称")).toString();
    m.contact = r.value(QStringLiteral("联系人")).toString();
    m.phone = r.value(QStringLiteral("联系方式")).toString();
    m.discount = r.value(QStringLiteral("会员折扣")).toString();
    m.priceType = r.value(QStringLiteral("价格类型")).toString();
    m.remark = r.value(QStringLiteral("客户备注")).toString();
    // Balance and points are not taken from the row above but asked by its code, and only once a
    // row was found.
    m.balance = PartnerBalance::customer(db, m.code);
    m.points = PartnerPoints::shown(db, m.code, pointsRate);
    return m;
}

void topUp(const Db& db, const TopUp& t) {
    Db::Transaction tr(db);
    // 单位名称 is the column topUpHistorySql filters by, so the name passed in must equal the
    // register's 客户名称 or the top-up will not show in that history.
    db.exec(QStringLiteral("INSERT INTO 客户余额明细账(付款金额, 付款日期, 付款方式, 操作员, 单位名称, 单位编号, 备注, 仓库, "
                           "单号, 销售单号) VALUES (:a, :d, :m, :u, :n, :c, :r, :w, '', '')"),
            {{QStringLiteral("a"), t.amount},
             {QStringLiteral("d"), t.date},
             {QStringLiteral("m"), t.account},
             {QStringLiteral("u"), t.user},
             {QStringLiteral("n"), t.name},
             {QStringLiteral("c"), t.code},
             {QStringLiteral("r"), QStringLiteral("会员充值")},
             {QStringLiteral("w"), t.warehouse}});
    LogRow(db, t.user, QStringLiteral("批量结帐，会员充值,客户名:") + t.name);
    tr.commit();
}

QVariantMap voucherValues(const TopUp& t, const QString& company, const QString& phone, const QString& contact,
                          double balanceBefore) {
    // balanceBefore has to be read before topUp runs, because the amount is added here: 100 and a
    // top-up of 50 give 100 and 150, while a balance read afterwards would give 150 and 200.
    return {{QStringLiteral("公司名称"), company},
            {QStringLiteral("公司电话"), phone},
            {QStringLiteral("客户编号"), t.code},
            {QStringLiteral("客户名称"), t.name},
            {QStringLiteral("联系人"), contact},
            {QStringLiteral("充值金额"), t.amount},
            {QStringLiteral("当前余额"), balanceBefore},
            {QStringLiteral("最新余额"), DbValue::money(balanceBefore + t.amount)},
            {QStringLiteral("操作员"), t.user},
            {QStringLiteral("日期"), t.date}};
}

void adjust(const Db& db, const Adjustment& a) {
    Db::Transaction tr(db);
    // The points go in raw, not as Member::points shows them: at a rate of 0.1, a shown 5 must
    // arrive here as 50.
    db.exec(QStringLiteral("INSERT INTO 积分明细账(操作积分, 操作日期, 操作员, 客户名称, 客户编号, 备注, 仓库) "
                           "VALUES (:p, :d, :u, :n, :c, :r, :w)"),
            {{QStringLiteral("p"), a.points},
             {QStringLiteral("d"), a.date},
             {QStringLiteral("u"), a.user},
             {QStringLiteral("n"), a.name},
             {QStringLiteral("c"), a.code},
             {QStringLiteral("r"), a.remark},
             {QStringLiteral("w"), a.warehouse}});
    LogRow(db, a.user, QStringLiteral("积分调整，客户编号:") + a.code + QStringLiteral("备注说明:") + a.remark);
    tr.commit();
}

QString topUpHistorySql() {
    // The first branch names the result columns and turns each opening balance into a line of its
    // own. 编号 is cast so that both branches give text, and both dates are cut to ten characters so
    // that they sort by day. UNION ALL keeps equal opening lines of same-named rows, which UNION
    // would merge.
    return QStringLiteral(
        "SELECT '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 备注, 客户名称, "
        "客户编号, 录入员 AS 操作员, '' AS 付款方式, '' AS 销售单号 FROM 客户表 WHERE 客户名称 = :name "
        "UNION ALL "
        "SELECT CAST(编号 AS TEXT), 单号, substr(付款日期, 1, 10), 付款金额, '付款', 单位名称, 单位编号, 操作员, 付款方式, "
        "销售单号 FROM 客户余额明细账 WHERE 单位名称 = :name AND 付款金额 IS NOT NULL "
        "ORDER BY 日期, 单号");
}

}  // namespace Members
