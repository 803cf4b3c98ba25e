#pragma once
// The drop-down boxes of the entry windows: staff pick from the list or type their own text, and
// a typed text is never added to the list.
#include <QStringList>

class QComboBox;
class QWidget;

namespace ListBox {
QComboBox* create(QWidget* parent, bool editable = true);
// The items, nothing chosen, and `text` in the box.
void fill(QComboBox* box, const QStringList& items, const QString& text);
}  // namespace ListBox
