/*
 * Builds a new transfer in the window and stores it as one document. Lines reach the table through
 * the product chooser, the barcode box or a terminal file, and the table's post hook, fillLine,
 * completes them with a price. Clearing, importing, changing the source and finishing a save share
 * ToolButton2Click, which takes a new number and empties the table. SpeedButton1Click posts the
 * open cell, checks the header, asks the user and then hands header and lines to the Transfer
 * service, which can still refuse the number.
 */
#include "backoffice/stockops/diaobo_add.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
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
#include "common/docnumber.h"
#include "common/documents/transfer.h"
#include "common/notifier.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaobo_ADD> g_window;
const QString kKind = QStringLiteral("调拨单");
const QString kNumberTaken = QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。");
}  // namespace

TDiaobo_ADD& Diaobo_ADD() { return onceWindow(g_window); }
// Tests for the window without creating it: the QPointer turns null by itself when the window is
// deleted.
bool hasDiaobo_ADD() { return !g_window.isNull(); }
// May be called with no window open, because deleting a null pointer does nothing.
void destroyDiaobo_ADD() { delete g_window.data(); }

// The string diaobo2 is also the section FormShow passes to restoreGrid, so the two have to change
// together.
TDiaobo_ADD::TDiaobo_ADD()
    : TransferWindow({QStringLiteral("新建调拨单"), QStringLiteral("diaobo2"), true, QStringLiteral("FlatComboBox3"),
                      QStringLiteral("确  定(&S)")}) {
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    FlatComboBox3 = source();
    ComboBox1->setMaxVisibleItems(20);
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码，相同条码或助记码的会弹出提示。"));
    put(1, 1, "条码录入：", RzButtonEdit2);
    edit1->setObjectName(QStringLiteral("edit1"));
    RzCheckBox1->setChecked(true);
    MemTableEh1->setPostHook([this](MemTable& t, int row) { fillLine(t, row); });
    DBGridEh1->setReadOnly(false);

    ToolButton6 = tool("添加(&A)", [this] { ToolButton6Click(); });
    ToolButton8 = tool("删除(&D)", [this] { ToolButton8Click(); });
    ToolButton1 = tool("全部调拨", [this] { ToolButton1Click(); });
    ToolButton1->setToolTip(QStringLiteral("列表商品的库存全部调拨"));
    ToolButton9 = tool("导入文本", [this] { ToolButton9Click(); });
    ToolButton2 = tool("清空(&C)", [this] { ToolButton2Click(); });

    connect(PopupMenu1->addAction(QStringLiteral("删除所选行(&D)")), &QAction::triggered, this, &TDiaobo_ADD::ToolButton8Click);
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TDiaobo_ADD::N1Click);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TDiaobo_ADD::ToolButton6Click);

    SpeedButton1 = saveButton();
    connect(SpeedButton1, &QPushButton::clicked, this, &TDiaobo_ADD::SpeedButton1Click);
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TDiaobo_ADD::RzButtonEdit2ButtonClick);
    // textEdited reports typing but not setText, so a number written by reserveNumber is not taken
    // for a typed one.
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberTyped_ = true; });
    // activated reports a user's choice and not a change made by code, so filling the box in
    // FormShow does not run the clearing in FlatComboBox3Select.
    connect(FlatComboBox3, qOverload<int>(&QComboBox::activated), this, [this](int) { FlatComboBox3Select(); });
    RzDateTimeEdit1->installEventFilter(this);
    RzEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    releaseOnQuit(this, Transfer::kTable, Transfer::kMarker);
}

// Turns loss of focus into the exit steps of the date box, the number box and the table. A table
// view also loses focus when a cell editor opens inside it, so leavesTable is asked before the
// lines are posted. The event is passed on, so the widgets still handle their own FocusOut.
bool TDiaobo_ADD::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == RzDateTimeEdit1) RzDateTimeEdit1Exit();
        else if (o == RzEdit1) RzEdit1Exit();
        else if (o == DBGridEh1->view() && DBGridEh1->leavesTable(e)) postLines();
    }
    return QWidget::eventFilter(o, e);
}

void TDiaobo_ADD::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("diaobo2"), s);
    FlatDBEdit3->setText(s.CurrentUser);
    // The date has to be set before reserveNumber, which makes the number for the date in this
    // box.
    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();
    fillTemplates(ComboBox1, Transfer::kTemplates, s.TransferDocTemplate, Transfer::kDefaultTemplate);
    fill(FlatComboBox1, s.warehouses.items, s.UserDepartment);
    const QString first = s.warehouses.items.isEmpty() ? QString() : s.warehouses.items.first();
    fill(FlatComboBox3, s.warehouses.items, first);
    FlatComboBox3->setToolTip(first);
    // Without permission 63 the source stays at the first warehouse of the list, chosen just
    // above.
    FlatComboBox3->setEnabled(hasRight(63));
    fill(FlatComboBox2, s.salesmen.items, s.salesmen.text);
    const QStringList reasons = pickList(QStringLiteral("调拨原因"));
    fill(FlatComboBox4, reasons, reasons.value(0));
    const QStringList notes = pickList(QStringLiteral("调拨单附加说明"));
    edit1->setText(notes.value(0));
    RzButtonEdit2->setFocus();
}

// Asks for a number for the shown date and writes it to the box if one comes back. Clearing
// numberTyped_ keeps RzEdit1Exit from claiming a number that the user did not type.
void TDiaobo_ADD::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), Transfer::kTable, RzDateTimeEdit1->date(), Transfer::kMarker,
                               QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
    numberTyped_ = false;
}

// Leaving the date box takes a new number, which also replaces a typed one. The visibility test
// keeps a focus loss caused by hiding the window from reserving a number for nobody.
void TDiaobo_ADD::RzDateTimeEdit1Exit() {
    if (isVisible()) reserveNumber();
}

// Runs the claim once per typing, because the flag is dropped before the database is asked. A
// claimed number is written back without its outer blanks. A refused claim and a database error
// both end in the message and a freshly reserved number.
void TDiaobo_ADD::RzEdit1Exit() {
    if (!numberTyped_) return;
    numberTyped_ = false;
    // A typed number must name no other row: a saved transfer with that number would share its lines.
    try {
        if (DocNumber::claim(Db::main(), Transfer::kTable, Transfer::kMarker, QStringLiteral("日期"), RzEdit1->text().trimmed(),
                             RzDateTimeEdit1->date(), user()) == DocNumber::Claim::Claimed) {
            RzEdit1->setText(RzEdit1->text().trimmed());
            return;
        }
    } catch (const DbError&) {
    }
    Msg::info(kNumberTaken);
    reserveNumber();
}

// True means stop: the user has already been told, so callers just return. Two empty boxes also
// count as the same warehouse.
bool TDiaobo_ADD::sameWarehouses() {
    if (FlatComboBox1->currentText() != FlatComboBox3->currentText()) return false;
    Msg::info(QStringLiteral("调拨到的仓库和来源仓库不能一样!"));
    return true;
}

// Looks up a price when scdanjia is null and the line has a product code, so a price already
// there, even 0, is kept. The lookup uses the target warehouse, not the source. If the query fails
// the cell stays null, and the next posting of that line tries again.
void TDiaobo_ADD::fillLine(MemTable& t, int row) {
    if (t.value(row, QStringLiteral("scdanjia")).isNull() && !t.value(row, QStringLiteral("商品编号")).toString().isEmpty()) {
        try {
            t.setValue(row, QStringLiteral("scdanjia"),
                       Transfer::lastPrice(Db::main(), FlatComboBox1->currentText(),
                                           t.value(row, QStringLiteral("商品编号")).toString()));
        } catch (const DbError&) {
        }
    }
    TransferLines::takeTypedAux(t, row);
    TransferLines::rebuildAux(t, row);
}

void TDiaobo_ADD::ToolButton6Click() {
    if (sameWarehouses()) return;
    if (FlatComboBox1->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请选择调拨到哪个仓库！"));
        FlatComboBox1->setFocus();
        return;
    }
    TSales_SelectPro& c = chooser(kKind);
    showRestored(&c);
    c.FlatButton7Click();
}

// lastAdded_ carries the result of scanCode to importFile, which needs it to decide whether a
// quantity may follow. During an import the quantity mode is on whatever the option says, since
// the file supplies code and quantity as two entries.
void TDiaobo_ADD::RzButtonEdit2ButtonClick() {
    const QString text = RzButtonEdit2->text().trimmed();
    if (text.isEmpty()) return;
    if (sameWarehouses()) return;
    const bool qtyMode = Form1().state().opt.OptBarcodeQtyMode || qtyModeForImport_;
    lastAdded_ = scanCode(RzButtonEdit2, text, kKind, QStringLiteral("moveshuliang"), qtyMode);
}

void TDiaobo_ADD::ToolButton9Click() {
    if (const QString path = terminalFile(); !path.isEmpty()) importFile(path);
}

// Plays the file through the barcode box as if it were typed. A line "6901", tab, " 3 " has its
// tab at index 4, so "6901" is entered first and then "3". An unreadable file returns before the
// clearing, so the lines on screen survive it.
void TDiaobo_ADD::importFile(const QString& path) {
    bool ok = false;
    const QStringList lines = Gbk::readLines(path, &ok);
    if (!ok) {
        Msg::info(QStringLiteral("文件读取失败，请检查文件是否存在。"));
        return;
    }
    qtyModeForImport_ = true;
    ToolButton2Click();
    for (const QString& l : lines) {
        const int tab = l.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;  // no code: adds nothing
        // A phase left open by the previous line would let this code be read as a quantity.
        quantityPhase_ = false;
        RzButtonEdit2->setText(l.left(tab));
        RzButtonEdit2ButtonClick();
        // When the scan reports no added line, the quantity is skipped; entered now, it would not
        // belong to this code.
        if (lastAdded_) {
            RzButtonEdit2->setText(l.mid(tab + 1).trimmed());
            RzButtonEdit2ButtonClick();
        }
        quantityPhase_ = false;
        RzButtonEdit2->clear();
    }
    qtyModeForImport_ = false;
}

// Sets the quantity to move to the stock figure of the line, so 12 in kcshuliang gives 12 in
// moveshuliang, and an empty figure gives 0. Rows are posted one by one before linesChanged runs
// for the whole table.
void TDiaobo_ADD::ToolButton1Click() {
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("moveshuliang"), MemTableEh1->value(r, QStringLiteral("kcshuliang")).toDouble());
        MemTableEh1->post(r);
    }
    linesChanged();
    RzButtonEdit2->setFocus();
    Msg::info(QStringLiteral("列表商品的移动数量已全部改为库存数"));
}

void TDiaobo_ADD::ToolButton8Click() { removeCurrentLine(); }

// The lines were chosen for the former source, so they are dropped and not carried over. A visible
// chooser gets the same FlatButton7Click as on opening, now with the new source in the box.
void TDiaobo_ADD::FlatComboBox3Select() {
    FlatComboBox3->setToolTip(FlatComboBox3->currentText());
    if (!MemTableEh1->isEmpty()) {
        ToolButton2Click();
        Msg::info(QStringLiteral("仓库被改变，请重新添加商品。"));
    }
    if (hasSales_SelectPro() && Sales_SelectPro().isVisible()) Sales_SelectPro().FlatButton7Click();
}

// Starts the next document. The reason and the note go too and are not set back to the defaults of
// FormShow, so an import or a source change also empties them.
void TDiaobo_ADD::ToolButton2Click() {
    reserveNumber();
    FlatComboBox1->setEnabled(true);
    MemTableEh1->clear();
    FlatComboBox4->setEditText({});
    edit1->clear();
    quantityPhase_ = false;
    RzButtonEdit2->clear();
    linesChanged();
}

// The returns before the save leave the lines in place, so the user can correct the header or
// accept a new number and press again. Posting comes first, because a value still in the cell
// editor would be missing from the lines read below.
void TDiaobo_ADD::SpeedButton1Click() {
    postLines();
    Transfer::Header h = header();
    h.number = h.number.trimmed();
    const QList<Transfer::Line> lines = TransferLines::read(*MemTableEh1);
    const Transfer::Check c = Transfer::checkHeader(h, false);
    if (c != Transfer::Check::Ok) {
        Msg::info(Transfer::text(c));
        return;
    }
    // Warnings inform but do not stop the save; the user decides at the question below.
    for (const QString& w : Transfer::warnings(lines, true)) Msg::info(w);
    const Db& db = Db::main();
    try {
        if (!Transfer::stillReserved(db, h.number)) {
            Msg::info(kNumberTaken);
            reserveNumber();
            return;
        }
        if (!Msg::okCancel(Transfer::question(h, lines))) return;
        // The number is checked a second time by the save itself, since another user can take it
        // while the question is open.
        if (Transfer::saveNew(db, h, lines, user(), Clock::nowText()) == Transfer::SaveResult::NumberTaken) {
            Msg::info(kNumberTaken);
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本调拨单没有保存。\n") + e.message());
        return;
    }
    // Reached after a successful save, so other parts are not told of a stock change that did not
    // happen.
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

void TDiaobo_ADD::closeEvent(QCloseEvent* e) {
    ClearEmptyDan(Db::main(), Transfer::kTable, Transfer::kMarker, user());
    TransferWindow::closeEvent(e);
}
