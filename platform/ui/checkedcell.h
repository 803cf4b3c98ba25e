#pragma once
// A grid cell editor that checks the typed text before it reaches the row. A refused text gets the
// check's message, and the cell opens again holding the text as typed, so the user corrects it (or
// gives up with Esc); the row keeps its value meanwhile. Nothing typed is dropped without a word.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

class CheckedCellDelegate : public QStyledItemDelegate {
public:
    // The message for a refused text, empty when it may go in. `index` is the view's index.
    using Check = std::function<QString(const QModelIndex& index, const QString& text)>;
    CheckedCellDelegate(QAbstractItemView* view, Check check);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void refuse(const QModelIndex& index, const QString& text, const QString& message) const;

    QPointer<QAbstractItemView> view_;
    Check check_;
    // The refused text waits here until its cell opens again.
    mutable QPersistentModelIndex refusedAt_;
    mutable QString refusedText_;
};
