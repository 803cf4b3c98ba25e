#include "backoffice/stockops/diaobo_look.h"

#include <QApplication>
#include <QCheckBox>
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
#include "backoffice/stockops/transferlines.h"
#include "common/db.h"
#include "common/documents/transfer.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaobo_Look> g_window;
}

TDiaobo_Look& Diaobo_Look() { return onceWindow(g_window); }
bool hasDiaobo_Look() { return !g_window.isNull(); }

TDiaobo_Look::TDiaobo_Look() {
    setWindowTitle(QStringLiteral("查看调拨单"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = listBox(this, QStringLiteral("FlatComboBox1"));
    FlatComboBox5 = listBox(this, QStringLiteral("FlatComboBox5"));
    FlatComboBox4 = listBox(this, QStringLiteral("FlatComboBox4"));
    FlatComboBox2 = listBox(this, QStringLiteral("FlatComboBox2"));
    ComboBox1 = listBox(this, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    FlatDBEdit3 = new QLineEdit(this);
    FlatDBEdit3->setReadOnly(true);
    edit1 = new QLineEdit(this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);

    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "日    期：", RzDateTimeEdit1);
    put(0, 2, "调拨到哪个仓库：", FlatComboBox1);
    put(0, 3, "来源仓库：", FlatComboBox5);
    put(1, 0, "操 作 员：", FlatDBEdit3);
    put(1, 1, "调拨原因：", FlatComboBox4);
    put(1, 2, "经 手 人：", FlatComboBox2);
    put(1, 3, "附加说明：", edit1);

    MemTableEh1 = new MemTable(this);
    TransferLines::define(*MemTableEh1);
    MemTableEh1->setPostHook([](MemTable& t, int row) {
        TransferLines::takeTypedAux(t, row);
        TransferLines::rebuildAux(t, row);
    });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    TransferLines::setupGrid(*DBGridEh1, *MemTableEh1, Form1().state(), true);

    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TDiaobo_Look::*command)()) { return StockOpsUi::tool(bar, this, caption, command); };
    ToolButton11 = tool("编 辑", &TDiaobo_Look::ToolButton11Click);
    ToolButton12 = tool("添 加", &TDiaobo_Look::ToolButton12Click);
    ToolButton2 = tool("删 除", &TDiaobo_Look::ToolButton2Click);
    ToolButton1 = tool("上  页", &TDiaobo_Look::ToolButton1Click);
    ToolButton9 = tool("下  页", &TDiaobo_Look::ToolButton9Click);
    ToolButton3 = tool("打印(&P)", &TDiaobo_Look::ToolButton3Click);
    ToolButton5 = tool("预览(&V)", &TDiaobo_Look::ToolButton5Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TDiaobo_Look::N1Click);
    popupOnGrid(*DBGridEh1, PopupMenu1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(RzCheckBox1);
    foot->addStretch();
    FlatButton2 = new QPushButton(QStringLiteral("保存修改(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    foot->addWidget(FlatButton2);
    foot->addWidget(FlatButton1);

    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("查看调拨单"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 900, 600);

    connect(FlatButton2, &QPushButton::clicked, this, &TDiaobo_Look::FlatButton2Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TDiaobo_Look::FlatButton1Click);
    Button1Click();
}

void TDiaobo_Look::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TDiaobo_Look::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("diaobo3"), s);
    auto keep = [](QComboBox* b, const QStringList& items) { fill(b, items, b->currentText()); };
    keep(FlatComboBox2, s.salesmen.items);
    keep(FlatComboBox1, s.warehouses.items);
    keep(FlatComboBox4, pickList(QStringLiteral("调拨原因")));
    const int cost = DBGridEh1->columnIndex(QStringLiteral("jinjia")), costSum = DBGridEh1->columnIndex(QStringLiteral("jinjiaxiaoji"));
    if (hasRight(35) && !costsDetached_) {
        DBGridEh1->setColumnVisible(cost, true);
        DBGridEh1->setColumnVisible(costSum, true);
    } else {
        // Without the right the cost columns go for as long as the window lives.
        DBGridEh1->setColumnVisible(cost, false);
        DBGridEh1->setColumnVisible(costSum, false);
        costsDetached_ = true;
    }
    fillTemplates(ComboBox1, Transfer::kTemplates, s.TransferDocTemplate, Transfer::kDefaultTemplate);
}

void TDiaobo_Look::load(const QString& number) {
    MemTableEh1->clear();
    const Db& db = Db::main();
    Transfer::Header h;
    QList<Transfer::Line> lines;
    try {
        h = Transfer::load(db, number);
        lines = Transfer::loadLines(db, number);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("调拨单读取失败。\n") + e.message());
        return;
    }
    FlatComboBox1->setEditText(h.target);
    FlatComboBox5->clear();
    FlatComboBox5->setEditText(h.source);
    FlatDBEdit3->setText(h.user);
    FlatComboBox2->setEditText(h.handler);
    RzDateTimeEdit1->setDate(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")));
    RzEdit1->setText(h.number);
    edit1->setText(h.note);
    FlatComboBox4->setEditText(h.reason);
    RzCheckBox1->setChecked(h.valid);
    for (const Transfer::Line& l : lines) TransferLines::append(*MemTableEh1, l, h.source);
    Button1Click();
    showRestored(this);
    linesChanged();
}

void TDiaobo_Look::Button1Click() {
    DBGridEh1->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RzDateTimeEdit1, FlatComboBox5, FlatComboBox1, FlatComboBox4, edit1,
                                                      FlatComboBox2, RzCheckBox1, ToolButton12, ToolButton2})
        w->setEnabled(false);
}

void TDiaobo_Look::ToolButton11Click() {
    if (!hasRight(60)) {
        Msg::info(QStringLiteral("您没有60号权限!"));
        return;
    }
    RzDateTimeEdit1->setEnabled(true);
    FlatComboBox5->setEnabled(false);
    FlatComboBox1->setEnabled(hasRight(63));
    DBGridEh1->setReadOnly(false);
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) DBGridEh1->setColumnReadOnly(c, true);
    DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QStringLiteral("moveshuliang")), false);
    DBGridEh1->setColumnReadOnly(DBGridEh1->columnIndex(QStringLiteral("danjia")), false);
    for (QWidget* w : std::initializer_list<QWidget*>{FlatComboBox2, FlatComboBox4, edit1, RzCheckBox1, ToolButton12, ToolButton2})
        w->setEnabled(true);
}

void TDiaobo_Look::ToolButton12Click() {
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = QStringLiteral("查看调拨单");
    c.ReturnForm = this;
    c.TargetDataSet = MemTableEh1;
    showRestored(&c);
    c.FlatButton7Click();
}

void TDiaobo_Look::ToolButton2Click() {
    postLines();
    const int r = DBGridEh1->currentRow();
    if (r >= 0 && !MemTableEh1->isEmpty()) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    linesChanged();
}

void TDiaobo_Look::linesChanged() { DBGridEh1->refreshFooter(); }

void TDiaobo_Look::postLines() {
    postEditing(*DBGridEh1);
}

void TDiaobo_Look::FlatButton2Click() {
    postLines();
    Transfer::Header h;
    h.number = RzEdit1->text();
    h.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.target = FlatComboBox1->currentText();
    h.source = FlatComboBox5->currentText();
    h.reason = FlatComboBox4->currentText();
    h.handler = FlatComboBox2->currentText();
    h.note = edit1->text();
    h.valid = RzCheckBox1->isChecked();
    const QList<Transfer::Line> lines = TransferLines::read(*MemTableEh1);
    Transfer::Check c = Transfer::checkHeader(h, true);
    if (c == Transfer::Check::Ok) c = Transfer::checkLines(lines);
    if (c != Transfer::Check::Ok) {
        Msg::info(Transfer::text(c));
        return;
    }
    for (const QString& w : Transfer::warnings(lines, false)) Msg::info(w);
    if (!Msg::okCancel(Transfer::question(h, lines))) return;
    try {
        Transfer::resave(Db::main(), h, lines, user(), Clock::nowText());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，调拨单没有改变。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成!"));
    Form1().RefreshSummary();
    close();
}

void TDiaobo_Look::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

void TDiaobo_Look::step(int by) {
    if (!moveList || !listNumber) return;
    if (!moveList(by)) return;
    load(listNumber());
}

void TDiaobo_Look::ToolButton1Click() { step(-1); }
void TDiaobo_Look::ToolButton9Click() { step(1); }

QVariant TDiaobo_Look::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    Transfer::Header h;
    h.number = RzEdit1->text();
    h.date = RzDateTimeEdit1->text();
    h.target = FlatComboBox1->currentText();
    h.source = FlatComboBox5->currentText();
    h.reason = FlatComboBox4->currentText();
    h.handler = FlatComboBox2->currentText();
    h.note = edit1->text();
    return Transfer::printValue(name, h, TransferLines::read(*MemTableEh1),
                                {FlatDBEdit3->text(), s.CompanyName, s.CompanyUrl, s.CompanyPhone, false});
}

void TDiaobo_Look::ToolButton5Click() {
    printDocument(this, Transfer::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, true);
}

void TDiaobo_Look::ToolButton3Click() {
    printDocument(this, Transfer::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, false);
}

void TDiaobo_Look::N1Click() { ExportGrid(*DBGridEh1, RzEdit1->text()); }

void TDiaobo_Look::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(QStringLiteral("diaobo3"));
    QWidget::closeEvent(e);
}
