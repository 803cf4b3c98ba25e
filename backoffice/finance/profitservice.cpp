#include "backoffice/finance/profitservice.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <numeric>
#include <string_view>
#include <exception>
#include <thread>
#include <vector>

#include "common/bytesmap.h"
#include "common/costhistory.h"
#include "common/db.h"
#include "common/enginevalues.h"

namespace Profit {

const QStringList& reports() {
    static const QStringList r = {"销售每日利润表", "销售每月利润表", "销售明细利润表", "销售业绩排行榜", "销售单据利润表"};
    return r;
}

namespace {

using EngineValues::Text;

const QString kAll = QStringLiteral("所有仓库");

// The texts of a line a report may group by, in the order of their columns below.
enum Field { Day, Number, Warehouse, Customer, Clerk, Code, Colour, Size, Barcode, Batch, Name, Spec, Unit, kTexts,
             Price = kTexts, Quantity, Cost, Recorded };
const char* const kTextColumns[kTexts] = {"x.短日期", "x.单号", "x.发货仓库", "x.客户名", "x.销售员", "x.商品编号", "x.颜色",
                                          "x.尺码", "x.条码", "x.批次", "x.品名", "x.规格", "x.单位"};

// A salesperson's 提成率 as stored (shown as it is) and as a factor (empty text counts 0, as the
// database's arithmetic takes it).
struct Rate {
    QVariant value;
    double factor = 0;
    bool null() const { return value.isNull(); }
};

struct Line {
    double price = 0, quantity = 0, cost = 0, recorded = 0;  // 实价, 数量, the basis's unit cost, 进价
    double discount = 0;                                     // the document's 优惠金额 (its first header)
    double lineRate = 0;                                     // the line's own 提成率
    bool lineRateNull = true;
    const Rate* rate = nullptr;  // the salesperson's
    std::uint32_t texts = 0;     // where its texts' numbers start in Read::ids

    double number(int f) const { return f == Price ? price : f == Quantity ? quantity : f == Cost ? cost : recorded; }
    double profit() const { return (price - cost) * quantity; }
};

// A sum as the database's SUM makes it: empty while every value summed was empty.
struct Sum {
    double value = 0;
    bool any = false;
    void add(double v) { value += v, any = true; }
    void add(const Sum& s) {
        if (s.any) add(s.value);
    }
};

// The distinct texts of one column, each read once (a month has a few thousand names and days
// among a hundred thousand lines), and their order: number 0 is the missing text.
struct Column {
    Bytes::Map<std::uint32_t> numbers;
    std::vector<Text> texts = {Text()};
    std::vector<std::string_view> utf8 = {std::string_view()};  // the same texts as read (the map's keys)
    std::vector<std::uint32_t> rank;  // by number: the text's place in the database's order

    std::uint32_t number(std::string_view bytes) {
        const auto found = numbers.find(bytes);
        if (found != numbers.end()) return found->second;
        const auto n = std::uint32_t(texts.size());
        texts.push_back(Text{QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), false});
        utf8.push_back(numbers.emplace(std::string(bytes), n).first->first);
        return n;
    }
    // ordered: ranks in the database's order of the texts; else in the order they were first read,
    // which groups alike all the same.
    void order(bool ordered) {
        if (!ordered) {
            rank.resize(texts.size());
            std::iota(rank.begin(), rank.end(), 0u);
            return;
        }
        std::vector<std::uint32_t> byText(texts.size());
        std::iota(byText.begin(), byText.end(), 0u);
        std::sort(byText.begin(), byText.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return EngineValues::compare(texts[a], texts[b], true) < 0; });
        rank.assign(texts.size(), 0);
        for (std::uint32_t i = 0; i < byText.size(); ++i) rank[byText[i]] = i;
    }
};

struct Read {
    std::vector<Line> lines;
    std::array<int, kTexts> slot;  // where a field stands among a line's texts
    std::vector<Column> columns;   // by slot
    std::vector<std::uint32_t> ids;  // each line's texts, by their column's numbers
    QHash<QString, Rate> rates;    // by 姓名: the first staff row of the name

    std::uint32_t id(const Line& l, int f) const { return ids[l.texts + slot[f]]; }
    const Text& text(const Line& l, int f) const { return columns[slot[f]].texts[id(l, f)]; }
    std::uint32_t rank(const Line& l, int f) const { return columns[slot[f]].rank[id(l, f)]; }
    QVariant value(const Line& l, int f) const { return text(l, f).value(); }
};

// The first row (lowest id) of each key of a table: a number's first header, a name's first staff row.
QString firstRows(const char* table, const char* key, const char* id, const char* value) {
    return QStringLiteral("(SELECT f.%2, f.%4 FROM %1 f WHERE NOT EXISTS (SELECT 1 FROM %1 e WHERE e.%2 = f.%2 AND e.%3 < f.%3))")
        .arg(QString::fromUtf8(table), QString::fromUtf8(key), QString::fromUtf8(id), QString::fromUtf8(value));
}

// The first `n` characters of a text in UTF-8, as substr(text, 1, n) takes them.
std::string_view firstCharacters(std::string_view utf8, int n) {
    size_t i = 0;
    for (int k = 0; i < utf8.size(); ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && k++ == n) break;
    return utf8.substr(0, i);
}

// The valid lines of the period with the fields `texts`, their document's discount and the unit
// cost of the basis; with the salespersons' rates when `rates`.
Read readLines(const Db& db, const std::vector<Field>& texts, bool average, bool rates, const QString& from, const QString& to,
               const QString& warehouse) {
    QStringList columns = {QStringLiteral("COALESCE(x.实价, 0)"), QStringLiteral("COALESCE(x.数量, 0)"), QStringLiteral("COALESCE(x.进价, 0)"),
                           QStringLiteral("x.提成率"), QStringLiteral("COALESCE(h.优惠金额, 0)")};
    // The average cost: the line's variant, looked up among the period's history rows read once.
    const int keyColumn = int(columns.size());
    if (average) columns << CostHistory::variantKeyColumns(QStringLiteral("x"));
    std::vector<Field> read = texts;
    if (average && std::find(read.begin(), read.end(), Day) == read.end()) read.push_back(Day);
    if (rates && std::find(read.begin(), read.end(), Clerk) == read.end()) read.push_back(Clerk);
    const int first = int(columns.size());
    for (Field f : read) columns << QString::fromUtf8(kTextColumns[f]);
    const bool one = warehouse != kAll;
    Params params = {{QStringLiteral(":d1"), from}, {QStringLiteral(":d2"), to}};
    if (one) params.insert(QStringLiteral(":wh"), warehouse);
    const QString where = QStringLiteral("x.有效 <> 0 AND x.短日期 >= :d1 AND x.短日期 <= :d2%1")
                              .arg(one ? QStringLiteral(" AND x.发货仓库 = :wh") : QString());
    const QString sql = QStringLiteral("SELECT %1 FROM 销售记录明细表 x LEFT JOIN %2 h ON h.单号 = x.单号 WHERE %3")
                            .arg(columns.join(QStringLiteral(", ")), firstRows("销售记录表", "单号", "编号", "优惠金额"), where);

    Read out;
    out.slot.fill(-1);
    for (int i = 0; i < int(read.size()); ++i) out.slot[read[i]] = i;
    out.columns.resize(read.size());
    if (rates) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 s").arg(firstRows("员工资料表", "姓名", "ID", "提成率")));
        while (q.next())
            if (!q.value(0).isNull()) out.rates.insert(q.value(0).toString(), Rate{q.value(1), q.value(1).toDouble()});
    }
    // On the server the period's cost rows are read meanwhile on a connection of their own; each
    // line keeps its variant until they are there.
    CostHistory::PeriodCosts costs = average ? CostHistory::PeriodCosts::start(db, from, to) : CostHistory::PeriodCosts();
    std::vector<std::uint32_t> variants;  // per line
    const int width = int(read.size());
    const int day = out.slot[Day];
    db.readRows(sql, params, [&](const DbRow& row) {
        Line l;
        l.price = row.number(0);
        l.quantity = row.number(1);
        l.recorded = row.number(2);
        l.lineRateNull = row.isNull(3);
        l.lineRate = row.number(3);
        l.discount = row.number(4);
        l.texts = std::uint32_t(out.ids.size());
        for (int i = 0; i < width; ++i) {
            const int c = first + i;
            // The day is the first ten characters of 短日期.
            out.ids.push_back(row.isNull(c) ? 0 : out.columns[i].number(i == day ? firstCharacters(row.utf8(c), 10) : row.utf8(c)));
        }
        if (average) variants.push_back(costs.variant(row, keyColumn));
        else l.cost = l.recorded;
        out.lines.push_back(l);
    });
    if (average) {
        costs.wait();
        for (size_t i = 0; i < out.lines.size(); ++i)
            out.lines[i].cost = costs.unitCost(variants[i], out.columns[day].utf8[out.ids[out.lines[i].texts + day]]);
    }
    if (rates) {
        // Each salesperson's rate, found once per name.
        const Column& clerks = out.columns[out.slot[Clerk]];
        std::vector<const Rate*> rateOf(clerks.texts.size(), nullptr);
        for (size_t id = 1; id < clerks.texts.size(); ++id) {
            const auto found = out.rates.constFind(clerks.texts[id].text);
            if (found != out.rates.constEnd()) rateOf[id] = &*found;
        }
        for (Line& l : out.lines) l.rate = rateOf[out.id(l, Clerk)];
    }
    // The order of rows within a document (its first row takes the discount) and of the periods and
    // salespersons follows these texts; other texts only group.
    for (size_t i = 0; i < read.size(); ++i)
        out.columns[i].order(read[i] == Day || read[i] == Warehouse || read[i] == Customer || read[i] == Clerk);
    return out;
}

// The lines sorted by the fields of `key`, texts in their columns' order (missing texts first, as
// the statements ordered them on both databases), as runs of equal lines: calls group(first, end) for each run.
struct Groups {
    std::vector<const Line*> lines;  // sorted
    std::vector<size_t> starts;      // where each group starts, then the end
};
Groups sortedGroups(const Read& r, const std::vector<int>& key) {
    // Every line's key in one buffer.
    EngineValues::SortKey keys;
    std::vector<size_t> at(r.lines.size() + 1);
    for (size_t i = 0; i < r.lines.size(); ++i) {
        at[i] = keys.size();
        for (int f : key) {
            if (f < kTexts) keys.push_back(char32_t(r.rank(r.lines[i], f)));
            else EngineValues::appendSortKey(keys, r.lines[i].number(f));
        }
    }
    at[r.lines.size()] = keys.size();
    const auto keyOf = [&](size_t i) { return std::u32string_view(keys.data() + at[i], at[i + 1] - at[i]); };
    std::vector<std::uint32_t> order(r.lines.size());
    std::iota(order.begin(), order.end(), 0u);
    // Equal keys keep the lines' order, so each group sums its lines as they were read.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
    Groups g;
    g.lines.reserve(order.size());
    for (std::uint32_t i : order) g.lines.push_back(&r.lines[i]);
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || keyOf(order[i]) != keyOf(order[i - 1])) g.starts.push_back(i);
    g.starts.push_back(order.size());
    return g;
}

using GroupFn = std::function<void(const Line* const* first, const Line* const* end)>;
void forGroups(const Read& r, const std::vector<int>& key, const GroupFn& group) {
    const Groups g = sortedGroups(r, key);
    for (size_t i = 0; i + 1 < g.starts.size(); ++i) group(g.lines.data() + g.starts[i], g.lines.data() + g.starts[i + 1]);
}

// One row per group made by `row`, which reads nothing but its group: the detail report makes a
// row for nearly every line, so large ones are made by several threads.
void rowPerGroup(const Read& r, const std::vector<int>& key, Table& t,
                 const std::function<QVariantList(const Line* const* first, const Line* const* end)>& row) {
    const Groups g = sortedGroups(r, key);
    const size_t n = g.starts.size() - 1;
    t.rows.resize(qsizetype(n));
    QVariantList* out = t.rows.data();
    const size_t threads = n < 20000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::exception_ptr> failed(threads);
    const auto make = [&](size_t part) {
        try {
            for (size_t i = n * part / threads; i < n * (part + 1) / threads; ++i)
                out[i] = row(g.lines.data() + g.starts[i], g.lines.data() + g.starts[i + 1]);
        } catch (...) {
            failed[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < threads; ++k) helpers.emplace_back(make, k);
    make(0);
    for (std::thread& h : helpers) h.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

QVariant rateOf(const Line& l) { return l.rate ? l.rate->value : QVariant(); }

struct Builder {
    bool server;
    double round4(double v) const { return EngineValues::round4(server, v); }
    QVariant round4(const Sum& s) const { return s.any ? QVariant(round4(s.value)) : QVariant(); }
};

// 销售每日利润表 / 销售每月利润表: the documents' days, each document's discount on its first day,
// summed per day or month.
Table periods(const Read& r, const Builder& b, bool monthly) {
    struct Period {
        double sum = 0, profit = 0, discount = 0;
    };
    QMap<QString, Period> periods;  // texts of one form: QString's order is the database's
    const Line* lastDocument = nullptr;
    forGroups(r, {Number, Day}, [&](const Line* const* first, const Line* const* end) {
        const Line& l = **first;
        const bool firstOfDocument = !lastDocument || !(r.text(*lastDocument, Number) == r.text(l, Number));
        lastDocument = &l;
        Period& p = periods[monthly ? r.text(l, Day).text.left(7) : r.text(l, Day).text];
        double sum = 0, profit = 0;
        for (auto it = first; it != end; ++it) sum += (*it)->price * (*it)->quantity, profit += (*it)->profit();
        p.sum += sum;
        p.profit += profit;
        if (firstOfDocument) p.discount += l.discount;
    });
    Table t;
    t.columns = {monthly ? QStringLiteral("销售月份") : QStringLiteral("销售日期"), QStringLiteral("总额"), QStringLiteral("总利润"),
                 QStringLiteral("优惠总额")};
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        t.rows.append({it.key(), b.round4(it->sum - it->discount), b.round4(it->profit - it->discount), b.round4(it->discount)});
    return t;
}

// 销售业绩排行榜: each document's part per salesperson, its discount on the first of them.
Table ranking(const Read& r, const Builder& b) {
    struct Person {
        const Line* line;
        double sum = 0, profit = 0, discount = 0;
        Sum commission;
    };
    const Line* lastDocument = nullptr;
    std::vector<Person> partSums;  // each document's part per salesperson, then summed per salesperson
    forGroups(r, {Number, Clerk}, [&](const Line* const* first, const Line* const* end) {
        const Line& l = **first;
        const bool firstOfDocument = !lastDocument || !(r.text(*lastDocument, Number) == r.text(l, Number));
        lastDocument = &l;
        Person p{&l, 0, 0, 0, {}};
        for (auto it = first; it != end; ++it) {
            const Line& x = **it;
            p.sum += x.price * x.quantity;
            p.profit += x.profit();
            if (x.rate && !x.rate->null()) p.commission.add(x.rate->factor * (x.price - x.cost) * x.quantity);
        }
        if (firstOfDocument) p.discount = l.discount;
        partSums.push_back(p);
    });
    std::stable_sort(partSums.begin(), partSums.end(),
                     [&r](const Person& x, const Person& y) { return r.rank(*x.line, Clerk) < r.rank(*y.line, Clerk); });
    Table t;
    t.columns = {QStringLiteral("业务员"), QStringLiteral("销售总额"), QStringLiteral("优惠总额"), QStringLiteral("总利润"), QStringLiteral("提成总额")};
    for (size_t i = 0; i < partSums.size();) {
        Person total{partSums[i].line, 0, 0, 0, {}};
        size_t j = i;
        for (; j < partSums.size() && r.text(*partSums[j].line, Clerk) == r.text(*total.line, Clerk); ++j) {
            total.sum += partSums[j].sum;
            total.profit += partSums[j].profit;
            total.discount += partSums[j].discount;
            total.commission.add(partSums[j].commission);
        }
        t.rows.append({r.value(*total.line, Clerk), b.round4(total.sum - total.discount), b.round4(total.discount),
                       b.round4(total.profit - total.discount), b.round4(total.commission)});
        i = j;
    }
    return t;
}

// 销售单据利润表: one row per document, day, warehouse, customer and salesperson; the document's
// discount on the first of its rows.
Table documents(const Read& r, const Builder& b, bool average) {
    Table t;
    t.columns = average ? QStringList{"短日期", "单号", "发货仓库", "客户名称", "业务员", "优惠金额", "销售总额", "总利润", "提成总额"}
                        : QStringList{"日期", "单号", "发货仓库", "客户名称", "业务员", "本次总额", "进价总额", "优惠金额", "利润", "提成率", "利润提成"};
    const Line* lastDocument = nullptr;
    forGroups(r, {Number, Day, Warehouse, Customer, Clerk}, [&](const Line* const* first, const Line* const* end) {
        const Line& l = **first;
        const bool firstOfDocument = !lastDocument || !(r.text(*lastDocument, Number) == r.text(l, Number));
        lastDocument = &l;
        double sum = 0, cost = 0, profit = 0;
        Sum commission, lineCommission;
        for (auto it = first; it != end; ++it) {
            const Line& x = **it;
            sum += x.price * x.quantity;
            cost += x.cost * x.quantity;
            profit += x.profit();
            if (x.rate && !x.rate->null()) commission.add(x.rate->factor * (x.price - x.cost) * x.quantity);
            if (!x.lineRateNull) lineCommission.add((x.price - x.cost) * x.quantity * x.lineRate);
        }
        const double discount = firstOfDocument ? l.discount : 0;
        QVariantList row;
        row.reserve(t.columns.size());
        row << r.value(l, Day) << r.value(l, Number) << r.value(l, Warehouse) << r.value(l, Customer) << r.value(l, Clerk);
        if (average)
            row << discount << b.round4(sum - discount) << b.round4(profit - discount) << b.round4(commission);
        else
            row << b.round4(sum - discount) << b.round4(cost) << discount << b.round4(profit - discount) << rateOf(l)
                << b.round4(lineCommission);
        t.rows.append(std::move(row));
    });
    return t;
}

// 销售明细利润表: lines alike in every shown column merged.
Table detail(const Read& r, const Builder& b, bool average) {
    Table t;
    if (average) {
        t.columns = {"短日期", "单号", "发货仓库", "客户名称", "商品编号", "颜色", "尺码", "条码", "批次", "品名", "规格", "实价", "数量",
                     "实价小计", "均价进价", "均价小计", "利润"};
        rowPerGroup(r, {Day, Number, Warehouse, Customer, Code, Colour, Size, Barcode, Batch, Name, Spec, Price, Quantity, Cost}, t,
                    [&](const Line* const* first, const Line* const* end) {
                        const Line& l = **first;
                        double sum = 0, cost = 0;
                        for (auto it = first; it != end; ++it) sum += (*it)->price * (*it)->quantity, cost += (*it)->cost * (*it)->quantity;
                        QVariantList row;
                        row.reserve(t.columns.size());
                        for (Field f : {Day, Number, Warehouse, Customer, Code, Colour, Size, Barcode, Batch, Name, Spec}) row << r.value(l, f);
                        row << l.price << l.quantity << b.round4(sum) << l.cost << b.round4(cost) << b.round4(sum - cost);
                        return row;
                    });
        return t;
    }
    t.columns = {"单号", "短日期", "发货仓库", "客户名称", "业务员", "商品编号", "品名", "规格", "单位", "颜色", "尺码", "批次",
                 "进价", "实价", "数量", "利润", "提成率"};
    rowPerGroup(r, {Number, Day, Warehouse, Customer, Clerk, Code, Name, Spec, Unit, Colour, Size, Batch, Recorded, Price, Quantity}, t,
                [&](const Line* const* first, const Line* const* end) {
                    const Line& l = **first;
                    double profit = 0;
                    for (auto it = first; it != end; ++it) profit += (*it)->profit();
                    QVariantList row;
                    row.reserve(t.columns.size());
                    for (Field f : {Number, Day, Warehouse, Customer, Clerk, Code, Name, Spec, Unit, Colour, Size, Batch}) row << r.value(l, f);
                    row << l.recorded << l.price << l.quantity << b.round4(profit) << rateOf(l);
                    return row;
                });
    return t;
}

}  // namespace

Table compute(const Db& db, const QString& report, bool averageCost, const QDate& fromDay, const QDate& toDay,
              const QString& warehouse) {
    const int which = reports().indexOf(report);
    if (which < 0) return {};
    const QString from = fromDay.toString(QStringLiteral("yyyy-MM-dd")), to = toDay.toString(QStringLiteral("yyyy-MM-dd"));
    const Builder b{db.isServer()};
    switch (which) {
    case 0:
    case 1:
        return periods(readLines(db, {Number, Day}, averageCost, false, from, to, warehouse), b, which == 1);
    case 2:
        return averageCost ? detail(readLines(db, {Day, Number, Warehouse, Customer, Code, Colour, Size, Barcode, Batch, Name, Spec}, true,
                                              false, from, to, warehouse),
                                    b, true)
                           : detail(readLines(db, {Number, Day, Warehouse, Customer, Clerk, Code, Name, Spec, Unit, Colour, Size, Batch},
                                              false, true, from, to, warehouse),
                                    b, false);
    case 3:
        return ranking(readLines(db, {Number, Clerk}, averageCost, true, from, to, warehouse), b);
    default:
        return documents(readLines(db, {Number, Day, Warehouse, Customer, Clerk}, averageCost, true, from, to, warehouse), b,
                         averageCost);
    }
}

}  // namespace Profit
