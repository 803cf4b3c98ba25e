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
// A document's own value: an editable box takes the text; a fixed one chooses it, adding it when
// it is not listed (an old document may name what the list no longer holds).
void setText(QComboBox* box, const QString& text);
// New items, the box keeping its text as setText would.
void refill(QComboBox* box, const QStringList& items);
}  // namespace ListBox
