#include "backoffice/core/formgrid.h"

#include <QGridLayout>
#include <QLabel>

namespace FormGrid {

int put(QGridLayout& grid, QWidget* parent, int perRow, const QList<Pair>& pairs) {
    int i = 0;
    for (const Pair& p : pairs) {
        const int row = i / perRow, column = (i % perRow) * 2;
        grid.addWidget(p.label ? p.label : new QLabel(p.text, parent), row, column);
        grid.addWidget(p.box, row, column + 1);
        ++i;
    }
    return (i + perRow - 1) / perRow;
}

}  // namespace FormGrid
