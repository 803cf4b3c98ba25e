#pragma once
// Column layouts (order, widths, visibility) in data/dbgirdset.ini, one [section] per grid, for any
// table header: DataGrid keeps its own through these, and plain table widgets use them directly.
// `fields` names the header's columns by logical index; names are compared without case.
#include <QString>
#include <QStringList>

class QHeaderView;

namespace GridLayout {
bool save(const QHeaderView& header, const QStringList& fields, const QString& section);
// False when the file or the section is missing; columns the section does not name stay as they are.
bool restore(QHeaderView& header, const QStringList& fields, const QString& section);
}  // namespace GridLayout
