#include "backoffice/finance/shouzhimanger.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/shouzhi_add.h"
#include "backoffice/finance/shouzhi_look.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
QPointer<TShouZhiManger> g_list;
QPointer<TShouZhiHuizong> g_summary;

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TShouZhiManger& ShouZhiManger() { return onceWindow(g_list); }
TShouZhiHuizong& ShouZhiHuizong() { return onceWindow(g_summary); }
void destroyShouZhiManger() { delete g_list.data(); }
void destroyShouZhiHuizong() { delete g_summary.data(); }

TShouZhiManger::TShouZhiManger() {
    setWindowTitle(QStringLiteral("其他收支明细"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TShouZhiManger::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton3 = tool("新增", &TShouZhiManger::ToolButton3Click);
    ToolButton5 = tool("删除", &TShouZhiManger::ToolButton5Click);
    ToolButton6 = tool("查 询", &TShouZhiManger::ToolButton6Click);
    ToolButton14 = tool("刷新", &TShouZhiManger::ToolButton14Click);
    ToolButton1 = tool("首条", &TShouZhiManger::ToolButton1Click);
    ToolButton2 = tool("末条", &TShouZhiManger::ToolButton2Click);
    ToolButton12 = tool("今天", &TShouZhiManger::ToolButton12Click);
    ToolButton13 = tool("本月", &TShouZhiManger::ToolButton13Click);
    ToolButton17 = tool("上月", &TShouZhiManger::ToolButton17Click);
    ToolButton18 = tool("今年", &TShouZhiManger::ToolButton18Click);
    ToolButton19 = tool("全部", &TShouZhiManger::ToolButton19Click);
    ToolButton7 = tool("打印", &TShouZhiManger::ToolButton7Click);
    ToolButton8 = tool("预览", &TShouZhiManger::ToolButton8Click);
    ToolButton16 = tool("导出", &TShouZhiManger::ToolButton16Click);

    FilterPanel = new QFrame(this);
    auto* f = new QGridLayout(FilterPanel);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), FilterPanel), 0, 0, 1, 2);
    RzDateTimeEdit1 = dateEdit(FilterPanel);
    RzDateTimeEdit2 = dateEdit(FilterPanel);
    for (QComboBox** b : {&RzComboBox1, &RzComboBox2, &RzComboBox3, &RzComboBox4, &RzComboBox5, &RzComboBox6}) {
        *b = listBox(FilterPanel);
        connect((*b)->lineEdit(), &QLineEdit::returnPressed, this, &TShouZhiManger::SpeedButton1Click);
        connect(*b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    }
    int r = 1;
    auto put = [&](const char* caption, QWidget* w) {
        f->addWidget(new QLabel(QString::fromUtf8(caption), FilterPanel), r, 0);
        f->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("收支类别：", RzComboBox1);
    put("经 手 人：", RzComboBox2);
    put("收支单位：", RzComboBox3);
    put("使 用 人：", RzComboBox4);
    put("附加说明：", RzComboBox5);
    put("摘    要：", RzComboBox6);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), FilterPanel);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    FilterPanel->setFixedWidth(230);
    connect(SpeedButton1, &QPushButton::clicked, this, &TShouZhiManger::SpeedButton1Click);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(ADOQuery1);

    FlatButton8 = new QPushButton(QStringLiteral("查看所选收支单"), this);
    FlatButton6 = new QPushButton(QStringLiteral("确认有效进账"), this);
    FlatButton11 = new QPushButton(QStringLiteral("其他收支汇总表"), this);
    FlatButton1 = new QPushButton(QStringLiteral("收支明细记录查询"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton8, FlatButton6, FlatButton11, FlatButton1}) b->addWidget(p);
    b->addStretch();
    connect(FlatButton8, &QPushButton::clicked, this, &TShouZhiManger::FlatButton8Click);
    connect(FlatButton6, &QPushButton::clicked, this, &TShouZhiManger::FlatButton6Click);
    connect(FlatButton11, &QPushButton::clicked, this, &TShouZhiManger::FlatButton11Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TShouZhiManger::FlatButton1Click);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton8Click(); });
    DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* look = new QAction(QStringLiteral("查看收支单详细"), DBGridEh1->view());
    auto* del = new QAction(QStringLiteral("删除所选收支单"), DBGridEh1->view());
    DBGridEh1->view()->addAction(look);
    DBGridEh1->view()->addAction(del);
    connect(look, &QAction::triggered, this, &TShouZhiManger::FlatButton8Click);
    connect(del, &QAction::triggered, this, &TShouZhiManger::ToolButton5Click);

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    StatusHint = new QLabel(QStringLiteral("默认仅显示本月数据，如果要看全部数据请点击[全部]"), this);
    status->addWidget(StatusCount);
    status->addWidget(StatusHint, 1);
    connect(DBGridEh1, &DataGrid::rowsChanged, this, &TShouZhiManger::DataSource1DataChange);
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, &TShouZhiManger::DataSource1DataChange);

    auto* mid = new QHBoxLayout;
    mid->addWidget(FilterPanel);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGridEh1, 1);
    right->addLayout(b);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 600);
}

void TShouZhiManger::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TShouZhiManger::FormShow() {
    ToolButton13Click();
    const MainState& s = Form1().state();
    fill(RzComboBox1, pickList(QStringLiteral("收支单类别")), {});
    fill(RzComboBox2, s.salesmen.items, {});
    fill(RzComboBox4, s.salesmen.items, {});
    fillFirst(RzComboBox3, QStringLiteral("收支单位"));
    fillFirst(RzComboBox6, QStringLiteral("收支单摘要"));
    fillFirst(RzComboBox5, QStringLiteral("收支单附加说明"));
    Form1().AddLog(QStringLiteral("查看其他收支明细"));
    DBGridEh1->restoreLayout(QStringLiteral("Shouzhi1"));
}

void TShouZhiManger::run(const Voucher::Statement& s) {
    last_ = s;
    haveLast_ = true;
    try {
        QSqlQuery q = Db::main().exec(s.sql, s.params);
        ADOQuery1->loadQuery(q);
    } catch (const DbError& e) {
        ADOQuery1->reset();
        columnsSet_ = false;
        Msg::error(QStringLiteral("查询出错。\n") + e.message());
        return;
    }
    // The columns are set once: later queries keep them as the user left them (the same columns).
    if (!columnsSet_) {
        columnsSet_ = true;
        const int no = DBGridEh1->columnIndex(QStringLiteral("单号"));
        if (no >= 0) DBGridEh1->setFooter(no, DataGrid::Footer::Text, QStringLiteral("合计："));
        for (const char* c : {"收入总额", "支出总额"}) {
            const int i = DBGridEh1->columnIndex(QString::fromUtf8(c));
            if (i >= 0) DBGridEh1->setFooter(i, DataGrid::Footer::Sum);
        }
        for (const char* c : {"编号", "操作账户", "摘要", "操作员", "上传", "仓库"}) {
            const int i = DBGridEh1->columnIndex(QString::fromUtf8(c));
            if (i >= 0) DBGridEh1->setColumnVisible(i, false);
        }
        const int valid = DBGridEh1->columnIndex(QStringLiteral("有效"));
        if (valid >= 0) DBGridEh1->setFormat(valid, DataGrid::Format::Flag);
    }
    if (ADOQuery1->count() > 0) {
        DBGridEh1->setCurrentRow(0);
        DBGridEh1->setFocus();
    }
    DataSource1DataChange();
}

void TShouZhiManger::DataSource1DataChange() { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGridEh1->rowCount())); }

void TShouZhiManger::SpeedButton1Click() {
    Voucher::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.category = RzComboBox1->currentText();
    f.handler = RzComboBox2->currentText();
    f.counterparty = RzComboBox3->currentText();
    f.user = RzComboBox4->currentText();
    f.note = RzComboBox5->currentText();
    f.summary = RzComboBox6->currentText();
    run(Voucher::listQuery(f));
}

void TShouZhiManger::quickRange(const QDate& from, const QDate& to) {
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5, RzComboBox6}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
    SpeedButton1Click();
}

void TShouZhiManger::ToolButton12Click() { quickRange(Clock::today(), Clock::today()); }
void TShouZhiManger::ToolButton13Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), t.month(), 1), t);
}
void TShouZhiManger::ToolButton17Click() {
    const QDate t = Clock::today();
    const QDate first(t.year(), t.month(), 1);
    quickRange(first.addMonths(-1), first.addDays(-1));
}
void TShouZhiManger::ToolButton18Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), 1, 1), t);
}
void TShouZhiManger::ToolButton19Click() { quickRange(QDate(2001, 1, 1), QDate(2079, 1, 1)); }

void TShouZhiManger::ToolButton1Click() {
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(0);
}
void TShouZhiManger::ToolButton2Click() {
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
}
void TShouZhiManger::ToolButton14Click() {
    if (haveLast_) run(last_);
}
void TShouZhiManger::ToolButton6Click() { FilterPanel->setVisible(!FilterPanel->isVisible()); }
void TShouZhiManger::ToolButton3Click() { showRestored(&Shouzhi_Add()); }

QVariantMap TShouZhiManger::currentRow() const {
    const int r = DBGridEh1->currentRow();
    if (r < 0) return {};
    return ADOQuery1->rowMap(DBGridEh1->sourceRow(r));
}

void TShouZhiManger::FlatButton8Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    Tshouzhi_Look& w = shouzhi_Look();
    w.moveList = [this](int by) {
        const int r = DBGridEh1->currentRow() + by;
        if (r < 0 || r >= DBGridEh1->rowCount()) return false;
        DBGridEh1->setCurrentRow(r);
        return true;
    };
    w.listRow = [this] { return currentRow(); };
    w.load(row);
}

void TShouZhiManger::ToolButton5Click() {
    if (!hasRight(73)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (!Msg::okCancel(QStringLiteral("真的要删除这张收支单吗?单号：") + number)) return;
    try {
        Voucher::remove(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton14Click();
    Form1().RefreshSummary();
}

void TShouZhiManger::FlatButton6Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该收支单已是有效状态！"));
        return;
    }
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (Msg::ask(QStringLiteral("确定将所选收支单改为生效并入账吗?单号：") + number, QStringLiteral("提示"),
                 Msg::Buttons::YesNo, Msg::Icon::Question) != Msg::Answer::Yes)
        return;
    try {
        Voucher::confirm(Db::main(), row.value(QStringLiteral("编号")).toLongLong(), number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("操作失败，收支单没有改变。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕，请稍候，数据缓冲3-5秒才会刷新。"));
    Form1().RefreshSummary();
}

void TShouZhiManger::ToolButton7Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("其 他 收 支 明 细");
    DBGridEh1->print(o, Form1().state().opt.OptAskPrinter);
}

void TShouZhiManger::ToolButton8Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("其 他 收 支 明 细");
    o.titleFont = QFont(QStringLiteral("黑体"), 14);
    DBGridEh1->printPreview(o);
}

void TShouZhiManger::ToolButton16Click() { ExportGrid(*DBGridEh1, QStringLiteral("其他收支明细")); }

void TShouZhiManger::FlatButton11Click() {
    if (!hasRight(86)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&ShouZhiHuizong());
}

void TShouZhiManger::FlatButton1Click() {
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(QStringLiteral("收支明细记录查询"));
    d.DateField = QStringLiteral("短日期");
    d.SelectHead = Voucher::lineQueryHead();
    d.SelectTail.clear();
    d.FilterField = QStringLiteral("费用名称");
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}

void TShouZhiManger::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(QStringLiteral("Shouzhi1"));
    QWidget::closeEvent(e);
}

// ---- 其他收支汇总查询 ----------------------------------------------------------------------------

TShouZhiHuizong::TShouZhiHuizong() {
    setWindowTitle(QStringLiteral("其他收支汇总查询"));
    RzDateTimeEdit1 = dateEdit(this);
    RzDateTimeEdit2 = dateEdit(this);
    ComboBox1 = listBox(this);
    ComboBox2 = listBox(this);
    ComboBox3 = listBox(this);
    ComboBox4 = listBox(this);
    FlatButton89 = new QPushButton(QStringLiteral("开始统计"), this);
    auto* g = new QGridLayout(this);
    int r = 0;
    auto put = [&](const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        g->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("收支类别：", ComboBox1);
    put("收支单位：", ComboBox2);
    put("经 手 人：", ComboBox3);
    put("使 用 人：", ComboBox4);
    g->addWidget(FlatButton89, r, 0, 1, 2);
    WindowFit::fit(this, 340, 280);
    connect(FlatButton89, &QPushButton::clicked, this, &TShouZhiHuizong::FlatButton89Click);
}

void TShouZhiHuizong::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TShouZhiHuizong::FormShow() {
    const QDate t = Clock::today();
    RzDateTimeEdit1->setDate(QDate(t.year(), t.month(), 1));
    RzDateTimeEdit2->setDate(t);
    const QString all = QStringLiteral("全部");
    fill(ComboBox1, QStringList{all} + pickList(QStringLiteral("收支单类别")), all);
    fill(ComboBox2, QStringList{all} + pickList(QStringLiteral("收支单位")), all);
    QStringList staff{all};
    try {
        for (const QVariant& v : Db::main().column(QStringLiteral("SELECT 姓名 FROM 员工资料表 ORDER BY ID"))) staff << v.toString();
    } catch (const DbError&) {
    }
    fill(ComboBox3, staff, all);
    fill(ComboBox4, staff, all);
}

void TShouZhiHuizong::FlatButton89Click() {
    Form1().AddLog(QStringLiteral("其它收支汇总查询"));
    Voucher::SummaryFilters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.category = ComboBox1->currentText();
    f.counterparty = ComboBox2->currentText();
    f.handler = ComboBox3->currentText();
    f.user = ComboBox4->currentText();
    const Voucher::Statement s = Voucher::summaryQuery(f);
    ShowSQLTable().ShowQuery(QStringLiteral(" 收支汇总-") + ComboBox3->currentText(), s.sql, s.params);
}
