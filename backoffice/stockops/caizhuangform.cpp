/*
 * Enters a new assembly or disassembly document and saves it under a number reserved beforehand.
 * Each showing sets today's date, reserves a number for it and refills the warehouse and note
 * lists. Lines arrive in the shared table from the chooser, or from reload, which copies the
 * product's last bill of materials with current prices and stock. Saving can find the number
 * taken, in which case the entry is kept and a new number fetched. Closing clears the code boxes
 * and calls ClearEmptyDan for the current user.
 */
#include "backoffice/stockops/caizhuangform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/chooserservice.h"
#include "backoffice/sales/sales_selectpro.h"
#include "backoffice/stockops/stockopsui.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/notifier.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TCaiZhuangForm> g_window;
}

TCaiZhuangForm& CaiZhuangForm() { return onceWindow(g_window); }

// The base constructor has already built the boxes and the tool bar, so this one adds its commands
// left of print, puts a "…" button beside each code box and connects the signals.
TCaiZhuangForm::TCaiZhuangForm() : AssemblyWindow(QStringLiteral("新建拆装单"), QStringLiteral("确  定(&S)"), false) {
    ToolButton2 = tool("清空(&C)", [this] { ToolButton2Click(); });
    ToolButton9 = tool("添加(&A)", [this] { ToolButton9Click(); });
    ToolButton8 = tool("删除(&D)", [this] { ToolButton8Click(); });
    auto* pick1 = new QToolButton(this);
    pick1->setText(QStringLiteral("…"));
    auto* pick2 = new QToolButton(this);
    pick2->setText(QStringLiteral("…"));
    // Relies on the first item in the layout of the code box's parent being a nested layout. For a
    // plain widget itemAt(0)->layout() is null, so a change to how AssemblyUi::build arranges the
    // tab must be matched here.
    ui.apart.code->parentWidget()->layout()->itemAt(0)->layout()->addWidget(pick1);
    ui.made.code->parentWidget()->layout()->itemAt(0)->layout()->addWidget(pick2);
    connect(pick1, &QToolButton::clicked, this, &TCaiZhuangForm::FlatComboBox6ButtonClick);
    connect(pick2, &QToolButton::clicked, this, &TCaiZhuangForm::RzButtonEdit2ButtonClick);
    connect(ui.apart.code, &QLineEdit::returnPressed, this, &TCaiZhuangForm::loadlastprolist);
    connect(ui.made.code, &QLineEdit::returnPressed, this, &TCaiZhuangForm::loadprolist);
    // QLabel has no clicked signal, so the hints' mouse presses are caught in eventFilter.
    for (QLabel* l : {ui.apart.hint, ui.made.hint}) l->installEventFilter(this);

    connect(SpeedButton1, &QPushButton::clicked, this, &TCaiZhuangForm::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TCaiZhuangForm::FlatButton1Click);
    ui.RzDateTimeEdit1->installEventFilter(this);
    releaseOnQuit(this, Assembly::kTable, Assembly::kMarker);
}

// Watches the date box and the two hints. The base call returns false, so the event still reaches
// its widget and the date box handles its own loss of focus as usual.
bool TCaiZhuangForm::eventFilter(QObject* o, QEvent* e) {
    if (o == ui.RzDateTimeEdit1 && e->type() == QEvent::FocusOut) RzDateTimeEdit1Exit();
    if ((o == ui.apart.hint || o == ui.made.hint) && e->type() == QEvent::MouseButtonPress) static_cast<QWidget*>(o)->hide();
    return QWidget::eventFilter(o, e);
}

void TCaiZhuangForm::FormShow() {
    AssemblyWindow::FormShow();
    const MainState& s = Form1().state();
    // The date comes before reserveNumber, which makes the number from the date in the box. A date
    // left from an earlier showing would otherwise go into the number.
    ui.RzDateTimeEdit1->setDate(Clock::today());
    ui.RzPageControl1->setCurrentIndex(0);
    reserveNumber();
    fill(ui.FlatComboBox2, s.warehouses.items, s.UserDepartment);
    const QStringList notes = pickList(QStringLiteral("拆装说明"));
    // The first note is the default; value(0) gives an empty string when the list has no entries.
    fill(ui.FlatComboBox4, notes, notes.value(0));
    ui.apart.code->setFocus();
}

void TCaiZhuangForm::reserveNumber() {
    // When no number comes back, the box keeps the one it already shows.
    if (auto n = Makenewdanhao(Db::main(), Assembly::kTable, ui.RzDateTimeEdit1->date(), Assembly::kMarker,
                               QStringLiteral("日期"), numberUser()))
        ui.RzEdit1->setText(*n);
}

void TCaiZhuangForm::RzDateTimeEdit1Exit() {
    // Losing focus can also happen as the window is hidden. Reserving then would take a number
    // after closeEvent has already called ClearEmptyDan.
    if (isVisible()) reserveNumber();
}

// The three kinds tell the chooser what the picked product is for: the product to take apart, the
// product to make, or a component line.
void TCaiZhuangForm::FlatComboBox6ButtonClick() { choose(QStringLiteral("拆装单拆开商品")); }
void TCaiZhuangForm::RzButtonEdit2ButtonClick() { choose(QStringLiteral("拆装单组装成品")); }
void TCaiZhuangForm::ToolButton9Click() { addLines(QStringLiteral("新建拆装单")); }

void TCaiZhuangForm::loadlastprolist() { reload(ui.apart); }
void TCaiZhuangForm::loadprolist() { reload(ui.made); }

// Appends the components of the last document for the code in `b`; lines already in the table
// stay. An empty code only hides the hint, and a product with no earlier document shows it.
// Otherwise each stored component is looked up again and added as a line.
void TCaiZhuangForm::reload(AssemblyProductBoxes& b) {
    const QString code = b.code->text().trimmed();
    if (code.isEmpty()) {
        b.hint->hide();
        return;
    }
    const Db& db = Db::main();
    try {
        const QList<Assembly::Item> bom = Assembly::lastBillOfMaterials(db, code);
        if (bom.isEmpty()) {
            b.hint->show();
            return;
        }
        b.hint->hide();
        for (const Assembly::Item& stored : bom) {
            // Today's figures of exactly that variant in this warehouse; the stored quantity.
            Chooser::Query q;
            q.warehouse = ui.FlatComboBox2->currentText();
            q.mode = QStringLiteral("精确查询");
            // The exact mode together with code, colour, size, barcode and batch narrows the
            // search to the stored variant, so the first row can be taken below.
            q.text = stored.code;
            q.colour = stored.colour;
            q.size = stored.size;
            q.barcode = stored.barcode;
            q.batch = stored.batch;
            q.batchCost = Form1().state().opt.OptBatchCost;
            const QList<Row> rows = Chooser::rows(db, q);
            // The copy keeps the stored code, colour, size, barcode, batch and quantity. The
            // descriptive fields and figures are emptied first, so that an old price or name
            // cannot pass for a current one if the lookup finds nothing.
            Assembly::Item it = stored;
            it.name.clear();
            it.spec.clear();
            it.unit.clear();
            it.price = it.cost = it.stock = it.auxFactor = QVariant();
            it.category.clear();
            it.brand.clear();
            it.remark.clear();
            it.mnemonic.clear();
            it.auxUnit.clear();
            // A variant that is not found still becomes a line, with its stored quantity but blank
            // name, price, cost and stock, so the component list stays complete.
            if (!rows.isEmpty()) {
                const Row& r = rows.first();
                auto s = [&](const char* c) { return r.value(QString::fromUtf8(c)).toString(); };
                it.name = s("品名");
                it.spec = s("规格");
                it.unit = s("单位");
                it.price = r.value(QStringLiteral("单价"));
                it.cost = r.value(QStringLiteral("进价"));
                it.mnemonic = s("助记码");
                it.category = s("商品类别");
                it.brand = s("品牌");
                it.remark = s("备注");
                it.auxUnit = s("辅助单位");
                it.auxFactor = r.value(QStringLiteral("单位系数"));
                it.stock = r.value(QStringLiteral("库存数"));
            }
            ui.appendLine(it);
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取上次的拆装单失败。\n") + e.message());
    }
    // Also runs after a database error, because lines may already have been added: if the third of
    // five lookups fails, the first two lines remain and the footers must count them.
    linesChanged();
}

void TCaiZhuangForm::SpeedButton1Click() {
    // Posts cells still being edited into the line table, which ui.doc() reads next.
    postEditing(*ui.C_DBGridEh);
    postEditing(*ui.Z_DBGridEh);
    const Assembly::Doc d = ui.doc();
    const Assembly::Check c = Assembly::check(d);
    if (c != Assembly::Check::Ok) {
        Msg::info(Assembly::text(c, d.apart));
        return;
    }
    if (!Msg::yes(Assembly::question(d))) return;
    try {
        if (Assembly::save(Db::main(), d, user(), Clock::nowText()) == Assembly::SaveResult::NumberTaken) {
            Msg::info(QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。"));
            // Only the number changes; boxes and lines stay. The document is not saved again by
            // itself: `d` still holds the old number, and the next click on the button builds a
            // new one from the boxes.
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本拆装单没有保存。\n") + e.message());
        // The window stays open with the entry intact, so the user can try again.
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(d.apart ? QStringLiteral("【拆开】操作完毕!") : QStringLiteral("【组装】操作完毕!"));
    // FormShow does not empty the line table, so the saved lines are cleared here before closing.
    ToolButton2Click();
    Form1().RefreshSummary();
    close();
}

// Empties the code boxes and the lines, hides both hints, which stops their blinking, and asks for
// a number again. The header's warehouse, note and date are left as they are.
void TCaiZhuangForm::ToolButton2Click() {
    ui.apart.code->clear();
    ui.made.code->clear();
    ui.apart.hint->hide();
    ui.made.hint->hide();
    reserveNumber();
    ui.MemTableEh1->clear();
    linesChanged();
}

void TCaiZhuangForm::FlatButton1Click() {
    ToolButton2Click();
    close();
}

void TCaiZhuangForm::closeEvent(QCloseEvent* e) {
    ui.apart.code->clear();
    ui.made.code->clear();
    // Runs however the window is closed, by saving, by cancelling or by the title bar, so the
    // number's release does not depend on the button used. It comes after the reservation made in
    // ToolButton2Click.
    ClearEmptyDan(Db::main(), Assembly::kTable, Assembly::kMarker, user());
    AssemblyWindow::closeEvent(e);
}
