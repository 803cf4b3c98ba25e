/*
 * Stores vouchers as one header row plus line rows that share its number. New vouchers go through
 * fillReserved, which claims the reserved header, and then insertLines; resave instead overwrites
 * the header and replaces the lines. The writing functions open a transaction and commit as their
 * last step, so an early return or an exception leaves nothing behind. The two check functions and
 * the statement builders touch no database: they return a result code or SQL with its parameters
 * for the caller to act on.
 */
#include "backoffice/finance/voucherservice.h"

#include "common/db.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/gbk.h"
#include "platform/numberformat.h"

namespace Voucher {
namespace {

// Opens no transaction of its own, so it must run inside the caller's. The rows go in by list
// order, which loadLines gets back by sorting on 编号. Each line repeats the header's date and 有效,
// because line queries and balances read these from the line itself.
void insertLines(const Db& db, const QString& number, const QString& date, const QList<Line>& lines, bool valid,
                 const QString& user) {
    for (const Line& l : lines)
        db.exec(QStringLiteral("INSERT INTO 临时收支明细记录(单号,费用名称,收入金额,支出金额,费用备注,有效,录入员,操作账户,短日期) "
                               "VALUES(:n,:item,:inc,:exp,:rem,:valid,:user,:acc,:date)"),
                {{"n", number}, {"item", l.item}, {"inc", DbValue::money(l.income)}, {"exp", DbValue::money(l.expense)},
                 {"rem", l.remark}, {"valid", DbValue::flag(valid)}, {"user", user}, {"acc", l.account}, {"date", date}});
}

// Adds the lines first and passes only the two finished totals through DbValue::money. Incomes of
// 100 and 50 with one expense of 12.5 give 150 and 12.5; an empty list gives zeros.
Totals sums(const QList<Line>& lines) {
    Totals t;
    for (const Line& l : lines) {
        t.income += l.income;
        t.expense += l.expense;
    }
    t.income = DbValue::money(t.income);
    t.expense = DbValue::money(t.expense);
    return t;
}

// Fills a reserved header row; false when no unfilled row of that number is left.
bool fillReserved(const Db& db, const QString& number, const Params& values, const QString& columns) {
    // The placeholders in columns must match the keys of values; the key "n" is taken by the
    // number. columns must also set 收入总额, as that is what ends the reservation.
    Params p = values;
    p.insert(QStringLiteral("n"), number);
    // The NULL test sits in the UPDATE itself, so checking and claiming are one statement. When
    // two saves use the same number, the later one matches no row, gets 0 and is reported as
    // NumberTaken instead of overwriting the first.
    return db.update(QStringLiteral("UPDATE 临时收支表 SET ") + columns +
                         QStringLiteral(" WHERE 单号 = :n AND 收入总额 IS NULL"),
                     p) > 0;
}

// Common path of transfer and correct. The voucher is effective at once, so its lines count in the
// balances without a confirm, and the acting user is stored both as 经手人 and as 录入员 of the lines.
SaveResult accountVoucher(const Db& db, const QString& number, const QString& date, const QString& category,
                          const QString& headerAccount, const QString& summary, const Totals& totals,
                          const QList<Line>& lines, const QString& user) {
    Db::Transaction t(db);
    if (!fillReserved(db, number,
                      {{"date", date}, {"cat", category}, {"acc", headerAccount}, {"sum", summary},
                       {"inc", DbValue::money(totals.income)}, {"exp", DbValue::money(totals.expense)},
                       {"valid", DbValue::flag(true)}, {"user", user}},
                      QStringLiteral("日期=:date, 收支类别=:cat, 操作账户=:acc, 附加说明='', 摘要=:sum, 收入总额=:inc, "
                                     "支出总额=:exp, 有效=:valid, 收支单位='', 使用人='', 经手人=:user")))
        return SaveResult::NumberTaken;
    insertLines(db, number, date, lines, true, user);
    t.commit();
    return SaveResult::Saved;
}

}  // namespace

// Ok gives an empty text. The switch has no default, so a compiler can warn when a new Check value
// lacks a message; the last return covers values outside the enum.
QString text(Check c) {
    switch (c) {
    case Check::Ok: return {};
    case Check::NoLines: return QStringLiteral("数据列表不能为空，请添加");
    case Check::NoCategory: return QStringLiteral("收支类别不能为空!");
    case Check::NoteTooLong: return QStringLiteral("附加说明的长度过长!");
    case Check::SummaryTooLong: return QStringLiteral("摘要的长度过长!");
    case Check::NegativeExpense: return QStringLiteral("支出金额不能为负数，填数字就是支出了");
    case Check::NoAccount: return QStringLiteral("操作账户不能为空!");
    }
    return {};
}

// The order decides which message the user sees when several things are wrong. Lengths are counted
// in GBK bytes, where a Chinese character takes two: 100 of them make 200 and pass, one more is
// refused.
Check checkHeader(const Header& h, const QList<Line>& lines) {
    if (lines.isEmpty()) return Check::NoLines;
    if (h.category.trimmed().isEmpty()) return Check::NoCategory;
    if (Gbk::byteLength(h.note) > 200) return Check::NoteTooLong;
    if (Gbk::byteLength(h.summary) > 200) return Check::SummaryTooLong;
    return Check::Ok;
}

// On a refusal *totals keeps its old content, so use it only after Ok. Within one line the
// negative expense is reported before the blank account. An empty list passes with zero totals,
// because checkHeader is the one that refuses it. totals may be null when only the verdict
// matters.
Check checkLines(const QList<Line>& lines, bool allowNegativeExpense, Totals* totals) {
    Totals t;
    for (const Line& l : lines) {
        t.income += l.income;
        t.expense += l.expense;
        if (!allowNegativeExpense && l.expense < 0) return Check::NegativeExpense;
        if (l.account.trimmed().isEmpty()) return Check::NoAccount;
    }
    if (totals) *totals = {DbValue::money(t.income), DbValue::money(t.expense)};
    return Check::Ok;
}

// Keeps at most four decimals and drops trailing zeros, so 150 is written as "150" and 12.5 as
// "12.5".
QString amountText(double v) { return NumberFormat::trimmed(v, 4); }

QString question(const Totals& t) {
    return QStringLiteral("收入总额为：") + amountText(t.income) + QStringLiteral("元，支出总额为：") +
           amountText(t.expense) + QStringLiteral("元，确定吗?");
}

// The answer holds only for the moment of the query. It serves to warn early; the save itself
// relies on the same condition inside fillReserved.
bool stillReserved(const Db& db, const QString& number) {
    return db.exists(QStringLiteral("SELECT 1 FROM 临时收支表 WHERE 单号 = :n AND 收入总额 IS NULL"), {{"n", number}});
}

// Two users meet here: h.user is the 使用人 typed into the voucher, while the parameter user is the
// operator recorded as 录入员 and in the log. The header's 操作账户 is left empty because each line names
// its own account.
SaveResult saveNew(const Db& db, const Header& h, const QList<Line>& lines, const QString& user) {
    const Totals t = sums(lines);
    Db::Transaction tx(db);
    if (!fillReserved(db, h.number,
                      {{"date", h.date}, {"cat", h.category}, {"note", h.note}, {"sum", h.summary}, {"inc", t.income},
                       {"exp", t.expense}, {"valid", DbValue::flag(h.valid)}, {"unit", h.counterparty},
                       {"user", h.user}, {"handler", h.handler}, {"wh", h.warehouse}},
                      QStringLiteral("日期=:date, 收支类别=:cat, 操作账户='', 附加说明=:note, 摘要=:sum, 收入总额=:inc, "
                                     "支出总额=:exp, 有效=:valid, 收支单位=:unit, 使用人=:user, 经手人=:handler, 仓库=:wh")))
        return SaveResult::NumberTaken;
    // Reached only once the header is claimed, so no lines are ever added under a number that
    // another save has filled.
    insertLines(db, h.number, h.date, lines, h.valid, user);
    LogRow(db, user, QStringLiteral("收支单，单号：") + h.number);
    tx.commit();
    return SaveResult::Saved;
}

// Finds the header by number alone, without the reservation test, since a stored voucher already
// has its 收入总额. h.warehouse is not written. Both totals are worked out again from the lines passed
// in.
void resave(const Db& db, const Header& h, const QList<Line>& lines, const QString& user) {
    const Totals t = sums(lines);
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 临时收支表 SET 日期=:date, 收支类别=:cat, 附加说明=:note, 摘要=:sum, 收入总额=:inc, "
                           "支出总额=:exp, 有效=:valid, 收支单位=:unit, 使用人=:user, 经手人=:handler WHERE 单号=:n"),
            {{"date", h.date}, {"cat", h.category}, {"note", h.note}, {"sum", h.summary}, {"inc", t.income},
             {"exp", t.expense}, {"valid", DbValue::flag(h.valid)}, {"unit", h.counterparty}, {"user", h.user},
             {"handler", h.handler}, {"n", h.number}});
    // Replacing the whole set spares matching old lines to edited ones. The delete has to come
    // before insertLines: the other way round it would remove the new lines too, and without it
    // the old amounts would count twice.
    db.exec(QStringLiteral("DELETE FROM 临时收支明细记录 WHERE 单号 = :n"), {{"n", h.number}});
    insertLines(db, h.number, h.date, lines, h.valid, user);
    LogRow(db, user, QStringLiteral("修改收支单，单号：") + h.number);
    tx.commit();
}

// Both deletes share one transaction, so no lines can stay behind without their header and go on
// counting in the balances.
void remove(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 临时收支明细记录 WHERE 单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("DELETE FROM 临时收支表 WHERE 单号 = :n"), {{"n", number}});
    LogRow(db, user, QStringLiteral("删除收支单，单号：") + number);
    tx.commit();
}

// The header is found by 编号 but the lines by 单号, the key they share with it, so id and number must
// come from the same list row. Confirming again leaves the same values.
void confirm(const Db& db, qint64 id, const QString& number) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 临时收支表 SET 有效 = :v WHERE 编号 = :id"), {{"v", DbValue::flag(true)}, {"id", id}});
    db.exec(QStringLiteral("UPDATE 临时收支明细记录 SET 有效 = :v WHERE 单号 = :n"), {{"v", DbValue::flag(true)}, {"n", number}});
    tx.commit();
}

// An unknown number gives a default Header, whose number is empty but whose valid is true; test
// number to tell whether something was found. Should several rows share the number, the lowest 编号
// wins.
Header load(const Db& db, const QString& number) {
    Header h;
    const QList<Row> r = db.rows(QStringLiteral("SELECT * FROM 临时收支表 WHERE 单号 = :n ORDER BY 编号 LIMIT 1"), {{"n", number}});
    if (r.isEmpty()) return h;
    const Row& x = r.first();
    h.number = number;
    // Keeps the ten characters of yyyy-MM-dd and cuts off a time part if the column delivers one.
    h.date = x.value(QStringLiteral("日期")).toString().left(10);
    h.category = x.value(QStringLiteral("收支类别")).toString();
    h.handler = x.value(QStringLiteral("经手人")).toString();
    h.counterparty = x.value(QStringLiteral("收支单位")).toString();
    h.user = x.value(QStringLiteral("使用人")).toString();
    h.warehouse = x.value(QStringLiteral("仓库")).toString();
    h.note = x.value(QStringLiteral("附加说明")).toString();
    h.summary = x.value(QStringLiteral("摘要")).toString();
    h.valid = DbValue::isSet(x.value(QStringLiteral("有效")));
    return h;
}

QStringList staffNames(const Db& db) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"))) out << v.toString();
    return out;
}

// The braces fill Line by member order, so a change to the struct must be repeated here. A number
// without lines gives an empty list.
QList<Line> loadLines(const Db& db, const QString& number) {
    QList<Line> out;
    for (const Row& r : db.rows(QStringLiteral("SELECT 费用名称,收入金额,支出金额,费用备注,操作账户 FROM 临时收支明细记录 "
                                               "WHERE 单号 = :n ORDER BY 编号"),
                                {{"n", number}}))
        out.append({r.value(QStringLiteral("费用名称")).toString(), r.value(QStringLiteral("收入金额")).toDouble(),
                    r.value(QStringLiteral("支出金额")).toDouble(), r.value(QStringLiteral("费用备注")).toString(),
                    r.value(QStringLiteral("操作账户")).toString()});
    return out;
}

// Builds the statement without running it. Both ends of the period are included. The parameter
// keys carry their leading colon, unlike those of the maps this file passes to Db directly.
Statement listQuery(const Filters& f) {
    Statement s;
    // The whole rows, the shown columns first in the list's order.
    s.sql = QStringLiteral("SELECT 日期, 单号, 收支类别, 经手人, 收支单位, 使用人, 附加说明, 摘要, 收入总额, 支出总额, 有效, 操作员, "
                           "编号, 操作账户, 上传, 仓库 FROM 临时收支表 WHERE 日期 >= :d1 AND 日期 <= :d2");
    s.params = {{":d1", f.from.toString(QStringLiteral("yyyy-MM-dd"))}, {":d2", f.to.toString(QStringLiteral("yyyy-MM-dd"))}};
    // Appends one LIKE condition to s. Column and placeholder names are fixed strings from the
    // calls below, while the typed value is only bound. With the ESCAPE clause a backslash in the
    // pattern makes the next wildcard literal, so \% matches a plain percent sign.
    auto contains = [&](const QString& column, const QString& value, const char* name) {
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE :") + QString::fromLatin1(name) +
                 QStringLiteral(" ESCAPE '\\'");
        s.params.insert(QStringLiteral(":") + QString::fromLatin1(name), likeContains(value));
    };
    // The category has to match exactly; the filters below it match any part of the text.
    if (!f.category.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND 收支类别 = :cat");
        s.params.insert(QStringLiteral(":cat"), f.category);
    }
    if (!f.handler.trimmed().isEmpty()) contains(QStringLiteral("经手人"), f.handler, "handler");
    if (!f.counterparty.trimmed().isEmpty()) contains(QStringLiteral("收支单位"), f.counterparty.trimmed(), "unit");
    if (!f.user.trimmed().isEmpty()) contains(QStringLiteral("使用人"), f.user.trimmed(), "user");
    if (!f.note.trimmed().isEmpty()) contains(QStringLiteral("附加说明"), f.note.trimmed(), "note");
    if (!f.summary.trimmed().isEmpty()) contains(QStringLiteral("摘要"), f.summary.trimmed(), "summary");
    s.sql += QStringLiteral(" ORDER BY 编号");
    return s;
}

// Rows whose 有效 is 0 or NULL drop out. The GROUP BY names every selected column, so it works like
// DISTINCT and adds up no amounts; with 单号 among them, different vouchers are never merged.
Statement summaryQuery(const SummaryFilters& f) {
    Statement s;
    s.sql = QStringLiteral("SELECT 单号,收支类别,收支单位,使用人,附加说明,收入总额,支出总额,日期 FROM 临时收支表 "
                           "WHERE 有效 <> 0 AND 日期 >= :d1 AND 日期 <= :d2");
    s.params = {{":d1", f.from.toString(QStringLiteral("yyyy-MM-dd"))}, {":d2", f.to.toString(QStringLiteral("yyyy-MM-dd"))}};
    const std::pair<QString, const QString*> filters[] = {{QStringLiteral("收支类别"), &f.category},
                                                          {QStringLiteral("收支单位"), &f.counterparty},
                                                          {QStringLiteral("经手人"), &f.handler},
                                                          {QStringLiteral("使用人"), &f.user}};
    int i = 0;
    for (const auto& [column, value] : filters) {
        // Counts before the skip, so a placeholder's number follows the column's place in the
        // array: with only 经手人 chosen the condition uses :f3.
        ++i;
        if (value->isEmpty() || *value == QStringLiteral("全部")) continue;
        const QString p = QStringLiteral(":f%1").arg(i);
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ") + p;
        s.params.insert(p, *value);
    }
    s.sql += QStringLiteral(" GROUP BY 单号,收支类别,收支单位,使用人,附加说明,收入总额,支出总额,日期");
    return s;
}

// Ends in an open "where ", so the text is valid SQL only after the receiver has appended a
// condition.
QString lineQueryHead() {
    return QStringLiteral("select 短日期,单号 as 收支单号,收入金额,支出金额,费用名称,费用备注,操作账户 from 临时收支明细记录 where ");
}

// Moving 500 from A to B writes an expense of 500 on A and an income of 500 on B, with 500 as both
// header totals. The header's 操作账户 names the receiving account.
SaveResult transfer(const Db& db, const QString& number, const QString& date, const QString& from,
                    const QString& to, double amount, const QString& summary, const QString& user) {
    const QList<Line> lines = {{QStringLiteral("资金调拨"), 0, amount, {}, from},
                               {QStringLiteral("资金调拨"), amount, 0, {}, to}};
    return accountVoucher(db, number, date, QStringLiteral("资金调拨"), to, summary, {amount, amount}, lines, user);
}

// A balance going from 1000 to 850 is booked as an expense of 150, from 850 to 1000 as an income
// of 150. Equal balances take the else branch and store a line with two zero amounts.
SaveResult correct(const Db& db, const QString& number, const QString& date, const QString& account,
                   double oldBalance, double newBalance, const QString& user) {
    Totals t;
    if (newBalance < oldBalance) t.expense = DbValue::money(oldBalance - newBalance);
    else t.income = DbValue::money(newBalance - oldBalance);
    const QList<Line> lines = {{QStringLiteral("资金修改"), t.income, t.expense, {}, account}};
    return accountVoucher(db, number, date, QStringLiteral("资金修改"), account, QStringLiteral("修改资金银行"), t, lines,
                          user);
}

// amount replaces the old opening figure and is not a difference. No voucher is written, and the
// log row is undone together with the update if that fails.
void setOpening(const Db& db, const QString& account, double amount, const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("修改期初金额,帐号：") + account);
    db.exec(QStringLiteral("UPDATE 现金银行表 SET 期初金额 = :a WHERE 帐号名称 = :n"),
            {{"a", DbValue::money(amount)}, {"n", account}});
    tx.commit();
}

}  // namespace Voucher
