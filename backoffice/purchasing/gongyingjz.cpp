#include "backoffice/purchasing/gongyingjz.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windows.h"
#include "backoffice/purchasing/purchaseservice.h"
#include "backoffice/purchasing/purchasesummary.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/ui/report.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/listvalues.h"
#include "common/oplog.h"
#include "common/search/partnersearch.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

using namespace Settlement;

namespace {
const QString kLedger = QStringLiteral("供应商余额明细账");
const QString kStatements = QStringLiteral("进货对账单格式");
enum Col { CTick, CDate, CWarehouse, CNumber, CName, CCode, CDiscount, CTotal, CPaid, CPay, CPieces, CCount };

QString money(qint64 cents) { return QString::number(amount(cents), 'g', 15); }
// A typed amount: "￥" and blanks ignored; nothing when it is no number.
std::optional<qint64> typed(QString t) {
    t = t.trimmed();
    t.remove(QChar(0xFFE5));
    t.remove(QChar(0x00A5));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return cents(v);
}
const MainState& state() { return Form1().state(); }
DocNumberUser numberUser() { return state().numberUser(); }
QPointer<TGongyingJZ> g_window;
}  // namespace

TGongyingJZ& GongyingJZ() { return onceWindow(g_window); }

TGongyingJZ::TGongyingJZ() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("供应商批量结帐"));
    auto* root = new QVBoxLayout(this);
    Panel1 = new QLabel(QStringLiteral(" 供应商批量结帐"), this);
    root->addWidget(Panel1);

    auto* form = new QGridLayout;
    auto label = [&](const char* text, int r, int c) { form->addWidget(new QLabel(QString::fromUtf8(text), this), r, c); };
    label("单位名称：", 0, 0);
    Label12 = new QLineEdit(this);
    Label12->setPlaceholderText(QStringLiteral("提示:输入关键字后请按回车键。"));
    auto* search = new QPushButton(QStringLiteral("..."), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label12);
    nameRow->addWidget(search);
    form->addLayout(nameRow, 0, 1);
    label("单位编号：", 0, 2);
    Label15 = new QLabel(QStringLiteral("0"), this);
    form->addWidget(Label15, 0, 3);
    label("往来余额：", 0, 4);
    Label7 = new QLabel(QStringLiteral("0000000"), this);
    form->addWidget(Label7, 0, 5);
    label("付款单号：", 1, 0);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setReadOnly(true);
    form->addWidget(RzEdit1, 1, 1);
    label("付款日期：", 1, 2);
    RzDateTimeEdit3 = new QDateEdit(QDate::currentDate(), this);
    RzDateTimeEdit3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(RzDateTimeEdit3, 1, 3);
    label("付款金额：", 1, 4);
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
    cxDateEdit1 = new QDateEdit(QDate(2001, 1, 1), this);
    cxDateEdit2 = new QDateEdit(QDate::currentDate(), this);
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
                                          QStringLiteral("单号"), QStringLiteral("供货单位"), QStringLiteral("单位编号"),
                                          QStringLiteral("优惠金额"), QStringLiteral("本次总额"), QStringLiteral("已付金额"),
                                          QStringLiteral("本次支付"), QStringLiteral("件数")});
    DBGridEh5->setSelectionBehavior(QAbstractItemView::SelectRows);
    root->addWidget(DBGridEh5, 1);
    DBGrideh1 = new QTableWidget(0, 9, this);
    DBGrideh1->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("单号"),
                                          QStringLiteral("供货单位"), QStringLiteral("单位编号"), QStringLiteral("本次总额"),
                                          QStringLiteral("备注"), QStringLiteral("付款方式"), QStringLiteral("操作员")});
    DBGrideh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrideh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrideh1->hide();
    root->addWidget(DBGrideh1, 1);
    PayFooter = new QLabel(QStringLiteral("合计：本次支付 0"), this);
    root->addWidget(PayFooter);

    auto* buttons = new QHBoxLayout;
    auto* query = new QPushButton(QStringLiteral("查询未清款"), this);
    auto* allocateButton = new QPushButton(QStringLiteral("自动分摊(&A)"), this);
    allocateButton->setToolTip(QStringLiteral("把 付款金额 分摊到 本次支付 里面"));
    TogglePayments = new QPushButton(QStringLiteral("查看付款记录"), this);
    TogglePayments->setToolTip(QStringLiteral("只是做个标记"));
    auto* allPaid = new QPushButton(QStringLiteral("列表全部清款"), this);
    auto* deletePayment = new QPushButton(QStringLiteral("所选付款记录删除"), this);
    auto* statement = new QPushButton(QStringLiteral("预览对账单"), this);
    auto* discount = new QPushButton(QStringLiteral("更改所选进货单的优惠金额"), this);
    auto* ok = new QPushButton(QStringLiteral("确  定(&S)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取  消(&N)"), this);
    for (QPushButton* b : {query, allocateButton, TogglePayments, allPaid, deletePayment, statement, discount, ok, cancel}) buttons->addWidget(b);
    root->addLayout(buttons);
    auto* status = new QLabel(QStringLiteral("输入付款金额后请按回车键。    在列表按右键有菜单"), this);
    root->addWidget(status);

    connect(query, &QPushButton::clicked, this, [this] { QueryClick(); });
    connect(allocateButton, &QPushButton::clicked, this, [this] { AutoAllocateClick(); });
    connect(TogglePayments, &QPushButton::clicked, this, [this] { TogglePaymentsClick(); });
    connect(allPaid, &QPushButton::clicked, this, [this] { AllPaidClick(); });
    connect(deletePayment, &QPushButton::clicked, this, [this] { DeletePaymentClick(); });
    connect(discount, &QPushButton::clicked, this, [this] { ChangeDiscountClick(); });
    connect(statement, &QPushButton::clicked, this, [this] { PreviewStatementClick(); });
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

bool TGongyingJZ::eventFilter(QObject* o, QEvent* e) {
    if (o == RzNumericEdit2 && e->type() == QEvent::MouseButtonDblClick) {
        PaymentDblClick();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TGongyingJZ::ShowWith(const QVariantMap& args) {
    const QString title = args.value(QStringLiteral("caption"), args.value(QStringLiteral("windowTitle"))).toString();
    if (!title.isEmpty()) setWindowTitle(title);
    if (args.contains(QStringLiteral("Panel1"))) Panel1->setText(args.value(QStringLiteral("Panel1")).toString());
    if (args.contains(QStringLiteral("Label15"))) Label15->setText(args.value(QStringLiteral("Label15")).toString());
    if (args.contains(QStringLiteral("Label12"))) Label12->setText(args.value(QStringLiteral("Label12")).toString());

    const MainState& s = state();
    cxDateEdit1->setDate(QDate(2001, 1, 1));
    cxDateEdit2->setDate(QDate::currentDate());
    RzDateTimeEdit3->setDate(QDate::currentDate());
    FlatComboBox6->clear();
    FlatComboBox6->addItems(s.accounts.items);
    FlatComboBox6->setCurrentText(s.accounts.text);
    const QString remark = FlatDBEdit1->currentText();
    FlatDBEdit1->clear();
    try {
        FlatDBEdit1->addItems(ListValues::texts(Db::main(), QStringLiteral("供应商余额明细账备注")));
    } catch (const DbError&) {
    }
    FlatDBEdit1->setCurrentIndex(-1);
    FlatDBEdit1->setEditText(remark);
    ComboBox1->clear();
    for (const QString& f : GetAllFile(appDir() + QStringLiteral("/data/") + kStatements + QLatin1Char('/'), QStringLiteral(".fr3")))
        ComboBox1->addItem(QFileInfo(f).fileName());
    const int at = ComboBox1->findText(s.SupplierStatementTemplate.isEmpty() ? QStringLiteral("供应商交易表.fr3")
                                                                             : s.SupplierStatementTemplate);
    if (at >= 0) ComboBox1->setCurrentIndex(at);
    AddLog(Db::main(), s.CurrentUser, windowTitle());
    DBGrideh1->hide();
    DBGridEh5->show();
    TogglePayments->setText(QStringLiteral("查看付款记录"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    rows_.clear();
    showRows();
    if (!Label12->text().isEmpty()) QueryClick();
    reserveNumber();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TGongyingJZ::reserveNumber() {
    if (auto n = Makenewdanhao(Db::main(), kLedger, RzDateTimeEdit3->date(), QStringLiteral("付款金额"),
                               QStringLiteral("付款日期"), numberUser()))
        RzEdit1->setText(*n);
}

void TGongyingJZ::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Every activation takes a fresh number (a settlement elsewhere may have used the last).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) reserveNumber();
}

void TGongyingJZ::closeEvent(QCloseEvent* e) {
    SearchKehu->hide();
    rows_.clear();
    showRows();
    DBGrideh1->setRowCount(0);
    ClearEmptyDan(Db::main(), kLedger, QStringLiteral("付款金额"), state().CurrentUser);
    Label12->clear();
    QWidget::closeEvent(e);
}

qint64 TGongyingJZ::payment() const { return typed(RzNumericEdit2->text()).value_or(0); }
void TGongyingJZ::setPayment(qint64 c) { RzNumericEdit2->setText(money(c)); }
qint64 TGongyingJZ::balanceNumber() const { return balance_.value_or(0); }

void TGongyingJZ::load() {
    rows_ = openOrders(Db::main(), suppliers(), Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
}

void TGongyingJZ::QueryClick() {
    PayFooter->setText(QStringLiteral("合计：本次支付 0"));
    try {
        load();
        showRows();
        if (rows_.size() == 1) AutoAllocateClick();
        if (!Label12->text().isEmpty()) {
            const std::optional<double> b = Purchase::supplierBalance(Db::main(), Label15->text());
            if (!b) {
                balance_.reset();
                Label7->setText(QStringLiteral("00"));
                Msg::info(QStringLiteral("注意：供应商资料不存在，可能被删除了，可在[供应商管理]里新增这个供应商。"));
            } else {
                balance_ = cents(*b);
                Label7->setText(money(*balance_));
            }
            setPayment(-balanceNumber());
            AutoAllocateClick();
        }
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TGongyingJZ::showRows() {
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

// After any change of the list: 付款金额 follows the amounts given to the orders.
void TGongyingJZ::recompute() {
    showRows();
    const auto s = sum(rows_);
    if (!s) {
        Msg::info(QStringLiteral("本次支付不能为空，请改为0"));
        return;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(*s));
    if (!rows_.isEmpty()) setPayment(*s);
}

void TGongyingJZ::AutoAllocateClick() {
    if (rows_.isEmpty()) return;
    allocate(rows_, payment(), balanceNumber());
    recompute();
}

void TGongyingJZ::PaymentDblClick() {
    setPayment(-balanceNumber());
    AutoAllocateClick();
}

void TGongyingJZ::PaymentEnter() {
    AutoAllocateClick();
    ConfirmClick();
}

void TGongyingJZ::RowDblClick(int row) {
    if (row < 0 || row >= rows_.size()) return;
    toggle(rows_[row]);
    recompute();
}

void TGongyingJZ::SetTicked(int row, bool ticked) {
    if (row < 0 || row >= rows_.size()) return;
    setTicked(rows_[row], ticked);
    recompute();
}

void TGongyingJZ::SetPay(int row, const QString& text) {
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

void TGongyingJZ::AllPaidClick() {
    for (Order& o : rows_) o.pay = o.owed();
    recompute();
}

void TGongyingJZ::ConfirmClick() {
    if (Label12->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("请先选择一个供应商。"));
        return;
    }
    if (RzNumericEdit2->text().trimmed().isEmpty()) RzNumericEdit2->setText(QStringLiteral("0"));
    const Review r = review(rows_, payment(), balance_);
    showRows();
    switch (r.check) {
    case Check::EmptyPay: Msg::info(QStringLiteral("本次支付不能为空，请改为0")); return;
    case Check::NothingOwed:
        Msg::info(QStringLiteral("供应商当前没有欠款，如果要预存，请修改供应商资料里面的期初金额。"));
        return;
    case Check::BalanceZero:
        Msg::info(QStringLiteral("供应商当前往来余额为0，不能批量结帐，要把进货单改为已清款，可直接在【进货明细】按右键使用【所选已清款】选项"));
        return;
    case Check::PaymentRaised:
        setPayment(r.payment);
        Msg::info(QStringLiteral("付款金额少于本次支付的合计，已改为本次支付的合计：") + money(r.payment) +
                  QStringLiteral("。请核对付款金额或各单的本次支付后再确定。"));
        return;
    case Check::Go: break;
    }
    PayFooter->setText(QStringLiteral("合计：本次支付 ") + money(r.sum));
    if (r.excess) Msg::info(QStringLiteral("提示：付款总额过多，将会预存到客户往来余额里面。"));
    const qint64 p = r.payment;
    if (!Msg::yes(QStringLiteral("本次付款金额为：") + money(p) + QStringLiteral("，支付总额足够的进货单会被改为已清款，确认无误吗?")))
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
        Settlement::apply(Db::main(), suppliers(), pay, plan(rows_, p), rows_.isEmpty());
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("结帐没有完成，没有任何改动。\n") + e.message());
        return;
    }
    Msg::info(QStringLiteral("结帐操作完毕！"));
    RzNumericEdit2->setText(QStringLiteral("0"));
    close();
}

void TGongyingJZ::SearchClick() {
    const QString key = Label12->text().trimmed();
    try {
        PartnerSearch::Query q;
        q.select = QStringLiteral("客户编号, 客户名称, 客户地址, 联系人, 联系方式, 客户备注");
        q.kind = key.isEmpty() ? PartnerSearch::Kind::Suppliers : PartnerSearch::Kind::All;
        q.text = key;
        const QList<QVariantMap> rows = PartnerSearch::rows(Db::main(), q);
        SearchGrid->setRowCount(int(rows.size()));
        const char* cols[] = {"客户编号", "客户名称", "客户地址", "联系人", "联系方式", "客户备注"};
        for (int i = 0; i < rows.size(); ++i)
            for (int c = 0; c < 6; ++c)
                SearchGrid->setItem(i, c, new QTableWidgetItem(rows.at(i).value(QString::fromUtf8(cols[c])).toString()));
        SearchKehu->show();
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TGongyingJZ::SearchPick(int row) {
    if (row < 0 || row >= SearchGrid->rowCount()) return;
    Label15->setText(SearchGrid->item(row, 0)->text());
    Label12->setText(SearchGrid->item(row, 1)->text());
    QueryClick();
    SearchKehu->hide();
}

void TGongyingJZ::loadPayments() {
    try {
        const QList<Row> rows =
            Purchase::supplierRecords(Db::main(), Label15->text(), cxDateEdit1->date(), cxDateEdit2->date());
        DBGrideh1->setRowCount(int(rows.size()));
        const char* cols[] = {"日期", "类型", "单号", "单位名称", "单位编号", "付款金额", "备注", "付款方式", "操作员"};
        qint64 total = 0;
        for (int i = 0; i < rows.size(); ++i) {
            for (int c = 0; c < 9; ++c) {
                const QVariant v = rows.at(i).value(QString::fromUtf8(cols[c]));
                auto* it = new QTableWidgetItem(c == 5 ? money(cents(v.toDouble())) : v.toString());
                if (c == 0) it->setData(Qt::UserRole, rows.at(i).value(QStringLiteral("编号")));
                DBGrideh1->setItem(i, c, it);
            }
            total += cents(rows.at(i).value(QStringLiteral("付款金额")).toDouble());
        }
        PayFooter->setText(QStringLiteral("合计：本次总额 ") + money(total));
        if (!balance_ || *balance_ != total)
            Msg::info(QStringLiteral("往来余额的明细和付款记录明细不对应，请尝试在往来单位里面找到这个客户资料，然后按保存修改。"));
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
}

void TGongyingJZ::TogglePaymentsClick() {
    if (DBGridEh5->isVisible() || DBGrideh1->isHidden()) {
        DBGridEh5->hide();
        DBGrideh1->show();
        TogglePayments->setText(QStringLiteral("未清款进货单"));
        loadPayments();
    } else {
        DBGrideh1->hide();
        DBGridEh5->show();
        TogglePayments->setText(QStringLiteral("查看付款记录"));
    }
}

void TGongyingJZ::DeletePaymentClick() {
    if (!state().hasRight(3)) {
        Msg::info(QStringLiteral("您没有3号权限!"));
        return;
    }
    const int r = DBGrideh1->currentRow();
    const QString id = r >= 0 && DBGrideh1->item(r, 0) ? DBGrideh1->item(r, 0)->data(Qt::UserRole).toString().trimmed()
                                                       : QString();
    if (id.isEmpty() || id == QLatin1String("0")) {
        Msg::info(QStringLiteral("这个付款记录不能删除"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("确定删除此付款记录？"))) return;
    try {
        Purchase::deleteSupplierPayment(Db::main(), id.toLongLong());
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
    Msg::info(QStringLiteral("操作完毕"));
    loadPayments();
}

void TGongyingJZ::PreviewStatementClick() {
    const int r = DBGridEh5->currentRow() >= 0 ? DBGridEh5->currentRow() : 0;
    const bool has = r < rows_.size();
    const QString name = has ? rows_.at(r).partnerName : QString();
    const QString code = has ? rows_.at(r).partnerCode : QString();
    QList<QVariantMap> rows;
    if (has) {
        try {
            rows = PurchaseSummary::statementRows(Db::main(), code, cxDateEdit1->date(), cxDateEdit2->date());
        } catch (const DbError& e) {
            Msg::error(e.message());
            return;
        }
    }
    const QString file = ComboBox1->currentText().trimmed().isEmpty() ? QStringLiteral("供应商交易表.fr3")
                                                                      : ComboBox1->currentText().trimmed();
    Report::Document doc = Report::Document::open(kStatements, file);
    doc.setRows(std::move(rows));
    const MainState& s = state();
    const QVariantMap vars{{QStringLiteral("汇总信息"), QStringLiteral("单位名称：") + name + QStringLiteral(" 的对账清单")},
                           {QStringLiteral("公司名称"), s.CompanyName},
                           {QStringLiteral("公司地址"), s.CompanyUrl},
                           {QStringLiteral("公司电话"), s.CompanyPhone},
                           {QStringLiteral("公司备注"), QStringLiteral("无")},
                           {QStringLiteral("付款金额"), amount(payment())}};
    doc.setVariables([vars](const QString& n) { return vars.value(n); });
    doc.preview(this);
}

void TGongyingJZ::ChangeDiscountClick() {
    if (!state().hasRight(3)) {
        Msg::info(QStringLiteral("您没有权限!"));
        return;
    }
    const int r = DBGridEh5->currentRow();
    if (r < 0 || r >= rows_.size()) return;
    const auto typedText = Msg::input(QStringLiteral("请输入新的优惠金额"), QStringLiteral("请输入新的优惠金额          "));
    if (!typedText || typedText->trimmed().isEmpty()) return;
    bool ok = false;
    const double v = typedText->trimmed().toDouble(&ok);
    if (!ok) {
        Msg::info(QStringLiteral("优惠金额必须为数字。"));
        return;
    }
    try {
        Purchase::changeDiscount(Db::main(), rows_.at(r).number, v, state().CurrentUser);
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
    Msg::info(QStringLiteral("修改[优惠金额]保存成功，按确定自动刷新。"));
    QueryClick();
}
