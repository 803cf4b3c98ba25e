/*
 * Builds the common form of the voucher windows and does the work that needs no database:
 * collecting the input, editing the line table, printing, exporting and closing. The header lives
 * in the input widgets and the lines in MemTableEh1, which the grid shows and the report prints.
 * header() gathers the widgets into a Voucher::Header, while postLines must run before the lines
 * are read if an edit may still be open. The Shape given at construction sets the captions and the
 * differences in printing.
 */
#include "backoffice/finance/voucherwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/voucherlines.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"

using namespace FinanceUi;

VoucherWindow::VoucherWindow(const Shape& shape) : shape_(shape) {
    setWindowTitle(shape.title);
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    OperatorEdit = new QLineEdit(this);
    OperatorEdit->setReadOnly(true);
    // Going through the addresses of the members lets one loop create the boxes and store each in
    // its own field.
    for (QComboBox** b : {&FlatComboBox1, &FlatComboBox2, &FlatComboBox3, &FlatComboBox4, &FlatComboBox5, &FlatComboBox6,
                          &FlatComboBox7, &ComboBox1})
        *b = listBox(this);
    ComboBox1->setMinimumWidth(160);
    RzCheckBox1 = new QCheckBox(QStringLiteral("直接生效"), this);

    auto* head = new QGridLayout;
    // Each entry takes two grid columns, the label and then its widget: c = 2 puts the label in
    // column 4 and the box in column 5.
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "日    期", RzDateTimeEdit1);
    put(0, 1, "单    号", RzEdit1);
    put(0, 2, "收支类别", FlatComboBox1);
    put(0, 3, "经 手 人", FlatComboBox2);
    put(1, 0, "收支单位", FlatComboBox3);
    put(1, 1, "使 用 人", FlatComboBox4);
    put(1, 2, "所属仓库", FlatComboBox5);

    MemTableEh1 = new MemTable(this);
    // The fields must exist before setupGrid attaches the table and addresses its columns by
    // number.
    VoucherLines::define(*MemTableEh1);
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    VoucherLines::setupGrid(*DBGridEh1, *MemTableEh1, shape.remarkCaption);

    bar_ = new QToolBar(this);
    // The returned action is kept because tool() uses it as the place to insert its buttons.
    formatLabel_ = bar_->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar_->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("导出到EXCEL")), &QAction::triggered, this, &VoucherWindow::EXCEL1Click);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports this position relative to the viewport, so it is mapped from
    // there; mapping from the view would shift the menu by the size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    auto* foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("附加说明"), this), 0, 0);
    foot->addWidget(FlatComboBox6, 0, 1, 1, 3);
    foot->addWidget(new QLabel(QStringLiteral("摘 要"), this), 1, 0);
    foot->addWidget(FlatComboBox7, 1, 1, 1, 3);
    foot->addWidget(new QLabel(QStringLiteral("操作员"), this), 2, 0);
    foot->addWidget(OperatorEdit, 2, 1);
    save_ = new QPushButton(shape.saveCaption, this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzCheckBox1);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(FlatButton1);
    foot->addLayout(buttons, 2, 2, 1, 2);

    auto* v = new QVBoxLayout(this);
    v->addWidget(bar_);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 820, 560);
    connect(FlatButton1, &QPushButton::clicked, this, &VoucherWindow::FlatButton1Click);
}

// Inserts before the format label, so the buttons stand left of the template box, in the order of
// the calls.
QToolButton* VoucherWindow::tool(const char* caption, std::function<void()> action) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(caption));
    bar_->insertWidget(formatLabel_, b);
    connect(b, &QToolButton::clicked, this, std::move(action));
    return b;
}

// Offers the .fr3 files of the template folder by name without path, sorted. The template
// remembered in the main state is preselected, or the default one if none is stored.
void VoucherWindow::fillTemplates() {
    QStringList templates;
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + Voucher::kTemplates + QLatin1Char('/'),
                                       QStringLiteral(".fr3")))
        templates << QFileInfo(f).fileName();
    templates.sort();
    const MainState& s = Form1().state();
    fill(ComboBox1, templates, s.VoucherTemplate.isEmpty() ? Voucher::kDefaultTemplate : s.VoucherTemplate);
}

// Takes the texts as they stand, without trimming or checking; that is left to
// Voucher::checkHeader. The lines are not part of the result.
Voucher::Header VoucherWindow::header() const {
    Voucher::Header h;
    h.number = RzEdit1->text();
    h.date = dateText(RzDateTimeEdit1->date());
    h.category = FlatComboBox1->currentText();
    h.handler = FlatComboBox2->currentText();
    h.counterparty = FlatComboBox3->currentText();
    h.user = FlatComboBox4->currentText();
    h.warehouse = FlatComboBox5->currentText();
    h.note = FlatComboBox6->currentText();
    h.summary = FlatComboBox7->currentText();
    h.valid = RzCheckBox1->isChecked();
    return h;
}

// The grid's row can differ from the table's, so it is translated by sourceRow before removing.
// With no current row nothing happens.
void VoucherWindow::removeCurrentLine() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
}

// Taking the focus from a cell editor inside the grid makes it hand over its text first; only then
// can posting the rows include it. Without this, the value being typed would be absent from
// whatever reads the table next. Focus elsewhere in the window is left alone.
void VoucherWindow::postLines() {
    if (QWidget* f = QApplication::focusWidget(); f && DBGridEh1->view()->isAncestorOf(f)) f->clearFocus();
    for (int r = 0; r < MemTableEh1->count(); ++r) MemTableEh1->post(r);
}

// Empties the lines before closing, so that whatever runs on close finds no entered lines.
void VoucherWindow::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

// Answers the report's variables by name; an unknown name gives an invalid QVariant. The totals
// come from the grid's footer, so the print shows the same figures as the screen. 经手人 is answered
// only if the shape asks for it.
QVariant VoucherWindow::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    if (name == QStringLiteral("公司名称")) return s.CompanyName;
    if (name == QStringLiteral("单号")) return RzEdit1->text();
    if (name == QStringLiteral("日期")) return RzDateTimeEdit1->text();
    if (name == QStringLiteral("收支类别")) return FlatComboBox1->currentText();
    if (name == QStringLiteral("收入总额")) return VoucherLines::footerText(*DBGridEh1, "inmoney");
    if (name == QStringLiteral("支出总额")) return VoucherLines::footerText(*DBGridEh1, "outmoney");
    if (name == QStringLiteral("收支单位")) return FlatComboBox3->currentText();
    if (name == QStringLiteral("使用人")) return FlatComboBox4->currentText();
    if (name == QStringLiteral("经手人") && shape_.handlerVariable) return FlatComboBox2->currentText();
    if (name == QStringLiteral("附加说明")) return FlatComboBox6->currentText();
    if (name == QStringLiteral("摘要")) return FlatComboBox7->currentText();
    if (name == QStringLiteral("操作员")) return s.CurrentUser;
    return {};
}

// A preview always posts open edits first, a direct print only if the shape says so. The variables
// are read through a callback into this window, so it has to outlive the document's use of them.
void VoucherWindow::print(bool preview) {
    if (preview || shape_.postBeforePrint) postLines();
    Report::Document doc = Report::Document::open(Voucher::kTemplates, ComboBox1->currentText().trimmed());
    doc.setModel(MemTableEh1);
    doc.setVariables([this](const QString& n) { return frxReport1GetValue(n); });
    if (preview) {
        doc.preview(this);
        return;
    }
    Report::PrintOptions o;
    // Applies to direct printing only, as the preview has returned above.
    o.askPrinter = Form1().state().opt.OptAskPrinter;
    doc.print(o);
}

void VoucherWindow::ToolButton5Click() { print(true); }
void VoucherWindow::ToolButton3Click() { print(false); }

void VoucherWindow::EXCEL1Click() { ExportGrid(*DBGridEh1, QStringLiteral("收支单") + RzEdit1->text()); }

// The layout is stored under one fixed key, so windows built on this class share it and the last
// one closed decides.
void VoucherWindow::closeEvent(QCloseEvent* e) {
    DBGridEh1->saveLayout(QStringLiteral("shouzhidan"));
    QWidget::closeEvent(e);
}
