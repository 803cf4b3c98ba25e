/*
 * Builds the widgets two category windows have in common from a Shape of texts, and turns a
 * refused change into a warning. The constructor only lays things out: it connects no button and
 * fills no parent list, so that falls to the derived window.
 */
#include "backoffice/catalogue/categoryform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/msg.h"
#include "platform/ui/windowfit.h"

CategoryForm::CategoryForm(const Shape& shape) {
    setWindowTitle(shape.title);
    WindowFit::keepInside(this);
    NameEdit = new QLineEdit(this);
    CodeEdit = new QLineEdit(this);
    ParentBox = new QComboBox(this);
    ParentBox->setEditable(true);
    // Enter in an editable combo box would otherwise add the typed text to the list as if it were
    // a category.
    ParentBox->setInsertPolicy(QComboBox::NoInsert);
    first_ = new QPushButton(shape.first, this);
    second_ = new QPushButton(shape.second, this);
    auto* f = new QFormLayout;
    if (shape.nameRequired) {
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(NameEdit);
        nameRow->addWidget(new QLabel(QStringLiteral("必填"), this));
        f->addRow(QStringLiteral("类 别 名："), nameRow);
    } else {
        f->addRow(QStringLiteral("类 别 名："), NameEdit);
    }
    f->addRow(QStringLiteral("类 别 码："), CodeEdit);
    f->addRow(QStringLiteral("所属类别："), ParentBox);
    auto* b = new QHBoxLayout;
    b->addWidget(first_);
    b->addWidget(second_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(shape.guidance, this));
    v->addLayout(f);
    v->addLayout(b);
    for (const QString& h : shape.hints) v->addWidget(new QLabel(h, this));
}

// True means a warning was shown and the caller should stop. HasChildren falls to default along
// with Done, so a caller that removes categories must test for it itself.
bool CategoryForm::refused(Categories::Result r, const QString& nameTaken) {
    switch (r) {
    case Categories::Result::EmptyName:
        Msg::warn(QStringLiteral("类别名不能为空！"));
        return true;
    case Categories::Result::CodeTooLong:
        Msg::warn(QStringLiteral("类别码过长！"));
        return true;
    case Categories::Result::NameTaken:
        Msg::warn(nameTaken);
        return true;
    case Categories::Result::NotFound:
        Msg::warn(QStringLiteral("这个类别已不存在，请刷新。"));
        return true;
    default:
        return false;
    }
}
