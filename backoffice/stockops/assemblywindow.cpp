/*
 * Holds what the two assembly windows do alike: it lays out tool bar, header boxes, tabs and
 * footer buttons, opens the product chooser on the shared line table, and prints from the boxes.
 * The constructor builds the widgets through AssemblyUi, and showEvent later runs the virtual
 * FormShow, so a derived window can extend what happens at each showing. Both grids show one
 * MemTable, which is why deleting or changing a line ends in linesChanged for both of them.
 */
#include "backoffice/stockops/assemblywindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

using namespace StockOpsUi;

// Tool buttons are inserted before the action in before_. That is first the 打印格式 label, so print
// and preview land left of it; afterwards it becomes the print button's action, so the commands a
// derived constructor adds line up left of print in the order they are created.
AssemblyWindow::AssemblyWindow(const QString& heading, const QString& saveCaption, bool view) : view_(view) {
    setWindowTitle(QStringLiteral("库存商品拆装"));
    bar_ = new QToolBar(this);
    QWidget* part = ui.build(this, Form1().state(), view);
    before_ = bar_->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar_->addWidget(ui.ComboBox1);
    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    // tool() returns the button, but inserting needs the QAction that wraps it, so the bar's
    // actions are searched for the one holding the print button.
    for (QAction* a : bar_->actions())
        if (bar_->widgetForAction(a) == ToolButton3) before_ = a;
    SpeedButton1 = new QPushButton(saveCaption, this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(SpeedButton1);
    foot->addWidget(FlatButton1);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(heading, this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar_);
    v->addWidget(part, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 960, 620);
}

QToolButton* AssemblyWindow::tool(const char* caption, std::function<void()> action) {
    return toolBefore(bar_, before_, this, caption, std::move(action));
}

void AssemblyWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Running FormShow for them would reset the date and reserve another number in the
    // entry window.
    if (!e->spontaneous()) FormShow();
}

void AssemblyWindow::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*ui.C_DBGridEh, QStringLiteral("Caizhuang1"), s);
    restoreGrid(*ui.Z_DBGridEh, QStringLiteral("Caizhuang2"), s);
    fillTemplates(ui.ComboBox1, Assembly::kTemplates, s.AssemblyDocTemplate, Assembly::kDefaultTemplate);
}

void AssemblyWindow::choose(const QString& kind) {
    // The chooser is a shared window, so its kind, target table and return window are set on every
    // call, before it is shown.
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kind;
    c.TargetDataSet = ui.MemTableEh1;
    c.ReturnForm = this;
    showRestored(&c);
    c.FlatButton7Click();
}

void AssemblyWindow::addLines(const QString& kind) {
    if (ui.FlatComboBox2->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请选择仓库！"));
        ui.FlatComboBox2->setFocus();
        return;
    }
    choose(kind);
}

void AssemblyWindow::linesChanged() {
    ui.C_DBGridEh->refreshFooter();
    ui.Z_DBGridEh->refreshFooter();
}

void AssemblyWindow::ToolButton8Click() {
    DataGrid* g = ui.apartActive() ? ui.C_DBGridEh : ui.Z_DBGridEh;
    const int r = g->currentRow();
    // The grid's row number is translated to the table's row, as the two need not agree. A row of
    // -1 means no current line, and nothing is removed.
    if (r >= 0 && !ui.MemTableEh1->isEmpty()) ui.MemTableEh1->removeAt(g->sourceRow(r));
    linesChanged();
}

QVariant AssemblyWindow::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    return Assembly::printValue(name, ui.doc(), {s.CurrentUser, s.CompanyName, s.CompanyUrl, s.CompanyPhone, !view_});
}

void AssemblyWindow::ToolButton5Click() {
    printDocument(this, Assembly::kTemplates, ui.ComboBox1, ui.MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, true);
}

void AssemblyWindow::ToolButton3Click() {
    printDocument(this, Assembly::kTemplates, ui.ComboBox1, ui.MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, false);
}

void AssemblyWindow::closeEvent(QCloseEvent* e) {
    // The section names must match those FormShow restores, or the saved column layout is not
    // found again.
    ui.C_DBGridEh->saveLayout(QStringLiteral("Caizhuang1"));
    ui.Z_DBGridEh->saveLayout(QStringLiteral("Caizhuang2"));
    QWidget::closeEvent(e);
}
