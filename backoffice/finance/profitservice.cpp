#include "backoffice/finance/profitservice.h"

#include "common/costhistory.h"
#include "common/db.h"

namespace Profit {

const QStringList& reports() {
    static const QStringList r = {"销售每日利润表", "销售每月利润表", "销售明细利润表", "销售业绩排行榜", "销售单据利润表"};
    return r;
}

namespace {

const QString kAll = QStringLiteral("所有仓库");

// A blank variant part is one whatever its stored form (null, "" or " ").
QString part(const QString& table, const char* column) {
    return QStringLiteral("COALESCE(TRIM(%1.%2), '')").arg(table, QString::fromUtf8(column));
}
// The first row (lowest id) of each key of a table: a number's first header, a name's first staff
// row. Joined to the lines rather than looked up per line, so the server reads the lines in parallel.
QString firstRows(const QString& table, const QString& key, const QString& id, const QString& value) {
    return QStringLiteral("(SELECT f.%2, f.%4 FROM %1 f WHERE NOT EXISTS (SELECT 1 FROM %1 e WHERE e.%2 = f.%2 AND e.%3 < f.%3))")
        .arg(table, key, id, value);
}
// The valid lines of the period with their document's discount (优惠), the salesperson's rate
// (人率) and the unit cost (成本) of the basis.
QString lines(bool average, bool oneWarehouse) {
    QString s = QStringLiteral(
                    "WITH l AS (SELECT substr(x.短日期, 1, 10) AS 日, x.单号, x.发货仓库, x.客户名, x.销售员, x.商品编号, x.颜色, "
                    "x.尺码, x.条码, x.批次, %2 AS 色, %3 AS 码, %4 AS 条, %5 AS 批, x.品名, x.规格, x.单位, COALESCE(x.实价, 0) AS 实价, COALESCE(x.进价, 0) AS 进价, "
                    "COALESCE(x.数量, 0) AS 数量, x.提成率 AS 行率, COALESCE(h.优惠金额, 0) AS 优惠, s.提成率 AS 人率 "
                    "FROM 销售记录明细表 x LEFT JOIN %6 h ON h.单号 = x.单号 LEFT JOIN %7 s ON s.姓名 = x.销售员 "
                    "WHERE x.有效 <> 0 AND x.短日期 >= :d1 AND x.短日期 <= :d2%1)")
                    .arg(oneWarehouse ? QStringLiteral(" AND x.发货仓库 = :wh") : QString(), part("x", "颜色"), part("x", "尺码"),
                         part("x", "条码"), part("x", "批次"),
                         firstRows(QStringLiteral("销售记录表"), QStringLiteral("单号"), QStringLiteral("编号"), QStringLiteral("优惠金额")),
                         firstRows(QStringLiteral("员工资料表"), QStringLiteral("姓名"), QStringLiteral("ID"), QStringLiteral("提成率")));
    // Materialized on the file: the seek of the average cost is made once per line, not once per
    // sum that uses it, and the lines are found by their date, not read in document order to
    // spare a sort.
    const bool server = Db::main().isServer();
    const QString cost = average ? CostHistory::withUnitCost(server, QStringLiteral("l"), QStringLiteral("商品编号"), QStringLiteral("色"),
                                                              QStringLiteral("码"), QStringLiteral("条"), QStringLiteral("批"),
                                                              QStringLiteral("日"), QStringLiteral(":d1"), QStringLiteral(":d2"))
                                 : QStringLiteral("SELECT l.*, l.进价 AS 成本 FROM l");
    return s + QStringLiteral(", c AS %1(%2) ").arg(server ? QString() : QStringLiteral("MATERIALIZED "), cost);
}

// The discount on the first row of each document among rows grouped by `order`.
QString discountOnce(const QString& order) {
    return QStringLiteral("CASE WHEN ROW_NUMBER() OVER (PARTITION BY 单号 ORDER BY %1) = 1 THEN MAX(优惠) ELSE 0 END").arg(order);
}

QString documents(bool average) {
    // Grouped by number first: the groups come out in the order the discount's window wants.
    const QString inner = QStringLiteral(
                              "SELECT 日, 单号, 发货仓库, 客户名, 销售员, %1 AS 优惠金额, SUM(实价 * 数量) AS 小计, "
                              "SUM(成本 * 数量) AS 成本总额, SUM((实价 - 成本) * 数量) AS 毛利, MAX(人率) AS 人率, "
                              "SUM(人率 * (实价 - 成本) * 数量) AS 提成, SUM((实价 - 成本) * 数量 * 行率) AS 行提成 "
                              "FROM c GROUP BY 单号, 日, 发货仓库, 客户名, 销售员")
                              .arg(discountOnce(QStringLiteral("日, 发货仓库, 客户名, 销售员")));
    if (average)
        return QStringLiteral(
                   "SELECT 日 AS 短日期, 单号, 发货仓库, 客户名 AS 客户名称, 销售员 AS 业务员, 优惠金额, "
                   "ROUND(小计 - 优惠金额, 4) AS 销售总额, ROUND(毛利 - 优惠金额, 4) AS 总利润, ROUND(提成, 4) AS 提成总额 FROM (%1) d")
            .arg(inner);
    return QStringLiteral(
               "SELECT 日 AS 日期, 单号, 发货仓库, 客户名 AS 客户名称, 销售员 AS 业务员, ROUND(小计 - 优惠金额, 4) AS 本次总额, "
               "ROUND(成本总额, 4) AS 进价总额, 优惠金额, ROUND(毛利 - 优惠金额, 4) AS 利润, 人率 AS 提成率, "
               "ROUND(行提成, 4) AS 利润提成 FROM (%1) d")
        .arg(inner);
}

QString ranking() {
    const QString inner = QStringLiteral(
                              "SELECT 单号, 销售员, %1 AS 优惠, SUM(实价 * 数量) AS 小计, SUM((实价 - 成本) * 数量) AS 毛利, "
                              "SUM(人率 * (实价 - 成本) * 数量) AS 提成 FROM c GROUP BY 单号, 销售员")
                              .arg(discountOnce(QStringLiteral("销售员")));
    return QStringLiteral(
               "SELECT 销售员 AS 业务员, ROUND(SUM(小计) - SUM(优惠), 4) AS 销售总额, ROUND(SUM(优惠), 4) AS 优惠总额, "
               "ROUND(SUM(毛利) - SUM(优惠), 4) AS 总利润, ROUND(SUM(提成), 4) AS 提成总额 FROM (%1) d GROUP BY 销售员")
        .arg(inner);
}

QString detail(bool average) {
    if (average)
        return QStringLiteral(
            "SELECT 日 AS 短日期, 单号, 发货仓库, 客户名 AS 客户名称, 商品编号, 颜色, 尺码, 条码, 批次, 品名, 规格, 实价, 数量, "
            "ROUND(SUM(实价 * 数量), 4) AS 实价小计, 成本 AS 均价进价, ROUND(SUM(成本 * 数量), 4) AS 均价小计, "
            "ROUND(SUM(实价 * 数量) - SUM(成本 * 数量), 4) AS 利润 FROM c "
            "GROUP BY 日, 单号, 发货仓库, 客户名, 商品编号, 颜色, 尺码, 条码, 批次, 品名, 规格, 实价, 数量, 成本");
    return QStringLiteral(
        "SELECT 单号, 日 AS 短日期, 发货仓库, 客户名 AS 客户名称, 销售员 AS 业务员, 商品编号, 品名, 规格, 单位, 颜色, 尺码, 批次, "
        "进价, 实价, 数量, ROUND(SUM((实价 - 进价) * 数量), 4) AS 利润, MAX(人率) AS 提成率 FROM c "
        "GROUP BY 单号, 日, 发货仓库, 客户名, 销售员, 商品编号, 品名, 规格, 单位, 颜色, 尺码, 批次, 进价, 实价, 数量");
}

QString periods(bool monthly) {
    const QString key = monthly ? QStringLiteral("substr(日, 1, 7)") : QStringLiteral("日");
    const QString name = monthly ? QStringLiteral("销售月份") : QStringLiteral("销售日期");
    const QString inner = QStringLiteral(
                              "SELECT %1 AS 期, 单号, %2 AS 优惠, SUM(实价 * 数量) AS 小计, SUM((实价 - 成本) * 数量) AS 毛利 "
                              "FROM c GROUP BY 日, 单号")
                              .arg(key, discountOnce(QStringLiteral("日")));
    return QStringLiteral(
               "SELECT 期 AS %1, ROUND(SUM(小计) - SUM(优惠), 4) AS 总额, ROUND(SUM(毛利) - SUM(优惠), 4) AS 总利润, "
               "ROUND(SUM(优惠), 4) AS 优惠总额 FROM (%2) d GROUP BY 期")
        .arg(name, inner);
}

}  // namespace

Statement statement(const QString& report, bool averageCost, const QDate& from, const QDate& to,
                    const QString& warehouse) {
    QString body;
    if (report == QStringLiteral("销售单据利润表")) body = documents(averageCost);
    else if (report == QStringLiteral("销售业绩排行榜")) body = ranking();
    else if (report == QStringLiteral("销售明细利润表")) body = detail(averageCost);
    else if (report == QStringLiteral("销售每月利润表")) body = periods(true);
    else if (report == QStringLiteral("销售每日利润表")) body = periods(false);
    else return {};
    const bool one = warehouse != kAll;
    Statement s;
    s.sql = lines(averageCost, one) + body;
    s.params = {{":d1", from.toString(QStringLiteral("yyyy-MM-dd"))}, {":d2", to.toString(QStringLiteral("yyyy-MM-dd"))}};
    if (one) s.params.insert(QStringLiteral(":wh"), warehouse);
    return s;
}

}  // namespace Profit
