#pragma once
// The statement of the date-range query dialog: a report statement prepared by its caller, completed
// with a date range and an optional filter value, all bound; and the filter box's choices.
#include <QDate>
#include <QString>
#include <QStringList>

#include "common/db.h"

namespace DateSearch {

struct Statement {
    QString sql;
    Params params;
};

// SelectHead + the range on DateField (both days included; a time of day on the end day is outside,
// as a date compared at midnight) + " and <filterColumn> = value" unless the value is empty or
// "全部" + SelectTail.
Statement build(const QString& selectHead, const QString& dateField, const QString& selectTail,
                const QString& filterColumn, const QString& filterValue, const QDate& from, const QDate& to,
                const Params& headParams = {});

// The filter box's list for a filter field: "全部" first, then the values of its source.
QStringList filterValues(const Db& db, const QString& filterField);

}  // namespace DateSearch
