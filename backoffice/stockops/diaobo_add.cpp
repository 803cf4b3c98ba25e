#include "backoffice/stockops/diaobo_add.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
#include "common/docnumber.h"
#include "common/documents/transfer.h"
#include "common/notifier.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/numberinput.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace StockOpsUi;

namespace {
QPointer<TDiaobo_ADD> g_window;
const QString kKind = QStringLiteral("调拨单");
const QString kNumberTaken = QStringLiteral("此单号已被使用，点击[确认]将重新获取单号。");
}  // namespace

TDiaobo_ADD& Diaobo_ADD() { return onceWindow(g_window); }
bool hasDiaobo_ADD() { return !g_window.isNull(); }
void destroyDiaobo_ADD() { delete g_window.data(); }

TDiaobo_ADD::TDiaobo_ADD() {
    setWindowTitle(QStringLiteral("新建调拨单"));
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzDateTimeEdit1 = new QDateEdit(this);
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDateTimeEdit1->setCalendarPopup(true);
    FlatComboBox1 = listBox(this, QStringLiteral("FlatComboBox1"));
    FlatComboBox3 = listBox(this, QStringLiteral("FlatComboBox3"));
    FlatComboBox4 = listBox(this, QStringLiteral("FlatComboBox4"));
    FlatComboBox2 = listBox(this, QStringLiteral("FlatComboBox2"));
    ComboBox1 = listBox(this, QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(150);
    ComboBox1->setMaxVisibleItems(20);
    FlatDBEdit3 = new QLineEdit(this);
    FlatDBEdit3->setReadOnly(true);
    RzButtonEdit2 = new QLineEdit(this);
    RzButtonEdit2->setToolTip(QStringLiteral("请输入商品编号后回车，或者直接用条码枪扫描商品条码，相同条码或助记码的会弹出提示。"));
    edit1 = new QLineEdit(this);
    edit1->setObjectName(QStringLiteral("edit1"));
    RzCheckBox1 = new QCheckBox(QStringLiteral("有效"), this);
    RzCheckBox1->setChecked(true);

    auto* head = new QGridLayout;
    auto put = [&](int r, int c, const char* caption, QWidget* w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, "单    号：", RzEdit1);
    put(0, 1, "日    期：", RzDateTimeEdit1);
    put(0, 2, "调拨到哪个仓库：", FlatComboBox1);
    put(0, 3, "来源仓库：", FlatComboBox3);
    put(1, 0, "操 作 员：", FlatDBEdit3);
    put(1, 1, "条码录入：", RzButtonEdit2);
    put(1, 2, "调拨原因：", FlatComboBox4);
    put(1, 3, "经 手 人：", FlatComboBox2);

    MemTableEh1 = new MemTable(this);
    TransferLines::define(*MemTableEh1);
    MemTableEh1->setPostHook([this](MemTable& t, int row) { fillLine(t, row); });
    DBGridEh1 = new DataGrid(this);
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setReadOnly(false);
    TransferLines::setupGrid(*DBGridEh1, *MemTableEh1, Form1().state(), false);

    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TDiaobo_ADD::*command)()) { return StockOpsUi::tool(bar, this, caption, command); };
    ToolButton6 = tool("添加(&A)", &TDiaobo_ADD::ToolButton6Click);
    ToolButton8 = tool("删除(&D)", &TDiaobo_ADD::ToolButton8Click);
    ToolButton1 = tool("全部调拨", &TDiaobo_ADD::ToolButton1Click);
    ToolButton1->setToolTip(QStringLiteral("列表商品的库存全部调拨"));
    ToolButton9 = tool("导入文本", &TDiaobo_ADD::ToolButton9Click);
    ToolButton2 = tool("清空(&C)", &TDiaobo_ADD::ToolButton2Click);
    ToolButton3 = tool("打印(&P)", &TDiaobo_ADD::ToolButton3Click);
    ToolButton5 = tool("预览(&V)", &TDiaobo_ADD::ToolButton5Click);
    bar->addWidget(new QLabel(QStringLiteral("  打印格式："), this));
    bar->addWidget(ComboBox1);

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("删除所选行(&D)")), &QAction::triggered, this, &TDiaobo_ADD::ToolButton8Click);
    connect(PopupMenu1->addAction(QStringLiteral("导出列表到EXCEL")), &QAction::triggered, this, &TDiaobo_ADD::N1Click);
    popupOnGrid(*DBGridEh1, PopupMenu1);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TDiaobo_ADD::ToolButton6Click);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("附加说明："), this));
    foot->addWidget(edit1, 1);
    foot->addWidget(RzCheckBox1);
    SpeedButton1 = new QPushButton(QStringLiteral("确  定(&S)"), this);
    FlatButton1 = new QPushButton(QStringLiteral("取  消(&N)"), this);
    foot->addWidget(SpeedButton1);
    foot->addWidget(FlatButton1);

    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("新建调拨单"), this);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    v->addWidget(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(foot);
    WindowFit::fit(this, 900, 600);

    connect(SpeedButton1, &QPushButton::clicked, this, &TDiaobo_ADD::SpeedButton1Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TDiaobo_ADD::FlatButton1Click);
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, &TDiaobo_ADD::RzButtonEdit2ButtonClick);
    connect(RzEdit1, &QLineEdit::textEdited, this, [this] { numberTyped_ = true; });
    connect(FlatComboBox3, qOverload<int>(&QComboBox::activated), this, [this](int) { FlatComboBox3Select(); });
    RzDateTimeEdit1->installEventFilter(this);
    RzEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    releaseOnQuit(this, Transfer::kTable, Transfer::kMarker);
}

bool TDiaobo_ADD::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (o == RzDateTimeEdit1) RzDateTimeEdit1Exit();
        else if (o == RzEdit1) RzEdit1Exit();
        else if (o == DBGridEh1->view() && DBGridEh1->leavesTable(e)) postLines();
    }
    return QWidget::eventFilter(o, e);
}

void TDiaobo_ADD::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TDiaobo_ADD::FormShow() {
    const MainState& s = Form1().state();
    restoreGrid(*DBGridEh1, QStringLiteral("diaobo2"), s);
    FlatDBEdit3->setText(s.CurrentUser);
    RzDateTimeEdit1->setDate(Clock::today());
    reserveNumber();
    fillTemplates(ComboBox1, Transfer::kTemplates, s.TransferDocTemplate, Transfer::kDefaultTemplate);
    fill(FlatComboBox1, s.warehouses.items, s.UserDepartment);
    const QString first = s.warehouses.items.isEmpty() ? QString() : s.warehouses.items.first();
    fill(FlatComboBox3, s.warehouses.items, first);
    FlatComboBox3->setToolTip(first);
    FlatComboBox3->setEnabled(hasRight(63));
    fill(FlatComboBox2, s.salesmen.items, s.salesmen.text);
    const QStringList reasons = pickList(QStringLiteral("调拨原因"));
    fill(FlatComboBox4, reasons, reasons.value(0));
    const QStringList notes = pickList(QStringLiteral("调拨单附加说明"));
    edit1->setText(notes.value(0));
    RzButtonEdit2->setFocus();
}

void TDiaobo_ADD::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), Transfer::kTable, RzDateTimeEdit1->date(), Transfer::kMarker,
                               QStringLiteral("日期"), numberUser()))
        RzEdit1->setText(*n);
    numberTyped_ = false;
}

void TDiaobo_ADD::RzDateTimeEdit1Exit() {
    if (isVisible()) reserveNumber();
}

void TDiaobo_ADD::RzEdit1Exit() {
    if (!numberTyped_) return;
    numberTyped_ = false;
    // A typed number must name no other row: a saved transfer with that number would share its lines.
    try {
        if (DocNumber::claim(Db::main(), Transfer::kTable, Transfer::kMarker, QStringLiteral("日期"), RzEdit1->text().trimmed(),
                             RzDateTimeEdit1->date(), user()) == DocNumber::Claim::Claimed) {
            RzEdit1->setText(RzEdit1->text().trimmed());
            return;
        }
    } catch (const DbError&) {
    }
    Msg::info(kNumberTaken);
    reserveNumber();
}

bool TDiaobo_ADD::sameWarehouses() {
    if (FlatComboBox1->currentText() != FlatComboBox3->currentText()) return false;
    Msg::info(QStringLiteral("调拨到的仓库和来源仓库不能一样!"));
    return true;
}

void TDiaobo_ADD::fillLine(MemTable& t, int row) {
    if (t.value(row, QStringLiteral("scdanjia")).isNull() && !t.value(row, QStringLiteral("商品编号")).toString().isEmpty()) {
        try {
            t.setValue(row, QStringLiteral("scdanjia"),
                       Transfer::lastPrice(Db::main(), FlatComboBox1->currentText(),
                                           t.value(row, QStringLiteral("商品编号")).toString()));
        } catch (const DbError&) {
        }
    }
    TransferLines::takeTypedAux(t, row);
    TransferLines::rebuildAux(t, row);
}

void TDiaobo_ADD::linesChanged() { DBGridEh1->refreshFooter(); }

void TDiaobo_ADD::postLines() {
    postEditing(*DBGridEh1);
}

void TDiaobo_ADD::ToolButton6Click() {
    if (sameWarehouses()) return;
    if (FlatComboBox1->currentText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请选择调拨到哪个仓库！"));
        FlatComboBox1->setFocus();
        return;
    }
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    showRestored(&c);
    c.FlatButton7Click();
}

void TDiaobo_ADD::RzButtonEdit2ButtonClick() {
    QString text = RzButtonEdit2->text().trimmed();
    if (text.isEmpty()) return;
    if (sameWarehouses()) return;
    const MainState& s = Form1().state();
    const bool qtyMode = s.opt.OptBarcodeQtyMode || qtyModeForImport_;
    if (s.opt.OptBarcodeTruncate8) text = text.left(8);
    if (qtyMode && quantityPhase_) {
        const auto typed = NumberInput::read(text);
        if (!typed) {
            Msg::info(QStringLiteral("第二次输入的数量必须为数字。"));
            return;
        }
        const double qty = *typed;
        // The quantity is for the line the scan added or raised (its unit replaced), not simply the
        // last line: a code already listed raises its own line.
        applyScannedQuantity(*MemTableEh1, QStringLiteral("moveshuliang"), scanned_, qty);
        RzButtonEdit2->clear();
        quantityPhase_ = false;
        linesChanged();
        return;
    }
    TSales_SelectPro& c = Sales_SelectPro();
    c.DocKind = kKind;
    c.TargetDataSet = MemTableEh1;
    c.ReturnForm = this;
    c.SearchMode.clear();
    c.FlatComboBox4->setEditText(text);
    c.FlatButton7Click();
    lastAdded_ = false;
    scanned_ = {};
    if (c.resultCount() == 1) {
        scanned_ = scannedLine(*MemTableEh1, QStringLiteral("moveshuliang"), [&c] { c.SpeedButton1Click(); });
        lastAdded_ = scanned_.row >= 0;
    } else {
        showRestored(&c);
        c.DBGridEh1->view()->setFocus();
    }
    RzButtonEdit2->clear();
    if (qtyMode) {
        RzButtonEdit2->setText(QStringLiteral("1"));
        RzButtonEdit2->selectAll();
        quantityPhase_ = true;
    }
    linesChanged();
}

void TDiaobo_ADD::ToolButton9Click() {
    const QString path = Msg::openFile(QStringLiteral("请选择盘点机的数据文件"), appDir() + QStringLiteral("/data/"),
                                       QStringLiteral("*.txt (*.txt)"));
    if (!path.isEmpty()) importFile(path);
}

void TDiaobo_ADD::importFile(const QString& path) {
    bool ok = false;
    const QStringList lines = Gbk::readLines(path, &ok);
    if (!ok) {
        Msg::info(QStringLiteral("文件读取失败，请检查文件是否存在。"));
        return;
    }
    qtyModeForImport_ = true;
    ToolButton2Click();
    for (const QString& l : lines) {
        const int tab = l.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;  // no code: adds nothing
        quantityPhase_ = false;
        RzButtonEdit2->setText(l.left(tab));
        RzButtonEdit2ButtonClick();
        if (lastAdded_) {
            RzButtonEdit2->setText(l.mid(tab + 1).trimmed());
            RzButtonEdit2ButtonClick();
        }
        quantityPhase_ = false;
        RzButtonEdit2->clear();
    }
    qtyModeForImport_ = false;
}

void TDiaobo_ADD::ToolButton1Click() {
    for (int r = 0; r < MemTableEh1->count(); ++r) {
        MemTableEh1->setValue(r, QStringLiteral("moveshuliang"), MemTableEh1->value(r, QStringLiteral("kcshuliang")).toDouble());
        MemTableEh1->post(r);
    }
    linesChanged();
    RzButtonEdit2->setFocus();
    Msg::info(QStringLiteral("列表商品的移动数量已全部改为库存数"));
}

void TDiaobo_ADD::ToolButton8Click() {
    const int r = DBGridEh1->currentRow();
    if (r >= 0 && !MemTableEh1->isEmpty()) MemTableEh1->removeAt(DBGridEh1->sourceRow(r));
    linesChanged();
}

void TDiaobo_ADD::FlatComboBox3Select() {
    FlatComboBox3->setToolTip(FlatComboBox3->currentText());
    if (!MemTableEh1->isEmpty()) {
        ToolButton2Click();
        Msg::info(QStringLiteral("仓库被改变，请重新添加商品。"));
    }
    if (hasSales_SelectPro() && Sales_SelectPro().isVisible()) Sales_SelectPro().FlatButton7Click();
}

void TDiaobo_ADD::ToolButton2Click() {
    reserveNumber();
    FlatComboBox1->setEnabled(true);
    MemTableEh1->clear();
    FlatComboBox4->setEditText({});
    edit1->clear();
    quantityPhase_ = false;
    RzButtonEdit2->clear();
    linesChanged();
}

void TDiaobo_ADD::FlatButton1Click() {
    MemTableEh1->clear();
    close();
}

void TDiaobo_ADD::SpeedButton1Click() {
    postLines();
    Transfer::Header h;
    h.number = RzEdit1->text().trimmed();
    h.date = RzDateTimeEdit1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.target = FlatComboBox1->currentText();
    h.source = FlatComboBox3->currentText();
    h.reason = FlatComboBox4->currentText();
    h.handler = FlatComboBox2->currentText();
    h.note = edit1->text();
    h.valid = RzCheckBox1->isChecked();
    const QList<Transfer::Line> lines = TransferLines::read(*MemTableEh1);
    const Transfer::Check c = Transfer::checkHeader(h, false);
    if (c != Transfer::Check::Ok) {
        Msg::info(Transfer::text(c));
        return;
    }
    for (const QString& w : Transfer::warnings(lines, true)) Msg::info(w);
    const Db& db = Db::main();
    try {
        if (!Transfer::stillReserved(db, h.number)) {
            Msg::info(kNumberTaken);
            reserveNumber();
            return;
        }
        if (!Msg::okCancel(Transfer::question(h, lines))) return;
        if (Transfer::saveNew(db, h, lines, user(), Clock::nowText()) == Transfer::SaveResult::NumberTaken) {
            Msg::info(kNumberTaken);
            reserveNumber();
            return;
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("数据库操作失败，本调拨单没有保存。\n") + e.message());
        return;
    }
    Notifier::announce(Notifier::Stock);
    Msg::info(QStringLiteral("操作完成!"));
    ToolButton2Click();
    Form1().RefreshSummary();
}

QVariant TDiaobo_ADD::frxReport1GetValue(const QString& name) const {
    const MainState& s = Form1().state();
    Transfer::Header h;
    h.number = RzEdit1->text();
    h.date = RzDateTimeEdit1->text();
    h.target = FlatComboBox1->currentText();
    h.source = FlatComboBox3->currentText();
    h.reason = FlatComboBox4->currentText();
    h.handler = FlatComboBox2->currentText();
    h.note = edit1->text();
    return Transfer::printValue(name, h, TransferLines::read(*MemTableEh1),
                                {FlatDBEdit3->text(), s.CompanyName, s.CompanyUrl, s.CompanyPhone, true});
}

void TDiaobo_ADD::ToolButton5Click() {
    postLines();
    printDocument(this, Transfer::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, true);
}

void TDiaobo_ADD::ToolButton3Click() {
    postLines();
    printDocument(this, Transfer::kTemplates, ComboBox1, MemTableEh1, [this](const QString& n) { return frxReport1GetValue(n); }, false);
}

void TDiaobo_ADD::N1Click() { ExportGrid(*DBGridEh1, RzEdit1->text()); }

void TDiaobo_ADD::closeEvent(QCloseEvent* e) {
    ClearEmptyDan(Db::main(), Transfer::kTable, Transfer::kMarker, user());
    DBGridEh1->saveLayout(QStringLiteral("diaobo2"));
    QWidget::closeEvent(e);
}
