#pragma once
// The statements are written once, in the embedded database's SQL. On a PostgreSQL server they
// are translated here, the only place that knows the two apart.
#include <QString>

namespace Dialect {
// The statement as the server reads it: LIKE without regard to letter case (ILIKE), total() and
// ifnull(), min()/max() of several values, round() of a float, IS [NOT] between values, == ,
// CAST(... AS REAL), INSERT OR IGNORE, quoted names in lower case (the server folds unquoted ones),
// and NULLs first in an ascending order as the embedded file sorts them. Cached by text.
QString toServer(const QString& sql);

// A column name as the statement wrote it, for a name the server gives back in lower case ("id"
// for ID). Falls back to the layout's spelling; `name` itself when neither knows it.
QString spelling(const QString& sql, const QString& name);
}  // namespace Dialect
