#pragma once
// What the purchase window's files share, and nothing for other windows. The window is split by
// concern: jinhuodan.cpp (accessor, showing, the number, the supplier, clearing, keys),
// jinhuodan_form.cpp (the form), jinhuodan_lines.cpp (lines, totals, barcode entry, text import,
// grid menu), jinhuodan_save.cpp (the save and printing).
#include <QString>
#include <QStringList>

#include "common/db.h"
#include "common/docnumber.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace JinHuoDanParts {
inline const QString kTable = QStringLiteral("采购明细表");
inline const QString kMarker = QStringLiteral("运费");
inline const QString kTemplates = QStringLiteral("进货单格式");

QComboBox* listBox(QWidget* parent);
void fill(QComboBox* box, const QStringList& items, const QString& text);
QStringList pickList(const QString& category);
QString dbErrorText(const DbError& e);
DocNumberUser numberUser();
// Amounts as the boxes show them: the shortest form.
inline QString amount(double v) { return QString::number(DbValue::money(v), 'g', 15); }
double boxValue(const QLineEdit* e);
}  // namespace JinHuoDanParts
