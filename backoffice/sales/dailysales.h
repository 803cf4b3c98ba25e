#pragma once
// 销售日报: the rows and the single values of the daily sales report (TSalesDayReport).
//
// The rows are the lines of the valid sales orders dated in the range (header 日期, both days whole)
// joined with their header: every column of both (JoinedColumns names the shared ones
// "销售记录表.列" / "销售记录明细表.列"), the line's 金额 (实价 × 数量) and, without a customer, the
// order's 本次总额 (Σ 实价 × 数量 over all its lines). A warehouse, salesman, operator or customer
// narrows them; every value is bound. The customer's balance is the one PartnerBalance gives its
// code (each order's 优惠金额 once).
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Db;

namespace DailySales {

inline const QString kAllWarehouses = QStringLiteral("所有仓库");
inline const QString kAllStaff = QStringLiteral("所有员工");

struct Filter {
    QDate from, to;
    QString warehouse = kAllWarehouses;  // header 仓库
    QString salesman = kAllStaff;        // header 业务员
    QString clerk = kAllStaff;           // header 操作员; the line's 录入员 is it or blank
    QString customerCode;                // header 客户编号; empty: every customer
    bool byDate = false;                 // by 日期, else by 单号
};

// `fields`: the dataset fields the report shows (Report::datasetFields of its template), each row
// carries only those that either table has or the report computes (金额, 本次总额); empty: every
// column of both. Throws DbError.
QList<QVariantMap> rows(const Db& db, const Filter& filter, const QStringList& fields = {});

struct Context {
    QString company, companyUrl, companyPhone, user;
    QString warehouseText, salesmanText, clerkText, fromText, toText;
    QDateTime now;
};
// The report's variables by name (a name missing from the map has no value). Throws DbError.
QVariantMap variables(const Db& db, const Filter& filter, const Context& context);

}  // namespace DailySales
