#pragma once
// What the two files of the sales order view share: the main window's state and setting a box's text.
#include <QComboBox>
#include <QStringList>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"

namespace SalesDanLookParts {
inline MainState& state() { return Form1().state(); }
// An editable box takes the text; a fixed one chooses it, adding it when it is not listed.
inline void setBox(QComboBox* b, const QString& text) {
    if (b->isEditable()) b->setEditText(text);
    else {
        if (b->findText(text) < 0) b->addItem(text);
        b->setCurrentText(text);
    }
}
inline void fillList(QComboBox* b, const QStringList& items) {
    const QString keep = b->currentText();
    b->clear();
    b->addItems(items);
    setBox(b, keep);
}
}  // namespace SalesDanLookParts
