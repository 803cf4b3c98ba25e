/*
 * Edits the values of one drop-down category in a grid. open() sets the category, and showing or
 * activating the window reloads the list from the database. Adding, renaming in place and deleting
 * each go through ListValues at once; say() reports a refusal and load() brings the grid back to
 * what is stored. Closing ends an unfinished cell edit and then refreshes the main window's cached
 * lists for the category.
 */
#include "backoffice/core/typeform.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "backoffice/core/listvalues.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/windowfit.h"

TTypeForm& TypeForm() {
    static QPointer<TTypeForm> w;
    return onceWindow(w);
}

TTypeForm::TTypeForm() {
    setWindowTitle(QStringLiteral("下拉选项设定"));
    Panel2 = new QLabel(this);
    QFont f = Panel2->font();
    f.setBold(true);
    f.setPointSize(12);
    Panel2->setFont(f);
    Label2 = new QLabel(QStringLiteral("可双击下拉值直接编辑"), this);
    Model = new QStandardItemModel(0, 1, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("下拉值")});
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(Model);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setColumnWidth(0, 200);
    FlatEdit6 = new QLineEdit(this);
    FlatButton7 = new QPushButton(QStringLiteral("添  加"), this);
    FlatButton1 = new QPushButton(QStringLiteral("删  除"), this);
    auto* head = new QHBoxLayout;
    head->addWidget(Panel2);
    head->addStretch();
    head->addWidget(Label2);
    auto* add = new QHBoxLayout;
    add->addWidget(new QLabel(QStringLiteral("添加:"), this));
    add->addWidget(FlatEdit6, 1);
    add->addWidget(FlatButton7);
    add->addWidget(FlatButton1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(add);
    WindowFit::fit(this, 380, 460);
    connect(FlatButton7, &QPushButton::clicked, this, &TTypeForm::FlatButton7Click);
    connect(FlatEdit6, &QLineEdit::returnPressed, this, &TTypeForm::FlatButton7Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TTypeForm::FlatButton1Click);
    // itemChanged also fires for changes made by code, so load() sets loading_ and itemEdited
    // returns at once while it is set.
    connect(Model, &QStandardItemModel::itemChanged, this, &TTypeForm::itemEdited);
}

void TTypeForm::open(const QString& category) {
    // The category must be set before show(), because FormShow loads by it. A window already
    // visible gets no new show event; there the reload comes from changeEvent when activateWindow
    // makes it active.
    ListCategory = category;
    Panel2->setText(category);
    show();
    raise();
    activateWindow();
}

QString TTypeForm::heading() const { return QLatin1Char('[') + ListCategory + QStringLiteral("]下拉选项设定"); }

void TTypeForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TTypeForm::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A value added in another window shows when the editor is active again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormShow();
}

void TTypeForm::FormShow() {
    load();
    Panel2->setText(heading());
}

void TTypeForm::load() {
    loading_ = true;
    // The rows go before the read, so a failed read leaves an empty list.
    Model->removeRows(0, Model->rowCount());
    try {
        for (const ListValues::Value& v : ListValues::load(Db::main(), ListCategory)) {
            auto* it = new QStandardItem(v.text);
            // The database id travels with the item, since the text is what the user edits; rename
            // and remove go by this id.
            it->setData(v.id, Qt::UserRole);
            Model->appendRow(it);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取下拉选项失败。\n") + e.message());
    }
    loading_ = false;
}

namespace {
void say(ListValues::Result r) {
    switch (r) {
    case ListValues::Result::Empty: Msg::info(QStringLiteral("下拉值不能为空白。")); break;
    case ListValues::Result::Duplicate: Msg::info(QStringLiteral("该下拉值已经存在。")); break;
    case ListValues::Result::Missing: Msg::info(QStringLiteral("该下拉值已被删除。")); break;
    case ListValues::Result::Ok: break;
    }
}
}  // namespace

void TTypeForm::FlatButton7Click() {
    const QString& user = Form1().state().CurrentUser;
    ListValues::Result r;
    try {
        r = ListValues::add(Db::main(), ListCategory, FlatEdit6->text(), heading(), user);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("添加下拉值失败。\n") + e.message());
        // r has no value after a failed add, so say() must not be reached.
        return;
    }
    say(r);
    load();
}

void TTypeForm::itemEdited(QStandardItem* item) {
    if (loading_) return;
    ListValues::Result r;
    try {
        r = ListValues::rename(Db::main(), ListCategory, item->data(Qt::UserRole).toLongLong(), item->text(), heading(),
                               Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("修改下拉值失败。\n") + e.message());
        r = ListValues::Result::Missing;
    }
    // The reload below is queued because load() deletes the items, including the one whose
    // itemChanged is still being handled.
    say(r);
    // The list shows what is stored, also after a refused edit.
    if (r != ListValues::Result::Ok) QMetaObject::invokeMethod(this, &TTypeForm::load, Qt::QueuedConnection);
}

void TTypeForm::FlatButton1Click() {
    const int row = DBGridEh1->currentRow();
    if (row < 0) {
        Msg::info(QStringLiteral("请先选中要删除的下拉值。"));
        return;
    }
    const QString text = DBGridEh1->text(row, 0);
    // Model is indexed by source row, while the text above is read by the grid's own row; taking
    // the id by the display row could delete another value.
    const qint64 id = Model->item(DBGridEh1->sourceRow(row))->data(Qt::UserRole).toLongLong();
    if (!Msg::yes(QStringLiteral("确认要删除下拉值[") + text + QStringLiteral("]吗？"))) return;
    try {
        say(ListValues::remove(Db::main(), id, heading(), Form1().state().CurrentUser));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除下拉值失败。\n") + e.message());
    }
    // Runs after a failure or a refusal too, so a value already deleted elsewhere leaves the list.
    load();
}

void TTypeForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TTypeForm::FormClose() {
    // A cell still open for editing hands its value over first.
    if (QWidget* fw = DBGridEh1->view()->focusWidget(); fw && fw != DBGridEh1->view()) DBGridEh1->view()->setFocus();
    // Moving the focus above ends the edit and runs itemEdited, so the new text is stored before
    // the lists are read again here.
    try {
        ListValues::reloadCachedLists(Db::main(), Form1().state(), ListCategory);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("刷新下拉列表失败。\n") + e.message());
    }
}

void TTypeForm::keyReleaseEvent(QKeyEvent* e) {
    // close() goes through closeEvent, so Escape refreshes the cached lists too.
    if (e->key() == Qt::Key_Escape) close();
    else QWidget::keyReleaseEvent(e);
}
