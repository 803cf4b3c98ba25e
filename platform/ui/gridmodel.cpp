// The grid's model over the source rows (captions, formats, sorting, editability) and its cell editor.
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include "platform/gbk.h"
#include "platform/ui/grid_p.h"

using GridDetail::isNumberType;

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < grid_->cols_.size())
        return grid_->cols_.at(section).caption;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QVariant GridProxy::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int c = index.column();
    if (role == Qt::DisplayRole && c < grid_->cols_.size()) {
        const auto& col = grid_->cols_.at(c);
        // The text is formatted from the edit value, so the source need not supply display texts
        // of its own.
        const QVariant v = QSortFilterProxyModel::data(index, Qt::EditRole);
        if (col.hideDuplicates && index.row() > 0) {
            // The row above is the one above in the sorted order, so the blanks follow the sort:
            // A, A, B shows as A, blank, B. Raw values are compared, not formatted texts. Copying
            // a selection takes display texts and so gets the blanks too.
            const QVariant above = QSortFilterProxyModel::data(this->index(index.row() - 1, c), Qt::EditRole);
            if (above == v) return QString();
        }
        return DataGrid::formatValue(v, col.format, col.decimals);
    }
    if (role == Qt::TextAlignmentRole && c < grid_->cols_.size() && grid_->numericColumn(c))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && c < grid_->cols_.size() && grid_->cols_.at(c).colour.isValid())
        return grid_->cols_.at(c).colour;
    return QSortFilterProxyModel::data(index, role);
}

// A column of -1 passes the check and goes to the base class, which returns the rows to source
// order; pasting relies on that.
void GridProxy::sort(int column, Qt::SortOrder order) {
    if (column >= 0 && column < grid_->cols_.size() && !grid_->cols_.at(column).sortable) {
        // Keep the indicator on the column the rows are really sorted by.
        QHeaderView* h = grid_->view_->horizontalHeader();
        // Setting the indicator signals a sort change, which would lead back into this method; the
        // blocker stops that.
        const QSignalBlocker block(h);
        h->setSortIndicator(sortColumn(), sortOrder());
        return;
    }
    QSortFilterProxyModel::sort(column, order);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    // Editing can only be taken away here: a cell the source does not let the user edit stays
    // closed even when grid and column are open.
    if (grid_->readOnly_ || (index.column() < grid_->cols_.size() && grid_->cols_.at(index.column()).readOnly))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool GridProxy::lessThan(const QModelIndex& a, const QModelIndex& b) const {
    const QVariant va = sourceModel()->data(a, Qt::EditRole);
    const QVariant vb = sourceModel()->data(b, Qt::EditRole);
    // Nulls come first in ascending order. Two nulls count as equal, because a sort needs a
    // comparison that is never true both ways round.
    if (va.isNull() || vb.isNull()) return va.isNull() && !vb.isNull();
    // Compared as numbers, 9 comes before 10; as texts "10" would come first.
    if (isNumberType(va.typeId()) && isNumberType(vb.typeId())) return va.toDouble() < vb.toDouble();
    // Code page 936 byte order puts Chinese texts in pinyin order.
    return Gbk::encode(va.toString()) < Gbk::encode(vb.toString());
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int c = index.column();
    if (c < grid_->cols_.size() && !grid_->cols_.at(c).pickList.isEmpty()) {
        auto* box = new QComboBox(parent);
        // The list is a suggestion: the user may also type a text that is not in it.
        box->setEditable(true);
        box->addItems(grid_->cols_.at(c).pickList);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // As the box is editable, a stored value missing from the pick list still appears in it
        // and is not replaced by the first entry.
        box->setCurrentText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Stores the text in the box, picked or typed, as a string; turning it into the column's
        // type is left to the model.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
