/*
 * Computes the business figures for a period and optionally one warehouse, and prepares the lists
 * behind them. compute() sums sales, purchases, stocktakes, transfers, other income and costs,
 * assets, stock and account balances into a map, passing each rounded figure to the progress
 * callback on the way. shown() formats a figure, while printLines() and smsLines() lay out
 * formatted figures fetched by key. These share the same key texts, so a renamed key must change
 * in all of them. list() runs no query: it returns a title, SQL and parameters for one drill-down.
 */
#include "backoffice/finance/analysisservice.h"

#include "common/accounts.h"
#include "common/db.h"
#include "common/partners.h"
#include "common/stock.h"
#include "platform/numberformat.h"

namespace Analysis {

// The map from compute() is sorted by key text, so this list is what holds an order of the
// figures.
const QStringList& keys() {
    static const QStringList k = {
        "销售单数", "销售运费", "销售优惠", "销售数量", "销售金额", "销售退货数量", "销售退货金额", "本期销售收入总额",
        "盘点单数", "报损数量", "报损金额", "报溢数量", "报溢金额",
        "进货单数", "进货运费", "进货优惠", "进货数量", "进货金额", "进货退货数量", "进货退货金额", "本期进货支出总额",
        "调拨单数", "调出数量", "调入数量", "未收客户金额", "应付供货商金额", "其它收入总额", "其它支出总额",
        "资产总现价", "资产总原价", "新进资产现价", "报废资产现价",
        "库存总量", "库存总进价", "库存总单价", "资金银行总额", "期初资金总额", "本期钱流总额"};
    return k;
}

QString shown(const QString& key, double value) {
    // Document counts lose their decimals, so 12.0 shows as 12; the stock and account totals in
    // the second list are formatted with two decimals.
    static const QStringList counts = {"销售单数", "盘点单数", "进货单数", "调拨单数"};
    static const QStringList fixed = {"库存总量", "库存总进价", "库存总单价", "资金银行总额", "期初资金总额"};
    if (counts.contains(key)) return QString::number(qint64(value));
    if (fixed.contains(key)) return NumberFormat::fixed(value, 2);
    return NumberFormat::trimmed(value, 4);
}

namespace {

// The clause starts with AND, so it must follow an existing condition; queries without one of
// their own use WHERE 1 = 1. Both bounds are inclusive.
QString inPeriod(const QString& column) {
    return QStringLiteral(" AND ") + column + QStringLiteral(" >= :d1 AND ") + column + QStringLiteral(" <= :d2");
}
// For all warehouses the clause vanishes, and :wh is not bound then either, so both must depend on
// the same flag.
QString atWarehouse(const QString& column, bool one) {
    return one ? QStringLiteral(" AND ") + column + QStringLiteral(" = :wh") : QString();
}

}  // namespace

QMap<QString, double> compute(const Db& db, const Period& p, const QString& warehouse,
                              const std::function<void(const QString&, double)>& progress) {
    const bool one = !warehouse.isEmpty() && warehouse != kAllWarehouses;
    Params params{{":d1", p.from.toString(QStringLiteral("yyyy-MM-dd"))}, {":d2", p.to.toString(QStringLiteral("yyyy-MM-dd"))}};
    if (one) params.insert(QStringLiteral(":wh"), warehouse);
    QMap<QString, double> f;
    auto put = [&](const QString& key, double v) {
        // Rounding comes before storing, so later figures that read f build on rounded amounts.
        v = DbValue::money(v);
        f.insert(key, v);
        if (progress) progress(key, v);
    };
    // One statement per table: each figure of that table in one pass over the period's rows.
    auto row = [&](const QString& sql) {
        const QList<Row> r = db.rows(sql, params);
        // SUM over no rows yields one row with NULL, which num turns into 0; an empty result gives
        // 0 as well.
        return r.isEmpty() ? Row{} : r.first();
    };
    auto num = [](const Row& r, const char* c) { return r.value(QString::fromUtf8(c)).toDouble(); };

    // Sales and purchases give the same figures from their header, line and ledger tables.
    struct Family {
        // The columns read below have the same names on both sides, except the line table's
        // warehouse column, which is why lineWarehouse is held here.
        const char *header, *lines, *lineWarehouse, *ledger, *name, *money;
    };
    for (const Family& k : {Family{"销售记录表", "销售记录明细表", "发货仓库", "客户余额明细账", "销售", "本期销售收入总额"},
                            Family{"采购明细表", "采购明细记录表", "仓库", "供应商余额明细账", "进货", "本期进货支出总额"}}) {
        const QString name = QString::fromUtf8(k.name);
        const Row h = row(QStringLiteral("SELECT COUNT(编号) AS n, SUM(运费) AS 运费, SUM(优惠金额) AS 优惠 FROM ") +
                          QString::fromUtf8(k.header) + QStringLiteral(" WHERE 有效 <> 0") + inPeriod("日期") + atWarehouse("仓库", one));
        put(name + QStringLiteral("单数"), num(h, "n"));
        put(name + QStringLiteral("运费"), num(h, "运费"));
        put(name + QStringLiteral("优惠"), num(h, "优惠"));
        // Returns are lines with a negative quantity, so 量 and 额 are net of them. Lines of 10 and
        // -2 at a price of 5 give 量 8, 额 40, 退量 -2 and 退额 -10.
        const Row l = row(QStringLiteral("SELECT SUM(数量) AS 量, SUM(实价 * 数量) AS 额, SUM(CASE WHEN 数量 < 0 THEN 数量 ELSE 0 END) AS 退量, "
                                         "SUM(CASE WHEN 数量 < 0 THEN 数量 * 实价 ELSE 0 END) AS 退额 FROM ") +
                          QString::fromUtf8(k.lines) + QStringLiteral(" WHERE 有效 <> 0") + inPeriod("短日期") +
                          atWarehouse(k.lineWarehouse, one));
        put(name + QStringLiteral("数量"), num(l, "量"));
        // Needs 优惠 stored above: with 额 40 and a discount of 3 the amount is 37.
        put(name + QStringLiteral("金额"), num(l, "额") - f.value(name + QStringLiteral("优惠")));
        put(name + QStringLiteral("退货数量"), num(l, "退量"));
        put(name + QStringLiteral("退货金额"), num(l, "退额"));
        // This total comes from the ledger's payments by payment date, not from the documents, so
        // a sale without a payment counts in 销售金额 but not here.
        put(QString::fromUtf8(k.money), db.scalar(QStringLiteral("SELECT SUM(付款金额) FROM ") + QString::fromUtf8(k.ledger) +
                                                      QStringLiteral(" WHERE 1 = 1") + inPeriod("付款日期") + atWarehouse("仓库", one),
                                                  params).toDouble());
    }
    Row r = row(QStringLiteral("SELECT COUNT(编号) AS n, SUM(损失总量) AS a, SUM(损失总额) AS b, SUM(盘盈总量) AS c, SUM(盘盈总额) AS d "
                           "FROM 盘点记录表 WHERE 有效 <> 0") +
            inPeriod("盘点日期") + atWarehouse("盘点仓库", one));
    put("盘点单数", num(r, "n"));
    put("报损数量", num(r, "a"));
    put("报损金额", num(r, "b"));
    put("报溢数量", num(r, "c"));
    put("报溢金额", num(r, "d"));
    put("调拨单数", db.scalar(QStringLiteral("SELECT COUNT(编号) FROM 调拨表 WHERE 有效 <> 0") + inPeriod("日期"), params).toDouble());
    // For one warehouse the lines are split by direction: 5 pieces moved from A to B are 5 out for
    // A and 5 in for B. Over all warehouses each transfer is both, so one sum serves for the two
    // figures.
    if (one) {
        r = row(QStringLiteral("SELECT SUM(CASE WHEN 来源仓库 = :wh THEN 调拨数 ELSE 0 END) AS 出, "
                               "SUM(CASE WHEN 目标仓库 = :wh THEN 调拨数 ELSE 0 END) AS 入 FROM 调拨明细表 WHERE 有效 <> 0") +
                inPeriod("日期"));
        put("调出数量", num(r, "出"));
        put("调入数量", num(r, "入"));
    } else {
        const double n = db.scalar(QStringLiteral("SELECT SUM(件数) FROM 调拨表 WHERE 有效 <> 0") + inPeriod("日期"), params).toDouble();
        put("调出数量", n);
        put("调入数量", n);
    }
    // Only negative balances count and the sum stays negative: -100, 30 and -20 give -120, so one
    // customer's positive balance does not offset another's debt. Neither the period nor the
    // warehouse is applied; the same goes for the suppliers below.
    double owing = 0;
    for (const Row& c : PartnerBalance::customers(db))
        if (c.value(QStringLiteral("余额")).toDouble() < 0) owing += c.value(QStringLiteral("余额")).toDouble();
    put("未收客户金额", owing);
    double owed = 0;
    for (const Row& s : PartnerBalance::suppliers(db))
        if (s.value(QStringLiteral("余额")).toDouble() < 0) owed += s.value(QStringLiteral("余额")).toDouble();
    put("应付供货商金额", owed);
    r = row(QStringLiteral("SELECT SUM(收入总额) AS i, SUM(支出总额) AS o FROM 临时收支表 WHERE 有效 <> 0") + inPeriod("日期"));
    put("其它收入总额", num(r, "i"));
    put("其它支出总额", num(r, "o"));
    // 现 and 原 value the assets not scrapped, whatever the period; 新 takes those of them bought in
    // the period, and 废 those scrapped in it, also at 资产现价. A NULL in 已报废 counts as not scrapped.
    r = row(QStringLiteral(
        "SELECT SUM(CASE WHEN COALESCE(已报废, 0) = 0 THEN 资产数量 * 资产现价 ELSE 0 END) AS 现, "
        "SUM(CASE WHEN COALESCE(已报废, 0) = 0 THEN 资产数量 * 资产原价 ELSE 0 END) AS 原, "
        "SUM(CASE WHEN COALESCE(已报废, 0) = 0 AND 购置日期 >= :d1 AND 购置日期 <= :d2 THEN 资产数量 * 资产现价 ELSE 0 END) AS 新, "
        "SUM(CASE WHEN 已报废 <> 0 AND 报废日期 >= :d1 AND 报废日期 <= :d2 THEN 资产数量 * 资产现价 ELSE 0 END) AS 废 FROM 固定资产表"));
    put("资产总现价", num(r, "现"));
    put("资产总原价", num(r, "原"));
    put("新进资产现价", num(r, "新"));
    put("报废资产现价", num(r, "废"));

    // Stock is grouped by warehouse and product with both prices beside it. No dates are passed,
    // so these three totals do not follow the chosen period.
    Stock::Grouping g;
    g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号")};
    g.productColumns = {QStringLiteral("进价"), QStringLiteral("单价")};
    QVariantMap sp;
    if (one) {
        g.source.warehouseParam = QStringLiteral(":wh");
        sp.insert(QStringLiteral(":wh"), warehouse);
    }
    const Stock::GroupedTable t = Stock::groupedTable(db, g, sp);
    const int cost = int(t.columns.indexOf(QStringLiteral("进价"))), retail = int(t.columns.indexOf(QStringLiteral("单价")));
    double qty = 0, costSum = 0, retailSum = 0;
    for (int i = 0; i < t.rowCount(); ++i) {
        // A stock of 10 with 进价 3 and 单价 5 adds 10 to the quantity, 30 to the cost value and 50 to
        // the retail value.
        const double s = t.stock(i);
        qty += s;
        costSum += s * t.value(i, cost).toDouble();
        retailSum += s * t.value(i, retail).toDouble();
    }
    put("库存总量", qty);
    put("库存总进价", costSum);
    put("库存总单价", retailSum);
    const AccountBalance::Totals a = AccountBalance::totals(db);
    put("资金银行总额", a.balance);
    put("期初资金总额", a.opening);
    // From the figures as shown.
    auto v = [&](const char* k) { return shown(QString::fromUtf8(k), f.value(QString::fromUtf8(k))).toDouble(); };
    // Income 1000, spending 600, freight 20 and 30, other income 50, other costs 10 and opening
    // funds 500 give 1000 - 600 - 20 - 30 + 50 - 10 + 500 = 890.
    put("本期钱流总额", v("本期销售收入总额") - v("本期进货支出总额") - v("进货运费") - v("销售运费") + v("其它收入总额") -
                            v("其它支出总额") + v("期初资金总额"));
    return f;
}

QStringList printLines(const Shown& v) {
    // The caller's v supplies the text for a key, so no figure is computed here. Keys must match
    // those of compute() exactly, even where the printed label is worded differently: the label
    // 应付供应商金额 reads the key 应付供货商金额.
    auto s = [&](const char* k) { return v(QString::fromUtf8(k)); };
    return {
        QStringLiteral("=====进货情况====="),
        QStringLiteral("进货单量：") + s("进货单数") + QStringLiteral(" 进货数量：") + s("进货数量") + QStringLiteral(" 进货金额：") + s("进货金额"),
        QStringLiteral(" 退货数量：") + s("进货退货数量") + QStringLiteral(" 退货金额：") + s("进货退货金额"),
        QStringLiteral("本期进货支出总额：") + s("本期进货支出总额"),
        QStringLiteral("=====销售情况====="),
        QStringLiteral("销售单量：") + s("销售单数") + QStringLiteral(" 销售数量：") + s("销售数量") + QStringLiteral(" 销售金额：") + s("销售金额"),
        QStringLiteral(" 退货数量：") + s("销售退货数量") + QStringLiteral(" 退货金额：") + s("销售退货金额"),
        QStringLiteral("本期销售收入总额：") + s("本期销售收入总额"),
        QStringLiteral("=====调拨和运费====="),
        QStringLiteral("调拨单数：") + s("调拨单数") + QStringLiteral(" 调出数量：") + s("调出数量") + QStringLiteral(" 调入数量：") + s("调入数量"),
        QStringLiteral("进货运费：") + s("进货运费") + QStringLiteral(" 销售运费：") + s("销售运费"),
        QStringLiteral("=====盘点报损====="),
        QStringLiteral("盘点单数：") + s("盘点单数") + QStringLiteral(" 报损数量：") + s("报损数量") + QStringLiteral(" 报损金额：") + s("报损金额"),
        QStringLiteral("报溢数量：") + s("报溢数量") + QStringLiteral(" 报溢金额：") + s("报溢金额"),
        QStringLiteral("=====其它收支====="),
        QStringLiteral(" 其它收入总额：") + s("其它收入总额") + QStringLiteral(" 其它支出总额：") + s("其它支出总额"),
        QStringLiteral("=====应收应付====="),
        QStringLiteral("应付供应商金额") + s("应付供货商金额") + QStringLiteral(" 未收客户金额：") + s("未收客户金额"),
        QStringLiteral("=====库存状况====="),
        QStringLiteral("库存总量：") + s("库存总量") + QStringLiteral(" 库存总进价：") + s("库存总进价") + QStringLiteral(" 库存总单价：") + s("库存总单价"),
        QStringLiteral("=====财务状况====="),
        QStringLiteral("资金银行：") + s("资金银行总额"),
        QStringLiteral("=====固定资产====="),
        QStringLiteral("资产现价：") + s("资产总现价") + QStringLiteral(" 新资产现价：") + s("新进资产现价") + QStringLiteral(" 报废资产现价：") + s("报废资产现价"),
    };
}

QStringList smsLines(const QDate& from, const QDate& to, const Shown& v) {
    // Unlike printLines, the result carries the period in its first line and leaves out stock,
    // transfers, stocktakes and assets.
    auto s = [&](const char* k) { return v(QString::fromUtf8(k)); };
    return {
        QStringLiteral("开始:") + from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 结束:") + to.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("=进货=本期运费:") + s("进货运费"),
        QStringLiteral("进货运费:") + s("进货运费"),
        QStringLiteral("进货单量:") + s("进货单数") + QStringLiteral(",进货金额:") + s("进货金额"),
        QStringLiteral("退货数量:") + s("进货退货数量") + QStringLiteral(",退货金额:") + s("进货退货金额"),
        QStringLiteral("本期进货支出总额:") + s("本期进货支出总额"),
        QStringLiteral("=销售=本期运费:") + s("销售运费"),
        QStringLiteral("销售单量:") + s("销售单数") + QStringLiteral(",销售金额:") + s("销售金额"),
        QStringLiteral("退货数量:") + s("销售退货数量") + QStringLiteral(",退货金额:") + s("销售退货金额"),
        QStringLiteral("本期销售收入总额:") + s("本期销售收入总额"),
        QStringLiteral("=其他=="),
        QStringLiteral("其他收入:") + s("其它收入总额") + QStringLiteral(",其他支出:") + s("其它支出总额"),
        QStringLiteral("应付供应商金额:") + s("应付供货商金额") + QStringLiteral(",未收客户金额:") + s("未收客户金额"),
        QStringLiteral("资金银行总额:") + s("资金银行总额"),
    };
}

List list(Drill d, const Period& p, const QString& warehouse) {
    const bool one = !warehouse.isEmpty() && warehouse != kAllWarehouses;
    Params params{{":d1", p.from.toString(QStringLiteral("yyyy-MM-dd"))}, {":d2", p.to.toString(QStringLiteral("yyyy-MM-dd"))}};
    if (one) params.insert(QStringLiteral(":wh"), warehouse);
    switch (d) {
    case Drill::CustomerPayments:
        // One row per ledger entry under the same conditions as the SUM in compute(), so the 付款金额
        // column adds up to the figure in the title.
        return {QStringLiteral("本期销售收入总额"),
                QStringLiteral("SELECT 单号, 付款日期, 付款金额, 备注, 单位名称 AS 购货单位, 单位编号, 操作员, 付款方式 FROM 客户余额明细账 "
                               "WHERE 1 = 1") + inPeriod("付款日期") + atWarehouse("仓库", one) + QStringLiteral(" ORDER BY 付款日期, 单号"),
                params};
    case Drill::SupplierPayments:
        return {QStringLiteral("本期进货支出总额"),
                QStringLiteral("SELECT 单号, 付款日期, 付款金额, 备注, 单位名称 AS 供货单位, 单位编号, 操作员, 付款方式 FROM 供应商余额明细账 "
                               "WHERE 1 = 1") + inPeriod("付款日期") + atWarehouse("仓库", one) + QStringLiteral(" ORDER BY 付款日期, 单号"),
                params};
    case Drill::Sales:
        // The join fetches the discount from the header: lines worth 40 with a discount of 3 show
        // 37. LEFT JOIN keeps lines that have no header, with a discount of 0. h.优惠金额 stands in
        // GROUP BY because it is selected outside SUM.
        return {QStringLiteral("销售金额明细查询"),
                QStringLiteral("SELECT l.发货仓库 AS 仓库, l.单号, l.短日期, COALESCE(h.优惠金额, 0) AS 优惠金额, "
                               "SUM(l.实价 * l.数量) - COALESCE(h.优惠金额, 0) AS 本次总额, SUM(l.数量) AS 件数, l.客户名 AS 购货单位, "
                               "l.录入员 AS 操作员 FROM 销售记录明细表 l LEFT JOIN 销售记录表 h ON h.单号 = l.单号 WHERE l.有效 <> 0") +
                    inPeriod("l.短日期") + atWarehouse("l.发货仓库", one) +
                    QStringLiteral(" GROUP BY l.发货仓库, l.单号, l.短日期, l.客户名, l.录入员, h.优惠金额 ORDER BY l.短日期, l.单号"),
                params};
    case Drill::Purchases:
        return {QStringLiteral("本期进货金额"),
                QStringLiteral("SELECT 仓库, 单号, 短日期, SUM(实价 * 数量) AS 本次总额, SUM(数量) AS 件数, 商名 AS 供货单位, 录入员 AS 操作员 "
                               "FROM 采购明细记录表 WHERE 有效 <> 0") +
                    inPeriod("短日期") + atWarehouse("仓库", one) +
                    QStringLiteral(" GROUP BY 仓库, 单号, 短日期, 商名, 录入员 ORDER BY 短日期, 单号"),
                params};
    case Drill::SalesFreight:
        return {QStringLiteral("销售运费查询"),
                QStringLiteral("SELECT 仓库, 单号, 日期, SUM(运费) AS 运费, 客户名称 AS 购货单位, 操作员 FROM 销售记录表 WHERE 有效 <> 0") +
                    inPeriod("日期") + atWarehouse("仓库", one) +
                    QStringLiteral(" GROUP BY 仓库, 单号, 日期, 客户名称, 操作员 ORDER BY 日期, 单号"),
                params};
    case Drill::PurchaseFreight:
        return {QStringLiteral("进货运费查询"),
                QStringLiteral("SELECT 仓库, 单号, 日期, SUM(运费) AS 运费, 商名 AS 供货单位, 操作员 FROM 采购明细表 WHERE 有效 <> 0") +
                    inPeriod("日期") + atWarehouse("仓库", one) +
                    QStringLiteral(" GROUP BY 仓库, 单号, 日期, 商名, 操作员 ORDER BY 日期, 单号"),
                params};
    case Drill::SuppliersOwed:
        // The balance query is wrapped as a subquery so the outer WHERE can filter its 余额, with
        // the same below-zero rule as in compute(). No period or warehouse is applied, so no
        // parameters are returned.
        return {QStringLiteral("往来供应商余额"),
                QStringLiteral("SELECT 单位名称, 单位编号, 余额 FROM (") + PartnerBalance::supplierSql(false) +
                    QStringLiteral(") b WHERE 余额 < 0"),
                {}};
    case Drill::CustomersOwing:
        return {QStringLiteral("欠款客户金额"),
                QStringLiteral("SELECT 客户名称, 客户编号, 余额 FROM (") + PartnerBalance::customerSql(false) +
                    QStringLiteral(") b WHERE 余额 < 0"),
                {}};
    case Drill::Stock: {
        Stock::Grouping g;
        g.keys = {QStringLiteral("仓库"), QStringLiteral("商品编号")};
        g.productColumns = {QStringLiteral("进价"), QStringLiteral("单价")};
        Params sp;
        if (one) {
            g.source.warehouseParam = QStringLiteral(":wh");
            sp.insert(QStringLiteral(":wh"), warehouse);
        }
        // The same grouping as in compute(), wrapped to multiply the prices by 库存数. Rows of
        // warehouses not listed in 仓库表 are left out. The dates are not used, so sp carries at most
        // :wh.
        return {QStringLiteral("库存汇总查询"),
                QStringLiteral("SELECT 仓库, 商品编号, 期初数量, 进货数量, 销售数量, 调入数量, 调出数量, 拆开数量, 生成数量, 库存数, "
                               "进价 * 库存数 AS 总进价, 单价 * 库存数 AS 总单价 FROM (") +
                    Stock::groupedSql(g) + QStringLiteral(") s WHERE 仓库 IN (SELECT 仓库 FROM 仓库表)"),
                sp};
    }
    }
    // Reached only by a value outside the enumerators handled above.
    return {};
}

}  // namespace Analysis
