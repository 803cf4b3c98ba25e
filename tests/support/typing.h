#pragma once
// Typing into a grid's cell as a user's keyboard does: the keys go to whatever has the focus, so
// the first one opens the cell editor and the rest land in it; Tab leaves the cell.
#include <QTableView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/grid.h"

namespace Typing {

inline void intoCell(QWidget& window, DataGrid& grid, int row, int column, const QString& text) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAbstractItemView* v = grid.view();
    v->setFocus();
    v->setCurrentIndex(v->model()->index(row, column));
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace Typing
