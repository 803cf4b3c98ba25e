/*
 * Builds the parts of a date-range search: the choices for its filter box and the SQL with bound
 * values. A choice from filterValues is meant to come back as build's filterValue, and the two
 * share the word 全部, which stands for no filter.
 */
#include "backoffice/core/datesearch.h"

#include "common/listvalues.h"

#include "platform/clock.h"

namespace DateSearch {

// The pieces are joined without added spaces, so selectHead must end ready for a condition and
// selectTail must start with its own space. Head "select * from t where ", date field d and filter
// c give "... where d >= :pds_from and d <= :pds_to and c = :pds_filter". Both end dates are
// included.
Statement build(const QString& selectHead, const QString& dateField, const QString& selectTail,
                const QString& filterColumn, const QString& filterValue, const QDate& from, const QDate& to,
                const Params& headParams) {
    Statement s;
    s.params = headParams;
    s.sql = selectHead + dateField + QStringLiteral(" >= :pds_from and ") + dateField + QStringLiteral(" <= :pds_to");
    s.params.insert(QStringLiteral(":pds_from"), Clock::dateText(from));
    s.params.insert(QStringLiteral(":pds_to"), Clock::dateText(to));
    if (!filterValue.isEmpty() && filterValue != QStringLiteral("全部") && !filterColumn.isEmpty()) {
        s.sql += QStringLiteral(" and ") + filterColumn + QStringLiteral(" = :pds_filter");
        s.params.insert(QStringLiteral(":pds_filter"), filterValue);
    }
    s.sql += selectTail;
    return s;
}

QStringList filterValues(const Db& db, const QString& filterField) {
    QStringList list{QStringLiteral("全部")};
    QVariantList values;
    if (filterField == QStringLiteral("业务员"))
        values = db.column(QStringLiteral("select 姓名 from 员工资料表"));
    else if (filterField == QStringLiteral("商品类别"))
        values = db.column(QStringLiteral("select 类别名 from 类别表"));
    else if (filterField == QStringLiteral("目标仓库") || filterField == QStringLiteral("发货仓库") ||
             filterField == QStringLiteral("仓库"))
        values = db.column(QStringLiteral("select 仓库 from 仓库表"));
    else
        return list + ListValues::texts(db, filterField);
    // Names keep query order, duplicates included; an empty one would act as no filter in build.
    for (const QVariant& v : values) list << v.toString();
    return list;
}

}  // namespace DateSearch
