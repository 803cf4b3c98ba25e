/*
 * Runs two windows over 固定资产表: a read-only register with views, search and record actions, and an
 * editable grid for entering opening assets. In the register, a view button or a search yields a
 * statement that run loads and keeps in last_, so refresh and the row actions can run the same
 * list again. In the entry grid, a posted row goes through the table's post hook to postRow, which
 * checks and stores it and writes the resulting ID back. load fills that grid with loading_ set,
 * which keeps the hook from storing what was just read.
 */
#include "backoffice/finance/gudingform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/lookmemoform.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/windows.h"
#include "backoffice/finance/financeui.h"
#include "backoffice/finance/recordforms.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace FinanceUi;

namespace {
QPointer<TGudingForm> g_register;
QPointer<TQCGuDing> g_opening;
}  // namespace

TGudingForm& GudingForm() { return onceWindow(g_register); }
TQCGuDing& QCGuDing() { return onceWindow(g_opening); }
void destroyAssetWindows() {
    // Deleting a null pointer does nothing, and a QPointer reads null once its window is gone, so
    // this may be called twice or when neither window was made.
    delete g_opening.data();
    delete g_register.data();
}

// ---- 固定资产管理 ----------------------------------------------------------------------------------

TGudingForm::TGudingForm() {
    setWindowTitle(QStringLiteral("固定资产管理"));
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, void (TGudingForm::*slot)()) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(caption));
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    ToolButton3 = tool("新增", &TGudingForm::ToolButton3Click);
    ToolButton5 = tool("删除", &TGudingForm::ToolButton5Click);
    ToolButton14 = tool("刷新", &TGudingForm::ToolButton14Click);
    ToolButton1 = tool("首条", &TGudingForm::ToolButton1Click);
    ToolButton2 = tool("末条", &TGudingForm::ToolButton2Click);
    ToolButton7 = tool("打印", &TGudingForm::ToolButton7Click);
    ToolButton8 = tool("预览", &TGudingForm::ToolButton8Click);
    ToolButton16 = tool("导出", &TGudingForm::ToolButton16Click);

    auto* filter = new QFrame(this);
    auto* f = new QGridLayout(filter);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), filter), 0, 0, 1, 2);
    // Row 0 holds the heading, rows 1 to 6 the six boxes and row 7 the button; row 8 then takes
    // the stretch, which keeps the fields at the top.
    int r = 1;
    for (auto [box, caption] : {std::pair{&RzComboBox1, "资产编号："}, {&RzComboBox2, "资产名称："}, {&RzComboBox3, "资产规格："},
                                {&RzComboBox4, "厂家名称："}, {&RzComboBox5, "厂家电话："}, {&RzComboBox6, "资产备注："}}) {
        *box = listBox(filter);
        f->addWidget(new QLabel(QString::fromUtf8(caption), filter), r, 0);
        f->addWidget(*box, r++, 1);
    }
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), filter);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    filter->setFixedWidth(230);

    ADOQuery1 = new MemTable(this);
    // Assets are changed here through the record windows and the buttons, not by typing into the
    // grid.
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);
    DBGrideh1->setModel(ADOQuery1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption, void (TGudingForm::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    FlatButton7 = button("查看资产详细", &TGudingForm::FlatButton7Click);
    FlatButton3 = button("设为已报废资产", &TGudingForm::FlatButton3Click);
    FlatButton2 = button("改为未报废资产", &TGudingForm::FlatButton2Click);
    FlatButton5 = button("查看维修记录", &TGudingForm::FlatButton5Click);
    FlatButton8 = button("资产汇总", &TGudingForm::FlatButton8Click);
    auto* views = new QHBoxLayout;
    auto viewButton = [&](const char* caption, void (TGudingForm::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        views->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    FlatButton1 = viewButton("所有数据", &TGudingForm::FlatButton1Click);
    FlatButton11 = viewButton("仅显示未报废", &TGudingForm::FlatButton11Click);
    FlatButton4 = viewButton("仅显示已报废", &TGudingForm::FlatButton4Click);
    FlatButton6 = viewButton("最近固定资产", &TGudingForm::FlatButton6Click);
    views->addStretch();
    buttons->addStretch();
    connect(SpeedButton1, &QPushButton::clicked, this, &TGudingForm::SpeedButton1Click);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton7Click(); });

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    status->addWidget(StatusCount);
    connect(DBGrideh1, &DataGrid::rowsChanged, this,
            [this] { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount())); });

    auto* heading = new QLabel(QStringLiteral("固定资产"), this);
    heading->setFont(QFont(QStringLiteral("黑体"), 14));
    auto* right = new QVBoxLayout;
    right->addLayout(views);
    right->addWidget(DBGrideh1, 1);
    right->addLayout(buttons);
    auto* mid = new QHBoxLayout;
    mid->addWidget(filter);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading);
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1040, 600);
}

void TGudingForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; it must not reload the list or write another log row.
    if (!e->spontaneous()) FormShow();
}

void TGudingForm::FormShow() {
    // A fresh show goes back to the opening view and drops an earlier search. The query comes
    // before restoreLayout, since the first successful run brings the columns that the saved
    // layout applies to.
    run(Assets::view(Assets::View::Opening));
    Form1().AddLog(QStringLiteral("查看固定资产明细"));
    DBGrideh1->restoreLayout(QStringLiteral("Guding1"));
}

void TGudingForm::run(const Assets::Statement& s) {
    // Kept before the query, so refresh after a failure tries the same statement again. Callers
    // also pass last_ itself, and then this assignment changes nothing.
    last_ = s;
    try {
        QSqlQuery q = Db::main().exec(s.sql, s.params);
        ADOQuery1->loadQuery(q);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("查询出错。\n") + e.message());
        // columnsSet_ is still false if the first query fails, so the next one that works sets up
        // the columns.
        return;
    }
    // The columns are set once: every view lists the same columns, kept as the user left them.
    if (!columnsSet_) {
        columnsSet_ = true;
        DBGrideh1->setFooter(DBGrideh1->columnIndex(QStringLiteral("资产编号")), DataGrid::Footer::Text, QStringLiteral("合计："));
        for (const char* c : {"资产数量", "资产原价", "资产现价"})
            DBGrideh1->setFooter(DBGrideh1->columnIndex(QString::fromUtf8(c)), DataGrid::Footer::Sum);
        // ID is hidden, not dropped: currentRow reads it from the table, and delete, scrap,
        // restore and the record window find their row by it.
        for (const char* c : {"ID", "资产备注", "报废日期"}) DBGrideh1->setColumnVisible(DBGrideh1->columnIndex(QString::fromUtf8(c)), false);
        DBGrideh1->setFormat(DBGrideh1->columnIndex(QStringLiteral("已报废")), DataGrid::Format::Flag);
    }
    StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount()));
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
}

// sourceRow turns the grid's row into the row of the table behind it, and the table must be asked
// with the latter. An empty map means that no row is chosen; a chosen row has at least ID, so
// callers can test isEmpty.
QVariantMap TGudingForm::currentRow() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return {};
    QVariantMap m = ADOQuery1->rowMap(DBGrideh1->sourceRow(r));
    // The server names the key column "id"; the table's own lookup ignores case.
    const QVariant id = ADOQuery1->value(DBGrideh1->sourceRow(r), QStringLiteral("ID"));
    m.remove(QStringLiteral("id"));
    m.insert(QStringLiteral("ID"), id);
    return m;
}

void TGudingForm::ToolButton3Click() {
    // Right 80 covers adding, here and in open of the entry window; right 82 covers deleting, in
    // both windows.
    if (!hasRight(80)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    ToolButton3->setEnabled(false);
    TAdd_Data_Form& w = Add_Data_Form();
    w.setWindowTitle(QStringLiteral("新建固定资产"));
    w.FieldList = Assets::addFields();
    w.DataTable = QStringLiteral("固定资产表");
    w.AutoNumber = 1;
    showRestored(&w);
    ToolButton3->setEnabled(true);
}

void TGudingForm::FlatButton7Click() {
    if (currentRow().isEmpty()) return;
    FlatButton7->setEnabled(false);
    TLOOK_DataForm& w = LOOK_DataForm();
    w.FieldList = Assets::viewFields();
    w.setWindowTitle(QStringLiteral("固定资产信息"));
    w.DataTable = QStringLiteral("固定资产表");
    // The record window gets two functions for walking through this grid: the first reads the
    // current row, the second moves by an offset. With 5 rows and row 4 current, a step of 1 gives
    // 5, which is refused with false and moves nothing. Both hold this window's pointer, so it
    // must exist while they can be called.
    w.SourceDataSet = {[this] { return currentRow(); },
                       [this](int by) {
                           const int r = DBGrideh1->currentRow() + by;
                           if (r < 0 || r >= DBGrideh1->rowCount()) return false;
                           DBGrideh1->setCurrentRow(r);
                           return true;
                       }};
    w.RecordId = currentRow().value(QStringLiteral("ID")).toString();
    // A window already visible gets no new show event, so it is closed first and then shown for
    // the chosen row.
    if (w.isVisible()) w.close();
    showRestored(&w);
    FlatButton7->setEnabled(true);
}

void TGudingForm::ToolButton5Click() {
    if (!hasRight(82)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    // The row is copied before the question, so the deletion uses the ID and code that were
    // current when the button was pressed.
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    if (!Msg::yes(QStringLiteral("真的要删除这条记录吗?"))) return;
    try {
        Assets::remove(Db::main(), row.value(QStringLiteral("ID")).toLongLong(), row.value(QStringLiteral("资产编号")).toString(), user());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败。\n") + e.message());
        return;
    }
    run(last_);
}

void TGudingForm::FlatButton3Click() {
    const QVariantMap row = currentRow();
    if (!row.isEmpty()) {
        if (!Msg::yes(QStringLiteral("确定要把") + row.value(QStringLiteral("资产名称")).toString() + QStringLiteral("改为已报废资产吗?")))
            return;
        try {
            Assets::scrap(Db::main(), row.value(QStringLiteral("ID")).toLongLong(), Clock::today());
        } catch (const DbError& e) {
            Msg::error(QStringLiteral("操作失败。\n") + e.message());
            return;
        }
    }
    Msg::info(QStringLiteral("操作完毕，请刷新数据。"));
    // Runs the same list again: under the view of unscrapped assets, the row just scrapped drops
    // out.
    run(last_);
}

void TGudingForm::FlatButton2Click() {
    const QVariantMap row = currentRow();
    if (!row.isEmpty()) {
        try {
            Assets::restore(Db::main(), row.value(QStringLiteral("ID")).toLongLong());
        } catch (const DbError& e) {
            Msg::error(QStringLiteral("操作失败。\n") + e.message());
            return;
        }
    }
    Msg::info(QStringLiteral("操作完毕，请刷新数据。"));
    run(last_);
}

void TGudingForm::FlatButton5Click() {
    const QVariantMap row = currentRow();
    if (row.isEmpty()) return;
    QString memo;
    try {
        // 维修记录 is not among the listed columns, so it is fetched by ID when asked for.
        memo = Assets::repairMemo(Db::main(), row.value(QStringLiteral("ID")).toLongLong());
    } catch (const DbError&) {
    }
    LookMemoForm().open(QStringLiteral("维修记录"), QStringLiteral("固定资产表"), QStringLiteral("维修记录"),
                        row.value(QStringLiteral("ID")).toString(), memo);
}

void TGudingForm::FlatButton1Click() { run(Assets::view(Assets::View::All)); }
void TGudingForm::FlatButton11Click() { run(Assets::view(Assets::View::InUse)); }
void TGudingForm::FlatButton4Click() { run(Assets::view(Assets::View::Scrapped)); }
void TGudingForm::FlatButton6Click() { run(Assets::view(Assets::View::Recent)); }

void TGudingForm::SpeedButton1Click() {
    // The values go into Search by position: code, name, spec, maker, phone, remark, the order in
    // which the boxes were made. Blank boxes add no condition, so with nothing typed the whole
    // register is listed by ID.
    run(Assets::search({RzComboBox1->currentText(), RzComboBox2->currentText(), RzComboBox3->currentText(),
                        RzComboBox4->currentText(), RzComboBox5->currentText(), RzComboBox6->currentText()}));
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setFocus();
}

void TGudingForm::FlatButton8Click() {
    // The dialog gets the date column and the two halves of the statement, as the date condition
    // belongs between head and tail. The filter fields are cleared and the average columns zeroed
    // so that no value from an earlier use takes part.
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(QStringLiteral("资产汇总"));
    d.DateField = QStringLiteral("购置日期");
    d.SelectHead = Assets::summaryHead();
    d.SelectTail = Assets::summaryTail();
    d.FilterField.clear();
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}

void TGudingForm::ToolButton1Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(0);
}
void TGudingForm::ToolButton2Click() {
    if (DBGrideh1->rowCount() > 0) DBGrideh1->setCurrentRow(DBGrideh1->rowCount() - 1);
}
void TGudingForm::ToolButton14Click() { run(last_); }

void TGudingForm::ToolButton7Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("固 定 资 产 资 料");
    DBGrideh1->print(o, Form1().state().opt.OptAskPrinter);
}
void TGudingForm::ToolButton8Click() {
    DataGrid::PrintOptions o;
    o.title = QStringLiteral("固 定 资 产 资 料");
    o.titleFont = QFont(QStringLiteral("黑体"), 14);
    DBGrideh1->printPreview(o);
}
void TGudingForm::ToolButton16Click() { ExportGrid(*DBGrideh1, QStringLiteral("资产规格：")); }

void TGudingForm::closeEvent(QCloseEvent* e) {
    // Saved under the key that FormShow reads, so the next show gets this layout back.
    DBGrideh1->saveLayout(QStringLiteral("Guding1"));
    QWidget::closeEvent(e);
}

// ---- 期初建账-固定资产数据录入 ---------------------------------------------------------------------

TQCGuDing::TQCGuDing() {
    setWindowTitle(QStringLiteral("期初建账-固定资产数据录入"));
    ADOQuery1 = new MemTable(this);
    // ID is added first, so it is column 0, which is hidden below, and 资产编号 is column 1, which
    // carries the footer text. A null ID marks a row not yet stored.
    ADOQuery1->addField(QStringLiteral("ID"), QMetaType::LongLong);
    for (const QString& c : Assets::openingColumns()) {
        QMetaType::Type t = QMetaType::QString;
        if (c == QStringLiteral("资产数量") || c == QStringLiteral("资产原价") || c == QStringLiteral("资产现价")) t = QMetaType::Double;
        ADOQuery1->addField(c, t);
    }
    ADOQuery1->setPostHook([this](MemTable& t, int row) { postRow(t, row); });
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);
    DBGrideh1->setReadOnly(false);
    DBGrideh1->setEnterMovesToNextCell(true);
    DBGrideh1->setModel(ADOQuery1);
    DBGrideh1->setColumnVisible(0, false);
    DBGrideh1->setFooter(1, DataGrid::Footer::Text, QStringLiteral("合计："));
    DBGrideh1->setFooter(DBGrideh1->columnIndex(QStringLiteral("资产数量")), DataGrid::Footer::Sum);
    RzCheckBox1 = new QCheckBox(QStringLiteral("新增时自动复制最后一行数据到新增的行"), this);
    Label1 = new QLabel(QStringLiteral("记录总数：0"), this);
    FlatButton4 = new QPushButton(QStringLiteral("新增"), this);
    FlatButton3 = new QPushButton(QStringLiteral("保存"), this);
    FlatButton2 = new QPushButton(QStringLiteral("删除"), this);
    FlatButton5 = new QPushButton(QStringLiteral("刷新"), this);
    FlatButton1 = new QPushButton(QStringLiteral("清空"), this);
    auto* b = new QHBoxLayout;
    for (QPushButton* p : {FlatButton4, FlatButton3, FlatButton2, FlatButton5, FlatButton1}) b->addWidget(p);
    b->addWidget(RzCheckBox1);
    b->addStretch();
    b->addWidget(Label1);
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("复制数据(&C)")), &QAction::triggered, this, &TQCGuDing::MenuItem2Click);
    connect(menu->addAction(QStringLiteral("粘贴数据(&V)")), &QAction::triggered, this, [this] { MenuItem3Click(); });
    connect(menu->addAction(QStringLiteral("查找(&F)")), &QAction::triggered, this, [this] { DBGrideh1->findDialog(); });
    menu->addAction(QStringLiteral("取消."));
    DBGrideh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the coordinates of the view's viewport, so the viewport must map it to
    // the screen.
    connect(DBGrideh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGrideh1->view()->viewport()->mapToGlobal(p)); });
    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("您可以直接粘贴EXCEL数据到这里，请先对应好表格的顺序。"), this));
    auto* v = new QVBoxLayout(this);
    v->addLayout(b);
    v->addWidget(DBGrideh1, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1040, 560);
    connect(FlatButton4, &QPushButton::clicked, this, &TQCGuDing::FlatButton4Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TQCGuDing::FlatButton3Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TQCGuDing::FlatButton2Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TQCGuDing::FlatButton5Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TQCGuDing::FlatButton1Click);
    connect(DBGrideh1, &DataGrid::rowsChanged, this, &TQCGuDing::countChanged);
}

void TQCGuDing::open() {
    // The right is tested here and not in showEvent, so callers must come through open for the
    // test to happen.
    if (!hasRight(80)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    showRestored(this);
}

void TQCGuDing::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TQCGuDing::FormShow() { load(); }

void TQCGuDing::load() {
    // While this is set, postRow returns at once, so filling the grid cannot write the rows back.
    // It is cleared after the catch, so saving works again after a failed read too.
    loading_ = true;
    ADOQuery1->clear();
    try {
        // openingRows finishes before the loop starts, so a failed read leaves the grid empty, not
        // half filled.
        for (const Row& r : Assets::openingRows(Db::main())) {
            const int i = ADOQuery1->append();
            for (auto it = r.constBegin(); it != r.constEnd(); ++it) ADOQuery1->setValue(i, it.key(), it.value());
        }
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取固定资产出错。\n") + e.message());
    }
    loading_ = false;
    DBGrideh1->refreshFooter();
    countChanged();
}

// Counts the table's rows, so an appended row counts before it is stored.
void TQCGuDing::countChanged() { Label1->setText(QStringLiteral("记录总数：%1").arg(ADOQuery1->count())); }

void TQCGuDing::postRow(MemTable& t, int row) {
    if (loading_) return;
    QVariantMap r = t.rowMap(row);
    const QVariant idv = r.value(QStringLiteral("ID"));
    const qint64 id = idv.isNull() ? -1 : idv.toLongLong();
    // Checked here for the wording of the refusal, as post answers a refused row with a bare -1.
    // check works on the copy r, so a refused row stays in the grid as typed. The message counts
    // from 1: table row 0 is 第1行.
    if (const QString refusal = Assets::check(r); !refusal.isEmpty()) {
        error_ = refusal;
        Msg::warn(QStringLiteral("第%1行没有保存：").arg(row + 1) + refusal);
        return;
    }
    try {
        const qint64 stored = Assets::post(Db::main(), id, r);
        // Writing the ID back turns the next post of this row into an update; without it a second
        // save would insert the asset again. The other three are values that check or post may
        // have filled in or rewritten, such as 001 for a blank code.
        t.setValue(row, QStringLiteral("ID"), stored);
        t.setValue(row, QStringLiteral("资产编号"), r.value(QStringLiteral("资产编号")));
        t.setValue(row, QStringLiteral("资产名称"), r.value(QStringLiteral("资产名称")));
        t.setValue(row, QStringLiteral("购置日期"), r.value(QStringLiteral("购置日期")));
    } catch (const DbError& e) {
        error_ = e.message();
        Msg::error(QStringLiteral("这一行没有保存。\n") + e.message());
    }
}

void TQCGuDing::FlatButton3Click() {
    // An open cell editor hands its text to the table when it loses focus, so this must come
    // before the post or the last typed value would be missed.
    if (QWidget* f = QApplication::focusWidget(); f && DBGrideh1->view()->isAncestorOf(f)) f->clearFocus();
    const int r = DBGrideh1->currentRow();
    if (r >= 0) ADOQuery1->post(DBGrideh1->sourceRow(r));
}

void TQCGuDing::FlatButton4Click() {
    // Stores the current row first. If it is refused, it stays in the grid and the new row is
    // added all the same.
    FlatButton3Click();
    QVariantMap last;
    const int cur = DBGrideh1->currentRow();
    // Read before append, so the values come from the row that was current at the press.
    if (cur >= 0) last = ADOQuery1->rowMap(DBGrideh1->sourceRow(cur));
    const int r = ADOQuery1->append();
    if (RzCheckBox1->isChecked()) {
        try {
            // A setting that is not a number converts to 0 and is raised to 1. If the lookup
            // fails, the code stays blank and post makes it 001.
            ADOQuery1->setValue(r, QStringLiteral("资产编号"),
                                Assets::nextCode(Db::main(), std::max<qint64>(1, Form1().state().ProductCodeBase.toLongLong())));
        } catch (const DbError&) {
        }
        // ID and 资产名称 are left out: a copied ID would make the post update the source row instead
        // of inserting, and the name is left to be typed.
        if (!last.isEmpty())
            for (const char* c : {"资产规格", "资产数量", "资产单位", "资产原价", "资产现价", "购置日期", "保修信息", "厂家名称", "厂家电话", "资产备注"})
                ADOQuery1->setValue(r, QString::fromUtf8(c), last.value(QString::fromUtf8(c)));
    }
    DBGrideh1->setCurrentRow(r);
    DBGrideh1->setFocus();
    countChanged();
}

void TQCGuDing::FlatButton2Click() {
    if (!hasRight(82)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = DBGrideh1->currentRow();
    if (r < 0) return;
    const int row = DBGrideh1->sourceRow(r);
    const QVariant id = ADOQuery1->value(row, QStringLiteral("ID"));
    try {
        // A row with a null ID exists in the grid only. The database comes first, so a failed
        // deletion leaves the row in view.
        if (!id.isNull()) Assets::removeOpeningRow(Db::main(), id.toLongLong());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("删除失败。\n") + e.message());
        return;
    }
    ADOQuery1->removeAt(row);
    countChanged();
}

void TQCGuDing::FlatButton5Click() { load(); }

void TQCGuDing::FlatButton1Click() {
    if (!hasRight(82)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    if (!Msg::yes(QStringLiteral("确定要删除所有的资产数据吗?"))) return;
    try {
        Assets::clear(Db::main());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("清空失败。\n") + e.message());
        return;
    }
    // Reading the table again also drops rows that were typed but not stored.
    load();
}

void TQCGuDing::MenuItem2Click() { DBGrideh1->copySelection(); }

bool TQCGuDing::MenuItem3Click() {
    if (DBGrideh1->isReadOnly()) {
        Msg::info(QStringLiteral("只读状态无法粘贴。"));
        return false;
    }
    return DBGrideh1->pasteFromClipboard();
}

// Takes the text from the caller instead of the clipboard, under the same read-only rule as
// MenuItem3Click.
bool TQCGuDing::pasteText(const QString& text) {
    if (DBGrideh1->isReadOnly()) {
        Msg::info(QStringLiteral("只读状态无法粘贴。"));
        return false;
    }
    return DBGrideh1->pasteText(text);
}
