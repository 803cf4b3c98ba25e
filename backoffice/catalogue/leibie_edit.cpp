/*
 * Edits the name, code and parent of one existing category. openCategory must succeed first: it
 * fills the boxes and remembers the stored name, which EditClick then uses to tell the database
 * which category to change. The window is a single instance, so each opening replaces the values
 * of the one before.
 */
#include "backoffice/catalogue/leibie_edit.h"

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
QPointer<Tleibie_edit> g_form;
}

Tleibie_edit& leibie_edit() { return onceWindow(g_form); }

void destroyleibie_edit() { delete g_form.data(); }

Tleibie_edit::Tleibie_edit()
    : CategoryForm({QStringLiteral("修改商品类别"), QStringLiteral(" 请输入新的类别名或类别码"), false,
                    QStringLiteral("确定修改"), QStringLiteral("关    闭"),
                    {QStringLiteral("提示：修改类别名会自动同步所有数据。"),
                     QStringLiteral("提示：类别码用于组合新的商品编号,可不填。")}}) {
    EditButton = first_;
    CloseButton = second_;
    connect(EditButton, &QPushButton::clicked, this, &Tleibie_edit::EditClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

bool Tleibie_edit::openCategory(const QString& name) {
    std::optional<Categories::Row> row;
    try {
        row = Categories::find(Db::main(), name);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取商品类别失败。"));
        return false;
    }
    // No such category: the boxes keep their former contents and the caller gets false without a
    // message.
    if (!row) return false;
    // A category that is its own parent stands at the top level, so 饮料 with parent 饮料 shows an
    // empty box.
    ParentBox->setEditText(row->parent == row->name ? QString() : row->parent);
    NameEdit->setText(row->name);
    OldName = row->name;
    CodeEdit->setText(row->code);
    OldCode = row->code;
    return true;
}

void Tleibie_edit::EditClick() {
    Categories::Result r;
    try {
        r = Categories::rename(Db::main(), state().CurrentUser, OldName, NameEdit->text(), CodeEdit->text(),
                               ParentBox->currentText());
    } catch (const DbError& e) {
        return dbFailed(e, QStringLiteral("修改商品类别失败，数据没有改变。"));
    }
    if (refused(r, QStringLiteral("类别名已存在，不能改为这个名称。"))) return;
    // Keeps the lookup name in step with the change, so a further edit without reopening starts
    // from the new name.
    OldName = NameEdit->text().trimmed();
    close();
    Msg::info(QStringLiteral("操作完毕，请[刷新]后查看新的类别名"));
}
