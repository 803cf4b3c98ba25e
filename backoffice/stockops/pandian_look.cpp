/*
 * Shows one stored stock-taking sheet and lets a user with the right for it change and re-save it.
 * load() reads header, lines and totals from the database, fills the boxes and locks the window;
 * the edit button unlocks part of it; the save button reads boxes and lines back, checks them and
 * hands them to the StockTake service. The stepping buttons work through two callbacks set by the
 * list and end in load() again. The table's post hook and load() share loading_, which tells
 * stored lines being filled in from lines being edited.
 */
#include "backoffice/stockops/pandian_look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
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
#include "backoffice/stockops/stocktakelines.h"
#include "common/db.h"
#include "common/documents/stocktake.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
// A QPointer turns null by itself when the window is destroyed, so no stale address stays here.
QPointer<TPandian_Look> g_window;
}  // namespace

TPandian_Look& Pandian_Look() { return onceWindow(g_window); }

TPandian_Look::TPandian_Look() : StockTakeWindow(QStringLiteral("查看盘点单"), QStringLiteral("pandian3")) {
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setReadOnly(true);
    put(1, 2, "操 作 员：", OperatorEdit);
    // Lines edited here add up their partial counts as the entry window's do; a loaded line keeps
    // its stored count (a sheet counted without the parts would otherwise load as counted 0).
    MemTableEh1->setPostHook([this](MemTable& t, int row) {
        StockTakeLines::work(t, row, !loading_ && StockTakeLines::partsShown(*DBGridEh1));
    });
    DBGridEh1->setEnterMovesToNextCell(true);

    ToolButton1 = tool("上  页", [this] { ToolButton1Click(); });
    ToolButton9 = tool("下  页", [this] { ToolButton9Click(); });
    ToolButton11 = tool("编 辑", [this] { ToolButton11Click(); });
    ToolButton12 = tool("添 加", [this] { ToolButton12Click(); });
    ToolButton2 = tool("删 除", [this] { ToolButton2Click(); });
    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TPandian_Look::N1Click);

    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    foot()->addWidget(FlatButton2);
    connect(FlatButton2, &QPushButton::clicked, this, &TPandian_Look::FlatButton2Click);
    // Last, because lock() disables ToolButton12 and ToolButton2, which have to exist by then.
    lock();
}

void TPandian_Look::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("pandian3"), s);
    fillTemplates(ComboBox1, StockTake::kTemplates, s.StockTakeTemplate, StockTake::kDefaultTemplate);
}

void TPandian_Look::lock() {
    DBGridEh1->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton12, ToolButton2, RzDateTimeEdit1, FlatComboBox1, FlatComboBox2,
                                                      FlatComboBox3, FlatComboBox4, SummaryEdit})
        w->setEnabled(false);
}

void TPandian_Look::load(const QString& number) {
    MemTableEh1->clear();
    StockTake::Header h;
    QList<StockTake::Line> lines;
    std::optional<StockTake::Totals> stored;
    try {
        // All three reads go into locals first, so the boxes below are filled only when every one
        // of them succeeded.
        h = StockTake::load(Db::main(), number);
        lines = StockTake::loadLines(Db::main(), number);
        stored = StockTake::storedTotals(Db::main(), number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("盘点单读取失败。\n") + e.message());
        return;
    }
    RzDateTimeEdit1->setDate(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(h.number);
    FlatComboBox4->setEditText(h.taker);
    FlatComboBox2->setEditText(h.warehouse);
    FlatComboBox3->setEditText(h.method);
    FlatComboBox1->setEditText(h.category);
    SummaryEdit->setText(h.summary);
    OperatorEdit->setText(h.user);
    loading_ = true;
    for (const StockTake::Line& l : lines) StockTakeLines::append(*MemTableEh1, l);
    loading_ = false;
    // After loading, the totals are the stored ones.
    if (stored) showTotals(*stored);
    // Locks again on each load: a sheet reached by stepping on from one in edit starts locked, and
    // editing it needs the edit button and its right once more.
    lock();
    showRestored(this);
    linesChanged();
}

// Undoes lock() except for FlatComboBox2: the warehouse of a stored sheet stays fixed while its
// date, the other header boxes and the lines can change.
void TPandian_Look::ToolButton11Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有58号权限!"));
        return;
    }
    RzDateTimeEdit1->setEnabled(true);
    DBGridEh1->setReadOnly(false);
    // Every column is opened first, then the nine named below are closed again, so that list alone
    // decides what cannot be typed over. A new column is editable unless it is added there.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setColumnReadOnly(c, false);
    for (const char* f : {"商品编号", "pinming", "guige", "danwei", "pinpai", "leibie", "danjia", "jinjia", "shuliangcha"})
        DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), true);
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox4, SummaryEdit, ToolButton12,
                                                      ToolButton2})
        w->setEnabled(true);
}

void TPandian_Look::ToolButton12Click() {
    // chooser() aims the product chooser at this window's line table before it is shown, so what
    // is picked lands in this sheet.
    TSales_SelectPro& c = chooser(QStringLiteral("查看盘点单"));
    showRestored(&c);
    c.FlatButton7Click();
}

void TPandian_Look::ToolButton2Click() {
    postEditing(*DBGridEh1);
    removeCurrentLine();
}

void TPandian_Look::FlatButton2Click() {
    // Posts the cell still being typed in, so that the read below includes it.
    postEditing(*DBGridEh1);
    const StockTake::Header h = header();
    const QList<StockTake::Line> lines = StockTakeLines::read(*MemTableEh1);
    const StockTake::Check c = StockTake::check(h, lines);
    if (c != StockTake::Check::Ok) {
        // A check can fail without a text; the save then stops without a message.
        if (!StockTake::text(c).isEmpty()) Msg::info(StockTake::text(c));
        return;
    }
    // load() showed the stored totals; these come from the lines as they are now, so the user
    // answers the question against the figures about to be saved.
    showLineTotals();
    if (!Msg::okCancel(QStringLiteral("确认是否无误，保存吗?"))) return;
    try {
        // Header and lines were taken before the question, so what is written is what was checked
        // and confirmed.
        StockTake::resave(Db::main(), h, lines, user(), Clock::now());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，盘点单没有改变。\n") + e.message());
        return;
    }
    // Reached only after a successful save. A failed one returns above and leaves the window open
    // with the edits still in it.
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("盘点单修改完毕!"));
    Form1().RefreshSummary();
    close();
}

void TPandian_Look::ToolButton1Click() {
    // The order matters: both callbacks must be set, since calling an empty std::function throws;
    // then moveList(-1) moves the list's current row, and only after that does listNumber() give
    // the new sheet's number. When the list cannot move, the shown sheet stays.
    if (moveList && listNumber && moveList(-1)) load(listNumber());
}
void TPandian_Look::ToolButton9Click() {
    if (moveList && listNumber && moveList(1)) load(listNumber());
}

// Prints the user stored with the sheet, not the one signed in, who is passed to resave() instead.
QString TPandian_Look::printedOperator() const { return OperatorEdit->text(); }
