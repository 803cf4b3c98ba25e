/*
 * Shows the warehouses in a read-only grid and lets the user add, rename or delete one. The work
 * on the data is done by the Warehouse functions; this window asks for confirmation, turns their
 * result into a message, writes the log and reloads the list through FormShow. The grid's current
 * row decides which warehouse a command acts on, and the warehouse is passed on by name. Closing
 * the window reloads the warehouse names held in the main form's state.
 */
#include "backoffice/catalogue/cangku.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "backoffice/catalogue/cangku_add.h"
#include "backoffice/catalogue/warehouse.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// Becomes null by itself when the window is destroyed, so it never points at a deleted window.
QPointer<TCangku> g_cangku;
const QString kStatus = QStringLiteral("提示：:默认仓库在[系统设置]->[人员管理]里面修改。");
}  // namespace

TCangku& Cangku() { return onceWindow(g_cangku); }

// Deleting a null pointer does nothing, so this may be called when the window was never opened.
void destroyCangku() { delete g_cangku.data(); }

TCangku::TCangku() {
    setWindowTitle(QStringLiteral("仓库设定"));
    WindowFit::fit(this, 460, 420);
    TitlePanel = new QLabel(QStringLiteral(" 仓库名称设定"), this);
    QFont f = TitlePanel->font();
    f.setPointSize(14);
    f.setBold(true);
    TitlePanel->setFont(f);
    // Column 1 holds the name that currentName reads; moving the columns means changing that index
    // and the caption call below too.
    Model = new QStandardItemModel(0, 3, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("仓库"), QStringLiteral("仓库编码")});
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setModel(Model);
    DBGridEh1->setCaption(1, QStringLiteral("仓库名称"));
    DBGridEh1->setAutoFit(true);
    SpeedButton1 = new QPushButton(QStringLiteral("增  加"), this);
    FlatButton5 = new QPushButton(QStringLiteral("删  除"), this);
    FlatButton4 = new QPushButton(QStringLiteral("修  改"), this);
    FlatButton1 = new QPushButton(QStringLiteral("刷  新"), this);
    FlatButton6 = new QPushButton(QStringLiteral("关  闭"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, FlatButton5, FlatButton4, FlatButton1, FlatButton6}) buttons->addWidget(b);
    StatusLabel = new QLabel(kStatus, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TitlePanel);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusLabel);
    connect(SpeedButton1, &QPushButton::clicked, this, &TCangku::SpeedButton1Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TCangku::FlatButton5Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TCangku::FlatButton4Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TCangku::FlatButton1Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TCangku::FlatButton6Click);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are left out so that the list and the selected row stay as they were.
void TCangku::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Empties the model before reading, so a failed read leaves an empty grid and not outdated names.
// Each reload puts the selection back on the first row.
void TCangku::FormShow() {
    Model->removeRows(0, Model->rowCount());
    try {
        int n = 0;
        for (const Warehouse::Entry& w : Warehouse::list(Db::main())) {
            QList<QStandardItem*> items{new QStandardItem(), new QStandardItem(w.name), new QStandardItem(w.code)};
            // Stored as a number and not as text, so that 10 would sort after 9.
            items[0]->setData(++n, Qt::DisplayRole);
            Model->appendRow(items);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取仓库失败。\n") + e.message());
    }
    if (Model->rowCount() > 0) DBGridEh1->setCurrentRow(0);
}

// Gives a null string when no row is selected; the commands test the row themselves before they
// use the name.
QString TCangku::currentName() const {
    const int r = DBGridEh1->currentRow();
    return r < 0 ? QString() : DBGridEh1->value(r, 1).toString();
}

// Only opens the add window and does not wait for it. The list here is not reloaded at this point;
// 刷新 brings in the new name.
void TCangku::SpeedButton1Click() {
    TCangku_Add& a = Cangku_Add();
    WindowFit::showRestored(&a);
}

// Asks twice, first for consent and then for the new name, and ends silently if either is
// declined. Only a real rename is logged and reloads the list.
void TCangku::FlatButton4Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    // Taken before the dialogs open, so that the name the user confirms is the one that is
    // renamed.
    const QString old = currentName();
    if (!Msg::yes(QStringLiteral("确定要修改所选仓库吗，请慎重，仓库名称：") + old)) return;
    const std::optional<QString> typed = Msg::input(
        QStringLiteral("提示"), QStringLiteral("输入修改新的仓库名称，原来的名称：") + old + QString(22, QLatin1Char(' ')));
    if (!typed || typed->trimmed().isEmpty()) return;
    Warehouse::RenameResult res;
    try {
        res = Warehouse::rename(Db::main(), old, *typed);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("修改仓库名称失败，所有数据保持原样。\n") + e.message());
        return;
    }
    // Renamed is the only case that leaves the switch by break; the others return, so nothing
    // below runs for a name that did not change.
    switch (res) {
    case Warehouse::RenameResult::NameTaken:
        Msg::info(QStringLiteral("仓库名称已存在，不能修改。"));
        return;
    case Warehouse::RenameResult::NotFound:
        Msg::info(QStringLiteral("所选仓库已不存在，请刷新。"));
        return;
    case Warehouse::RenameResult::Same:
    case Warehouse::RenameResult::NameEmpty:
        return;
    case Warehouse::RenameResult::Renamed:
        break;
    }
    Msg::info(QStringLiteral("操作完毕，建议重新打开软件。"));
    Form1().AddLog(QStringLiteral("修改仓库名称：") + *typed);
    FormShow();
}

// A warehouse with opening stock or document lines is refused by Warehouse::remove and stays
// listed. Any other result reloads the grid, but the log entry is written only when a warehouse
// was really removed.
void TCangku::FlatButton5Click() {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return;
    const QString name = currentName();
    if (!Msg::yes(QStringLiteral("真的要删除所选仓库吗?仓库名称：") + name)) return;
    Warehouse::RemoveResult res;
    try {
        res = Warehouse::remove(Db::main(), name);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除仓库失败，所有数据保持原样。\n") + e.message());
        return;
    }
    if (res == Warehouse::RemoveResult::HoldsStock) {
        Msg::info(QStringLiteral("该仓库还有期初库存或单据记录，不能删除。可以先用【修改】改名，或把库存调拨到其他仓库。"));
        return;
    }
    Msg::info(QStringLiteral("操作完毕!"));
    FormShow();
    if (res == Warehouse::RemoveResult::Removed) Form1().AddLog(QStringLiteral("删除仓库名称：") + name);
}

void TCangku::FlatButton1Click() { FormShow(); }

void TCangku::FlatButton6Click() { close(); }

void TCangku::closeEvent(QCloseEvent* e) {
    try {
        // Hands on the names added, renamed or deleted here. It stands before the base call but
        // cannot keep the window open, because a DbError is caught.
        LoadWarehouseCombo(Db::main(), Form1().state());
    } catch (const DbError&) {
        // The cached list keeps its previous names; the next login reloads it.
    }
    QWidget::closeEvent(e);
}
