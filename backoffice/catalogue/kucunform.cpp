/*
 * Lists the stock by the filters of the query panel and offers printing, export and actions on the
 * selected row. The buttons and fields set filters and then call runQuery, which reads the first
 * rows at once and leaves the rest to a timer that calls readMore. The reader, the waiting pieces
 * and the timer belong together and are dropped through stopReading before a new query and on
 * closing. The alarm mode is kept outside the widgets and goes into each query through filters().
 * FormShow prepares columns, rights and lists and must run before the filters are filled from
 * outside.
 */
#include "backoffice/catalogue/kucunform.h"
#include "backoffice/catalogue/kucunform_p.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/core/balloon.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/flowlayout.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TKuCunForm> g_form;

// Used both as the text of the tree's first entry and to recognise that entry in TreeView1Click,
// so the two have to stay the same string.
const QString kAllCategories = QStringLiteral("所有类别");

// Rows asked for at once by a query, and rows asked for by each later timer step. Both apply to
// the whole program run until setPageRows changes them.
int g_firstRows = 500;
int g_stepRows = 50000;
}  // namespace

using namespace KuCunFormShared;

TKuCunForm& KuCunForm() { return onceWindow(g_form); }

void destroyKuCunForm() { delete g_form.data(); }

// Values below 1 are raised to 1, because runQuery passes 0 to the reader when it wants everything
// in one go. A 0 from here would turn off reading in steps.
void TKuCunForm::setPageRows(int firstRows, int stepRows) {
    g_firstRows = std::max(firstRows, 1);
    g_stepRows = std::max(stepRows, 1);
}

TKuCunForm::TKuCunForm() {
    setWindowTitle(QStringLiteral("库存信息"));
    WindowFit::fit(this, 1280, 700);  // the stock columns in view without maximising

    // Tool row.
    auto* tools = new FlowLayout;  // wraps on a narrow screen
    FirstButton = new QPushButton(QStringLiteral("首条"), this);
    LastButton = new QPushButton(QStringLiteral("末条"), this);
    RefreshButton = new QPushButton(QStringLiteral("刷 新"), this);
    PrintButton = new QPushButton(QStringLiteral("打印"), this);
    ExportButton = new QPushButton(QStringLiteral("导出"), this);
    QueryButton = new QPushButton(QStringLiteral("查 询"), this);
    ThisMonthButton = new QPushButton(QStringLiteral("本月"), this);
    LastMonthButton = new QPushButton(QStringLiteral("上月"), this);
    ThisYearButton = new QPushButton(QStringLiteral("今年"), this);
    AllButton = new QPushButton(QStringLiteral("全部"), this);
    for (QPushButton* b : {FirstButton, LastButton, RefreshButton, PrintButton, ExportButton, QueryButton, ThisMonthButton,
                           LastMonthButton, ThisYearButton, AllButton})
        tools->addWidget(b);

    // Query panel.
    QueryPanel = new QGroupBox(QStringLiteral("查 询 条 件"), this);
    auto* q = new QGridLayout(QueryPanel);
    CangkuBox = ListBox::create(QueryPanel);
    LeibieBox = ListBox::create(QueryPanel);
    LeibieButton = new QPushButton(QStringLiteral("…"), QueryPanel);
    LeibieButton->setFixedWidth(28);
    BianhaoEdit = new QLineEdit(QueryPanel);
    PinmingBox = ListBox::create(QueryPanel);
    GuigeBox = ListBox::create(QueryPanel);
    ZjmaEdit = new QLineEdit(QueryPanel);
    BeizhuBox = ListBox::create(QueryPanel);
    PinpaiBox = ListBox::create(QueryPanel);
    TiaomaEdit = new QLineEdit(QueryPanel);
    XiaoyuCheck = new QCheckBox(QStringLiteral("小于1不显示"), QueryPanel);
    XiaoyuCheck->setChecked(true);
    ChongdieCheck = new QCheckBox(QStringLiteral("重叠库存"), QueryPanel);
    StartDate = new QDateEdit(QueryPanel);
    EndDate = new QDateEdit(QueryPanel);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    RzBitBtn1 = new QPushButton(QStringLiteral("开始查询"), QueryPanel);
    // Counts the grid rows for everything placed in the panel. addRow moves it on by itself;
    // widgets added by hand have to do it with row++.
    int row = 0;
    const auto addRow = [&](const char* label, QWidget* w, QWidget* extra = nullptr) {
        q->addWidget(new QLabel(QString::fromUtf8(label), QueryPanel), row, 0);
        q->addWidget(w, row, 1);
        if (extra) q->addWidget(extra, row, 2);
        ++row;
    };
    addRow("仓    库：", CangkuBox);
    addRow("商品类别：", LeibieBox, LeibieButton);
    TreeView1 = new QTreeWidget(QueryPanel);
    TreeView1->setHeaderHidden(true);
    // The tree takes a row of its own under the category box and stays folded until the … button
    // opens it. Choosing an entry folds it again.
    TreeView1->setVisible(false);
    q->addWidget(TreeView1, row++, 0, 1, 3);
    addRow("商品编号：", BianhaoEdit);
    addRow("品    名：", PinmingBox);
    addRow("规    格：", GuigeBox);
    addRow("助 记 码：", ZjmaEdit);
    addRow("备    注：", BeizhuBox);
    addRow("品    牌：", PinpaiBox);
    addRow("条    码：", TiaomaEdit);
    addRow("开始时间：", StartDate);
    addRow("结束时间：", EndDate);
    // No row++ here: the second check box shares this row and moves the counter on.
    q->addWidget(XiaoyuCheck, row, 0);
    q->addWidget(ChongdieCheck, row++, 1);
    q->addWidget(RzBitBtn1, row++, 0, 1, 3);
    LowButton = new QPushButton(QStringLiteral("库存不足商品"), QueryPanel);
    HighButton = new QPushButton(QStringLiteral("库存过多商品"), QueryPanel);
    ShowAllButton = new QPushButton(QStringLiteral("显示所有仓库类别的商品"), QueryPanel);
    ViewButton = new QPushButton(QStringLiteral("查看商品档案资料"), QueryPanel);
    AddToPurchaseButton = new QPushButton(QStringLiteral("所选商品添加到进货单"), QueryPanel);
    FlatButton5 = new QPushButton(QStringLiteral("查看所选库存的商品明细账"), QueryPanel);
    FlatButton6 = new QPushButton(QStringLiteral("全部库存统一到默认仓库"), QueryPanel);
    for (QPushButton* b : {LowButton, HighButton, ShowAllButton, ViewButton, AddToPurchaseButton, FlatButton5, FlatButton6})
        q->addWidget(b, row++, 0, 1, 3);
    // The empty row after the last button takes the spare height, which keeps the fields together
    // at the top.
    q->setRowStretch(row, 1);
    QueryPanel->setFixedWidth(260);

    // The result is the grid's model from the start, still without rows. The footer, caption and
    // visibility settings further down look columns up by field name, so the model has to be set
    // before them.
    Result_ = new StockQuery::Result(this);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setModel(Result_);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    AddToPurchaseAction = PopupMenu1->addAction(QStringLiteral("添加到进货单"));
    LedgerAction = PopupMenu1->addAction(QStringLiteral("查看所选库存的进销存明细账"));
    PopupMenu1->addSeparator();
    UnifyBarcodeAction = PopupMenu1->addAction(QStringLiteral("所选商品的条码统一改为此记录的条码"));
    BlankVariantAction = PopupMenu1->addAction(QStringLiteral("所选商品的颜色条码尺码改为空白(重叠)"));
    DeleteProductAction = PopupMenu1->addAction(QStringLiteral("删除所选商品资料"));
    PopupMenu1->addSeparator();
    ExportAction = PopupMenu1->addAction(QStringLiteral("导出到EXCEL"));

    auto* status = new QStatusBar(this);
    StatusPanel0 = new QLabel(QStringLiteral("记录数："), status);
    StatusPanel1 = new QLabel(QStringLiteral("提示：背景颜色越深表示数量越少。"), status);
    StatusPanel2 = new QLabel(QStringLiteral("所选库存数："), status);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2);

    auto* body = new QHBoxLayout;
    body->addWidget(QueryPanel);
    body->addWidget(DBGridEh1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->addLayout(tools);
    layout->addLayout(body, 1);
    layout->addWidget(status);

    // Columns: captions are set at each preparation; the footers sum the quantities and totals.
    for (const char* f : {"期初数量", "进货数量", "销售数量", "库存数", "进价小计", "单价小计", "调出数量", "调入数量", "拆开数量",
                          "生成数量", "盘点数量差"})
        DBGridEh1->setFooter(DBGridEh1->columnIndex(QString::fromUtf8(f)), DataGrid::Footer::Sum);
    // Set once here, as FormShow's list of captions has no entry for 进价.
    DBGridEh1->setCaption(DBGridEh1->columnIndex(QStringLiteral("进价")), QStringLiteral("最新进价"));
    // Only the starting state: FormShow restores the user's saved layout after this.
    for (const char* f : {"商品类别", "助记码", "进价小计", "单价小计", "批发价", "会员价", "特价", "辅助数量", "库存上限",
                          "库存下限", "辅助单位", "单位系数", "默认折扣"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QString::fromUtf8(f)), false);

    connect(FirstButton, &QPushButton::clicked, this, &TKuCunForm::FirstClick);
    connect(LastButton, &QPushButton::clicked, this, &TKuCunForm::LastClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TKuCunForm::RefreshClick);
    connect(PrintButton, &QPushButton::clicked, this, &TKuCunForm::PrintClick);
    connect(ExportButton, &QPushButton::clicked, this, &TKuCunForm::ExportClick);
    connect(ExportAction, &QAction::triggered, this, &TKuCunForm::ExportClick);
    connect(QueryButton, &QPushButton::clicked, this, &TKuCunForm::QueryPanelClick);
    connect(ThisMonthButton, &QPushButton::clicked, this, &TKuCunForm::ThisMonthClick);
    connect(LastMonthButton, &QPushButton::clicked, this, &TKuCunForm::LastMonthClick);
    connect(ThisYearButton, &QPushButton::clicked, this, &TKuCunForm::ThisYearClick);
    connect(AllButton, &QPushButton::clicked, this, &TKuCunForm::AllClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TKuCunForm::RzBitBtn1Click);
    // Uses clicked, which Qt sends for user actions and not for setChecked. AddLowStockRow can
    // therefore change both boxes without starting a query for each. The activated signal of the
    // warehouse box works the same way.
    connect(XiaoyuCheck, &QCheckBox::clicked, this, &TKuCunForm::RzBitBtn1Click);
    connect(ChongdieCheck, &QCheckBox::clicked, this, &TKuCunForm::RzBitBtn1Click);
    connect(CangkuBox, &QComboBox::activated, this, &TKuCunForm::RzBitBtn1Click);
    for (QLineEdit* e : {BianhaoEdit, ZjmaEdit, TiaomaEdit, CangkuBox->lineEdit(), PinmingBox->lineEdit(),
                         GuigeBox->lineEdit(), BeizhuBox->lineEdit(), PinpaiBox->lineEdit()})
        connect(e, &QLineEdit::returnPressed, this, &TKuCunForm::RzBitBtn1Click);
    connect(LowButton, &QPushButton::clicked, this, &TKuCunForm::LowStockClick);
    connect(HighButton, &QPushButton::clicked, this, &TKuCunForm::HighStockClick);
    connect(ShowAllButton, &QPushButton::clicked, this, &TKuCunForm::ShowAllClick);
    connect(ViewButton, &QPushButton::clicked, this, &TKuCunForm::ViewProductClick);
    connect(AddToPurchaseButton, &QPushButton::clicked, this, &TKuCunForm::N2Click);
    connect(AddToPurchaseAction, &QAction::triggered, this, &TKuCunForm::N2Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TKuCunForm::FlatButton5Click);
    connect(LedgerAction, &QAction::triggered, this, &TKuCunForm::N1Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TKuCunForm::FlatButton6Click);
    connect(UnifyBarcodeAction, &QAction::triggered, this, &TKuCunForm::UnifyBarcodeClick);
    connect(BlankVariantAction, &QAction::triggered, this, &TKuCunForm::BlankVariantClick);
    connect(DeleteProductAction, &QAction::triggered, this, &TKuCunForm::DeleteProductClick);
    connect(LeibieButton, &QPushButton::clicked, this, [this] { TreeView1->setVisible(!TreeView1->isVisible()); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TKuCunForm::ViewProductClick);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    // The status line depends on the selected row and on the row count, so both signals refresh
    // it.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TKuCunForm::updateStatus);
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TKuCunForm::updateStatus);
    CangkuBox->lineEdit()->installEventFilter(this);
    HintTimer = new QTimer(this);
    HintTimer->setSingleShot(true);
    HintTimer->setInterval(300);
    connect(HintTimer, &QTimer::timeout, this, &TKuCunForm::ShowHint);
    readTimer_ = new QTimer(this);
    // An interval of 0 fires whenever the event loop has handled its pending events. The rest of
    // the list is read between user actions this way, and the window keeps answering from one step
    // to the next.
    readTimer_->setInterval(0);
    connect(readTimer_, &QTimer::timeout, this, &TKuCunForm::readMore);
}

// Shows sent by the window system, such as a restore from minimised, are left out. FormShow would
// otherwise put the dates and the warehouse back to their defaults under the user's hands.
void TKuCunForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Brings the window to its starting state: dates, columns, rights, pick lists and category tree.
// It runs no query. AddLowStockRow calls it directly too, so it must not rely on the window being
// visible.
void TKuCunForm::FormShow() {
    MainState& s = state();
    Form1().AddLog(QStringLiteral("查看库存信息"));
    StartDate->setDate(StockQuery::Filters::defaultFrom());
    EndDate->setDate(StockQuery::Filters::defaultTo());
    // The saved layout goes first, so that the captions and hidden columns set below are applied
    // on top of it. In the other order a stored layout could bring back a column that an option or
    // a missing right hides.
    DBGridEh1->restoreLayout(QStringLiteral("kucun1"));
    const std::pair<const char*, QString> captions[] = {
        {"单价", s.RetailPriceCaption}, {"批发价", s.WholesalePriceCaption}, {"会员价", s.MemberPriceCaption},
        {"品名", s.NameCaption},        {"规格", s.SpecCaption},            {"备注", s.RemarkCaption},
        {"颜色", s.ColourCaption},      {"尺码", s.SizeCaption},            {"条码", s.BarcodeCaption},
        {"批次", s.BatchCaption}};
    for (const auto& [field, caption] : captions)
        if (!caption.isEmpty()) DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromUtf8(field)), caption);
    if (s.opt.OptHideColourSize) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("颜色")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("尺码")), false);
    }
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("批次")), false);
    // Without the right to see costs the columns stay hidden and empty, also when made visible.
    const bool costs = s.hasRight(3);
    Result_->setCostsHidden(!costs);
    if (!costs) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("进价")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("进价小计")), false);
    }
    Result_->setLowLevel(s.StockLowerLimit);
    // Without right 62 the box is disabled but still holds the user's department from below, and
    // filters() reads it just the same. eventFilter tests this enabled state before it empties the
    // box.
    CangkuBox->setEnabled(s.hasRight(62));
    const std::pair<QComboBox*, const PickList*> lists[] = {
        {PinmingBox, &s.productNames}, {GuigeBox, &s.specs}, {BeizhuBox, &s.remarks},
        {PinpaiBox, &s.brands},        {CangkuBox, &s.warehouses}};
    for (const auto& [box, list] : lists) {
        // Clearing a combo box also drops its text, and filling an empty one selects the first
        // item. The typed text is therefore kept aside and put back, or the first name in the list
        // would become a filter.
        const QString keep = box->currentText();
        box->clear();
        box->addItems(list->items);
        box->setEditText(keep);
    }
    // Comes after the loop on purpose: the warehouse does not keep its earlier text but starts
    // from the user's own department at each opening.
    CangkuBox->setEditText(s.UserDepartment);
    TreeView1->clear();
    // Has to be the first top-level entry, because ShowAllClick selects entry 0 to stand for all
    // categories.
    auto* all = new QTreeWidgetItem(TreeView1, QStringList{kAllCategories});
    for (const CategoryNode& n : s.categoryTree) {
        auto* item = new QTreeWidgetItem(TreeView1, QStringList{n.name});
        for (const QString& c : n.children) new QTreeWidgetItem(item, QStringList{c});
    }
    TreeView1->expandAll();
    TreeView1->setCurrentItem(all);
    // Starts the hint timer once in the life of this window object, however often FormShow runs.
    if (!hintStarted_) {
        hintStarted_ = true;
        HintTimer->start();
    }
}

void TKuCunForm::ShowHint() {
    // The timer fires 300 ms after the start, and by then a query may have run or the window may
    // be closed. In both cases the hint no longer has a place.
    if (state().opt.OptNoGridHints || ran_ || !isVisible()) return;
    // The pointer is kept so that closeEvent can take the balloon away together with the window.
    balloon_ = &showBalloon(*this, kGridColumnsHint, 201, 120);
}

// Copies the whole panel into one value, so a query that is read in steps keeps the filters it
// started with even if the user types on. Only the alarm and the batch cost option do not come
// from the panel.
StockQuery::Filters TKuCunForm::filters() const {
    StockQuery::Filters f;
    f.warehouse = CangkuBox->currentText();
    f.category = LeibieBox->currentText();
    f.code = BianhaoEdit->text();
    f.name = PinmingBox->currentText();
    f.spec = GuigeBox->currentText();
    f.mnemonic = ZjmaEdit->text();
    f.remark = BeizhuBox->currentText();
    f.brand = PinpaiBox->currentText();
    f.barcode = TiaomaEdit->text();
    f.positiveOnly = XiaoyuCheck->isChecked();
    f.byProduct = ChongdieCheck->isChecked();
    f.alarm = alarm_;
    f.batchCost = state().opt.OptBatchCost;
    f.from = StartDate->date();
    f.to = EndDate->date();
    return f;
}

// A slot without parameters between the signals and runQuery. Connected directly, the checked flag
// of a clicked signal could arrive as the argument for reading the whole list.
void TKuCunForm::RzBitBtn1Click() { runQuery(); }

// Starts a new list. The first rows are read here and shown at once; if the reader has more, it is
// handed to the timer. With whole set, everything is read before the method returns, which a
// caller needs when it uses the result straight away.
void TKuCunForm::runQuery(bool whole) {
    // The previous reader has to go first, or its remaining rows would be appended to the new
    // list.
    stopReading();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const StockQuery::Filters f = filters();
        auto reader = std::make_unique<StockQuery::Reader>(Db::main(), f);
        // The first rows, then the rest as they come: a narrow filter may find none in the first
        // ones, and the window does not wait for them.
        std::vector<StockQuery::Rows> first = reader->next(whole ? 0 : g_firstRows, whole ? 0 : g_firstRows);
        // assign is called even when nothing was found, with an empty table, so the rows of the
        // previous query disappear. The table and the rows are moved out of the first piece
        // separately.
        StockQuery::Rows rows{first.empty() ? Stock::GroupedTable() : std::move(first.front().table), {}, f.byProduct, f.batchCost};
        if (!first.empty()) rows.rows = std::move(first.front().rows);
        Result_->assign(std::move(rows));
        // Starts at the second piece because the first has already been moved into the result.
        if (first.size() > 1) Result_->append(std::vector<StockQuery::Rows>(std::make_move_iterator(first.begin() + 1),
                                                                              std::make_move_iterator(first.end())));
        if (!reader->atEnd()) {
            // reader_ is set only while rows are left to read. updateStatus takes a non-null
            // reader_ as the sign to show 正在读取.
            reader_ = std::move(reader);
            readTimer_->start();
        }
        // Reached only when the reading worked. RefreshClick, hasRow and ShowHint use the flag to
        // tell whether there has been a query at all.
        ran_ = true;
    } catch (const DbError& e) {
        // Restored before the message box, which would otherwise open under the wait cursor. The
        // successful path has its own restore, so each path undoes the cursor exactly once.
        QApplication::restoreOverrideCursor();
        Msg::error(QStringLiteral("查询库存失败。\n") + e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    DBGridEh1->refreshFooter();
    // Selecting the first row gives row actions something to work on right after a query;
    // AddLowStockRow depends on it. The focus moves only in a visible window.
    if (Result_->count() > 0) {
        DBGridEh1->setCurrentRow(0);
        if (isVisible()) DBGridEh1->view()->setFocus();
    }
    updateStatus();
}

// One timer step: reads the next pieces, collects them in waiting_ and passes them to the grid in
// growing portions.
void TKuCunForm::readMore() {
    if (!reader_) {
        readTimer_->stop();
        return;
    }
    // Noted before anything is appended. The first row is selected only if the list was empty
    // until now, so later steps leave the user's selection alone.
    const bool hadRows = Result_->count() > 0;
    try {
        for (StockQuery::Rows& piece : reader_->next(g_stepRows, g_stepRows)) {
            // The size has to be counted before the piece is moved away on the next line.
            waitingRows_ += piece.rows.size();
            waiting_.push_back(std::move(piece));
        }
    } catch (const DbError& e) {
        stopReading();
        // Half a list would show wrong totals: nothing rather than part.
        Result_->assign({});
        updateStatus();
        Msg::error(QStringLiteral("查询库存失败。\n") + e.message());
        return;
    }
    // With 500 rows shown and steps that bring 50000 each, the first step is added at once and
    // makes 50500. The next 50000 are fewer than that and wait; one step later 100000 are waiting
    // and go in together. The portions grow with the list, so the footer sums are worked out far
    // less often than once per step.
    const bool end = reader_->atEnd();
    // Into the grid when as many wait as it shows (each footer sum goes over every row) and at the end.
    if (end || waitingRows_ >= size_t(std::max(Result_->count(), g_firstRows))) {
        Result_->append(std::move(waiting_));
        // A vector that has been moved from is in an unspecified state, so it is cleared before
        // the next step adds to it.
        waiting_.clear();
        waitingRows_ = 0;
    }
    if (end) {
        readTimer_->stop();
        // Dropped before updateStatus below, so that the last update no longer says that reading
        // goes on.
        reader_.reset();
    }
    if (!hadRows && Result_->count() > 0) DBGridEh1->setCurrentRow(0);
    updateStatus();
}

// Puts the timer, the reader and the waiting rows back to idle together. Rows already in the grid
// stay. It can be called when nothing is being read, as runQuery does each time.
void TKuCunForm::stopReading() {
    readTimer_->stop();
    reader_.reset();
    waiting_.clear();
    waitingRows_ = 0;
}

void TKuCunForm::updateStatus() {
    StatusPanel0->setText(QStringLiteral("记录数：") + QString::number(Result_->count()) +
                          (reader_ ? QStringLiteral("（正在读取…）") : QString()));
    // The row is checked against the result as well, since the grid's current row may not match a
    // list that has just been emptied or replaced. Without a valid row the quantity stays blank.
    const int r = DBGridEh1->currentRow();
    StatusPanel2->setText(QStringLiteral("所选库存数：") +
                          (r >= 0 && r < Result_->count() ? DBGridEh1->value(r, DBGridEh1->columnIndex(QStringLiteral("库存数"))).toString()
                                                          : QString()));
}

// Looks up one product and passes it to N2Click as if the user had selected it. FormShow has to
// come first because it sets the warehouse to the user's department, which the given warehouse
// then replaces.
void TKuCunForm::AddLowStockRow(const QString& warehouse, const QString& code, const QString& name,
                                const QString& spec) {
    FormShow();
    CangkuBox->setEditText(warehouse);
    BianhaoEdit->setText(code);
    PinmingBox->setEditText(name);
    GuigeBox->setEditText(spec);
    BeizhuBox->setEditText(QString());
    PinpaiBox->setEditText(QString());
    TiaomaEdit->clear();
    ChongdieCheck->setChecked(false);
    // With 小于1不显示 left on, a product that has run out would be filtered away, and those are the
    // ones looked for here.
    XiaoyuCheck->setChecked(false);
    runQuery(true);  // the row is looked for at once
    N2Click();
}

bool TKuCunForm::hasRow() const { return ran_ && Result_->count() > 0 && DBGridEh1->currentRow() >= 0; }

// Reads a field of the selected row by name from the result, also when its column is hidden. The
// shown row is translated to the source row first, as the grid may be sorted. No selection gives
// an empty value.
QVariant TKuCunForm::current(const QString& field) const {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return {};
    return Result_->value(DBGridEh1->sourceRow(r), field);
}

// Empties the text filters and the category. The dates, the two check boxes and the alarm mode are
// left to the caller.
void TKuCunForm::clearTextFilters(bool warehouseToo) {
    if (warehouseToo) CangkuBox->setEditText(QString());
    for (QComboBox* b : {PinmingBox, GuigeBox, BeizhuBox, PinpaiBox}) b->setEditText(QString());
    for (QLineEdit* e : {BianhaoEdit, ZjmaEdit, TiaomaEdit}) e->clear();
    LeibieBox->setEditText(QString());
}

void TKuCunForm::FirstClick() {
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(0);
}
void TKuCunForm::LastClick() {
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
}
// Before the first query there is no list to refresh, so the button does nothing then.
void TKuCunForm::RefreshClick() {
    if (ran_) runQuery();
}

void TKuCunForm::PrintClick() {
    if (!state().hasRight(52)) {
        Msg::info(QStringLiteral("您没有52权限!"));
        return;
    }
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("库存信息");
    DBGridEh1->printPreview(o);
}

void TKuCunForm::ExportClick() {
    if (!state().hasRight(52)) {
        Msg::info(QStringLiteral("您没有52权限!"));
        return;
    }
    ExportGrid(*DBGridEh1, QStringLiteral("库存信息"));
}

// Clears the filters on opening and on closing the panel alike, so a folded panel hides no text
// that would still narrow the next query. No query is run, and the rows shown stay as they are.
void TKuCunForm::QueryPanelClick() {
    QueryPanel->setVisible(!QueryPanel->isVisible());
    clearTextFilters(true);
}

void TKuCunForm::ThisMonthClick() {
    const QDate today = Clock::now().date();
    StartDate->setDate(QDate(today.year(), today.month(), 1));
    EndDate->setDate(today);
    // false keeps the chosen warehouse, so the period buttons go on showing the same place.
    clearTextFilters(false);
    runQuery();
}

void TKuCunForm::LastMonthClick() {
    // Goes to the first of the current month before stepping back, so the day of the month plays
    // no part. On 15 March 2024 this gives 1 February, and the end below is 1 March less one day,
    // 29 February. In January it leads to December of the year before.
    const QDate first = QDate(Clock::now().date().year(), Clock::now().date().month(), 1).addMonths(-1);
    StartDate->setDate(first);
    EndDate->setDate(first.addMonths(1).addDays(-1));
    clearTextFilters(false);
    runQuery();
}

void TKuCunForm::ThisYearClick() {
    const QDate today = Clock::now().date();
    StartDate->setDate(QDate(today.year(), 1, 1));
    EndDate->setDate(today);
    clearTextFilters(false);
    runQuery();
}

// Goes back to the default dates that FormShow sets and ends an alarm view, but keeps the
// warehouse.
void TKuCunForm::AllClick() {
    alarm_ = StockQuery::Alarm::None;
    StartDate->setDate(StockQuery::Filters::defaultFrom());
    EndDate->setDate(StockQuery::Filters::defaultTo());
    clearTextFilters(false);
    runQuery();
}

void TKuCunForm::LowStockClick() {
    // The mode outlasts this query: a later refresh or filter change still lists alarms until
    // something such as AllClick resets it.
    alarm_ = StockQuery::Alarm::Low;
    runQuery();
}

void TKuCunForm::HighStockClick() {
    alarm_ = StockQuery::Alarm::High;
    runQuery();
}

// Goes further than AllClick by emptying the warehouse as well, but leaves the dates as chosen.
void TKuCunForm::ShowAllClick() {
    alarm_ = StockQuery::Alarm::None;
    clearTextFilters(true);
    if (TreeView1->topLevelItemCount() > 0) TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    runQuery();
}

void TKuCunForm::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    // The entry for all categories becomes an empty filter, as its text is no real category. For a
    // child only its own name is used, without the parent's.
    LeibieBox->setEditText(item->text(0) == kAllCategories ? QString() : item->text(0));
    TreeView1->setVisible(false);
    alarm_ = StockQuery::Alarm::None;
    runQuery();
}


// The timers are stopped first so that neither the hint nor a reading step runs for a closed
// window. The window object may be shown again later, and FormShow does not touch the alarm mode,
// so it is reset here.
void TKuCunForm::closeEvent(QCloseEvent* e) {
    HintTimer->stop();
    if (balloon_) balloon_->close();
    balloon_ = nullptr;
    stopReading();
    DBGridEh1->saveLayout(QStringLiteral("Kucun1"));
    alarm_ = StockQuery::Alarm::None;
    QWidget::closeEvent(e);
}

bool TKuCunForm::eventFilter(QObject* watched, QEvent* event) {
    // A double click in the warehouse box empties it.
    if (watched == CangkuBox->lineEdit() && event->type() == QEvent::MouseButtonDblClick && CangkuBox->isEnabled()) {
        CangkuBox->setEditText(QString());
        // Returning true ends the event here, so the line edit does not also select a word as it
        // normally would on a double click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
