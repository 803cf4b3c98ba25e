/*
 * Lays caption and box pairs into a grid layout and reads a box's text back by its widget type.
 */
#include "backoffice/core/formgrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace FormGrid {

int put(QGridLayout& grid, QWidget* parent, int perRow, const QList<Pair>& pairs) {
    int i = 0;
    for (const Pair& p : pairs) {
        // Each pair takes two grid columns: with perRow 3, the pair at index 4 lands in row 1,
        // columns 2 and 3.
        const int row = i / perRow, column = (i % perRow) * 2;
        grid.addWidget(p.label ? p.label : new QLabel(p.text, parent), row, column);
        grid.addWidget(p.box, row, column + 1);
        ++i;
    }
    // Rounds up so that a part-filled row counts: 7 pairs at 3 a row give 3.
    return (i + perRow - 1) / perRow;
}

QString text(const QWidget* box) {
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(box)) return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(box)) return l->text();
    return {};
}

}  // namespace FormGrid
