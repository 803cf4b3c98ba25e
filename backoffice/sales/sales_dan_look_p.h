#pragma once
// What the two files of the sales order view share: the main window's state and setting a box's text.
#include <QComboBox>
#include <QStringList>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "platform/ui/listbox.h"

namespace SalesDanLookParts {
inline MainState& state() { return Form1().state(); }
inline void setBox(QComboBox* b, const QString& text) { ListBox::setText(b, text); }
inline void fillList(QComboBox* b, const QStringList& items) { ListBox::refill(b, items); }
}  // namespace SalesDanLookParts
