/*
 * Builds the toolbar, conditions panel and partner search of an order list and turns clicks, keys
 * and callers' presets into calls of a few virtual handlers. Nearly all input ends in
 * SpeedButton1Click, which the derived window implements to run its query, or in FlatButton1Click,
 * which opens the chosen row. The differences between the families come from the shape, kept in
 * shape_ for the window's whole life. The list itself is not made by the constructor: a derived
 * window has to call buildList before the window is shown or driven, because the row, print and
 * progress methods use list_ without checking it.
 */
#include "backoffice/core/orderlistwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/guardedchange.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

namespace {
// A preset's text in a box: an editable box takes it, a fixed one chooses it (none when unlisted).
void preset(QComboBox* box, const QString& text) {
    // Dropping the index first keeps an editable box from pointing at its former entry while
    // showing another text. Neither branch emits activated, which Qt sends only for the user's
    // choice, so filling the boxes does not start a query for each one.
    if (box->isEditable()) {
        box->setCurrentIndex(-1);
        box->setEditText(text);
    } else {
        box->setCurrentIndex(box->findText(text));
    }
}
}  // namespace

OrderListWindow::OrderListWindow(const OrderListShape& shape) : shape_(shape) {
    setWindowTitle(shape.caption);
    toolBar = new QToolBar(this);
    // Calls through a member pointer on this, so a button tied to a virtual handler, such as 刷新 or
    // 删除, reaches the derived window's version when it is clicked.
    auto tool = [&](const char* caption, auto slot) {
        return DocList::tool(toolBar, this, caption, [this, slot] { (this->*slot)(); });
    };
    ToolButton1 = tool("首条", &OrderListWindow::ToolButton1Click);
    ToolButton2 = tool("末条", &OrderListWindow::ToolButton2Click);
    ToolButton14 = tool("刷新", &OrderListWindow::ToolButton14Click);
    ToolButton3 = tool("新增", &OrderListWindow::ToolButton3Click);
    ToolButton5 = tool("删除", &OrderListWindow::ToolButton5Click);
    ToolButton7 = tool("打印", &OrderListWindow::ToolButton7Click);
    // Without printTools both pointers keep their nullptr from the header, so code that touches
    // these two buttons has to check them first.
    if (shape.printTools) {
        ToolButton8 = tool("预览", &OrderListWindow::ToolButton8Click);
        ToolButton16 = tool("导出", &OrderListWindow::ToolButton16Click);
    }
    ToolButton6 = tool("查 询", &OrderListWindow::ToolButton6Click);
    if (shape.printTools) toolBar->addSeparator();
    ToolButton12 = tool("今天", &OrderListWindow::ToolButton12Click);
    ToolButton13 = tool("本月", &OrderListWindow::ToolButton13Click);
    ToolButton17 = tool("上月", &OrderListWindow::ToolButton17Click);
    ToolButton18 = tool("今年", &OrderListWindow::ToolButton18Click);
    ToolButton19 = tool("全部", &OrderListWindow::ToolButton19Click);

    Panel3 = new QFrame(this);
    auto* f = new QGridLayout(Panel3);
    f->setContentsMargins(4, 4, 4, 4);
    RzDateTimeEdit1 = DocList::dateEdit(Panel3);
    RzDateTimeEdit2 = DocList::dateEdit(Panel3);
    int n = 1;
    // The loop compares the addresses of the members, since the boxes do not exist yet. The object
    // names given here are the keys by which applyPresets finds each box, so renaming one breaks
    // the callers' presets.
    for (QComboBox** b : {&RzComboBox1, &RzComboBox2, &RzComboBox3, &RzComboBox4, &RzComboBox5, &RzComboBox6}) {
        *b = ListBox::create(Panel3, b != &RzComboBox6);
        (*b)->setObjectName(QStringLiteral("RzComboBox%1").arg(n++));
    }
    RzComboBox6->addItems({QStringLiteral("已清款"), QStringLiteral("未清款"), QStringLiteral("全部")});
    // Index 2 is "全部", so a fresh window does not narrow the list by clearing state.
    RzComboBox6->setCurrentIndex(2);
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5})
        connect(b->lineEdit(), &QLineEdit::returnPressed, this, [this] { SpeedButton1Click(); });
    // Choosing an entry runs the query too (not in 单号, which has no list).
    for (QComboBox* b : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox6})
        connect(b, qOverload<int>(&QComboBox::activated), this, [this](int) { SpeedButton1Click(); });
    RzComboBox6->installEventFilter(this);  // Enter: it has no line edit

    RzButtonEdit2 = new QLineEdit(Panel3);
    RzButtonEdit2->setToolTip(QStringLiteral("提示:输入关键字后请按回车键。"));
    connect(RzButtonEdit2, &QLineEdit::returnPressed, this, [this] { RzButtonEdit2ButtonClick(); });
    auto* partnerButton = new QToolButton(Panel3);
    partnerButton->setText(QStringLiteral("…"));
    partnerButton->setToolTip(RzButtonEdit2->toolTip());
    connect(partnerButton, &QToolButton::clicked, this, [this] { RzButtonEdit2ButtonClick(); });
    auto* partnerRow = new QHBoxLayout;
    partnerRow->setContentsMargins(0, 0, 0, 0);
    partnerRow->setSpacing(0);
    partnerRow->addWidget(RzButtonEdit2, 1);
    partnerRow->addWidget(partnerButton);

    YouxiaoCheck = new QCheckBox(QStringLiteral("有效"), Panel3);
    YouxiaoCheck->setChecked(true);

    auto* heading = new QLabel(QStringLiteral("查 询 条 件"), Panel3);
    heading->setAlignment(Qt::AlignCenter);
    f->addWidget(heading, 0, 0, 1, 2);
    int r = 1;
    // Puts a caption in the left column and a field in the right one, then moves to the next row.
    // The field is either a widget or, when w is null, a layout; the partner row uses the second
    // form because it holds an edit and a button.
    auto put = [&](const QString& caption, QWidget* w, QLayout* l = nullptr) {
        f->addWidget(new QLabel(caption, Panel3), r, 0);
        if (w) f->addWidget(w, r++, 1);
        else f->addLayout(l, r++, 1);
    };
    put(QStringLiteral("开始时间："), RzDateTimeEdit1);
    put(QStringLiteral("结束时间："), RzDateTimeEdit2);
    put(shape.warehouseCaption, RzComboBox1);
    put(shape.handlerCaption, RzComboBox2);
    put(shape.partnerCaption, nullptr, partnerRow);
    put(QStringLiteral("附加说明："), RzComboBox3);
    put(QStringLiteral("摘    要："), RzComboBox4);
    put(QStringLiteral("单    号："), RzComboBox5);
    put(QStringLiteral("清款状态："), RzComboBox6);
    f->addWidget(YouxiaoCheck, r++, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("开始查询"), Panel3);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    f->addWidget(SpeedButton1, r++, 0, 1, 2);
    // r is now the row after the last one used; giving it all the stretch keeps the conditions
    // together at the top of the panel.
    f->setRowStretch(r, 1);
    Panel3->setFixedWidth(230);
    buildSearch();
}

// Reads shape_ for the caption of the last button and leaves the panel hidden and its table
// without rows; RzButtonEdit2ButtonClick fills and shows it.
void OrderListWindow::buildSearch() {
    SearchPanel = new QFrame(this);
    SearchPanel->setFrameShape(QFrame::StyledPanel);
    ADOQuery2 = new MemTable(this);
    ADOQuery2->setReadOnly(true);
    DBGridEh2 = new DataGrid(SearchPanel);
    GridFit::follow(*DBGridEh2);
    DBGridEh2->setModel(ADOQuery2);
    DBGridEh2->view()->installEventFilter(this);
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, [this] { SearchPickClick(); });
    SearchClose = new QPushButton(QStringLiteral("关 闭"), SearchPanel);
    SearchRefresh = new QPushButton(QStringLiteral("刷 新"), SearchPanel);
    SearchAll = new QPushButton(QStringLiteral("全 部"), SearchPanel);
    SearchNew = new QPushButton(shape_.newPartnerCaption, SearchPanel);
    connect(SearchClose, &QPushButton::clicked, this, [this] { closeSearch(); });
    connect(SearchRefresh, &QPushButton::clicked, this, [this] { RzButtonEdit2ButtonClick(); });
    connect(SearchAll, &QPushButton::clicked, this, [this] { SearchAllClick(); });
    connect(SearchNew, &QPushButton::clicked, this, [this] { SearchNewClick(); });
    auto* b = new QVBoxLayout;
    for (QPushButton* p : {SearchClose, SearchRefresh, SearchAll, SearchNew}) b->addWidget(p);
    b->addStretch();
    auto* h = new QHBoxLayout(SearchPanel);
    h->setContentsMargins(2, 2, 2, 2);
    h->addWidget(DBGridEh2, 1);
    h->addLayout(b);
    SearchPanel->setFixedHeight(200);
    SearchPanel->hide();
}

// Sets both ADOQuery1 and list_, which are null until then. The caller places the returned grid in
// its own layout, and should call this once, as a second call would make a second grid and leave
// the first behind.
DataGrid* OrderListWindow::buildList() {
    ADOQuery1 = new MemTable(this);
    ADOQuery1->setReadOnly(true);
    list_ = new DataGrid(this);
    GridFit::follow(*list_);
    list_->setModel(ADOQuery1);
    connect(list_->view(), &QAbstractItemView::doubleClicked, this, [this] { FlatButton1Click(); });
    list_->view()->installEventFilter(this);
    return list_;
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Skipping them keeps FormShow from running again and resetting what the user has set.
void OrderListWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Watches the list, the search grid and RzComboBox6. A key handled here returns true, so the
// widget does not act on it as well; everything else goes on to the normal handling. The list_
// tests are needed because events can arrive before buildList has run.
bool OrderListWindow::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (list_ && o == list_->view() && enter) {
            FlatButton1Click();
            return true;
        }
        if (list_ && o == list_->view() && key == Qt::Key_Delete) {
            ToolButton5Click();
            return true;
        }
        if (o == DBGridEh2->view() && enter) {
            SearchPickClick();
            return true;
        }
        if (o == RzComboBox6 && enter) {
            SpeedButton1Click();
            return true;
        }
    }
    // Entering the list closes the search.
    if (list_ && o == list_->view() && e->type() == QEvent::FocusIn && SearchPanel->isVisible()) closeSearch();
    return QWidget::eventFilter(o, e);
}

// A hidden window gets no show event and so no FormShow; prepare stands in for it. The presets
// come last in both cases, so that what FormShow or prepare puts into the boxes does not overwrite
// them.
void OrderListWindow::takeArgs(const QVariantMap& args) {
    if (args.value(QStringLiteral("hidden")).toBool()) prepare();
    else WindowFit::showRestored(this);
    applyPresets(args);
}

// Later inserts replace equal keys, so the wide period, the emptied boxes and the number win over
// whatever `set` holds under the same names. The order in the map does not matter, because
// applyPresets looks each name up itself.
QVariantMap OrderListWindow::openOrderArgs(const QString& number, const QStringList& emptied, const QVariantMap& set) {
    QVariantMap args = set;
    args.insert(QStringLiteral("RzDateTimeEdit1"), QStringLiteral("2001-01-01"));
    args.insert(QStringLiteral("RzDateTimeEdit2"), QStringLiteral("2079-01-01"));
    for (const QString& box : emptied) args.insert(box, QString());
    args.insert(QStringLiteral("RzComboBox5"), number);
    args.insert(QStringLiteral("hidden"), true);
    args.insert(QStringLiteral("run"), QStringLiteral("SpeedButton1Click"));
    args.insert(QStringLiteral("then"), QStringLiteral("FlatButton1Click"));
    return args;
}

// A box whose key is absent keeps its present value, while a key with an empty text blanks it;
// that is why openOrderArgs names the boxes to be emptied.
void OrderListWindow::applyPresets(const QVariantMap& args) {
    for (auto [name, edit] : {std::pair{"RzDateTimeEdit1", RzDateTimeEdit1}, std::pair{"RzDateTimeEdit2", RzDateTimeEdit2}}) {
        const QString key = QString::fromUtf8(name);
        if (!args.contains(key)) continue;
        const QVariant v = args.value(key);
        // Takes a QDate as it is and reads anything else as ISO text, such as "2001-01-01".
        edit->setDate(v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate));
    }
    for (QComboBox* box : {RzComboBox1, RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5, RzComboBox6})
        if (args.contains(box->objectName())) preset(box, args.value(box->objectName()).toString());
    if (args.contains(QStringLiteral("RzButtonEdit2"))) RzButtonEdit2->setText(args.value(QStringLiteral("RzButtonEdit2")).toString());
    if (args.contains(QStringLiteral("YouxiaoCheck"))) YouxiaoCheck->setChecked(args.value(QStringLiteral("YouxiaoCheck")).toBool());
    // "run" comes before "then", so that the query has filled the list by the time the second
    // handler opens its current row. Only the two names below are known; another text does
    // nothing.
    for (const char* step : {"run", "then"}) {
        const QString handler = args.value(QString::fromUtf8(step)).toString();
        if (handler == QLatin1String("SpeedButton1Click")) SpeedButton1Click();
        else if (handler == QLatin1String("FlatButton1Click")) FlatButton1Click();
    }
}

bool OrderListWindow::permitted(int right, const QString& refusal) const {
    if (Form1().state().hasRight(right)) return true;
    Msg::info(refusal);
    return false;
}

bool OrderListWindow::guarded(const QString& failure, const std::function<void()>& f) { return guardedChange(failure, f); }

OrderListWindow::Progress OrderListWindow::progressIn(QLabel* label) {
    // The label is captured as a plain pointer and must outlive the change that reports through
    // it. A call with 3 and 120 shows "操作进度：3/120".
    return [label](int done, int count) {
        label->setText(QStringLiteral("操作进度：%1/%2").arg(done).arg(count));
        // Repaint only: the user's clicks wait until the transaction has ended.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Database failures come back from guarded as false instead of leaving this method, so the grid's
// updates and the cursor are restored after a failed change too.
void OrderListWindow::overList(QLabel* progressLabel, const QString& failure, const std::function<void(const Progress&)>& f) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->setUpdatesEnabled(false);
    const bool ok = guarded(failure, [&] { f(progressIn(progressLabel)); });
    list_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Runs after success and failure alike; only the message and the refresh below depend on ok.
    ToolButton1Click();
    if (!ok) return;
    Msg::info(QStringLiteral("操作完成，请稍候3-5秒再刷新。"));
    ToolButton14Click();
}

QVariantMap OrderListWindow::currentRow() const {
    const int r = list_->currentRow();
    if (r < 0 || ADOQuery1->isEmpty()) return {};
    // The current row counts rows as the grid shows them; sourceRow turns it into the row of the
    // table before the values are read.
    return ADOQuery1->rowMap(list_->sourceRow(r));
}

// With 10 rows and row 9 current, a step of 1 gives 10 and is refused. The separate test for a
// current row is needed because -1 plus 1 would give 0 and pass as a valid target.
bool OrderListWindow::moveBy(int step) {
    const int r = list_->currentRow() + step;
    if (step == 0 || list_->currentRow() < 0 || r < 0 || r >= list_->rowCount()) return false;
    list_->setCurrentRow(r);
    return true;
}

// Sets the period and clears handler, note, summary and number, then runs the query. The
// warehouse, 清款状态 and 有效 are left as the user set them and still narrow the result.
void OrderListWindow::quickRange(DocList::Range range) {
    const DocList::Period p = DocList::period(range);
    RzDateTimeEdit1->setDate(p.from);
    RzDateTimeEdit2->setDate(p.to);
    DocList::clearBoxes({RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5});
    const bool all = range == DocList::Range::All;
    // The partner is cleared for every range except 全部 in a family whose shape asks to keep it.
    if (!(all && shape_.allKeepsPartner)) RzButtonEdit2->clear();
    SpeedButton1Click();
}

void OrderListWindow::ToolButton12Click() { quickRange(DocList::Range::Today); }
void OrderListWindow::ToolButton13Click() { quickRange(DocList::Range::ThisMonth); }
void OrderListWindow::ToolButton17Click() { quickRange(DocList::Range::LastMonth); }
void OrderListWindow::ToolButton18Click() { quickRange(DocList::Range::ThisYear); }
void OrderListWindow::ToolButton19Click() {
    // Has to come before quickRange, which runs the query at its end; set afterwards, the choice
    // would show in the box but not in the list.
    if (shape_.allShowsEveryOrder) RzComboBox6->setCurrentText(QStringLiteral("全部"));
    quickRange(DocList::Range::All);
}

void OrderListWindow::ToolButton1Click() { DocList::firstRow(*list_); }
void OrderListWindow::ToolButton2Click() { DocList::lastRow(*list_); }
void OrderListWindow::ToolButton6Click() { Panel3->setVisible(!Panel3->isVisible()); }

void OrderListWindow::ToolButton3Click() {
    if (!permitted(shape_.newRight)) return;
    if (!WindowRegistry::open(shape_.newWindow)) Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

DataGrid::PrintOptions OrderListWindow::printOptions() const {
    DataGrid::PrintOptions o;
    o.title = shape_.printTitle;
    return o;
}

void OrderListWindow::ToolButton7Click() {
    // The printer is asked for only when the family allows it and the user has switched the option
    // on.
    list_->print(printOptions(), shape_.askPrinter && Form1().state().opt.OptAskPrinter);
}
void OrderListWindow::ToolButton8Click() { list_->printPreview(printOptions()); }
void OrderListWindow::ToolButton16Click() { ExportGrid(*list_, shape_.exportName); }

// ---- The partner search ----------------------------------------------------------------------------

void OrderListWindow::RzButtonEdit2ButtonClick() {
    // Searches with the text typed so far and shows the result under a fixed set of columns,
    // whatever order the rows' maps have. A field missing from a row becomes an empty cell.
    QList<QVariantMap> rows;
    try {
        rows = shape_.findPartners(Db::main(), RzButtonEdit2->text());
    } catch (const DbError& e) {
        // Returning here leaves the search grid and the panel as they were before the attempt.
        Msg::error(shape_.searchFailure + QStringLiteral("\n") + e.message());
        return;
    }
    static const QStringList columns = {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"};
    QList<QVariantList> values;
    for (const QVariantMap& r : rows) {
        QVariantList v;
        for (const QString& c : columns) v << r.value(c);
        values << v;
    }
    ADOQuery2->loadRows(columns, values);
    DataGrid& g = *DBGridEh2;
    static const char* titles[][2] = {{"客户编号", "单位编号"}, {"客户名称", "单位名称"}, {"客户地址", "单位地址"}};
    // Only the headings change. The fields keep their 客户 names, and SearchPickClick goes on
    // reading 客户名称. The headings are set after loadRows because the columns are looked up by name.
    for (const auto& t : titles) g.setCaption(g.columnIndex(QString::fromUtf8(t[0])), QString::fromUtf8(t[1]));
    if (shape_.searchFooter)
        g.setFooter(g.columnIndex(QStringLiteral("客户编号")), DataGrid::Footer::Text, QStringLiteral("合计："));
    // The panel appears even with no match, so that 全 部 and the button for a new partner can be
    // reached. The focus moves to the grid only when there is a row, ready for Enter to pick it;
    // otherwise it stays where it was.
    SearchPanel->show();
    if (!rows.isEmpty()) {
        g.setCurrentRow(0);
        g.view()->setFocus();
    }
}

void OrderListWindow::SearchPickClick() {
    const int r = DBGridEh2->currentRow();
    if (r < 0 || ADOQuery2->isEmpty()) return;
    // The name has to be read before closeSearch, which empties the table it comes from. The query
    // then runs with the full name in place of the typed keyword.
    RzButtonEdit2->setText(ADOQuery2->value(DBGridEh2->sourceRow(r), QStringLiteral("客户名称")).toString());
    closeSearch();
    SpeedButton1Click();
}

// Searches again with an empty text. The typed partner is gone from the conditions as well, but
// the order list is not queried until a partner is picked or a query is started.
void OrderListWindow::SearchAllClick() {
    RzButtonEdit2->clear();
    RzButtonEdit2ButtonClick();
}

void OrderListWindow::SearchNewClick() {
    // The right is fixed at 29 for both families, whereas 新增 in the toolbar takes its right from
    // the shape.
    if (!permitted(29)) return;
    if (!WindowRegistry::open(QStringLiteral("TKehu_ADD"), shape_.newPartnerArgs))
        Msg::info(QStringLiteral("此功能在本版本中暂未提供。"));
}

// Dropping the rows loses nothing, since the panel is shown again only after
// RzButtonEdit2ButtonClick has loaded new ones.
void OrderListWindow::closeSearch() {
    ADOQuery2->clear();
    SearchPanel->hide();
}
