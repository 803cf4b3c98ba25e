/*
 * Reads the categories and products of the quick-pick lists, with one select per call and nothing
 * kept between calls. Database errors are not caught here and reach the caller.
 */
#include "cashdesk/quickpick.h"

#include "common/db.h"

namespace QuickPick {

QStringList topCategories(const Db& db) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select 类别名 from 类别表 where 级别=0 order by 类别名")))
        out << v.toString();
    return out;
}

QList<Item> products(const Db& db, const std::optional<QString>& category) {
    QString sql = QStringLiteral("select 商品编号,品名,规格,单位 from 商品表");
    Params p;
    // Tests whether a category was given, not whether it has text: an empty string still filters,
    // for products whose 商品类别 is empty.
    if (category) {
        sql += QStringLiteral(" where 商品类别=:s1");
        p.insert(QStringLiteral("s1"), *category);
    }
    sql += QStringLiteral(" order by 商品编号 limit %1").arg(kLimit);
    QList<Item> out;
    // The values follow the order of Item's fields: code, name, spec, unit.
    for (const Row& r : db.rows(sql, p))
        out.append({r.value(QStringLiteral("商品编号")).toString(), r.value(QStringLiteral("品名")).toString(),
                    r.value(QStringLiteral("规格")).toString(), r.value(QStringLiteral("单位")).toString()});
    return out;
}

QStringList subCategories(const Db& db, const QString& parent) {
    QStringList out;
    for (const QVariant& v : db.column(QStringLiteral("select 类别名 from 类别表 where 级别=1 and 母类别名=:p order by 类别名"),
                                       {{QStringLiteral("p"), parent}}))
        out << v.toString();
    return out;
}

}  // namespace QuickPick
