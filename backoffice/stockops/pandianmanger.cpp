#include "backoffice/stockops/pandianmanger.h"

#include <QAction>
#include <QApplication>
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
#include "backoffice/stockops/pandian_add.h"
#include "backoffice/stockops/pandian_look.h"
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
QPointer<TPandianManger> g_list;

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TPandianManger& PandianManger() { return onceWindow(g_list); }

TPandianManger::TPandianManger() {
    setWindowTitle(QStringLiteral("盘点明细"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TPandianManger::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton3 = tool("新增", &TPandianManger::ToolButton3Click);
    ToolButton5 = tool("删除", &TPandianManger::ToolButton5Click);
    ToolButton6 = tool("查 询", &TPandianManger::ToolButton6Click);
    ToolButton14 = tool("刷新", &TPandianManger::ToolButton14Click);
    ToolButton1 = tool("首条", &TPandianManger::ToolButton1Click);
    ToolButton2 = tool("末条", &TPandianManger::ToolButton2Click);
    ToolButton12 = tool("今天", &TPandianManger::ToolButton12Click);
    ToolButton13 = tool("本月", &TPandianManger::ToolButton13Click);
    ToolButton17 = tool("上月", &TPandianManger::ToolButton17Click);
    ToolButton18 = tool("今年", &TPandianManger::ToolButton18Click);
    ToolButton19 = tool("全部", &TPandianManger::ToolButton19Click);
    ToolButton7 = tool("打印", &TPandianManger::ToolButton7Click);
    ToolButton8 = tool("预览", &TPandianManger::ToolButton8Click);
    ToolButton16 = tool("导出", &TPandianManger::ToolButton16Click);

    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), Panel3), 0, 0, 1, 2);
    RzDateTimeEdit1 = dateEdit(Panel3);
    RzDateTimeEdit2 = dateEdit(Panel3);
    int n = 1;
    for (QComboBox** b : {&RzComboBox1, &RzComboBox2, &RzComboBox3, &RzComboBox4, &RzComboBox5}) {
        *b = listBox(Panel3, QStringLiteral("RzComboBox%1").arg(n++));
        connect((*b)->lineEdit(), &QLineEdit::returnPressed, this, &TPandianManger::SpeedButton1Click);
        connect(*b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    }
    int r = 1;
    auto put = [&](const char* caption, QWidget* w) {
        f->addWidget(new QLabel(QString::fromUtf8(caption), Panel3), r, 0);
        f->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("盘点仓库：", RzComboBox1);
    put("盘点类别：", RzComboBox2);
    put("盘点人员：", RzComboBox3);
    put("盘点方法：", RzComboBox4);
    put("盘点概况：", RzComboBox5);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);
    Panel3->setVisible(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TPandianManger::SpeedButton1Click);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(ADOQuery1);

    FlatButton2 = new QPushButton(QStringLiteral("查看所选盘点单"), this);
    FlatButton3 = new QPushButton(QStringLiteral("盘点明细记录查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("盘点明细汇总表"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton2, FlatButton3, FlatButton1}) b->addWidget(p);
    b->addStretch();
    connect(FlatButton2, &QPushButton::clicked, this, &TPandianManger::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TPandianManger::FlatButton3Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TPandianManger::FlatButton1Click);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton2Click(); });
    DBGrideh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (auto [caption, slot] : {std::pair{"所选删除", &TPandianManger::ToolButton5Click},
                                 {"列表单据全部删除", &TPandianManger::N3Click},
                                 {"导出EXCEL", &TPandianManger::ToolButton16Click}}) {
        auto* a = new QAction(QString::fromUtf8(caption), DBGrideh1->view());
        DBGrideh1->view()->addAction(a);
        connect(a, &QAction::triggered, this, slot);
    }
    DBGrideh1->view()->installEventFilter(this);

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    StatusProgress = new QLabel(this);
    status->addWidget(StatusCount);
    status->addWidget(StatusProgress, 1);
    connect(DBGrideh1, &DataGrid::rowsChanged, this,
            [this] { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount())); });

    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGrideh1, 1);
    right->addLayout(b);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("盘点明细"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 600);
}

bool TPandianManger::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrideh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FlatButton1Click();  // the summary, as the list always did
            return true;
        }
        if (key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TPandianManger::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TPandianManger::FormShow() {
    const MainState& s = Form1().state();
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox2, pickList(QStringLiteral("盘点类别")), {});
    fill(RzComboBox3, s.salesmen.items, {});
    DBGrideh1->restoreLayout(QStringLiteral("pandian1"));
    Form1().AddLog(QStringLiteral("查看盘点明细"));
    ToolButton13Click();
}

void TPandianManger::run(const StockTake::Statement& s) {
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
        const QStringList shown = {"盘点日期", "单号", "盘点仓库", "盘点类别", "盘点人员", "盘点方法", "盘点概况", "操作员", "有效"};
        for (int c = 0; c < DBGrideh1->columnCount(); ++c)
            DBGrideh1->setColumnVisible(c, shown.contains(DBGrideh1->fieldName(c)));
        for (int i = 0; i < shown.size(); ++i)
            if (int c = DBGrideh1->columnIndex(shown[i]); c >= 0) DBGrideh1->moveColumn(c, i);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("盘点日期")); c >= 0)
            DBGrideh1->setFooter(c, DataGrid::Footer::Text, QStringLiteral("合计："));
        for (const char* f : {"损失总量", "损失总额", "盘盈总量", "盘盈总额"})
            if (int c = DBGrideh1->columnIndex(QString::fromUtf8(f)); c >= 0) DBGrideh1->setFooter(c, DataGrid::Footer::Sum);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("有效")); c >= 0) DBGrideh1->setFormat(c, DataGrid::Format::Flag);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("盘点日期")); c >= 0) DBGrideh1->setFormat(c, DataGrid::Format::Date);
    }
    if (ADOQuery1->count() > 0) {
        DBGrideh1->setCurrentRow(0);
        DBGrideh1->setFocus();
    }
    StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount()));
}

void TPandianManger::SpeedButton1Click() {
    StockTake::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.warehouse = RzComboBox1->currentText();
    f.category = RzComboBox2->currentText();
    f.taker = RzComboBox3->currentText();
    f.method = RzComboBox4->currentText();
    f.summary = RzComboBox5->currentText();
    run(StockTake::listQuery(f));
}

void TPandianManger::quickRange(const QDate& from, const QDate& to) {
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
    SpeedButton1Click();
}

void TPandianManger::ToolButton12Click() { quickRange(Clock::today(), Clock::today()); }
void TPandianManger::ToolButton13Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), t.month(), 1), t);
}
void TPandianManger::ToolButton17Click() {
    const QDate t = Clock::today();
    const QDate first(t.year(), t.month(), 1);
    quickRange(first.addMonths(-1), first.addDays(-1));
}
void TPandianManger::ToolButton18Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), 1, 1), t);
}
void TPandianManger::ToolButton19Click() { quickRange(QDate(2001, 1, 1), QDate(2079, 1, 1)); }

void TPandianManger::ToolButton1Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
}
void TPandianManger::ToolButton2Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(DBGrideh1->rowCount() - 1);
}
void TPandianManger::ToolButton14Click() {
    if (haveLast_) run(last_);
}
void TPandianManger::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

void TPandianManger::ToolButton3Click() {
    if (!hasRight(56)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&Pandian_add());
}

QVariantMap TPandianManger::currentRow() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return {};
    return ADOQuery1->rowMap(DBGrideh1->sourceRow(r));
}

void TPandianManger::FlatButton2Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    TPandian_Look& w = Pandian_Look();
    w.moveList = [this](int by) {
        const int r = DBGrideh1->currentRow() + by;
        if (r < 0 || r >= DBGrideh1->rowCount()) return false;
        DBGrideh1->setCurrentRow(r);
        return true;
    };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    w.load(row.value(QStringLiteral("单号")).toString());
}

void TPandianManger::ToolButton5Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有58号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张盘点单吗?"))) return;
    try {
        StockTake::remove(Db::main(), row.value(QStringLiteral("单号")).toString(),
                          row.value(QStringLiteral("盘点日期")).toString().left(10), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，盘点单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
}

void TPandianManger::N3Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    if (ADOQuery1->isEmpty() || !Msg::okCancel(QStringLiteral("确认删除列表的全部盘点单吗?"))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int n = ADOQuery1->count();
    QString failed;
    for (int i = 0; i < n; ++i) {
        // Each sheet goes whole or stays whole.
        try {
            StockTake::remove(Db::main(), ADOQuery1->value(i, QStringLiteral("单号")).toString(), {}, user(), true);
        } catch (const DbError& e) {
            failed = e.message();
            break;
        }
        StatusProgress->setText(QStringLiteral("操作进度：%1/%2").arg(i + 1).arg(n));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::restoreOverrideCursor();
    Notifier::announce(Notifier::Stock);
    if (!failed.isEmpty()) Msg::error(QStringLiteral("删除没有全部完成。\n") + failed);
    else Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
}

void TPandianManger::report(const QString& title, const QString& head, const QString& tail) {
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(title);
    // The day part of 时间: the whole last day of the period counts.
    d.DateField = StockTake::reportDateField();
    d.SelectHead = head;
    d.SelectTail = tail;
    d.FilterField = title == QStringLiteral("盘点明细汇总表") ? QStringLiteral("仓库") : QStringLiteral("盘点仓库");
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}

void TPandianManger::FlatButton1Click() {
    report(QStringLiteral("盘点明细汇总表"), StockTake::summaryHead(), StockTake::summaryTail());
}

void TPandianManger::FlatButton3Click() { report(QStringLiteral("盘点明细记录查询"), StockTake::recordHead(), {}); }

void TPandianManger::ToolButton7Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("盘 点 记 录");
    DBGrideh1->print(o, Form1().state().opt.OptAskPrinter);
}

void TPandianManger::ToolButton8Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("盘 点 记 录");
    DBGrideh1->printPreview(o);
}

void TPandianManger::ToolButton16Click() { ExportGrid(*DBGrideh1, QStringLiteral("盘点仓库：")); }

void TPandianManger::closeEvent(QCloseEvent* e) {
    DBGrideh1->saveLayout(QStringLiteral("pandian1"));
    QWidget::closeEvent(e);
}
