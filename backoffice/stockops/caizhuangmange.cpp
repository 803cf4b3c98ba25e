#include "backoffice/stockops/caizhuangmange.h"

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
#include "backoffice/stockops/caizhuangform.h"
#include "backoffice/stockops/caizhuang_look.h"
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
QPointer<TCaiZhuangMange> g_list;

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
}  // namespace

TCaiZhuangMange& CaiZhuangMange() { return onceWindow(g_list); }

TCaiZhuangMange::TCaiZhuangMange() {
    setWindowTitle(QStringLiteral("拆装明细"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TCaiZhuangMange::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton3 = tool("新增", &TCaiZhuangMange::ToolButton3Click);
    ToolButton5 = tool("删除", &TCaiZhuangMange::ToolButton5Click);
    ToolButton6 = tool("查 询", &TCaiZhuangMange::ToolButton6Click);
    ToolButton14 = tool("刷新", &TCaiZhuangMange::ToolButton14Click);
    ToolButton1 = tool("首条", &TCaiZhuangMange::ToolButton1Click);
    ToolButton2 = tool("末条", &TCaiZhuangMange::ToolButton2Click);
    ToolButton12 = tool("今天", &TCaiZhuangMange::ToolButton12Click);
    ToolButton13 = tool("本月", &TCaiZhuangMange::ToolButton13Click);
    ToolButton17 = tool("上月", &TCaiZhuangMange::ToolButton17Click);
    ToolButton18 = tool("今年", &TCaiZhuangMange::ToolButton18Click);
    ToolButton19 = tool("全部", &TCaiZhuangMange::ToolButton19Click);
    ToolButton7 = tool("打印", &TCaiZhuangMange::ToolButton7Click);
    ToolButton8 = tool("预览", &TCaiZhuangMange::ToolButton8Click);
    ToolButton16 = tool("导出", &TCaiZhuangMange::ToolButton16Click);

    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), Panel3), 0, 0, 1, 2);
    RzDateTimeEdit1 = dateEdit(Panel3);
    RzDateTimeEdit2 = dateEdit(Panel3);
    for (auto [b, n] : {std::pair{&RzComboBox1, 1}, {&RzComboBox3, 3}, {&RzComboBox4, 4}, {&RzComboBox5, 5}}) {
        *b = listBox(Panel3, QStringLiteral("RzComboBox%1").arg(n));
        connect((*b)->lineEdit(), &QLineEdit::returnPressed, this, &TCaiZhuangMange::SpeedButton1Click);
        connect(*b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    }
    int r = 1;
    auto put = [&](const char* caption, QWidget* w) {
        f->addWidget(new QLabel(QString::fromUtf8(caption), Panel3), r, 0);
        f->addWidget(w, r++, 1);
    };
    put("开始时间：", RzDateTimeEdit1);
    put("结束时间：", RzDateTimeEdit2);
    put("仓    库：", RzComboBox1);
    put("拆装类别：", RzComboBox3);
    put("拆装说明：", RzComboBox4);
    put("操 作 员：", RzComboBox5);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);
    Panel3->setVisible(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &TCaiZhuangMange::SpeedButton1Click);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(ADOQuery1);

    FlatButton3 = new QPushButton(QStringLiteral("查看所选拆装单"), this);
    FlatButton10 = new QPushButton(QStringLiteral("拆装明细记录查询"), this);
    FlatButton1 = new QPushButton(QStringLiteral("拆装明细汇总表"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton3, FlatButton10, FlatButton1}) b->addWidget(p);
    b->addStretch();
    connect(FlatButton3, &QPushButton::clicked, this, &TCaiZhuangMange::FlatButton3Click);
    connect(FlatButton10, &QPushButton::clicked, this, &TCaiZhuangMange::FlatButton10Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TCaiZhuangMange::FlatButton1Click);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton3Click(); });
    DBGrideh1->view()->installEventFilter(this);

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    status->addWidget(StatusCount);
    status->addWidget(new QLabel(QStringLiteral("默认显示本月数据"), this), 1);
    connect(DBGrideh1, &DataGrid::rowsChanged, this,
            [this] { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount())); });

    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGrideh1, 1);
    right->addLayout(b);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("拆装明细"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 600);
}

bool TCaiZhuangMange::eventFilter(QObject* o, QEvent* e) {
    if (o == DBGrideh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FlatButton3Click();
            return true;
        }
        if (key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TCaiZhuangMange::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TCaiZhuangMange::FormShow() {
    const MainState& s = Form1().state();
    fill(RzComboBox1, s.warehouses.items, {});
    fill(RzComboBox3, {QStringLiteral("拆开"), QStringLiteral("生成")}, {});
    fill(RzComboBox5, s.salesmen.items, {});
    DBGrideh1->restoreLayout(QStringLiteral("CaiZhuang1"));
    Form1().AddLog(QStringLiteral("查看拆装明细"));
    ToolButton13Click();
}

void TCaiZhuangMange::run(const Assembly::Statement& s) {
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
        const QStringList shown = {"单号", "日期", "拆装类别", "仓库", "拆装数量", "拆装说明", "操作员", "时间"};
        for (int c = 0; c < DBGrideh1->columnCount(); ++c)
            DBGrideh1->setColumnVisible(c, shown.contains(DBGrideh1->fieldName(c)));
        for (int i = 0; i < shown.size(); ++i)
            if (int c = DBGrideh1->columnIndex(shown[i]); c >= 0) DBGrideh1->moveColumn(c, i);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("单号")); c >= 0)
            DBGrideh1->setFooter(c, DataGrid::Footer::Text, QStringLiteral("合计："));
        if (int c = DBGrideh1->columnIndex(QStringLiteral("拆装数量")); c >= 0) DBGrideh1->setFooter(c, DataGrid::Footer::Sum);
        if (int c = DBGrideh1->columnIndex(QStringLiteral("日期")); c >= 0) DBGrideh1->setFormat(c, DataGrid::Format::Date);
    }
    if (ADOQuery1->count() > 0) {
        DBGrideh1->setCurrentRow(0);
        DBGrideh1->setFocus();
    }
    StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount()));
}

void TCaiZhuangMange::SpeedButton1Click() {
    Assembly::Filters f;
    f.from = RzDateTimeEdit1->date();
    f.to = RzDateTimeEdit2->date();
    f.warehouse = RzComboBox1->currentText();
    f.kind = RzComboBox3->currentText();
    f.note = RzComboBox4->currentText();
    f.user = RzComboBox5->currentText();
    run(Assembly::listQuery(f));
}

void TCaiZhuangMange::quickRange(const QDate& from, const QDate& to) {
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    for (QComboBox* b : {RzComboBox1, RzComboBox3, RzComboBox4, RzComboBox5}) {
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
    SpeedButton1Click();
}

void TCaiZhuangMange::ToolButton12Click() { quickRange(Clock::today(), Clock::today()); }
void TCaiZhuangMange::ToolButton13Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), t.month(), 1), t);
}
void TCaiZhuangMange::ToolButton17Click() {
    const QDate t = Clock::today();
    const QDate first(t.year(), t.month(), 1);
    quickRange(first.addMonths(-1), first.addDays(-1));
}
void TCaiZhuangMange::ToolButton18Click() {
    const QDate t = Clock::today();
    quickRange(QDate(t.year(), 1, 1), t);
}
void TCaiZhuangMange::ToolButton19Click() { quickRange(QDate(2001, 1, 1), QDate(2079, 1, 1)); }

void TCaiZhuangMange::ToolButton1Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
}
void TCaiZhuangMange::ToolButton2Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(DBGrideh1->rowCount() - 1);
}
void TCaiZhuangMange::ToolButton14Click() {
    if (haveLast_) run(last_);
}
void TCaiZhuangMange::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

void TCaiZhuangMange::ToolButton3Click() {
    if (!hasRight(53)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(&CaiZhuangForm());
}

QVariantMap TCaiZhuangMange::currentRow() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return {};
    return ADOQuery1->rowMap(DBGrideh1->sourceRow(r));
}

void TCaiZhuangMange::FlatButton3Click() {
    const QVariantMap row = currentRow();
    TCaiZhuang_LOOK& w = CaiZhuang_LOOK();
    w.moveList = [this](int by) {
        const int r = DBGrideh1->currentRow() + by;
        if (r < 0 || r >= DBGrideh1->rowCount()) return false;
        DBGrideh1->setCurrentRow(r);
        return true;
    };
    w.listNumber = [this] { return currentRow().value(QStringLiteral("单号")).toString(); };
    w.load(row.value(QStringLiteral("单号")).toString());
}

void TCaiZhuangMange::ToolButton5Click() {
    if (!hasRight(55)) {
        Msg::info(QStringLiteral("您没有55号权限!"));
        return;
    }
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (!Msg::okCancel(QStringLiteral("确认删除这张拆装单吗?"))) return;
    try {
        Assembly::remove(Db::main(), row.value(QStringLiteral("单号")).toString(),
                         row.value(QStringLiteral("编号")).toLongLong(), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败，拆装单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
    Form1().RefreshSummary();
}

void TCaiZhuangMange::report(const QString& title, const QString& head, const QString& tail) {
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(title);
    d.DateField = QStringLiteral("日期");
    d.SelectHead = head;
    d.SelectTail = tail;
    d.FilterField = QStringLiteral("仓库");
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}

void TCaiZhuangMange::FlatButton10Click() {
    report(QStringLiteral("拆装明细记录查询"), Assembly::lineReportHead(), Assembly::lineReportTail());
}

void TCaiZhuangMange::FlatButton1Click() {
    report(QStringLiteral("拆装明细汇总表"), Assembly::summaryHead(), Assembly::summaryTail());
}

void TCaiZhuangMange::ToolButton7Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("库 存 商 品 拆 装 明 细");
    DBGrideh1->print(o, Form1().state().opt.OptAskPrinter);
}

void TCaiZhuangMange::ToolButton8Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("库 存 商 品 拆 装 明 细");
    DBGrideh1->printPreview(o);
}

void TCaiZhuangMange::ToolButton16Click() { ExportGrid(*DBGrideh1, QStringLiteral("拆装明细")); }

void TCaiZhuangMange::closeEvent(QCloseEvent* e) {
    DBGrideh1->saveLayout(QStringLiteral("CaiZhuang1"));
    QWidget::closeEvent(e);
}
