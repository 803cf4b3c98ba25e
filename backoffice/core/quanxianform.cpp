/*
 * Edits an employee's permissions as ticks in a tree, one leaf for each position of a string of
 * "0" and "1". FormShow lists the staff under the company node and clears the ticks; UserClick
 * reads the chosen user's string into the leaves, and SaveClick makes a string of them again and
 * stores it through Staff. Reading and saving meet in leaves_, whose order is the order of the
 * characters, so changing the order of the rights groups changes what stored strings mean.
 */
#include "backoffice/core/quanxianform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/core/humanmanger.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/rights.h"
#include "backoffice/core/staff.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"

TQuanXianForm& QuanXianForm() {
    // The static QPointer remembers the window between calls and reads null once the window is
    // deleted.
    static QPointer<TQuanXianForm> w;
    return onceWindow(w);
}

TQuanXianForm::TQuanXianForm() {
    setWindowTitle(QStringLiteral("用户权限设定"));
    Header = new QLabel(QStringLiteral(" 请选择一个员工名字，然后在相应选项打上勾即赋予权限。"), this);
    UserTree = new QTreeWidget(this);
    UserTree->setHeaderHidden(true);
    UserTree->setMaximumWidth(220);
    auto* group = new QGroupBox(QStringLiteral("权限明细 有进货管理权限的才能看到进价和利润。"), this);
    RightsTree = new QTreeWidget(group);
    RightsTree->setHeaderHidden(true);
    for (const Rights::Group& g : Rights::groups()) {
        auto* node = new QTreeWidgetItem(RightsTree, {g.name});
        // The group's box follows its leaves, and ticking it ticks them all. It is not put in
        // leaves_, so it has no character of its own in the string.
        node->setFlags(node->flags() | Qt::ItemIsAutoTristate | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        // first and last are both included. The groups have to number their leaves without gaps
        // from 1, because number n is later found at leaves_.at(n - 1) by position alone.
        for (int n = g.first; n <= g.last; ++n) {
            auto* l = new QTreeWidgetItem(node, {Rights::leafText(n)});
            l->setFlags(l->flags() | Qt::ItemIsUserCheckable);
            l->setCheckState(0, Qt::Unchecked);
            leaves_ << l;
        }
    }
    RightsTree->expandAll();
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(RightsTree);
    SaveButton = new QPushButton(QStringLiteral("保 存"), this);
    CloseButton = new QPushButton(QStringLiteral("关 闭"), this);
    StaffButton = new QPushButton(QStringLiteral("人员管理"), this);
    StatusText = new QLabel(QStringLiteral("提示：添加人员在 系统管理->人员管理 里面 点击 新增"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StaffButton);
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    auto* body = new QHBoxLayout;
    body->addWidget(UserTree);
    body->addWidget(group, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Header);
    v->addLayout(body, 1);
    v->addLayout(buttons);
    v->addWidget(StatusText);
    WindowFit::fit(this, 640, 600);

    connect(UserTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { UserClick(i); });
    connect(SaveButton, &QPushButton::clicked, this, &TQuanXianForm::SaveClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(StaffButton, &QPushButton::clicked, this, &TQuanXianForm::StaffClick);
}

void TQuanXianForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore by the window system keeps ticks that are not saved yet.
    if (!e->spontaneous()) FormShow();
}

void TQuanXianForm::FormShow() {
    UserTree->clear();
    auto* root = new QTreeWidgetItem(UserTree, {Form1().state().CompanyName});
    try {
        for (const QString& name : Staff::names(Db::main())) new QTreeWidgetItem(root, {name});
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取员工资料失败。\n") + e.message());
    }
    UserTree->expandAll();
    // Rebuilding the tree drops the selection, so the ticks of the user shown before go with it.
    for (QTreeWidgetItem* l : leaves_) l->setCheckState(0, Qt::Unchecked);
}

// Number 1 is the first leaf; a number outside the range gives null instead of an invalid access.
QTreeWidgetItem* TQuanXianForm::leaf(int n) const { return n >= 1 && n <= leaves_.size() ? leaves_.at(n - 1) : nullptr; }

bool TQuanXianForm::selectUser(const QString& name) {
    QTreeWidgetItem* root = UserTree->topLevelItem(0);
    // Before the first FormShow there is no root, and the search ends with false. Of two equal
    // names the first is taken.
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name) {
            UserTree->setCurrentItem(root->child(i));
            // setCurrentItem does not emit itemClicked, so the ticks have to be loaded by a direct
            // call.
            UserClick(root->child(i));
            return true;
        }
    return false;
}

void TQuanXianForm::UserClick(QTreeWidgetItem* node) {
    // The company node has no parent and stands for no user, so clicking it changes nothing.
    if (!node || !node->parent()) return;
    QString rights;
    try {
        rights = Staff::rights(Db::main(), node->text(0));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取权限失败。\n") + e.message());
        return;
    }
    // Exactly this user's rights, read as the permission test reads them: only a "0" refuses.
    for (int k = 1; k <= leaves_.size(); ++k) {
        // A position past the end of the string is not a refusal: with "10", leaf 1 is ticked,
        // leaf 2 is not, and leaf 3 and those after it are.
        const bool refused = k <= rights.size() && rights.at(k - 1) == QLatin1Char('0');
        leaves_.at(k - 1)->setCheckState(0, refused ? Qt::Unchecked : Qt::Checked);
    }
}

// The result has one character per leaf, so a short stored string is written back in full: with
// five leaves, "10" loads and saves as "10111".
QString TQuanXianForm::tickedRights() const {
    QString s;
    for (const QTreeWidgetItem* l : leaves_) s += l->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void TQuanXianForm::SaveClick() {
    QTreeWidgetItem* node = UserTree->currentItem();
    // Three cases are turned away: nothing selected, the company node, and the first name under
    // it. The reserved user is known by place, so the order in which Staff::names returns the
    // staff decides who it is.
    if (!node || !node->parent() || node->parent()->indexOfChild(node) == 0) {
        Msg::info(QStringLiteral("抱歉，第一个是系统保留用户，权限不能被修改。"));
        return;
    }
    const QString name = node->text(0);
    const QString rights = tickedRights();
    MainState& s = Form1().state();
    try {
        Staff::setRights(Db::main(), name, rights, s.CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("保存权限失败，权限没有改变。\n") + e.message());
        return;
    }
    // The running session's copy follows only after the database has taken the change, and only
    // when users change their own rights; a failed save leaves both as they were.
    if (name == s.CurrentUser) s.UserRights = rights;
    Msg::info(QStringLiteral("操作完毕!"));
}

void TQuanXianForm::StaffClick() {
    // Staff management has its own permission, and a refusal ends here with nothing opened.
    if (!checkRight(98)) return;
    THumanManger& f = HumanManger();
    WindowFit::showRestored(&f);
}
