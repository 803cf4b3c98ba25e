/*
 * Searches products and puts the picked ones into the sale's cart. FlatButton7Click gathers
 * warehouse, options, search text, category and mode into one query and loads what it finds into
 * results; addtoadolist then takes the grid's current row, raises a matching cart line or adds a
 * new one, and tells the checkout window. Both also work while the window is hidden. addTwo_ and
 * the checkout window's ScaleMarker decide whether equal lines are merged, and stop_ lets closing
 * the window end a running list add.
 */
#include "cashdesk/selectpro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/quickpick.h"
#include "common/db.h"
#include "common/search/productsearch.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {

namespace {
const QString kAll = QStringLiteral("所有类别");
}

namespace {
QPointer<TSales_SelectPro> g_picker;
}
TSales_SelectPro& PickerForm() {
    return onceWindow(g_picker, [] {
        auto* w = new TSales_SelectPro;
        // The tree is read when the window is made, not at each show, so it keeps the categories
        // of that moment until loadCategories runs again.
        w->loadCategories();
        return w;
    });
}

TSales_SelectPro::TSales_SelectPro() {
    setWindowTitle(QStringLiteral("请选择一种商品 双击记录或者按回车键可添加到销售单的列表"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模糊查询：")));
    FlatComboBox4 = new QComboBox;
    FlatComboBox4->setEditable(true);
    FlatComboBox4->setToolTip(QStringLiteral("快捷键为Alt+F"));
    FlatComboBox4->installEventFilter(this);
    top->addWidget(FlatComboBox4, 1);
    FlatButton7 = new QPushButton(QStringLiteral("查询"));
    SpeedButton1 = new QPushButton(QStringLiteral(" 添加(&A)"));
    FlatButton1 = new QPushButton(QStringLiteral("添加两条(W)"));
    FlatButton2 = new QPushButton(QStringLiteral("列表添加(&S)"));
    for (QPushButton* b : {FlatButton7, SpeedButton1, FlatButton1, FlatButton2}) top->addWidget(b);
    v->addLayout(top);
    // Boxes without a place in the layout: RzEdit1 and RzEdit2 carry what the 条码查询 and 品名条码 modes
    // search for. They are children of the window, so they are hidden to keep them from showing
    // over it.
    RzEdit1 = new QLineEdit(this);
    RzEdit2 = new QLineEdit(this);
    RzEdit5 = new QLineEdit(this);
    RzEdit6 = new QLineEdit(this);
    for (QLineEdit* e : {RzEdit1, RzEdit2, RzEdit5, RzEdit6}) e->hide();
    auto* body = new QHBoxLayout;
    TreeView1 = new QTreeWidget;
    TreeView1->setHeaderHidden(true);
    body->addWidget(TreeView1, 1);
    results = new MemTable(this);
    DBGrideh1 = new DataGrid;
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(results);
    DBGrideh1->setReadOnly(true);
    DBGrideh1->view()->installEventFilter(this);
    body->addWidget(DBGrideh1, 4);
    v->addLayout(body, 1);
    v->addWidget(new QLabel(QStringLiteral("提示：【添加两条】功能，用于做赠品促销(如：买三送一，满50送一)。  按ESC键可以关闭本窗口。")));
    connect(FlatButton7, &QPushButton::clicked, this, &TSales_SelectPro::FlatButton7Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TSales_SelectPro::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TSales_SelectPro::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TSales_SelectPro::FlatButton2Click);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TSales_SelectPro::TreeView1Click);
    connect(DBGrideh1->view(), &QTableView::doubleClicked, this, &TSales_SelectPro::SpeedButton1Click);
    new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this, [this] { FlatComboBox4->setFocus(); });
    WindowFit::fit(this, 900, 500);
}

void TSales_SelectPro::loadCategories() {
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {kAll});
    const Db& db = Db::main();
    for (const QString& top : QuickPick::topCategories(db)) {
        auto* node = new QTreeWidgetItem(root, {top});
        for (const QString& child : QuickPick::subCategories(db, top)) new QTreeWidgetItem(node, {child});
    }
    TreeView1->expandAll();
}

void TSales_SelectPro::FormShow() {
    stop_ = false;
    const CashState& s = CheckoutForm().state();
    move(s.PickerLeft, s.PickerTop);
    DBGrideh1->restoreLayout(QStringLiteral("Sale_Select1"));
    // The layout is shared with the back office's picker, which may show costs: never here.
    applyColumns(false);
}

// Hides by name whatever is not in shown, so a column new to the query stays hidden until it is
// listed there. With arrange, used after a search, it also puts the columns in the list's order
// and hides those in hiddenAtFirst; without it a restored layout keeps its order.
void TSales_SelectPro::applyColumns(bool arrange) {
    // The grid's columns in their order; the rest of the query's columns (the cost price among them)
    // serve the cart only and are never shown to a cashier.
    static const char* const shown[] = {"仓库", "商品编号", "品名", "规格", "条码", "单位", "颜色", "尺码",
                                        "批次", "单价", "进货数量", "销售数量", "库存数", "品牌", "备注",
                                        "辅助数量", "期初数量", "调入数量", "调出数量", "盘点数量差"};
    static const char* const hiddenAtFirst[] = {"批次", "进货数量", "销售数量", "期初数量", "调入数量", "调出数量", "盘点数量差"};
    QStringList design;
    for (const char* f : shown) design << QString::fromUtf8(f);
    for (int c = 0; c < results->fieldCount(); ++c)
        if (!design.contains(results->field(c).name)) DBGrideh1->setColumnVisible(c, false);
    if (!arrange) return;
    int at = 0;
    // Fields the result lacks take no place: without 仓库, 商品编号 moves to 0 and 品名 to 1.
    for (const QString& f : design)
        if (const int c = results->fieldIndex(f); c >= 0) DBGrideh1->moveColumn(c, at++);
    for (const char* f : hiddenAtFirst)
        if (const int c = results->fieldIndex(QString::fromUtf8(f)); c >= 0) DBGrideh1->setColumnVisible(c, false);
}

void TSales_SelectPro::FlatButton7Click() {
    Tform1& main = CheckoutForm();
    const CashState& s = main.state();
    ProductSearch::Query r;
    r.warehouse = main.FlatComboBox2->currentText();
    r.text = FlatComboBox4->currentText().trimmed();
    r.hideZero = s.OptHideZeroStock;
    r.batchCost = s.OptBatchCost;
    // The category counts only while the window is open, so a search made with the picker hidden
    // is not narrowed by a node left selected earlier.
    if (isVisible()) {
        const QTreeWidgetItem* node = TreeView1->currentItem();
        if (node && node->text(0) != kAll) r.category = node->text(0);
    }
    if (mode == QStringLiteral("条码查询")) {
        r.mode = ProductSearch::Mode::Barcode;
        r.barcode = RzEdit1->text();
    } else if (mode == QStringLiteral("品名条码")) {
        r.mode = ProductSearch::Mode::CodeAndName;
        r.text = RzEdit1->text();
        r.name = RzEdit2->text();
    }
    try {
        const ProductSearch::Table found = ProductSearch::find(Db::main(), r);
        results->loadRows(found.columns, found.rows);
    } catch (const DbError& e) {
        // What an earlier search found must not pass for this one's result (a scan would sell it).
        results->clear();
        Msg::error(QStringLiteral("查询商品出错。\n") + e.message());
        return;
    }
    const QList<std::pair<const char*, QString>> captions = {
        {"单价", s.RetailPriceCaption}, {"品名", s.NameCaption},    {"规格", s.SpecCaption},    {"备注", s.RemarkCaption},
        {"颜色", s.ColourCaption},      {"尺码", s.SizeCaption},    {"条码", s.BarcodeCaption}, {"批次", s.BatchCaption}};
    // A blank caption keeps the column's own heading, and a field missing from the result is
    // skipped.
    for (const auto& [field, caption] : captions) {
        const int c = results->fieldIndex(QString::fromUtf8(field));
        if (c >= 0 && !caption.trimmed().isEmpty()) DBGrideh1->setCaption(c, caption);
    }
    applyColumns(true);
    const int stock = results->fieldIndex(QStringLiteral("库存数"));
    if (stock >= 0) DBGrideh1->setFooter(stock, DataGrid::Footer::Sum);
    // With the first row current and the focus in the grid, Enter adds it straight away. A hidden
    // picker makes no row current here; addtoadolist takes the first row when there is none.
    if (isVisible() && results->count() > 0) {
        DBGrideh1->setCurrentRow(0);
        DBGrideh1->view()->setFocus();
    }
    // Emptied only now that the query has read them, so that the next search does not repeat this
    // input.
    for (QLineEdit* e : {RzEdit5, RzEdit6, RzEdit1, RzEdit2}) e->clear();
}

int TSales_SelectPro::resultCount() const { return results->count(); }

// Picking the root drops the search text too, so neither text nor category narrows the list; a
// category keeps the text and is combined with it.
void TSales_SelectPro::TreeView1Click() {
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (node && node->text(0) == kAll) FlatComboBox4->setEditText({});
    FlatButton7Click();
}

void TSales_SelectPro::SpeedButton1Click() {
    // addtoadolist reads a row without checking that there is one, so its callers have to.
    if (results->count() > 0) addtoadolist();
}

// Adds one piece of the current row to the cart. The first cart line with the same code, colour,
// size, barcode and batch goes up by 1, so 2 in the cart become 3; a product that differs in one
// of them, say another size, gets a new line of 1.
void TSales_SelectPro::addtoadolist() {
    Tform1& main = CheckoutForm();
    CartTable& cart = *main.MemTableEh1;
    const int shown = DBGrideh1->currentRow() < 0 ? 0 : DBGrideh1->currentRow();
    // The grid can show the rows in another order than results holds them, so the shown row is
    // translated first.
    const QVariantMap p = results->rowMap(DBGrideh1->sourceRow(shown));
    const auto text = [&p](const char* k) { return p.value(QString::fromUtf8(k)).toString(); };
    const auto number = [&p](const char* k) { return p.value(QString::fromUtf8(k)).toDouble(); };
    // Merging is off while ScaleMarker reads 条码称 and for the second line of 添加两条: those picks must
    // stay lines of their own.
    if (main.ScaleMarker != QStringLiteral("条码称") && !addTwo_) {
        for (int row = 0; row < cart.count(); ++row) {
            const auto same = [&](const char* cartField, const char* pickField) {
                return cart.value(row, QString::fromUtf8(cartField)).toString() == text(pickField);
            };
            if (same("商品编号", "商品编号") && same("yanse", "颜色") && same("chima", "尺码") && same("tiaoma", "条码") &&
                same("pici", "批次")) {
                cart.addQuantity(row, 1);
                main.cartChanged(row);
                return;
            }
        }
    }
    addTwo_ = false;
    // A missing or null default discount means 1, the full price; read as a number it would be 0
    // and make the line free.
    const double defaultDiscount = p.value(QStringLiteral("默认折扣")).isNull() ? 1 : number("默认折扣");
    QVariantMap line{{QStringLiteral("ID"), 0},
                     {QStringLiteral("商品编号"), text("商品编号")},
                     {QStringLiteral("pinming"), text("品名")},
                     {QStringLiteral("guige"), text("规格")},
                     {QStringLiteral("tiaoma"), text("条码")},
                     {QStringLiteral("yanse"), text("颜色")},
                     {QStringLiteral("chima"), text("尺码")},
                     {QStringLiteral("danwei"), text("单位")},
                     {QStringLiteral("danjia"), number("单价")},
                     {QStringLiteral("jinjia"), number("进价")},
                     {QStringLiteral("kcshuliang"), number("库存数")},
                     {QStringLiteral("shuliang"), 1},
                     {QStringLiteral("zjma"), text("助记码")},
                     {QStringLiteral("leibie"), text("商品类别")},
                     {QStringLiteral("fzdanwei"), text("辅助单位")},
                     {QStringLiteral("fzxishu"), number("单位系数")},
                     {QStringLiteral("pinpai"), text("品牌")},
                     {QStringLiteral("SPbeizhu"), text("备注")},
                     {QStringLiteral("tejia"), p.value(QStringLiteral("特价")).toInt() != 0},
                     {QStringLiteral("bujifen"), p.value(QStringLiteral("特价")).toInt() != 0},
                     {QStringLiteral("pifajia"), number("批发价")},
                     {QStringLiteral("huiyuanjia"), number("会员价")},
                     {QStringLiteral("zhekou"), defaultDiscount},
                     {QStringLiteral("yuanjia"), number("单价")},
                     {QStringLiteral("pici"), text("批次")},
                     {QStringLiteral("cangku"), text("仓库")}};
    const char* price = main.RadioButton2->isChecked()   ? "批发价"
                        : main.RadioButton3->isChecked() ? "会员价"
                                                         : "单价";
    // With the member price chosen, 会员价 80 and a default discount of 0.9 give 72. When neither
    // RadioButton2 nor RadioButton3 is checked, 单价 is used.
    line.insert(QStringLiteral("shijia"), number(price) * defaultDiscount);
    const int row = cart.addLine(line);
    main.lineInserted(row);
}

// The first add may merge with a line already there, the second never does: with 2 in the cart,
// and merging allowed, the result is a line of 3 and a separate line of 1 that can serve as the
// gift.
void TSales_SelectPro::FlatButton1Click() {
    if (results->count() == 0) return;
    addtoadolist();
    addTwo_ = true;
    addtoadolist();
    addTwo_ = false;
}

void TSales_SelectPro::FlatButton2Click() {
    stop_ = false;
    for (int row = 0; row < DBGrideh1->rowCount(); ++row) {
        // Lets a close or Esc get through while the list is being added; closeEvent sets stop_ and
        // the loop ends before the next row. Lines already added stay in the cart.
        QApplication::processEvents();
        if (stop_) break;
        // addtoadolist works on the current row, so it is moved before each call.
        DBGrideh1->setCurrentRow(row);
        addtoadolist();
    }
    stop_ = false;
    closeToCheckout();
}

void TSales_SelectPro::closeToCheckout() {
    close();
    Tform1& main = CheckoutForm();
    main.show();
    main.activateWindow();
}

// Esc, Enter on the grid, the list add and the window's own close button all end here. It stops a
// running list add, keeps the layout under the name FormShow restores it from, and clears
// ScaleMarker so that later picks can merge again.
void TSales_SelectPro::closeEvent(QCloseEvent* e) {
    stop_ = true;
    DBGrideh1->saveLayout(QStringLiteral("Sale_Select1"));
    CheckoutForm().ScaleMarker.clear();
    e->accept();
}

// Acts on the release, so the checkout window does not get a stray Esc release after taking over.
void TSales_SelectPro::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        closeToCheckout();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

bool TSales_SelectPro::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (o == FlatComboBox4 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            FlatButton7Click();
            return true;
        }
        if (o == DBGrideh1->view() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Adds nothing when the search found nothing; the picker closes all the same.
            SpeedButton1Click();
            closeToCheckout();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace Cash
