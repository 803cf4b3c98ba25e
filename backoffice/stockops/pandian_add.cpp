/*
 * Collects a stock count for one warehouse and saves it as a draft or as an effective document.
 * Lines come from the chooser, the barcode box, a terminal file or stored drafts, and the table's
 * post hook fills an empty count and works out the line again. Clearing, importing, changing the
 * warehouse and finishing a save pass through ToolButton2Click, which takes a new number and
 * empties the table. Both save buttons end in save, where the draft flag decides whether other
 * parts hear of a stock change.
 */
#include "backoffice/stockops/pandian_add.h"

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
#include "backoffice/stockops/stocktakeimport.h"
#include "backoffice/stockops/stocktakelines.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/documents/stocktake.h"
#include "common/notifier.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/tone.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TPandian_add> g_window;
const QString kKind = QStringLiteral("新建盘点单");
}  // namespace

TPandian_add& Pandian_add() { return onceWindow(g_window); }

TPandian_add::TPandian_add() : StockTakeWindow(QStringLiteral("新建盘点单"), QStringLiteral("pandian2")) {
    RzDateTimeEdit1->setCalendarPopup(true);
    RzButtonEdit2 = new QLineEdit(this);
    put(1, 2, "条码录入：", RzButtonEdit2);
    showLineTotals();
    // An emptied count becomes 0 before StockTakeLines::work uses the row, so the calculation has
    // a number to start from. The user is told, because 0 is itself a real count.
    MemTableEh1->setPostHook([this](MemTable& t, int row) {
        if (t.value(row, QStringLiteral("shuliang")).isNull()) {
            t.setValue(row, QStringLiteral("shuliang"), 0.0);
            Msg::info(QStringLiteral("盘点数不能为空。盘点数已被改为0。"));
        }
        StockTakeLines::work(t, row, partsShown());
    });
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setToolTip(QStringLiteral("请修改盘点数，帐面数不能修改的，确认后库存数量将改为盘点数。"));

    ToolButton2 = tool("清空(&C)", [this] { ToolButton2Click(); });
    ToolButton6 = tool("添加(&A)", [this] { ToolButton6Click(); });
    ToolButton8 = tool("删除(&D)", [this] { ToolButton8Click(); });
    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    ToolButton9 = tool("导入文本", [this] { ToolButton9Click(); });
    ToolButton10 = tool("读取草稿", [this] { ToolButton10Click(); });
    connect(PopupMenu1->addAction(QStringLiteral("列表盘点数全部改为第一行的值")), &QAction::triggered, this, &TPandian_add::N2Click);
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TPandian_add::N1Click);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TPandian_add::ToolButton6Click);

    FlatButton2 = new QPushButton(QStringLiteral("盘点数等于库存数(&F)"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("确定保存(&S)"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("保存草稿(&N)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    for (QPushButton* b : {FlatButton2, SpeedButton1, SpeedButton2, FlatButton1}) foot()->addWidget(b);

    connect(SpeedButton1, &QPushButton::clicked, this, &TPandian_add::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TPandian_add::SpeedButton2Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TPandian_add::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TPandian_add::FlatButton2Click);
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TPandian_add::RzButtonEdit2ButtonClick);
    connect(FlatComboBox2, qOverload<int>(&QComboBox::activated), this, [this](int) { FlatComboBox2Select(); });
    RzDateTimeEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    releaseOnQuit(this, StockTake::kTable, StockTake::kMarker);
}

// A table view loses focus to its own cell editor as well, so leavesTable is asked before the
// lines are posted.
bool TPandian_add::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == RzDateTimeEdit1) RzDateTimeEdit1Exit();
        else if (o == DBGridEh1->view() && DBGridEh1->leavesTable(e)) postLines();
    }
    return QWidget::eventFilter(o, e);
}

bool TPandian_add::partsShown() const { return StockTakeLines::partsShown(*DBGridEh1); }

void TPandian_add::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("pandian2"), s);
    ToolButton9->setEnabled(true);
    // Set before reserveNumber, which makes the number for the date in the box.
    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();
    fill(FlatComboBox2, s.warehouses.items, s.UserDepartment);
    fill(FlatComboBox4, s.salesmen.items, s.salesmen.text);
    fillTemplates(ComboBox1, StockTake::kTemplates, s.StockTakeTemplate, StockTake::kDefaultTemplate);
    QStringList kinds = pickList(QStringLiteral("盘点类别"));
    // Taken before the built-in list is put in, so with no stored kinds it is empty and 库存调整 is
    // chosen below. A stored list whose first entry is blank keeps its entries but also starts at
    // 库存调整.
    const QString first = kinds.value(0);
    if (kinds.isEmpty()) kinds = {QStringLiteral("库存调整"), QStringLiteral("月底盘点")};
    fill(FlatComboBox1, kinds, first.trimmed().isEmpty() ? QStringLiteral("库存调整") : first);
    const QStringList methods = pickList(QStringLiteral("盘点方法"));
    fill(FlatComboBox3, methods, methods.value(0));
    totals();
}

// Writes a number made for the shown date; when none comes back, the box keeps its text.
void TPandian_add::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), StockTake::kTable, RzDateTimeEdit1->date(), StockTake::kMarker,
                               QStringLiteral("盘点日期"), numberUser()))
        RzEdit1->setText(*n);
}

// A focus loss caused by hiding the window must not reserve another number, hence the visibility
// test.
void TPandian_add::RzDateTimeEdit1Exit() {
    if (isVisible()) reserveNumber();
}

void TPandian_add::postLines() {
    postEditing(*DBGridEh1);
}

// Starts an empty document but leaves the warehouse, kind, method and handler as they are, so a
// run of counts in one warehouse needs them chosen once. The open quantity phase is dropped, or
// the next code could be taken for a count.
void TPandian_add::ToolButton2Click() {
    reserveNumber();
    MemTableEh1->clear();
    SummaryEdit->clear();
    quantityPhase_ = false;
    totals();
    linesChanged();
}

// The warehouse has to be chosen first, as the lines are counted against its stock.
void TPandian_add::ToolButton6Click() {
    if (FlatComboBox2->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请选择盘点仓库！"));
        FlatComboBox2->setFocus();
        return;
    }
    TSales_SelectPro& c = chooser(kKind);
    showRestored(&c);
    c.FlatButton7Click();
}

void TPandian_add::ToolButton8Click() { removeCurrentLine(); }

void TPandian_add::RzButtonEdit2ButtonClick() {
    const QString text = RzButtonEdit2->text().trimmed();
    if (text.isEmpty()) return;
    // The import applies the counts itself, so the quantity mode is switched off for its duration
    // even when the option is on. A transfer's import does the opposite and enters the quantity
    // through the box.
    const bool qtyMode = Form1().state().opt.OptBarcodeQtyMode && !importing_;
    std::function<void(TSales_SelectPro&)> several;
    if (importing_)
        several = [this](TSales_SelectPro& c) {
            Tone::play(300, 55);  // the terminal import's mark for a code it could not place
            const int before = MemTableEh1->count();
            c.FlatButton2Click();  // every listed row, counted 0
            // Points at the last row added, so the count from the file lands there. With 3 rows in
            // the table and 2 added, the count rises to 5 and the row becomes 4.
            if (MemTableEh1->count() > before) scanned_ = {MemTableEh1->count() - 1, 0};
        };
    scanCode(RzButtonEdit2, text, kKind, QStringLiteral("shuliang"), qtyMode, several);
}

void TPandian_add::ToolButton9Click() {
    if (const QString path = terminalFile(); !path.isEmpty()) importFile(path);
}

// Reads and judges the whole file before anything is cleared, so an unreadable or refused file
// leaves the present lines alone. After that the codes go through the barcode box one by one, and
// the counts are applied directly to the row the scan has left in scanned_.
void TPandian_add::importFile(const QString& path) {
    bool ok = false;
    const StockTakeImport::File file = StockTakeImport::read(Gbk::readLines(path, &ok));
    if (!ok) {
        Msg::info(QStringLiteral("文件读取失败，请检查文件是否存在。"));
        return;
    }
    if (!file.refusal.isEmpty()) {
        Msg::warn(file.refusal);
        return;
    }
    ToolButton2Click();
    // The import reads each code with its own quantity: never the quantity mode of the barcode box.
    importing_ = true;
    // The property is visible outside this class while importing_ is private; both must be
    // switched on and off together, or later scans would still be handled as an import.
    setProperty("importingText", true);
    for (const StockTakeImport::Entry& e : file.entries) {
        RzButtonEdit2->setText(e.code);
        RzButtonEdit2ButtonClick();
        // An entry without a count leaves the row with the quantity the scan gave it.
        if (e.counted) applyScannedQuantity(*MemTableEh1, QStringLiteral("shuliang"), scanned_, *e.counted);
    }
    setProperty("importingText", false);
    importing_ = false;
    quantityPhase_ = false;
    RzButtonEdit2->clear();
    totals();
    linesChanged();
}

// Adds the user's stored drafts to the lines already in the table and then offers to delete them.
// Answering no keeps the drafts in the database, so they can be read again.
void TPandian_add::ToolButton10Click() {
    StockTake::Drafts d;
    try {
        d = StockTake::drafts(Db::main(), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("草稿读取失败。\n") + e.message());
        return;
    }
    // Lines and warehouses match by index; value returns an empty name if the second list is
    // shorter.
    for (int i = 0; i < d.lines.size(); ++i) StockTakeLines::append(*MemTableEh1, d.lines[i], d.warehouses.value(i));
    totals();
    linesChanged();
    if (d.numbers.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("上次的草稿已全部导入，是否要清空全部草稿内容?"))) return;
    try {
        // Deletes by the numbers that were read, so a draft stored after the reading is not lost
        // with them.
        StockTake::deleteDrafts(Db::main(), d.numbers, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("草稿没有清空。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("已清空盘点草稿，现在可以添加或者修改盘点内容，修改后按【确定保存】来生效保存"));
}

// Copies the book quantity into the count, for stock that was found correct: 8 in kcshuliang gives
// 8 in shuliang. An empty book quantity becomes 0, so the post hook has no null count to report.
void TPandian_add::FlatButton2Click() {
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), MemTableEh1->value(r, QStringLiteral("kcshuliang")).toDouble());
        MemTableEh1->post(r);
    }
    // An empty table has no row 0 to select.
    if (MemTableEh1->count() > 0) DBGridEh1->setCurrentRow(0);
    totals();
    linesChanged();
}

// The first count is read once before the loop and written to the rows: counts of 5, 2 and 0
// become 5, 5 and 5. The early return protects the read of row 0.
void TPandian_add::N2Click() {
    if (MemTableEh1->isEmpty()) return;
    const double first = MemTableEh1->value(0, QStringLiteral("shuliang")).toDouble();
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("shuliang"), first);
        MemTableEh1->post(r);
    }
    totals();
    linesChanged();
}

void TPandian_add::totals() { showLineTotals(); }

// The book quantities belong to the former warehouse, so the lines are dropped. A visible chooser
// gets the same FlatButton7Click as when it is opened.
void TPandian_add::FlatComboBox2Select() {
    if (!MemTableEh1->isEmpty()) {
        ToolButton2Click();
        Msg::info(QStringLiteral("仓库被改变，请重新添加商品。"));
    }
    if (hasSales_SelectPro() && Sales_SelectPro().isVisible()) Sales_SelectPro().FlatButton7Click();
}

void TPandian_add::SpeedButton1Click() { save(false); }

// The notice comes before the save, so the user knows that a draft does not change stock before
// answering the question in save.
void TPandian_add::SpeedButton2Click() {
    Msg::info(QStringLiteral("提示【保存草稿】的数据是不会生效的，以后用【读取草稿】按钮来读取上次的草稿，再按【确定保存】就会生效。!"));
    save(true);
}

// Drafts and effective documents pass the same checks and the same question. A return before the
// end keeps the lines on screen, and a taken number is replaced so that the user can press the
// button again.
void TPandian_add::save(bool draft) {
    const StockTake::Header h = header();
    postLines();
    const QList<StockTake::Line> lines = StockTakeLines::read(*MemTableEh1);
    const StockTake::Check c = StockTake::check(h, lines);
    if (c != StockTake::Check::Ok) {
        // A check can fail without a text; the save then stops without a message.
        if (!StockTake::text(c).isEmpty()) Msg::info(StockTake::text(c));
        return;
    }
    totals();
    if (!Msg::okCancel(QStringLiteral("确认是否无误，保存吗?"))) return;
    try {
        if (StockTake::save(Db::main(), h, lines, draft, user(), Clock::now()) == StockTake::SaveResult::NumberTaken) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本盘点单没有保存。\n") + e.message());
        return;
    }
    // A draft does not take effect, so other parts are told of a stock change just for an
    // effective document.
    if (!draft) Notifier::announce(Notifier::Stock);
    Msg::info(draft ? QStringLiteral("保存草稿完成,下次可以用上面的[读取草稿]功能来导入本次的数据。")
                    : QStringLiteral("盘点单保存完毕!"));
    // Clears after a draft too; its lines come back through ToolButton10Click.
    ToolButton2Click();
    Form1().RefreshSummary();
}

QString TPandian_add::printedOperator() const { return user(); }

// Uses the same table and marker as reserveNumber, so the clearing concerns the reservations of
// stock counts and not those of other documents.
void TPandian_add::closeEvent(QCloseEvent* e) {
    ClearEmptyDan(Db::main(), StockTake::kTable, StockTake::kMarker, user());
    StockTakeWindow::closeEvent(e);
}
