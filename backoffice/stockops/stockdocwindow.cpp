/*
 * Builds the common body of the stock-document windows and does the work they share: tool buttons,
 * header boxes, printing, export, removing lines and taking scanned codes. Derived windows fill
 * the bar, header and footer through tool(), put() and foot(). The lines live in MemTableEh1,
 * which the chooser, the scan and printing all use. Showing the window runs the derived
 * FormShow(), and closing it stores the grid's layout. scanCode() remembers its phase and the last
 * line between calls.
 */
#include "backoffice/stockops/stockdocwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

using namespace StockOpsUi;

StockDocWindow::StockDocWindow(const Shape& shape) : shape_(shape) {
    setWindowTitle(shape.title);
    RzEdit1 = new QLineEdit(this);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox1 = listBox(this, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    MemTableEh1 = new MemTable(this);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width

    bar_ = new QToolBar(this);
    // addWidget() returns the action wrapping the label. tool() uses it as its anchor, so buttons
    // stand left of the label in the order they are added.
    before_ = bar_->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar_->addWidget(ComboBox1);
    PopupMenu1 = new QMenu(this);
    popupOnGrid(*DBGridEh1, PopupMenu1);
    head_ = new QGridLayout;
    foot_ = new QHBoxLayout;

    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(shape.title, this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar_);
    v->addLayout(head_);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot_);
    WindowFit::fit(this, shape.width, 600);
}

QToolButton* StockDocWindow::tool(const char* caption, std::function<void()> action) {
    return toolBefore(bar_, before_, this, caption, std::move(action));
}

// The bar works with actions, so the button is traced back to the action that wraps it. Only
// buttons added afterwards are affected, and a button not on this bar leaves the anchor as it was.
void StockDocWindow::toolsBefore(QToolButton* b) {
    for (QAction* a : bar_->actions())
        if (bar_->widgetForAction(a) == b) before_ = a;
}

void StockDocWindow::put(int r, int c, const char* caption, QWidget* w) {
    // Each pair takes two grid columns: c = 2 puts the caption in column 4 and its box in column
    // 5.
    head_->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
    head_->addWidget(w, r, c * 2 + 1);
}

void StockDocWindow::print(bool preview) {
    printDocument(this, shape_.templates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); },
                  preview);
}

void StockDocWindow::removeCurrentLine() {
    const int r = DBGridEh1->currentRow();
    // The grid's row is translated with sourceRow() because the table counts rows in its own
    // order, which the displayed one need not match.
    if (r >= 0 && !MemTableEh1->isEmpty()) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    linesChanged();
}

void StockDocWindow::linesChanged() { DBGridEh1->refreshFooter(); }

void StockDocWindow::N1Click() { ExportGrid(*DBGridEh1, shape_.exportTitle.isEmpty() ? RzEdit1->text() : shape_.exportTitle); }

TSales_SelectPro& StockDocWindow::chooser(const QString& kind) {
    TSales_SelectPro& c = Sales_SelectPro();
    // All three are set on every call, so nothing remains from a window that used the chooser
    // before.
    c.DocKind = kind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    return c;
}

// With qtyMode, calls alternate between a code and its quantity, and quantityPhase_ says which one
// the text is. The quantity call returns false even when it succeeds, because it adds no line.
bool StockDocWindow::scanCode(QLineEdit* box, QString text, const QString& kind, const QString& qtyField, bool qtyMode,
                              const std::function<void(TSales_SelectPro&)>& several) {
    if (Form1().state().opt.OptBarcodeTruncate8) text = text.left(8);
    if (qtyMode && quantityPhase_) {
        const std::optional<double> qty = NumberInput::read(text);
        if (!qty) {
            // The phase and the box stay as they are, so the user can type the number again.
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return false;
        }
        // The quantity is for the line the scan added or raised (its unit replaced), not simply the
        // last line: a code already listed raises its own line.
        applyScannedQuantity(*MemTableEh1, qtyField, scanned_, *qty);
        box->clear();
        quantityPhase_ = false;
        linesChanged();
        return false;
    }
    TSales_SelectPro& c = chooser(kind);
    c.SearchMode.clear();
    c.FlatComboBox4->setEditText(text);
    c.FlatButton7Click();
    // Reset first, so that a code without a single match returns false below instead of naming the
    // line of an earlier scan.
    scanned_ = {};
    // Exactly one match is taken at once through the chooser's own button, and scannedLine() notes
    // which line that touched. No match goes the same way as several.
    if (c.resultCount() == 1) {
        scanned_ = scannedLine(*MemTableEh1, qtyField, [&c] { c.SpeedButton1Click(); });
    } else if (several) {
        several(c);
    } else {
        showRestored(&c);
        c.DBGridEh1->view()->setFocus();
    }
    box->clear();
    if (qtyMode) {
        // The 1 is selected, so typing replaces it, while Enter alone confirms a quantity of 1.
        box->setText(QStringLiteral("1"));
        box->selectAll();
        quantityPhase_ = true;
    }
    linesChanged();
    return scanned_.row >= 0;
}

QString StockDocWindow::terminalFile() {
    return Msg::openFile(QStringLiteral("请选择盘点机的数据文件"), appDir() + QStringLiteral("/data/"),
                         QStringLiteral("*.txt (*.txt)"));
}

void StockDocWindow::FlatButton1Click() {
    // Emptied before close(), so a derived closeEvent() already finds no lines.
    MemTableEh1->clear();
    close();
}

void StockDocWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and must not set the form up again. Every show by the program does run FormShow().
    if (!e->spontaneous()) FormShow();
}

void StockDocWindow::closeEvent(QCloseEvent* e) {
    // An override has to call this one, or the column layout is not kept.
    DBGridEh1->saveLayout(shape_.section);
    QWidget::closeEvent(e);
}
