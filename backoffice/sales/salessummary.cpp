/*
 * Turns a summary mode, a value and a date range into one SELECT with its title and bound
 * parameters, without running it. A static table describes each mode as fragments of SQL;
 * statement() looks the mode up, picks the source, collects the conditions and joins the pieces.
 * The other functions answer what the window needs around it: the modes to offer, the list for the
 * value box and the dialog behind its button. valueSource() and picker() spell out mode names
 * again, so a renamed or added mode may need a change there as well as in the table.
 */
#include "backoffice/sales/salessummary.h"

#include "common/listvalues.h"
#include "common/utils.h"

namespace SalesSummary {

namespace {

// What a mode reads, and with it the alias its fragments must use: l for the sales lines, p for
// the money ledger, g for the sales lines grouped in a subquery.
enum class Source { Lines, Ledger, BySalesman };

// One mode: its statement is "SELECT select FROM <source> WHERE <valid, dates, extra, filter>
// [GROUP BY groupBy] [ORDER BY orderBy]". Column names are the program's own; l is the line,
// p the ledger row.
struct Mode {
    const char* name;
    const char* prefix;       // the title before the value
    const char* filter;       // the column the value narrows; empty: the value is only shown
    // The fields from here on have defaults. Entries are filled by position, so one that sets a
    // late field must spell out those before it.
    Source source = Source::Lines;
    const char* select = "";
    // Empty where the ledger rows are listed one by one rather than added up.
    const char* groupBy = "";
    const char* orderBy = "";
    // False for 按负数销售统计 alone, whose title is the fixed prefix even when a value narrows it.
    bool appendValue = true;  // the value follows the prefix in the title
    const char* extra = "";   // a further condition of the mode
    // Set for 按客户名称 alone, so part of a customer's name is enough.
    bool contains = false;    // the filter column contains the value (else equals it)
};

// Lines of equal quantity and equal other keys add up in one row where 数量 is a key. A grouping
// does not lead with an indexed column (单号, 发货仓库): the lines are read once in table order
// rather than row by row through the index.
const QList<Mode>& table() {
    // The order matters: modes() takes the first kListed entries, so a listed mode goes before the
    // hand-typed one. The list is built once and stays, which lets find() hand out pointers into
    // it.
    static const QList<Mode> t = {
        {"按商品编号", " 商品编号-", "l.商品编号", Source::Lines,
         "l.发货仓库, l.单号, l.商品编号, l.品名, l.规格, l.单位, l.品牌, l.折扣, l.销售员 AS 业务员, l.特价, "
         "SUM(l.数量) AS 数量, l.备注, l.单价, l.实价, SUM(l.数量 * l.实价) AS 实价小计",
         "l.短日期, l.发货仓库, l.单号, l.商品编号, l.品名, l.规格, l.单位, l.品牌, l.数量, l.备注, l.单价, l.实价, "
         "l.折扣, l.销售员, l.特价",
         "l.单号, l.商品编号"},
        {"按仓库", " 仓库-", "l.发货仓库", Source::Lines,
         "l.客户名 AS 客户名称, l.发货仓库, l.单号, l.商品类别, l.商品编号, l.品名, l.规格, l.单位, l.品牌, "
         "l.备注 AS 备注行, l.销售员 AS 业务员, l.特价, l.折扣, l.单价, l.实价, SUM(l.数量) AS 数量, "
         "SUM(l.数量 * l.实价) AS 小计",
         "l.客户名, l.发货仓库, l.单号, l.商品类别, l.商品编号, l.品名, l.规格, l.单位, l.品牌, l.备注, l.短日期, "
         "l.折扣, l.销售员, l.特价, l.实价, l.单价",
         "l.发货仓库, l.单号, l.商品编号"},
        {"按仓库汇总", " 仓库-", "l.发货仓库", Source::Lines,
         "l.发货仓库, SUM(l.数量) AS 数量, SUM(l.数量 * l.实价) AS 金额小计", "l.发货仓库", "l.发货仓库"},
        {"按商品类别汇总", " 商品类别-", "l.商品类别", Source::Lines,
         "l.商品类别, SUM(l.数量) AS 销量, SUM(l.数量 * l.实价) AS 实价小计", "l.商品类别", "l.商品类别"},
        {"按业务员汇总", " 业务员-", "g.销售员", Source::BySalesman,
         "g.发货仓库 AS 仓库, g.销售员 AS 业务员, SUM(g.销量) AS 销量, SUM(g.小计) - SUM(g.优惠) AS 实价小计, "
         "SUM(g.优惠) AS 优惠金额",
         "g.发货仓库, g.销售员", "g.发货仓库, g.销售员"},
        {"按业务员查询", " 业务员-", "l.销售员", Source::Lines,
         "l.发货仓库 AS 仓库, l.销售员 AS 业务员, l.商品编号, l.品名, l.规格, l.单位, SUM(l.数量) AS 销量, "
         "SUM(l.数量 * l.实价) AS 实价小计",
         "l.商品编号, l.发货仓库, l.销售员, l.品名, l.规格, l.单位", "l.发货仓库, l.销售员, l.商品编号"},
        {"按品名汇总", " 品名-", "l.品名", Source::Lines,
         "l.品名, l.单位, SUM(l.数量) AS 销量, SUM(l.数量 * l.实价) AS 实价小计", "l.品名, l.单位", "l.品名, l.单位"},
        {"按品牌汇总", " 品牌-", "l.品牌", Source::Lines,
         "l.品牌, SUM(l.数量) AS 销量, SUM(l.数量 * l.实价) AS 实价小计", "l.品牌", "l.品牌"},
        {"按备注行", " 商品行-", "l.备注", Source::Lines,
         "l.单号, l.商品编号, l.品名, l.规格, l.单位, SUM(l.数量) AS 数量, l.备注 AS 备注行, l.实价, "
         "SUM(l.数量 * l.实价) AS 实价小计",
         "l.短日期, l.单号, l.商品编号, l.品名, l.规格, l.单位, l.数量, l.备注, l.实价", "l.单号, l.商品编号"},
        {"按负数销售统计", " 按负数销售统计", "l.发货仓库", Source::Lines,
         "l.发货仓库, l.商品编号, l.品名, l.规格, l.单位, SUM(l.数量) AS 销量, SUM(l.数量 * l.实价) AS 实价小计",
         "l.短日期, l.发货仓库, l.商品编号, l.品名, l.规格, l.单位", "l.发货仓库, l.商品编号, l.短日期", false,
         "l.数量 < 0"},
        {"按优惠金额统计", " 仓库-", "", Source::Lines,
         "l.单号, l.发货仓库, l.商品编号, l.品名, l.规格, l.单位, l.品牌, l.折扣, l.销售员 AS 业务员, "
         "SUM(l.数量) AS 数量, l.单价, SUM(l.数量 * l.单价) AS 单价小计, l.实价, SUM(l.数量 * l.实价) AS 实价小计",
         "l.短日期, l.发货仓库, l.单号, l.商品编号, l.品名, l.规格, l.单位, l.品牌, l.数量, l.备注, l.单价, l.实价, "
         "l.折扣, l.销售员, l.特价",
         "l.单号, l.商品编号"},
        {"按付款方式汇总", " 付款方式-", "p.付款方式", Source::Ledger, "p.付款方式, SUM(p.付款金额) AS 付款金额",
         "p.付款方式", "p.付款方式"},
        {"按付款方式查询", " 付款方式-", "p.付款方式", Source::Ledger,
         "p.单号, p.仓库, p.单位名称, p.单位编号, p.付款日期, p.付款金额, p.付款方式, p.操作员", "",
         "p.付款日期, p.编号"},
        {"按付款方式以操作员筛选", " 操作员-", "p.操作员", Source::Ledger,
         "p.单号, p.仓库, p.单位名称, p.单位编号, p.付款日期, p.付款金额, p.付款方式, p.操作员", "",
         "p.付款日期, p.编号"},
        {"按客户名称", " 按客户名称", "l.客户名", Source::Lines,
         "l.单号, l.客户编号, l.客户名 AS 客户名称, l.商品编号, l.品名, l.规格, l.单位, SUM(l.数量) AS 数量, l.单价, "
         "l.实价, SUM(l.数量 * l.实价) AS 小计",
         "l.商品编号, l.单号, l.客户编号, l.客户名, l.品名, l.规格, l.单位, l.单价, l.实价", "l.单号, l.商品编号",
         true, "", true},
        {"按发货数量累计", " 仓库-", "l.发货仓库", Source::Lines,
         "l.发货仓库, l.商品编号, l.品名, l.规格, l.单位, l.商品备注, SUM(l.数量) AS 销量",
         "l.商品编号, l.发货仓库, l.品名, l.规格, l.单位, l.商品备注", "l.发货仓库, l.商品编号"},
        // Not in the list: runs when typed by hand.
        {"按商品备注", " 商品备注-", "l.商品备注", Source::Lines,
         "l.单号, l.商品编号, l.品名, l.规格, l.单位, SUM(l.数量) AS 数量, l.商品备注, l.实价, "
         "SUM(l.数量 * l.实价) AS 实价小计",
         "l.短日期, l.单号, l.商品编号, l.品名, l.规格, l.单位, l.数量, l.商品备注, l.实价", "l.单号, l.商品编号"},
    };
    return t;
}
// The table holds 17 entries, of which the last stays out of the drop-down. Adding a listed mode
// means raising this too.
constexpr int kListed = 16;

// Exact match on the whole text; null tells the caller that the text is no mode.
const Mode* find(const QString& name) {
    for (const Mode& m : table())
        if (name == QString::fromUtf8(m.name)) return &m;
    return nullptr;
}

// Both days whole: from the first day's start to before the day after the last.
const QString kLineDates = QStringLiteral("l.有效 <> 0 AND l.短日期 >= :from AND l.短日期 < :after");

}  // namespace

const QStringList& modes() {
    static const QStringList m = [] {
        QStringList out;
        for (int i = 0; i < kListed; ++i) out << QString::fromUtf8(table().at(i).name);
        return out;
    }();
    return m;
}

// An exact match against each list; a mode in none of them, such as 按商品编号 or 按客户名称, gets no value
// list.
ValueSource valueSource(const QString& mode) {
    static const QList<std::pair<QStringList, ValueSource>> sources = {
        {{"按业务员查询", "按业务员汇总", "按付款方式以操作员筛选"}, ValueSource::Staff},
        {{"按仓库", "按仓库汇总", "按发货数量累计", "统计负数销售"}, ValueSource::Warehouses},
        {{"按付款方式汇总", "按付款方式查询"}, ValueSource::Accounts},
        {{"按商品类别", "按商品类别汇总"}, ValueSource::Categories},
        {{"按品名", "按品名汇总"}, ValueSource::ProductNames},
        {{"按商品备注"}, ValueSource::ProductRemarks},
        {{"按备注行"}, ValueSource::LineRemarks},
        {{"按品牌", "按品牌汇总"}, ValueSource::Brands},
    };
    for (const auto& [names, source] : sources)
        if (names.contains(mode)) return source;
    return ValueSource::None;
}

QStringList valueList(const Db& db, const QString& mode, const CachedLists& cached) {
    // Takes the list by value, so adding 全部 leaves the cached list as it was.
    const auto cachedThenAll = [](QStringList l) {
        l << kAll;
        return l;
    };
    const auto allThen = [](const QStringList& l) { return QStringList{kAll} + l; };
    switch (valueSource(mode)) {
    case ValueSource::Staff: return cachedThenAll(cached.staff);
    case ValueSource::Warehouses: return cachedThenAll(cached.warehouses);
    case ValueSource::Accounts: return cachedThenAll(cached.accounts);
    case ValueSource::Categories: return allThen(cached.categories);
    case ValueSource::ProductNames: {
        QStringList names;
        for (const QVariantMap& r : db.rows(QStringLiteral("SELECT 品名 FROM 品名表 ORDER BY 品名")))
            names << r.value(QStringLiteral("品名")).toString();
        return allThen(names);
    }
    case ValueSource::ProductRemarks: return allThen(ListValues::texts(db, QStringLiteral("备注")));
    case ValueSource::LineRemarks: return allThen(ListValues::texts(db, QStringLiteral("销售单备注行")));
    case ValueSource::Brands: return allThen(ListValues::texts(db, QStringLiteral("品牌")));
    case ValueSource::None: break;
    }
    return {};
}

Picker picker(const QString& mode) {
    if (mode == QStringLiteral("按商品编号")) return Picker::ProductCode;
    if (mode == QStringLiteral("按品名汇总") || mode == QStringLiteral("按品名")) return Picker::ProductName;
    if (mode == QStringLiteral("按客户名称")) return Picker::Partner;
    return Picker::None;
}

// Unknown text returns before anything is built. Otherwise both dates are bound, and the value is
// bound only when a condition names :value, so the parameters match the placeholders.
std::optional<Statement> statement(const QString& modeText, const QString& value, const QDate& from, const QDate& to) {
    const Mode* m = find(modeText);
    if (!m) return std::nullopt;
    Statement s;
    // With the value A1, 按商品编号 gives “ 商品编号-A1”; 全部 appears in the title too, though it adds no
    // condition.
    s.title = QString::fromUtf8(m->prefix) + (m->appendValue ? value : QString());
    s.params.insert(QStringLiteral("from"), from.toString(Qt::ISODate));
    // Compared with <, not <=: for a range ending on 31 March this is 1 April, so a line stamped
    // 31 March 18:20 still counts.
    s.params.insert(QStringLiteral("after"), to.addDays(1).toString(Qt::ISODate));

    QStringList where;
    QString source;
    switch (m->source) {
    case Source::Lines:
        source = QStringLiteral("销售记录明细表 l");
        where << kLineDates;
        break;
    case Source::Ledger:
        source = QStringLiteral("客户余额明细账 p");
        where << QStringLiteral("p.付款金额 IS NOT NULL AND p.付款日期 >= :from AND p.付款日期 < :after");
        break;
    // The dates apply inside the subquery and the value outside it, after the rows are numbered,
    // so a filter cannot move the discount to another row. A document with a discount of 10 and
    // lines of 60 by A and 40 by B from one warehouse gives A 60 - 10 = 50 and B 40, together 90.
    case Source::BySalesman:
        // One row per document, warehouse and salesman; the document's discount on its first row.
        source = QStringLiteral(
                     "(SELECT l.单号, l.发货仓库, l.销售员, SUM(l.数量) AS 销量, SUM(l.数量 * l.实价) AS 小计, "
                     "CASE WHEN ROW_NUMBER() OVER (PARTITION BY l.单号 ORDER BY l.发货仓库, l.销售员) = 1 "
                     "THEN COALESCE((SELECT MAX(h.优惠金额) FROM 销售记录表 h WHERE h.单号 = l.单号), 0) ELSE 0 END AS 优惠 "
                     "FROM 销售记录明细表 l WHERE ") +
                 kLineDates + QStringLiteral(" GROUP BY l.销售员, l.发货仓库, l.单号) g");
        break;
    }
    if (*m->extra) where << QString::fromUtf8(m->extra);
    // A mode without a filter column, such as 按优惠金额统计, ignores the value here; it shows in the
    // title alone.
    if (*m->filter && value != kAll) {
        if (m->contains) {
            where << QString::fromUtf8(m->filter) + QStringLiteral(" LIKE :value ESCAPE '\\'");
            // The clause declares the backslash as its escape character, so the pattern from
            // likeContains() has to escape with the same one.
            s.params.insert(QStringLiteral("value"), likeContains(value));
        } else {
            where << QString::fromUtf8(m->filter) + QStringLiteral(" = :value");
            s.params.insert(QStringLiteral("value"), value);
        }
    }
    s.sql = QStringLiteral("SELECT ") + QString::fromUtf8(m->select) + QStringLiteral(" FROM ") + source;
    // Empty for 按业务员汇总 with 全部, whose dates are already inside the subquery; a bare WHERE would be
    // a syntax error.
    if (!where.isEmpty()) s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (*m->groupBy) s.sql += QStringLiteral(" GROUP BY ") + QString::fromUtf8(m->groupBy);
    if (*m->orderBy) s.sql += QStringLiteral(" ORDER BY ") + QString::fromUtf8(m->orderBy);
    return s;
}

}  // namespace SalesSummary
