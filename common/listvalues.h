#pragma once
// The drop-down lists of 属性设置表 (类别, 下拉值), one category per list: every window of both
// programs that fills a drop-down from a list reads it here, and the list editor changes it here.
// Values come in the order they were added (编号); a value is never empty and never twice in a list.
#include <QList>
#include <QString>
#include <QStringList>

#include "common/db.h"

namespace ListValues {

struct Value {
    qint64 id = 0;  // 编号
    QString text;
};
// The category's values in table order.
QList<Value> load(const Db& db, const QString& category);
// The same, the texts alone: what a drop-down shows. Throws DbError.
QStringList texts(const Db& db, const QString& category);

enum class Result { Ok, Empty, Duplicate, Missing };
// Empty (after trimming) and repeated values are refused; the log row names the list by its heading.
Result add(const Db& db, const QString& category, const QString& text, const QString& heading, const QString& user);
Result rename(const Db& db, const QString& category, qint64 id, const QString& text, const QString& heading,
              const QString& user);
Result remove(const Db& db, qint64 id, const QString& heading, const QString& user);

}  // namespace ListValues
