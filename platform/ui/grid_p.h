#pragma once
// The parts of a DataGrid behind its widget: the sort and format model, the cell editor and the
// footer row. Only the grid's own files include this.
#include <QMetaType>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "platform/ui/grid.h"

namespace GridDetail {
inline bool isNumberType(int t) {
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
           t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Short || t == QMetaType::UShort;
}
inline bool isIntegerType(int t) {
    return t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong ||
           t == QMetaType::Short || t == QMetaType::UShort;
}
}  // namespace GridDetail

// Sorts the loaded rows, shows the grid's captions and formats the values.
class GridProxy : public QSortFilterProxyModel {
public:
    explicit GridProxy(DataGrid* grid) : QSortFilterProxyModel(grid), grid_(grid) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

private:
    DataGrid* grid_;
};

// Pick-list columns edit through a drop-down.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DataGrid* grid_;
};

// The footer row, drawn under the columns it belongs to.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setAutoFillBackground(true); }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DataGrid* grid_;
};
