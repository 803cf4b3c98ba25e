#include "platform/ui/checkedcell.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMetaObject>

#include "platform/msg.h"

CheckedCellDelegate::CheckedCellDelegate(QAbstractItemView* view, Check check)
    : QStyledItemDelegate(view), view_(view), check_(std::move(check)) {}

QWidget* CheckedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    // Plain text: a spin box would drop what it cannot read before anyone could say so.
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    return e;
}

void CheckedCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) return;
    if (refusedAt_.isValid() && refusedAt_ == index) {
        e->setText(refusedText_);
        refusedAt_ = QPersistentModelIndex();
        refusedText_.clear();
    } else {
        const QVariant v = index.data(Qt::EditRole);
        e->setText(v.isNull() ? QString() : v.toString());
    }
    e->selectAll();
}

void CheckedCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!e) return;
    const QString text = e->text();
    const QString message = check_ ? check_(index, text) : QString();
    if (message.isEmpty()) {
        model->setData(index, text, Qt::EditRole);
        return;
    }
    refuse(index, text, message);
}

void CheckedCellDelegate::refuse(const QModelIndex& index, const QString& text, const QString& message) const {
    refusedAt_ = QPersistentModelIndex(index);
    refusedText_ = text;
    // The editor is closing now; the message and the reopened cell come once it has gone.
    QPointer<QAbstractItemView> view = view_;
    QPointer<const CheckedCellDelegate> self(this);
    const QPersistentModelIndex at(index);
    QMetaObject::invokeMethod(
        view_.data(),
        [view, self, at, message] {
            Msg::warn(message);
            if (view && at.isValid()) {
                view->setCurrentIndex(at);
                view->setFocus();
                view->edit(at);
            }
            // A cell that could not open again (its row went meanwhile) keeps no stale text.
            if (self && (!view || !at.isValid() || !view->indexWidget(at))) {
                self->refusedAt_ = QPersistentModelIndex();
                self->refusedText_.clear();
            }
        },
        Qt::QueuedConnection);
}
