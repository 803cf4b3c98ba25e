/*
 * Lays out the boxes, line grid and buttons that the transfer entry and view windows have in
 * common, and reads the boxes back into a Transfer::Header. The Shape passed to the constructor
 * fixes the titles and the layout, and its entry flag is kept in entry_ for printing later. Print
 * values are computed on demand from the boxes and MemTableEh1, so a line still being edited has
 * to be posted before a print can show it.
 */
#include "backoffice/stockops/transferwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/transferlines.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

using namespace StockOpsUi;

TransferWindow::TransferWindow(const Shape& shape)
    : StockDocWindow({shape.title, 900, shape.section, Transfer::kTemplates, {}}), entry_(shape.entry) {
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = listBox(this, QStringLiteral("FlatComboBox1"));
    source_ = listBox(this, shape.sourceName);
    FlatComboBox4 = listBox(this, QStringLiteral("FlatComboBox4"));
    FlatComboBox2 = listBox(this, QStringLiteral("FlatComboBox2"));
    FlatDBEdit3 = new QLineEdit(this);
    FlatDBEdit3->setReadOnly(true);
    edit1 = new QLineEdit(this);
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);

    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "日    期：", RzDateTimeEdit1);
    put(0, 2, "调拨到哪个仓库：", FlatComboBox1);
    put(0, 3, "来源仓库：", source_);
    put(1, 0, "操 作 员：", FlatDBEdit3);
    // The entry window has its barcode entry at (1, 1) and the note below the grid.
    const int at = shape.entry ? 2 : 1;
    // In the entry window these two take columns 2 and 3 and leave (1, 1) free; in the view they
    // move to 1 and 2, which leaves column 3 for the note.
    put(1, at, "调拨原因：", FlatComboBox4);
    put(1, at + 1, "经 手 人：", FlatComboBox2);
    if (!shape.entry) put(1, 3, "附加说明：", edit1);

    ToolButton3 = tool("打印(&P)", [this] { ToolButton3Click(); });
    ToolButton5 = tool("预览(&V)", [this] { ToolButton5Click(); });
    toolsBefore(ToolButton3);

    TransferLines::define(*MemTableEh1);
    TransferLines::setupGrid(*DBGridEh1, *MemTableEh1, Form1().state(), !shape.entry);

    if (shape.entry) {
        foot()->addWidget(new QLabel(QStringLiteral("附加说明："), this));
        foot()->addWidget(edit1, 1);
        foot()->addWidget(RzCheckBox1);
    } else {
        foot()->addWidget(RzCheckBox1);
        foot()->addStretch();
    }
    save_ = new QPushButton(shape.saveCaption, this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    foot()->addWidget(save_);
    foot()->addWidget(FlatButton1);
    connect(FlatButton1, &QPushButton::clicked, this, &TransferWindow::FlatButton1Click);
}

void TransferWindow::postLines() { postEditing(*DBGridEh1); }

Transfer::Header TransferWindow::header(bool printed) const {
    Transfer::Header h;
    h.number = RzEdit1->text();
    // A print follows the display format of the date box; otherwise the date is fixed as
    // yyyy-MM-dd, so it does not depend on that format and sorts correctly as text.
    h.date = printed ? RzDateTimeEdit1->text() : RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.target = FlatComboBox1->currentText();
    h.source = source_->currentText();
    h.reason = FlatComboBox4->currentText();
    h.handler = FlatComboBox2->currentText();
    h.note = edit1->text();
    h.valid = RzCheckBox1->isChecked();
    return h;
}

QVariant TransferWindow::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    // The header and the lines are read afresh for each value asked for, with nothing cached, so a
    // print shows the boxes as they are at that moment.
    return Transfer::printValue(name, header(true), TransferLines::read(*MemTableEh1),
                                {FlatDBEdit3->text(), s.CompanyName, s.CompanyUrl, s.CompanyPhone, entry_});
}

// The entry window prints the line being edited too; the view prints the lines as they stand.
void TransferWindow::ToolButton5Click() {
    if (entry_) postLines();
    print(true);
}

void TransferWindow::ToolButton3Click() {
    if (entry_) postLines();
    print(false);
}
