/*
 * Manages the two-level tree of product categories. RebuildTree reads the categories and fills
 * three places from them: the tree here and the parent boxes of the add and edit windows. The
 * buttons prepare one of those windows for the selected node and show it, or delete the node
 * directly. The main window's shared state holds its own copy of the category tree, which is
 * reloaded on each rebuild and again on closing.
 */
#include "backoffice/catalogue/leibie_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/catalogue/categories.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/leibie_add.h"
#include "backoffice/catalogue/leibie_edit.h"
#include "backoffice/core/picklists.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
QPointer<TLeibie_Form> g_form;
}

TLeibie_Form& Leibie_Form() { return onceWindow(g_form); }

void destroyLeibie_Form() { delete g_form.data(); }

TLeibie_Form::TLeibie_Form() {
    setWindowTitle(QStringLiteral("商品类别管理"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    AddRootButton = new QPushButton(QStringLiteral("新增一级类别"), this);
    AddChildButton = new QPushButton(QStringLiteral("新增二级类别"), this);
    EditButton = new QPushButton(QStringLiteral("修改"), this);
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    RefreshButton = new QPushButton(QStringLiteral("刷新"), this);
    StatusHint = new QLabel(QStringLiteral("提示：类别码用于生成商品编号和条码时使用"), this);
    StatusCount = new QLabel(this);
    auto* help = new QLabel(QStringLiteral("类别名后面括号里面的是类别码，\n没有类别码的显示为[空]。\n"
                                           "类别根据拼音字母排序。\n新增或修改类别后，请重新打开软件。"),
                            this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddRootButton, AddChildButton, EditButton, DeleteButton, RefreshButton}) buttons->addWidget(b);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(TreeView1, 1);
    body->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusHint, 1);
    status->addWidget(StatusCount);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(status);
    WindowFit::fit(this, 520, 480);
    connect(AddRootButton, &QPushButton::clicked, this, &TLeibie_Form::AddRootClick);
    connect(AddChildButton, &QPushButton::clicked, this, &TLeibie_Form::AddChildClick);
    connect(EditButton, &QPushButton::clicked, this, &TLeibie_Form::EditClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TLeibie_Form::DeleteClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TLeibie_Form::RebuildTree);
}

void TLeibie_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and don't reload the tree.
    if (!e->spontaneous()) FormShow();
}

// Additions and edits happen in other windows, so the shared category tree is loaded once more
// here. A database error is swallowed so that it can't keep the window from closing.
void TLeibie_Form::closeEvent(QCloseEvent* e) {
    try {
        LoadCategoryTree(Db::main(), state());
    } catch (const DbError&) {
    }
    QWidget::closeEvent(e);
}

void TLeibie_Form::FormShow() { RebuildTree(); }

// Also run after a deletion and by the refresh button, so everything is emptied first and filled
// anew; otherwise entries would double.
void TLeibie_Form::RebuildTree() {
    const Db& db = Db::main();
    TreeView1->clear();
    Tleibie_add& add = leibie_add();
    Tleibie_edit& edit = leibie_edit();
    add.ParentBox->clear();
    edit.ParentBox->clear();
    int nodes = 0;
    try {
        const QList<Categories::Node> tree = Categories::tree(db);
        for (const Categories::Node& n : tree) {
            auto* root = new QTreeWidgetItem(TreeView1, {Categories::label(n.name, n.code)});
            // The visible label combines name and code, so the bare name is stored beside it for
            // the commands that look the category up.
            root->setData(0, Qt::UserRole, n.name);
            // Only top-level names are offered as parents, which keeps the tree at two levels.
            add.ParentBox->addItem(n.name);
            edit.ParentBox->addItem(n.name);
            // Both levels count: two roots, one with three children and one with none, give 5.
            ++nodes;
            for (const Categories::Node& c : n.children) {
                auto* child = new QTreeWidgetItem(root, {Categories::label(c.name, c.code)});
                child->setData(0, Qt::UserRole, c.name);
                ++nodes;
            }
        }
        // Comes before LoadCategoryTree so that the shared state is read from the table after any
        // promotion.
        if (tree.isEmpty()) Categories::promoteWhenNoRoots(db);
        LoadCategoryTree(db, state());
    } catch (const DbError& e) {
        // Execution carries on below: if reading the tree itself failed, the window shows no nodes
        // and a count of 0.
        dbFailed(e, QStringLiteral("读取商品类别失败。"));
    }
    TreeView1->expandAll();
    StatusCount->setText(QStringLiteral("类别总数：") + QString::number(nodes) + QStringLiteral("个"));
}

void TLeibie_Form::AddRootClick() {
    Tleibie_add& add = leibie_add();
    add.ParentBox->setEditText(QString());
    // The disabled box is what tells Tleibie_add::AddClick to add at the top level.
    add.ParentBox->setEnabled(false);
    showWindow(&add);
    add.NameEdit->setFocus();
}

// Suggests a parent from the selection. With 茶 selected under 饮料 the parent is 饮料; with a
// childless top-level 饮料 selected it is 饮料 too; with nothing selected the box is empty.
void TLeibie_Form::AddChildClick() {
    Tleibie_add& add = leibie_add();
    QTreeWidgetItem* it = TreeView1->currentItem();
    if (!it)
        add.ParentBox->setEditText(QString());
    else if (it->parent())
        add.ParentBox->setEditText(itemName(it->parent()));
    else if (it->childCount() == 0)
        add.ParentBox->setEditText(itemName(it));
    add.NameEdit->clear();
    // AddRootClick leaves the box disabled on this same window, so it has to be enabled again
    // here.
    add.ParentBox->setEnabled(true);
    showWindow(&add);
    add.NameEdit->setFocus();
}

void TLeibie_Form::EditClick() {
    QTreeWidgetItem* it = TreeView1->currentItem();
    if (!it) return;
    Tleibie_edit& edit = leibie_edit();
    // A category that can't be read or no longer exists leaves the edit window unshown.
    if (!edit.openCategory(itemName(it))) return;
    showWindow(&edit);
    edit.NameEdit->setFocus();
}

void TLeibie_Form::DeleteClick() {
    QTreeWidgetItem* it = TreeView1->currentItem();
    if (!it) return;
    // Copied out of the item, since the rebuild at the end destroys it.
    const QString name = itemName(it);
    if (it->childCount() > 0) return Msg::warn(QStringLiteral("请先删除子类别！"));
    if (!Msg::yes(QStringLiteral("真的要删除所选类别吗?类别名称：") + name)) return;
    try {
        // The tree may be older than the table, so children added since the last rebuild are
        // caught by the database's own answer, after the quick check above.
        if (Categories::remove(Db::main(), state().CurrentUser, name) == Categories::Result::HasChildren)
            return Msg::warn(QStringLiteral("请先删除子类别！"));
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    Msg::info(QStringLiteral("操作完毕，请刷新数据。"));
    RebuildTree();
}
