/*
 * Drives a shop window whose work runs from sign-in to list to order or shipping notice. The
 * embedded browser reports each address it arrives at, fetch takes the session key from the last
 * one, and the later requests reuse that key. Requests go through send, one at a time; the answer
 * comes back to finished, which shows the raw text and passes only sold-trade replies on to
 * fetched for the list. The list then feeds the sales order, the shipping notice and the request
 * for a full trade. Browser, text area and list are pages of one stack, so each step also decides
 * which of them is in front.
 */
#include "backoffice/sales/taobao_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/mainform.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/core/windows.h"
#include "backoffice/sales/sales_dan.h"
#include "backoffice/sales/taobao_browser.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/memtable.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null by itself when the window is destroyed, so hasTaobao_Form can test it
// without keeping the window alive or creating one.
QPointer<TTaobao_Form> g_form;
// Shared by the whole program and read when a request is sent: a new value counts from the next
// request on, not for one already under way.
int g_readTimeoutMs = 30000;

const QString kTitle = QStringLiteral(" 淘宝网店数据管理");
const QString kNoTrades = QStringLiteral("您淘宝网店里目前没有所选状态的订单");

QString introText() {
    return QStringLiteral("\n  请点击[登录淘宝]按钮，然后输入密码帐号，登录授权后才能获取数\n据。");
}
}  // namespace

TTaobao_Form& Taobao_Form() { return onceWindow(g_form); }
bool hasTaobao_Form() { return !g_form.isNull(); }

void TTaobao_Form::setReadTimeoutMs(int ms) { g_readTimeoutMs = ms; }

// Builds the widgets first, then the connections, and sets the button states last, because
// applyEnabled touches buttons and the N_fullTrade action, which must exist by then.
TTaobao_Form::TTaobao_Form() : client_(new Http::Client(this)) {
    setWindowTitle(kTitle);
    WindowFit::fit(this, 1000, 620);

    Heading = new QLabel(kTitle, this);
    QFont hf = Heading->font();
    hf.setPointSize(14);
    hf.setBold(true);
    Heading->setFont(hf);

    RzButton1 = new QPushButton(QStringLiteral("1.登录淘宝"), this);
    RzButton2 = new QToolButton(this);
    RzButton2->setText(QStringLiteral("2.获取数据"));
    // With this mode a click on the button's face emits clicked and repeats the chosen status,
    // while the arrow beside it opens the menu of statuses.
    RzButton2->setPopupMode(QToolButton::MenuButtonPopup);
    StatusMenu = new QMenu(RzButton2);
    N_waitBuyerPay = StatusMenu->addAction(QStringLiteral("获取【买家已拍下】订单"));
    N_waitSellerSend = StatusMenu->addAction(QStringLiteral("获取【买家已付款】订单"));
    N_waitBuyerConfirm = StatusMenu->addAction(QStringLiteral("获取【卖家已发货】订单"));
    N_tradeFinished = StatusMenu->addAction(QStringLiteral("获取【已交易成功】订单"));
    StatusMenu->addSeparator();
    // Not connected to anything: choosing it just closes the menu. N_gridCancel in the grid's menu
    // works the same way.
    N_statusCancel = StatusMenu->addAction(QStringLiteral("取消"));
    RzButton2->setMenu(StatusMenu);
    RzButton3 = new QPushButton(QStringLiteral("3生成订单"), this);
    RzButton4 = new QPushButton(QStringLiteral("4.发货操作"), this);
    FlatComboBox14 = new QComboBox(this);
    FlatComboBox14->setEditable(true);
    // Typed text must not become an entry. RzButton4Click hands the entry's index to
    // ShopApi::courierCode, so the box has to keep exactly the entries, in the order, that
    // ShopApi::couriers() gave it.
    FlatComboBox14->setInsertPolicy(QComboBox::NoInsert);
    for (const ShopApi::Courier& c : ShopApi::couriers()) FlatComboBox14->addItem(c.name);
    FlatComboBox14->setCurrentIndex(0);
    FlatComboBox14->setMinimumWidth(110);
    FlatComboBox1 = new QComboBox(this);
    FlatComboBox1->setEditable(true);
    FlatComboBox1->setInsertPolicy(QComboBox::NoInsert);
    FlatComboBox1->setMinimumWidth(160);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RzButton1, RzButton2, RzButton3, RzButton4}) bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("快递："), this));
    bar->addWidget(FlatComboBox14);
    bar->addWidget(new QLabel(QStringLiteral("单号："), this));
    bar->addWidget(FlatComboBox1);
    bar->addStretch();

    // The browser, the text area and the list share one place; a command brings one to the front.
    Views = new QStackedWidget(this);
    BrowserHost = new QWidget(Views);
    auto* bl = new QVBoxLayout(BrowserHost);
    bl->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(Views);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(introText());
    MemTableEh1 = new MemTable(this);
    // The fields are defined before the grid gets the table, since captions, widths and footers
    // below look their columns up by field name.
    ShopApi::defineTradeList(*MemTableEh1);
    MemTableEh1->setReadOnly(true);
    DBGridEh1 = new DataGrid(Views);
    DBGridEh1->setModel(MemTableEh1);
    DBGridEh1->setReadOnly(true);
    // Commands work on the current row as a whole, so a click on a cell marks the full row.
    DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    const struct {
        const char* field;
        const char* caption;
    } captions[] = {{"buyer_nick", "买家昵称"},        {"tid", "淘宝订单号"},          {"title", "淘宝品名"},
                    {"yunfei", "运费"},                {"danjia", "原价"},             {"num", "数量"},
                    {"payment", "实收总额"},           {"pay_time", "付款时间"},       {"receiver_name", "收件人姓名"},
                    {"receiver_state", "收件人国家"},  {"receiver_city", "收件人城市"}, {"receiver_district", "收件人区域"},
                    {"receiver_address", "收件人地址"}, {"receiver_mobile", "收件人手机"}, {"receiver_phone", "收件人电话"},
                    {"product_code", "商品编号"}};
    for (const auto& c : captions)
        DBGridEh1->setCaption(DBGridEh1->columnIndex(QString::fromLatin1(c.field)), QString::fromUtf8(c.caption));
    // Room for a buyer's nick, a trade number, a title and a time as the platform writes them.
    for (const auto& [f, width] : {std::pair{"buyer_nick", 110}, {"tid", 130}, {"title", 220}, {"pay_time", 140},
                                   {"receiver_address", 160}, {"product_code", 90}})
        DBGridEh1->setColumnWidth(DBGridEh1->columnIndex(QString::fromLatin1(f)), width);
    DBGridEh1->setFooter(DBGridEh1->columnIndex(QStringLiteral("buyer_nick")), DataGrid::Footer::Text,
                         QStringLiteral("合计："));
    for (const char* f : {"yunfei", "num", "payment"})
        DBGridEh1->setFooter(DBGridEh1->columnIndex(QString::fromLatin1(f)), DataGrid::Footer::Sum);
    GridMenu = new QMenu(DBGridEh1);
    N_export = GridMenu->addAction(QStringLiteral("导出列表到EXCEL"));
    N_fullTrade = GridMenu->addAction(QStringLiteral("获取所选行的收货信息"));
    GridMenu->addSeparator();
    N_gridCancel = GridMenu->addAction(QStringLiteral("取消"));
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position of this signal in viewport coordinates, so it is mapped
    // through the viewport; mapping through the view itself would shift the menu by the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GridMenu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    Views->addWidget(BrowserHost);
    Views->addWidget(Memo1);
    Views->addWidget(DBGridEh1);
    // The introduction is what the user sees first; browser and list come forward only through a
    // command.
    Views->setCurrentWidget(Memo1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(Heading);
    main->addLayout(bar);
    main->addWidget(Views, 1);

    connect(RzButton1, &QPushButton::clicked, this, &TTaobao_Form::RzButton1Click);
    connect(RzButton2, &QToolButton::clicked, this, &TTaobao_Form::RzButton2Click);
    // Each menu entry passes its own status to fetch, which also remembers it, so the button's
    // face later repeats the last choice.
    connect(N_waitBuyerPay, &QAction::triggered, this, [this] { fetch(ShopApi::kWaitBuyerPay); });
    connect(N_waitSellerSend, &QAction::triggered, this, [this] { fetch(ShopApi::kWaitSellerSend); });
    connect(N_waitBuyerConfirm, &QAction::triggered, this, [this] { fetch(ShopApi::kWaitBuyerConfirm); });
    connect(N_tradeFinished, &QAction::triggered, this, [this] { fetch(ShopApi::kTradeFinished); });
    connect(RzButton3, &QPushButton::clicked, this, &TTaobao_Form::RzButton3Click);
    connect(RzButton4, &QPushButton::clicked, this, &TTaobao_Form::RzButton4Click);
    connect(N_export, &QAction::triggered, this, &TTaobao_Form::exportList);
    connect(N_fullTrade, &QAction::triggered, this, &TTaobao_Form::fullTradeOfSelected);
    setSignedIn(false);
}

TTaobao_Form::~TTaobao_Form() {
    // A request still on its way ends without an answer to show.
    if (pending_) {
        // Disconnecting comes before abort: if aborting reports the transfer as finished,
        // finished() would otherwise run on a form that is being destroyed and show a warning.
        disconnect(pending_, nullptr, this, nullptr);
        pending_->abort();
    }
}

// ---------------------------------------------------------------- state

void TTaobao_Form::setSignedIn(bool on) {
    signedIn_ = on;
    applyEnabled();
}

// Derives the button states from signedIn_ and isBusy(), so it has to run after either changes.
// Signing in depends on signedIn_ alone, whereas the grid's full-trade entry depends only on no
// request running.
void TTaobao_Form::applyEnabled() {
    // While a request is on its way no other is started.
    const bool free = !isBusy();
    RzButton1->setEnabled(!signedIn_);
    for (QWidget* w : std::initializer_list<QWidget*>{RzButton2, RzButton3, RzButton4}) w->setEnabled(signedIn_ && free);
    N_fullTrade->setEnabled(free);
}

// pending_ is a QPointer, so a transfer that has been deleted counts as not busy, just like one
// that has finished.
bool TTaobao_Form::isBusy() const { return pending_ && !pending_->isFinished(); }

void TTaobao_Form::waitForReply() {
    if (pending_ && !pending_->isFinished()) pending_->wait();
}

void TTaobao_Form::closeEvent(QCloseEvent* e) {
    // The list keeps its rows and the session stays valid for the next showing.
    setSignedIn(false);
    // Puts the text area in front, so the next showing doesn't open on the browser or the list.
    // The buttons stay locked until RzButton1Click is used again, while BrowserLocation and
    // ShopSession are left as they are.
    Views->setCurrentWidget(Memo1);
    QWidget::closeEvent(e);
}

// The grid's current row is a position on screen, and sourceRow turns it into the table's row.
// Without a current row the answer is 0 even for an empty table, so callers check isEmpty first.
int TTaobao_Form::selectedRow() const {
    const int shown = DBGridEh1->currentRow();
    return shown < 0 ? 0 : DBGridEh1->sourceRow(shown);
}

// The trade number of the selected trade: an order row of a combined trade stands for its trade.
QString TTaobao_Form::selectedTid() const {
    const QList<int> rows = ShopApi::tradeRows(*MemTableEh1, selectedRow());
    return rows.isEmpty() ? QString() : MemTableEh1->value(rows.first(), QStringLiteral("tid")).toString();
}

// ---------------------------------------------------------------- commands

void TTaobao_Form::RzButton1Click() {
    // The settings are read again for every command, so a change to them takes effect without
    // reopening the window.
    const ShopApi::SettingsRead s = ShopApi::readSettings();
    if (!s.problem.isEmpty()) {
        Msg::warn(s.problem);
        return;
    }
    // The browser is created once and reused by later sign-ins, which also keeps the arrived
    // connection single. WebBrowser1 being a QPointer, a destroyed browser would be replaced here.
    if (!WebBrowser1) {
        WebBrowser1 = ShopBrowsers::create(BrowserHost);
        BrowserHost->layout()->addWidget(WebBrowser1);
        // Each arrival overwrites the one before. The address carrying the session key therefore
        // has to be the latest one when fetch reads it.
        connect(WebBrowser1, &ShopBrowser::arrived, this, [this](const QString& where) { BrowserLocation = where; });
    }
    Views->setCurrentWidget(BrowserHost);
    WebBrowser1->navigate(ShopApi::authorizationUrl(s.settings));
    WebBrowser1->setFocus();
    // This unlocks the commands as soon as the page is requested. Whether the user really got a
    // session key is checked in fetch, from the address.
    setSignedIn(true);
}

void TTaobao_Form::RzButton2Click() {
    // Without an earlier choice the button asks for the trades waiting for the seller to send;
    // afterwards it repeats whatever fetch last stored.
    if (chosenStatus.isEmpty()) chosenStatus = ShopApi::kWaitSellerSend;
    fetch(chosenStatus);
}

// Checks in the order busy, settings, session, and sends only when all three pass. The status is
// stored right after the busy check: a failed sign-in keeps the choice for the next click, while a
// call during a running request changes nothing.
void TTaobao_Form::fetch(const QString& status) {
    if (isBusy()) return;
    chosenStatus = status;
    Views->setCurrentWidget(Memo1);
    const ShopApi::SettingsRead s = ShopApi::readSettings();
    if (!s.problem.isEmpty()) {
        Msg::warn(s.problem);
        return;
    }
    // An empty result means the last address holds no session key for the configured callback
    // address, for instance because the user hasn't finished signing in.
    const std::optional<QString> session = ShopApi::sessionFrom(BrowserLocation, s.settings.callbackUrl);
    if (!session) {
        Msg::warn(QStringLiteral("尚通过淘宝验证，获得授权。"));
        return;
    }
    // Kept for RzButton4Click and fullTradeOfSelected, which don't look at the browser's address
    // again.
    ShopSession = *session;
    send(Pending::SoldTrades, ShopApi::soldTrades(s.settings, ShopSession, Clock::nowText(), status), s.settings.apiUrl);
}

// Reads the selected trade completely before it opens the order window, then fills that window by
// calling its own handlers, as a user would by hand. Missing data doesn't stop it: the order opens
// anyway and the gaps are named at the end.
void TTaobao_Form::RzButton3Click() {
    if (!Form1().state().hasRight(21)) {
        Msg::warn(QStringLiteral("您没有权限!"));
        return;
    }
    if (MemTableEh1->isEmpty()) {
        Msg::warn(QStringLiteral("列表没有数据，无法生成订单。!"));
        return;
    }
    // The selected trade only: its own row and, for a combined trade, its order rows.
    const QList<int> rows = ShopApi::tradeRows(*MemTableEh1, selectedRow());
    const QString nick = MemTableEh1->value(rows.first(), QStringLiteral("buyer_nick")).toString();
    // Blank codes are skipped and repeated ones are kept. Rows with the codes "", "A1", "A1" give
    // two entries, so A1 is entered into the order twice.
    QStringList codes;
    for (int r : rows) {
        const QString code = MemTableEh1->value(r, QStringLiteral("product_code")).toString();
        if (!code.trimmed().isEmpty()) codes << code;
    }

    TSales_Dan& order = Sales_Dan();
    order.ToolButton2Click();
    WindowFit::showRestored(&order);
    if (!nick.trimmed().isEmpty()) {
        order.RzButtonEdit1->setText(nick);
        order.Label9->setText(nick);
        order.RzButtonEdit1ButtonClick();
        // The double-click handler takes a customer from the search result, so it runs only when
        // the search has found at least one. Otherwise the nick stays in the boxes without a
        // customer being picked.
        if (order.customers->count() > 0) order.DBGridEh2DblClick();
    }
    // Each code as if typed into the order's barcode box and confirmed there.
    for (const QString& code : codes) {
        order.RzButtonEdit2->setText(code);
        order.RzButtonEdit2ButtonClick();
    }
    // Both notes are gathered into one message, shown after the order is filled, so the user
    // answers a single box rather than one per gap.
    QStringList notes;
    if (nick.trimmed().isEmpty())
        notes << QStringLiteral("所选淘宝订单没有买家昵称，销售单没有选择客户，请在销售单中选择客户。");
    if (codes.isEmpty()) notes << QStringLiteral("所选淘宝订单没有商品编号，请在销售单中添加商品。");
    if (!notes.isEmpty()) Msg::info(notes.join(QLatin1Char('\n')));
}

// The list can only hold rows after a fetch has succeeded, so the check for an empty list also
// ensures that ShopSession was set. Courier and number are checked before isBusy, so those
// warnings appear even while a request runs.
void TTaobao_Form::RzButton4Click() {
    if (MemTableEh1->isEmpty()) {
        Msg::warn(QStringLiteral("列表没有数据，不能发货!"));
        return;
    }
    if (FlatComboBox14->currentText().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("快递名称不能为空，请选择一种快递!"));
        return;
    }
    if (FlatComboBox1->currentText().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("快递单号不能为空!请填上单号。"));
        return;
    }
    if (isBusy()) return;
    // The entry the box shows; a typed name that is no entry has no code.
    const QString code = ShopApi::courierCode(FlatComboBox14->findText(FlatComboBox14->currentText().trimmed()));
    Views->setCurrentWidget(Memo1);
    const ShopApi::SettingsRead s = ShopApi::readSettings();
    if (!s.problem.isEmpty()) {
        Msg::warn(s.problem);
        return;
    }
    send(Pending::Shipping,
         ShopApi::shipping(s.settings, ShopSession, Clock::nowText(), selectedTid(), code, FlatComboBox1->currentText()),
         s.settings.apiUrl);
}

void TTaobao_Form::exportList() { ExportGrid(*DBGridEh1, QStringLiteral("淘宝数据")); }

// Needs no sign-in state of its own: rows in the list imply an earlier fetch and thus a stored
// session key. The reply is only displayed in the text area; the list stays unchanged.
void TTaobao_Form::fullTradeOfSelected() {
    if (MemTableEh1->isEmpty() || isBusy()) return;
    Views->setCurrentWidget(Memo1);
    const ShopApi::SettingsRead s = ShopApi::readSettings();
    if (!s.problem.isEmpty()) {
        Msg::warn(s.problem);
        return;
    }
    send(Pending::FullTrade, ShopApi::fullTrade(s.settings, ShopSession, Clock::nowText(), selectedTid()),
         s.settings.apiUrl);
}

// ---------------------------------------------------------------- requests

void TTaobao_Form::send(Pending kind, const Http::Fields& fields, const QString& apiUrl) {
    pendingKind_ = kind;
    pending_ = client_->postForm(QUrl(apiUrl), fields, Http::Encoding::Utf8, g_readTimeoutMs);
    Http::Transfer* t = pending_;
    // The transfer is captured as t because finished() clears pending_. It is released with
    // deleteLater, since it is still emitting its signal at this point and must not be deleted
    // directly.
    connect(t, &Http::Transfer::finished, this, [this, t] {
        finished();
        t->deleteLater();
    });
    applyEnabled();
}

void TTaobao_Form::finished() {
    // The result is copied out before pending_ is cleared. State and buttons are reset before any
    // message appears, so the form already accepts a new request while a message box is open.
    const Http::Result r = pending_ ? pending_->result() : Http::Result{};
    const Pending kind = pendingKind_;
    pending_ = nullptr;
    pendingKind_ = Pending::None;
    applyEnabled();
    if (!r.ok) {
        // The list and the text area keep what they had.
        Msg::warn(QStringLiteral("连接淘宝网店失败：") + r.error + QStringLiteral("，请稍后再试。"));
        return;
    }
    const QString reply = QString::fromUtf8(r.body);
    Memo1->setPlainText(reply);
    // For shipping and full trades the raw reply in the text area is the whole outcome; only sold
    // trades are parsed further.
    if (kind == Pending::SoldTrades) fetched(reply);
}

// Decides what a sold-trades reply does to the list. Errors and Unchanged leave the old rows in
// place, NoTrades empties the list, and Trades refills it and brings it to the front. Except for
// NoTrades, the raw reply stays in the text area.
void TTaobao_Form::fetched(const QString& reply) {
    const ShopApi::SoldTradesReply read = ShopApi::readSoldTrades(reply);
    switch (read.kind) {
    case ShopApi::SoldTradesReply::Kind::ParseError:
    case ShopApi::SoldTradesReply::Kind::Error: Msg::warn(read.message); return;
    case ShopApi::SoldTradesReply::Kind::Unchanged: return;
    case ShopApi::SoldTradesReply::Kind::NoTrades:
        MemTableEh1->clear();
        // Replaces the raw reply that finished() has just put there with a readable sentence.
        Memo1->setPlainText(QLatin1Char(' ') + kNoTrades + QStringLiteral("。"));
        Msg::info(kNoTrades);
        return;
    case ShopApi::SoldTradesReply::Kind::Trades:
        ShopApi::fillTradeList(*MemTableEh1, read.rows);
        // The sums are refreshed after the rows are in, and the first row becomes current so that
        // the following commands have a definite trade to work on.
        DBGridEh1->refreshFooter();
        DBGridEh1->setCurrentRow(0);
        Views->setCurrentWidget(DBGridEh1);
        return;
    }
}

void registerTaobaoWindow() {
    // The window is asked for inside the lambda, so registering alone doesn't touch it. The
    // parameters passed on opening are ignored.
    WindowRegistry::add(QStringLiteral("TTaobao_Form"), [](const QVariantMap&) { WindowFit::showRestored(&Taobao_Form()); });
}
