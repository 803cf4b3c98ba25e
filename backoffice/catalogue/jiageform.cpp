/*
 * Presents the product catalogue as a filterable list and runs the actions on it, from opening a
 * product to deleting, repricing, printing and exporting. The product list is always loaded
 * through openList, which remembers the SQL and its parameters, fills ADOQuery1 and sets the
 * columns up again, so RefreshClick can rerun the same query. Single-product actions start from
 * the grid's current row and map it to a table row, while list-wide actions send the IDs of all
 * loaded rows. Nothing is queried until showEvent calls FormShow.
 */
#include "backoffice/catalogue/jiageform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backoffice/catalogue/catalogue.h"
#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/catalogue/jiage_edit.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "common/product.h"
#include "common/stock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/flowlayout.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace CatalogueWin;

namespace {
// The pointer clears itself when the window is destroyed elsewhere, so destroyJiaGeForm then
// deletes null, which does nothing, instead of a dangling address.
QPointer<TJiaGeForm> g_form;
const QString kDone = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");
const QString kNoRight = QStringLiteral("您没有权限!");
// A plain item of the batch box, not a real separator: it can be selected, and runBatch then
// receives this text.
const QString kSeparator = QStringLiteral("===============");

// The columns the list shows, in order, and whether they show by default.
struct Col {
    // UTF-8 name of the result column. applyColumns looks it up by name and skips it when the
    // query did not return it.
    const char* field;
    // Only the starting state, because the saved layout is restored after it has been applied.
    bool shown;
};
// The order here is the order on screen. Columns that are not listed, such as the ID that
// listedIds reads, start hidden.
const Col kColumns[] = {{"商品类别", false}, {"商品编号", true}, {"助记码", false}, {"品名", true},     {"规格", true},
                        {"单位", true},      {"进价", true},     {"单价", true},   {"批发价", true},   {"会员价", true},
                        {"特价", true},      {"品牌", true},     {"备注", true},   {"创建时间", false}, {"默认折扣", false},
                        {"库存上限", false}, {"库存下限", false}};
}  // namespace

TJiaGeForm& JiaGeForm() { return onceWindow(g_form); }

void destroyJiaGeForm() { delete g_form.data(); }

TJiaGeForm::TJiaGeForm() {
    setWindowTitle(QStringLiteral("商品档案"));
    FilterPanel = new QFrame(this);
    FilterPanel->setFrameShape(QFrame::StyledPanel);
    auto* fg = new QGridLayout(FilterPanel);
    fg->addWidget(new QLabel(QStringLiteral("查 询 条 件"), FilterPanel), 0, 0, 1, 3);
    // A line edit despite its name. Its text is the category value of the filter, and
    // TreeView1Click writes the chosen category here.
    FlatComboBox1 = new QLineEdit(FilterPanel);
    FlatComboBox1->setToolTip(QStringLiteral(
        "请输入商品编号后回车，或者直接用条码枪扫描商品条码，相同条码或助记码的会弹出提示。"));
    CategoryButton = new QPushButton(QStringLiteral("↓"), FilterPanel);
    CodeEdit = new QLineEdit(FilterPanel);
    MnemonicEdit = new QLineEdit(FilterPanel);
    BarcodeEdit = new QLineEdit(FilterPanel);
    // Editable, so a filter can be text that is not in the pick list; NoInsert keeps Enter from
    // adding that text to the list. FormShow supplies the items.
    auto combo = [this] {
        auto* c = new QComboBox(FilterPanel);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setEditText(QString());
        return c;
    };
    NameBox = combo();
    SpecBox = combo();
    RemarkBox = combo();
    BrandBox = combo();
    int r = 1;
    // Captures r by reference and advances it, so the fields stack in the order of the calls
    // below. Row 0 already holds the title, hence the start at 1.
    auto row = [&](const char* label, QWidget* w, QWidget* extra = nullptr) {
        fg->addWidget(new QLabel(QString::fromUtf8(label), FilterPanel), r, 0);
        fg->addWidget(w, r, 1);
        if (extra) fg->addWidget(extra, r, 2);
        ++r;
    };
    row("商品类别：", FlatComboBox1, CategoryButton);
    row("商品编号：", CodeEdit);
    row("品    名：", NameBox);
    row("规    格：", SpecBox);
    row("助 记 码：", MnemonicEdit);
    row("备    注：", RemarkBox);
    row("品    牌：", BrandBox);
    row("条    码：", BarcodeEdit);
    RzBitBtn1 = new QPushButton(QStringLiteral("开始查询"), FilterPanel);
    fg->addWidget(RzBitBtn1, r++, 1);
    TreeView1 = new QTreeWidget(FilterPanel);
    // Stays hidden until the arrow button beside the category field toggles it; choosing a
    // category hides it again.
    TreeView1->setVisible(false);
    fg->addWidget(TreeView1, r++, 0, 1, 3);
    // r is now the first unused row: 1 plus eight fields, the button and the tree gives 11.
    // Stretching that empty row keeps the fields together at the top.
    fg->setRowStretch(r, 1);

    auto button = [this](const char* text) { return new QPushButton(QString::fromUtf8(text), this); };
    FlatButton2 = button("查看商品资料");
    AddButton = button("新增");
    DeleteButton = button("删除");
    MnemonicButton = button("列表生成助记码");
    HistoryButton = button("进货历史记录查询");
    NewestButton = button("新 品");
    RefreshButton = button("刷新");
    FirstButton = button("首条");
    LastButton = button("末条");
    QueryButton = button("查 询");
    PrintButton = button("打印");
    PreviewButton = button("预览");
    ExportButton = button("导出");
    BatchBox = new QComboBox(this);
    BatchBox->setEditable(true);
    // FlatButton1Click passes the text of the entry, not its index, to runBatch, so rewording an
    // entry changes the command that runBatch receives.
    BatchBox->addItems({QStringLiteral("列表单价按公式计算"), QStringLiteral("列表进价按销售单价计算"),
                        QStringLiteral("列表会员价按公式计算"), QStringLiteral("列表批发价按公式计算"), kSeparator,
                        QStringLiteral("全部会员价等于单价"), QStringLiteral("全部批发价等于单价"),
                        QStringLiteral("列表进货销售等数据采用最新进价"), kSeparator, QStringLiteral("列表进价涨价按百分比"),
                        QStringLiteral("列表单价涨价按百分比"), QStringLiteral("列表会员价涨价按百分比"),
                        QStringLiteral("列表批发价涨价按百分比"), kSeparator, QStringLiteral("列表商品折扣批量修改"),
                        QStringLiteral("列表库存下限批量修改"), QStringLiteral("全部默认折扣改为1"),
                        QStringLiteral("全部折扣改为客户默认折扣"), QStringLiteral("全部库存上限修改为默认"),
                        QStringLiteral("全部库存下限修改为默认"), kSeparator, QStringLiteral("全部期初数量改为0"),
                        QStringLiteral("列表颜色尺码批次改为空白"), QStringLiteral("列表条码改为商品编号一样"),
                        QStringLiteral("全部商品取消特价")});
    BatchBox->setCurrentIndex(0);
    FlatButton1 = button("执行批量处理命令");

    // The buttons wrap onto a second row on a narrow screen.
    auto* bar = new FlowLayout;
    for (QPushButton* b : {FlatButton2, AddButton, DeleteButton, MnemonicButton, HistoryButton, NewestButton, RefreshButton,
                           FirstButton, LastButton, QueryButton, PrintButton, PreviewButton, ExportButton})
        bar->addWidget(b);
    auto* batch = new QHBoxLayout;
    batch->addWidget(new QLabel(QStringLiteral("批量处理命令："), this));
    batch->addWidget(BatchBox, 1);
    batch->addWidget(FlatButton1);

    ADOQuery1 = new MemTable(this);
    // The list is for viewing only; openList lifts this lock just while it loads rows.
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(ADOQuery1);
    DBGrideh1->setReadOnly(true);
    DBGrideh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Makes the view emit customContextMenuRequested, which the connection below needs to show
    // PopupMenu.
    DBGrideh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = new QMenu(this);
    connect(PopupMenu->addAction(QStringLiteral("查看商品资料")), &QAction::triggered, this, &TJiaGeForm::FlatButton2Click);
    connect(PopupMenu->addAction(QStringLiteral("所选商品删除")), &QAction::triggered, this, &TJiaGeForm::DeleteClick);
    connect(PopupMenu->addAction(QStringLiteral("列表商品批表删除")), &QAction::triggered, this, &TJiaGeForm::DeleteListClick);
    connect(PopupMenu->addAction(QStringLiteral("列表销售单价重新生成")), &QAction::triggered, this,
            &TJiaGeForm::RegeneratePricesClick);
    // The flag picks the price to chart: false for the purchase price, true for the sale price in
    // the next entry.
    connect(PopupMenu->addAction(QStringLiteral("生成【所选商品进价图形分析】")), &QAction::triggered, this,
            [this] { ChartClick(false); });
    connect(PopupMenu->addAction(QStringLiteral("生成【所选商品售价图形分析】")), &QAction::triggered, this,
            [this] { ChartClick(true); });
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport. Mapping through the view itself would shift the menu by the size of the headers.
    connect(DBGrideh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(DBGrideh1->view()->viewport()->mapToGlobal(pos)); });
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, &TJiaGeForm::FlatButton2Click);

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录数："), this);
    StatusHint = new QLabel(QStringLiteral("双击记录可查看商品资料。"), this);
    StatusProgress = new QLabel(this);
    status->addWidget(StatusCount, 1);
    status->addWidget(StatusHint, 1);
    status->addWidget(StatusProgress, 1);

    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addLayout(batch);
    right->addWidget(DBGrideh1, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(FilterPanel);
    body->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 640);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TJiaGeForm::RzBitBtn1Click);
    // Enter in any of these fields runs the query. The combo boxes take part through their inner
    // line edits, which are what emit returnPressed.
    for (QLineEdit* e : {CodeEdit, MnemonicEdit, BarcodeEdit, NameBox->lineEdit(), SpecBox->lineEdit(),
                         RemarkBox->lineEdit(), BrandBox->lineEdit()})
        connect(e, &QLineEdit::returnPressed, this, &TJiaGeForm::RzBitBtn1Click);
    connect(CategoryButton, &QPushButton::clicked, this, [this] {
        TreeView1->setVisible(!TreeView1->isVisible());
    });
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TJiaGeForm::TreeView1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TJiaGeForm::FlatButton2Click);
    connect(AddButton, &QPushButton::clicked, this, &TJiaGeForm::AddClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TJiaGeForm::DeleteClick);
    connect(MnemonicButton, &QPushButton::clicked, this, &TJiaGeForm::MnemonicsClick);
    connect(HistoryButton, &QPushButton::clicked, this, &TJiaGeForm::HistoryClick);
    connect(NewestButton, &QPushButton::clicked, this, &TJiaGeForm::NewestClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TJiaGeForm::RefreshClick);
    // The row count is checked first, so an empty list is left alone; the same holds for the
    // last-row button, where 40 rows give row 39.
    connect(FirstButton, &QPushButton::clicked, this, [this] {
        if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
    });
    connect(LastButton, &QPushButton::clicked, this, [this] {
        if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(DBGrideh1->rowCount() - 1);
    });
    // Only shows or hides the filter panel; the query itself is started by RzBitBtn1.
    connect(QueryButton, &QPushButton::clicked, this, [this] { FilterPanel->setVisible(!FilterPanel->isVisible()); });
    connect(PrintButton, &QPushButton::clicked, this, &TJiaGeForm::PrintClick);
    connect(PreviewButton, &QPushButton::clicked, this, &TJiaGeForm::PreviewClick);
    connect(ExportButton, &QPushButton::clicked, this, &TJiaGeForm::ExportClick);
    connect(FlatButton1, &QPushButton::clicked, this, &TJiaGeForm::FlatButton1Click);
}

void TJiaGeForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the current list and filter result instead of reloading
    // everything.
    if (!e->spontaneous()) FormShow();
}

void TJiaGeForm::closeEvent(QCloseEvent* e) {
    // The key must stay the same as the one applyColumns restores from, or the user's column
    // layout is lost.
    DBGrideh1->saveLayout(QStringLiteral("Jiage1"));
    QWidget::closeEvent(e);
}

// Each showing by the program starts from the full product list again, whatever query ran before,
// and refreshes the category tree and pick lists.
void TJiaGeForm::FormShow() {
    openList(Catalogue::allProductsSql());
    DBGrideh1->setFocus();
    AddLog(QStringLiteral("查看商品档案"));
    fillTree(TreeView1, QStringLiteral("所有类别"));
    const MainState& s = state();
    const std::pair<QComboBox*, const PickList*> lists[] = {
        {NameBox, &s.productNames}, {SpecBox, &s.specs}, {RemarkBox, &s.remarks}, {BrandBox, &s.brands}};
    for (const auto& [box, list] : lists) {
        // Clearing the box drops its text, and adding items to an empty box selects the first one.
        // Putting the old text back keeps the typed filter and keeps an empty box empty; otherwise
        // the first pick-list entry would narrow the next query.
        const QString t = box->currentText();
        box->clear();
        box->addItems(list->items);
        box->setEditText(t);
    }
}

// The order matters: defaults first, then captions and formats, then the user's saved layout over
// them, and the purchase price rule last so that a saved layout cannot bring that column back.
void TJiaGeForm::applyColumns() {
    const MainState& s = state();
    DataGrid& g = *DBGrideh1;
    g.resetColumns();
    // Everything is hidden first, so a result column that kColumns does not know stays out of
    // sight by default.
    for (int c = 0; c < g.columnCount(); ++c) g.setColumnVisible(c, false);
    // Advances only for columns that were found. If 商品类别 is missing from the result, 商品编号 takes
    // position 0 and no gap is left.
    int visual = 0;
    for (const Col& col : kColumns) {
        const int c = g.columnIndex(QString::fromUtf8(col.field));
        if (c < 0) continue;
        g.moveColumn(c, visual++);
        g.setColumnVisible(c, col.shown);
    }
    // Replaces a heading only when the column exists and the configured caption is not empty;
    // otherwise the heading stays as it was.
    auto caption = [&](const char* field, const QString& text) {
        const int c = g.columnIndex(QString::fromUtf8(field));
        if (c >= 0 && !text.isEmpty()) g.setCaption(c, text);
    };
    caption("品名", s.NameCaption);
    caption("规格", s.SpecCaption);
    caption("备注", s.RemarkCaption);
    caption("单价", s.RetailPriceCaption);
    caption("批发价", s.WholesalePriceCaption);
    caption("会员价", s.MemberPriceCaption);
    caption("创建时间", QStringLiteral("修改时间"));
    const int flag = g.columnIndex(QStringLiteral("特价"));
    if (flag >= 0) g.setFormat(flag, DataGrid::Format::Flag);
    g.restoreLayout(QStringLiteral("Jiage1"));
    // Without permission 3 the purchase price is not in the list at all.
    const int cost = g.columnIndex(QStringLiteral("进价"));
    // The values are blanked as well as the column hidden, since hiding alone would leave the
    // prices in the table. Each load brings them back from the database, so this has to run after
    // every load. The same index addresses the grid column and the table field, so the two must
    // number their columns alike.
    if (cost >= 0 && !s.hasRight(3)) {
        CostColumnHidden = true;
        for (int r = 0; r < ADOQuery1->count(); ++r) ADOQuery1->setValue(r, cost, QVariant());
        g.setColumnVisible(cost, false);
    }
}

void TJiaGeForm::updateCount() { StatusCount->setText(QStringLiteral("记录数：") + QString::number(ADOQuery1->count())); }

// The statement is stored before it runs, so RefreshClick can retry it even after a failure.
// Columns and count are updated on both paths and describe whatever ADOQuery1 holds by then.
void TJiaGeForm::openList(const QString& sql, const Params& params) {
    ListSql = sql;
    ListParams = params;
    try {
        QSqlQuery q = Db::main().exec(sql, params);
        // Reached only when the statement succeeded; if exec throws, the table is still locked and
        // keeps its previous rows.
        ADOQuery1->setReadOnly(false);
        ADOQuery1->loadQuery(q);
        ADOQuery1->setReadOnly(true);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取商品档案失败。"));
    }
    applyColumns();
    updateCount();
}

// A barcode takes precedence over a typed product code: it is resolved to a code first, and that
// code is then combined with the other filter fields.
void TJiaGeForm::RzBitBtn1Click() {
    const Db& db = Db::main();
    QString code = CodeEdit->text();
    bool fromBarcode = false;
    const QString barcode = BarcodeEdit->text().trimmed();
    if (!barcode.isEmpty()) {
        Product::BarcodeMatch m;
        try {
            m = Product::findBarcode(db, barcode);
        } catch (const DbError& e) {
            return dbFailed(e, QStringLiteral("查询条码失败。"));
        }
        // An unknown barcode stops here and leaves the current list as it is.
        if (m.rows == 0) return Msg::warn(QStringLiteral("商品资料没有这个条码:") + BarcodeEdit->text());
        // Several products share the barcode: the user is told, and the query goes on with the
        // single code that findBarcode returned.
        if (m.rows > 1)
            Msg::info(QStringLiteral("商品资料中有多个使用此条码的商品，系统只显示一个，如果要显示多个，可以到【库存信息】里面去查询"));
        code = m.code;
        fromBarcode = true;
    }
    // Filled by position, so the order must follow the members of Filter. Swapping two texts would
    // still compile and would filter on the wrong field.
    Catalogue::Filter f{FlatComboBox1->text(),   code,          NameBox->currentText(), SpecBox->currentText(),
                        MnemonicEdit->text(), RemarkBox->currentText(), BrandBox->currentText()};
    Params params;
    const QString sql = Catalogue::filterSql(f, &params);
    openList(sql, params);
    // The barcode replaced the typed code for this query. Clearing the field keeps that leftover
    // code from narrowing a later query made without a barcode.
    if (fromBarcode) CodeEdit->clear();
    // openLineProduct also comes through here, so focus moves only if the window is visible and
    // there are rows.
    if (ADOQuery1->count() > 0 && isVisible()) DBGrideh1->setFocus();
}

// An item with an empty name stands for all categories. The choice is also copied to the category
// field, so the next query is limited to it, or, for all categories, no longer limited by an
// earlier one.
void TJiaGeForm::TreeView1Click() {
    QTreeWidgetItem* it = TreeView1->currentItem();
    if (!it) return;
    const QString name = itemName(it);
    if (name.isEmpty())
        openList(Catalogue::allProductsSql());
    else
        openList(Catalogue::categoryProductsSql(), {{QStringLiteral("c"), name}});
    TreeView1->setVisible(false);
    FlatComboBox1->setText(name);
}

// The grid's row number need not equal the table's row number, so table reads must go through this
// mapping. Returns -1 when no row is current.
int TJiaGeForm::currentSourceRow() const {
    const int shown = DBGrideh1->currentRow();
    return shown < 0 ? -1 : DBGrideh1->sourceRow(shown);
}

// Gives an invalid QVariant when no row is current, which reads as an empty string or 0. Callers
// that change data therefore check the row first.
QVariant TJiaGeForm::currentValue(const QString& field) const {
    const int r = currentSourceRow();
    return r < 0 ? QVariant() : ADOQuery1->value(r, field);
}

void TJiaGeForm::FlatButton2Click() {
    if (ADOQuery1->isEmpty()) return;
    // With rows but no current one, the first row is opened. openLineProduct and openExactProduct
    // can thus call this right after loading.
    if (currentSourceRow() < 0) DBGrideh1->setCurrentRow(0);
    const QString code = currentValue(QStringLiteral("商品编号")).toString();
    const Db& db = Db::main();
    try {
        // The product is read again from the database because the list may be out of date. A
        // product that has vanished leads to a request to refresh.
        const auto product = Product::find(db, code);
        if (!product) return Msg::warn(QStringLiteral("商品资料没有这个商品编号:") + code + QStringLiteral("，请刷新。"));
        const QList<Product::Variant> variants = Product::variants(db, product->code);
        const double stock = Stock::loadkucun_number(db, product->code);
        TJiaGe_Edit& w = JiaGe_Edit();
        // Product, variants and stock have all been read by now, so a database error cannot leave
        // the edit window shown with half of the data.
        showWindow(&w);
        w.openProduct(*product, variants, stock);
    } catch (const DbError& e) {
        dbFailed(e, QStringLiteral("读取商品资料失败。"));
    }
}

// Moves the current row and opens that product. Having no current row counts as row 0, so a delta
// of 1 then opens row 1. With three rows and row 2 current, a delta of 1 gives 3, and false is
// returned with nothing moved. True means the row moved, not that the product could be opened.
bool TJiaGeForm::moveBy(int delta) {
    const int shown = DBGrideh1->currentRow();
    const int next = (shown < 0 ? 0 : shown) + delta;
    if (next < 0 || next >= DBGrideh1->rowCount()) return false;
    DBGrideh1->setCurrentRow(next);
    FlatButton2Click();
    return true;
}

// Takes the loaded rows in table order, regardless of selection. This defines "the list" for the
// list-wide commands: narrowing the query narrows what they change. Without an ID column the
// result is empty.
QList<qint64> TJiaGeForm::listedIds() const {
    QList<qint64> ids;
    const int c = ADOQuery1->fieldIndex(QStringLiteral("ID"));
    if (c < 0) return ids;
    for (int r = 0; r < ADOQuery1->count(); ++r) ids << ADOQuery1->value(r, c).toLongLong();
    return ids;
}

// The product codes of the same rows, again empty if the column is missing.
QStringList TJiaGeForm::listedCodes() const {
    QStringList codes;
    const int c = ADOQuery1->fieldIndex(QStringLiteral("商品编号"));
    if (c < 0) return codes;
    for (int r = 0; r < ADOQuery1->count(); ++r) codes << ADOQuery1->value(r, c).toString();
    return codes;
}

// All other filters are cleared so that the code alone decides the result. The barcode field
// matters most, since a text left there would replace the code in RzBitBtn1Click.
void TJiaGeForm::openLineProduct(const QString& code) {
    FlatComboBox1->clear();
    for (QComboBox* b : {NameBox, SpecBox, RemarkBox, BrandBox}) b->setEditText(QString());
    MnemonicEdit->clear();
    BarcodeEdit->clear();
    CodeEdit->setText(code);
    RzBitBtn1Click();
    FlatButton2Click();
}

// Looks the code up with its own statement, so the filter fields are neither used nor changed,
// unlike in openLineProduct.
void TJiaGeForm::openExactProduct(const QString& code) {
    openList(Catalogue::exactCodeSql(), {{QStringLiteral("c"), code}});
    FlatButton2Click();
}

void TJiaGeForm::AddClick() {
    if (!state().hasRight(9)) return Msg::warn(kNoRight);
    WindowRegistry::open(QStringLiteral("TAdd_product_Form"));
}

void TJiaGeForm::DeleteClick() {
    if (!state().hasRight(11)) return Msg::warn(kNoRight);
    if (currentSourceRow() < 0) return;
    const QString code = currentValue(QStringLiteral("商品编号")).toString();
    if (!Msg::yes(QStringLiteral("真的要删除这种商品吗,商品编号：") + code)) return;
    // deleteProducts reports here the products it did not delete. Only one ID is sent, so a
    // non-empty list means this product was kept.
    QStringList refused;
    try {
        Catalogue::deleteProducts(Db::main(), actor(), {currentValue(QStringLiteral("ID")).toLongLong()}, &refused);
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    if (!refused.isEmpty())
        Msg::warn(QStringLiteral("该商品已有进货、销售等单据记录，不能删除。商品编号：") + code);
    else
        Msg::info(QStringLiteral("已删除，请刷新。"));
    // The list is reloaded whether the product was deleted or refused; after a database error the
    // method has already returned.
    RefreshClick();
}

// Works on all loaded rows, not on the selection, and unlike DeleteClick leaves the reload to the
// user.
void TJiaGeForm::DeleteListClick() {
    if (!state().hasRight(11)) return Msg::warn(kNoRight);
    if (!Msg::yes(QStringLiteral("真的要删除列表的全部商品资料吗？"))) return;
    QStringList refused;
    // Override cursors stack, so this call needs exactly one restore on each way out. Both
    // restores come before any message, so the dialogs do not appear under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Catalogue::deleteProducts(Db::main(), actor(), listedIds(), &refused);
        AddLog(QStringLiteral("删除列表商品档案"));
    } catch (const DbError& e) {
        QApplication::restoreOverrideCursor();
        return dbFailed(e);
    }
    QApplication::restoreOverrideCursor();
    if (!refused.isEmpty()) {
        // Names each refused product code once in the message, even if it was reported several
        // times.
        refused.removeDuplicates();
        Msg::warn(QStringLiteral("以下商品已有进货、销售等单据记录，没有删除：") + refused.join(QStringLiteral("，")));
    }
    Msg::info(QStringLiteral("已删除，请刷新。"));
}

void TJiaGeForm::RegeneratePricesClick() {
    if (!state().hasRight(11)) return Msg::warn(kNoRight);
    if (!Msg::yes(QStringLiteral("确定要重新生成列表商品销售单价吗？"))) return;
    try {
        Catalogue::regenerateRetail(Db::main(), actor(), listedIds());
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    Msg::info(QStringLiteral("商品单价重新生成 ，请刷新。"));
}

void TJiaGeForm::MnemonicsClick() {
    if (ADOQuery1->isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表中商品的助记码重新生成吗？操作过程中，请不要点击滚动列表。"))) return;
    try {
        Catalogue::regenerateMnemonics(Db::main(), actor(), listedIds());
    } catch (const DbError& e) {
        return dbFailed(e);
    }
    // Reloads before the message, so the new mnemonics are already in the list while the user
    // reads it.
    RefreshClick();
    Msg::info(kDone);
}

// The statement comes in two halves with a gap for a date condition. The date dialog gets both
// halves and the parameters; if it cannot be opened, the result is shown directly.
void TJiaGeForm::HistoryClick() {
    if (!state().hasRight(11)) return Msg::warn(QStringLiteral("您没有11权限!"));
    if (currentSourceRow() < 0) return;
    AddLog(QStringLiteral("查看进价历史查询"));
    const QString code = currentValue(QStringLiteral("商品编号")).toString();
    const QString head = Catalogue::costHistoryHead();
    const QString tail = Catalogue::costHistoryTail();
    const Params params{{QStringLiteral("code"), code}};
    // The date-range dialog asks for the period; without it the whole history shows.
    if (WindowRegistry::open(QStringLiteral("TPubDateSearch"),
                             {{QStringLiteral("TitleText"), QStringLiteral("进价历史查询")},
                              {QStringLiteral("SelectHead"), head},
                              {QStringLiteral("DateField"), QStringLiteral(" 短日期")},
                              {QStringLiteral("SelectTail"), tail},
                              {QStringLiteral("HeadParams"), params}}))
        return;
    // 1=1 fills the place of the date condition, so the joined statement stays valid and covers
    // all dates.
    ShowSQLTable().ShowQuery(QStringLiteral("进价历史查询"), head + QStringLiteral("1=1") + tail, params);
}

void TJiaGeForm::ChartClick(bool salePrice) {
    if (ADOQuery1->isEmpty() || currentSourceRow() < 0) return;
    const QString code = currentValue(QStringLiteral("商品编号")).toString();
    // The flag chooses the statement here and the value field below. Both must agree, since the
    // chart reads its values from the column of that name.
    const QString sql = Catalogue::priceSumsSql(salePrice);
    if (!WindowRegistry::open(QStringLiteral("TChart_Form"),
                              {{QStringLiteral("ChartStatement"), sql},
                               {QStringLiteral("ChartParams"), QVariantMap{{QStringLiteral("code"), code}}},
                               {QStringLiteral("ChartLabelField"), QStringLiteral("短日期")},
                               {QStringLiteral("ChartValueField"), salePrice ? QStringLiteral("售价") : QStringLiteral("进价")}}))
        Msg::info(QStringLiteral("图形分析窗口暂不可用。"));
}

// Goes through openList, so a later refresh reloads the newest products and not the full list.
void TJiaGeForm::NewestClick() {
    openList(Catalogue::newestProductsSql());
    DBGrideh1->setFocus();
}

void TJiaGeForm::RefreshClick() {
    // The row number is kept, not the product. If row 5 was deleted, the former row 6 becomes
    // current. If the last of ten rows was deleted, 9 is no longer below the count of 9 and no row
    // is set.
    const int row = DBGrideh1->currentRow();
    openList(ListSql.isEmpty() ? Catalogue::allProductsSql() : ListSql, ListParams);
    if (row >= 0 && row < DBGrideh1->rowCount()) DBGrideh1->setCurrentRow(row);
    DBGrideh1->setFocus();
}

void TJiaGeForm::PreviewClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("商 品 列 表");
    DBGrideh1->printPreview(o);
}

void TJiaGeForm::PrintClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("商 品 列 表");
    DBGrideh1->print(o, false);
}

void TJiaGeForm::ExportClick() { ExportGrid(*DBGrideh1, QStringLiteral("商品档案")); }

// The returned function holds this window's pointer, so it must not be called after the window is
// gone. Processing events lets the label repaint during a long run, while holding back user input
// keeps a click or key from starting a second action in the middle.
std::function<void(int, int)> TJiaGeForm::progress() {
    return [this](int row, int rows) {
        StatusProgress->setText(QStringLiteral("操作进度：%1/%2").arg(row).arg(rows));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Permission 11 covers all commands in the box. The list is reloaded only when runBatch returns
// true; otherwise it stays as it is.
void TJiaGeForm::FlatButton1Click() {
    if (!state().hasRight(11)) return Msg::warn(kNoRight);
    if (runBatch(BatchBox->currentText())) RefreshClick();
}
