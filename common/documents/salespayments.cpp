/*
 * Keeps the payments of a sales order as rows of 客户余额明细账. list reads them, and the 编号 it returns
 * is what change and remove need to find a row again. The three writers each put their statements
 * and the log row in one transaction, commit, and then announce the change through Notifier.
 */
#include "common/documents/salespayments.h"

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/numberinput.h"

namespace SalesPayments {

QList<QVariantMap> list(const Db& db, const QString& customerCode, const QString& orderNumber) {
    return db.rows(QStringLiteral("select 编号, 单号, 付款金额, 付款方式, 付款日期 as 日期, 操作员, '付款' as 类型, 备注, "
                                  "单位名称 as 客户名称, 单位编号 as 客户编号 from 客户余额明细账 "
                                  "where 单位编号=:k and 销售单号=:n order by 编号"),
                   {{QStringLiteral("k"), customerCode}, {QStringLiteral("n"), orderNumber}});
}

std::optional<double> amount(const QString& typed) { return NumberInput::read(typed); }

Added add(const Db& db, const Order& o, double amount, const QString& user, const QString& department) {
    Db::Transaction tr(db);
    // The order number goes into both 单号 and 销售单号; list finds the row again through 销售单号 and 单位编号.
    db.exec(QStringLiteral("insert into 客户余额明细账(单号,付款金额,付款日期,付款方式,操作员,单位编号,单位名称,仓库,备注,时间,"
                           "销售单号,上传) values(:n,:p,:d,:a,:u,:k,:c,:w,'查看销售单付款',:t,:n,0)"),
            {{QStringLiteral("n"), o.number},
             {QStringLiteral("p"), DbValue::money(amount)},
             {QStringLiteral("d"), Clock::dateText(Clock::today())},
             {QStringLiteral("a"), o.account},
             {QStringLiteral("u"), user},
             {QStringLiteral("k"), o.customerCode},
             {QStringLiteral("c"), o.customerName},
             {QStringLiteral("w"), department},
             {QStringLiteral("t"), Clock::nowText()}});
    // Exactly what is still owed, as the window shows it, settles the order.
    const bool settles = DbValue::money(amount) == DbValue::money(o.total - o.paid);
    // With total 100 and paid 30, an amount of 70 settles; 69 or 71 only adds the ledger row and
    // leaves 已清款 and 已付金额 alone.
    if (settles)
        db.exec(QStringLiteral("update 销售记录表 set 已清款=-1, 已付金额=:t where 单号=:n"),
                {{QStringLiteral("t"), DbValue::money(o.total)}, {QStringLiteral("n"), o.number}});
    AddLog(db, user, QStringLiteral("添加付款记录,销售单号:") + o.number);
    tr.commit();
    // Announced after the commit so that a listener reading again finds the new rows. Sales is
    // included because the order header may have changed.
    Notifier::announce(Notifier::Sales | Notifier::Partners);
    return settles ? Added::PaymentAndSettled : Added::Payment;
}

// The row is found by id alone; orderNumber goes only into the log text, so the caller must pass
// the two that belong together.
void change(const Db& db, qint64 id, double amount, const QString& orderNumber, const QString& user) {
    Db::Transaction tr(db);
    db.exec(QStringLiteral("update 客户余额明细账 set 付款金额=:p where 编号=:id"),
            {{QStringLiteral("p"), DbValue::money(amount)}, {QStringLiteral("id"), id}});
    AddLog(db, user, QStringLiteral("修改付款记录,销售单号:") + orderNumber);
    tr.commit();
    Notifier::announce(Notifier::Partners);
}

void remove(const Db& db, qint64 id, const QString& orderNumber, const QString& user) {
    Db::Transaction tr(db);
    db.exec(QStringLiteral("delete from 客户余额明细账 where 编号=:id"), {{QStringLiteral("id"), id}});
    // The log's wording is the one this system has always written for it.
    AddLog(db, user, QStringLiteral("删除付款记录,进货单号:") + orderNumber);
    tr.commit();
    // No Sales here, as the delete leaves 销售记录表 untouched.
    Notifier::announce(Notifier::Partners);
}

}  // namespace SalesPayments
