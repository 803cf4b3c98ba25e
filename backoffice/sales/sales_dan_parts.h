#pragma once
// What the sales window's files share, and nothing for other windows. The window is split by
// concern: sales_dan.cpp (accessor, opening and closing, the number, customers, keys),
// sales_dan_form.cpp (the form), sales_dan_lines.cpp (lines, pricing, the barcode entry),
// sales_dan_save.cpp (the save and printing).
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QWidget;
struct MainState;
struct PickList;

namespace SalesDanParts {
inline const QString kTable = QStringLiteral("销售记录表");
inline const QString kMarker = QStringLiteral("运费");
inline const QString kDateColumn = QStringLiteral("日期");
inline const QString kKind = QStringLiteral("新建销售单");
inline const QString kTemplates = QStringLiteral("销售单格式");

MainState& state();
QComboBox* box(QWidget* parent, bool editable = true);
void fill(QComboBox* b, const PickList& list);
QStringList pickItems(const QString& kind);
inline double number(const QVariant& v) { return v.toDouble(); }
}  // namespace SalesDanParts
