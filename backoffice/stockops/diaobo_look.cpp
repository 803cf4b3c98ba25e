/*
 * Shows one stored transfer and lets a permitted user change and save it again. The list window
 * supplies two callbacks and calls load, which fills the boxes and the table, locks them and shows
 * the window. ToolButton11Click opens part of it for editing, and FlatButton2Click checks the
 * result, stores it and closes. Stepping moves the list's row through the callbacks and runs load
 * again, so the next transfer starts locked as well.
 */
#include "backoffice/stockops/diaobo_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/transferlines.h"
#include "common/db.h"
#include "common/documents/transfer.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaobo_Look> g_window;
}

TDiaobo_Look& Diaobo_Look() { return onceWindow(g_window); }
bool hasDiaobo_Look() { return !g_window.isNull(); }

TDiaobo_Look::TDiaobo_Look()
    : TransferWindow({QStringLiteral("查看调拨单"), QStringLiteral("diaobo3"), false, QStringLiteral("FlatComboBox5"),
                      QStringLiteral("保存修改(&S)")}) {
    RzEdit1->setReadOnly(true);
    FlatComboBox5 = source();
    // Unlike the window for new transfers, posting a line here looks up no price; the stored
    // figures stand.
    MemTableEh1->setPostHook([](MemTable& t, int row) {
        TransferLines::takeTypedAux(t, row);
        TransferLines::rebuildAux(t, row);
    });

    ToolButton11 = tool("编 辑", [this] { ToolButton11Click(); });
    ToolButton12 = tool("添 加", [this] { ToolButton12Click(); });
    ToolButton2 = tool("删 除", [this] { ToolButton2Click(); });
    ToolButton1 = tool("上  页", [this] { ToolButton1Click(); });
    ToolButton9 = tool("下  页", [this] { ToolButton9Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TDiaobo_Look::N1Click);

    FlatButton2 = saveButton();
    connect(FlatButton2, &QPushButton::clicked, this, &TDiaobo_Look::FlatButton2Click);
    // Has to come after the tools are created, because the locking uses the pointers ToolButton12
    // and ToolButton2.
    Button1Click();
}

void TDiaobo_Look::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("diaobo3"), s);
    // Refills a list and keeps the text it shows. load writes the stored names before it shows the
    // window, and a plain refill would replace them with a default.
    auto keep = [](QComboBox* b, const QStringList& items) { fill(b, items, b->currentText()); };
    keep(FlatComboBox2, s.salesmen.items);
    keep(FlatComboBox1, s.warehouses.items);
    keep(FlatComboBox4, pickList(QStringLiteral("调拨原因")));
    const int cost = DBGridEh1->columnIndex(QStringLiteral("jinjia")), costSum = DBGridEh1->columnIndex(QStringLiteral("jinjiaxiaoji"));
    // The flag outlasts a change of rights. If permission 35 is missing at the first showing and
    // granted later, this window still hides both cost columns, because costsDetached_ is already
    // true.
    if (hasRight(35) && !costsDetached_) {
        DBGridEh1->setColumnVisible(cost, true);
        DBGridEh1->setColumnVisible(costSum, true);
    } else {
        // Without the right the cost columns go for as long as the window lives.
        DBGridEh1->setColumnVisible(cost, false);
        DBGridEh1->setColumnVisible(costSum, false);
        costsDetached_ = true;
    }
    fillTemplates(ComboBox1, Transfer::kTemplates, s.TransferDocTemplate, Transfer::kDefaultTemplate);
}

// Replaces whatever the window held. The header and the lines are both read before the first
// header box is written, so the boxes do not mix two transfers.
void TDiaobo_Look::load(const QString& number) {
    MemTableEh1->clear();
    const Db& db = Db::main();
    Transfer::Header h;
    QList<Transfer::Line> lines;
    try {
        h = Transfer::load(db, number);
        lines = Transfer::loadLines(db, number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("调拨单读取失败。\n") + e.message());
        return;
    }
    FlatComboBox1->setEditText(h.target);
    // The source box gets no list of warehouses, just the stored name, and editing does not unlock
    // it.
    FlatComboBox5->clear();
    FlatComboBox5->setEditText(h.source);
    FlatDBEdit3->setText(h.user);
    FlatComboBox2->setEditText(h.handler);
    RzDateTimeEdit1->setDate(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(h.number);
    edit1->setText(h.note);
    FlatComboBox4->setEditText(h.reason);
    RzCheckBox1->setChecked(h.valid);
    for (const Transfer::Line& l : lines) TransferLines::append(*MemTableEh1, l, h.source);
    // Locks before showing, so an edit state left from the previous transfer does not carry over
    // to this one.
    Button1Click();
    showRestored(this);
    linesChanged();
}

// The edit and step tools are not in this list, because they must work while the document is
// locked.
void TDiaobo_Look::Button1Click() {
    DBGridEh1->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RzDateTimeEdit1, FlatComboBox5, FlatComboBox1, FlatComboBox4, edit1,
                                                      FlatComboBox2, RzCheckBox1, ToolButton12, ToolButton2})
        w->setEnabled(false);
}

// Two permissions take part: 60 opens the document and 63 additionally opens the target warehouse.
// The source stays closed for everyone, since the lines were loaded for it.
void TDiaobo_Look::ToolButton11Click() {
    if (!hasRight(60)) {
        Msg::info(QStringLiteral("您没有60号权限!"));
        return;
    }
    RzDateTimeEdit1->setEnabled(true);
    FlatComboBox5->setEnabled(false);
    FlatComboBox1->setEnabled(hasRight(63));
    DBGridEh1->setReadOnly(false);
    // Making the grid writable would open the columns in general, so they are closed one by one
    // first and then just the moved quantity and the price are opened.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setColumnReadOnly(c, true);
    DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QStringLiteral("moveshuliang")), false);
    DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QStringLiteral("danjia")), false);
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox2, FlatComboBox4, edit1, RzCheckBox1, ToolButton12, ToolButton2})
        w->setEnabled(true);
}

// Opens the chooser under this window's own kind; the window for new transfers passes a different
// one.
void TDiaobo_Look::ToolButton12Click() {
    TSales_SelectPro& c = chooser(QStringLiteral("查看调拨单"));
    showRestored(&c);
    c.FlatButton7Click();
}

// Posts an open cell first, so the removal does not meet a row that is still being edited.
void TDiaobo_Look::ToolButton2Click() {
    postLines();
    removeCurrentLine();
}

void TDiaobo_Look::FlatButton2Click() {
    postLines();
    const Transfer::Header h = header();
    const QList<Transfer::Line> lines = TransferLines::read(*MemTableEh1);
    // Lines are checked after the header has passed, so the user sees one reason at a time, the
    // header's first. A new transfer goes without this line check at the same point.
    Transfer::Check c = Transfer::checkHeader(h, true);
    if (c == Transfer::Check::Ok) c = Transfer::checkLines(lines);
    if (c != Transfer::Check::Ok) {
        Msg::info(Transfer::text(c));
        return;
    }
    for (const QString& w : Transfer::warnings(lines, false)) Msg::info(w);
    if (!Msg::okCancel(Transfer::question(h, lines))) return;
    // A failed save leaves the window open with the edits on screen, ready for another try.
    try {
        Transfer::resave(Db::main(), h, lines, user(), Clock::nowText());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，调拨单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成!"));
    Form1().RefreshSummary();
    close();
}

// Does nothing until the list has set both callbacks. When the list cannot move, for example back
// from its first row, moveList returns false and the shown transfer is not loaded again. The move
// must come before listNumber, which reads the row that is current by then.
void TDiaobo_Look::step(int by) {
    if (!moveList || !listNumber) return;
    if (!moveList(by)) return;
    load(listNumber());
}

void TDiaobo_Look::ToolButton1Click() { step(-1); }
void TDiaobo_Look::ToolButton9Click() { step(1); }
