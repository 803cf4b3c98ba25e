/*
 * The partner list window: one read-only table shown through four tabbed grids, with search boxes
 * beside it and rows of command buttons around it. Turning a tab writes the matching partner type
 * into its search box and starts the search, so tab, boxes and list move together. The table's
 * fields are taken from the database and can be built only once it is open, so both the
 * constructor and FormShow try it. listOpen_ decides whether the grids are enabled on show and
 * whether rows are reported; closing resets it and empties the table.
 */
#include "backoffice/partners/kehuform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <algorithm>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/kehu_add.h"
#include "backoffice/partners/kehu_edit.h"
#include "backoffice/partners/kehuextend.h"
#include "backoffice/partners/partnerservice.h"
#include "backoffice/partners/partnerui.h"
#include "backoffice/partners/smsform.h"
#include "backoffice/core/syssettings.h"
#include "common/backup.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TKeHuForm> g_form;
// The type text that the supplier tab puts into the search box.
const QString kSupplier = QStringLiteral("供应商");

// NoInsert keeps typed search text from being added to the choices. The constructor calls
// lineEdit() on its boxes without a test, and that is null for a box that is not editable, so
// those boxes rely on the default argument.
QComboBox* searchBox(QWidget* parent, bool editable = true) {
    auto* b = new QComboBox(parent);
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMinimumWidth(110);
    return b;
}
}  // namespace

TKeHuForm& KeHuForm() { return onceWindow(g_form); }
// Looks at the pointer alone, so asking does not create the window.
bool hasKeHuForm() { return !g_form.isNull(); }
// Deleting null does nothing, so this may be called when no window exists. Afterwards g_form is
// null by itself.
void destroyKeHuForm() { delete g_form.data(); }

TKeHuForm::TKeHuForm() {
    setWindowTitle(QStringLiteral("往来单位"));
    WindowFit::fit(this, 1000, 640);

    // Top bar.
    auto* heading = new QLabel(QStringLiteral("往来单位"), this);
    QFont hf = heading->font();
    hf.setPointSize(14);
    hf.setBold(true);
    heading->setFont(hf);
    FlatButton10 = new QPushButton(QStringLiteral("查看单位资料"), this);
    FlatButton11 = new QPushButton(QStringLiteral("所选客户批量结帐"), this);
    FlatButton13 = new QPushButton(QStringLiteral("往来销售日报"), this);
    FlatButton14 = new QPushButton(QStringLiteral("扩展功能↓"), this);
    PopupMenu1 = new QMenu(this);
    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    for (QPushButton* b : {FlatButton10, FlatButton11, FlatButton13, FlatButton14}) top->addWidget(b);

    // Search panel.
    SearchPanel = new QWidget(this);
    auto* sp = new QGridLayout(SearchPanel);
    sp->addWidget(new QLabel(QStringLiteral("查 询 条 件"), SearchPanel), 0, 0, 1, 2);
    RzComboBox2 = searchBox(SearchPanel);
    RzComboBox7 = searchBox(SearchPanel);
    RzComboBox6 = searchBox(SearchPanel);
    RzComboBox3 = searchBox(SearchPanel);
    RzComboBox1 = searchBox(SearchPanel);
    RzComboBox8 = searchBox(SearchPanel);
    RzComboBox9 = searchBox(SearchPanel);
    RzComboBox10 = searchBox(SearchPanel);
    RzComboBox4 = searchBox(SearchPanel);
    RzComboBox5 = searchBox(SearchPanel);
    RzComboBox5->addItems({"0.8", "0.85", "0.9", "0.95", "1"});
    // Adding items to an empty combo box selects the first one. Without these two lines the window
    // would open with 0.8 already entered as a search condition.
    RzComboBox5->setCurrentIndex(-1);
    RzComboBox5->setEditText({});
    // This list sets the order on screen and ties each label to its box. The numbers in the member
    // names follow a different order, so they cannot be used to tell what a box holds.
    const QList<std::pair<const char*, QComboBox*>> boxes = {
        {"单位编号：", RzComboBox2}, {"单位名称：", RzComboBox7}, {"客户类型：", RzComboBox6},
        {"客户区域：", RzComboBox3}, {"助 记 码：", RzComboBox1}, {"价格类型：", RzComboBox8},
        {"联 系 人：", RzComboBox9}, {"联系方式：", RzComboBox10}, {"业 务 员：", RzComboBox4},
        {"默认折扣：", RzComboBox5}};
    int row = 1;
    for (const auto& [label, box] : boxes) {
        sp->addWidget(new QLabel(QString::fromUtf8(label), SearchPanel), row, 0);
        sp->addWidget(box, row, 1);
        ++row;
        box->lineEdit()->installEventFilter(this);
    }
    YouxiaoCheck = new QCheckBox(QStringLiteral("显示往来余额(速度慢)"), SearchPanel);
    RzBitBtn1 = new QPushButton(QStringLiteral("开始查询"), SearchPanel);
    sp->addWidget(YouxiaoCheck, row++, 0, 1, 2);
    sp->addWidget(RzBitBtn1, row++, 0, 1, 2);
    // The heading is in row 0 and the ten boxes fill rows 1 to 10, so the check box lands in 11
    // and the button in 12. The empty row 13 takes the spare height and keeps the panel packed at
    // the top.
    sp->setRowStretch(row, 1);

    // Toolbar.
    auto tool = [this](const char* text) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        return b;
    };
    ToolButtonFirst = tool("首条");
    ToolButtonLast = tool("末条");
    ToolButtonRefresh = tool("刷新");
    ToolButtonAdd = tool("新增");
    ToolButtonDelete = tool("删除");
    ToolButtonPrint = tool("打印");
    ToolButtonPreview = tool("预览");
    ToolButtonExport = tool("导出");
    ToolButtonSearch = tool("查 询");
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {ToolButtonFirst, ToolButtonLast, ToolButtonRefresh, ToolButtonAdd, ToolButtonDelete,
                           ToolButtonPrint, ToolButtonPreview, ToolButtonExport, ToolButtonSearch})
        toolbar->addWidget(b);
    toolbar->addStretch();

    // One list, four grids.
    ADOQuery1 = new MemTable(this);
    // The grids only display the list; changes go through other windows and commands, not through
    // cell edits.
    ADOQuery1->setReadOnly(true);
    RzPageControl1 = new QTabWidget(this);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh2 = new DataGrid(this);
    GridFit::follow(*DBGridEh2);  // cut texts take the spare width
    DBGridEh3 = new DataGrid(this);
    GridFit::follow(*DBGridEh3);  // cut texts take the spare width
    DBGridEh4 = new DataGrid(this);
    GridFit::follow(*DBGridEh4);  // cut texts take the spare width
    const QStringList tabs = {QStringLiteral("全部客户"), QStringLiteral("会员客户"), QStringLiteral("批发客户"),
                              QStringLiteral("全部供应商")};
    int t = 0;
    // The order here fixes the tab numbers that setupGrid and RzPageControl1Change depend on: 0
    // all customers, 1 members, 2 wholesale, 3 suppliers. All four grids share ADOQuery1, so they
    // differ in their columns but not in their rows.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) {
        g->setModel(ADOQuery1);
        g->setReadOnly(true);
        g->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->view()->installEventFilter(this);
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g->view(), &QTableView::doubleClicked, this, [this] { FlatButton10Click(); });
        connect(g, &DataGrid::rowsChanged, this, &TKeHuForm::updateCount);
        RzPageControl1->addTab(g, tabs[t++]);
    }
    // On the first and last tab a right click does the same as the extension button; the two
    // middle grids have no such connection.
    for (DataGrid* g : {DBGridEh1, DBGridEh4})
        connect(g->view(), &QWidget::customContextMenuRequested, this, [this] { FlatButton14Click(); });
    // The first show starts on the supplier tab, so it turns to 全部客户 and lists the customers.
    RzPageControl1->setCurrentIndex(3);
    // Connected only after the tabs are added and the index is preset, because both emit
    // currentChanged. Connected earlier, the handler would check rights and start a search in the
    // middle of construction.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &TKeHuForm::RzPageControl1Change);

    // Button rows.
    RzPanel3 = new QWidget(this);
    auto* r3 = new QHBoxLayout(RzPanel3);
    FlatButton6 = new QPushButton(QStringLiteral("全部客户往来余额"), RzPanel3);
    FlatButton3 = new QPushButton(QStringLiteral("客户往来分析"), RzPanel3);
    FlatButton4 = new QPushButton(QStringLiteral("所选客户积分明细"), RzPanel3);
    FlatButton5 = new QPushButton(QStringLiteral("全部客户积分汇总"), RzPanel3);
    FlatButton7 = new QPushButton(QStringLiteral("欠款客户汇总表"), RzPanel3);
    FlatButton8 = new QPushButton(QStringLiteral("客户欠款单数排名"), RzPanel3);
    for (QPushButton* b : {FlatButton6, FlatButton3, FlatButton4, FlatButton5, FlatButton7, FlatButton8}) r3->addWidget(b);
    r3->addStretch();
    RzPanel4 = new QWidget(this);
    auto* r4 = new QHBoxLayout(RzPanel4);
    FlatButton2 = new QPushButton(QStringLiteral("全部供应商往来余额"), RzPanel4);
    FlatButton9 = new QPushButton(QStringLiteral("所选供应商批量结帐"), RzPanel4);
    FlatButton12 = new QPushButton(QStringLiteral("供应商往来分析"), RzPanel4);
    for (QPushButton* b : {FlatButton2, FlatButton9, FlatButton12}) r4->addWidget(b);
    r4->addStretch();
    // The two button rows share one place and take turns with the tab, so the supplier row starts
    // hidden.
    RzPanel4->hide();

    auto* status = new QStatusBar(this);
    StatusPanel1 = new QLabel(QStringLiteral("记录总数：0"), status);
    StatusPanel2 = new QLabel(QStringLiteral("双击可以查看客户资料，[复制群发邮件地址]可以把列表的客户邮箱地址全部连接复制到剪贴版，可以粘贴使用。"),
                              status);
    status->addWidget(StatusPanel1);
    status->addWidget(StatusPanel2, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(SearchPanel);
    auto* right = new QVBoxLayout;
    right->addLayout(toolbar);
    right->addWidget(RzPageControl1, 1);
    right->addWidget(RzPanel3);
    right->addWidget(RzPanel4);
    middle->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(middle, 1);
    v->addWidget(status);

    // Does nothing while the database is closed; FormShow calls it again.
    ensureFields();
    setGridsEnabled(false);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TKeHuForm::RzBitBtn1Click);
    // activated is emitted for a choice made by the user, not for changes made by code, so
    // emptying or refilling these boxes does not start a search. The other boxes hold free text
    // and have no such shortcut here.
    for (QComboBox* b : {RzComboBox6, RzComboBox3, RzComboBox8, RzComboBox4, RzComboBox5})
        connect(b, &QComboBox::activated, this, [this] { RzBitBtn1Click(); });
    connect(FlatButton10, &QPushButton::clicked, this, &TKeHuForm::FlatButton10Click);
    connect(FlatButton11, &QPushButton::clicked, this, &TKeHuForm::FlatButton11Click);
    connect(FlatButton13, &QPushButton::clicked, this, &TKeHuForm::FlatButton13Click);
    connect(FlatButton14, &QPushButton::clicked, this, &TKeHuForm::FlatButton14Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TKeHuForm::FlatButton6Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TKeHuForm::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TKeHuForm::FlatButton4Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TKeHuForm::FlatButton5Click);
    connect(FlatButton7, &QPushButton::clicked, this, &TKeHuForm::FlatButton7Click);
    connect(FlatButton8, &QPushButton::clicked, this, &TKeHuForm::FlatButton8Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TKeHuForm::FlatButton2Click);
    connect(FlatButton9, &QPushButton::clicked, this, &TKeHuForm::FlatButton9Click);
    connect(FlatButton12, &QPushButton::clicked, this, &TKeHuForm::FlatButton12Click);
    connect(ToolButtonFirst, &QToolButton::clicked, this, &TKeHuForm::ToolButtonFirstClick);
    connect(ToolButtonLast, &QToolButton::clicked, this, &TKeHuForm::ToolButtonLastClick);
    connect(ToolButtonRefresh, &QToolButton::clicked, this, &TKeHuForm::ToolButtonRefreshClick);
    connect(ToolButtonAdd, &QToolButton::clicked, this, &TKeHuForm::ToolButtonAddClick);
    connect(ToolButtonDelete, &QToolButton::clicked, this, &TKeHuForm::ToolButtonDeleteClick);
    connect(ToolButtonPrint, &QToolButton::clicked, this, &TKeHuForm::ToolButtonPrintClick);
    connect(ToolButtonPreview, &QToolButton::clicked, this, &TKeHuForm::ToolButtonPreviewClick);
    connect(ToolButtonExport, &QToolButton::clicked, this, &TKeHuForm::ToolButtonExportClick);
    connect(ToolButtonSearch, &QToolButton::clicked, this, &TKeHuForm::ToolButtonSearchClick);
    buildExtensionMenu();
}

void TKeHuForm::ensureFields() {
    // The grids' columns: every column of 客户表 and the balance (once the database is open).
    if (ADOQuery1->fieldCount() > 1 || !Db::main().isOpen()) return;
    QStringList fields = Db::main().columns(QStringLiteral("客户表"));
    fields << QStringLiteral("往来余额");
    const QStringList numbers = {"会员折扣", "期初余额", "期初积分", "往来余额"};
    ADOQuery1->reset();
    // Only ID and the four names in numbers get a numeric type. Every other column is held as
    // text, dates included, and a column added to 客户表 later would be text too unless it is named
    // above.
    for (const QString& f : fields)
        ADOQuery1->addField(f, f == QLatin1String("ID")   ? QMetaType::LongLong
                               : numbers.contains(f) ? QMetaType::Double
                                                     : QMetaType::QString);
    // Must follow the loop, since setupGrid finds the columns by field name.
    setupGrid(DBGridEh1, 0);
    setupGrid(DBGridEh2, 1);
    setupGrid(DBGridEh3, 2);
    setupGrid(DBGridEh4, 3);
}

// Gives one grid its columns for its tab. The list shown does two jobs: it decides which columns
// are visible and, by its order, where they stand. Captions, footers and number formats are also
// set on columns that stay hidden, such as 期初积分.
void TKeHuForm::setupGrid(DataGrid* grid, int tab) {
    QStringList shown;
    if (tab == 0)
        shown = {"客户编号", "客户名称", "客户类型", "价格类型", "联系人", "联系方式", "客户备注", "会员折扣", "往来余额"};
    else if (tab == 3)
        shown = {"客户编号", "客户类型", "价格类型", "客户名称", "联系人", "联系方式", "客户备注", "客户邮箱", "往来余额"};
    else
        shown = {"客户编号", "客户类型", "价格类型", "客户名称", "联系人", "联系方式", "客户备注", "会员折扣", "往来余额"};
    const QMap<QString, QString> titles = {{"客户备注", "备注"},   {"会员折扣", "默认折扣"}, {"客户邮箱", "电子邮箱"},
                                           {"客户生日", "生日"}};
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString f = grid->fieldName(c);
        grid->setColumnVisible(c, shown.contains(f));
        if (titles.contains(f)) grid->setCaption(c, titles.value(f));
        if (f == QStringLiteral("其它资料") && tab > 0) grid->setCaption(c, QStringLiteral("银行帐号"));
    }
    // Works from the left, so positions before i are already final and each named column is
    // fetched from further right. Columns not in shown end up behind them.
    for (int i = 0; i < shown.size(); ++i) grid->moveColumn(grid->columnIndex(shown[i]), i);
    // The first tab calls the partner 单位 in its captions, and it alone gets sums in the footer.
    if (tab == 0) {
        grid->setCaption(grid->columnIndex("客户编号"), QStringLiteral("单位编号"));
        grid->setCaption(grid->columnIndex("客户名称"), QStringLiteral("单位名称"));
        grid->setCaption(grid->columnIndex("客户类型"), QStringLiteral("单位类型"));
        for (const char* f : {"往来余额", "期初积分", "期初余额"}) grid->setFooter(grid->columnIndex(f), DataGrid::Footer::Sum);
    }
    grid->setFooter(grid->columnIndex("客户编号"), DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* f : {"往来余额", "期初积分", "期初余额", "会员折扣"})
        grid->setFormat(grid->columnIndex(f), DataGrid::Format::Number, 2);
    // Neither name is in the lists above. Hiding them last keeps them out of the setup even if one
    // of those lists should come to name them.
    grid->setColumnVisible(grid->columnIndex("ID"), false);
    grid->setColumnVisible(grid->columnIndex("客户密码"), false);
}

void TKeHuForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A restore by the window system is spontaneous and is skipped; otherwise it would reload the
    // layouts and log another viewing.
    if (!e->spontaneous()) FormShow();
}

void TKeHuForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

// Prepares the window each time it is shown. The order matters: fields before layouts, because a
// layout needs its columns, and the tab change before the boxes are refilled, because it writes
// the type text that refill then preserves.
void TKeHuForm::FormShow() {
    const MainState& s = Form1().state();
    ensureFields();
    int i = 1;
    // The keys Kehu1 to Kehu4 must match those in FormClose, or a grid would take over another
    // one's layout.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) g->restoreLayout(QStringLiteral("Kehu%1").arg(i++));
    // A tab widget signals only a real change. The first show goes from 3 to 0 and so runs the tab
    // handler; if the window was closed on tab 0, no signal comes and no search is started from
    // here.
    if (RzPageControl1->currentIndex() != 0)
        RzPageControl1->setCurrentIndex(0);  // a tab change: boxes emptied, customers listed
    // Read after the tab change, since the search it sets off runs in between.
    setGridsEnabled(listOpen_);
    if (!s.hasRight(2)) RzPanel4->hide();
    // Clearing a box wipes its text, and adding items then selects the first one, so the text is
    // saved and put back. A type box showing 会员 still shows it after being refilled, and an empty
    // box stays empty instead of taking the first choice.
    auto refill = [](QComboBox* box, const QStringList& items) {
        const QString text = box->currentText();
        box->clear();
        box->addItems(items);
        box->setEditText(text);
    };
    refill(RzComboBox8, {s.RetailPriceCaption, s.WholesalePriceCaption, s.MemberPriceCaption});
    refill(RzComboBox6, PartnerUi::pickList(QStringLiteral("客户类型")));
    refill(RzComboBox3, PartnerUi::pickList(QStringLiteral("客户区域")));
    refill(RzComboBox4, s.salesmen.items);
    Form1().AddLog(QStringLiteral("查看客户资料明细"));
}

// Drops the list together with the two members that describe it, so a closed window holds no rows
// and rowCount gives 0. The layouts are saved last and restored by the next FormShow.
void TKeHuForm::FormClose() {
    ADOQuery1->clear();
    listOpen_ = false;
    lastSql_.clear();
    setGridsEnabled(false);
    updateCount();
    int i = 1;
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) g->saveLayout(QStringLiteral("Kehu%1").arg(i++));
}

void TKeHuForm::setGridsEnabled(bool on) {
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) g->setEnabled(on);
}

// Leaves four boxes alone: the type, which the tab handler sets itself, and the region, salesman
// and discount, whose text therefore carries over from tab to tab. Both calls are needed, because
// typed text may be present with no item selected.
void TKeHuForm::emptyBoxes() {
    for (QComboBox* b : {RzComboBox2, RzComboBox7, RzComboBox1, RzComboBox8, RzComboBox9, RzComboBox10}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
}

void TKeHuForm::updateCount() { StatusPanel1->setText(QStringLiteral("记录总数：%1").arg(ADOQuery1->count())); }

// Goes by listOpen_, so callers get 0 while no list is open, whereas the status label shows the
// table's own count.
int TKeHuForm::rowCount() const { return listOpen_ ? ADOQuery1->count() : 0; }

// The cast holds because only DataGrids are added as tabs; a tab page of another type would break
// it.
DataGrid* TKeHuForm::currentGrid() const { return static_cast<DataGrid*>(RzPageControl1->currentWidget()); }

void TKeHuForm::RzPageControl1Change(int tab) {
    const MainState& s = Form1().state();
    if (tab == 3) {
        // Without right 2 the handler leaves before anything is changed: the button rows, the
        // boxes and the list stay as they were on the previous tab.
        if (!s.hasRight(2)) {
            Msg::info(QStringLiteral("您没有2权限!"));
            return;
        }
        RzPanel4->show();
        RzPanel3->hide();
    } else {
        RzPanel3->show();
        RzPanel4->hide();
    }
    emptyBoxes();
    // The position is the tab number, so tab 1 puts 会员 into the type box and tab 0 leaves it
    // empty. value() also gives an empty text for a number outside the list, where indexing would
    // not be allowed.
    const QStringList kinds = {QString(), QStringLiteral("会员"), QStringLiteral("批发"), kSupplier};
    RzComboBox6->setCurrentIndex(-1);
    RzComboBox6->setEditText(kinds.value(tab));
    // Comes last, because the boxes must hold the new tab's conditions before the search starts.
    RzBitBtn1Click();
}
