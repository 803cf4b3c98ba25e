#include "backoffice/core/settlementwindow.h"

#include <QCloseEvent>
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

namespace {
const MainState& state() { return Form1().state(); }

// A typed amount: "￥" and blanks ignored; nothing when it is no number.
std::optional<qint64> typed(QString t) {
    t.remove(QChar(0xFFE5));
    t.remove(QChar(0x00A5));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return cents(v);
}

QString extraText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
}  // namespace

QString SettlementWindow::money(qint64 c) { return QString::number(amount(c), 'g', 15); }

QString SettlementWindow::dbErrorText(const DbError& e) const {
    return QStringLiteral("数据库操作失败，本次修改没有保存。\n") + e.message();
}

SettlementWindow::SettlementWindow(Spec spec) : QWidget(nullptr, Qt::Window), spec_(std::move(spec)) {
    setWindowTitle(spec_.title);
    auto* root = new QVBoxLayout(this);
    Panel1 = new QLabel(spec_.panel, this);
    QFont f = Panel1->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Panel1->setFont(f);
    root->addWidget(Panel1);

    auto* form = new QGridLayout;
    auto label = [&](const QString& text, int r, int c) { form->addWidget(new QLabel(text, this), r, c); };
    label(spec_.nameLabel, 0, 0);
    Label12 = new QLineEdit(this);
    Label12->setPlaceholderText(QStringLiteral("提示:输入关键字后请按回车键。"));
    auto* search = new QPushButton(QStringLiteral("..."), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label12);
    nameRow->addWidget(search);
    form->addLayout(nameRow, 0, 1);
    label(spec_.codeLabel, 0, 2);
    Label15 = new QLabel(QStringLiteral("0"), this);
    form->addWidget(Label15, 0, 3);
    label(QStringLiteral("往来余额："), 0, 4);
    Label7 = new QLabel(QStringLiteral("0000000"), this);
    form->addWidget(Label7, 0, 5);
    label(spec_.numberLabel, 1, 0);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    form->addWidget(RzEdit1, 1, 1);
    label(QStringLiteral("付款日期："), 1, 2);
    RzDateTimeEdit3 = new QDateEdit(Clock::today(), this);
    RzDateTimeEdit3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(RzDateTimeEdit3, 1, 3);
    label(spec_.paymentLabel, 1, 4);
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
    FlatDBEdit1->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(FlatDBEdit1, 2, 3);
    label(QStringLiteral("从"), 2, 4);
    auto* dates = new QHBoxLayout;
    cxDateEdit1 = new QDateEdit(spec_.from, this);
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
    SearchKehu->hide();
    root->addWidget(SearchKehu);

    QStringList titles = {QStringLiteral("选择"),     QStringLiteral("日期"),     QStringLiteral("仓库"),
                          QStringLiteral("单号"),     spec_.partnerTitle,         spec_.codeTitle,
                          QStringLiteral("优惠金额"), QStringLiteral("本次总额"), QStringLiteral("已付金额"),
                          QStringLiteral("本次支付"), QStringLiteral("件数")};
    for (const ExtraColumn& x : spec_.extra) titles << x.title;
    DBGridEh5 = new QTableWidget(0, int(titles.size()), this);
    DBGridEh5->setHorizontalHeaderLabels(titles);
    DBGridEh5->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh5->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh5->horizontalHeader()->setSectionsMovable(true);
    for (int i = 0; i < spec_.extra.size(); ++i) DBGridEh5->setColumnHidden(CExtra + i, !spec_.extra.at(i).visible);
    DBGridEh5->installEventFilter(this);
    root->addWidget(DBGridEh5, 1);
    body_ = new QVBoxLayout;
    root->addLayout(body_, 1);
    PayFooter = new QLabel(QStringLiteral("合计：本次支付 0"), this);
    root->addWidget(PayFooter);

    ListMenu = new QMenu(this);
    connect(ListMenu->addAction(spec_.viewItem), &QAction::triggered, this, [this] { ViewOrderClick(); });
    connect(ListMenu->addAction(QStringLiteral("列表全部清款")), &QAction::triggered, this, [this] { AllPaidClick(); });
    connect(ListMenu->addAction(spec_.discountItem), &QAction::triggered, this, [this] { DiscountClick(); });
    connect(ListMenu->addAction(spec_.exportItem), &QAction::triggered, this, [this] { ExportClick(); });
    ListMenu->addAction(QStringLiteral("取消"));
    connect(DBGridEh5, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ListMenu->popup(DBGridEh5->viewport()->mapToGlobal(p)); });

    buttons_ = new QHBoxLayout;
    auto* query = new QPushButton(QStringLiteral("查询未清款"), this);
    auto* allocateButton = new QPushButton(QStringLiteral("自动分摊(&A)"), this);
    allocateButton->setToolTip(QStringLiteral("把 付款金额 分摊到 本次支付 里面"));
    auto* ok = new QPushButton(QStringLiteral("确  定(&S)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消(&N)"), this);
    TogglePayments = new QPushButton(QStringLiteral("查看付款记录"), this);
    TogglePayments->setToolTip(QStringLiteral("只是做个标记"));
    PreviewButton = new QPushButton(QStringLiteral("预览对账单"), this);
    for (QPushButton* b : {query, allocateButton, TogglePayments, PreviewButton, ok, cancel}) buttons_->addWidget(b);
    buttons_->addStretch();
    root->addLayout(buttons_);
    auto* status = new QHBoxLayout;
    for (const QString& t : spec_.status) status->addWidget(new QLabel(t, this));
    status->addStretch();
    root->addLayout(status);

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
    connect(Label12, &QLineEdit::textEdited, this, [this] {
        if (spec_.nameClosesHint) closeHint();
    });
    connect(RzNumericEdit2, &QLineEdit::returnPressed, this, [this] { PaymentEnter(); });
    connect(sClose, &QPushButton::clicked, SearchKehu, &QWidget::hide);
    connect(sRefresh, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(sAll, &QPushButton::clicked, this, [this] {
        Label12->clear();
        SearchClick();
    });
    connect(SearchGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { SearchPick(r); });
    connect(DBGridEh5, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (!(DBGridEh5->item(r, c) && (DBGridEh5->item(r, c)->flags() & Qt::ItemIsEditable))) RowDblClick(r);
    });
    connect(DBGridEh5, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_) return;
        if (it->column() == CTick) SetTicked(it->row(), it->checkState() == Qt::Checked);
        else cellEdited(it->row(), it->column(), it->text());
    });
    WindowFit::fit(this, 1000, 620);
}

bool SettlementWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == RzNumericEdit2 && e->type() == QEvent::MouseButtonDblClick) {
        PaymentDblClick();
        return true;
    }
    if (o == DBGridEh5 && e->type() == QEvent::FocusIn && spec_.listEnteredFlag) listEntered = true;
    if (o == DBGridEh5 && e->type() == QEvent::KeyPress && spec_.rowsRemovable) {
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
            SearchPick(SearchGrid->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void SettlementWindow::ShowWith(const QVariantMap& args) {
    const QString title = args.value(QStringLiteral("caption"), args.value(QStringLiteral("windowTitle"))).toString();
    if (!title.isEmpty()) setWindowTitle(title);
    if (args.contains(QStringLiteral("Panel1"))) Panel1->setText(args.value(QStringLiteral("Panel1")).toString());
    if (args.contains(QStringLiteral("Label15"))) Label15->setText(args.value(QStringLiteral("Label15")).toString());
    if (args.contains(QStringLiteral("Label12"))) Label12->setText(args.value(QStringLiteral("Label12")).toString());

    const MainState& s = state();
    cxDateEdit1->setDate(spec_.from);
    cxDateEdit2->setDate(Clock::today());
    RzDateTimeEdit3->setDate(Clock::today());
    ComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + spec_.templateFolder + QLatin1Char('/'),
                                       QStringLiteral(".fr3")))
        ComboBox1->addItem(QFileInfo(f).fileName());
    const QString current = spec_.templateSetting ? s.*spec_.templateSetting : QString();
    const int at = ComboBox1->findText(current.isEmpty() ? spec_.defaultTemplate : current);
    if (at >= 0) ComboBox1->setCurrentIndex(at);
    FlatComboBox6->clear();
    FlatComboBox6->addItems(s.accounts.items);
    FlatComboBox6->setCurrentText(s.accounts.text);
    const QString remark = FlatDBEdit1->currentText();
    FlatDBEdit1->clear();
    try {
        FlatDBEdit1->addItems(ListValues::texts(Db::main(), spec_.remarkCategory));
    } catch (const DbError&) {
        // The remark list is an offer only: the box still takes a typed remark.
    }
    FlatDBEdit1->setCurrentIndex(-1);
    FlatDBEdit1->setEditText(spec_.clearsRemark ? QString() : remark);
    AddLog(Db::main(), s.CurrentUser, windowTitle());
    RzNumericEdit2->setEnabled(true);
    RzNumericEdit2->setText(QStringLiteral("0"));
    resetStatement(false);
    DBGridEh5->show();
    TogglePayments->setText(QStringLiteral("查看付款记录"));
    GridLayout::restore(*DBGridEh5->horizontalHeader(), listFields(), spec_.listLayout);
    rows_.clear();
    showRows();
    if (!Label12->text().isEmpty()) QueryClick();
    reserveNumber();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    HintTimer->start();
}

QStringList SettlementWindow::listFields() const {
    QStringList fields;
    for (int c = 0; c < DBGridEh5->columnCount(); ++c) fields << DBGridEh5->horizontalHeaderItem(c)->text();
    return fields;
}

void SettlementWindow::ShowHint() {
    if (!isVisible() || !Label12->text().trimmed().isEmpty()) return;
    TBalloon& b = Balloon();
    b.Label1->setText(QString(spec_.hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    b.adjustSize();
    b.move(x() + 173, y() + 95);
    b.show();
    balloon_ = &b;
}

// The balloon goes; the timer that shows it runs on unless the window closes.
void SettlementWindow::closeHint() {
    if (balloon_) balloon_->close();
    balloon_ = nullptr;
}

void SettlementWindow::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), spec_.family->ledger, RzDateTimeEdit3->date(), QStringLiteral("付款金额"),
                               QStringLiteral("付款日期"), state().numberUser()))
        RzEdit1->setText(*n);
}

void SettlementWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Every activation takes a fresh number (a settlement elsewhere may have used the last).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        closeHint();
        reserveNumber();
    }
}

void SettlementWindow::closeEvent(QCloseEvent* e) {
    HintTimer->stop();
    closeHint();
    listEntered = false;
    SearchKehu->hide();
    GridLayout::save(*DBGridEh5->horizontalHeader(), listFields(), spec_.listLayout);
    rows_.clear();
    showRows();
    resetStatement(true);
    ClearEmptyDan(Db::main(), spec_.family->ledger, QStringLiteral("付款金额"), state().CurrentUser);
    Label12->clear();
    if (spec_.clearsRemark) FlatDBEdit1->setEditText(QString());
    QWidget::closeEvent(e);
}

qint64 SettlementWindow::payment() const { return typed(RzNumericEdit2->text()).value_or(0); }
void SettlementWindow::setPayment(qint64 c) { RzNumericEdit2->setText(money(c)); }

int SettlementWindow::currentOrder() const {
    const int r = DBGridEh5->currentRow();
    return r >= 0 && r < rows_.size() ? r : -1;
}

void SettlementWindow::QueryClick() {
    PayFooter->setText(QStringLiteral("合计：本次支付 0"));
    listEntered = false;
    try {
        rows_ = openOrders(Db::main(), *spec_.family, Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
        showRows();
        if (!Label12->text().isEmpty()) {
            balance_ = readBalance(Label15->text());
            if (!balance_) {
                Label7->setText(QStringLiteral("00"));
                Msg::info(spec_.missingPartner);
            } else {
                Label7->setText(money(*balance_));
            }
            setPayment(-balance_.value_or(0));
            AutoAllocateClick();
        }
        if (rows_.size() == 1) AutoAllocateClick();
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

void SettlementWindow::showRows() {
    filling_ = true;
    DBGridEh5->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const Order& o = rows_.at(i);
        auto set = [&](int c, const QString& t, bool editable = false) {
            auto* it = new QTableWidgetItem(t);
            if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            DBGridEh5->setItem(i, c, it);
        };
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(o.ticked ? Qt::Checked : Qt::Unchecked);
        DBGridEh5->setItem(i, CTick, tick);
        set(CDate, o.date);
        set(CWarehouse, o.warehouse);
        set(CNumber, o.number);
        set(CName, o.partnerName);
        set(CCode, o.partnerCode);
        set(CDiscount, money(o.discount));
        set(CTotal, money(o.total), spec_.totalEditable);
        set(CPaid, money(o.paid), spec_.paidEditable);
        set(CPay, o.pay ? money(*o.pay) : QString(), true);
        set(CPieces, QString::number(o.pieces, 'g', 15));
        for (int x = 0; x < spec_.extra.size(); ++x) set(CExtra + x, extraText(o.extra.value(spec_.extra.at(x).field)));
    }
    filling_ = false;
}

// After a change of the list by hand the payment follows the amounts given to the orders; after an
// allocation it keeps the amount allocated, so a payment above the orders' debt stays whole and the
// rest is kept as a prepayment.
void SettlementWindow::recompute(bool followPayment) {
    showRows();
    const auto s = sum(rows_);
    if (!s) {
        Msg::info(QStringLiteral("本次支付不能为空，请改为0"));
        return;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(*s));
    if (followPayment && !rows_.isEmpty()) setPayment(*s);
}

void SettlementWindow::AutoAllocateClick() {
    if (rows_.isEmpty()) return;
    allocate(rows_, payment(), balance_.value_or(0));
    recompute(false);
    if (!rows_.isEmpty()) DBGridEh5->setCurrentCell(0, CNumber);
}

void SettlementWindow::PaymentDblClick() {
    setPayment(-balance_.value_or(0));
    AutoAllocateClick();
}

void SettlementWindow::PaymentEnter() {
    AutoAllocateClick();
    ConfirmClick();
}

void SettlementWindow::RowDblClick(int row) {
    if (row < 0 || row >= rows_.size()) return;
    toggle(rows_[row]);
    recompute();
}

void SettlementWindow::SetTicked(int row, bool ticked) {
    if (row < 0 || row >= rows_.size()) return;
    setTicked(rows_[row], ticked);
    recompute();
}

void SettlementWindow::cellEdited(int row, int column, const QString& text) {
    if (column == CPay) SetPay(row, text);
    else if (column == CPaid && spec_.paidEditable) SetPaid(row, text);
    else if (column == CTotal && spec_.totalEditable) SetTotal(row, text);
}

void SettlementWindow::SetPay(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    if (text.trimmed().isEmpty()) {
        rows_[row].pay.reset();
    } else if (auto v = typed(text)) {
        rows_[row].pay = *v;
    } else {
        Msg::info(QStringLiteral("本次支付必须为数字。"));
    }
    recompute();
}

// 已付金额 and 本次总额 are changed in the list only; the settlement writes what follows from them.
void SettlementWindow::SetPaid(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    if (auto v = typed(text)) rows_[row].paid = *v;
    else Msg::info(QStringLiteral("已付金额必须为数字。"));
    recompute();
}

void SettlementWindow::SetTotal(int row, const QString& text) {
    if (row < 0 || row >= rows_.size()) return;
    if (auto v = typed(text)) rows_[row].total = *v;
    else Msg::info(QStringLiteral("本次总额必须为数字。"));
    recompute();
}

void SettlementWindow::AllPaidClick() {
    for (Order& o : rows_) o.pay = o.owed();
    recompute();
}

void SettlementWindow::DeleteRowClick() {
    const int r = currentOrder();
    if (r < 0) return;
    if (!Msg::yes(QStringLiteral("删除这一行吗？（只从本次结帐的列表里去掉，单据不会被删除）"))) return;
    rows_.removeAt(r);
    recompute();
}

void SettlementWindow::AppendRowClick() {
    Order o;
    o.pay.reset();
    rows_ << o;
    showRows();
    DBGridEh5->setCurrentCell(int(rows_.size()) - 1, CPay);
}

void SettlementWindow::ConfirmClick() {
    if (Label12->text().trimmed().isEmpty()) {
        Msg::info(spec_.noPartner);
        return;
    }
    if (RzNumericEdit2->text().trimmed().isEmpty()) RzNumericEdit2->setText(QStringLiteral("0"));
    const Review r = review(rows_, payment(), balance_, !(spec_.listEnteredFlag && listEntered));
    showRows();
    switch (r.check) {
    case Check::EmptyPay: Msg::info(QStringLiteral("本次支付不能为空，请改为0")); return;
    case Check::NothingOwed: Msg::info(spec_.nothingOwed); return;
    case Check::BalanceZero: Msg::info(spec_.balanceZero); return;
    case Check::PaymentRaised:
        setPayment(r.payment);
        Msg::info(spec_.paymentNoun + QStringLiteral("少于本次支付的合计，已改为本次支付的合计：") + money(r.payment) +
                  QStringLiteral("。请核对") + spec_.paymentNoun + QStringLiteral("或各单的本次支付后再确定。"));
        return;
    case Check::Go: break;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(r.sum));
    if (r.excess) Msg::info(QStringLiteral("提示：付款总额过多，将会预存到客户往来余额里面。"));
    const qint64 p = r.payment;
    if (!Msg::yes(QStringLiteral("本次付款金额为：") + money(p) + spec_.confirmTail)) return;
    Payment pay;
    pay.number = RzEdit1->text();
    pay.date = RzDateTimeEdit3->date();
    pay.account = FlatComboBox6->currentText();
    pay.user = state().CurrentUser;
    pay.partnerName = Label12->text();
    pay.partnerCode = Label15->text();
    pay.remark = FlatDBEdit1->currentText();
    pay.warehouse = state().UserDepartment;
    try {
        Settlement::apply(Db::main(), *spec_.family, pay, plan(rows_, p), rows_.isEmpty());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("结帐没有完成，没有任何改动。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("结帐操作完毕！"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    close();
}

void SettlementWindow::ViewOrderClick() {
    if (!state().hasRight(spec_.viewRight)) {
        Msg::info(spec_.viewRefusal);
        return;
    }
    const int r = currentOrder();
    if (r < 0) return;
    if (!WindowRegistry::open(spec_.viewWindow, spec_.viewArgs(rows_.at(r).number)))
        Msg::info(QStringLiteral("该功能在本程序中还不能使用。"));
}

void SettlementWindow::DiscountClick() {
    if (!state().hasRight(spec_.discountRight)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = currentOrder();
    if (r < 0) return;
    const auto answer = Msg::input(QStringLiteral("请输入新的优惠金额"), QStringLiteral("请输入新的优惠金额") + QString(20, QLatin1Char(' ')));
    if (!answer || answer->trimmed().isEmpty()) return;
    bool ok = false;
    const double discount = answer->trimmed().toDouble(&ok);
    if (!ok) {
        Msg::info(QStringLiteral("优惠金额必须为数字。"));
        return;
    }
    try {
        writeDiscount(rows_.at(r).number, discount);
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("修改[优惠金额]保存成功，按确定自动刷新。"));
    QueryClick();
}

void SettlementWindow::ExportClick() {
    exportTable(*DBGridEh5, [](int c) { return c >= CDiscount && c <= CPieces; });
}

// A list goes out through the grid export, from a grid of the same visible columns and rows.
void SettlementWindow::exportTable(const QTableWidget& list, const std::function<bool(int column)>& numeric) {
    MemTable table;
    QList<int> columns;
    for (int vis = 0; vis < list.columnCount(); ++vis) {
        const int c = list.horizontalHeader()->logicalIndex(vis);
        if (list.isColumnHidden(c)) continue;
        columns << c;
        table.addField(list.horizontalHeaderItem(c)->text(), numeric(c) ? QMetaType::Double : QMetaType::QString);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        const int n = table.append();
        for (int f = 0; f < columns.size(); ++f) {
            const QTableWidgetItem* it = list.item(row, columns.at(f));
            if (!it) continue;
            if (it->data(Qt::CheckStateRole).isValid())
                table.setValue(n, f, it->checkState() == Qt::Checked ? QStringLiteral("是") : QString());
            else if (!it->text().isEmpty())
                table.setValue(n, f, it->text());
        }
    }
    DataGrid grid(this);
    grid.hide();
    grid.setModel(&table);
    ExportGrid(grid, windowTitle());
}

void SettlementWindow::SearchClick() {
    const QString key = Label12->text().trimmed();
    try {
        PartnerSearch::Query q;
        q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
        q.kind = key.isEmpty() ? spec_.blankSearch : PartnerSearch::Kind::All;
        q.text = key;
        const QList<QVariantMap> rows = PartnerSearch::rows(Db::main(), q);
        SearchGrid->setRowCount(int(rows.size()));
        const char* cols[] = {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"};
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 6; ++c)
                SearchGrid->setItem(i, c, new QTableWidgetItem(rows.at(i).value(QString::fromUtf8(cols[c])).toString()));
        SearchKehu->show();
    } catch (const DbError& e) {
        Msg::error(dbErrorText(e));
    }
}

void SettlementWindow::SearchPick(int row) {
    if (row < 0 || row >= SearchGrid->rowCount()) return;
    Label15->setText(SearchGrid->item(row, 0)->text());
    Label12->setText(SearchGrid->item(row, 1)->text());
    QueryClick();
    SearchKehu->hide();
}
