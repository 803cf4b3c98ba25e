#include "backoffice/partners/customerstatement.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

#include "common/db.h"
#include "common/dbstatement.h"
#include "common/enginevalues.h"
#include "common/notifier.h"
#include "common/oplog.h"

namespace CustomerStatement {

namespace {

using EngineValues::compare;
using EngineValues::compareTexts;
using EngineValues::fileRound4;
using EngineValues::serverRound4;
using EngineValues::Text;

// A valid line, and then the group of an order's lines it heads: 单号, 短日期 (its first ten
// characters), 付款说明, 客户名, 客户编号, 录入员, 付款方式 (a missing 付款说明, 录入员 or 付款方式 is
// ''), with 实价 × 数量, then their sum (null while no product was there).
struct Group {
    Text number, name, code;
    QString date, note, clerk, method;
    double sum = 0;
    bool summed = false;
    double discount = 0;  // the order's 优惠金额 on its first group
    bool operator==(const Group& o) const {
        return number == o.number && date == o.date && note == o.note && name == o.name && code == o.code &&
               clerk == o.clerk && method == o.method;
    }
};
// The database's order of the groups (GROUP BY 单号, 短日期, 付款说明, 客户名, 客户编号, 录入员, 付款方式).
bool before(const Group& a, const Group& b, bool nullsFirst) {
    if (const int c = compare(a.number, b.number, nullsFirst)) return c < 0;
    if (const int c = compareTexts(a.date, b.date)) return c < 0;
    if (const int c = compareTexts(a.note, b.note)) return c < 0;
    if (const int c = compare(a.name, b.name, nullsFirst)) return c < 0;
    if (const int c = compare(a.code, b.code, nullsFirst)) return c < 0;
    if (const int c = compareTexts(a.clerk, b.clerk)) return c < 0;
    return compareTexts(a.method, b.method) < 0;
}

// The customer's valid lines (kind 0), read as bare as they are stored (the range is taken as they
// are read), and the 优惠金额 of the customer's sales headers (kind 1), in one statement; %1: a
// condition on the line's 数量, %2: more rows (the running statement's).
// Columns: 种, 时间, 编号, 单号, 日期, 金额, 数量, 备注, 名称, 客户编号, 操作员, 付款方式.
QString linesSql(const QString& quantity, bool headers, const QString& more) {
    return QStringLiteral(
               "SELECT 0 AS 种, NULL AS 时间, NULL AS 编号, 单号, 短日期 AS 日期, 实价 AS 金额, 数量, 付款说明 AS 备注, "
               "客户名 AS 名称, 客户编号, 录入员 AS 操作员, 付款方式 FROM 销售记录明细表 "
               "WHERE 客户编号 = ? AND 有效 <> 0%1%2%3")
        .arg(quantity,
             headers ? QStringLiteral(" UNION ALL SELECT 1, NULL, NULL, 单号, NULL, COALESCE(优惠金额, 0), NULL, NULL, NULL, "
                                      "NULL, NULL, NULL FROM 销售记录表 WHERE 客户编号 = ?")
                     : QString(),
             more);
}
// The headers of orders whose header names another customer (written so by hand or an old
// program): by number, a few at a time.
const QString kHeadersByNumber =
    QStringLiteral("SELECT 单号, COALESCE(优惠金额, 0) FROM 销售记录表 WHERE 单号 IN (%1)");
// The customer's ledger rows that count, those paid from..to: the placeholders of the code and
// the two days.
QString ledgerRows(const QString& code, const QString& from, const QString& to) {
    return QStringLiteral("FROM 客户余额明细账 WHERE 单位编号 = %1 AND 付款金额 IS NOT NULL AND substr(付款日期, 1, 10) >= %2 "
                          "AND substr(付款日期, 1, 10) <= %3")
        .arg(code, from, to);
}
// The opening row (kind 2) and the ledger rows in range (kind 3), in the same columns.
const QString kRunningMore = QStringLiteral(
    " UNION ALL SELECT 2, 时间, '', '', substr(时间, 1, 10), 期初余额, NULL, '期初', 客户名称, 客户编号, '', '' "
    "FROM 客户表 WHERE 客户编号 = ? "
    "UNION ALL SELECT 3, 时间, CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, NULL, "
    "COALESCE(备注, ''), 单位名称, 单位编号, COALESCE(操作员, ''), COALESCE(付款方式, '') ") +
    ledgerRows(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"));

// The first ten characters of a text, as substr(x, 1, 10) takes them (a character beyond U+FFFF
// is one).
QString firstTen(const QString& s) {
    qsizetype i = 0;
    for (int n = 0; n < 10 && i < s.size(); ++n) i += s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    return i == s.size() ? s : s.left(i);
}

const QString kOpening = QStringLiteral(
    "SELECT '' AS 编号, '' AS 单号, substr(时间, 1, 10) AS 日期, 期初余额 AS 付款金额, '期初' AS 备注, 客户名称, 客户编号, "
    "'' AS 操作员, '' AS 付款方式, '' AS 销售单号 FROM 客户表 WHERE 客户编号 = :code");
const QString kLedger = QStringLiteral(
    "SELECT CAST(编号 AS TEXT), COALESCE(单号, ''), substr(付款日期, 1, 10), 付款金额, '付款', 单位名称, 单位编号, "
    "COALESCE(操作员, ''), COALESCE(付款方式, ''), COALESCE(销售单号, '') ") +
    ledgerRows(QStringLiteral(":code"), QStringLiteral(":from"), QStringLiteral(":to"));

// A page's column names. Its rows are copies of one row of those names (a copy only duplicates the
// map's nodes, where filling an empty map compares names at each insert).
class Shape {
public:
    explicit Shape(const QStringList& names) {
        for (const QString& n : names) template_.insert(n, QVariant());
        for (auto it = template_.cbegin(); it != template_.cend(); ++it) order_ << int(names.indexOf(it.key()));
    }
    // values: one per name, in the names' order (moved into the row).
    Row row(QVariant* values) const {
        Row r = template_;
        auto it = r.begin();
        for (const int i : order_) (it++).value() = std::move(values[i]);
        return r;
    }

private:
    Row template_;
    QList<int> order_;
};
// 时间, 编号, 单号, 日期, 付款金额, 类型, 备注, 客户名称, 客户编号, 操作员, 付款方式; the sales and returns pages
// leave out 时间 and 类型.
enum Column { Time, Id, Number, Date, Amount, Kind, Note, Name, Code, Clerk, Method, Columns };
const Shape& runningShape() {
    static const Shape s({QStringLiteral("时间"), QStringLiteral("编号"), QStringLiteral("单号"), QStringLiteral("日期"),
                          QStringLiteral("付款金额"), QStringLiteral("类型"), QStringLiteral("备注"), QStringLiteral("客户名称"),
                          QStringLiteral("客户编号"), QStringLiteral("操作员"), QStringLiteral("付款方式")});
    return s;
}
const Shape& salesShape() {
    static const Shape s({QStringLiteral("编号"), QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("付款金额"),
                          QStringLiteral("备注"), QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("操作员"),
                          QStringLiteral("付款方式")});
    return s;
}

Params params(const Range& r) {
    return {{QStringLiteral("code"), r.code},
            {QStringLiteral("from"), r.from.toString(Qt::ISODate)},
            {QStringLiteral("to"), r.to.toString(Qt::ISODate)}};
}
}  // namespace

QList<Row> rows(const Db& db, Page page, const Range& r) {
    if (page == Page::Payments)
        return db.rows(QStringLiteral("SELECT * FROM (%1 UNION ALL %2) u ORDER BY 日期, 单号").arg(kOpening, kLedger),
                       params(r));

    const bool running = page == Page::Running;
    const QString quantity = page == Page::Sales   ? QStringLiteral(" AND 数量 > 0")
                             : page == Page::Returns ? QStringLiteral(" AND 数量 < 0")
                                                     : QString();
    const QString from = r.from.toString(Qt::ISODate), to = r.to.toString(Qt::ISODate);
    // The file's engine is read directly: Qt's query would cache and convert every value of every
    // row once more.
    DbStatement q(db, linesSql(quantity, page != Page::Returns, running ? kRunningMore : QString()));
    QVariantList values{r.code};  // the statement's values, in the order of its "?"
    if (page != Page::Returns) values << r.code;
    if (running) values << r.code << r.code << from << to;

    // The lines of 短日期 in range; each number's discount (its first header, should it be written
    // twice); the running statement's opening and ledger rows as read.
    const QString none = QStringLiteral("");
    const auto text = [&none](const QVariant& v) { return v.isNull() ? none : v.toString(); };
    QList<Group> lines;
    QHash<QString, double> discount;
    struct Other {
        Text time;
        std::array<QVariant, Columns> values;
    };
    QList<Other> opening, ledger;
    for (bool row = q.run(values); row; row = q.next()) {
        const int kind = q.value(0).toInt();
        if (kind == 0) {
            const QVariant day = q.value(4);
            if (day.isNull()) continue;
            QString date = firstTen(day.toString());
            if (compareTexts(date, from) < 0 || compareTexts(date, to) > 0) continue;
            Group line{Text::of(q.value(3)), Text::of(q.value(8)), Text::of(q.value(9)), std::move(date),
                       text(q.value(7)),     text(q.value(10)),    text(q.value(11))};
            const QVariant price = q.value(5), count = q.value(6);
            if (!price.isNull() && !count.isNull()) {
                line.sum = price.toDouble() * count.toDouble();
                line.summed = true;
            }
            lines << std::move(line);
        } else if (kind == 1) {
            const QString n = q.value(3).toString();
            if (!discount.contains(n)) discount.insert(n, q.value(5).toDouble());
        } else {
            Other o{Text::of(q.value(1)), {}};
            for (int c = Time; c < Columns; ++c) o.values[c] = q.value(c + 1);
            o.values[Kind] = kind == 2 ? QStringLiteral("期初") : QStringLiteral("付款");
            (kind == 2 ? opening : ledger) << std::move(o);
        }
    }

    // The groups in the database's order (GROUP BY, its order of texts), each summing its lines in
    // the order they were read, as the database's SUM adds them.
    const bool nullsFirst = !db.isServer();
    QList<qsizetype> byKey(lines.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](qsizetype a, qsizetype b) { return before(lines.at(a), lines.at(b), nullsFirst); });
    QList<Group> groups;
    for (const qsizetype i : std::as_const(byKey)) {
        Group& line = lines[i];
        if (!groups.isEmpty() && groups.last() == line) {
            Group& g = groups.last();
            if (line.summed) g.sum = g.summed ? g.sum + line.sum : line.sum, g.summed = true;
        } else {
            groups << std::move(line);
        }
    }

    // An order's first group in that order: its number differs from the group's before.
    const auto heads = [&groups](qsizetype i) {
        return !groups.at(i).number.null && (i == 0 || !(groups.at(i - 1).number == groups.at(i).number));
    };
    if (page != Page::Returns) {
        // Orders whose header names another customer: their headers by number.
        QVariantList missing;
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (heads(i) && !discount.contains(groups.at(i).number.text)) missing << groups.at(i).number.text;
        for (qsizetype at = 0; at < missing.size(); at += 500) {
            const QVariantList some = missing.mid(at, 500);
            QStringList marks(some.size(), QStringLiteral("?"));
            QSqlQuery h = db.execList(kHeadersByNumber.arg(marks.join(QLatin1Char(','))), some);
            while (h.next())
                if (!discount.contains(h.value(0).toString())) discount.insert(h.value(0).toString(), h.value(1).toDouble());
        }
    }
    // Each order's discount goes with that group (a group without a number has no header): its
    // amount counts it, the others' do not.
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (heads(i)) groups[i].discount = discount.value(groups.at(i).number.text, 0.0);
    // The sales and returns pages: by 短日期, then 单号 (a missing one first on both databases).
    if (!running)
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            if (const int c = compareTexts(a.date, b.date)) return c < 0;
            return compare(a.number, b.number, true) < 0;
        });

    // Amounts with the statement's signs (a sale takes from the customer's balance), rounded to
    // four decimals as the database rounds them.
    const auto round4 = db.isServer() ? serverRound4 : fileRound4;
    const auto salesValues = [&](const Group& g) {
        QVariant amount(QMetaType::fromType<double>());
        if (g.summed)
            amount = round4(page == Page::Running ? g.discount - g.sum : page == Page::Sales ? g.sum - g.discount : -g.sum);
        return std::array<QVariant, Columns>{g.date, none, g.number.value(), g.date, amount, QStringLiteral("销售"),
                                             running ? none : QStringLiteral("销售"), g.name.value(), g.code.value(),
                                             g.clerk, g.method};
    };
    QList<Row> out;
    if (!running) {
        // The sales and returns pages have no 时间 and 类型.
        out.reserve(groups.size());
        for (const Group& g : std::as_const(groups)) {
            auto v = salesValues(g);
            std::array<QVariant, 9> shown{std::move(v[Id]),   std::move(v[Number]), std::move(v[Date]),
                                          std::move(v[Amount]), std::move(v[Note]), std::move(v[Name]),
                                          std::move(v[Code]),  std::move(v[Clerk]), std::move(v[Method])};
            out << salesShape().row(shown.data());
        }
        return out;
    }

    // The running statement: the opening row, the sales and the ledger rows, then in order of 时间
    // (rows of one 时间 keep that order).
    struct Place {
        const Text* time;
        int source;  // 0 opening, 1 sales, 2 ledger
        qsizetype index;
    };
    QList<Text> days;
    days.reserve(groups.size());
    for (const Group& g : std::as_const(groups)) days << Text{g.date, false};
    QList<Place> order;
    order.reserve(opening.size() + groups.size() + ledger.size());
    for (qsizetype i = 0; i < opening.size(); ++i) order << Place{&opening.at(i).time, 0, i};
    for (qsizetype i = 0; i < groups.size(); ++i) order << Place{&days.at(i), 1, i};
    for (qsizetype i = 0; i < ledger.size(); ++i) order << Place{&ledger.at(i).time, 2, i};
    std::stable_sort(order.begin(), order.end(),
                     [nullsFirst](const Place& a, const Place& b) { return compare(*a.time, *b.time, nullsFirst) < 0; });
    out.reserve(order.size());
    for (const Place& at : std::as_const(order)) {
        if (at.source == 1) {
            auto v = salesValues(groups.at(at.index));
            out << runningShape().row(v.data());
        } else {
            out << runningShape().row((at.source == 0 ? opening : ledger)[at.index].values.data());
        }
    }
    return out;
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
