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
const QString kSupplier = QStringLiteral("供应商");

QComboBox* searchBox(QWidget* parent, bool editable = true) {
    auto* b = new QComboBox(parent);
    b->setEditable(editable);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMinimumWidth(110);
    return b;
}
}  // namespace

TKeHuForm& KeHuForm() { return onceWindow(g_form); }
bool hasKeHuForm() { return !g_form.isNull(); }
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
    RzComboBox5->setCurrentIndex(-1);
    RzComboBox5->setEditText({});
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
    for (DataGrid* g : {DBGridEh1, DBGridEh4})
        connect(g->view(), &QWidget::customContextMenuRequested, this, [this] { FlatButton14Click(); });
    // The first show starts on the supplier tab, so it turns to 全部客户 and lists the customers.
    RzPageControl1->setCurrentIndex(3);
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

    ensureFields();
    setGridsEnabled(false);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TKeHuForm::RzBitBtn1Click);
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
    for (const QString& f : fields)
        ADOQuery1->addField(f, f == QLatin1String("ID")   ? QMetaType::LongLong
                               : numbers.contains(f) ? QMetaType::Double
                                                     : QMetaType::QString);
    setupGrid(DBGridEh1, 0);
    setupGrid(DBGridEh2, 1);
    setupGrid(DBGridEh3, 2);
    setupGrid(DBGridEh4, 3);
}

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
    for (int i = 0; i < shown.size(); ++i) grid->moveColumn(grid->columnIndex(shown[i]), i);
    if (tab == 0) {
        grid->setCaption(grid->columnIndex("客户编号"), QStringLiteral("单位编号"));
        grid->setCaption(grid->columnIndex("客户名称"), QStringLiteral("单位名称"));
        grid->setCaption(grid->columnIndex("客户类型"), QStringLiteral("单位类型"));
        for (const char* f : {"往来余额", "期初积分", "期初余额"}) grid->setFooter(grid->columnIndex(f), DataGrid::Footer::Sum);
    }
    grid->setFooter(grid->columnIndex("客户编号"), DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* f : {"往来余额", "期初积分", "期初余额", "会员折扣"})
        grid->setFormat(grid->columnIndex(f), DataGrid::Format::Number, 2);
    grid->setColumnVisible(grid->columnIndex("ID"), false);
    grid->setColumnVisible(grid->columnIndex("客户密码"), false);
}

void TKeHuForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TKeHuForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TKeHuForm::FormShow() {
    const MainState& s = Form1().state();
    ensureFields();
    int i = 1;
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) g->restoreLayout(QStringLiteral("Kehu%1").arg(i++));
    if (RzPageControl1->currentIndex() != 0)
        RzPageControl1->setCurrentIndex(0);  // a tab change: boxes emptied, customers listed
    setGridsEnabled(listOpen_);
    if (!s.hasRight(2)) RzPanel4->hide();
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

void TKeHuForm::emptyBoxes() {
    for (QComboBox* b : {RzComboBox2, RzComboBox7, RzComboBox1, RzComboBox8, RzComboBox9, RzComboBox10}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
}

void TKeHuForm::updateCount() { StatusPanel1->setText(QStringLiteral("记录总数：%1").arg(ADOQuery1->count())); }

int TKeHuForm::rowCount() const { return listOpen_ ? ADOQuery1->count() : 0; }

DataGrid* TKeHuForm::currentGrid() const { return static_cast<DataGrid*>(RzPageControl1->currentWidget()); }

void TKeHuForm::RzPageControl1Change(int tab) {
    const MainState& s = Form1().state();
    if (tab == 3) {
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
    const QStringList kinds = {QString(), QStringLiteral("会员"), QStringLiteral("批发"), kSupplier};
    RzComboBox6->setCurrentIndex(-1);
    RzComboBox6->setEditText(kinds.value(tab));
    RzBitBtn1Click();
}

namespace {
// The view forgets hidden columns, widths and order when its list is loaded again; the grid keeps
// the rest by field name.
struct ColumnState {
    bool visible;
    int width;
    int visual;
};
QHash<QString, ColumnState> columnStates(const DataGrid* g) {
    QHash<QString, ColumnState> states;
    for (int c = 0; c < g->columnCount(); ++c)
        states.insert(g->fieldName(c), {g->isColumnVisible(c), g->columnWidth(c), g->visualIndex(c)});
    return states;
}
void restoreColumnStates(DataGrid* g, const QHash<QString, ColumnState>& states) {
    QList<std::pair<int, int>> order;  // visual position, column
    for (int c = 0; c < g->columnCount(); ++c) {
        const auto it = states.constFind(g->fieldName(c));
        if (it == states.constEnd()) continue;
        g->setColumnVisible(c, it->visible);
        if (it->width > 0) g->setColumnWidth(c, it->width);
        order.append({it->visual, c});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [visual, column] : order) g->moveColumn(column, visual);
}
}  // namespace

bool TKeHuForm::loadList(const QString& sql, const Params& params, bool withBalance) {
    ensureFields();
    const QList<DataGrid*> grids = {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4};
    QList<QHash<QString, ColumnState>> states;
    for (DataGrid* g : grids) states << columnStates(g);
    try {
        QSqlQuery q = Db::main().exec(sql, params);
        ADOQuery1->loadQuery(q);
        if (withBalance && ADOQuery1->count() > 0) {
            MemTable& t = *ADOQuery1;
            const int codeField = t.fieldIndex(QStringLiteral("客户编号"));
            const int balanceField = t.fieldIndex(QStringLiteral("往来余额"));
            QStringList codes;
            for (int r = 0; r < t.count(); ++r) codes << t.value(r, codeField).toString();
            const QHash<QString, double> totals = PartnerBalance::customerTotals(Db::main(), codes);
            // One change for the whole column: the grids add their footers once, not per row.
            {
                const QSignalBlocker quiet(t);
                for (int r = 0; r < t.count(); ++r) t.setValue(r, balanceField, totals.value(codes[r]));
            }
            emit t.dataChanged(t.index(0, balanceField), t.index(t.count() - 1, balanceField));
        }
    } catch (const DbError& e) {
        ADOQuery1->clear();
        listOpen_ = false;
        setGridsEnabled(false);
        updateCount();
        Msg::error(PartnerUi::dbErrorText(e));
        return false;
    }
    for (int i = 0; i < grids.size(); ++i) restoreColumnStates(grids[i], states[i]);
    listOpen_ = true;
    setGridsEnabled(true);
    for (DataGrid* g : grids) g->refreshFooter();
    updateCount();
    return true;
}

void TKeHuForm::RzBitBtn1Click() {
    const MainState& s = Form1().state();
    const QString kind = RzComboBox6->currentText().trimmed();
    if (!s.hasRight(2) && kind == kSupplier) {
        Msg::info(QStringLiteral("没有2号权限,不能查询供应商类型。"));
        return;
    }
    if (kind == kSupplier) {
        RzPanel4->show();
        RzPanel3->hide();
    }
    QStringList where;
    Params p;
    const QList<std::pair<QComboBox*, const char*>> like = {
        {RzComboBox2, "客户编号"}, {RzComboBox7, "客户名称"}, {RzComboBox6, "客户类型"}, {RzComboBox3, "客户区域"},
        {RzComboBox1, "助记码"},   {RzComboBox8, "价格类型"}, {RzComboBox9, "联系人"},   {RzComboBox10, "联系方式"},
        {RzComboBox4, "业务员"}};
    int i = 0;
    for (const auto& [box, column] : like) {
        const QString text = box->currentText().trimmed();
        if (text.isEmpty()) continue;
        // "Contains": a typed % or _ is looked for as itself.
        where << QStringLiteral("%1 LIKE :p%2 ESCAPE '\\'").arg(QString::fromUtf8(column)).arg(i);
        p.insert(QStringLiteral("p%1").arg(i++), likeContains(text));
    }
    if (kind.isEmpty()) where << QStringLiteral("COALESCE(客户类型, '') <> '供应商'");
    const QString discount = RzComboBox5->currentText().trimmed();
    if (!discount.isEmpty()) {
        bool ok = false;
        const double d = discount.toDouble(&ok);
        if (!ok) {
            ADOQuery1->clear();
            listOpen_ = false;
            setGridsEnabled(false);
            updateCount();
            Msg::warn(QStringLiteral("默认折扣必须是数字。"));
            return;
        }
        where << QStringLiteral("ROUND(会员折扣, 4) = ROUND(:discount, 4)");
        p.insert(QStringLiteral("discount"), d);
    }
    lastSql_ = QStringLiteral("SELECT *, 0.0 AS 往来余额 FROM 客户表") +
               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    lastParams_ = p;
    lastWithBalance_ = kind != kSupplier && YouxiaoCheck->isChecked();
    loadList(lastSql_, lastParams_, lastWithBalance_);
}

Row TKeHuForm::currentRow() const {
    if (!listOpen_ || ADOQuery1->count() == 0) return {};
    DataGrid* g = currentGrid();
    int r = g->currentRow();
    if (r < 0) r = 0;
    return ADOQuery1->rowMap(g->sourceRow(r));
}

bool TKeHuForm::MoveRow(int step) {
    if (!listOpen_ || ADOQuery1->count() == 0) return false;
    DataGrid* g = currentGrid();
    const int r = qMax(0, g->currentRow());
    const int next = r + step;
    if (next < 0 || next >= g->rowCount()) return false;
    g->setCurrentRow(next);
    return true;
}

void TKeHuForm::FlatButton10Click() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    TKehu_EDIT& edit = Kehu_EDIT();
    edit.LoadPartner(r);
    if (edit.windowState() & Qt::WindowMinimized) edit.setWindowState(edit.windowState() & ~Qt::WindowMinimized);
    edit.show();
    edit.raise();
}

void TKeHuForm::FlatButton11Click() {
    if (!Form1().state().hasRight(28)) {
        Msg::info(QStringLiteral("您没有28权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    if (r.value(QStringLiteral("客户类型")).toString() == kSupplier) {
        FlatButton9Click();
        return;
    }
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    PartnerUi::openOrSayMissing(QStringLiteral("TKehuJZ_Form"),
                                {{QStringLiteral("windowTitle"), QStringLiteral("往来客户批量结帐")},
                                 {QStringLiteral("Panel1"), QLatin1Char(' ') + name},
                                 {QStringLiteral("Label15"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label12"), name}});
}

void TKeHuForm::FlatButton9Click() {
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    if (r.value(QStringLiteral("客户类型")).toString() != kSupplier) {
        Msg::info(QStringLiteral("所选往来单位的不是供应商！"));
        return;
    }
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    PartnerUi::openOrSayMissing(QStringLiteral("TGongyingJZ"),
                                {{QStringLiteral("windowTitle"), QStringLiteral("供应商余额明细账")},
                                 {QStringLiteral("Panel1"), QLatin1Char(' ') + name},
                                 {QStringLiteral("Label15"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label12"), name}});
}

void TKeHuForm::FlatButton13Click() {
    // Like every other way into the daily report, it needs permission 25.
    if (!Form1().state().hasRight(25)) {
        Msg::info(QStringLiteral("您没有25权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    PartnerUi::openOrSayMissing(QStringLiteral("TSalesDayReport"),
                                {{QStringLiteral("Label3"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("Label3.HelpKeyword"), r.value(QStringLiteral("客户名称"))}});
}

void TKeHuForm::FlatButton14Click() {
    if (PopupMenu1->isEmpty()) {
        Msg::info(PartnerUi::notAvailableText());
        return;
    }
    PopupMenu1->popup(FlatButton14->mapToGlobal(QPoint(0, FlatButton14->height())));
}

void TKeHuForm::FlatButton4Click() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    PartnerUi::openOrSayMissing(QStringLiteral("TKehuJF_Form"),
                                {{QStringLiteral("PartnerCode"), r.value(QStringLiteral("客户编号"))},
                                 {QStringLiteral("PartnerName"), r.value(QStringLiteral("客户名称"))}});
}

void TKeHuForm::FlatButton6Click() {
    PartnerUi::showResult(QStringLiteral("往来客户余额"), PartnerBalance::customerSql(false));
}

void TKeHuForm::FlatButton7Click() {
    PartnerUi::showResult(QStringLiteral("往来客户余额"),
                             QStringLiteral("SELECT 客户名称, 客户编号, 余额 AS 总余额 FROM (%1) b WHERE 余额 < 0")
                                 .arg(PartnerBalance::customerSql(false)));
}

void TKeHuForm::FlatButton5Click() {
    PartnerUi::showResult(QStringLiteral("往来客户积分"), PartnerPoints::summarySql());
}

void TKeHuForm::FlatButton8Click() {
    PartnerUi::showResult(QStringLiteral("客户欠款单数排名"),
                             QStringLiteral("SELECT 客户名称, 客户编号, COUNT(*) AS 单数 FROM 销售记录表 WHERE 已清款 = 0 "
                                            "GROUP BY 客户名称, 客户编号 ORDER BY 单数 DESC"));
}

void TKeHuForm::FlatButton2Click() {
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    PartnerUi::showResult(QStringLiteral("往来供应商余额"), PartnerBalance::supplierSql(false));
}

void TKeHuForm::FlatButton3Click() {
    PartnerUi::openOrSayMissing(
        QStringLiteral("TPubDateSearch"),
        {{QStringLiteral("TitleText"), QStringLiteral("客户往来分析")},
         {QStringLiteral("SelectHead"),
          QStringLiteral("SELECT 客户编号, 客户名 AS 客户名称, SUM(实价 * 数量) AS 本次总额, SUM(数量) AS 件数 "
                         "FROM 销售记录明细表 WHERE 有效 <> 0")},
         {QStringLiteral("DateField"), QStringLiteral("短日期")},
         {QStringLiteral("FilterField"), QStringLiteral("发货仓库")},
         {QStringLiteral("SelectTail"), QStringLiteral("GROUP BY 客户编号, 客户名")}});
}

void TKeHuForm::FlatButton12Click() {
    if (!Form1().state().hasRight(2)) {
        Msg::info(QStringLiteral("您没有2权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(
        QStringLiteral("TPubDateSearch"),
        {{QStringLiteral("TitleText"), QStringLiteral("供应商往来分析")},
         {QStringLiteral("SelectHead"),
          QStringLiteral("SELECT 商号 AS 单位编号, 商名 AS 单位名称, SUM(实价 * 数量) AS 本次总额, SUM(数量) AS 件数 "
                         "FROM 采购明细记录表 WHERE 有效 <> 0")},
         {QStringLiteral("DateField"), QStringLiteral("短日期")},
         {QStringLiteral("FilterField"), QStringLiteral("仓库")},
         {QStringLiteral("SelectTail"), QStringLiteral("GROUP BY 商号, 商名")}});
}

void TKeHuForm::ToolButtonFirstClick() {
    if (rowCount() > 0) currentGrid()->setCurrentRow(0);
}

void TKeHuForm::ToolButtonLastClick() {
    if (rowCount() > 0) currentGrid()->setCurrentRow(currentGrid()->rowCount() - 1);
}

void TKeHuForm::ToolButtonRefreshClick() {
    if (lastSql_.isEmpty()) return;
    loadList(lastSql_, lastParams_, lastWithBalance_);
}

void TKeHuForm::ToolButtonAddClick() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    TKehu_ADD& add = Kehu_ADD();
    add.ShowFor(QStringLiteral("客户"));
}

void TKeHuForm::ToolButtonDeleteClick() {
    if (!Form1().state().hasRight(30)) {
        Msg::info(QStringLiteral("您没有30权限!"));
        return;
    }
    const Row r = currentRow();
    if (r.isEmpty()) return;
    const QString code = r.value(QStringLiteral("客户编号")).toString();
    const QString name = r.value(QStringLiteral("客户名称")).toString();
    if (!Msg::yes(QStringLiteral("真的要删除这个客户吗?客户编号:") + code)) return;
    try {
        switch (Partners::remove(Db::main(), code, name, {Form1().state().CurrentUser})) {
        case Partners::Removal::InUse:
            Msg::warn(QStringLiteral("该客户还有单据或往来明细，不能删除。客户编号:") + code);
            return;
        case Partners::Removal::NotFound:
        case Partners::Removal::Removed:
            break;
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("删除完毕，请刷新。"));
    ToolButtonRefreshClick();
}

void TKeHuForm::ToolButtonPrintClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("客 户 详 细 资 料");
    if (!currentGrid()->print(o, true)) return;
}

void TKeHuForm::ToolButtonPreviewClick() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("客 户 详 细 资 料");
    currentGrid()->printPreview(o);
}

void TKeHuForm::ToolButtonExportClick() { ExportGrid(*DBGridEh1, QStringLiteral("单位编号：")); }

void TKeHuForm::ToolButtonSearchClick() { SearchPanel->setVisible(!SearchPanel->isVisible()); }

bool TKeHuForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) {
            if (watched != g->view()) continue;
            if (enter) {
                FlatButton2Click();
                return true;
            }
            if (k->key() == Qt::Key_Delete) {
                ToolButtonDeleteClick();
                return true;
            }
        }
        if (enter && qobject_cast<QLineEdit*>(watched)) {
            RzBitBtn1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The extension menu ----

namespace {
// The hourglass while a command runs.
struct Busy {
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

const QString kDone = QStringLiteral("操作完毕,请稍候3-5秒再刷新。");

QList<KehuExtend::Partner> partnersOf(const QList<Row>& rows) {
    QList<KehuExtend::Partner> out;
    for (const Row& r : rows)
        out.push_back({r.value(QStringLiteral("客户编号")).toString(), r.value(QStringLiteral("客户名称")).toString()});
    return out;
}
}  // namespace

void TKeHuForm::buildExtensionMenu() {
    const QList<std::pair<const char*, void (TKeHuForm::*)()>> items = {
        {"批量新增往来单位", &TKeHuForm::BatchAddClick},
        {"列表客户使用会员折扣", &TKeHuForm::ListDiscountClick},
        {"列表生成助记码", &TKeHuForm::ListMnemonicClick},
        {"列表改为零售价", &TKeHuForm::ListRetailPriceClick},
        {"列表改为会员价", &TKeHuForm::ListMemberPriceClick},
        {"列表改为批发价", &TKeHuForm::ListWholesalePriceClick},
        {"列表客户余额全部清零", &TKeHuForm::ListZeroBalanceClick},
        {"列表客户积分全部清零", &TKeHuForm::ListZeroPointsClick},
        {"全部客户期初余额清零", &TKeHuForm::ClearOpeningBalanceClick},
        {"全部客户期初积分清零", &TKeHuForm::ClearOpeningPointsClick},
        {"复制列表客户邮件地址", &TKeHuForm::CopyEmailsClick},
        {"复制列表客户手机号码", &TKeHuForm::CopyMobilesClick},
        {"列表客户群发短信", &TKeHuForm::ListSmsClick},
        {"同步客户名称和编号的销售记录", &TKeHuForm::RepairCustomerCodesClick},
        {"同步供应商名称和编号的进货记录", &TKeHuForm::RepairSupplierCodesClick},
        {"群发短信管理", &TKeHuForm::SmsManagerClick},
    };
    // Separators between the groups: settings, zeroing, copies and SMS, repairs, SMS window.
    const QSet<int> separatorAfter = {0, 5, 9, 12, 14};
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(items[i].first));
        connect(a, &QAction::triggered, this, items[i].second);
        if (separatorAfter.contains(i)) PopupMenu1->addSeparator();
    }
    PopupMenu1->addAction(QStringLiteral("取消"));  // only closes the menu
}

QList<Row> TKeHuForm::listedRows() const {
    QList<Row> out;
    if (!listOpen_) return out;
    const DataGrid* g = currentGrid();
    for (int r = 0; r < g->rowCount(); ++r) out << ADOQuery1->rowMap(g->sourceRow(r));
    return out;
}

QStringList TKeHuForm::listedValues(const QString& column) const {
    QStringList out;
    for (const Row& r : listedRows()) out << r.value(column).toString();
    return out;
}

bool TKeHuForm::backupFirst() {
    QString why;
    if (!Backup::Bakdata(Db::main(), SysSettings::folderPath(Form1().state().BackupFolder), false, Backup::kAutoName,
                         &why)) {
        // Without a copy to go back to nothing is changed.
        Msg::error(QStringLiteral("备份数据库失败，操作已取消，数据没有改变。\n") + why);
        return false;
    }
    Msg::info(QStringLiteral("已备份到自动备份,确定后开始操作。"));
    return true;
}

void TKeHuForm::listDone(const QString& text) {
    if (rowCount() > 0) currentGrid()->setCurrentRow(0);
    Msg::info(text);
}

void TKeHuForm::BatchAddClick() {
    if (!Form1().state().hasRight(29)) {
        Msg::info(QStringLiteral("您没有29号权限!"));
        return;
    }
    PartnerUi::openOrSayMissing(QStringLiteral("TKehu_EXCEL_Form"), {});
}

void TKeHuForm::ListDiscountClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户的会员折扣改为默认会员折扣?"))) return;
    bool ok = false;
    const double discount = Form1().state().MemberDiscount.trimmed().toDouble(&ok);
    if (!ok) {
        Msg::warn(QStringLiteral("默认会员折扣不是数字，请先在系统设置中改正。"));
        return;
    }
    try {
        Busy busy;
        KehuExtend::setDiscount(Db::main(), partnersOf(listedRows()), discount, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListMnemonicClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确认把列表中客户生成助记码吗？操作过程中，请不要点击滚动列表。"))) return;
    try {
        Busy busy;
        KehuExtend::makeMnemonics(Db::main(), partnersOf(listedRows()), Form1().state().CurrentUser,
                                  [this](int done, int total) {
                                      StatusPanel2->setText(QStringLiteral("进度：%1/%2").arg(done).arg(total));
                                      // Repaint only: a click now could act on the list being changed.
                                      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                  });
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(QStringLiteral("操作完毕,请稍后刷新。"));
}

void TKeHuForm::ListRetailPriceClick() {
    if (!listOpen_) return;
    const QString price = Form1().state().RetailPriceCaption;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为") + price + QStringLiteral("吗?"))) return;
    try {
        Busy busy;
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), price,
                                 QStringLiteral("列表客户的价格类型改为") + price, Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListMemberPriceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为会员价吗?"))) return;
    try {
        Busy busy;
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), Form1().state().MemberPriceCaption,
                                 QStringLiteral("列表客户的价格类型改为会员价"), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListWholesalePriceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("确定把列表客户的价格类型改为批发价吗?"))) return;
    try {
        Busy busy;
        KehuExtend::setPriceType(Db::main(), partnersOf(listedRows()), Form1().state().WholesalePriceCaption,
                                 QStringLiteral("列表客户的价格类型改为批发价"), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListZeroBalanceClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户余额全部清零?"))) return;
    if (!backupFirst()) return;
    const MainState& s = Form1().state();
    try {
        Busy busy;
        KehuExtend::zeroBalances(Db::main(), partnersOf(listedRows()), {s.CurrentUser, s.UserDepartment});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ListZeroPointsClick() {
    if (!listOpen_) return;
    if (!Msg::okCancel(QStringLiteral("是否把列表中显示客户积分清零?"))) return;
    if (!backupFirst()) return;
    const MainState& s = Form1().state();
    try {
        Busy busy;
        KehuExtend::zeroPoints(Db::main(), partnersOf(listedRows()), {s.CurrentUser, s.UserDepartment});
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    listDone(kDone);
}

void TKeHuForm::ClearOpeningBalanceClick() {
    if (!Msg::okCancel(QStringLiteral("确定把全部客户期初余额清零?"))) return;
    if (!backupFirst()) return;
    try {
        Busy busy;
        KehuExtend::clearOpeningBalances(Db::main(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::ClearOpeningPointsClick() {
    if (!Msg::okCancel(QStringLiteral("确定把全部客户期初积分清零?"))) return;
    if (!backupFirst()) return;
    try {
        Busy busy;
        KehuExtend::clearOpeningPoints(Db::main(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::CopyEmailsClick() {
    QGuiApplication::clipboard()->setText(KehuExtend::joinFilled(listedValues(QStringLiteral("客户邮箱")), QStringLiteral("; ")));
    Msg::info(QStringLiteral("已经复制列表邮箱到剪贴板，可以粘贴啦。"));
}

void TKeHuForm::CopyMobilesClick() {
    QGuiApplication::clipboard()->setText(KehuExtend::joinFilled(listedValues(QStringLiteral("联系方式")), QStringLiteral("; ")));
    Msg::info(QStringLiteral("已经复制列表手机到剪贴板，可以粘贴啦。"));
}

void TKeHuForm::ListSmsClick() { smsToListedPartners(listedValues(QStringLiteral("联系方式"))); }

void TKeHuForm::RepairCustomerCodesClick() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确定要同步客户名称和编号的销售记录?可解决客户积分或者余额无法更改问题。"))) return;
    try {
        Busy busy;
        KehuExtend::repairCustomerCodes(Db::main(), partnersOf({r}).first(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::RepairSupplierCodesClick() {
    const Row r = currentRow();
    if (r.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确定要同步供应商名称和编号的进货记录?根据供应商名称：") +
                       r.value(QStringLiteral("客户名称")).toString()))
        return;
    try {
        Busy busy;
        KehuExtend::repairSupplierCodes(Db::main(), partnersOf({r}).first(), Form1().state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    ToolButtonRefreshClick();
    Msg::info(kDone);
}

void TKeHuForm::SmsManagerClick() { openSmsManager(); }
