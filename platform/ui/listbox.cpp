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
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

}  // namespace ListBox
