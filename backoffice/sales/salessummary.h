#pragma once
// 商品销量汇总查询: the sixteen sales summaries (and the hand-typed 按商品备注), each one statement over
// the valid sales lines (销售记录明细表, 短日期) or the customer money ledger (客户余额明细账, 付款日期)
// of a date range, optionally narrowed to one value, for the result window.
//
// Every date and value is bound. The range takes both days whole (a 短日期 carrying a time of day on
// the last day is counted). 按业务员汇总 takes each document's 优惠金额 once: it goes to the first of
// the document's warehouse-and-salesman groups, so the rows add up to the lines less the discounts,
// and a value filter shows the same row the unfiltered summary shows. The ledger modes leave out the
// rows a settlement reserves but never fills (付款金额 empty).
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "common/db.h"

namespace SalesSummary {

inline const QString kAll = QStringLiteral("全部");

// The sixteen modes in the order the drop-down lists them; the first is the default.
const QStringList& modes();

// Where the value box's list comes from for a mode (also for texts that are no mode).
enum class ValueSource { None, Staff, Warehouses, Accounts, Categories, ProductNames, ProductRemarks, LineRemarks, Brands };
ValueSource valueSource(const QString& mode);

// The cached lists of the main window the value lists copy.
struct CachedLists {
    QStringList staff, warehouses, accounts;
    QStringList categories;  // every node of the category tree, both levels, tree order
};
// The value list of a mode: the cached list then "全部", or "全部" then the database's list (品名表
// by 品名; 属性设置表 of 备注, 销售单备注行, 品牌); empty for a mode without one. Throws DbError.
QStringList valueList(const Db& db, const QString& mode, const CachedLists& cached);

// What the "选择" button opens for a mode.
enum class Picker { None, ProductCode, ProductName, Partner };
Picker picker(const QString& mode);

struct Statement {
    QString title;  // the result window's title
    QString sql;
    Params params;
};
// The mode's statement; nothing for a text that is no mode. "全部": no filter (an empty value is
// a value: the lines whose column is blank).
std::optional<Statement> statement(const QString& mode, const QString& value, const QDate& from, const QDate& to);

}  // namespace SalesSummary
