#pragma once
// Small pieces the money windows share: drop-down filling, the lists of 属性设置表, the numbering
// user, showing a window restored.
#include <QString>
#include <QStringList>

#include "common/docnumber.h"
#include "platform/ui/listbox.h"

class QComboBox;
class QWidget;
class QDate;

namespace FinanceUi {
// The entry windows' drop-downs.
inline QComboBox* listBox(QWidget* parent) { return ListBox::create(parent); }
using ListBox::fill;
// 下拉值 of one 类别 of 属性设置表, in table order; empty when the list cannot be read.
QStringList pickList(const QString& category);
// The list with its text set to its first value (empty when the list is empty).
void fillFirst(QComboBox* box, const QString& category);
// Who reserves a number: the logged-in user with the numbering settings.
DocNumberUser numberUser();
// Restored when minimised, shown, raised.
void showRestored(QWidget* w);
// The logged-in user.
QString user();
bool hasRight(int n);
// Lines of text under a title in 黑体 at `titleSize` points: the printed pages of the analysis and of
// the record view window. The lines go in as the rows' field "行".
void previewLines(QWidget* parent, const QString& title, int titleSize, const QStringList& lines);
// "2001-01-01" and friends.
QString dateText(const QDate& d);
}  // namespace FinanceUi
