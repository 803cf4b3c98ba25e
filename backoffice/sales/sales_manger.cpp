/*
 * Builds the sales order list window and feeds it. The boxes, search panel and toolbar come from
 * OrderListWindow; the constructor adds the statistics panel, the grid and the buttons, and
 * FormShow applies rights, saved layout and box lists at opening. A search stores its conditions
 * in last_, runQuery reads the matching orders into ADOQuery1 for the grid, and RefreshStatsClick
 * then totals the rows held there. Later refreshes repeat last_, so edits in the boxes count from
 * the next search on. kColumns sets the columns for both the grid and the loaded rows.
 */
#include "backoffice/sales/sales_manger.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/doclistwindow.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/sales/sales_dan_look.h"
#include "backoffice/sales/sales_manger_p.h"
#include "common/db.h"
#include "common/listvalues.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace SalesMangerParts;

namespace {
// A QPointer turns null by itself when the window is deleted, so hasSales_Manger answers false
// from then on without cleanup code.
QPointer<TSales_Manger> g_list;

// The list's columns in their order: field, title ("" = the field's name), footer sum, shown.
struct Column {
    const char* field;
    const char* title;
    bool sum;
    bool shown;
};
// Hidden columns are data too: SettleCustomerClick hands on 客户编号, which is not shown by default,
// so an entry cannot be dropped just because it is invisible.
const Column kColumns[] = {
    {"日期", "", false, true},       {"仓库", "", false, true},         {"单号", "", false, true},
    {"客户名称", "购货单位", false, true}, {"客户编号", "单位编号", false, false}, {"优惠金额", "", true, true},
    {"本次总额", "", true, true},    {"已付金额", "", true, true},       {"欠款余额", "", true, true},
    {"付款单号", "", false, false},  {"运费", "", true, false},          {"件数", "", true, true},
    {"附加说明", "", false, true},   {"摘要", "", false, false},         {"业务员", "", false, true},
    {"有效", "", false, true},       {"操作员", "", false, false},       {"时间", "", false, false},
    {"已清款", "", false, true},     {"发运方式", "", false, false},     {"联系方式", "", false, false},
    {"参考利润", "", true, false},   {"已对账", "", false, false},
    // Handed on, never shown by default.
    {"客户支付", "", false, false},  {"收款账户", "", false, false},     {"价格类型", "", false, false},
    {"部门", "", false, false},      {"付款日期", "", false, false},     {"客户地址", "", false, false},
    {"折扣", "", false, false},      {"客户联系人", "", false, false},   {"已结算", "", false, false},
    {"快递名称", "", false, false},  {"快递单号", "", false, false},     {"备注", "", false, false}};

// The names double as the keys that runQuery looks up in each result row. A name the query does
// not deliver gives an invalid QVariant, so its column stays empty without an error.
QStringList columnNames() {
    QStringList c;
    for (const Column& k : kColumns) c << QString::fromUtf8(k.field);
    return c;
}

// Same order as v in RefreshStatsClick, because caption and figure meet by index: entry 5, 全部销售单数,
// belongs to v[5], which is allCount.
const char* const kStatCaptions[11] = {"本期销售单数：", "本期销售总额：", "本期收款总额：", "本期优惠总额：",
                                       "本期退货总额：", "全部销售单数：", "全部销售总额：", "全部收款总额：",
                                       "全部优惠总额：", "全部退货总额：", "全部期初余额："};
}  // namespace

TSales_Manger& Sales_Manger() { return onceWindow(g_list); }
bool hasSales_Manger() { return !g_list.isNull(); }

// The order of the steps matters: buildMenu attaches its menu to the view of DBGrideh1, so
// buildList has to come first, and the layouts at the end need the widgets to exist.
TSales_Manger::TSales_Manger()
    : OrderListWindow({.caption = QStringLiteral("销售明细"),
                       .warehouseCaption = QStringLiteral("发货仓库："),
                       .handlerCaption = QStringLiteral("业 务 员："),
                       .partnerCaption = QStringLiteral("购货单位："),
                       .allShowsEveryOrder = true,
                       .printTitle = QStringLiteral("销 售 单 明 细 表"),
                       .askPrinter = true,
                       .exportName = QStringLiteral("销售明细"),
                       .newRight = 21,
                       .newWindow = QStringLiteral("TSales_Dan"),
                       .findPartners = &SalesList::customers,
                       .searchFailure = QStringLiteral("查询客户出错。"),
                       .newPartnerCaption = QStringLiteral("新增客户"),
                       .newPartnerArgs = {}}) {
    // A double-click empties 发货仓库 and 单号.
    for (QComboBox* b : {RzComboBox1, RzComboBox5}) b->lineEdit()->installEventFilter(this);

    // ---- statistics ----
    RzPanel3 = new QFrame(this);
    auto* sg = new QGridLayout(RzPanel3);
    // Six pairs of caption and figure fill a row: i = 7 gives row 7 / 6 = 1 and columns 2 and 3.
    // The last pair, i = 10, ends in column 9, which leaves columns 10 and 11 of the second row to
    // the button.
    for (int i = 0; i < 11; ++i) {
        Stats[i] = new QLabel(QStringLiteral("0"), RzPanel3);
        sg->addWidget(new QLabel(QString::fromUtf8(kStatCaptions[i]), RzPanel3), i / 6, (i % 6) * 2);
        sg->addWidget(Stats[i], i / 6, (i % 6) * 2 + 1);
    }
    RefreshStats = new QPushButton(QStringLiteral("刷新这里的数据"), RzPanel3);
    sg->addWidget(RefreshStats, 1, 10, 1, 2);
    connect(RefreshStats, &QPushButton::clicked, this, &TSales_Manger::RefreshStatsClick);

    // ---- the list ----
    DBGrideh1 = buildList();
    // Loading the names without rows gives the table its columns, so that the lookups by field
    // name below find them before the first search.
    ADOQuery1->loadRows(columnNames(), {});
    for (const Column& k : kColumns) {
        const int c = DBGrideh1->columnIndex(QString::fromUtf8(k.field));
        if (*k.title) DBGrideh1->setCaption(c, QString::fromUtf8(k.title));
        DBGrideh1->setColumnVisible(c, k.shown);
        if (k.sum) DBGrideh1->setFooter(c, DataGrid::Footer::Sum);
        // 件数 is summed as a plain quantity; the other summed columns are amounts of money.
        if (k.sum && qstrcmp(k.field, "件数") != 0) DBGrideh1->setFormat(c, DataGrid::Format::Money);
    }
    DBGrideh1->setFooter(DBGrideh1->columnIndex(QStringLiteral("单号")), DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const char* flag : {"有效", "已清款", "已对账", "已结算"})
        DBGrideh1->setFormat(DBGrideh1->columnIndex(QString::fromUtf8(flag)), DataGrid::Format::Flag);
    DBGrideh1->setFormat(DBGrideh1->columnIndex(QStringLiteral("日期")), DataGrid::Format::Date);
    // Whole dates, numbers and names; the figures keep the rest.
    DBGrideh1->setColumnWidth(DBGrideh1->columnIndex(QStringLiteral("日期")), 84);
    DBGrideh1->setColumnWidth(DBGrideh1->columnIndex(QStringLiteral("单号")), 120);
    DBGrideh1->setColumnWidth(DBGrideh1->columnIndex(QStringLiteral("客户名称")), 120);

    // ---- buttons ----
    FlatButton1 = new QPushButton(QStringLiteral("查看所选销售单"), this);
    FlatButton2 = new QPushButton(QStringLiteral("所选改为有效"), this);
    FlatButton3 = new QPushButton(QStringLiteral("所选客户批量结帐"), this);
    FlatButton4 = new QPushButton(QStringLiteral("全部客户往来余额"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton1, FlatButton2, FlatButton3, FlatButton4}) b->addWidget(p);
    b->addStretch();
    connect(FlatButton1, &QPushButton::clicked, this, &TSales_Manger::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TSales_Manger::MakeValidClick);
    connect(FlatButton3, &QPushButton::clicked, this, &TSales_Manger::SettleCustomerClick);
    connect(FlatButton4, &QPushButton::clicked, this, &TSales_Manger::AllBalancesClick);
    buildMenu();

    StatusPanel1 = new QLabel(QStringLiteral("注意：默认显示本月的销售单，点击【全部】按钮显示所有数据。"), this);
    StatusPanel2 = new QLabel(QStringLiteral("提示：在记录行按右键有更多功能。"), this);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(RzPanel3);
    right->addWidget(SearchPanel, 1);
    // The list gets three parts of the spare height to the one part of the search panel.
    right->addWidget(DBGrideh1, 3);
    right->addLayout(b);
    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(toolBar);
    v->addLayout(mid, 1);
    v->addLayout(status);
    WindowFit::fit(this, 1180, 680);
}

// The event is not consumed: after the text is emptied, the double-click still goes on to the base
// class and the line edit.
bool TSales_Manger::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (QComboBox* box : {RzComboBox1, RzComboBox5})
            if (o == box->lineEdit()) box->setEditText({});
    }
    return OrderListWindow::eventFilter(o, e);
}

void TSales_Manger::FormShow() {
    const MainState& s = state();
    // Right 23 decides on the statistics as a whole. RefreshStatsClick looks at this panel, so
    // hiding it also saves the query behind the figures.
    RzPanel3->setVisible(s.hasRight(23));
    NoAverageCost->setChecked(false);
    // Restored before right 35 is checked, since a saved layout can bring back the profit column
    // that the check has to hide. The key must be the one closeEvent saves under.
    DBGrideh1->restoreLayout(QStringLiteral("Salesdan1"));
    // Without 35 the reference profit is not even read (a saved layout shows an empty column).
    if (!s.hasRight(35)) DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QStringLiteral("参考利润")), false);
    Form1().AddLog(QStringLiteral("查看销售明细"));
    // The warehouse box is handed the user's own department at each opening, while the other three
    // boxes are handed back the text they already hold.
    ListBox::fill(RzComboBox1, s.warehouses.items, s.UserDepartment);
    ListBox::fill(RzComboBox2, s.salesmen.items, RzComboBox2->currentText());
    QStringList notes, summaries;
    // A failure here does not stop the window from opening. If the second read throws, notes keeps
    // what the first one returned and summaries stays empty.
    try {
        notes = ListValues::texts(Db::main(), QStringLiteral("销售单附加说明"));
        summaries = ListValues::texts(Db::main(), QStringLiteral("销售单摘要"));
    } catch (const DbError&) {
        // The lists only help typing.
    }
    ListBox::fill(RzComboBox3, notes, RzComboBox3->currentText());
    ListBox::fill(RzComboBox4, summaries, RzComboBox4->currentText());
    ToolButton13Click();
}

void TSales_Manger::closeEvent(QCloseEvent* e) {
    DBGrideh1->saveLayout(QStringLiteral("Salesdan1"));
    QWidget::closeEvent(e);
}

void TSales_Manger::SpeedButton1Click() {
    // The two member pointers tell the base class which Filter fields take its handler and partner
    // boxes, here salesman and customer.
    SalesList::Filter f = conditions(&SalesList::Filter::salesman, &SalesList::Filter::customer);
    // Comes from the program options and not from a box, so it is added after the conditions are
    // read.
    f.paidFromPayments = state().opt.OptPaidFromPayments;
    // Kept as a copy: reopen repeats exactly these conditions after a command, even if the user
    // has changed the boxes since.
    last_ = f;
    haveLast_ = true;
    runQuery(true);
}

void TSales_Manger::runQuery(bool withStats) {
    // Before the first search there are no conditions to repeat, so a refresh does nothing.
    if (!haveLast_) return;
    QList<QVariantMap> rows;
    try {
        rows = SalesList::orders(Db::main(), last_);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询销售单出错。\n") + e.message());
        // Leaves before loadRows, so after a failed query the previous rows stay in the list.
        return;
    }
    const QStringList names = columnNames();
    const bool profit = state().hasRight(35);
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QVariantMap& m : rows) {
        QVariantList v;
        v.reserve(names.size());
        // Without right 35 the profit is replaced by an invalid QVariant before it reaches the
        // table. Showing the column by hand, or reading the row elsewhere, then yields nothing.
        for (const QString& n : names) v << (profit || n != QStringLiteral("参考利润") ? m.value(n) : QVariant());
        values << v;
    }
    ADOQuery1->loadRows(names, values);
    if (!profit) DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QStringLiteral("参考利润")), false);
    DBGrideh1->refreshFooter();
    // Makes the first order current, so the buttons have a row to act on; an empty result is left
    // without one.
    if (ADOQuery1->count() > 0) DBGrideh1->setCurrentRow(0);
    if (withStats) RefreshStatsClick();
}

void TSales_Manger::reopen() { runQuery(false); }

void TSales_Manger::RefreshStatsClick() {
    // isHidden follows the setVisible call in FormShow and not whether the window is on screen
    // yet, so a search during opening still gets its figures.
    if (RzPanel3->isHidden()) return;
    QList<QVariantMap> listed;
    // Reads the rows back from the table instead of querying the orders a second time.
    for (int r = 0; r < ADOQuery1->count(); ++r) listed << ADOQuery1->rowMap(r);
    SalesList::Totals t;
    try {
        t = SalesList::totals(Db::main(), listed, RzDateTimeEdit1->date(), RzDateTimeEdit2->date());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("统计数据读取失败。\n") + e.message());
        return;
    }
    // Order of kStatCaptions. The counts are cast because the array holds doubles and braces
    // refuse a narrowing conversion from an integer.
    const double v[11] = {double(t.periodCount), t.periodTotal, t.periodPaid, t.periodDiscount, t.periodReturns,
                          double(t.allCount), t.allTotal, t.allPaid, t.allDiscount, t.allReturns, t.allOpening};
    for (int i = 0; i < 11; ++i) Stats[i]->setText(SalesList::figure(v[i]));
    // The 5000 in the text is fixed, so a change of kLargeCount needs a change here. The list
    // commands show their progress in the same label and can overwrite the hint.
    if (t.allCount > SalesList::kLargeCount)
        StatusPanel2->setText(QStringLiteral("提示：有效销售单已超过5000张，数据量较大，建议做年终结转或改用更大的数据库。"));
}

void TSales_Manger::ToolButton14Click() { reopen(); }

int TSales_Manger::rowCount() const { return DBGrideh1->rowCount(); }

void TSales_Manger::FlatButton1Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    TSales_Dan_Look& w = Sales_Dan_Look();
    // The viewer calls this to page: moveBy shifts the current row by step, and the same method
    // then opens the order found there. The QPointer covers a viewer that outlives the list; false
    // means that no other order was opened.
    w.moveList = [self = QPointer<TSales_Manger>(this)](int step) {
        if (!self || !self->moveBy(step)) return false;
        self->FlatButton1Click();
        return true;
    };
    // Negated because the menu entry is worded as not showing the prices.
    w.openOrder(row.value(QStringLiteral("单号")).toString(), LineSortColumn, !NoAverageCost->isChecked());
}
