#pragma once
// Small pieces the stock-operation windows share: drop-downs, the numbering user, showing a window
// restored, the report templates of a folder.
#include <QString>
#include <QStringList>

#include "common/docnumber.h"
#include "platform/ui/listbox.h"

class QComboBox;
class QWidget;

namespace StockOpsUi {
// An editable drop-down that takes no typed entry into its list.
QComboBox* listBox(QWidget* parent, const QString& objectName);
using ListBox::fill;
// 下拉值 of one 类别 of 属性设置表, in table order; empty when the list cannot be read.
QStringList pickList(const QString& category);
DocNumberUser numberUser();
void showRestored(QWidget* w);
QString user();
bool hasRight(int n);
// The ".fr3" files of data/<folder>/, names only, sorted.
QStringList templates(const QString& folder);
}  // namespace StockOpsUi
