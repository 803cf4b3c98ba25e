#include "backoffice/stockops/pandian_look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/stocktakelines.h"
#include "common/db.h"
#include "common/documents/stocktake.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/numberformat.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TPandian_Look> g_window;
QString qtyText(double v) { return NumberFormat::trimmed(v, 2); }
}  // namespace

TPandian_Look& Pandian_Look() { return onceWindow(g_window); }

TPandian_Look::TPandian_Look() {
    setWindowTitle(QStringLiteral("查看盘点单"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setReadOnly(true);
    SummaryEdit = new QLineEdit(this);
    FlatComboBox1 = listBox(this, QStringLiteral("FlatComboBox1"));
    FlatComboBox2 = listBox(this, QStringLiteral("FlatComboBox2"));
    FlatComboBox3 = listBox(this, QStringLiteral("FlatComboBox3"));
    FlatComboBox4 = listBox(this, QStringLiteral("FlatComboBox4"));
    ComboBox1 = listBox(this, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    GainQty = new QLabel(this);
    LossQty = new QLabel(this);
    GainAmount = new QLabel(this);
    LossAmount = new QLabel(this);

    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "盘点日期：", RzDateTimeEdit1);
    put(0, 1, "单    号：", RzEdit1);
    put(0, 2, "盘点类别：", FlatComboBox1);
    put(0, 3, "盘点仓库：", FlatComboBox2);
    put(1, 0, "盘点方法：", FlatComboBox3);
    put(1, 1, "盘点人员：", FlatComboBox4);
    put(1, 2, "操 作 员：", OperatorEdit);
    put(1, 3, "盘点概况：", SummaryEdit);

    MemTableEh1 = new MemTable(this);
    StockTakeLines::define(*MemTableEh1);
    // Lines edited here add up their partial counts as the entry window's do; a loaded line keeps
    // its stored count (a sheet counted without the parts would otherwise load as counted 0).
    MemTableEh1->setPostHook([this](MemTable& t, int row) {
        StockTakeLines::work(t, row, !loading_ && StockTakeLines::partsShown(*DBGridEh1));
    });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);
    StockTakeLines::setupGrid(*DBGridEh1, *MemTableEh1, Form1().state());
    DBGridEh1->setEnterMovesToNextCell(true);

    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TPandian_Look::*command)()) { return StockOpsUi::tool(bar, this, caption, command); };
    ToolButton1 = tool("上  页", &TPandian_Look::ToolButton1Click);
    ToolButton9 = tool("下  页", &TPandian_Look::ToolButton9Click);
    ToolButton11 = tool("编 辑", &TPandian_Look::ToolButton11Click);
    ToolButton12 = tool("添 加", &TPandian_Look::ToolButton12Click);
    ToolButton2 = tool("删 除", &TPandian_Look::ToolButton2Click);
    ToolButton3 = tool("打印(&P)", &TPandian_Look::ToolButton3Click);
    ToolButton5 = tool("预览(&V)", &TPandian_Look::ToolButton5Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TPandian_Look::N1Click);
    popupOnGrid(*DBGridEh1, menu);

    auto* foot = new QHBoxLayout;
    for (auto [caption, label] : {std::pair{"盘盈总量：", GainQty}, {"盘亏总量：", LossQty}, {"盘盈总额：", GainAmount},
                                  {"盘亏总额：", LossAmount}}) {
        foot->addWidget(new QLabel(QString::fromUtf8(caption), this));
        foot->addWidget(label);
    }
    foot->addStretch();
    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    foot->addWidget(FlatButton2);
    connect(FlatButton2, &QPushButton::clicked, this, &TPandian_Look::FlatButton2Click);

    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("查看盘点单"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 960, 600);
    lock();
}

void TPandian_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TPandian_Look::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("pandian3"), s);
    fillTemplates(ComboBox1, StockTake::kTemplates, s.StockTakeTemplate, StockTake::kDefaultTemplate);
}

void TPandian_Look::lock() {
    DBGridEh1->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton12, ToolButton2, RzDateTimeEdit1, FlatComboBox1, FlatComboBox2,
                                                      FlatComboBox3, FlatComboBox4, SummaryEdit})
        w->setEnabled(false);
}

void TPandian_Look::load(const QString& number) {
    MemTableEh1->clear();
    StockTake::Header h;
    QList<StockTake::Line> lines;
    std::optional<StockTake::Totals> stored;
    try {
        h = StockTake::load(Db::main(), number);
        lines = StockTake::loadLines(Db::main(), number);
        stored = StockTake::storedTotals(Db::main(), number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("盘点单读取失败。\n") + e.message());
        return;
    }
    RzDateTimeEdit1->setDate(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(h.number);
    FlatComboBox4->setEditText(h.taker);
    FlatComboBox2->setEditText(h.warehouse);
    FlatComboBox3->setEditText(h.method);
    FlatComboBox1->setEditText(h.category);
    SummaryEdit->setText(h.summary);
    OperatorEdit->setText(h.user);
    loading_ = true;
    for (const StockTake::Line& l : lines) StockTakeLines::append(*MemTableEh1, l);
    loading_ = false;
    // After loading, the totals are the stored ones.
    if (stored) {
        GainQty->setText(qtyText(stored->gainQty));
        LossQty->setText(qtyText(stored->lossQty));
        GainAmount->setText(QStringLiteral("￥") + qtyText(stored->gainAmount));
        LossAmount->setText(QStringLiteral("￥") + qtyText(stored->lossAmount));
    }
    lock();
    showRestored(this);
    linesChanged();
}

void TPandian_Look::showTotals() {
    const StockTake::Totals t = StockTake::totals(StockTakeLines::read(*MemTableEh1));
    GainQty->setText(qtyText(t.gainQty));
    LossQty->setText(qtyText(t.lossQty));
    GainAmount->setText(QStringLiteral("￥") + qtyText(t.gainAmount));
    LossAmount->setText(QStringLiteral("￥") + qtyText(t.lossAmount));
}

void TPandian_Look::ToolButton11Click() {
    if (!hasRight(58)) {
        Msg::info(QStringLiteral("您没有58号权限!"));
        return;
    }
    RzDateTimeEdit1->setEnabled(true);
    DBGridEh1->setReadOnly(false);
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setColumnReadOnly(c, false);
    for (const char* f : {"商品编号", "pinming", "guige", "danwei", "pinpai", "leibie", "danjia", "jinjia", "shuliangcha"})
        DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QString::fromUtf8(f)), true);
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox1, FlatComboBox3, FlatComboBox4, SummaryEdit, ToolButton12,
                                                      ToolButton2})
        w->setEnabled(true);
}

void TPandian_Look::ToolButton12Click() {
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = QStringLiteral("查看盘点单");
    c.ReturnForm = this;
    c.TargetDataSet = MemTableEh1;
    showRestored(&c);
    c.FlatButton7Click();
}

void TPandian_Look::ToolButton2Click() {
    postEditing(*DBGridEh1);
    const int r = DBGridEh1->currentRow();
    if (r >= 0 && !MemTableEh1->isEmpty()) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    linesChanged();
}

void TPandian_Look::linesChanged() { DBGridEh1->refreshFooter(); }

void TPandian_Look::FlatButton2Click() {
    postEditing(*DBGridEh1);
    StockTake::Header h;
    h.number = RzEdit1->text();
    h.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.taker = FlatComboBox4->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.method = FlatComboBox3->currentText();
    h.category = FlatComboBox1->currentText();
    h.summary = SummaryEdit->text();
    const QList<StockTake::Line> lines = StockTakeLines::read(*MemTableEh1);
    const StockTake::Check c = StockTake::check(h, lines);
    if (c != StockTake::Check::Ok) {
        if (!StockTake::text(c).isEmpty()) Msg::info(StockTake::text(c));
        return;
    }
    showTotals();
    if (!Msg::okCancel(QStringLiteral("确认是否无误，保存吗?"))) return;
    try {
        StockTake::resave(Db::main(), h, lines, user(), Clock::now());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，盘点单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("盘点单修改完毕!"));
    Form1().RefreshSummary();
    close();
}

void TPandian_Look::ToolButton1Click() {
    if (moveList && listNumber && moveList(-1)) load(listNumber());
}
void TPandian_Look::ToolButton9Click() {
    if (moveList && listNumber && moveList(1)) load(listNumber());
}

QVariant TPandian_Look::frxReport1GetValue(const QString& name) const {
    StockTake::Header h;
    h.number = RzEdit1->text();
    h.date = RzDateTimeEdit1->text();
    h.taker = FlatComboBox4->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.method = FlatComboBox3->currentText();
    h.category = FlatComboBox1->currentText();
    h.summary = SummaryEdit->text();
    return StockTake::printValue(name, h, StockTake::totals(StockTakeLines::read(*MemTableEh1)), OperatorEdit->text());
}

void TPandian_Look::ToolButton5Click() {
    if (!hasRight(2)) {
        Msg::info(QStringLiteral("有2号权限的用户才能执行这个操作。"));
        return;
    }
    printDocument(this, StockTake::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, true);
}

void TPandian_Look::ToolButton3Click() {
    printDocument(this, StockTake::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, false);
}

void TPandian_Look::N1Click() { ExportGrid(*DBGridEh1, QStringLiteral("盘点单")); }

void TPandian_Look::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(QStringLiteral("pandian3"));
    QWidget::closeEvent(e);
}
