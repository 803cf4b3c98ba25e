/*
 * Settles one partner's open orders against one payment, holding money as whole cents so that sums
 * and comparisons are exact. openOrders reads the orders, allocate or the tick functions set what
 * each one gets, and review compares the result with the payment. plan then turns the rows into
 * order updates and ledger entries without touching the database, and apply writes them. plan
 * counts an unset pay as 0, so review is the step that catches one. A Family supplies the table,
 * column and log names for either kind of partner.
 */
#include "common/settlement.h"

#include <cmath>

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"

namespace Settlement {

// Rounds rather than truncates: 19.99 * 100 is slightly below 1999 in a double and would otherwise
// lose a cent. NaN and infinity count as 0, because llround has no usable result for them.
qint64 cents(double amount) { return std::isfinite(amount) ? qint64(std::llround(amount * 100.0)) : 0; }
double amount(qint64 c) { return double(c) / 100.0; }

// Pays the rows in list order until the money runs out. With payment 10000, balance 15000 and
// 6000, 7000 and 2000 owed, the rows get 6000 (ticked), 4000 and 0. A row that owes a negative
// amount is taken in full even when nothing is left, and returns its amount for the rows after it.
// Rows with a total of 0 keep the pay and tick they had.
void allocate(QList<Order>& rows, qint64 payment, qint64 balance) {
    qint64 rest = payment;
    for (Order& r : rows) {
        if (r.total == 0) continue;
        const qint64 owed = r.owed();
        if (owed <= rest) {
            r.pay = owed;
            r.ticked = true;
            rest -= owed;
            continue;
        }
        // What is left is used up on this row.
        if (rest != -balance) {
            r.pay = rest;
            r.ticked = false;  // owed > rest by at least a cent
        } else if (owed > payment) {
            r.pay = payment;
            r.ticked = false;
        } else {
            r.pay = owed;
            r.ticked = r.total < 0 && r.total == owed;
        }
        rest = 0;
    }
}

// Unticking sets 0 rather than leaving pay unset, so sum() still has a value for the row.
void setTicked(Order& row, bool ticked) {
    row.ticked = ticked;
    row.pay = ticked ? row.owed() : 0;
}

// Goes by the amount, not the tick: a partly paid, unticked row is cleared first, and only the
// next toggle pays it in full.
void toggle(Order& row) {
    if (row.pay && *row.pay != 0) {
        row.pay = 0;
        row.ticked = false;
    } else {
        row.pay = row.owed();
        row.ticked = true;
    }
}

// One unset pay makes the whole sum unset, which keeps "not filled in" apart from 0. No rows give
// 0.
std::optional<qint64> sum(const QList<Order>& rows) {
    qint64 s = 0;
    for (const Order& r : rows) {
        if (!r.pay) return std::nullopt;
        s += *r.pay;
    }
    return s;
}

Review review(QList<Order>& rows, qint64 payment, std::optional<qint64> balance, bool reallocateOne) {
    Review r;
    r.payment = payment;
    std::optional<qint64> s = sum(rows);
    if (!s) {
        r.check = Check::EmptyPay;
        return r;
    }
    r.sum = *s;
    // An unknown balance is not a zero one, so neither balance check below applies to it.
    const bool balanceZero = balance && *balance == 0;
    if (rows.isEmpty() && balanceZero) {
        r.check = Check::NothingOwed;
        return r;
    }
    if (!rows.isEmpty() && balanceZero) {
        r.check = Check::BalanceZero;
        return r;
    }
    if (r.sum != payment) {
        if (rows.size() == 1) {
            if (reallocateOne) {
                allocate(rows, payment, balance.value_or(0));
                // The first sum succeeded, so every pay was set, and allocate never unsets one;
                // this sum therefore has a value.
                r.sum = *sum(rows);
            }
        } else if (rows.size() > 1) {
            // With pays adding up to 8000, a payment of 5000 is raised to 8000 and reported, while
            // 9000 stands and is marked as excess.
            if (payment < r.sum) {
                r.payment = r.sum;
                r.check = Check::PaymentRaised;
                return r;
            }
            r.excess = true;
        }
    }
    return r;
}

Plan plan(const QList<Order>& rows, qint64 payment) {
    Plan p;
    if (rows.isEmpty()) {
        // With no orders listed, the whole payment becomes one ledger entry with an empty order
        // number.
        if (payment != 0) p.ledger << LedgerEntry{QString(), payment};
        return p;
    }
    qint64 s = 0;
    for (const Order& r : rows) {
        const qint64 pay = r.pay.value_or(0);
        s += pay;
        // A ticked order is closed with 已付金额 at its full total; if its pay is 0 it does not get
        // this payment's number. An unticked one adds up: 3000 paid before and 2000 now gives
        // 5000. Unticked with 0 changes nothing.
        if (r.ticked)
            p.updates << OrderUpdate{r.number, true, r.total, pay != 0};
        else if (pay != 0)
            p.updates << OrderUpdate{r.number, false, r.paid + pay, true};
        // A payment of 0 writes no ledger entries, even when pays such as 500 and -500 cancel out;
        // the orders are still updated.
        if (payment != 0 && pay != 0) p.ledger << LedgerEntry{r.number, pay};
    }
    // What the orders did not use is booked without an order: a payment of 10000 against pays of
    // 9000 leaves an entry of 1000.
    if (s < payment) p.ledger << LedgerEntry{QString(), payment - s};
    return p;
}

// ---- The two families -------------------------------------------------------------------------

const Family& suppliers() {
    // Filled by position, so the values must follow the order in which Family declares its
    // members.
    static const Family f{QStringLiteral("采购明细表"),
                          QStringLiteral("采购明细记录表"),
                          QStringLiteral("供应商余额明细账"),
                          QStringLiteral("商号"),
                          QStringLiteral("商名"),
                          QStringLiteral("进货单号"),
                          QStringLiteral("进货单付款已清款，单号："),
                          QStringLiteral("进货单部分付款，单号："),
                          QStringLiteral("供应商批量结帐,供货商:"),
                          QStringLiteral("供应商批量结帐,供货商:"),
                          {QStringLiteral("附加说明"), QStringLiteral("运费"), QStringLiteral("摘要"),
                           QStringLiteral("采购员"), QStringLiteral("操作员")}};
    return f;
}

const Family& customers() {
    static const Family f{QStringLiteral("销售记录表"),
                          QStringLiteral("销售记录明细表"),
                          QStringLiteral("客户余额明细账"),
                          QStringLiteral("客户编号"),
                          QStringLiteral("客户名称"),
                          QStringLiteral("销售单号"),
                          QStringLiteral("销售单改为已清款状态，单号："),
                          QStringLiteral("销售单部分付款，单号："),
                          QStringLiteral("批量结帐,客户名:"),
                          QStringLiteral("客户批量结帐,客户名:"),
                          {QStringLiteral("业务员"), QStringLiteral("运费"), QStringLiteral("有效"),
                           QStringLiteral("附加说明"), QStringLiteral("摘要"), QStringLiteral("时间")}};
    return f;
}

QList<Order> openOrders(const Db& db, const Family& f, const QString& partnerCode, const QDate& from,
                      const QDate& to) {
    // Table and column names come from the two families above, never from input. Each order's
    // lines are summed beside its header, so the header's other columns come along ungrouped.
    QString extra;
    // Aliased e0, e1 and so on, and read back below by the same index.
    for (int i = 0; i < f.extraColumns.size(); ++i) extra += QStringLiteral(", h.%1 AS e%2").arg(f.extraColumns.at(i)).arg(i);
    // SUM over no lines gives NULL and is left so, which lets the loop tell an order without
    // lines. A NULL 已清款 counts as open; apply writes -1, which takes the order off this list.
    const QString sql =
        QStringLiteral("SELECT h.单号 AS n, h.日期 AS d, h.仓库 AS w, h.%1 AS pn, h.%2 AS pc, "
                       "COALESCE(h.优惠金额, 0) AS x, COALESCE(h.已付金额, 0) AS paid, "
                       "(SELECT SUM(l.实价 * l.数量) FROM %3 l WHERE l.单号 = h.单号) AS gross, "
                       "(SELECT SUM(l.数量) FROM %3 l WHERE l.单号 = h.单号) AS pieces")
            .arg(f.partnerNameColumn, f.partnerColumn, f.lines) +
        extra +
        QStringLiteral(" FROM %1 h WHERE h.有效 <> 0 AND COALESCE(h.已清款, 0) = 0 AND h.运费 IS NOT NULL "
                       "AND h.日期 >= :from AND h.日期 <= :to AND h.%2 = :code ORDER BY h.单号")
            .arg(f.header, f.partnerColumn);
    const Params params{{QStringLiteral("from"), from.toString(Qt::ISODate)},
                        {QStringLiteral("to"), to.toString(Qt::ISODate)},
                        {QStringLiteral("code"), partnerCode}};
    QList<Order> out;
    for (const QVariantMap& m : db.rows(sql, params)) {
        Order r;
        r.number = m.value(QStringLiteral("n")).toString();
        r.date = m.value(QStringLiteral("d")).toString().left(10);
        r.warehouse = m.value(QStringLiteral("w")).toString();
        r.partnerName = m.value(QStringLiteral("pn")).toString();
        r.partnerCode = m.value(QStringLiteral("pc")).toString();
        r.discount = cents(m.value(QStringLiteral("x")).toDouble());
        r.paid = cents(m.value(QStringLiteral("paid")).toDouble());
        // An order without lines has no total: it counts 0.
        const QVariant gross = m.value(QStringLiteral("gross"));
        // The discount belongs to the second branch only: gross 120.50 less 20.50 gives 10000
        // cents, while an order without lines stays at 0 instead of going negative.
        r.total = gross.isNull() ? 0 : cents(gross.toDouble()) - r.discount;
        r.pieces = m.value(QStringLiteral("pieces")).toDouble();
        for (int i = 0; i < f.extraColumns.size(); ++i)
            r.extra.insert(f.extraColumns.at(i), m.value(QStringLiteral("e%1").arg(i)));
        out << r;
    }
    return out;
}

// Order updates, ledger entries and log rows are written before the single commit, so a statement
// that throws leaves it unreached.
void apply(const Db& db, const Family& f, const Payment& pay, const Plan& plan, bool emptyList) {
    Db::Transaction tx(db);
    for (const OrderUpdate& u : plan.updates) {
        QString sets = u.settle ? QStringLiteral("已清款 = -1, 已付金额 = :paid") : QStringLiteral("已付金额 = :paid");
        Params p{{QStringLiteral("paid"), amount(u.paid)}, {QStringLiteral("n"), u.number}};
        if (u.stampPayment) {
            sets += QStringLiteral(", 付款单号 = :fk");
            p.insert(QStringLiteral("fk"), pay.number);
        }
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE 单号 = :n").arg(f.header, sets), p);
        LogRow(db, pay.user, (u.settle ? f.logSettled : f.logPart) + u.number);
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1(单号, 付款金额, 付款日期, 付款方式, 操作员, 单位名称, 单位编号, 备注, 仓库, %2) "
                       "VALUES(:n, :a, :d, :m, :u, :pn, :pc, :b, :w, :o)")
            .arg(f.ledger, f.ledgerOrderColumn);
    for (const LedgerEntry& e : plan.ledger)
        db.exec(insert, {{QStringLiteral("n"), pay.number},
                         {QStringLiteral("a"), amount(e.amount)},
                         {QStringLiteral("d"), pay.date.toString(Qt::ISODate)},
                         {QStringLiteral("m"), pay.account},
                         {QStringLiteral("u"), pay.user},
                         {QStringLiteral("pn"), pay.partnerName},
                         {QStringLiteral("pc"), pay.partnerCode},
                         {QStringLiteral("b"), pay.remark},
                         {QStringLiteral("w"), pay.warehouse},
                         {QStringLiteral("o"), e.order}});
    LogRow(db, pay.user, (emptyList ? f.logEmpty : f.logDone) + pay.partnerName);
    tx.commit();
    // Announced after the commit, so whoever reloads on it reads the settled state.
    Notifier::announce(f.header == suppliers().header ? Notifier::Changes(Notifier::Purchases | Notifier::Partners)
                                                      : Notifier::Changes(Notifier::Sales | Notifier::Partners));
}

}  // namespace Settlement
