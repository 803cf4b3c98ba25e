/*
 * Builds and drives a window for settling the open documents of a business partner. A Shape
 * supplies the texts, extra columns, ledger and behaviour switches, so one class serves several
 * kinds of settlement. The usual path runs from a name search through SearchPick to QueryClick,
 * then to payments entered in the list. The window is reused: ShowWith resets it for each opening
 * and closeEvent empties it again. A document number is reserved at opening and renewed at each
 * activation.
 */
#include "backoffice/core/settlementwindow.h"
#include "backoffice/core/settlementwindow_p.h"

#include <QCloseEvent>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/balloon.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/listvalues.h"
#include "common/oplog.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"

using namespace Settlement;

using namespace SettlementParts;

// Up to 15 significant digits and no trailing zeros: an amount of 12.5 reads "12.5", not "12.50".
QString SettlementWindow::money(qint64 c) { return QString::number(amount(c), 'g', 15); }

// The text tells the user that nothing was saved, so code that writes must have undone its changes
// before showing it.
QString SettlementWindow::dbErrorText(const DbError& e) const {
    return QStringLiteral("数据库操作失败，本次修改没有保存。\n") + e.message();
}

// The parameter has been moved into shape_, so the body must read shape_ and not shape. The window
// has no parent widget; the controls are its children and are deleted with it.
SettlementWindow::SettlementWindow(Shape shape) : QWidget(nullptr, Qt::Window), shape_(std::move(shape)) {
    setWindowTitle(shape_.title);
    auto* root = new QVBoxLayout(this);
    Panel1 = new QLabel(shape_.panel, this);
    QFont f = Panel1->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Panel1->setFont(f);
    root->addWidget(Panel1);

    auto* form = new QGridLayout;
    auto label = [&](const QString& text, int r, int c) { form->addWidget(new QLabel(text, this), r, c); };
    label(shape_.nameLabel, 0, 0);
    Label12 = new QLineEdit(this);
    Label12->setPlaceholderText(QStringLiteral("提示:输入关键字后请按回车键。"));
    // Lets eventFilter see double-clicks on the name. The payment box, the search list and the
    // document list are hooked in the same way, and without these calls their special keys and
    // clicks would have no effect.
    Label12->installEventFilter(this);
    auto* search = new QPushButton(QStringLiteral("..."), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label12);
    nameRow->addWidget(search);
    form->addLayout(nameRow, 0, 1);
    label(shape_.codeLabel, 0, 2);
    Label15 = new QLabel(QStringLiteral("0"), this);
    form->addWidget(Label15, 0, 3);
    label(QStringLiteral("往来余额："), 0, 4);
    Label7 = new QLabel(QStringLiteral("0000000"), this);
    form->addWidget(Label7, 0, 5);
    label(shape_.numberLabel, 1, 0);
    RzEdit1 = new QLineEdit(this);
    // The number comes from reserveNumber and is not typed by the user.
    RzEdit1->setReadOnly(true);
    form->addWidget(RzEdit1, 1, 1);
    label(QStringLiteral("付款日期："), 1, 2);
    RzDateTimeEdit3 = new QDateEdit(Clock::today(), this);
    RzDateTimeEdit3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(RzDateTimeEdit3, 1, 3);
    label(shape_.paymentLabel, 1, 4);
    RzNumericEdit2 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2->setToolTip(QStringLiteral("提示：修改付款金额后按回车键会自动分摊"));
    RzNumericEdit2->installEventFilter(this);
    form->addWidget(RzNumericEdit2, 1, 5);
    label(QStringLiteral("付款方式："), 2, 0);
    FlatComboBox6 = new QComboBox(this);
    form->addWidget(FlatComboBox6, 2, 1);
    label(QStringLiteral("备    注："), 2, 2);
    FlatDBEdit1 = new QComboBox(this);
    FlatDBEdit1->setEditable(true);
    // Pressing Enter in the remark box must not add the typed text to the offered list.
    FlatDBEdit1->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(FlatDBEdit1, 2, 3);
    label(QStringLiteral("从"), 2, 4);
    auto* dates = new QHBoxLayout;
    cxDateEdit1 = new QDateEdit(shape_.from, this);
    cxDateEdit2 = new QDateEdit(Clock::today(), this);
    for (QDateEdit* d : {cxDateEdit1, cxDateEdit2}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dates->addWidget(cxDateEdit1);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(cxDateEdit2);
    form->addLayout(dates, 2, 5);
    label(QStringLiteral("打印格式："), 3, 0);
    ComboBox1 = new QComboBox(this);
    form->addWidget(ComboBox1, 3, 1);
    root->addLayout(form);

    SearchKehu = new QWidget(this);
    auto* sl = new QVBoxLayout(SearchKehu);
    SearchGrid = new QTableWidget(0, 6, SearchKehu);
    SearchGrid->setHorizontalHeaderLabels({QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("单位地址"),
                                           QStringLiteral("联系人"), QStringLiteral("联系方式"), QStringLiteral("客户备注")});
    SearchGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SearchGrid->installEventFilter(this);
    auto* sButtons = new QHBoxLayout;
    auto* sClose = new QPushButton(QStringLiteral("关闭(&C)"), SearchKehu);
    auto* sRefresh = new QPushButton(QStringLiteral("刷 新"), SearchKehu);
    auto* sAll = new QPushButton(QStringLiteral("全 部"), SearchKehu);
    sButtons->addWidget(sRefresh);
    sButtons->addWidget(sAll);
    sButtons->addWidget(sClose);
    sl->addLayout(sButtons);
    sl->addWidget(SearchGrid);
    // Stays hidden until SearchClick has results to show.
    SearchKehu->hide();
    root->addWidget(SearchKehu);

    // The order must match the column constants, such as CTick and CExtra, by which cells are
    // addressed. The shape's own columns follow the eleven fixed ones, so extra column i sits at
    // CExtra + i.
    QStringList titles = {QStringLiteral("选择"),     QStringLiteral("日期"),     QStringLiteral("仓库"),
                          QStringLiteral("单号"),     shape_.partnerTitle,         shape_.codeTitle,
                          QStringLiteral("优惠金额"), QStringLiteral("本次总额"), QStringLiteral("已付金额"),
                          QStringLiteral("本次支付"), QStringLiteral("件数")};
    for (const ExtraColumn& x : shape_.extra) titles << x.title;
    DBGridEh5 = new QTableWidget(0, int(titles.size()), this);
    DBGridEh5->setHorizontalHeaderLabels(titles);
    DBGridEh5->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh5->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dragging a header changes only the visual order. Cells are addressed by logical column, so
    // the code is unaffected, and GridLayout saves the arrangement.
    DBGridEh5->horizontalHeader()->setSectionsMovable(true);
    for (int i = 0; i < shape_.extra.size(); ++i) DBGridEh5->setColumnHidden(CExtra + i, !shape_.extra.at(i).visible);
    DBGridEh5->installEventFilter(this);
    root->addWidget(DBGridEh5, 1);
    body_ = new QVBoxLayout;
    root->addLayout(body_, 1);
    PayFooter = new QLabel(QStringLiteral("合计：本次支付 0"), this);
    ListFooter = new QLabel(this);
    auto* footers = new QHBoxLayout;
    footers->addWidget(PayFooter);
    footers->addSpacing(30);
    footers->addWidget(ListFooter);
    footers->addStretch();
    root->addLayout(footers);

    ListMenu = new QMenu(this);
    connect(ListMenu->addAction(shape_.viewItem), &QAction::triggered, this, [this] { ViewOrderClick(); });
    connect(ListMenu->addAction(QStringLiteral("列表全部清款")), &QAction::triggered, this, [this] { AllPaidClick(); });
    connect(ListMenu->addAction(shape_.discountItem), &QAction::triggered, this, [this] { DiscountClick(); });
    connect(ListMenu->addAction(shape_.exportItem), &QAction::triggered, this, [this] { ExportClick(); });
    ListMenu->addAction(QStringLiteral("取消"));
    // For a scrolling widget the point is given in viewport coordinates. Mapping it from the grid
    // itself would shift the menu by the size of the headers.
    connect(DBGridEh5, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ListMenu->popup(DBGridEh5->viewport()->mapToGlobal(p)); });

    auto* buttons = new QHBoxLayout;
    auto* query = new QPushButton(QStringLiteral("查询未清款"), this);
    auto* allocateButton = new QPushButton(QStringLiteral("自动分摊(&A)"), this);
    allocateButton->setToolTip(QStringLiteral("把 付款金额 分摊到 本次支付 里面"));
    auto* ok = new QPushButton(QStringLiteral("确  定(&S)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消(&N)"), this);
    TogglePayments = new QPushButton(QStringLiteral("查看付款记录"), this);
    TogglePayments->setToolTip(QStringLiteral("只是做个标记"));
    PreviewButton = new QPushButton(QStringLiteral("预览对账单"), this);
    for (QPushButton* b : {query, allocateButton, TogglePayments, PreviewButton, ok, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);
    auto* status = new QHBoxLayout;
    for (const QString& t : shape_.status) status->addWidget(new QLabel(t, this));
    status->addStretch();
    root->addLayout(status);

    // Fires once, 300 ms after ShowWith starts it, when the window is already on screen and its
    // position can be used to place the balloon.
    HintTimer = new QTimer(this);
    HintTimer->setSingleShot(true);
    HintTimer->setInterval(300);
    connect(HintTimer, &QTimer::timeout, this, [this] { ShowHint(); });

    connect(query, &QPushButton::clicked, this, [this] { QueryClick(); });
    connect(allocateButton, &QPushButton::clicked, this, [this] { AutoAllocateClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(search, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(Label12, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    // textEdited reports typing only. The setText calls in ShowWith and SearchPick therefore do
    // not close the balloon through this path.
    connect(Label12, &QLineEdit::textEdited, this, [this] {
        if (shape_.nameClosesHint) closeHint();
    });
    connect(RzNumericEdit2, &QLineEdit::returnPressed, this, [this] { PaymentEnter(); });
    // Marks the payment as typed by the user. putPayment changes the box through setText, which
    // does not emit this signal.
    connect(RzNumericEdit2, &QLineEdit::textEdited, this, [this] { paymentEdited_ = true; });
    connect(sClose, &QPushButton::clicked, SearchKehu, &QWidget::hide);
    connect(sRefresh, &QPushButton::clicked, this, [this] { SearchClick(); });
    // Clearing the name first makes SearchClick run with an empty key, and so with the shape's
    // blankSearch kind.
    connect(sAll, &QPushButton::clicked, this, [this] {
        Label12->clear();
        SearchClick();
    });
    connect(SearchGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { SearchPick(r); });
    // Double-clicking an editable cell should start editing, so the row action runs only
    // elsewhere. A position without an item counts as not editable.
    connect(DBGridEh5, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (!(DBGridEh5->item(r, c) && (DBGridEh5->item(r, c)->flags() & Qt::ItemIsEditable))) RowDblClick(r);
    });
    // itemChanged also fires when code fills the grid. filling_ keeps such changes from being
    // handled as input by SetTicked or cellEdited.
    connect(DBGridEh5, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_) return;
        if (it->column() == CTick) SetTicked(it->row(), it->checkState() == Qt::Checked);
        else cellEdited(it->row(), it->column(), it->text());
    });
    WindowFit::fit(this, 1000, 620);
}

// Returning true consumes the event, while whatever reaches the end goes to QWidget. The shape
// switches decide which of these shortcuts exist.
bool SettlementWindow::eventFilter(QObject* o, QEvent* e) {
    // Consumed, so the line edit does not also select the text under the mouse.
    if (o == RzNumericEdit2 && e->type() == QEvent::MouseButtonDblClick) {
        PaymentDblClick();
        return true;
    }
    // Only noted: the event continues, because the grid still needs its focus handling.
    if (o == DBGridEh5 && e->type() == QEvent::FocusIn && shape_.listEnteredFlag) listEntered = true;
    if (o == Label12 && e->type() == QEvent::MouseButtonDblClick && shape_.nameDblClickPicks) {
        // With no current row, currentRow() is -1 and the first result is taken.
        if (SearchGrid->rowCount() > 0) SearchPick(std::max(SearchGrid->currentRow(), 0));
        return true;
    }
    // Ctrl+Delete removes a row and Insert adds one, only for shapes that allow it. Delete without
    // Ctrl is passed on.
    if (o == DBGridEh5 && e->type() == QEvent::KeyPress && shape_.rowsRemovable) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            DeleteRowClick();
            return true;
        }
        if (k->key() == Qt::Key_Insert) {
            AppendRowClick();
            return true;
        }
    }
    if (o == SearchGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With nothing selected this passes -1, which SearchPick ignores.
            SearchPick(SearchGrid->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Prepares the reused window for one opening: texts from args first, then dates, lists and
// payment, then an empty grid, and finally a query if a partner name is present. A text missing
// from args keeps its present value.
void SettlementWindow::ShowWith(const QVariantMap& args) {
    // "caption" wins over "windowTitle"; with neither, the title of the previous opening stays.
    const QString title = args.value(QStringLiteral("caption"), args.value(QStringLiteral("windowTitle"))).toString();
    if (!title.isEmpty()) setWindowTitle(title);
    if (args.contains(QStringLiteral("Panel1"))) Panel1->setText(args.value(QStringLiteral("Panel1")).toString());
    if (args.contains(QStringLiteral("Label15"))) Label15->setText(args.value(QStringLiteral("Label15")).toString());
    if (args.contains(QStringLiteral("Label12"))) Label12->setText(args.value(QStringLiteral("Label12")).toString());

    const MainState& s = state();
    cxDateEdit1->setDate(shape_.from);
    cxDateEdit2->setDate(Clock::today());
    RzDateTimeEdit3->setDate(Clock::today());
    ComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + shape_.templateFolder + QLatin1Char('/'),
                                       QStringLiteral(".fr3")))
        ComboBox1->addItem(QFileInfo(f).fileName());
    // templateSetting is a pointer to a member of MainState and may be null. A null pointer and an
    // empty setting both lead to the shape's default template.
    const QString current = shape_.templateSetting ? s.*shape_.templateSetting : QString();
    const int at = ComboBox1->findText(current.isEmpty() ? shape_.defaultTemplate : current);
    // If the wanted template is not in the folder, the box keeps its first entry, which Qt selects
    // when items are added to an empty list.
    if (at >= 0) ComboBox1->setCurrentIndex(at);
    FlatComboBox6->clear();
    FlatComboBox6->addItems(s.accounts.items);
    FlatComboBox6->setCurrentText(s.accounts.text);
    // Saved before clear(), which also wipes the text of an editable box. It is put back below
    // unless the shape wants an empty remark.
    const QString remark = FlatDBEdit1->currentText();
    FlatDBEdit1->clear();
    try {
        FlatDBEdit1->addItems(ListValues::texts(Db::main(), shape_.remarkCategory));
    } catch (const DbError&) {
        // The remark list is an offer only: the box still takes a typed remark.
    }
    // Filling an empty box selects its first entry. Without this step that remark would remain the
    // current choice.
    FlatDBEdit1->setCurrentIndex(-1);
    FlatDBEdit1->setEditText(shape_.clearsRemark ? QString() : remark);
    AddLog(Db::main(), s.CurrentUser, windowTitle());
    RzNumericEdit2->setEnabled(true);
    // Going through putPayment also marks the amount as untouched, so paymentTyped() starts out
    // false.
    putPayment(QStringLiteral("0"));
    resetStatement(false);
    DBGridEh5->show();
    TogglePayments->setText(QStringLiteral("查看付款记录"));
    GridLayout::restore(*DBGridEh5->horizontalHeader(), listFields(), shape_.listLayout);
    // Emptied before the query, so rows of an earlier partner cannot remain when no name was
    // given.
    rows_.clear();
    showRows();
    if (!Label12->text().isEmpty()) QueryClick();
    // Uses the payment date, which was set to today further up.
    reserveNumber();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Started at each opening; ShowHint itself decides whether the hint is still wanted.
    HintTimer->start();
}

// The header titles in logical order serve as the keys of the saved layout. restore and save must
// get the same list, so renaming a title affects layouts already stored.
QStringList SettlementWindow::listFields() const {
    QStringList fields;
    for (int c = 0; c < DBGridEh5->columnCount(); ++c) fields << DBGridEh5->horizontalHeaderItem(c)->text();
    return fields;
}

void SettlementWindow::ShowHint() {
    // The window may have been closed or a partner entered during the 300 ms; in both cases no
    // hint is shown.
    if (!isVisible() || !Label12->text().trimmed().isEmpty()) return;
    TBalloon& b = Balloon();
    // The hint separates its lines with carriage returns, which are turned into the line feeds
    // that a label breaks on.
    b.Label1->setText(QString(shape_.hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    b.adjustSize();
    b.move(x() + 173, y() + 95);
    b.show();
    // Remembered so that closeHint closes the balloon only when this window has shown it.
    balloon_ = &b;
}

// The balloon goes; the timer that shows it runs on unless the window closes.
void SettlementWindow::closeHint() {
    if (balloon_) balloon_->close();
    balloon_ = nullptr;
}

// Asks for a number in the shape's ledger for the payment date. When none comes back, RzEdit1
// keeps the number it had.
void SettlementWindow::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), shape_.family->ledger, RzDateTimeEdit3->date(), QStringLiteral("付款金额"),
                               QStringLiteral("付款日期"), state().numberUser()))
        RzEdit1->setText(*n);
}

void SettlementWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Every activation takes a fresh number (a settlement elsewhere may have used the last).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        // The event arrives on losing activation too, so the test above lets only the gain
        // through. The balloon goes as soon as the user returns to the window.
        closeHint();
        reserveNumber();
    }
}

// Stops the timer before closing the balloon, so the hint cannot appear over a closed window. The
// rest brings the reused window back to an empty state for its next opening.
void SettlementWindow::closeEvent(QCloseEvent* e) {
    HintTimer->stop();
    closeHint();
    listEntered = false;
    SearchKehu->hide();
    GridLayout::save(*DBGridEh5->horizontalHeader(), listFields(), shape_.listLayout);
    rows_.clear();
    showRows();
    resetStatement(true);
    // Counterpart of reserveNumber, called with the same ledger and amount field.
    ClearEmptyDan(Db::main(), shape_.family->ledger, QStringLiteral("付款金额"), state().CurrentUser);
    Label12->clear();
    if (shape_.clearsRemark) FlatDBEdit1->setEditText(QString());
    QWidget::closeEvent(e);
}

// Text that cannot be read as an amount counts as 0.
qint64 SettlementWindow::payment() const { return typed(RzNumericEdit2->text()).value_or(0); }
void SettlementWindow::setPayment(qint64 c) { putPayment(money(c)); }

// Sets the amount on behalf of the program: it records the text and clears the edit flag, so only
// later changes count as typed.
void SettlementWindow::putPayment(const QString& text) {
    RzNumericEdit2->setText(text);
    paymentSet_ = text;
    paymentEdited_ = false;
}

// Two signs are needed. After putPayment("100") a user may type 100 again: the text is equal, but
// the flag tells. The comparison catches a change made by setText outside putPayment.
bool SettlementWindow::paymentTyped() const { return paymentEdited_ || RzNumericEdit2->text() != paymentSet_; }

void SettlementWindow::SearchClick() {
    const QString key = Label12->text().trimmed();
    try {
        PartnerSearch::Query q;
        q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
        // A blank key uses the shape's own kind of partner, while a typed key searches all kinds.
        q.kind = key.isEmpty() ? shape_.blankSearch : PartnerSearch::Kind::All;
        q.text = key;
        // Fetched before the grid is touched, so a database error leaves the earlier results in
        // place.
        const QList<QVariantMap> rows = PartnerSearch::rows(Db::main(), q);
        SearchGrid->setRowCount(int(rows.size()));
        // Same order as the grid's headers. SearchPick relies on the code being in column 0 and
        // the name in column 1.
        const char* cols[] = {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"};
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 6; ++c)
                SearchGrid->setItem(i, c, new QTableWidgetItem(rows.at(i).value(QString::fromUtf8(cols[c])).toString()));
        SearchKehu->show();
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

// Takes over the chosen partner. A row outside the list, such as -1 for no selection, is ignored.
void SettlementWindow::SearchPick(int row) {
    if (row < 0 || row >= SearchGrid->rowCount()) return;
    Label15->setText(SearchGrid->item(row, 0)->text());
    Label12->setText(SearchGrid->item(row, 1)->text());
    // QueryClick takes no arguments, so the code and name must already be in their fields.
    QueryClick();
    SearchKehu->hide();
}
