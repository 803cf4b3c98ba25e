#include "backoffice/catalogue/leibie_add.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/catalogue/categories.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
QPointer<Tleibie_add> g_form;
}

Tleibie_add& leibie_add() { return onceWindow(g_form); }

void destroyleibie_add() { delete g_form.data(); }

Tleibie_add::Tleibie_add() {
    setWindowTitle(QStringLiteral("新增商品类别"));
    WindowFit::keepInside(this);
    NameEdit = new QLineEdit(this);
    CodeEdit = new QLineEdit(this);
    ParentBox = new QComboBox(this);
    ParentBox->setEditable(true);
    ParentBox->setInsertPolicy(QComboBox::NoInsert);
    AddButton = new QPushButton(QStringLiteral("确定添加"), this);
    ClearButton = new QPushButton(QStringLiteral("清   空"), this);
    auto* f = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(NameEdit);
    nameRow->addWidget(new QLabel(QStringLiteral("必填"), this));
    f->addRow(QStringLiteral("类 别 名："), nameRow);
    f->addRow(QStringLiteral("类 别 码："), CodeEdit);
    f->addRow(QStringLiteral("所属类别："), ParentBox);
    auto* b = new QHBoxLayout;
    b->addWidget(AddButton);
    b->addWidget(ClearButton);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral(" 请输入类别名，类别码可不填"), this));
    v->addLayout(f);
    v->addLayout(b);
    v->addWidget(new QLabel(QStringLiteral("提示：类别码用于组合新的商品编号,可不填。"), this));
    connect(AddButton, &QPushButton::clicked, this, &Tleibie_add::AddClick);
    connect(ClearButton, &QPushButton::clicked, this, &Tleibie_add::ClearClick);
}

void Tleibie_add::AddClick() {
    Categories::Result r;
    try {
        r = Categories::add(Db::main(), state().CurrentUser, NameEdit->text(), CodeEdit->text(),
                            ParentBox->isEnabled() ? ParentBox->currentText() : QString());
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    switch (r) {
    case Categories::Result::EmptyName:
        return Msg::warn(QStringLiteral("类别名不能为空！"));
    case Categories::Result::CodeTooLong:
        return Msg::warn(QStringLiteral("类别码过长！"));
    case Categories::Result::NameTaken:
        return Msg::warn(QStringLiteral("类别名已存在，不能添加。"));
    default:
        break;
    }
    Msg::info(QStringLiteral("添加操作完毕!"));
    close();
}

void Tleibie_add::ClearClick() {
    NameEdit->clear();
    CodeEdit->clear();
}
