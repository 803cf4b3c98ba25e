#include "backoffice/purchasing/purchaselistcommands.h"

#include <QSqlQuery>

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"

namespace PurchaseList {

void deleteOrder(const Db& db, const QString& number, bool restoreCosts, const QString& user) {
    Db::Transaction tx(db);
    LogRow(db, user, QStringLiteral("删除进货单,单号:") + number);
    if (restoreCosts) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT 商品编号, 进价 FROM 采购明细记录表 WHERE 单号 = :n ORDER BY 编号"),
                              {{"n", number}});
        QList<QPair<QVariant, QVariant>> costs;
        while (q.next()) costs.append({q.value(0), q.value(1)});
        for (const auto& [code, cost] : costs)
            db.exec(QStringLiteral("UPDATE 商品表 SET 进价 = :c WHERE 商品编号 = :p"), {{"c", cost}, {"p", code}});
    }
    const Params p{{QStringLiteral("n"), number}};
    db.exec(QStringLiteral("DELETE FROM 采购明细表 WHERE 单号 = :n"), p);
    db.exec(QStringLiteral("DELETE FROM 采购明细记录表 WHERE 单号 = :n"), p);
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 单号 = :n"), p);
    db.exec(QStringLiteral("DELETE FROM 供应商余额明细账 WHERE 进货单号 = :n"), p);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
}

ValidResult makeValid(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    const QVariant valid = db.scalar(QStringLiteral("SELECT 有效 FROM 采购明细表 WHERE 单号 = :n"), {{"n", number}});
    if (!valid.isValid()) return ValidResult::Missing;
    if (!valid.isNull() && valid.toInt() != 0) return ValidResult::AlreadyValid;
    // Line by line in table order: a product on several lines ends with the last line's prices.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 商品编号, 单价, 进价, 批发价, 会员价 FROM 采购明细记录表 WHERE 单号 = :n "
                                         "ORDER BY 编号"),
                          {{"n", number}});
    QList<QVariantList> lines;
    while (q.next()) lines.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    for (const QVariantList& l : lines)
        db.exec(QStringLiteral("UPDATE 商品表 SET 单价 = :r, 进价 = :c, 批发价 = :w, 会员价 = :m WHERE 商品编号 = :p"),
                {{"r", l[1]}, {"c", l[2]}, {"w", l[3]}, {"m", l[4]}, {"p", l[0]}});
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 有效 = -1 WHERE 单号 = :n"), {{"n", number}});
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 有效 = -1 WHERE 单号 = :n"), {{"n", number}});
    LogRow(db, user, QStringLiteral("进货单确认为有效，单号：") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock | Notifier::Partners);
    return ValidResult::Done;
}

MarkResult markSettled(const Db& db, const QString& number, std::optional<double> total, const QString& user) {
    if (!total) return MarkResult::NoTotal;
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = -1, 已付金额 = :t WHERE 单号 = :n"),
            {{"t", DbValue::money(*total)}, {"n", number}});
    LogRow(db, user, QStringLiteral("进货单改为已清款状态，单号：") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases);
    return MarkResult::Done;
}

void markOpen(const Db& db, const QString& number, const QString& user) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = 0 WHERE 单号 = :n"), {{"n", number}});
    LogRow(db, user, QStringLiteral("进货单改为未清款,单号:") + number);
    tx.commit();
    Notifier::announce(Notifier::Purchases);
}

void markAll(const Db& db, const QStringList& numbers, bool settled, const QString& user,
             const std::function<void(int, int)>& progress) {
    Db::Transaction tx(db);
    const QString log = settled ? QStringLiteral("进货单改为已清款,单号:") : QStringLiteral("进货单改为未清款,单号:");
    int done = 0;
    for (const QString& n : numbers) {
        LogRow(db, user, log + n);
        db.exec(QStringLiteral("UPDATE 采购明细表 SET 已清款 = :s WHERE 单号 = :n"),
                {{"s", DbValue::flag(settled)}, {"n", n}});
        if (progress) progress(++done, int(numbers.size()));
    }
    tx.commit();
    Notifier::announce(Notifier::Purchases);
}

void repairWarehouses(const Db& db) {
    Db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 仓库 = (SELECT h.仓库 FROM 采购明细表 h WHERE h.单号 = 采购明细记录表.单号 "
                           "ORDER BY h.编号 LIMIT 1) "
                           "WHERE EXISTS (SELECT 1 FROM 采购明细表 h WHERE h.单号 = 采购明细记录表.单号)"));
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Stock);
}

void unifySupplierCode(const Db& db, const QString& name, const QString& code) {
    Db::Transaction tx(db);
    const Params p{{QStringLiteral("c"), code}, {QStringLiteral("m"), name}};
    db.exec(QStringLiteral("UPDATE 供应商余额明细账 SET 单位编号 = :c WHERE 单位名称 = :m"), p);
    db.exec(QStringLiteral("UPDATE 采购明细表 SET 商号 = :c WHERE 商名 = :m"), p);
    db.exec(QStringLiteral("UPDATE 采购明细记录表 SET 商号 = :c WHERE 商名 = :m"), p);
    tx.commit();
    Notifier::announce(Notifier::Purchases | Notifier::Partners);
}

}  // namespace PurchaseList
