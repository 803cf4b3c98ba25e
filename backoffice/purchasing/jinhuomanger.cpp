#include "backoffice/purchasing/jinhuomanger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "backoffice/core/doclistwindow.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/core/windowregistry.h"
#include "common/db.h"
#include "common/oplog.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
QPointer<TJinHuoManger> g_window;

const QString kLayout = QStringLiteral("Jinhuodan1");

// The list's columns in the grid's order; those after 时间 only feed the view and the commands.
const QStringList& listColumns() {
    static const QStringList c = {"日期", "仓库", "单号", "商名", "商号", "优惠金额", "本次总额", "欠款余额",
                                  "已付金额", "付款单号", "运费", "件数", "附加说明", "摘要", "有效", "已清款",
                                  "采购员", "操作员", "时间", "付款账户", "供应商地址", "供应商联系方式",
                                  "供应商联系人"};
    return c;
}

void setBox(QComboBox* box, const QString& text) {
    if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    } else {
        box->setCurrentIndex(box->findText(text));
    }
}
}  // namespace

TJinHuoManger& JinHuoManger() { return onceWindow(g_window); }

TJinHuoManger::TJinHuoManger() {
    setWindowTitle(QStringLiteral("进货明细"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TJinHuoManger::*slot)()) {
        return DocList::tool(bar, this, caption, [this, slot] { (this->*slot)(); });
    };
    ToolButton1 = tool("首条", &TJinHuoManger::ToolButton1Click);
    ToolButton2 = tool("末条", &TJinHuoManger::ToolButton2Click);
    ToolButton14 = tool("刷新", &TJinHuoManger::ToolButton14Click);
    ToolButton3 = tool("新增", &TJinHuoManger::ToolButton3Click);
    ToolButton5 = tool("删除", &TJinHuoManger::ToolButton5Click);
    ToolButton7 = tool("打印", &TJinHuoManger::ToolButton7Click);
    ToolButton8 = tool("预览", &TJinHuoManger::ToolButton8Click);
    ToolButton16 = tool("导出", &TJinHuoManger::ToolButton16Click);
    ToolButton6 = tool("查 询", &TJinHuoManger::ToolButton6Click);
    bar->addSeparator();
    ToolButton12 = tool("今天", &TJinHuoManger::ToolButton12Click);
    ToolButton13 = tool("本月", &TJinHuoManger::ToolButton13Click);
    ToolButton17 = tool("上月", &TJinHuoManger::ToolButton17Click);
    ToolButton18 = tool("今年", &TJinHuoManger::ToolButton18Click);
    ToolButton19 = tool("全部", &TJinHuoManger::ToolButton19Click);

    // Conditions.
    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->setContentsMargins(4, 4, 4, 4);
    RzDateTimeEdit1 = DocList::dateEdit(Panel3);
    RzDateTimeEdit2 = DocList::dateEdit(Panel3);
    int n = 1;
    for (QComboBox** b : {&RzComboBox1, &RzComboBox2, &RzComboBox3, &RzComboBox4, &RzComboBox5}) {
        *b = ListBox::create(Panel3);
        (*b)->setObjectName(QStringLiteral("RzComboBox%1").arg(n++));
    }
    RzComboBox6 = new QComboBox(Panel3);
    RzComboBox6->setObjectName(QStringLiteral("RzComboBox6"));
    RzComboBox6->addItems({QStringLiteral("已清款"), QStringLiteral("未清款"), QStringLiteral("全部")});
    RzComboBox6->setCurrentIndex(2);
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5})
        connect(b->lineEdit(), &QLineEdit::returnPressed, this, &TJinHuoManger::SpeedButton1Click);
    // Choosing an entry runs the query too (not in 单号, which has no list).
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox6})
        connect(b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    RzComboBox6->installEventFilter(this);  // Enter: it has no line edit

    RzButtonEdit2 = new QLineEdit(Panel3);
    RzButtonEdit2->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。"));
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TJinHuoManger::RzButtonEdit2ButtonClick);
    auto* supplierButton = new QToolButton(Panel3);
    supplierButton->setText(QStringLiteral("…"));
    supplierButton->setToolTip(RzButtonEdit2->toolTip());
    connect(supplierButton, &QToolButton::clicked, this, &TJinHuoManger::RzButtonEdit2ButtonClick);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->setContentsMargins(0, 0, 0, 0);
    supplierRow->setSpacing(0);
    supplierRow->addWidget(RzButtonEdit2, 1);
    supplierRow->addWidget(supplierButton);

    YouxiaoCheck = new QCheckBox(QStringLiteral("有效"), Panel3);
    YouxiaoCheck->setChecked(true);

    auto* heading = new QLabel(QStringLiteral("查 询 条 件"), Panel3);
    heading->setAlignment(Qt::AlignCenter);
    f->addWidget(heading, 0, 0, 1, 2);
    int r = 1;
    auto put = [&](const char* caption, QWidget* w, QLayout* l = nullptr) {
        f->addWidget(new QLabel(QString::fromUtf8(caption), Panel3), r, 0);
        if (w) f->addWidget(w, r++, 1);
        else f->addLayout(l, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("收货仓库：", RzComboBox1);
    put("经 手 人：", RzComboBox2);
    put("供货单位：", nullptr, supplierRow);
    put("附加说明：", RzComboBox3);
    put("摘    要：", RzComboBox4);
    put("单    号：", RzComboBox5);
    put("清款状态：", RzComboBox6);
    f->addWidget(YouxiaoCheck, r++, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    connect(SpeedButton1, &QPushButton::clicked, this, &TJinHuoManger::SpeedButton1Click);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);

    // The list.
    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    DBGridEh1->setModel(ADOQuery1);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton1Click(); });
    DBGridEh1->view()->installEventFilter(this);
    buildMenu();
    buildSearch();

    FlatButton1 = new QPushButton(QStringLiteral("查看所选进货单"), this);
    FlatButton2 = new QPushButton(QStringLiteral("所选改为有效"), this);
    FlatButton3 = new QPushButton(QStringLiteral("所选供应商批量结帐"), this);
    FlatButton4 = new QPushButton(QStringLiteral("全部往来供应商余额"), this);
    connect(FlatButton1, &QPushButton::clicked, this, &TJinHuoManger::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TJinHuoManger::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TJinHuoManger::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TJinHuoManger::FlatButton4Click);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* p : {FlatButton1, FlatButton2, FlatButton3, FlatButton4}) buttons->addWidget(p);
    buttons->addStretch();

    auto* totals = new QFrame(this);
    totals->setFrameShape(QFrame::StyledPanel);
    buildTotals(totals);

    auto* status = new QStatusBar(this);
    StatusPanel0 = new QLabel(QStringLiteral("注意：默认显示今天的进货单，点击【全部】按钮显示所有数据。"), this);
    StatusPanel1 = new QLabel(this);
    status->addWidget(StatusPanel0, 1);
    status->addWidget(StatusPanel1);

    auto* right = new QVBoxLayout;
    right->addWidget(SearchPanel);
    right->addWidget(DBGridEh1, 1);
    right->addLayout(buttons);
    right->addWidget(totals);
    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("进货明细"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1100, 680);
}

void TJinHuoManger::buildSearch() {
    SearchPanel = new QFrame(this);
    SearchPanel->setFrameShape(QFrame::StyledPanel);
    ADOQuery2 = new MemTable(this);
    ADOQuery2->setReadOnly(true);
    DBGridEh2 = new DataGrid(SearchPanel);
    GridFit::follow(*DBGridEh2);
    DBGridEh2->setModel(ADOQuery2);
    DBGridEh2->view()->installEventFilter(this);
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, [this] { SearchPickClick(); });
    SearchClose = new QPushButton(QStringLiteral("关 闭"), SearchPanel);
    SearchRefresh = new QPushButton(QStringLiteral("刷 新"), SearchPanel);
    SearchAll = new QPushButton(QStringLiteral("全 部"), SearchPanel);
    SearchNew = new QPushButton(QStringLiteral("新增供应商"), SearchPanel);
    connect(SearchClose, &QPushButton::clicked, SearchPanel, &QWidget::hide);
    connect(SearchRefresh, &QPushButton::clicked, this, &TJinHuoManger::SearchRefreshClick);
    connect(SearchAll, &QPushButton::clicked, this, &TJinHuoManger::SearchAllClick);
    connect(SearchNew, &QPushButton::clicked, this, &TJinHuoManger::SearchNewClick);
    auto* b = new QVBoxLayout;
    for (QPushButton* p : {SearchClose, SearchRefresh, SearchAll, SearchNew}) b->addWidget(p);
    b->addStretch();
    auto* h = new QHBoxLayout(SearchPanel);
    h->setContentsMargins(2, 2, 2, 2);
    h->addWidget(DBGridEh2, 1);
    h->addLayout(b);
    SearchPanel->setFixedHeight(200);
    SearchPanel->hide();
}

void TJinHuoManger::buildMenu() {
    PopupMenu1 = new QMenu(this);
    auto add = [&](const char* caption, void (TJinHuoManger::*slot)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        if (slot) connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("所选删除", &TJinHuoManger::ToolButton5Click);
    PopupMenu1->addSeparator();
    add("所选改为已清款", &TJinHuoManger::N1Click);
    add("所选改为未清款", &TJinHuoManger::N2Click);
    add("列表单据都改为已清款", &TJinHuoManger::N3Click);
    add("列表单据都改为未清款", &TJinHuoManger::N4Click);
    PopupMenu1->addSeparator();
    add("所有进货单仓库不对应问题修复", &TJinHuoManger::N5Click);
    add("所选供应商编号不一致批量处理", &TJinHuoManger::N6Click);
    PopupMenu1->addSeparator();
    // The menu's export does what the toolbar's does (it did nothing).
    add("导出EXCEL", &TJinHuoManger::ToolButton16Click);
    add("列表改为未清款", nullptr);
    add("取消", nullptr);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
}

bool TJinHuoManger::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (o == DBGridEh1->view() && enter) {
            FlatButton1Click();
            return true;
        }
        if (o == DBGridEh1->view() && key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
        if (o == DBGridEh2->view() && enter) {
            SearchPickClick();
            return true;
        }
        if (o == RzComboBox6 && enter) {
            SpeedButton1Click();
            return true;
        }
    }
    if (o == DBGridEh1->view() && e->type() == QEvent::FocusIn) SearchPanel->hide();
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == PeriodPaidCaption || o == PeriodPaid) PeriodPaidClick();
        else if (o == AllPaidCaption || o == AllPaid) AllPaidClick();
    }
    return QWidget::eventFilter(o, e);
}

void TJinHuoManger::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TJinHuoManger::prepare() {
    const MainState& s = Form1().state();
    ListBox::fill(RzComboBox1, s.warehouses.items, RzComboBox1->currentText());
    ListBox::fill(RzComboBox2, s.salesmen.items, RzComboBox2->currentText());
    ListBox::fill(RzComboBox3, s.purchaseNotes.items, RzComboBox3->currentText());
    ListBox::fill(RzComboBox4, s.purchaseSummaries.items, RzComboBox4->currentText());
}

void TJinHuoManger::FormShow() {
    prepare();
    AddLog(Db::main(), Form1().state().CurrentUser, QStringLiteral("查看进货明细"));
    ToolButton13Click();
}

void TJinHuoManger::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(kLayout);
    SearchPanel->hide();
    QWidget::closeEvent(e);
}

void TJinHuoManger::ShowWith(const QVariantMap& args) {
    if (args.contains(QStringLiteral("move"))) {
        moveAndOpen(args.value(QStringLiteral("move")).toInt());
        return;
    }
    if (args.value(QStringLiteral("hidden")).toBool()) prepare();
    else WindowFit::showRestored(this);
    // The callers' presets, by the boxes' names.
    for (auto [name, edit] : {std::pair{"RzDateTimeEdit1", RzDateTimeEdit1}, std::pair{"RzDateTimeEdit2", RzDateTimeEdit2}}) {
        const QString key = QString::fromUtf8(name);
        if (!args.contains(key)) continue;
        const QVariant v = args.value(key);
        edit->setDate(v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate));
    }
    const std::pair<const char*, QComboBox*> boxes[] = {{"RzComboBox1", RzComboBox1}, {"RzComboBox2", RzComboBox2},
                                                        {"RzComboBox3", RzComboBox3}, {"RzComboBox4", RzComboBox4},
                                                        {"RzComboBox5", RzComboBox5}, {"RzComboBox6", RzComboBox6}};
    for (const auto& [name, box] : boxes)
        if (args.contains(QString::fromUtf8(name))) setBox(box, args.value(QString::fromUtf8(name)).toString());
    if (args.contains(QStringLiteral("RzButtonEdit2"))) RzButtonEdit2->setText(args.value(QStringLiteral("RzButtonEdit2")).toString());
    if (args.contains(QStringLiteral("YouxiaoCheck"))) YouxiaoCheck->setChecked(args.value(QStringLiteral("YouxiaoCheck")).toBool());
    for (const char* step : {"run", "then"}) {
        const QString handler = args.value(QString::fromUtf8(step)).toString();
        if (handler == QLatin1String("SpeedButton1Click")) SpeedButton1Click();
        else if (handler == QLatin1String("FlatButton1Click")) FlatButton1Click();
    }
}

// ---- The query -----------------------------------------------------------------------------------

PurchaseList::Filter TJinHuoManger::filter() const {
    PurchaseList::Filter f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.valid = YouxiaoCheck->isChecked();
    f.cleared = RzComboBox6->currentText();
    f.warehouse = RzComboBox1->currentText();
    f.handler = RzComboBox2->currentText();
    f.supplier = RzButtonEdit2->text();
    f.note = RzComboBox3->currentText();
    f.summary = RzComboBox4->currentText();
    f.number = RzComboBox5->currentText();
    f.paidFromPayments = Form1().state().opt.OptPaidFromPayments;
    return f;
}

void TJinHuoManger::SpeedButton1Click() {
    last_ = filter();
    haveLast_ = true;
    ToolButton14Click();
}

void TJinHuoManger::ToolButton14Click() {
    if (!haveLast_) return;
    QList<QVariantMap> rows;
    try {
        rows = PurchaseList::orders(Db::main(), last_);
    } catch (const DbError& e) {
        ADOQuery1->clear();
        Msg::error(QStringLiteral("查询出错，请检查查询条件。\n") + e.message());
        return;
    }
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QVariantMap& r : rows) {
        QVariantList v;
        for (const QString& c : listColumns()) v << r.value(c);
        values << v;
    }
    ADOQuery1->loadRows(listColumns(), values);
    setupColumns();
    if (ADOQuery1->count() > 0) DBGridEh1->setCurrentRow(0);
    FlatButton5Click();
}

// Once the list has its columns: the list's own settings, then the layout the user kept.
void TJinHuoManger::setupColumns() {
    if (columnsSet_) return;
    columnsSet_ = true;
    DataGrid& g = *DBGridEh1;
    auto col = [&](const char* field) { return g.columnIndex(QString::fromUtf8(field)); };
    g.setCaption(col("商名"), QStringLiteral("供货单位"));
    g.setCaption(col("商号"), QStringLiteral("单位编号"));
    g.setCaption(col("采购员"), QStringLiteral("经手人"));
    g.setFooter(col("单号"), DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* sum : {"优惠金额", "本次总额", "欠款余额", "已付金额", "运费", "件数"})
        g.setFooter(col(sum), DataGrid::Footer::Sum);
    g.setFormat(col("日期"), DataGrid::Format::Date);
    // Whole dates, numbers and names; the figures keep the rest.
    g.setColumnWidth(col("日期"), 84);
    g.setColumnWidth(col("单号"), 120);
    g.setColumnWidth(col("商名"), 120);
    g.setFormat(col("有效"), DataGrid::Format::Flag);
    g.setFormat(col("已清款"), DataGrid::Format::Flag);
    for (const char* hidden : {"商号", "付款单号", "摘要", "采购员", "操作员", "时间", "付款账户", "供应商地址",
                               "供应商联系方式", "供应商联系人"})
        g.setColumnVisible(col(hidden), false);
    g.restoreLayout(kLayout);
}

// ---- Ranges --------------------------------------------------------------------------------------

void TJinHuoManger::quickRange(const QDate& from, const QDate& to, bool keepSupplier) {
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    for (QComboBox* b : {RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5}) setBox(b, {});
    if (!keepSupplier) RzButtonEdit2->clear();
    SpeedButton1Click();
}

void TJinHuoManger::quickRange(DocList::Range r) {
    const DocList::Period p = DocList::period(r);
    quickRange(p.from, p.to, r == DocList::Range::All);  // 全部 keeps a supplier typed before
}
void TJinHuoManger::ToolButton12Click() { quickRange(DocList::Range::Today); }
void TJinHuoManger::ToolButton13Click() { quickRange(DocList::Range::ThisMonth); }
void TJinHuoManger::ToolButton17Click() { quickRange(DocList::Range::LastMonth); }
void TJinHuoManger::ToolButton18Click() { quickRange(DocList::Range::ThisYear); }
void TJinHuoManger::ToolButton19Click() { quickRange(DocList::Range::All); }

// ---- Moving and opening --------------------------------------------------------------------------

void TJinHuoManger::ToolButton1Click() { DocList::firstRow(*DBGridEh1); }
void TJinHuoManger::ToolButton2Click() { DocList::lastRow(*DBGridEh1); }
void TJinHuoManger::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

bool TJinHuoManger::hasRows() const { return DBGridEh1->rowCount() > 0; }

QVariantMap TJinHuoManger::currentRow() const {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return {};
    return ADOQuery1->rowMap(DBGridEh1->sourceRow(r));
}

QString TJinHuoManger::currentNumber() const { return currentRow().value(QStringLiteral("单号")).toString(); }

// The view reads the stored order by its number; its 上  页/下  页 move this list's current row
// ("moveList", false at either end) and read the number it stands on then ("listNumber").
void TJinHuoManger::FlatButton1Click() {
    const QString n = currentNumber();
    if (n.isEmpty()) return;
    const QPointer<TJinHuoManger> self(this);
    const std::function<bool(int)> move = [self](int by) {
        if (!self) return false;
        const int r = self->DBGridEh1->currentRow() + by;
        if (by == 0 || r < 0 || r >= self->DBGridEh1->rowCount()) return false;
        self->DBGridEh1->setCurrentRow(r);
        return true;
    };
    const std::function<QString()> number = [self] { return self ? self->currentNumber() : QString(); };
    const QVariantMap args = {{QStringLiteral("单号"), n},
                              {QStringLiteral("moveList"), QVariant::fromValue(move)},
                              {QStringLiteral("listNumber"), QVariant::fromValue(number)}};
    if (!WindowRegistry::open(QStringLiteral("TJinHuoDan_Look"), args))
        Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

bool TJinHuoManger::moveAndOpen(int by) {
    const int r = DBGridEh1->currentRow() + by;
    if (by == 0 || r < 0 || r >= DBGridEh1->rowCount()) return false;
    DBGridEh1->setCurrentRow(r);
    FlatButton1Click();
    return true;
}
