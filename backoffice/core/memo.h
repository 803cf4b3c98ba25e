#pragma once
// Writing back one long text column of one row (查看详细's 保存修改).
#include <QString>

class Db;

namespace Memo {
enum class Result { Ok, UnknownColumn };
// Sets the column of the row whose ID is rowId. Table and column must be a column of the layout
// (callers pass their own fixed names); the text and the row go in as bound values.
Result save(const Db& db, const QString& table, const QString& column, const QString& rowId, const QString& text);
}  // namespace Memo
