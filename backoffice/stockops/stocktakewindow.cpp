/*
 * Builds the common body of the stock-taking windows and supplies their header and totals. The
 * rows of MemTableEh1 are the source of the totals: both the labels and the print values are
 * worked out from them through StockTakeLines::read(), so the labels are output only. A derived
 * window calls showLineTotals() after changing lines, or showTotals() with figures it already has,
 * because nothing here refreshes the labels by itself.
 */
#include "backoffice/stockops/stocktakewindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/stockops/stockopsui.h"
#include "backoffice/stockops/stocktakelines.h"
#include "platform/msg.h"
#include "platform/numberformat.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"

using namespace StockOpsUi;

namespace {
// Serves quantities and amounts alike, with 2 as the number of decimals.
QString qtyText(double v) { return NumberFormat::trimmed(v, 2); }
}  // namespace

StockTakeWindow::StockTakeWindow(const QString& title, const QString& section)
    : StockDocWindow({title, 960, section, StockTake::kTemplates, QStringLiteral("盘点单")}) {
    RzEdit1->setReadOnly(true);
    FlatComboBox1 = listBox(this, QStringLiteral("FlatComboBox1"));
    FlatComboBox2 = listBox(this, QStringLiteral("FlatComboBox2"));
    FlatComboBox3 = listBox(this, QStringLiteral("FlatComboBox3"));
    FlatComboBox4 = listBox(this, QStringLiteral("FlatComboBox4"));
    SummaryEdit = new QLineEdit(this);
    GainQty = new QLabel(this);
    LossQty = new QLabel(this);
    GainAmount = new QLabel(this);
    LossAmount = new QLabel(this);

    put(0, 0, "盘点日期：", RzDateTimeEdit1);
    put(0, 1, "单    号：", RzEdit1);
    put(0, 2, "盘点类别：", FlatComboBox1);
    put(0, 3, "盘点仓库：", FlatComboBox2);
    put(1, 0, "盘点方法：", FlatComboBox3);
    put(1, 1, "盘点人员：", FlatComboBox4);
    put(1, 3, "盘点概况：", SummaryEdit);

    // The fields must exist before the grid is set up, as setupGrid() finds its columns by their
    // names.
    StockTakeLines::define(*MemTableEh1);
    StockTakeLines::setupGrid(*DBGridEh1, *MemTableEh1, Form1().state());

    // Only the first element names std::pair; that fixes the element type for the brace-only ones
    // after it.
    for (auto [caption, label] : {std::pair{"盘盈总量：", GainQty}, {"盘亏总量：", LossQty}, {"盘盈总额：", GainAmount},
                                  {"盘亏总额：", LossAmount}}) {
        foot()->addWidget(new QLabel(QString::fromUtf8(caption), this));
        foot()->addWidget(label);
    }
    foot()->addStretch();
}

StockTake::Header StockTakeWindow::header(bool printed) const {
    StockTake::Header h;
    h.number = RzEdit1->text();
    // The fixed pattern keeps the stored text independent of the display format of the date box.
    h.date = printed ? RzDateTimeEdit1->text() : RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.taker = FlatComboBox4->currentText();
    h.warehouse = FlatComboBox2->currentText();
    h.method = FlatComboBox3->currentText();
    h.category = FlatComboBox1->currentText();
    h.summary = SummaryEdit->text();
    return h;
}

void StockTakeWindow::showTotals(const StockTake::Totals& t) {
    GainQty->setText(qtyText(t.gainQty));
    LossQty->setText(qtyText(t.lossQty));
    GainAmount->setText(QStringLiteral("￥") + qtyText(t.gainAmount));
    LossAmount->setText(QStringLiteral("￥") + qtyText(t.lossAmount));
}

void StockTakeWindow::showLineTotals() { showTotals(StockTake::totals(StockTakeLines::read(*MemTableEh1))); }

QVariant StockTakeWindow::frxReport1GetValue(const QString& name) const {
    // Header and totals are rebuilt for each value asked for, so a print follows the boxes and
    // rows as they are at that moment, not the labels.
    return StockTake::printValue(name, header(true), StockTake::totals(StockTakeLines::read(*MemTableEh1)), printedOperator());
}

void StockTakeWindow::ToolButton5Click() {
    // Without the right, the message is shown and the preview is never started.
    if (!hasRight(2)) {
        Msg::info(QStringLiteral("有2号权限的用户才能执行这个操作。"));
        return;
    }
    print(true);
}

void StockTakeWindow::ToolButton3Click() { print(false); }
