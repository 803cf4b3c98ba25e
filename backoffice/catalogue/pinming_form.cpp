/*
 * Edits the rows of 品名表 in a grid over an in-memory table. Showing the window or pressing 刷新 loads
 * the rows; posting a row fires a hook that writes that one row back through RowStore. Deleting
 * calls RowStore directly, and closing reloads the shared name list in state(), so that its users
 * see the edits.
 */
#include "backoffice/catalogue/pinming_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/rowstore.h"
#include "backoffice/core/picklists.h"
#include "common/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
// QPointer turns null when the window is destroyed, so no dangling pointer is left behind.
QPointer<TPinMing_Form> g_form;
// The columns postRow stores; ID is handed over separately as the key.
const QStringList kFields = {QStringLiteral("品名"), QStringLiteral("类别名")};
}  // namespace

TPinMing_Form& PinMing_Form() { return onceWindow(g_form); }

// Deleting null does nothing, so this may run before the window was ever built, or twice.
void destroyPinMing_Form() { delete g_form.data(); }

TPinMing_Form::TPinMing_Form() {
    setWindowTitle(QStringLiteral("品名下拉选项设定"));
    AddButton = new QPushButton(QStringLiteral("新增"), this);
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    RefreshButton = new QPushButton(QStringLiteral("刷新"), this);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    ADOQuery1 = new MemTable(this);
    // Posting is what saves: the hook passes the table's row index on, so SaveClick needs only to
    // call post.
    ADOQuery1->setPostHook([this](MemTable&, int row) { postRow(row); });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setModel(ADOQuery1);
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setAutoFit(true);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {AddButton, DeleteButton, SaveButton, RefreshButton, CloseButton}) bar->addWidget(b);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(new QLabel(QStringLiteral("提示：类别名(商品类别)用于新建商品时按照商品类别来缩小选择范围。"), this));
    WindowFit::fit(this, 480, 460);
    connect(AddButton, &QPushButton::clicked, this, &TPinMing_Form::AddClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TPinMing_Form::DeleteClick);
    connect(SaveButton, &QPushButton::clicked, this, &TPinMing_Form::SaveClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TPinMing_Form::RefreshClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

void TPinMing_Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Reloading then would replace rows still being edited.
    if (!e->spontaneous()) FormShow();
}

void TPinMing_Form::closeEvent(QCloseEvent* e) {
    try {
        // A failed reload is swallowed, so the window still closes and no exception escapes into
        // Qt's event loop.
        LoadList_pinming(Db::main(), state());
    } catch (const DbError&) {
    }
    QWidget::closeEvent(e);
}

void TPinMing_Form::postRow(int row) {
    try {
        RowStore::store(Db::main(), *ADOQuery1, row, QStringLiteral("品名表"), QStringLiteral("ID"), kFields);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("保存品名失败。"));
    }
}

void TPinMing_Form::FormShow() { RefreshClick(); }

void TPinMing_Form::RefreshClick() {
    try {
        QSqlQuery q = Db::main().exec(Catalogue::nameTableSql());
        ADOQuery1->loadQuery(q);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取品名失败。"));
    }
    DBGridEh1->resetColumns();
    DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("ID")), false);
    QStringList categories;
    // Flattens the two levels, each parent followed by its children: A with children B and C gives
    // A, B, C.
    for (const CategoryNode& n : state().categoryTree) categories << n.name << n.children;
    DBGridEh1->setPickList(DBGridEh1->columnIndex(QStringLiteral("类别名")), categories);
}

void TPinMing_Form::AddClick() {
    const int r = ADOQuery1->append();
    DBGridEh1->setCurrentRow(r);
    DBGridEh1->setFocus();
}

void TPinMing_Form::DeleteClick() {
    const int shown = DBGridEh1->currentRow();
    if (shown < 0) return;
    try {
        // The grid's displayed row can differ from the table's row, so it is mapped through
        // sourceRow first.
        RowStore::remove(Db::main(), *ADOQuery1, DBGridEh1->sourceRow(shown), QStringLiteral("品名表"), QStringLiteral("ID"));
    } catch (const DbError& e) {
        dbFailed(e);
    }
}

void TPinMing_Form::SaveClick() {
    const int shown = DBGridEh1->currentRow();
    if (shown >= 0) ADOQuery1->post(DBGridEh1->sourceRow(shown));
}
