#include "backoffice/partners/customerstatement.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/db.h"
#include "common/notifier.h"
#include "common/oplog.h"

namespace CustomerStatement {

namespace {
// One row per order and per distinct 短日期, 付款说明, 客户名, 录入员, 付款方式 of its lines, with
// its amount without the order's discount (金额) and with it (首额); the discount goes with the
// order's first group only, chosen as the rows are read (rows()). %1: line condition,
// %2 and %3: the two amounts from 行额 and 优惠 (the header's discount or 0).
QString salesGroups(const QString& lineCondition, const QString& amount, const QString& firstAmount) {
    auto made = [](QString a) {
        return a.replace(QStringLiteral("行额"), QStringLiteral("g.行额"))
            .replace(QStringLiteral("优惠"), QStringLiteral("COALESCE(h.优惠金额, 0)"));
    };
    return QStringLiteral(
               "SELECT g.单号, g.短日期, g.付款说明, g.客户名, g.客户编号, g.录入员, g.付款方式, %2 AS 金额, %3 AS 首额 FROM "
               "(SELECT d.单号, substr(d.短日期, 1, 10) AS 短日期, COALESCE(d.付款说明, '') AS 付款说明, d.客户名, "
               "d.客户编号, COALESCE(d.录入员, '') AS 录入员, COALESCE(d.付款方式, '') AS 付款方式, "
               "SUM(d.实价 * d.数量) AS 行额 FROM 销售记录明细表 d WHERE d.有效 <> 0 AND d.客户编号 = :code "
               "AND substr(d.短日期, 1, 10) >= :from AND substr(d.短日期, 1, 10) <= :to%1 "
               "GROUP BY d.单号, substr(d.短日期, 1, 10), COALESCE(d.付款说明, ''), d.客户名, d.客户编号, "
               "COALESCE(d.录入员, ''), COALESCE(d.付款方式, '')) g LEFT JOIN 销售记录表 h ON h.单号 = g.单号")
        .arg(lineCondition, made(amount), made(firstAmount));
}

// Compares two texts as the database orders them: by code points (the file's bytes, the server's
// ucs_basic; QString's own order puts U+E000..U+FFFF after the characters beyond U+FFFF), a missing
// one first in the file and last on the server.
int compareTexts(const QVariant& x, const QVariant& y, bool nullsFirst) {
    if (x.isNull() || y.isNull()) {
        if (x.isNull() && y.isNull()) return 0;
        return x.isNull() == nullsFirst ? -1 : 1;
    }
    const QString a = x.toString(), b = y.toString();
    const auto point = [](char16_t u) { return u < 0xD800 ? int(u) : u < 0xE000 ? int(u) + 0x2000 : int(u) - 0x800; };
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a.at(i) != b.at(i)) return point(a.at(i).unicode()) < point(b.at(i).unicode()) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

const QString kOpening = QStringLiteral(
    "SELECT '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 备注, 客户名称, 客户编号, "
    "'' AS 操作员, '' AS 付款方式, '' AS 销售单号 FROM 客户表 WHERE 客户编号 = :code");
const QString kLedger = QStringLiteral(
    "SELECT CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, '付款', 单位名称, 单位编号, "
    "COALESCE(操作员, ''), COALESCE(付款方式, ''), COALESCE(销售单号, '') FROM 客户余额明细账 "
    "WHERE 单位编号 = :code AND 付款金额 IS NOT NULL AND substr(付款日期, 1, 10) >= :from "
    "AND substr(付款日期, 1, 10) <= :to");

QString sql(Page page) {
    switch (page) {
    case Page::Running:
        return QStringLiteral(
                   "SELECT 时间, '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 类型, "
                   "'期初' AS 备注, 客户名称, 客户编号, '' AS 操作员, '' AS 付款方式, NULL AS 首额, NULL AS 付款说明 "
                   "FROM 客户表 WHERE 客户编号 = :code "
                   "UNION ALL SELECT s.短日期, '', s.单号, s.短日期, ROUND(s.金额, 4), '销售', '', s.客户名, s.客户编号, "
                   "s.录入员, s.付款方式, ROUND(s.首额, 4), s.付款说明 FROM (%1) s "
                   "UNION ALL SELECT 时间, CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, '付款', "
                   "COALESCE(备注, ''), 单位名称, 单位编号, COALESCE(操作员, ''), COALESCE(付款方式, ''), NULL, NULL "
                   "FROM 客户余额明细账 WHERE 单位编号 = :code AND 付款金额 IS NOT NULL AND substr(付款日期, 1, 10) >= :from "
                   "AND substr(付款日期, 1, 10) <= :to")
            .arg(salesGroups(QString(), QStringLiteral("0 - 行额"), QStringLiteral("优惠 - 行额")));
    case Page::Payments:
        return QStringLiteral("SELECT * FROM (%1 UNION ALL %2) u ORDER BY 日期, 单号").arg(kOpening, kLedger);
    case Page::Sales:
    case Page::Returns: {
        const bool sales = page == Page::Sales;
        return QStringLiteral("SELECT '' AS 编号, s.单号, s.短日期 AS 日期, ROUND(s.金额, 4) AS 付款金额, '销售' AS 备注, "
                              "s.客户名 AS 客户名称, s.客户编号, s.录入员 AS 操作员, s.付款方式, ROUND(s.首额, 4) AS 首额, "
                              "s.付款说明 FROM (%1) s ORDER BY s.短日期, s.单号")
            .arg(sales ? salesGroups(QStringLiteral(" AND d.数量 > 0"), QStringLiteral("行额 - 0"), QStringLiteral("行额 - 优惠"))
                       : salesGroups(QStringLiteral(" AND d.数量 < 0"), QStringLiteral("-行额"), QStringLiteral("-行额")));
    }
    }
    return {};
}
}  // namespace

QList<Row> rows(const Db& db, Page page, const Range& r) {
    const QString text = sql(page);
    QSqlQuery q = db.exec(text, {{QStringLiteral("code"), r.code},
                                 {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
                                 {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
    // The names as written (every one Chinese, so the server gives them back unchanged).
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
    const auto at = [&names](const char* name) { return int(names.indexOf(QString::fromUtf8(name))); };
    const int first = at("首额"), note = at("付款说明"), amount = at("付款金额"), number = at("单号"), kind = at("类型"),
              time = at("时间");
    const int key[] = {at("日期"), note, at("客户名称"), at("操作员"), at("付款方式")};
    const bool nullsFirst = !db.isServer();
    const QString sale = QStringLiteral("销售");

    // Each order's discount goes with its first group by 短日期, 付款说明, 客户名, 录入员, 付款方式 as
    // the database orders them: that row's 付款金额 is its 首额. A group without an order number
    // has no header, so no discount. The two helper columns stay out of the rows.
    struct Group {
        qsizetype row;
        QVariantList values;
    };
    QHash<QString, Group> firstOf;
    QList<Row> out;
    QList<QVariant> times;
    QVariantList values(names.size());
    while (q.next()) {
        Row row;
        for (int i = 0; i < names.size(); ++i) {
            values[i] = q.value(i);
            if (i != first && i != note) row.insert(names.at(i), values.at(i));
        }
        const QVariant& n = values.at(number);
        if (first >= 0 && (kind < 0 || values.at(kind).toString() == sale) && !n.isNull()) {
            const auto it = firstOf.find(n.toString());
            const auto before = [&](const QVariantList& other) {
                for (const int k : key)
                    if (const int c = compareTexts(values.at(k), other.at(k), nullsFirst)) return c < 0;
                return false;
            };
            if (it == firstOf.end()) firstOf.insert(n.toString(), {out.size(), values});
            else if (before(it->values)) *it = {out.size(), values};
        }
        if (time >= 0) times << values.at(time);
        out << std::move(row);
    }
    for (const Group& g : std::as_const(firstOf)) out[g.row].insert(names.at(amount), g.values.at(first));
    if (time < 0) return out;

    // The running statement in order of 时间 (here: the database would sort every column of every
    // row); rows of one 时间 stay in the order read.
    QList<qsizetype> order(out.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return compareTexts(times.at(a), times.at(b), nullsFirst) < 0; });
    QList<Row> sorted;
    sorted.reserve(out.size());
    for (const qsizetype i : order) sorted << std::move(out[i]);
    return sorted;
}

double total(const QList<Row>& rows) {
    double s = 0;
    for (const Row& r : rows) s += r.value(QStringLiteral("付款金额")).toDouble();
    return std::round(s * 100.0) / 100.0;
}

bool changePayment(const Db& db, const QString& id, double amount, const QString& user) {
    const QString i = id.trimmed();
    if (i.isEmpty() || i == QLatin1String("0")) return false;
    Db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 客户余额明细账 SET 付款金额 = :a WHERE 编号 = :id"),
            {{QStringLiteral("a"), amount}, {QStringLiteral("id"), i.toLongLong()}});
    LogRow(db, user, QStringLiteral("修改付款记录,编号:") + i);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return true;
}

bool deletePayment(const Db& db, const QString& id, const QString& number, const QString& user) {
    const QString i = id.trimmed();
    if (i.isEmpty() || i == QLatin1String("0")) return false;
    Db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 客户余额明细账 WHERE 编号 = :id"), {{QStringLiteral("id"), i.toLongLong()}});
    LogRow(db, user, QStringLiteral("删除付款记录,编号:") + number);
    t.commit();
    Notifier::announce(Notifier::Partners);
    return true;
}

QList<Row> printRows(const Db& db, const Range& r) {
    return db.rows(
        QStringLiteral(
            "SELECT h.单号 AS 单号, substr(h.日期, 1, 10) AS 日期, h.客户编号 AS 客户编号, h.客户名称 AS 客户名称, "
            "h.客户地址 AS 客户地址, h.联系方式 AS 联系方式, h.业务员 AS 业务员, h.仓库 AS 仓库, h.优惠金额 AS 优惠金额, "
            "h.已付金额 AS 已付金额, h.备注 AS 单据备注, h.附加说明 AS 附加说明, h.摘要 AS 摘要, l.商品编号 AS 商品编号, "
            "l.品名 AS 品名, l.规格 AS 规格, l.单位 AS 单位, l.颜色 AS 颜色, l.尺码 AS 尺码, l.条码 AS 条码, l.数量 AS 数量, "
            "l.实价 AS 实价, ROUND(l.实价 * l.数量, 4) AS 金额, l.备注 AS 备注 "
            "FROM 销售记录表 h LEFT JOIN 销售记录明细表 l ON l.单号 = h.单号 "
            "WHERE h.有效 <> 0 AND COALESCE(h.已清款, 0) = 0 AND h.运费 IS NOT NULL AND h.客户名称 = :name "
            "AND substr(h.日期, 1, 10) >= :from AND substr(h.日期, 1, 10) <= :to ORDER BY h.日期, h.单号, l.编号"),
        {{QStringLiteral("name"), r.name},
         {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
         {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
}

QList<Row> openOrderHeaders(const Db& db, const Range& r) {
    return db.rows(
        QStringLiteral("SELECT 单号, 收款账户, 价格类型, 操作员, 付款日期, 客户地址, 联系方式, 客户联系人, 已结算, 备注 "
                       "FROM 销售记录表 WHERE 有效 <> 0 AND COALESCE(已清款, 0) = 0 AND 运费 IS NOT NULL "
                       "AND 日期 >= :from AND 日期 <= :to AND 客户编号 = :code"),
        {{QStringLiteral("code"), r.code},
         {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
         {QStringLiteral("to"), r.to.toString(Qt::ISODate)}});
}

}  // namespace CustomerStatement
