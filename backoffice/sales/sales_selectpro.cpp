/*
 * Product chooser for document forms. The opener sets DocKind, ReturnForm and TargetDataSet;
 * FlatButton7Click turns the boxes and the category tree into a Chooser::Query, keeps the answer
 * in rows_ and has fillTable copy it to the grid. addCurrent then takes the current row and,
 * depending on DocKind, either writes it into boxes of ReturnForm or adds it to TargetDataSet.
 * rows_ and table_ share their row index, which addCurrent relies on. Closing stores layout and
 * position, clears DocKind and brings ReturnForm back, so DocKind has to be set again for the next
 * opening.
 */
#include "backoffice/sales/sales_selectpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TSales_SelectPro> g_chooser;
// Text of the tree's root. With the root selected, FlatButton7Click passes this very text as the
// category.
const QString kAll = QStringLiteral("所有类别");

// Result columns in their order; the first twelve are shown by default.
const QStringList& resultColumns() {
    static const QStringList c = {
        QStringLiteral("商品编号"), QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("条码"),
        QStringLiteral("单位"), QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("单价"),
        QStringLiteral("库存数"), QStringLiteral("品牌"), QStringLiteral("备注"), QStringLiteral("辅助数量"),
        QStringLiteral("商品类别"), QStringLiteral("批次"), QStringLiteral("进货数量"), QStringLiteral("销售数量"),
        QStringLiteral("期初数量"), QStringLiteral("调入数量"), QStringLiteral("调出数量"), QStringLiteral("盘点数量差"),
        QStringLiteral("拆开数量"), QStringLiteral("生成数量"), QStringLiteral("仓库"), QStringLiteral("特价"),
        QStringLiteral("辅助单位"), QStringLiteral("单位系数"), QStringLiteral("售后提醒"), QStringLiteral("进价"),
        QStringLiteral("批发价"), QStringLiteral("会员价"), QStringLiteral("助记码"), QStringLiteral("默认折扣")};
    return c;
}
// These columns become Double fields, so they add up and compare as numbers; as text, 10 would
// come before 9. Other columns, 辅助数量 among them, stay text.
bool numeric(const QString& c) {
    static const QStringList n = {"单价", "库存数", "进货数量", "销售数量", "期初数量", "调入数量", "调出数量", "盘点数量差",
                                  "拆开数量", "生成数量", "单位系数", "进价", "批发价", "会员价"};
    return n.contains(c);
}
}  // namespace

TSales_SelectPro& Sales_SelectPro() { return onceWindow(g_chooser); }
bool hasSales_SelectPro() { return !g_chooser.isNull(); }
// Deleting a null pointer does nothing, so this may be called without a window. Afterwards the
// QPointer is null and hasSales_SelectPro is false.
void destroySales_SelectPro() { delete g_chooser.data(); }

TSales_SelectPro::TSales_SelectPro() {
    setWindowTitle(QStringLiteral("请选择一种商品 双击记录或者按回车键可添加到商品列表"));
    WindowFit::fit(this, 980, 560);
    FlatComboBox4 = new QComboBox(this);
    FlatComboBox4->setEditable(true);
    FlatComboBox4->setInsertPolicy(QComboBox::NoInsert);
    FlatComboBox4->setMinimumWidth(200);
    FlatComboBox4->setToolTip(QStringLiteral("快捷键为Alt+F"));
    RzEdit5 = new QLineEdit(this);
    RzEdit6 = new QLineEdit(this);
    RzEdit1 = new QLineEdit(this);
    RzEdit2 = new QLineEdit(this);
    // Hidden carriers for colour, size, barcode and batch: the user does not see them, but
    // FlatButton7Click reads them as conditions.
    for (QLineEdit* e : {RzEdit5, RzEdit6, RzEdit1, RzEdit2}) e->hide();
    ZeroShowCheck = new QCheckBox(QStringLiteral("小于1不显示"), this);
    FlatButton7 = new QPushButton(QStringLiteral("查询"), this);
    SpeedButton1 = new QPushButton(QStringLiteral(" 添加(&A)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("添加两条(W)"), this);
    FlatButton2 = new QPushButton(QStringLiteral("列表添加(&S)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    table_ = new MemTable(this);
    // The fields are added before the grid gets the table, in the order of resultColumns(), so an
    // index into that list is also a column number.
    for (const QString& c : resultColumns())
        table_->addField(c, numeric(c) ? QMetaType::Double : QMetaType::QString);
    table_->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(table_);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("库存数")), DataGrid::Footer::Sum);
    // Index 12 is 商品类别, the first column after the twelve shown. A new column inserted further up
    // shifts this limit.
    for (int c = 12; c < resultColumns().size(); ++c) DBGridEh1->setColumnVisible(c, false);
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->showMessage(QStringLiteral("提示：【添加两条】功能，用于做赠品促销(如：买N送一，满50送一)。    按ESC键可以关闭本窗口。"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查找(&F)："), this));
    top->addWidget(FlatComboBox4);
    top->addWidget(FlatButton7);
    top->addWidget(ZeroShowCheck);
    top->addStretch();
    top->addWidget(SpeedButton1);
    top->addWidget(FlatButton1);
    top->addWidget(FlatButton2);
    top->addWidget(close);
    auto* split = new QSplitter(this);
    split->addWidget(TreeView1);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(split, 1);
    v->addWidget(StatusBar1);

    // start() restarts a running timer, so the button returns 500 ms after the last move: with
    // moves at 0, 200 and 400 ms it is enabled at 900 ms.
    addTimer_ = new QTimer(this);
    addTimer_->setSingleShot(true);
    addTimer_->setInterval(500);
    connect(addTimer_, &QTimer::timeout, this, [this] { SpeedButton1->setEnabled(true); });
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] {
        // A burst of row moves adds nothing.
        SpeedButton1->setEnabled(false);
        addTimer_->start();
    });
    connect(FlatButton7, &QPushButton::clicked, this, [this] { FlatButton7Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TSales_SelectPro::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TSales_SelectPro::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TSales_SelectPro::FlatButton2Click);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // clicked and not toggled, because FormShow sets the check mark by code and that must not
    // start a query.
    connect(ZeroShowCheck, &QCheckBox::clicked, this, [this] { FlatButton7Click(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] {
        // Emptied so that the category is listed in full and not narrowed by an earlier search
        // text.
        FlatComboBox4->setEditText({});
        if (TreeView1->currentItem()) FlatButton7Click();
    });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { SpeedButton1Click(); });
    // The line edit of an editable QComboBox uses the box as its focus proxy, so its keys can be
    // caught at the box.
    FlatComboBox4->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("导出到EXCEL"), this, [this] { ExportGrid(*DBGridEh1, QStringLiteral("库存列表")); });
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    // Where the user left it last time (data.ini).
    move(Form1().state().PickerLeft, Form1().state().PickerTop);
}

void TSales_SelectPro::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    FormShow();
}

// Runs on each show event, so options, captions and categories changed in the meantime are taken
// up. The saved layout is restored first, because it could otherwise bring back the columns that
// the options hide further down.
void TSales_SelectPro::FormShow() {
    const MainState& s = Form1().state();
    ZeroShowCheck->setChecked(s.opt.OptHideZeroStock);
    DBGridEh1->restoreLayout(QStringLiteral("Sale_Select1"));
    TreeView1->setMaximumWidth(QWIDGETSIZE_MAX);
    TreeView1->setMinimumWidth(s.PickerWidth);
    auto caption = [this](const char* field, const QString& text) {
        const int c = DBGridEh1->columnIndex(QString::fromUtf8(field));
        // An empty caption leaves the column's title as it is, and an unknown field is skipped.
        if (c >= 0 && !text.isEmpty()) DBGridEh1->setCaption(c, text);
    };
    caption("单价", s.RetailPriceCaption);
    caption("品名", s.NameCaption);
    caption("规格", s.SpecCaption);
    caption("备注", s.RemarkCaption);
    caption("颜色", s.ColourCaption);
    caption("尺码", s.SizeCaption);
    caption("条码", s.BarcodeCaption);
    caption("批次", s.BatchCaption);
    if (s.opt.OptHideColourSize) {
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("颜色")), false);
        DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("尺码")), false);
    }
    if (s.opt.OptHideBatch) DBGridEh1->setColumnVisible(DBGridEh1->columnIndex(QStringLiteral("批次")), false);
    // The tree is built anew at each opening; without clearing it the categories would appear
    // twice.
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {kAll});
    for (const CategoryNode& n : s.categoryTree) {
        auto* item = new QTreeWidgetItem(root, {n.name});
        for (const QString& c : n.children) new QTreeWidgetItem(item, {c});
    }
    TreeView1->expandAll();
}

// DocKind gives the object name of the warehouse box on the opening form. An unknown kind, no form
// or no such box gives an empty warehouse.
QString TSales_SelectPro::warehouse() const {
    const QString box = Chooser::warehouseBox(DocKind);
    if (box.isEmpty() || !ReturnForm) return {};
    if (auto* b = ReturnForm->findChild<QComboBox*>(box)) return b->currentText();
    return {};
}

bool TSales_SelectPro::FlatButton7Click() {
    Chooser::Query q;
    q.warehouse = warehouse();
    q.mode = SearchMode;
    q.text = FlatComboBox4->currentText();
    q.colour = RzEdit5->text();
    q.size = RzEdit6->text();
    q.barcode = RzEdit1->text();
    q.batch = RzEdit2->text();
    // For kinds that keep zero stock the check mark has no effect.
    q.hideZero = ZeroShowCheck->isChecked() && !Chooser::keepsZeroStock(DocKind);
    // A search can also run while the window is hidden; the tree then does not count, as the user
    // has not chosen from it.
    if (isVisible() && TreeView1->currentItem()) q.category = TreeView1->currentItem()->text(0);
    q.batchCost = Form1().state().opt.OptBatchCost;
    bool ok = true;
    try {
        // An unknown kind is thrown as a DbError to share the path of a failed query: rows
        // emptied, warning shown, false returned.
        if (Chooser::warehouseBox(DocKind).isEmpty()) throw DbError(QStringLiteral("unknown document kind"), DocKind);
        rows_ = Chooser::rows(Db::main(), q);
    } catch (const DbError& e) {
        // Emptied so that fillTable clears the grid; old rows would otherwise pass for the answer
        // to the new search.
        rows_.clear();
        ok = false;
        Msg::warn(QStringLiteral("查询商品超时3，请确认连接状态。"));
    }
    fillTable();
    // Puts Enter on the list, where it adds the product. With no result the focus stays where it
    // was, ready for another search.
    if (ok && isVisible() && !rows_.isEmpty()) DBGridEh1->view()->setFocus();
    return ok;
}

void TSales_SelectPro::fillTable() {
    table_->clear();
    for (const Row& r : rows_) {
        // One table row for each entry of rows_, in the same order, so row i of the table is
        // rows_.at(i).
        const int i = table_->append();
        for (const QString& c : resultColumns()) table_->setValue(i, c, r.value(c));
    }
    if (!rows_.isEmpty()) DBGridEh1->setCurrentRow(0);
    // Setting the current row can have disabled the button a moment ago; a new result may be added
    // from at once.
    SpeedButton1->setEnabled(true);
}

int TSales_SelectPro::resultCount() const { return int(rows_.size()); }

void TSales_SelectPro::addCurrent(bool separate) {
    if (rows_.isEmpty()) return;
    int row = DBGridEh1->currentRow();
    // Without a current row the first product counts. Otherwise the grid row is turned into the
    // table row, since sorting can make them differ.
    row = row < 0 ? 0 : DBGridEh1->sourceRow(row);
    if (row < 0 || row >= rows_.size()) return;
    const Row& r = rows_.at(row);
    // These kinds take a single product: its values go into named boxes of the form and the
    // chooser closes. A line edit is looked for first, then a combo box; a name that fits neither
    // is skipped.
    if (Chooser::fillsBoxes(DocKind)) {
        if (ReturnForm)
            for (const auto& [name, value] : Chooser::boxValues(DocKind, r)) {
                if (auto* e = ReturnForm->findChild<QLineEdit*>(name)) e->setText(value);
                else if (auto* b = ReturnForm->findChild<QComboBox*>(name)) b->setEditText(value);
            }
        closeAndReturn();
        return;
    }
    if (!TargetDataSet) return;
    Chooser::Order order;
    // Price captions, price type and discount are read from the form by object name. What is not
    // found keeps the default of Order.
    if (ReturnForm) {
        const MainState& s = Form1().state();
        order.retailCaption = s.RetailPriceCaption;
        order.wholesaleCaption = s.WholesalePriceCaption;
        order.memberCaption = s.MemberPriceCaption;
        if (auto* l = ReturnForm->findChild<QLabel*>(QStringLiteral("JiaLabel"))) order.priceType = l->text();
        if (auto* e = ReturnForm->findChild<QLineEdit*>(QStringLiteral("FlatEdit4"))) order.orderDiscount = e->text();
    }
    // A form without this property gives an invalid QVariant, which toBool turns into false.
    const bool importing = ReturnForm && ReturnForm->property("importingText").toBool();
    const Chooser::AddResult res = Chooser::add(*TargetDataSet, r, DocKind, order, listAdd_, separate, importing);
    // Called by name, so renaming the method on a form shows up at run time and not when
    // compiling. linesChanged comes second, when the discount has been applied.
    if (res.applyOrderDiscount && ReturnForm) QMetaObject::invokeMethod(ReturnForm, "dozhekou");
    if (ReturnForm) QMetaObject::invokeMethod(ReturnForm, "linesChanged");
}

void TSales_SelectPro::SpeedButton1Click() { addCurrent(false); }

void TSales_SelectPro::FlatButton1Click() {
    if (rows_.isEmpty()) return;
    addCurrent(false);
    // The same product again with separate set, which lets Chooser::add tell the second line from
    // the first.
    addCurrent(true);
}

void TSales_SelectPro::FlatButton2Click() {
    // Tells Chooser::add, through addCurrent, that a whole list is being added; it has to be reset
    // after the loop or single additions would count as list additions.
    listAdd_ = true;
    for (int i = 0; i < DBGridEh1->rowCount(); ++i) {
        // addCurrent works on the current row, so each row in turn is made current, in the order
        // shown.
        DBGridEh1->setCurrentRow(i);
        addCurrent(false);
        // Repaints between the rows while leaving clicks and keys waiting, so the user cannot
        // change the current row in the middle of the run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    listAdd_ = false;
    closeAndReturn();
}

// A hidden chooser does not go through closeEvent: layout and position are not saved, DocKind is
// kept, and the form is simply shown.
void TSales_SelectPro::closeAndReturn() {
    if (isVisible()) close();
    else if (ReturnForm) ReturnForm->show();
}

void TSales_SelectPro::closeEvent(QCloseEvent* e) {
    // Same key as in FormShow, which reads the layout back.
    DBGridEh1->saveLayout(QStringLiteral("Sale_Select1"));
    MainState& s = Form1().state();
    s.PickerWidth = TreeView1->width();
    s.PickerLeft = x();
    s.PickerTop = y();
    SaveDataIni(s);
    // After this a search without a newly set kind ends in the warning of FlatButton7Click.
    DocKind.clear();
    if (ReturnForm) {
        ReturnForm->show();
        ReturnForm->activateWindow();
    }
    QWidget::closeEvent(e);
}

bool TSales_SelectPro::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == FlatComboBox4 && enter) {
            FlatButton7Click();
            return true;
        }
        if (watched == DBGridEh1->view() && enter) {
            SpeedButton1Click();
            // Enter adds and closes, while a double-click adds and stays open. If addCurrent has
            // already closed the window, this call just shows the form again.
            closeAndReturn();
            return true;
        }
        if (watched == DBGridEh1->view() && k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSales_SelectPro::changeEvent(QEvent* e) {
    // Whenever the window becomes active the user can type a search at once; coming back from a
    // message box counts as well.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FlatComboBox4->setFocus();
    QWidget::changeEvent(e);
}

void TSales_SelectPro::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) close();
    else if (e->key() == Qt::Key_F && (e->modifiers() & Qt::AltModifier)) FlatComboBox4->setFocus();
    QWidget::keyReleaseEvent(e);
}
