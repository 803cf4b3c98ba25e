#include "backoffice/stockops/diaobomanger.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/stockops/diaobo_add.h"
#include "backoffice/stockops/diaobo_look.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaoboManger> g_list;

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TDiaoboManger& DiaoboManger() { return onceWindow(g_list); }

TDiaoboManger::TDiaoboManger() {
    setWindowTitle(QStringLiteral("调拨明细"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TDiaoboManger::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton3 = tool("新增", &TDiaoboManger::ToolButton3Click);
    ToolButton5 = tool("删除", &TDiaoboManger::ToolButton5Click);
    ToolButton6 = tool("查 询", &TDiaoboManger::ToolButton6Click);
    ToolButton14 = tool("刷新", &TDiaoboManger::ToolButton14Click);
    ToolButton1 = tool("首条", &TDiaoboManger::ToolButton1Click);
    ToolButton2 = tool("末条", &TDiaoboManger::ToolButton2Click);
    ToolButton12 = tool("今天", &TDiaoboManger::ToolButton12Click);
    ToolButton13 = tool("本月", &TDiaoboManger::ToolButton13Click);
    ToolButton17 = tool("上月", &TDiaoboManger::ToolButton17Click);
    ToolButton18 = tool("今年", &TDiaoboManger::ToolButton18Click);
    ToolButton19 = tool("全部", &TDiaoboManger::ToolButton19Click);
    ToolButton7 = tool("打印", &TDiaoboManger::ToolButton7Click);
    ToolButton8 = tool("预览", &TDiaoboManger::ToolButton8Click);
    ToolButton16 = tool("导出", &TDiaoboManger::ToolButton16Click);

    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), Panel3), 0, 0, 1, 2);
    RzDateTimeEdit1 = dateEdit(Panel3);
    RzDateTimeEdit2 = dateEdit(Panel3);
    int n = 1;
    for (QComboBox** b : {&RzComboBox1, &RzComboBox2, &RzComboBox3, &RzComboBox4, &RzComboBox5}) {
        *b = listBox(Panel3, QStringLiteral("RzComboBox%1").arg(n++));
        connect((*b)->lineEdit(), &QLineEdit::returnPressed, this, &TDiaoboManger::SpeedButton1Click);
        connect(*b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    }
    int r = 1;
    auto put = [&](const char* caption, QWidget* w) {
        f->addWidget(new QLabel(QString::fromUtf8(caption), Panel3), r, 0);
        f->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("目标仓库：", RzComboBox1);
    put("来源仓库：", RzComboBox2);
    put("调拨原因：", RzComboBox3);
    put("附加说明：", RzComboBox4);
    put("经 手 人：", RzComboBox5);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);
    Panel3->setVisible(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TDiaoboManger::SpeedButton1Click);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(ADOQuery1);

    FlatButton1 = new QPushButton(QStringLiteral("查看所选调拨单"), this);
    FlatButton2 = new QPushButton(QStringLiteral("确认有效进账"), this);
    FlatButton10 = new QPushButton(QStringLiteral("调拨明细记录查询"), this);
    FlatButton3 = new QPushButton(QStringLiteral("调拨明细汇总表"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton1, FlatButton2, FlatButton10, FlatButton3}) b->addWidget(p);
    b->addStretch();
    connect(FlatButton1, &QPushButton::clicked, this, &TDiaoboManger::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TDiaoboManger::FlatButton2Click);
    connect(FlatButton10, &QPushButton::clicked, this, &TDiaoboManger::FlatButton10Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TDiaoboManger::FlatButton3Click);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton1Click(); });
    DBGrideh1->view()->installEventFilter(this);

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    status->addWidget(StatusCount, 1);
    connect(DBGrideh1, &DataGrid::rowsChanged, this,
            [this] { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount())); });

    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGrideh1, 1);
    right->addLayout(b);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("调拨明细"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 600);
}

bool TDiaoboManger::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrideh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FlatButton1Click();
            return true;
        }
        if (key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TDiaoboManger::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TDiaoboManger::FormShow() {
    const MainState& s = Form1().state();
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox2, s.warehouses.items, {});
    fill(RzComboBox5, s.salesmen.items, {});
    fill(RzComboBox3, pickList(QStringLiteral("调拨原因")), {});
    fill(RzComboBox4, pickList(QStringLiteral("调拨单附加说明")), {});
    DBGrideh1->restoreLayout(QStringLiteral("diaobo1"));
    Form1().AddLog(QStringLiteral("查看调拨明细"));
    ToolButton13Click();
}

void TDiaoboManger::run(const Transfer::Statement& s) {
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
    if (!columnsSet_) {
        columnsSet_ = true;
        // Columns in the list's order; the rest hidden.
        const QStringList shown = {"日期", "单号", "目标仓库", "来源仓库", "调拨原因", "附加说明", "件数", "经手人", "有效"};
        for (int c = 0; c < DBGrideh1->columnCount(); ++c)
            DBGrideh1->setColumnVisible(c, shown.contains(DBGrideh1->fieldName(c)));
        for (int i = 0; i < shown.size(); ++i)
            if (int c = DBGrideh1->columnIndex(shown[i]); c >= 0) DBGrideh1->moveColumn(c, i);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("件数")); c >= 0) DBGrideh1->setFooter(c, DataGrid::Footer::Sum);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("有效")); c >= 0) DBGrideh1->setFormat(c, DataGrid::Format::Flag);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("日期")); c >= 0) DBGrideh1->setFormat(c, DataGrid::Format::Date);
    }
    if (ADOQuery1->count() > 0) {
        DBGrideh1->setCurrentRow(0);
        DBGrideh1->setFocus();
    }
    StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount()));
}

void TDiaoboManger::SpeedButton1Click() {
    Transfer::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.target = RzComboBox1->currentText();
    f.source = RzComboBox2->currentText();
    f.reason = RzComboBox3->currentText();
    f.note = RzComboBox4->currentText();
    f.handler = RzComboBox5->currentText();
    run(Transfer::listQuery(f));
}

void TDiaoboManger::quickRange(const QDate& from, const QDate& to) {
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
    SpeedButton1Click();
}

void TDiaoboManger::ToolButton12Click() { quickRange(Clock::today(), Clock::today()); }
void TDiaoboManger::ToolButton13Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), t.month(), 1), t);
}
void TDiaoboManger::ToolButton17Click() {
    const QDate t = Clock::today();
    const QDate first(t.year(), t.month(), 1);
    quickRange(first.addMonths(-1), first.addDays(-1));
}
void TDiaoboManger::ToolButton18Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), 1, 1), t);
}
void TDiaoboManger::ToolButton19Click() { quickRange(QDate(2001, 1, 1), QDate(2079, 1, 1)); }

void TDiaoboManger::ToolButton1Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
}
void TDiaoboManger::ToolButton2Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(DBGrideh1->rowCount() - 1);
}
void TDiaoboManger::ToolButton14Click() {
    if (haveLast_) run(last_);
}
void TDiaoboManger::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

void TDiaoboManger::ToolButton3Click() {
    if (!hasRight(59)) {
        Msg::info(QStringLiteral("您没有59权限!"));
        return;
    }
    showRestored(&Diaobo_ADD());
}

QVariantMap TDiaoboManger::currentRow() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return {};
    return ADOQuery1->rowMap(DBGrideh1->sourceRow(r));
}

void TDiaoboManger::FlatButton1Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    TDiaobo_Look& w = Diaobo_Look();
    w.moveList = [this](int by) {
        const int r = DBGrideh1->currentRow() + by;
        if (r < 0 || r >= DBGrideh1->rowCount()) return false;
        DBGrideh1->setCurrentRow(r);
        return true;
    };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    w.load(row.value(QStringLiteral("单号")).toString());
}

void TDiaoboManger::ToolButton5Click() {
    if (!hasRight(60)) {
        Msg::info(QStringLiteral("您没有60号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    if (!Msg::okCancel(QStringLiteral("确认删除这张调拨单吗?单号：") + number)) return;
    try {
        Transfer::remove(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，调拨单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完毕！请稍后3-5秒刷新数据。"));
    ToolButton14Click();
}

void TDiaoboManger::FlatButton2Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (DbValue::isSet(row.value(QStringLiteral("有效")))) {
        Msg::info(QStringLiteral("该调拨单已是有效状态！"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定所选调拨单设为生效吗?"))) return;
    const QString number = row.value(QStringLiteral("单号")).toString();
    try {
        Transfer::confirm(Db::main(), number, user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("操作失败，调拨单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完毕，有3-5秒的延迟，请稍后刷新。"));
    Form1().RefreshSummary();
}

void TDiaoboManger::report(const QString& title, const QString& head, const QString& tail) {
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(title);
    d.DateField = QStringLiteral("日期");
    d.SelectHead = head;
    d.SelectTail = tail;
    d.FilterField = QStringLiteral("目标仓库");
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}

void TDiaoboManger::FlatButton10Click() {
    const bool cost = hasRight(35);
    report(QStringLiteral("调拨明细记录查询"), Transfer::lineReportHead(cost), Transfer::lineReportTail(cost));
}

void TDiaoboManger::FlatButton3Click() {
    const bool cost = hasRight(35);
    report(QStringLiteral("调拨明细汇总表"), Transfer::summaryHead(cost), Transfer::summaryTail(cost));
}

void TDiaoboManger::ToolButton7Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("调 拨 记 录");
    DBGrideh1->print(o, Form1().state().opt.OptAskPrinter);
}

void TDiaoboManger::ToolButton8Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("调 拨 记 录");
    DBGrideh1->printPreview(o);
}

void TDiaoboManger::ToolButton16Click() { ExportGrid(*DBGrideh1, QStringLiteral("调拨明细")); }

void TDiaoboManger::closeEvent(QCloseEvent* e) {
    DBGrideh1->saveLayout(QStringLiteral("diaobo1"));
    QWidget::closeEvent(e);
}
