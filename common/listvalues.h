#pragma once
// The drop-down lists of 属性设置表, one category per list, as the list editor changes them.
#include <QList>
#include <QString>

#include "backoffice/core/mainstate.h"
#include "common/db.h"

namespace ListValues {

struct Value {
    qint64 id = 0;  // 编号
    QString text;
};
// The category's values in table order.
QList<Value> load(const Db& db, const QString& category);

enum class Result { Ok, Empty, Duplicate, Missing };
// Empty (after trimming) and repeated values are refused; the log row names the list by its heading.
Result add(const Db& db, const QString& category, const QString& text, const QString& heading, const QString& user);
Result rename(const Db& db, const QString& category, qint64 id, const QString& text, const QString& heading,
              const QString& user);
Result remove(const Db& db, qint64 id, const QString& heading, const QString& user);

// Reloads the main window's cached lists that the category feeds (the others are read when used).
void reloadCachedLists(const Db& db, MainState& s, const QString& category);

}  // namespace ListValues
