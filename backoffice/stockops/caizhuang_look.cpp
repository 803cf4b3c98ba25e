/*
 * Shows a stored document, lets a user with permission 55 change it, and saves it again under the
 * same window. The list that opens it supplies moveList and listNumber; the paging buttons move
 * the list's current row through the first and read the number to load through the second. Each
 * successful load ends locked, so editing has to be switched on for each document anew. Saving
 * posts open cells, checks, asks, writes, announces the stock change and closes.
 */
#include "backoffice/stockops/caizhuang_look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
// QPointer turns null by itself when the window is destroyed, so no dangling pointer is kept here.
QPointer<TCaiZhuang_LOOK> g_window;
}

TCaiZhuang_LOOK& CaiZhuang_LOOK() { return onceWindow(g_window); }

TCaiZhuang_LOOK::TCaiZhuang_LOOK() : AssemblyWindow(QStringLiteral("查看拆装单"), QStringLiteral("保存修改(&S)"), true) {
    ToolButton1 = tool("上  页", [this] { ToolButton1Click(); });
    ToolButton2 = tool("下  页", [this] { ToolButton2Click(); });
    ToolButton6 = tool("编  辑", [this] { ToolButton6Click(); });
    ToolButton9 = tool("添 加", [this] { ToolButton9Click(); });
    ToolButton8 = tool("删 除", [this] { ToolButton8Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TCaiZhuang_LOOK::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TCaiZhuang_LOOK::FlatButton1Click);
    // The code boxes and the number identify the stored document. Neither the lock nor 编  辑
    // touches them, so they stay disabled throughout.
    ui.apart.code->setEnabled(false);
    ui.made.code->setEnabled(false);
    ui.RzEdit1->setEnabled(false);
    // Locking comes last because it disables ToolButton9 and ToolButton8, which must already be
    // created.
    Button1Click();
}

void TCaiZhuang_LOOK::load(const QString& number) {
    pastEnd_ = false;
    Assembly::Doc d;
    try {
        d = Assembly::load(Db::main(), number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("拆装单读取失败。\n") + e.message());
        // Nothing in the window has been changed yet, so after a failed read the document shown
        // before stays in place.
        return;
    }
    // Both tabs are made visible before the boxes are filled, so that tab visibility left from an
    // earlier document does not carry over.
    ui.RzPageControl1->setTabVisible(0, true);
    ui.RzPageControl1->setTabVisible(1, true);
    ui.show(d);
    // Locks again, since 编  辑 may have been used on the document shown before.
    Button1Click();
    showRestored(this);
    linesChanged();
}

void TCaiZhuang_LOOK::Button1Click() {
    ui.C_DBGridEh->setReadOnly(true);
    ui.Z_DBGridEh->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.RzDateTimeEdit1, ui.apart.count, ui.made.count, ui.FlatComboBox2,
                                                      ui.FlatComboBox4, ToolButton9, ToolButton8})
        w->setEnabled(false);
}

void TCaiZhuang_LOOK::ToolButton6Click() {
    if (!hasRight(55)) {
        Msg::info(QStringLiteral("您没有55号权限!"));
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.RzDateTimeEdit1, ui.apart.count, ui.made.count, ui.FlatComboBox2,
                                                      ui.FlatComboBox4, ToolButton9, ToolButton8})
        w->setEnabled(true);
    for (DataGrid* g : {ui.C_DBGridEh, ui.Z_DBGridEh}) {
        g->setReadOnly(false);
        // Product data and the subtotal stay locked after the grid as a whole is opened; quantity
        // and unit price are the figures left to type. The grid must become writable first, then
        // its columns are set one by one.
        for (const char* f : {"商品编号", "pinming", "guige", "danwei", "pinpai", "tiaoma", "yanse", "chima", "xiaoji"})
            g->setColumnReadOnly(g->columnIndex(QString::fromUtf8(f)), true);
        g->setColumnReadOnly(g->columnIndex(QStringLiteral("shuliang")), false);
        g->setColumnReadOnly(g->columnIndex(QStringLiteral("danjia")), false);
    }
}

void TCaiZhuang_LOOK::ToolButton9Click() {
    addLines(QStringLiteral("查看拆装单"));
}

void TCaiZhuang_LOOK::SpeedButton1Click() {
    // A cell still being edited is not yet in the line table, so both grids are posted before
    // ui.doc() reads it.
    postEditing(*ui.C_DBGridEh);
    postEditing(*ui.Z_DBGridEh);
    // The save button is not among the widgets the lock disables, so the permission is tested here
    // as well as in 编  辑.
    if (!hasRight(55)) {
        Msg::info(QStringLiteral("您没有55号权限!"));
        return;
    }
    const Assembly::Doc d = ui.doc();
    const Assembly::Check c = Assembly::check(d);
    if (c != Assembly::Check::Ok) {
        Msg::info(Assembly::text(c, d.apart));
        return;
    }
    if (!Msg::yes(Assembly::question(d))) return;
    try {
        // Saves the same copy that was checked and shown in the question, not a fresh reading of
        // the boxes.
        Assembly::resave(Db::main(), d, user(), Clock::nowText());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，拆装单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(d.apart ? QStringLiteral("【拆开】操作完毕!") : QStringLiteral("【组装】操作完毕!"));
    // After a disassembly the list goes on to the next document, as 下  页 does.
    if (d.apart && moveList) moveList(1);
    Form1().RefreshSummary();
    close();
}

void TCaiZhuang_LOOK::FlatButton1Click() { close(); }

void TCaiZhuang_LOOK::ToolButton1Click() {
    // The tests run left to right: without both callbacks, or when the list cannot move back,
    // nothing is loaded and the current document stays.
    if (moveList && listNumber && moveList(-1)) load(listNumber());
}
// On the last document of the list 下  页 loads it once more; past the end it does nothing until
// the list moves again.
void TCaiZhuang_LOOK::ToolButton2Click() {
    if (!moveList || !listNumber || pastEnd_) return;
    const bool moved = moveList(1);
    const QString number = listNumber();
    if (!moved && number.isEmpty()) return;  // an empty list
    load(number);
    // Must follow load(), which resets the flag. With three documents and the third shown,
    // moveList(1) returns false, the third is loaded again and the flag becomes true; the next
    // click then returns at the first test. Any later load(), such as from 上  页, clears it.
    pastEnd_ = !moved;
}
