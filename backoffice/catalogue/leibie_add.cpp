/*
 * Adds a product category from the name, code and parent typed into the shared category form. The
 * base class builds the widgets, and the constructor only names its two buttons and connects them.
 * The category manager sets up the parent box before showing this single window.
 */
#include "backoffice/catalogue/leibie_add.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "backoffice/catalogue/categories.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
QPointer<Tleibie_add> g_form;
}

Tleibie_add& leibie_add() { return onceWindow(g_form); }

void destroyleibie_add() { delete g_form.data(); }

Tleibie_add::Tleibie_add()
    : CategoryForm({QStringLiteral("新增商品类别"), QStringLiteral(" 请输入类别名，类别码可不填"), true,
                    QStringLiteral("确定添加"), QStringLiteral("清   空"),
                    {QStringLiteral("提示：类别码用于组合新的商品编号,可不填。")}}) {
    AddButton = first_;
    ClearButton = second_;
    connect(AddButton, &QPushButton::clicked, this, &Tleibie_add::AddClick);
    connect(ClearButton, &QPushButton::clicked, this, &Tleibie_add::ClearClick);
}

void Tleibie_add::AddClick() {
    Categories::Result r;
    try {
        // A disabled parent box means a top-level category, so its text is ignored and an empty
        // parent is passed.
        r = Categories::add(Db::main(), state().CurrentUser, NameEdit->text(), CodeEdit->text(),
                            ParentBox->isEnabled() ? ParentBox->currentText() : QString());
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    // A refused entry leaves the window open with the typed text intact.
    if (refused(r, QStringLiteral("类别名已存在，不能添加。"))) return;
    Msg::info(QStringLiteral("添加操作完毕!"));
    close();
}

void Tleibie_add::ClearClick() {
    NameEdit->clear();
    CodeEdit->clear();
}
