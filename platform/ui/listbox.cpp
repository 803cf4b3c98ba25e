/*
 * Builds combo boxes and replaces their lists, with refill handing the old text to setText so that
 * it survives the change.
 */
#include "platform/ui/listbox.h"

#include <QComboBox>

namespace ListBox {

QComboBox* create(QWidget* parent, bool editable) {
    auto* b = new QComboBox(parent);
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

void fill(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    // addItems on an empty box selects its first entry.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void setText(QComboBox* box, const QString& text) {
    if (box->isEditable()) {
        box->setEditText(text);
    } else {
        if (box->findText(text) < 0) box->addItem(text);
        box->setCurrentText(text);
    }
}

void refill(QComboBox* box, const QStringList& items) {
    // Read before clear(), which empties this text too.
    const QString keep = box->currentText();
    box->clear();
    box->addItems(items);
    setText(box, keep);
}

}  // namespace ListBox
