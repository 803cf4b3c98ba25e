/*
 * Lets the user pick products for a purchase entry: a search text and a category tree narrow the
 * product list, and a second grid shows the variants of the current product. ShowFor stores the
 * caller's window and line table, and FormShow applies captions, rights and the tree.
 * FlatButton7Click fills products_, loadkucun derives variants_ from the current product, and the
 * add methods hand them to Purchase together with TargetDataSet. The two MemTables hold only text
 * copies for the grids, so a grid row must go through sourceRow before it indexes products_ or
 * variants_.
 */
#include "backoffice/purchasing/jinhuo_selectproduct.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/core/dataini.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/stock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TJinhuo_SelectProduct> g_picker;
const QString kAll = QStringLiteral("所有类别");
// The second fillTable writes cells by position in this list, so the table's fields have to be
// created in the same order, as its first call does.
const QStringList kProductCols = {"商品类别", "商品编号", "品名", "规格", "单位", "进价", "单价",
                                  "会员价",   "批发价",   "品牌", "备注", "助记码"};
const QStringList kVariantCols = {"商品编号", "颜色", "尺码", "条码", "批次"};

void fillTable(MemTable& t, const QStringList& cols, const QList<Row>& rows) {
    t.clear();
    // The fields are created on the first fill only. Later fills replace just the rows, so the
    // grid's columns, captions and visibility stay valid.
    if (t.fieldCount() == 0)
        for (const QString& c : cols) t.addField(c, QMetaType::QString);
    for (const Row& r : rows) {
        const int i = t.append();
        for (const QString& c : cols) t.setValue(i, c, r.value(c).toString());
    }
}
// Copies a query result whose columns may come in another order than the grid's, or lack some of
// them. The positions are looked up once for the whole result, not for each row.
void fillTable(MemTable& t, const QStringList& cols, const ProductSearch::Table& list) {
    t.clear();
    if (t.fieldCount() == 0)
        for (const QString& c : cols) t.addField(c, QMetaType::QString);
    // With result columns {品名, 商品编号}, the wanted 商品类别, 商品编号, 品名 give -1, 1, 0. The -1 leaves the
    // 商品类别 cell unset and the other two read r.at(1) and r.at(0).
    QList<int> at;
    for (const QString& c : cols) at << int(list.columns.indexOf(c));
    for (const QVariantList& r : list.rows) {
        const int i = t.append();
        for (int c = 0; c < cols.size(); ++c)
            if (at[c] >= 0) t.setValue(i, c, r.at(at[c]).toString());
    }
}
}  // namespace

TJinhuo_SelectProduct& Jinhuo_SelectProduct() { return onceWindow(g_picker); }
// Deleting the window sets the QPointer to null, and deleting null does nothing, so this may run
// before the picker was ever opened or twice in a row.
void destroyJinhuo_SelectProduct() { delete g_picker.data(); }

TJinhuo_SelectProduct::TJinhuo_SelectProduct() {
    setWindowTitle(QStringLiteral("请选择一种商品  双击记录或者按回车键可添加到进货单的列表"));
    FlatComboBox4 = new QLineEdit(this);
    FlatButton7 = new QPushButton(QStringLiteral("查询"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("添加(&A)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("列表添加(&S)"), this);
    FlatButton2 = new QPushButton(QStringLiteral("重复添加(&C)"), this);
    auto* findKey = new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this);
    connect(findKey, &QShortcut::activated, this, [this] { FlatComboBox4->setFocus(); });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    productTable_ = new MemTable(this);
    productTable_->setReadOnly(true);
    variantTable_ = new MemTable(this);
    variantTable_->setReadOnly(true);
    // Filling with empty lists creates the fields before the grids get their models. Without it
    // the columnIndex lookups below would have no columns to find.
    fillTable(*productTable_, kProductCols, ProductSearch::Table{});
    fillTable(*variantTable_, kVariantCols, QList<Row>());
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(productTable_);
    DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QStringLiteral("商品类别")), false);
    DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QStringLiteral("助记码")), false);
    DBGridEh2 = new DataGrid(this);
    GridFit::follow(*DBGridEh2);  // cut texts take the spare width
    DBGridEh2->setModel(variantTable_);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模糊查询："), this));
    top->addWidget(FlatComboBox4, 1);
    for (QPushButton* b : {FlatButton7, SpeedButton1, FlatButton1, FlatButton2}) top->addWidget(b);
    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(DBGrideh1);
    right->addWidget(DBGridEh2);
    auto* split = new QSplitter(this);
    split->addWidget(TreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(status);
    StatusStock = new QLabel(QStringLiteral("提示：单击记录行显示库存数量。"), status);
    status->addWidget(StatusCount);
    status->addWidget(StatusStock, 1);
    status->addWidget(new QLabel(QStringLiteral("提示：用键盘方向键和回车键来选择商品速度更快"), status));
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(split, 1);
    v->addWidget(status);
    WindowFit::fit(this, 900, 560);
    move(Form1().state().PickerLeft, Form1().state().PickerTop);
    TreeView1->setMinimumWidth(60);
    // The stored width goes to the tree and the rest of 900 to the grids: a PickerWidth of 200
    // gives 200 and 700. closeEvent writes the tree's width back.
    split->setSizes({Form1().state().PickerWidth, 900 - Form1().state().PickerWidth});

    // Delays the variant query while the cursor moves. Each move restarts the 500 ms, so five
    // quick presses of the down key cause one query, for the row where the cursor rests.
    moveTimer_ = new QTimer(this);
    moveTimer_->setSingleShot(true);
    moveTimer_->setInterval(500);
    connect(moveTimer_, &QTimer::timeout, this, [this] {
        SpeedButton1->setEnabled(true);
        loadkucun();
    });
    connect(FlatComboBox4, &QLineEdit::returnPressed, this, [this] { FlatButton7Click(); });
    // The lambda keeps the signal's checked flag out of the exact parameter, which a direct
    // connection would fill with it.
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TJinhuo_SelectProduct::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TJinhuo_SelectProduct::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TJinhuo_SelectProduct::FlatButton2Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TJinhuo_SelectProduct::TreeClick);
    connect(DBGrideh1, &DataGrid::currentRowChanged, this, &TJinhuo_SelectProduct::productMoved);
    connect(DBGrideh1->view(), &QAbstractItemView::clicked, this, &TJinhuo_SelectProduct::ProductClicked);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, &TJinhuo_SelectProduct::SpeedButton1Click);
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, &TJinhuo_SelectProduct::VariantDblClick);
    connect(DBGridEh2->view(), &QAbstractItemView::clicked, this, [this] {
        const Row p = currentProduct();
        if (!p.isEmpty())
            StatusStock->setText(QStringLiteral("所选商品库存数：") +
                                 QString::number(Stock::loadkucun_number(Db::main(), p.value("商品编号").toString())));
    });
    // Key presses arrive at the inner table view, not at the DataGrid around it, so the filter has
    // to sit on the view for eventFilter to see Enter.
    DBGrideh1->view()->installEventFilter(this);
}

// Both targets are set before the window shows. TargetDataSet is a plain pointer, so the table
// must outlive its use here, while ReturnForm turns null by itself when the caller's window is
// deleted.
void TJinhuo_SelectProduct::ShowFor(QWidget* returnForm, MemTable* target) {
    ReturnForm = returnForm;
    TargetDataSet = target;
    WindowFit::showRestored(this);
}

void TJinhuo_SelectProduct::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Tree and captions are then still in place and need no new setup.
    if (!e->spontaneous()) FormShow();
    FlatComboBox4->setFocus();
}

void TJinhuo_SelectProduct::FormShow() {
    // closeEvent leaves the flag set when no list adding was running. Without this reset the next
    // 列表添加 would break off before its first product.
    stop_ = false;
    const MainState& s = Form1().state();
    DBGrideh1->restoreLayout(QStringLiteral("Jinhuo_Select1"));
    auto cap = [](DataGrid* g, const char* field, const QString& caption) {
        // An empty caption in the settings keeps the column's own heading.
        if (!caption.isEmpty()) g->setCaption(g->columnIndex(QString::fromUtf8(field)), caption);
    };
    cap(DBGrideh1, "单价", s.RetailPriceCaption);
    cap(DBGrideh1, "品名", s.NameCaption);
    cap(DBGrideh1, "规格", s.SpecCaption);
    cap(DBGrideh1, "备注", s.RemarkCaption);
    cap(DBGridEh2, "颜色", s.ColourCaption);
    cap(DBGridEh2, "尺码", s.SizeCaption);
    cap(DBGridEh2, "条码", s.BarcodeCaption);
    cap(DBGridEh2, "批次", s.BatchCaption);
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("颜色")), !s.opt.OptHideColourSize);
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("尺码")), !s.opt.OptHideColourSize);
    DBGridEh2->setColumnVisible(DBGridEh2->columnIndex(QStringLiteral("批次")), !s.opt.OptHideBatch);
    // The variant grid disappears only when both options are on. With just one of them it still
    // has something to tell the variants apart.
    DBGridEh2->setVisible(!(s.opt.OptHideColourSize && s.opt.OptHideBatch));
    loadTree();
    // Set after restoreLayout, so permission 3 decides about the purchase price whatever the
    // stored layout holds.
    DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QStringLiteral("进价")), s.hasRight(3));
    // The first showing runs a query. Later showings keep the last result, and so does a first
    // showing after a caller has already queried the hidden picker.
    if (!queried_) FlatButton7Click();
}

// Rebuilds the tree from the shared category list and selects the former category again by its
// text, or 所有类别 when that category is gone. Setting the current item in code does not emit
// itemClicked, so no query starts from here.
void TJinhuo_SelectProduct::loadTree() {
    const QString selected = category();
    TreeView1->clear();
    auto* all = new QTreeWidgetItem(TreeView1, {kAll});
    for (const CategoryNode& n : Form1().state().categoryTree) {
        auto* item = new QTreeWidgetItem(TreeView1, {n.name});
        for (const QString& c : n.children) new QTreeWidgetItem(item, {c});
    }
    TreeView1->expandAll();
    const auto found = TreeView1->findItems(selected.isEmpty() ? kAll : selected, Qt::MatchExactly | Qt::MatchRecursive);
    TreeView1->setCurrentItem(found.isEmpty() ? all : found.first());
}

// An empty result stands for no category filter. It is returned both for 所有类别 and when nothing is
// selected.
QString TJinhuo_SelectProduct::category() const {
    const QTreeWidgetItem* i = TreeView1->currentItem();
    if (!i || i->text(0) == kAll) return {};
    return i->text(0);
}

void TJinhuo_SelectProduct::FlatButton7Click(bool exact) {
    if (isVisible() && !TreeView1->currentItem() && TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    try {
        // The tree counts only while the picker is visible. A caller that queries the hidden
        // picker searches all categories, whatever was selected last.
        products_ = ProductSearch::products(Db::main(), {FlatComboBox4->text(), exact, isVisible() ? category() : QString()});
    } catch (const DbError& e) {
        // Emptying the result keeps rows of the previous search from standing under the new search
        // text after a failure. The steps below then clear both grids.
        products_ = {};
        Msg::error(QStringLiteral("数据库操作失败，无法查询商品。\n") + e.message());
    }
    queried_ = true;
    fillTable(*productTable_, kProductCols, products_);
    StatusCount->setText(QStringLiteral("记录总数：") + QString::number(products_.size()));
    StatusStock->setText(QStringLiteral("提示：单击记录行显示库存数量。"));
    if (!products_.isEmpty()) DBGrideh1->setCurrentRow(0);
    // Called directly because moving the cursor only starts the timer, which would leave the old
    // variants on screen for another 500 ms.
    loadkucun();
    if (isVisible() && !products_.isEmpty()) DBGrideh1->view()->setFocus();
}

// Maps the grid's current row to its row in products_, which differ once the grid is sorted. With
// no current row the first product is taken, so callers have to test the result with isEmpty.
Row TJinhuo_SelectProduct::currentProduct() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return products_.row(0);
    return products_.row(DBGrideh1->sourceRow(r));
}

void TJinhuo_SelectProduct::loadkucun() {
    const Row p = currentProduct();
    // Remembers which product variants_ belongs to. The add methods compare it with the current
    // code and reload when the timer has not fired yet.
    variantsOfCode_ = p.value(QStringLiteral("商品编号")).toString();
    variants_ = p.isEmpty() ? QList<Row>() : Purchase::variantsOf(Db::main(), variantsOfCode_);
    fillTable(*variantTable_, kVariantCols, variants_);
    if (!variants_.isEmpty()) DBGridEh2->setCurrentRow(0);
}

void TJinhuo_SelectProduct::productMoved() {
    StatusCount->setText(QStringLiteral("记录总数：") + QString::number(products_.size()));
    // Adding waits until the variants of the product under the cursor are loaded.
    SpeedButton1->setEnabled(false);
    moveTimer_->start();
}

// A click needs no waiting: it cancels the timer that the row change started, enables adding again
// and loads variants and stock at once.
void TJinhuo_SelectProduct::ProductClicked() {
    moveTimer_->stop();
    SpeedButton1->setEnabled(true);
    loadkucun();
    const Row p = currentProduct();
    if (!p.isEmpty())
        StatusStock->setText(QStringLiteral("所选商品库存数：") +
                             QString::number(Stock::loadkucun_number(Db::main(), p.value("商品编号").toString())));
}

void TJinhuo_SelectProduct::SpeedButton1Click() {
    const Row p = currentProduct();
    if (p.isEmpty() || !TargetDataSet) return;
    // Enter and double click call this method directly and so pass by the disabled button. If the
    // cursor moved from product A to B under 500 ms ago, variants_ still holds A's rows and must
    // be reloaded before adding.
    if (variantsOfCode_ != p.value(QStringLiteral("商品编号")).toString()) loadkucun();
    const int current = std::max(0, DBGridEh2->currentRow() >= 0 ? DBGridEh2->sourceRow(DBGridEh2->currentRow()) : 0);
    const auto r = Purchase::addProduct(*TargetDataSet, p, variants_, mode, current, barcode);
    if (r == Purchase::AddResult::NoVariants)
        Msg::info(QStringLiteral("商品资料里面没有颜色条码资料，不能添加，请修改商品档案。"));
    if (!variants_.isEmpty()) DBGridEh2->setCurrentRow(current);
}

void TJinhuo_SelectProduct::VariantDblClick() {
    // Single mode applies to this one add only. Going back to Plain keeps the next click on 添加
    // from adding in the wrong mode.
    mode = Purchase::AddMode::Single;
    SpeedButton1Click();
    mode = Purchase::AddMode::Plain;
}

// Adds the listed products one by one in the order the grid shows them, since setCurrentRow counts
// grid rows and currentProduct maps each back to products_.
void TJinhuo_SelectProduct::FlatButton1Click() {
    for (int i = 0; i < products_.size(); ++i) {
        if (stop_) break;
        DBGrideh1->setCurrentRow(i);
        loadkucun();
        mode = Purchase::AddMode::Plain;
        SpeedButton1Click();
        // Keeps the window responsive during a long list and lets a close get through. closeEvent
        // then sets stop_, and the loop ends before the next product.
        QApplication::processEvents();
    }
    stop_ = false;
}

void TJinhuo_SelectProduct::FlatButton2Click() {
    const Row p = currentProduct();
    if (p.isEmpty() || !TargetDataSet) return;
    if (variantsOfCode_ != p.value(QStringLiteral("商品编号")).toString()) loadkucun();
    const int current = DBGridEh2->currentRow() >= 0 ? DBGridEh2->sourceRow(DBGridEh2->currentRow()) : 0;
    // Appends a line directly instead of going through addProduct and its add mode. Without
    // variants, value(current) gives an empty row, so the product is still added.
    Purchase::appendLine(*TargetDataSet, p, variants_.value(current));
}

void TJinhuo_SelectProduct::TreeClick() {
    // A category click drops the search text, so the list shows the whole category and not its
    // overlap with an old search.
    FlatComboBox4->clear();
    FlatButton7Click();
}

void TJinhuo_SelectProduct::closeEvent(QCloseEvent* e) {
    stop_ = true;
    DBGrideh1->saveLayout(QStringLiteral("Jinhuo_Select1"));
    MainState& s = Form1().state();
    s.PickerWidth = TreeView1->width();
    SaveDataIni(s);
    QWidget::closeEvent(e);
    // The caller's window may have been deleted in the meantime. The QPointer is then null and
    // nothing is shown.
    if (ReturnForm) {
        ReturnForm->show();
        ReturnForm->raise();
    }
}

void TJinhuo_SelectProduct::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TJinhuo_SelectProduct::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrideh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            mode = Purchase::AddMode::Plain;
            // Enter adds the current product and closes the picker, which brings the caller's
            // window back. Returning true keeps the grid from handling the key as well.
            SpeedButton1Click();
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
