#pragma once
// How the database means to run a statement, on the file (EXPLAIN QUERY PLAN) and on the server
// (EXPLAIN, with plain scans discouraged so that a usable index shows on a small table).
#include <QString>
#include <QStringList>

#include "common/db.h"

namespace QueryPlan {
// One line per step of the plan; the values are written into the statement (tests only).
QStringList of(const Db& db, const QString& sql, const Params& params = {});
// Whether some step reaches rows through an index (`search`: on the file, a search of it, not a
// walk through all of it).
bool usesIndex(const QStringList& plan, bool search = false);
// Whether a step reads the whole of `table` (`alias`: the statement's name for it on the file).
bool scansWhole(const Db& db, const QStringList& plan, const QString& table, const QString& alias = {});
}  // namespace QueryPlan
