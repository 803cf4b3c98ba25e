/*
 * Runs a document family's list window from query to grid. The filter panel, the quick ranges and
 * the first showing all end in SpeedButton1Click, which asks the family's listQuery for a
 * statement and passes it to run. There the statement is remembered for refreshing, executed and
 * loaded into the read-only table behind the grid. The shape given to the constructor decides
 * captions, filters and columns, and the virtual methods supply what the family does itself. The
 * saved column layout can be applied only after a query, because the grid gets its columns from
 * the result.
 */
#include "backoffice/core/doclistwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/pubdatesearch.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

namespace {
// One hook shared by every list window, empty until setPrintHook fills it. A static inside the
// function is constructed on first use, so no start-up order matters.
std::function<void(DataGrid&, const DataGrid::PrintOptions&)>& printHook() {
    static std::function<void(DataGrid&, const DataGrid::PrintOptions&)> hook;
    return hook;
}
}  // namespace

namespace DocList {
// Both ends are days of the period. On 15 March of a leap year, first is 1 March: ThisMonth gives
// 1 to 15 March, ending today and not at the month's end, and LastMonth gives 1 to 29 February,
// since the day before first is the last of the previous month whatever its length.
Period period(Range r) {
    const QDate t = Clock::today();
    const QDate first(t.year(), t.month(), 1);
    switch (r) {
    case Range::Today: return {t, t};
    case Range::ThisMonth: return {first, t};
    case Range::LastMonth: return {first.addMonths(-1), first.addDays(-1)};
    case Range::ThisYear: return {QDate(t.year(), 1, 1), t};
    // Leaves the switch for the fixed wide range below, so that a query for everything still has
    // two dates to bind.
    case Range::All: break;
    }
    return {QDate(2001, 1, 1), QDate(2079, 1, 1)};
}

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QToolButton* tool(QToolBar* bar, QWidget* owner, const char* caption, std::function<void()> action) {
    auto* b = new QToolButton(owner);
    b->setText(QString::fromUtf8(caption));
    bar->addWidget(b);
    // With owner as the connection's context, the action is no longer called once owner is
    // destroyed, which matters because actions capture the window.
    QObject::connect(b, &QToolButton::clicked, owner, [action = std::move(action)] { action(); });
    return b;
}

void clearBoxes(const QList<QComboBox*>& boxes) {
    for (QComboBox* b : boxes) {
        // Selection and typed text both go, while the list's items stay. Qt emits activated only
        // for a choice made by the user, so emptying the boxes here does not start a query for
        // each one.
        b->setCurrentIndex(-1);
        b->setEditText({});
    }
}

void firstRow(DataGrid& grid) {
    if (grid.rowCount() > 0) grid.setCurrentRow(0);
}
void lastRow(DataGrid& grid) {
    if (grid.rowCount() > 0) grid.setCurrentRow(grid.rowCount() - 1);
}
}  // namespace DocList

void DocListWindow::setPrintHook(std::function<void(DataGrid&, const DataGrid::PrintOptions&)> hook) {
    printHook() = std::move(hook);
}

DocListWindow::DocListWindow(const DocListShape& shape) : shape_(shape) {
    setWindowTitle(shape.caption);
    auto* bar = new QToolBar(this);
    auto tool = [&](const char* caption, auto slot) {
        // The call goes through a member pointer on this at the time of the click, so virtual
        // slots such as ToolButton3Click reach the family's override even though the button is
        // made while only the base part of the window exists.
        return DocList::tool(bar, this, caption, [this, slot] { (this->*slot)(); });
    };
    ToolButton3 = tool("新增", &DocListWindow::ToolButton3Click);
    ToolButton5 = tool("删除", &DocListWindow::ToolButton5Click);
    ToolButton6 = tool("查 询", &DocListWindow::ToolButton6Click);
    ToolButton14 = tool("刷新", &DocListWindow::ToolButton14Click);
    ToolButton1 = tool("首条", &DocListWindow::ToolButton1Click);
    ToolButton2 = tool("末条", &DocListWindow::ToolButton2Click);
    ToolButton12 = tool("今天", &DocListWindow::ToolButton12Click);
    ToolButton13 = tool("本月", &DocListWindow::ToolButton13Click);
    ToolButton17 = tool("上月", &DocListWindow::ToolButton17Click);
    ToolButton18 = tool("今年", &DocListWindow::ToolButton18Click);
    ToolButton19 = tool("全部", &DocListWindow::ToolButton19Click);
    ToolButton7 = tool("打印", &DocListWindow::ToolButton7Click);
    ToolButton8 = tool("预览", &DocListWindow::ToolButton8Click);
    ToolButton16 = tool("导出", &DocListWindow::ToolButton16Click);

    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->addWidget(new QLabel(QStringLiteral("查 询 条 件"), Panel3), 0, 0, 1, 2);
    RzDateTimeEdit1 = DocList::dateEdit(Panel3);
    RzDateTimeEdit2 = DocList::dateEdit(Panel3);
    // The next free grid row, starting below the heading in row 0. Each put takes one; with two
    // filters the dates use 1 and 2, the boxes 3 and 4, the query button 5, and row 6 takes the
    // stretch that pushes everything up.
    int r = 1;
    auto put = [&](const QString& caption, QWidget* w) {
        f->addWidget(new QLabel(caption, Panel3), r, 0);
        f->addWidget(w, r++, 1);
    };
    put(QStringLiteral("开始时间："), RzDateTimeEdit1);
    put(QStringLiteral("结束时间："), RzDateTimeEdit2);
    for (int i = 0; i < shape.filters.size(); ++i) {
        QComboBox* b = ListBox::create(Panel3);
        // value(i) gives an empty name when filterNames is shorter than filters.
        b->setObjectName(shape.filterNames.value(i));
        // Enter in a box and a value picked from its list run the query.
        connect(b->lineEdit(), &QLineEdit::returnPressed, this, &DocListWindow::SpeedButton1Click);
        connect(b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
        filterBoxes << b;
        put(shape.filters[i], b);
    }
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);
    Panel3->setVisible(shape.filtersShown);
    connect(SpeedButton1, &QPushButton::clicked, this, &DocListWindow::SpeedButton1Click);

    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    DBGrideh1 = new DataGrid(this);
    GridFit::follow(*DBGrideh1);  // cut texts take the spare width
    DBGrideh1->setModel(ADOQuery1);
    connect(DBGrideh1->view(), &QAbstractItemView::doubleClicked, this, [this] { openSelected(); });
    if (shape.gridKeys) DBGrideh1->view()->installEventFilter(this);
    buttons_ = new QHBoxLayout;
    // This stretch stays the last item of the row; addButton counts on it.
    buttons_->addStretch();

    auto* status = new QStatusBar(this);
    StatusCount = new QLabel(QStringLiteral("记录总数：0"), this);
    StatusHint = new QLabel(shape.statusHint, this);
    status->addWidget(StatusCount);
    status->addWidget(StatusHint, 1);
    connect(DBGrideh1, &DataGrid::rowsChanged, this, &DocListWindow::updateCount);
    connect(DBGrideh1, &DataGrid::currentRowChanged, this, &DocListWindow::updateCount);

    auto* mid = new QHBoxLayout;
    mid->addWidget(Panel3);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGrideh1, 1);
    right->addLayout(buttons_);
    mid->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    if (!shape.heading.isEmpty()) {
        auto* title = new QLabel(shape.heading, this);
        title->setAlignment(Qt::AlignCenter);
        v->addWidget(title);
    }
    v->addWidget(bar);
    v->addLayout(mid, 1);
    v->addWidget(status);
    WindowFit::fit(this, 1000, 600);
}

QPushButton* DocListWindow::addButton(const QString& caption, std::function<void()> action) {
    auto* b = new QPushButton(caption, this);
    // count() - 1 is the position of the closing stretch, so a new button lands before it: buttons
    // stand at the left in the order they were added.
    buttons_->insertWidget(buttons_->count() - 1, b);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void DocListWindow::addMenuItem(const QString& caption, std::function<void()> action) {
    DBGrideh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* a = new QAction(caption, DBGrideh1->view());
    DBGrideh1->view()->addAction(a);
    connect(a, &QAction::triggered, this, [action = std::move(action)] { action(); });
}

bool DocListWindow::eventFilter(QObject* o, QEvent* e) {
    // Only keys pressed in the grid's view are taken over. Returning true ends their handling, so
    // the view does not also act on them. Key_Return is the main key and Key_Enter the one on the
    // keypad.
    if (o == DBGrideh1->view() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterKey();
            return true;
        }
        if (key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void DocListWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for them would start the list again and lose the user's filters
    // and position.
    if (!e->spontaneous()) FormShow();
}

void DocListWindow::startList(const QString& logText) {
    Form1().AddLog(logText);
    // Goes through quickRange, so a value put into a filter box before startList is emptied again.
    ToolButton13Click();
    restoreLayout();
}

// After the first query, so that the grid has its columns when the saved layout is applied.
void DocListWindow::restoreLayout() { DBGrideh1->restoreLayout(shape_.layoutSection); }

void DocListWindow::closeEvent(QCloseEvent* e) {
    // Saved under the same section that restoreLayout reads, so the user's column changes return
    // at the next showing.
    DBGrideh1->saveLayout(shape_.layoutSection);
    QWidget::closeEvent(e);
}

void DocListWindow::run(const Query& q) {
    // Remembered before it is executed, so that refreshing can retry a statement that failed.
    last_ = q;
    haveLast_ = true;
    try {
        QSqlQuery result = Db::main().exec(q.sql, q.params);
        ADOQuery1->loadQuery(result);
    } catch (const DbError& e) {
        // A failed query leaves no old rows behind that could be taken for its result. The columns
        // go with them, so clearing columnsSet_ makes the next successful query set them up again.
        ADOQuery1->reset();
        columnsSet_ = false;
        Msg::error(QStringLiteral("查询出错。\n") + e.message());
        return;
    }
    // The columns are set once: later queries keep them as the user left them (the same columns).
    if (!columnsSet_) {
        columnsSet_ = true;
        setColumns();
    }
    // With the focus in the grid, Enter and Delete work on the first row at once. An empty result
    // leaves the focus where it was.
    if (ADOQuery1->count() > 0) {
        DBGrideh1->setCurrentRow(0);
        DBGrideh1->setFocus();
    }
    updateCount();
}

void DocListWindow::setColumns() {
    DataGrid& g = *DBGrideh1;
    if (!shape_.columns.isEmpty()) {
        // A listed field that the query does not return is passed over by the c >= 0 test below,
        // so one shape can serve statements with differing columns.
        for (int c = 0; c < g.columnCount(); ++c) g.setColumnVisible(c, shape_.columns.contains(g.fieldName(c)));
        for (int i = 0; i < shape_.columns.size(); ++i)
            if (int c = g.columnIndex(shape_.columns[i]); c >= 0) g.moveColumn(c, i);
    }
    // Applied after the shown columns, so a field named in both lists ends up hidden.
    for (const QString& f : shape_.hidden)
        if (int c = g.columnIndex(f); c >= 0) g.setColumnVisible(c, false);
    if (int c = g.columnIndex(shape_.totalColumn); c >= 0) g.setFooter(c, DataGrid::Footer::Text, QStringLiteral("合计："));
    for (const QString& f : shape_.sums)
        if (int c = g.columnIndex(f); c >= 0) g.setFooter(c, DataGrid::Footer::Sum);
    if (int c = g.columnIndex(shape_.flagColumn); c >= 0) g.setFormat(c, DataGrid::Format::Flag);
    if (int c = g.columnIndex(shape_.dateColumn); c >= 0) g.setFormat(c, DataGrid::Format::Date);
}

void DocListWindow::updateCount() { StatusCount->setText(QStringLiteral("记录总数：%1").arg(DBGrideh1->rowCount())); }

void DocListWindow::SpeedButton1Click() { run(listQuery()); }

void DocListWindow::quickRange(const QDate& from, const QDate& to) {
    // The dates and the emptied boxes have to be in place before the query starts, because
    // listQuery reads them from the controls.
    RzDateTimeEdit1->setDate(from);
    RzDateTimeEdit2->setDate(to);
    DocList::clearBoxes(filterBoxes);
    SpeedButton1Click();
}

void DocListWindow::quickRange(DocList::Range r) {
    const DocList::Period p = DocList::period(r);
    quickRange(p.from, p.to);
}
void DocListWindow::ToolButton12Click() { quickRange(DocList::Range::Today); }
void DocListWindow::ToolButton13Click() { quickRange(DocList::Range::ThisMonth); }
void DocListWindow::ToolButton17Click() { quickRange(DocList::Range::LastMonth); }
void DocListWindow::ToolButton18Click() { quickRange(DocList::Range::ThisYear); }
void DocListWindow::ToolButton19Click() { quickRange(DocList::Range::All); }

void DocListWindow::ToolButton1Click() { DocList::firstRow(*DBGrideh1); }
void DocListWindow::ToolButton2Click() { DocList::lastRow(*DBGrideh1); }
// Repeats the last statement with its own parameters, not the boxes as they stand now: a filter
// typed but not yet run has no effect. Before the first query it does nothing.
void DocListWindow::ToolButton14Click() {
    if (haveLast_) run(last_);
}
void DocListWindow::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

QVariantMap DocListWindow::currentRow() const {
    const int r = DBGrideh1->currentRow();
    if (r < 0) return {};
    // The grid's row number need not be the table's, for instance after sorting, so it is
    // translated by sourceRow before the table is read.
    return ADOQuery1->rowMap(DBGrideh1->sourceRow(r));
}

bool DocListWindow::moveCurrent(int by) {
    // Counted in grid rows, so paging follows the order on the screen. With 5 rows and row 4
    // current, a step of 1 gives 5 and is refused; with no current row (-1), the same step lands
    // on row 0.
    const int r = DBGrideh1->currentRow() + by;
    if (r < 0 || r >= DBGrideh1->rowCount()) return false;
    DBGrideh1->setCurrentRow(r);
    return true;
}

DataGrid::PrintOptions DocListWindow::printOptions() const {
    DataGrid::PrintOptions o;
    o.title = shape_.printTitle;
    return o;
}

void DocListWindow::ToolButton7Click() {
    // A hook replaces printing completely: neither the printer nor the question for one is
    // reached.
    if (printHook()) printHook()(*DBGrideh1, printOptions());
    else DBGrideh1->print(printOptions(), Form1().state().opt.OptAskPrinter);
}

void DocListWindow::ToolButton8Click() { DBGrideh1->printPreview(printOptions()); }

void DocListWindow::ToolButton16Click() { ExportGrid(*DBGrideh1, shape_.exportName); }

void DocListWindow::dateReport(const QString& title, const QString& dateField, const QString& head, const QString& tail,
                               const QString& filterField) {
    // The dialog object is shared by the reports, so whatever an earlier one left in it would
    // carry over. That is why the filter column, the head parameters and both average columns are
    // reset here even though this report does not use them, and why open() comes last.
    TPubDateSearch& d = PubDateSearch();
    d.TitleText->setText(title);
    d.DateField = dateField;
    d.SelectHead = head;
    d.SelectTail = tail;
    d.FilterField = filterField;
    d.FilterColumn.clear();
    d.HeadParams.clear();
    d.AvgColumn1 = 0;
    d.AvgColumn2 = 0;
    d.open();
}
