#pragma once
// The select list of a header joined with its lines, for a report's dataset: every column of both
// tables, a name both have told apart by its table ("销售记录表.单号", "销售记录明细表.单号"), as the
// templates of the period reports name them. Column names come from the schema, never from input.
#include <QList>
#include <QString>

class Db;

namespace JoinedColumns {
// One column of the dataset: its name there and the select expression that gives it.
struct Column {
    QString name, expr;
};
// h and l are the aliases the statement gives the header and the line table. Throws DbError.
QList<Column> columns(const Db& db, const QString& headerTable, const QString& lineTable);
// Every column, as one select list.
QString select(const Db& db, const QString& headerTable, const QString& lineTable);
}  // namespace JoinedColumns
