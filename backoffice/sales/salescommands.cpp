/*
 * Changes stored sales orders through SQL keyed by the order number, covering the header table,
 * the line table, the customer ledger and the after-sales table. Each command opens a transaction,
 * writes its changes and commits, then announces which kinds of data changed. Commands on single
 * orders and the list commands share the small update helpers, and most list commands run through
 * one loop that holds a single transaction for all rows. The two repairs write no log row and let
 * some of their statements fail without giving up the rest.
 */
#include "backoffice/sales/salescommands.h"

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "platform/clock.h"

namespace SalesCommands {
namespace {

const QString kN = QStringLiteral("n");

// The set text is spliced into the SQL as it stands, so callers pass fixed fragments and bind
// values through p. The number goes into p under n, so a fragment must not use :n for a value of
// its own. Since p is a copy, the caller's parameters stay unchanged.
void header(const Db& db, const QString& set, const QString& number, Params p = {}) {
    p.insert(kN, number);
    db.exec(QStringLiteral("update 销售记录表 set ") + set + QStringLiteral(" where 单号=:n"), p);
}
// Touches every line of the order at once. It takes no extra parameters, so the fragment can hold
// constants only.
void lines(const Db& db, const QString& set, const QString& number) {
    db.exec(QStringLiteral("update 销售记录明细表 set ") + set + QStringLiteral(" where 单号=:n"), {{kN, number}});
}

// Runs each row's change and its log in one transaction for the whole list.
void eachRow(const Db& db, const QList<Row>& rows, const Progress& progress, const std::function<void(const Row&)>& f) {
    Db::Transaction tr(db);
    for (int i = 0; i < rows.size(); ++i) {
        f(rows.at(i));
        // An empty std::function throws when called, hence the test. Three rows report 1/3, 2/3
        // and 3/3, all before the commit, so the last report does not yet mean that the changes
        // are stored.
        if (progress) progress(i + 1, rows.size());
    }
    tr.commit();
}

// A repair statement whose failure does not stop the repair.
void tolerant(const Db& db, const QString& sql) {
    // Only DbError is swallowed; any other exception still leaves the caller's transaction
    // uncommitted.
    try {
        db.exec(sql);
    } catch (const DbError&) {
    }
}

// The order's payment rows under its customer's name; a row of the number booked under another
// name is that partner's money and stays.
void removePayments(const Db& db, const Row& row) {
    // The parentheses matter: "and" binds tighter than "or", so without them a row matching by 单号
    // would go whatever its 单位名称.
    db.exec(QStringLiteral("delete from 客户余额明细账 where (单号=:n or 销售单号=:n) and 单位名称=:c"),
            {{kN, row.number}, {QStringLiteral("c"), row.customerName}});
}

}  // namespace

void remove(const Db& db, const Row& row, const QString& user) {
    const QString& number = row.number;
    Db::Transaction tr(db);
    // The log row belongs to the same transaction, so a deletion that fails leaves no entry
    // claiming it happened.
    AddLog(db, user, QStringLiteral("删除销售单,单号:") + number);
    db.exec(QStringLiteral("delete from 销售记录表 where 单号=:n"), {{kN, number}});
    db.exec(QStringLiteral("delete from 销售记录明细表 where 单号=:n"), {{kN, number}});
    // The ledger is matched by the name in row, not by the header deleted above, so the order of
    // these deletes is free.
    removePayments(db, row);
    db.exec(QStringLiteral("delete from 售后记录表 where 单号=:n"), {{kN, number}});
    tr.commit();
    // Announced after the commit, because an exception in any statement above skips this line and
    // nothing is announced for changes that were not stored.
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
}

bool makeValid(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tr(db);
    // Any non-zero 有效 counts as valid, while a null one does not and is set here. Returning early
    // leaves the transaction uncommitted, which loses nothing since only a read has run, and it
    // skips both log and announcement.
    if (db.exists(QStringLiteral("select 1 from 销售记录表 where 单号=:n and 有效<>0"), {{kN, number}})) return false;
    header(db, QStringLiteral("有效=-1"), number);
    lines(db, QStringLiteral("有效=-1"), number);
    AddLog(db, user, QStringLiteral("销售单确认为有效，单号：") + number);
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
    return true;
}

void makeInvalid(const Db& db, const Row& row, const QString& user) {
    Db::Transaction tr(db);
    removePayments(db, row);
    // The settled mark and the payment number are cleared together with the ledger rows, or the
    // order would still point to a payment that has just been deleted.
    header(db, QStringLiteral("有效=0, 已清款=0, 付款单号=''"), row.number);
    lines(db, QStringLiteral("有效=0"), row.number);
    AddLog(db, user, QStringLiteral("销售单改为无效状态，单号：") + row.number);
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Stock | Notifier::Partners);
}

void settle(const Db& db, const Row& row, const QString& user) {
    Db::Transaction tr(db);
    // The whole total is recorded as paid: a total of 120.5 gives 已付金额 120.5, and an order without
    // lines gives 0.
    header(db, QStringLiteral("已清款=-1, 已付金额=:p"), row.number, {{QStringLiteral("p"), DbValue::money(row.total)}});
    AddLog(db, user, QStringLiteral("销售单改为已清款状态，单号：") + row.number);
    tr.commit();
    Notifier::announce(Notifier::Sales);
}

void unsettle(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tr(db);
    header(db, QStringLiteral("已清款=0, 已付金额=0"), number);
    AddLog(db, user, QStringLiteral("销售单改为未清款状态，单号：") + number);
    tr.commit();
    Notifier::announce(Notifier::Sales);
}

void reconcile(const Db& db, const QString& number, bool reconciled, const QString& user) {
    Db::Transaction tr(db);
    // One statement serves both directions; the flag is bound as a value, and only the log text
    // below differs.
    header(db, QStringLiteral("已对账=:v"), number, {{QStringLiteral("v"), DbValue::flag(reconciled)}});
    AddLog(db, user, (reconciled ? QStringLiteral("销售单改为已对账状态，单号：") : QStringLiteral("销售单改为未对账状态，单号："))
                         + number);
    tr.commit();
    Notifier::announce(Notifier::Sales);
}

// Writes the same columns as settle, but with one transaction and one announcement for the whole
// list, so a failure at row 3 also discards rows 1 and 2.
void settleAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress) {
    eachRow(db, rows, progress, [&](const Row& r) {
        header(db, QStringLiteral("已清款=-1, 已付金额=:p"), r.number, {{QStringLiteral("p"), DbValue::money(r.total)}});
        AddLog(db, user, QStringLiteral("销售单改为已清款,单号:") + r.number);
    });
    Notifier::announce(Notifier::Sales);
}

void unsettleAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress) {
    eachRow(db, rows, progress, [&](const Row& r) {
        header(db, QStringLiteral("已清款=0"), r.number);
        AddLog(db, user, QStringLiteral("销售单改为未清款,单号:") + r.number);
    });
    Notifier::announce(Notifier::Sales);
}

void reconcileAll(const Db& db, const QList<Row>& rows, const QString& user, const Progress& progress) {
    eachRow(db, rows, progress, [&](const Row& r) {
        header(db, QStringLiteral("已对账=-1"), r.number);
        AddLog(db, user, QStringLiteral("销售单改为已对账,单号:") + r.number);
    });
    Notifier::announce(Notifier::Sales);
}

// Has its own loop instead of eachRow because the list gets a single log row, not one per order.
// An empty list still writes that row.
void markNoPoints(const Db& db, const QList<Row>& rows, bool noPoints, const QString& user, const Progress& progress) {
    Db::Transaction tr(db);
    for (int i = 0; i < rows.size(); ++i) {
        lines(db, noPoints ? QStringLiteral("特价=-1") : QStringLiteral("特价=0"), rows.at(i).number);
        if (progress) progress(i + 1, rows.size());
    }
    AddLog(db, user, noPoints ? QStringLiteral("列表销售单改为特价不积分") : QStringLiteral("列表销售明细商品改为积分"));
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Partners);
}

void repairWarehouses(const Db& db) {
    Db::Transaction tr(db);
    // If several headers share a number, the one with the lowest 编号 decides. The exists test keeps
    // lines without a header out of the update; the subquery would give them null.
    tolerant(db, QStringLiteral("update 销售记录明细表 set 发货仓库=(select h.仓库 from 销售记录表 h where h.单号=销售记录明细表.单号 "
                                "order by h.编号 limit 1) where exists(select 1 from 销售记录表 h where h.单号=销售记录明细表.单号)"));
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Stock);
}

QStringList checkLines(const Db& db, const QString& firstPriceType, const Progress& progress) {
    // Codes are repaired before the orphan lines are read, since each new header copies its code
    // from a line. A line with code '0' whose customer name belongs to partner code K12 is changed
    // to K12 first, and its header then gets K12 too.
    Db::Transaction tr(db);
    // A name matching no partner gives an empty code.
    tolerant(db, QStringLiteral("update 销售记录表 set 客户编号=coalesce((select p.客户编号 from 客户表 p where p.客户名称="
                                "销售记录表.客户名称 order by p.ID limit 1),'') where 客户编号='0'"));
    tolerant(db, QStringLiteral("update 销售记录明细表 set 客户编号=coalesce((select p.客户编号 from 客户表 p where p.客户名称="
                                "销售记录明细表.客户名 order by p.ID limit 1),'') where 客户编号='0'"));
    tolerant(db, QStringLiteral("update 客户余额明细账 set 单位编号=coalesce((select p.客户编号 from 客户表 p where p.客户名称="
                                "客户余额明细账.单位名称 order by p.ID limit 1),'') where 单位编号='0'"));
    // The first line (table order) of each order without a header; one query, not one per line.
    const QList<::Row> orphans = db.rows(QStringLiteral(
        "select l.单号, l.客户名, l.客户编号, l.销售员, l.发货仓库, l.付款方式, l.短日期 from 销售记录明细表 l "
        "where l.编号 in (select min(x.编号) from 销售记录明细表 x where not exists(select 1 from 销售记录表 h "
        "where h.单号=x.单号) group by x.单号) order by l.编号"));
    QStringList added;
    // Read once, so all headers added in this run carry the same time.
    const QString now = Clock::nowText();
    for (int i = 0; i < orphans.size(); ++i) {
        // The global Row is a database record; a plain Row here would mean the struct of this
        // namespace.
        const ::Row& l = orphans.at(i);
        // Not run through tolerant: a failed insert throws and abandons the whole repair, code
        // changes included. The new header is valid, unsettled and has zero amounts; only the
        // customer, staff, warehouse, account, date and number come from the line.
        db.exec(QStringLiteral("insert into 销售记录表(客户名称,客户编号,业务员,仓库,收款账户,日期,单号,附加说明,摘要,客户地址,"
                               "联系方式,客户联系人,有效,运费,客户支付,利润,已付金额,优惠金额,已清款,上传,时间,备注,价格类型) "
                               "values(:c,:k,:y,:w,:a,:d,:n,'','','','','',-1,0,0,0,0,0,0,0,:t,'销售单',:j)"),
                {{QStringLiteral("c"), l.value(QStringLiteral("客户名"))},
                 {QStringLiteral("k"), l.value(QStringLiteral("客户编号"))},
                 {QStringLiteral("y"), l.value(QStringLiteral("销售员"))},
                 {QStringLiteral("w"), l.value(QStringLiteral("发货仓库"))},
                 {QStringLiteral("a"), l.value(QStringLiteral("付款方式"))},
                 {QStringLiteral("d"), l.value(QStringLiteral("短日期"))},
                 {kN, l.value(QStringLiteral("单号"))},
                 {QStringLiteral("t"), now},
                 {QStringLiteral("j"), firstPriceType}});
        added << l.value(QStringLiteral("单号")).toString();
        if (progress) progress(i + 1, orphans.size());
    }
    tr.commit();
    Notifier::announce(Notifier::Sales | Notifier::Partners);
    return added;
}

}  // namespace SalesCommands
