#pragma once
// Small pieces the money windows share: drop-down filling, the lists of 属性设置表, the numbering
// user, showing a window restored.
#include <QString>
#include <QStringList>

#include "common/docnumber.h"

class QComboBox;
class QWidget;
class QDate;

namespace FinanceUi {
// An editable drop-down that takes no typed entry into its list.
QComboBox* listBox(QWidget* parent);
// Items replaced, text set (the list's own first entry is not chosen).
void fill(QComboBox* box, const QStringList& items, const QString& text);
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
