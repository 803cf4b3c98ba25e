/*
 * Lists purchase orders by the chosen conditions and opens the selected one in the order view.
 * OrderListWindow supplies the search and tool parts; this class adds the columns, buttons, menu
 * and query. A search stores its conditions in last_, and ToolButton14Click reruns them, loads the
 * rows, and on the first load sets the grid up. The order view gets functions that move this
 * list's current row, so the user can page through orders from there.
 */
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

// closeEvent saves the layout under this name and setupColumns restores it; with another name,
// layouts users have kept are no longer found.
const QString kLayout = QStringLiteral("Jinhuodan1");

// The list's columns in the grid's order; those after 时间 only feed the view and the commands.
const QStringList& listColumns() {
    // These names are at once the keys into the query's rows and the grid's field names, so a
    // renamed entry must change in the query, in setupColumns and in currentNumber together.
    static const QStringList c = {"日期", "仓库", "单号", "商名", "商号", "优惠金额", "本次总额", "欠款余额",
                                  "已付金额", "付款单号", "运费", "件数", "附加说明", "摘要", "有效", "已清款",
                                  "采购员", "操作员", "时间", "付款账户", "供应商地址", "供应商联系方式",
                                  "供应商联系人"};
    return c;
}

}  // namespace

TJinHuoManger& JinHuoManger() { return onceWindow(g_window); }

// The base window is driven by these settings: captions, the right and window for a new order, and
// how partners are searched. SearchPanel, Panel3 and toolBar, placed in the layout below, are not
// made here but come from the base.
TJinHuoManger::TJinHuoManger()
    : OrderListWindow({.caption = QStringLiteral("进货明细"),
                       .warehouseCaption = QStringLiteral("收货仓库："),
                       .handlerCaption = QStringLiteral("经 手 人："),
                       .partnerCaption = QStringLiteral("供货单位："),
                       .printTools = true,
                       .allKeepsPartner = true,
                       .printTitle = QStringLiteral("进 货 单 明 细 表"),
                       .exportName = QStringLiteral("进货明细"),
                       .newRight = 1,
                       .newWindow = QStringLiteral("TJinHuoDan"),
                       .findPartners = &PurchaseList::supplierSearch,
                       .searchFailure = QStringLiteral("查找供应商出错。"),
                       .newPartnerCaption = QStringLiteral("新增供应商"),
                       .newPartnerArgs = {{QStringLiteral("FlatComboBox8"), QStringLiteral("供应商")}},
                       .searchFooter = true}) {
    // The list.
    DBGridEh1 = buildList();
    // Needs DBGridEh1 to exist, because the menu is attached to the grid's view.
    buildMenu();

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
    v->addWidget(toolBar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1100, 680);
}

void TJinHuoManger::buildMenu() {
    PopupMenu1 = new QMenu(this);
    // An entry given no slot is left unconnected: choosing it, as with 取消, just closes the menu.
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
    // With this policy the view only sends a signal instead of a menu event, and the position it
    // sends is in viewport coordinates. Mapping from the view itself would shift the menu by the
    // height of the header.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
}

// Makes the two paid totals and their captions act like buttons. The event still goes on to the
// base afterwards, so its own handling is not cut off.
bool TJinHuoManger::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == PeriodPaidCaption || o == PeriodPaid) PeriodPaidClick();
        else if (o == AllPaidCaption || o == AllPaid) AllPaidClick();
    }
    return OrderListWindow::eventFilter(o, e);
}

// Each list is refilled from the shared state with the box's present text passed along, so
// refreshing the choices need not lose what the user had entered.
void TJinHuoManger::prepare() {
    const MainState& s = Form1().state();
    ListBox::fill(RzComboBox1, s.warehouses.items, RzComboBox1->currentText());
    ListBox::fill(RzComboBox2, s.salesmen.items, RzComboBox2->currentText());
    ListBox::fill(RzComboBox3, s.purchaseNotes.items, RzComboBox3->currentText());
    ListBox::fill(RzComboBox4, s.purchaseSummaries.items, RzComboBox4->currentText());
}

// The choice lists are filled before ToolButton13Click runs.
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

// "move" is a command to a list already in use: step by that many rows and open the order there,
// leaving the search conditions alone. Other arguments go to the base.
void TJinHuoManger::ShowWith(const QVariantMap& args) {
    if (args.contains(QStringLiteral("move"))) {
        moveAndOpen(args.value(QStringLiteral("move")).toInt());
        return;
    }
    takeArgs(args);
}

// ---- The query -----------------------------------------------------------------------------------

PurchaseList::Filter TJinHuoManger::filter() const {
    // The two member pointers tell the shared code which fields of this filter receive the handler
    // and the partner.
    PurchaseList::Filter f = conditions(&PurchaseList::Filter::handler, &PurchaseList::Filter::supplier);
    f.paidFromPayments = Form1().state().opt.OptPaidFromPayments;
    return f;
}

// The conditions are frozen in last_ here. A later refresh repeats this search even if the boxes
// have been changed since.
void TJinHuoManger::SpeedButton1Click() {
    last_ = filter();
    haveLast_ = true;
    ToolButton14Click();
}

void TJinHuoManger::ToolButton14Click() {
    // Before the first search there is nothing to repeat.
    if (!haveLast_) return;
    QList<QVariantMap> rows;
    try {
        rows = PurchaseList::orders(Db::main(), last_);
    } catch (const DbError& e) {
        // The old rows are removed so they cannot pass for the result of the failed query. last_
        // stays, so the refresh can be tried again.
        ADOQuery1->clear();
        Msg::error(QStringLiteral("查询出错，请检查查询条件。\n") + e.message());
        return;
    }
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QVariantMap& r : rows) {
        QVariantList v;
        // A column absent from the row adds an invalid value rather than being skipped, which
        // keeps later values under their own columns.
        for (const QString& c : listColumns()) v << r.value(c);
        values << v;
    }
    ADOQuery1->loadRows(listColumns(), values);
    // Must follow loadRows: setupColumns finds columns by field name, and they exist only after a
    // load.
    setupColumns();
    if (ADOQuery1->count() > 0) DBGridEh1->setCurrentRow(0);
    // Runs after an empty result too, but not after a failed query, which has already returned.
    FlatButton5Click();
}

// Once the list has its columns: the list's own settings, then the layout the user kept.
void TJinHuoManger::setupColumns() {
    // Done for the first load only; repeating it would undo widths and columns the user has
    // changed while the window was open.
    if (columnsSet_) return;
    columnsSet_ = true;
    DataGrid& g = *DBGridEh1;
    auto col = [&](const char* field) { return g.columnIndex(QString::fromUtf8(field)); };
    // Only the caption changes. The field is still called 商名, and code reading a row must use that
    // name.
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
    // Hidden columns remain part of each row, so commands can still read them.
    for (const char* hidden : {"商号", "付款单号", "摘要", "采购员", "操作员", "时间", "付款账户", "供应商地址",
                               "供应商联系方式", "供应商联系人"})
        g.setColumnVisible(col(hidden), false);
    // Last on purpose, so that the kept layout wins over the widths and visibility set above.
    g.restoreLayout(kLayout);
}

// ---- Moving and opening --------------------------------------------------------------------------

bool TJinHuoManger::hasRows() const { return DBGridEh1->rowCount() > 0; }

// Gives an empty string when the row has no 单号, which FlatButton1Click takes as nothing selected.
QString TJinHuoManger::currentNumber() const { return currentRow().value(QStringLiteral("单号")).toString(); }

// The view reads the stored order by its number; its 上  页/下  页 move this list's current row
// ("moveList", false at either end) and read the number it stands on then ("listNumber").
void TJinHuoManger::FlatButton1Click() {
    const QString n = currentNumber();
    if (n.isEmpty()) return;
    // The order view may outlive this list. Through the QPointer the functions then answer false
    // and an empty number instead of using a destroyed window.
    const QPointer<TJinHuoManger> self(this);
    const std::function<bool(int)> move = [self](int by) { return self && self->moveBy(by); };
    const std::function<QString()> number = [self] { return self ? self->currentNumber() : QString(); };
    const QVariantMap args = {{QStringLiteral("单号"), n},
                              {QStringLiteral("moveList"), QVariant::fromValue(move)},
                              {QStringLiteral("listNumber"), QVariant::fromValue(number)}};
    if (!WindowRegistry::open(QStringLiteral("TJinHuoDan_Look"), args))
        Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

// The row moves first, because FlatButton1Click opens whatever row is current. At an end of the
// list moveBy gives false and no order is opened again.
bool TJinHuoManger::moveAndOpen(int by) {
    if (!moveBy(by)) return false;
    FlatButton1Click();
    return true;
}
