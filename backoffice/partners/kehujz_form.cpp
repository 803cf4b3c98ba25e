#include "backoffice/partners/kehujz_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/partners/customerstatement.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/notifier.h"
#include "common/oplog.h"
#include "common/partners.h"
#include "common/search/partnersearch.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/memtable.h"
#include "platform/ui/report.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"
#include "backoffice/partners/kehujz_form_p.h"

using namespace Settlement;
using namespace KehuJZParts;

namespace CustomerSettlement {
void changeDiscount(const Db& db, const QString& number, double discount, const QString& user) {
    Db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE 销售记录表 SET 优惠金额 = :x WHERE 单号 = :n"),
            {{QStringLiteral("x"), discount}, {QStringLiteral("n"), number}});
    LogRow(db, user, QStringLiteral("修改优惠金额,销售单号:") + number);
    t.commit();
    Notifier::announce(Notifier::Changes(Notifier::Sales | Notifier::Partners));
}
}  // namespace CustomerSettlement

namespace {
const QString kLedger = QStringLiteral("客户余额明细账");
enum Col { CTick, CDate, CWarehouse, CNumber, CName, CCode, CDiscount, CTotal, CPaid, CPay, CPieces, CCount };

QPointer<TKehuJZ_Form> g_window;
}  // namespace

TKehuJZ_Form& KehuJZ_Form() { return onceWindow(g_window); }

TKehuJZ_Form::TKehuJZ_Form() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("客户批量结帐"));
    auto* root = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral(" 客户批量结帐"), this);
    QFont f = Panel1->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Panel1->setFont(f);
    root->addWidget(Panel1);

    auto* form = new QGridLayout;
    auto label = [&](const char* text, int r, int c) { form->addWidget(new QLabel(QString::fromUtf8(text), this), r, c); };
    label("客户名称：", 0, 0);
    Label12 = new QLineEdit(this);
    Label12->setPlaceholderText(QStringLiteral("提示:输入关键字后请按回车键。"));
    auto* search = new QPushButton(QStringLiteral("..."), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label12);
    nameRow->addWidget(search);
    form->addLayout(nameRow, 0, 1);
    label("客户编号：", 0, 2);
    Label15 = new QLabel(QStringLiteral("0"), this);
    form->addWidget(Label15, 0, 3);
    label("往来余额：", 0, 4);
    Label7 = new QLabel(QStringLiteral("0000000"), this);
    form->addWidget(Label7, 0, 5);
    label("单    号：", 1, 0);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    form->addWidget(RzEdit1, 1, 1);
    label("付款日期：", 1, 2);
    RzDateTimeEdit3 = new QDateEdit(Clock::today(), this);
    RzDateTimeEdit3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(RzDateTimeEdit3, 1, 3);
    label("付款总额：", 1, 4);
    RzNumericEdit2 = new QLineEdit(QStringLiteral("0"), this);
    RzNumericEdit2->setToolTip(QStringLiteral("提示：修改付款金额后按回车键会自动分摊"));
    RzNumericEdit2->installEventFilter(this);
    form->addWidget(RzNumericEdit2, 1, 5);
    label("付款方式：", 2, 0);
    FlatComboBox6 = new QComboBox(this);
    form->addWidget(FlatComboBox6, 2, 1);
    label("备    注：", 2, 2);
    FlatDBEdit1 = new QComboBox(this);
    FlatDBEdit1->setEditable(true);
    FlatDBEdit1->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(FlatDBEdit1, 2, 3);
    label("从", 2, 4);
    auto* dates = new QHBoxLayout;
    cxDateEdit1 = new QDateEdit(QDate(2010, 1, 1), this);
    cxDateEdit2 = new QDateEdit(Clock::today(), this);
    for (QDateEdit* d : {cxDateEdit1, cxDateEdit2}) d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dates->addWidget(cxDateEdit1);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(cxDateEdit2);
    form->addLayout(dates, 2, 5);
    label("打印格式：", 3, 0);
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

    DBGridEh5 = new QTableWidget(0, CCount, this);
    DBGridEh5->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("日期"), QStringLiteral("仓库"),
                                          QStringLiteral("单号"), QStringLiteral("购货单位"), QStringLiteral("客户编号"),
                                          QStringLiteral("优惠金额"), QStringLiteral("本次总额"), QStringLiteral("已付金额"),
                                          QStringLiteral("本次支付"), QStringLiteral("件数")});
    DBGridEh5->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh5->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGridEh5->installEventFilter(this);
    root->addWidget(DBGridEh5, 1);
    RzPageControl1 = new QTabWidget(this);
    const struct {
        const char* title;
        QStringList fields;
        const char* amountCaption;
    } pagesDef[] = {
        {"客户往来汇总",
         {"时间", "编号", "日期", "单号", "客户名称", "客户编号", "付款金额", "类型", "备注", "付款方式", "操作员"},
         "本次总额"},
        {"客户付款汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "销售单号", "客户编号"}, "付款金额"},
        {"销售单据汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "客户编号"}, "本次总额"},
        {"退货单据汇总", {"编号", "日期", "客户名称", "单号", "付款金额", "备注", "付款方式", "操作员", "客户编号"}, "本次总额"},
    };
    for (int i = 0; i < 4; ++i) {
        MemTable* t = new MemTable(this);
        for (const QString& fld : pagesDef[i].fields)
            t->addField(fld, fld == QStringLiteral("付款金额") ? QMetaType::Double : QMetaType::QString);
        t->setReadOnly(true);
        DataGrid* g = new DataGrid(RzPageControl1);
        GridFit::follow(*g);
        g->setModel(t);
        for (const char* hidden : {"时间", "编号", "客户编号"}) {
            const int c = g->columnIndex(QString::fromUtf8(hidden));
            if (c >= 0 && !(i == 0 && QString::fromUtf8(hidden) == QStringLiteral("客户编号"))) g->setColumnVisible(c, false);
        }
        g->setFooter(g->columnIndex(QStringLiteral("日期")), DataGrid::Footer::Text, QStringLiteral("合计："));
        const int amountColumn = g->columnIndex(QStringLiteral("付款金额"));
        g->setCaption(amountColumn, QString::fromUtf8(pagesDef[i].amountCaption));
        g->setFooter(amountColumn, DataGrid::Footer::Sum);
        PageRows[i] = t;
        PageGrid[i] = g;
        RzPageControl1->addTab(g, QString::fromUtf8(pagesDef[i].title));
    }
    auto* pageMenu = new QMenu(this);
    connect(pageMenu->addAction(QStringLiteral("修改所选付款记录")), &QAction::triggered, this, [this] { ChangePaymentClick(); });
    connect(pageMenu->addAction(QStringLiteral("所选付款记录删除")), &QAction::triggered, this, [this] { DeletePaymentClick(); });
    connect(pageMenu->addAction(QStringLiteral("列表导出EXCEL")), &QAction::triggered, this,
            [this] { ExportGrid(*PageGrid[0], windowTitle()); });
    pageMenu->addAction(QStringLiteral("取消"));
    PageGrid[0]->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageGrid[0]->view(), &QWidget::customContextMenuRequested, this,
            [this, pageMenu](const QPoint& p) { pageMenu->popup(PageGrid[0]->view()->viewport()->mapToGlobal(p)); });
    RzPageControl1->hide();
    root->addWidget(RzPageControl1, 1);
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { PageChange(); });
    PayFooter = new QLabel(QStringLiteral("合计：本次支付 0"), this);
    root->addWidget(PayFooter);

    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("查看所选销售单")), &QAction::triggered, this, [this] { ViewOrderClick(); });
    connect(menu->addAction(QStringLiteral("列表全部清款")), &QAction::triggered, this, [this] { AllPaidClick(); });
    connect(menu->addAction(QStringLiteral("更改所选销售单的优惠金额")), &QAction::triggered, this, [this] { DiscountClick(); });
    connect(menu->addAction(QStringLiteral("列表导出EXCEL")), &QAction::triggered, this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("取消"));
    connect(DBGridEh5, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh5->viewport()->mapToGlobal(p)); });

    auto* buttons = new QHBoxLayout;
    auto* query = new QPushButton(QStringLiteral("查询未清款"), this);
    auto* allocateButton = new QPushButton(QStringLiteral("自动分摊(&A)"), this);
    allocateButton->setToolTip(QStringLiteral("把 付款金额 分摊到 本次支付 里面"));
    auto* ok = new QPushButton(QStringLiteral("确  定(&S)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消(&N)"), this);
    TogglePayments = new QPushButton(QStringLiteral("查看付款记录"), this);
    TogglePayments->setToolTip(QStringLiteral("只是做个标记"));
    PreviewButton = new QPushButton(QStringLiteral("预览对账单"), this);
    PreviewButton->setToolTip(QStringLiteral("按右键有更多选项"));
    auto* printMenu = new QMenu(this);
    connect(printMenu->addAction(QStringLiteral("直接打印预览")), &QAction::triggered, this, [this] { PreviewClick(); });
    OneRowMode = printMenu->addAction(QStringLiteral("对账单切换模式(1单1行)"));
    OneRowMode->setCheckable(true);
    connect(OneRowMode, &QAction::triggered, this, [this] { OneRowModeClick(); });
    connect(printMenu->addAction(QStringLiteral("列表导出EXCEL")), &QAction::triggered, this, [this] { ExportClick(); });
    printMenu->addAction(QStringLiteral("取消"));
    PreviewButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PreviewButton, &QWidget::customContextMenuRequested, this,
            [this, printMenu](const QPoint& p) { printMenu->popup(PreviewButton->mapToGlobal(p)); });
    // A left click previews too: the button says what it does.
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(TogglePayments, &QPushButton::clicked, this, [this] { TogglePaymentsClick(); });
    for (QPushButton* b : {query, allocateButton, TogglePayments, PreviewButton, ok, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("注意：本次支付列的值等于所选单据欠款余额时才会改为清款，可用鼠标双击本次支付来自动实现。"), this));
    status->addWidget(new QLabel(QStringLiteral("在列表按右键有更多功能。"), this));
    status->addStretch();
    root->addLayout(status);

    connect(query, &QPushButton::clicked, this, [this] { QueryClick(); });
    connect(allocateButton, &QPushButton::clicked, this, [this] { AutoAllocateClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(search, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(Label12, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    connect(RzNumericEdit2, &QLineEdit::returnPressed, this, [this] { PaymentEnter(); });
    connect(sClose, &QPushButton::clicked, SearchKehu, &QWidget::hide);
    connect(sRefresh, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(sAll, &QPushButton::clicked, this, [this] {
        Label12->clear();
        SearchClick();
    });
    connect(SearchGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { SearchPick(r); });
    connect(DBGridEh5, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (c != CPay) RowDblClick(r);
    });
    connect(DBGridEh5, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_) return;
        if (it->column() == CTick) SetTicked(it->row(), it->checkState() == Qt::Checked);
        else if (it->column() == CPay) SetPay(it->row(), it->text());
    });
    WindowFit::fit(this, 1000, 620);
}

bool TKehuJZ_Form::eventFilter(QObject* o, QEvent* e) {
    if (o == RzNumericEdit2 && e->type() == QEvent::MouseButtonDblClick) {
        PaymentDblClick();
        return true;
    }
    if (o == DBGridEh5 && e->type() == QEvent::FocusIn) listEntered = true;
    return QWidget::eventFilter(o, e);
}

void TKehuJZ_Form::ShowWith(const QVariantMap& args) {
    const QString title = args.value(QStringLiteral("caption"), args.value(QStringLiteral("windowTitle"))).toString();
    if (!title.isEmpty()) setWindowTitle(title);
    if (args.contains(QStringLiteral("Panel1"))) Panel1->setText(args.value(QStringLiteral("Panel1")).toString());
    if (args.contains(QStringLiteral("Label15"))) Label15->setText(args.value(QStringLiteral("Label15")).toString());
    if (args.contains(QStringLiteral("Label12"))) Label12->setText(args.value(QStringLiteral("Label12")).toString());

    const MainState& s = state();
    cxDateEdit1->setDate(QDate(2010, 1, 1));
    cxDateEdit2->setDate(Clock::today());
    RzDateTimeEdit3->setDate(Clock::today());
    ComboBox1->clear();
    const QDir folder(appPath(QStringLiteral("data/销售对账单格式")));
    ComboBox1->addItems(folder.entryList({QStringLiteral("*.fr3"), QStringLiteral("*.FR3")}, QDir::Files, QDir::Name));
    ComboBox1->setCurrentText(s.CustomerStatementTemplate);
    FlatComboBox6->clear();
    FlatComboBox6->addItems(s.accounts.items);
    FlatComboBox6->setCurrentText(s.accounts.text);
    FlatDBEdit1->clear();
    FlatDBEdit1->addItems(PartnerUi::pickList(QStringLiteral("客户余额明细账备注")));
    FlatDBEdit1->setCurrentIndex(-1);
    FlatDBEdit1->setEditText(QString());
    AddLog(Db::main(), s.CurrentUser, windowTitle());
    RzNumericEdit2->setEnabled(true);
    RzNumericEdit2->setText(QStringLiteral("0"));
    RzPageControl1->blockSignals(true);
    RzPageControl1->setCurrentIndex(0);
    RzPageControl1->blockSignals(false);
    RzPageControl1->hide();
    DBGridEh5->show();
    TogglePayments->setText(QStringLiteral("查看付款记录"));
    rows_.clear();
    showRows();
    if (!Label12->text().isEmpty()) QueryClick();
    reserveNumber();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TKehuJZ_Form::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), kLedger, RzDateTimeEdit3->date(), QStringLiteral("付款金额"),
                               QStringLiteral("付款日期"), numberUser()))
        RzEdit1->setText(*n);
}

void TKehuJZ_Form::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Every activation takes a fresh number (a settlement elsewhere may have used the last).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) reserveNumber();
}

void TKehuJZ_Form::closeEvent(QCloseEvent* e) {
    listEntered = false;
    SearchKehu->hide();
    rows_.clear();
    showRows();
    for (MemTable* t : PageRows) t->clear();
    ClearEmptyDan(Db::main(), kLedger, QStringLiteral("付款金额"), state().CurrentUser);
    Label12->clear();
    FlatDBEdit1->setEditText(QString());
    QWidget::closeEvent(e);
}

qint64 TKehuJZ_Form::payment() const { return typed(RzNumericEdit2->text()).value_or(0); }
void TKehuJZ_Form::setPayment(qint64 c) { RzNumericEdit2->setText(money(c)); }

int TKehuJZ_Form::currentOrder() const {
    const int r = DBGridEh5->currentRow();
    return r >= 0 && r < rows_.size() ? r : -1;
}

void TKehuJZ_Form::QueryClick() {
    PayFooter->setText(QStringLiteral("合计：本次支付 0"));
    listEntered = false;
    try {
        rows_ = openOrders(Db::main(), customers(), Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
        showRows();
        if (!Label12->text().isEmpty()) {
            const QList<Row> b = PartnerBalance::customerRows(Db::main(), Label15->text());
            if (b.isEmpty()) {
                balance_.reset();
                Label7->setText(QStringLiteral("00"));
                Msg::info(QStringLiteral("注意：客户资料不存在，可能被删除了，请到往来单位里面新增这个客户。"));
            } else {
                balance_ = cents(b.first().value(QStringLiteral("余额")).toDouble());
                Label7->setText(money(*balance_));
            }
            setPayment(-balance_.value_or(0));
            AutoAllocateClick();
        }
        if (rows_.size() == 1) AutoAllocateClick();
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

void TKehuJZ_Form::showRows() {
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
        set(CTotal, money(o.total));
        set(CPaid, money(o.paid));
        set(CPay, o.pay ? money(*o.pay) : QString(), true);
        set(CPieces, QString::number(o.pieces, 'g', 15));
    }
    filling_ = false;
}

// After a change of the list by hand 付款总额 follows the amounts given to the orders; after an
// allocation it keeps the amount allocated, so a payment above the orders' debt stays whole and the
// rest is kept as a prepayment.
void TKehuJZ_Form::recompute(bool followPayment) {
    showRows();
    const auto s = sum(rows_);
    if (!s) {
        Msg::info(QStringLiteral("本次支付不能为空，请改为0"));
        return;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(*s));
    if (followPayment && !rows_.isEmpty()) setPayment(*s);
}

void TKehuJZ_Form::AutoAllocateClick() {
    if (rows_.isEmpty()) return;
    allocate(rows_, payment(), balance_.value_or(0));
    recompute(false);
    if (!rows_.isEmpty()) DBGridEh5->setCurrentCell(0, CNumber);
}

void TKehuJZ_Form::PaymentDblClick() {
    setPayment(-balance_.value_or(0));
    AutoAllocateClick();
}

void TKehuJZ_Form::PaymentEnter() {
    AutoAllocateClick();
    ConfirmClick();
}

void TKehuJZ_Form::RowDblClick(int row) {
    if (row < 0 || row >= rows_.size()) return;
    toggle(rows_[row]);
    recompute();
}

void TKehuJZ_Form::SetTicked(int row, bool ticked) {
    if (row < 0 || row >= rows_.size()) return;
    setTicked(rows_[row], ticked);
    recompute();
}

void TKehuJZ_Form::SetPay(int row, const QString& text) {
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

void TKehuJZ_Form::AllPaidClick() {
    for (Order& o : rows_) o.pay = o.owed();
    recompute();
}

void TKehuJZ_Form::ConfirmClick() {
    if (Label12->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请先选择一个客户。"));
        return;
    }
    if (RzNumericEdit2->text().trimmed().isEmpty()) RzNumericEdit2->setText(QStringLiteral("0"));
    const Review r = review(rows_, payment(), balance_, !listEntered);
    showRows();
    switch (r.check) {
    case Check::EmptyPay: Msg::info(QStringLiteral("本次支付不能为空，请改为0")); return;
    case Check::NothingOwed:
        Msg::info(QStringLiteral("客户当前没有欠款，如果需要预存可以在【会员管理】里面充值。"));
        return;
    case Check::BalanceZero:
        Msg::info(QStringLiteral("客户当前往来余额为0，不能批量结帐，要把销售单改为已清款，可直接在【销售明细】按右键使用【所选已清款】选项"));
        return;
    case Check::PaymentRaised:
        setPayment(r.payment);
        Msg::info(QStringLiteral("付款总额少于本次支付的合计，已改为本次支付的合计：") + money(r.payment) +
                  QStringLiteral("。请核对付款总额或各单的本次支付后再确定。"));
        return;
    case Check::Go: break;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(r.sum));
    if (r.excess) Msg::info(QStringLiteral("提示：付款总额过多，将会预存到客户往来余额里面。"));
    const qint64 p = r.payment;
    if (!Msg::yes(QStringLiteral("本次付款金额为：") + money(p) + QStringLiteral("，选中的单据将会被改为已清款，确认无误吗?")))
        return;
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
        Settlement::apply(Db::main(), customers(), pay, plan(rows_, p), rows_.isEmpty());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("结帐没有完成，没有任何改动。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("结帐操作完毕！"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    close();
}

void TKehuJZ_Form::ViewOrderClick() {
    if (!state().hasRight(10)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = currentOrder();
    if (r < 0) return;
    const QString empty;
    PartnerUi::openOrSayMissing(QStringLiteral("TSales_Manger"),
                                {{QStringLiteral("RzDateTimeEdit1"), QStringLiteral("2001-01-01")},
                                 {QStringLiteral("RzDateTimeEdit2"), QStringLiteral("2079-01-01")},
                                 {QStringLiteral("RzComboBox2"), empty},
                                 {QStringLiteral("RzButtonEdit2"), empty},
                                 {QStringLiteral("RzComboBox3"), empty},
                                 {QStringLiteral("RzComboBox4"), empty},
                                 {QStringLiteral("RzComboBox5"), rows_.at(r).number},
                                 {QStringLiteral("RzComboBox6"), QStringLiteral("全部")},
                                 {QStringLiteral("hidden"), true},
                                 {QStringLiteral("run"), QStringLiteral("SpeedButton1Click")},
                                 {QStringLiteral("then"), QStringLiteral("FlatButton1Click")}});
}

void TKehuJZ_Form::DiscountClick() {
    if (!state().hasRight(23)) {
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
    const QString number = rows_.at(r).number;
    try {
        CustomerSettlement::changeDiscount(Db::main(), number, discount, state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    Msg::info(QStringLiteral("修改[优惠金额]保存成功，按确定自动刷新。"));
    QueryClick();
}

void TKehuJZ_Form::ExportClick() {
    // The list goes out through the grid export, from a grid of the same columns and rows.
    MemTable table;
    const QStringList fields = {QStringLiteral("选择"),     QStringLiteral("日期"),     QStringLiteral("仓库"),
                                QStringLiteral("单号"),     QStringLiteral("购货单位"), QStringLiteral("客户编号"),
                                QStringLiteral("优惠金额"), QStringLiteral("本次总额"), QStringLiteral("已付金额"),
                                QStringLiteral("本次支付"), QStringLiteral("件数")};
    for (const QString& f : fields)
        table.addField(f, f == QStringLiteral("选择") || f == QStringLiteral("日期") || f == QStringLiteral("仓库") ||
                                  f == QStringLiteral("单号") || f == QStringLiteral("购货单位") || f == QStringLiteral("客户编号")
                              ? QMetaType::QString
                              : QMetaType::Double);
    for (const Order& o : rows_) {
        const int r = table.append();
        table.setValue(r, 0, o.ticked ? QStringLiteral("是") : QString());
        table.setValue(r, 1, o.date);
        table.setValue(r, 2, o.warehouse);
        table.setValue(r, 3, o.number);
        table.setValue(r, 4, o.partnerName);
        table.setValue(r, 5, o.partnerCode);
        table.setValue(r, 6, amount(o.discount));
        table.setValue(r, 7, amount(o.total));
        table.setValue(r, 8, amount(o.paid));
        if (o.pay) table.setValue(r, 9, amount(*o.pay));
        table.setValue(r, 10, o.pieces);
    }
    DataGrid grid(this);
    grid.hide();
    grid.setModel(&table);
    ExportGrid(grid, windowTitle());
}

void TKehuJZ_Form::SearchClick() {
    const QString key = Label12->text().trimmed();
    try {
        PartnerSearch::Query q;
        q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
        q.kind = key.isEmpty() ? PartnerSearch::Kind::Customers : PartnerSearch::Kind::All;
        q.text = key;
        const QList<QVariantMap> rows = PartnerSearch::rows(Db::main(), q);
        SearchGrid->setRowCount(int(rows.size()));
        const char* cols[] = {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"};
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 6; ++c)
                SearchGrid->setItem(i, c, new QTableWidgetItem(rows.at(i).value(QString::fromUtf8(cols[c])).toString()));
        SearchKehu->show();
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
    }
}

void TKehuJZ_Form::SearchPick(int row) {
    if (row < 0 || row >= SearchGrid->rowCount()) return;
    Label15->setText(SearchGrid->item(row, 0)->text());
    Label12->setText(SearchGrid->item(row, 1)->text());
    QueryClick();
    SearchKehu->hide();
}
