#pragma once
// The sources of the stock union: the one table that declares what moves stock. The union, the
// grouped readers, the triggers of the kept figures, the fold and the check are all generated
// from kSources; a new kind of movement is a new row here and nowhere else.
#include <QString>
#include <QStringList>
#include <iterator>
#include <string_view>

namespace Stock {
struct UnionOptions;
namespace detail {

// One source of the union.
struct Source {
    const char* tag;
    const char* table;
    const char* quantity;   // the line's quantity column
    const char* column;     // the union column it lands in
    const char* warehouse;  // where it counts
    const char* cost;       // the cost it carries
    const char* dateColumn; // for a period; nullptr = never filtered
    const char* condition;  // rows taken
    int sign;               // +1 adds to the stock, -1 takes from it
};

constexpr const char* kQuantityColumns[] = {"期初数", "进货数", "销售数", "数量差", "调出", "调入", "拆开", "生成"};
constexpr const char* kSumNames[] = {"期初数量", "进货数量", "销售数量", "盘点数量差",
                                     "调出数量", "调入数量", "拆开数量", "生成数量"};

constexpr Source kSources[] = {
    {"期初", "颜色尺码表", "期初数量", "期初数", "期初仓库", "期初进价", nullptr, nullptr, +1},
    {"进货", "采购明细记录表", "数量", "进货数", "仓库", "实价", "短日期", "有效 <> 0", +1},
    {"销售", "销售记录明细表", "数量", "销售数", "发货仓库", "进价", "短日期", "有效 <> 0", -1},
    {"盘点", "盘点明细记录表", "数量差", "数量差", "仓库", "进价", "日期", "有效 <> 0", +1},
    {"调出", "调拨明细表", "调拨数", "调出", "来源仓库", "进价", "日期", "有效 <> 0", -1},
    {"调入", "调拨明细表", "调拨数", "调入", "目标仓库", "进价", "日期", "有效 <> 0", +1},
    {"拆开", "拆装记录明细表", "数量", "拆开", "仓库", "进价", "日期", "拆装类别 = '拆开'", -1},
    {"生成", "拆装记录明细表", "数量", "生成", "仓库", "进价", "日期", "拆装类别 = '生成'", +1},
};

// Source i lands in quantity column i (and kept sum i): the sums, the formula and the collector
// index them alike.
constexpr bool sourcesInColumnOrder() {
    for (int i = 0; i < 8; ++i)
        if (std::string_view(kSources[i].column) != kQuantityColumns[i]) return false;
    return true;
}
static_assert(std::size(kSources) == 8 && sourcesInColumnOrder());

// The stock formula, the one place it is written: each quantity with its source's sign, over
// names[i] behind prefix (kQuantityColumns over the union, kSumNames over the kept figures).
QString stockFormula(const char* const (&names)[8], const QString& prefix = {});
// The same over eight sums in memory.
inline double stockOf(const double (&q)[8]) {
    double s = kSources[0].sign * q[0];
    for (int i = 1; i < 8; ++i) s += kSources[i].sign * q[i];
    return s;
}

// 颜色, 尺码, 条码 and 批次 left blank are one variant however they were stored: the entry windows
// store "", the blanking commands " ", old rows null. Every figure counts them as "".
constexpr const char* kBlankParts[] = {"颜色", "尺码", "条码", "批次"};

constexpr const char* kKeptTable = "当前库存表";
constexpr const char* kPendingTable = "当前库存变动";
constexpr const char* kKeyList = "商品编号,颜色,尺码,条码,批次,仓库";
constexpr const char* kVariantKeys[] = {"商品编号", "颜色", "尺码", "条码", "批次"};

bool isBlankPart(const QString& column);
// A variant part as the stock counts it; expr is the stored value (a column, "NEW.颜色").
QString partValue(const QString& expr);
// column (a product code) is one of the codes of the JSON array bound as param, letter case ignored.
QString codeListFilter(const QString& column, const QString& param);
// One source's branch of the union.
QString branch(const Source& s, const UnionOptions& o);
// A key column as one source yields it.
QString branchColumn(const Source& s, const QString& key);
// The quantity column a source adds to, 0-7.
int columnIndex(const Source& s);

}  // namespace detail
}  // namespace Stock
