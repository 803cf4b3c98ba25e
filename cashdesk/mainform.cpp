/*
 * Builds the checkout window, starts its working day after login and winds it down at exit. The
 * constructor only creates widgets and idle timers; FormShow() later fills them from the database
 * and the ini data, reserves the first document number and starts the timers. One timer drives the
 * clock and the folding of pending stock changes, the other keeps the online stamp and the number
 * reservation alive. closeEvent() stops both before it gives the stamp and the number back, then
 * emits closed(). The CashState held here is shared with the login and the other windows.
 */
#include "cashdesk/mainform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "cashdesk/cart.h"
#include "cashdesk/guadan.h"
#include "cashdesk/jiesuo.h"
#include "cashdesk/login.h"
#include "cashdesk/receipts.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/shiftend.h"
#include "cashdesk/skins.h"
#include "cashdesk/startup.h"
#include "common/listvalues.h"
#include "cashdesk/tableboard.h"
#include "common/oplog.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/stock.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"
#include "platform/ui/memtable.h"
#include "platform/ui/gridfit.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {
namespace {

// Builds a hidden one-line panel around an input box. The close button goes back through the
// pointer, because its action belongs to the window and is connected by the caller.
QFrame* floatingPanel(QWidget* parent, const QString& label, QWidget* box, QPushButton** closeButton) {
    auto* p = new QFrame(parent);
    p->setFrameShape(QFrame::Box);
    auto* l = new QHBoxLayout(p);
    l->addWidget(new QLabel(label));
    l->addWidget(box);
    *closeButton = new QPushButton(QStringLiteral("关闭"));
    l->addWidget(*closeButton);
    p->hide();
    return p;
}

}  // namespace

namespace {
QPointer<Tform1> g_main;
}
// The checkout window with its parts installed; it ends after every other window of the till.
Tform1& CheckoutForm() {
    return onceWindow(
        g_main,
        [] {
            // The installers run on a fully constructed window, so they can rely on its widgets.
            // They are also where hooks such as loadSkin or refreshHeldCount can be set, which is
            // why callers test those before use.
            auto* w = new Tform1;
            installDevices(*w);
            installCustomerPanel(*w);
            installScreenLock(*w);
            installSkins(*w);
            installTableBoard(*w);
            installHeldOrders(*w);
            installShiftEnd(*w);
            return w;
        },
        WindowLife::End::Last);
}

Tform1::Tform1() {
    setWindowTitle(QStringLiteral("收银台"));
    // The widgets must exist before the keys and menus are set up, and most pointers have no value
    // until this call.
    buildLayout();
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &Tform1::Timer2Timer);
    OnLineTime = new QTimer(this);
    // The interval is in milliseconds: 120 seconds become 120000. The timer stays idle until
    // FormShow() starts it.
    OnLineTime->setInterval(CashLogin::kHeartbeatSeconds * 1000);
    connect(OnLineTime, &QTimer::timeout, this, &Tform1::OnLineTimeTimer);
    setUpKeys();
    setUpMenus();
}

void Tform1::buildLayout() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);

    auto* banner = new QFrame;
    auto* bl = new QVBoxLayout(banner);
    RzLabel42 = new QLabel;
    QFont big = RzLabel42->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    RzLabel42->setFont(big);
    RzLabel43 = new QLabel;
    bl->addWidget(RzLabel42);
    bl->addWidget(RzLabel43);
    v->addWidget(banner);

    auto* top = new QFrame;
    auto* tl = new QHBoxLayout(top);
    RzLabel5 = new QLabel(QStringLiteral("单号:"));
    tl->addWidget(RzLabel5);
    RzEdit1 = new QLabel;
    tl->addWidget(RzEdit1);
    RzDateTimeEdit1 = new QDateEdit;
    RzDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Never shown, yet in use: Makenewdanhao() takes the document date from it.
    RzDateTimeEdit1->hide();
    tl->addWidget(RzDateTimeEdit1);
    tl->addWidget(new QLabel(QStringLiteral("条码：")));
    RzButtonEdit2 = new QLineEdit;
    tl->addWidget(RzButtonEdit2, 2);
    tl->addWidget(new QLabel(QStringLiteral("业务员:")));
    FlatEdit3 = new QComboBox;
    FlatEdit3->setEditable(true);
    tl->addWidget(FlatEdit3);
    summaryLabel = new QLabel(QStringLiteral("摘要："));
    tl->addWidget(summaryLabel);
    FlatComboBox1 = new QComboBox;
    FlatComboBox1->setEditable(true);
    tl->addWidget(FlatComboBox1);
    SpeedButton1 = new QPushButton(QStringLiteral("结  帐"));
    tl->addWidget(SpeedButton1);
    FlatButton18 = new QPushButton(QStringLiteral("↑"));
    FlatButton18->hide();
    tl->addWidget(FlatButton18);
    v->addWidget(top);

    auto* middle = new QHBoxLayout;
    MemTableEh1 = new CartTable(this);
    DBGridEh1 = new DataGrid;
    GridFit::follow(*DBGridEh1);  // cut texts take the spare width
    DBGridEh1->setModel(MemTableEh1);
    middle->addWidget(DBGridEh1, 3);
    RzPageControl1 = new QTabWidget;
    TabSheet1 = new QWidget;
    auto* pl = new QVBoxLayout(TabSheet1);
    auto* modes = new QFrame;
    auto* ml = new QHBoxLayout(modes);
    RadioButton1 = new QRadioButton(QStringLiteral("单价"));
    RadioButton2 = new QRadioButton(QStringLiteral("批发"));
    RadioButton3 = new QRadioButton(QStringLiteral("会员"));
    // Checked before any customer is known; FormShow() may move the mark to the default customer's
    // price type.
    RadioButton1->setChecked(true);
    ml->addWidget(RadioButton1);
    ml->addWidget(RadioButton2);
    ml->addWidget(RadioButton3);
    pl->addWidget(modes);
    RzListView1 = newQuickPickList();
    pl->addWidget(RzListView1, 1);
    RzPageControl1->addTab(TabSheet1, QStringLiteral("全部"));
    middle->addWidget(RzPageControl1, 1);
    v->addLayout(middle, 1);

    KehuPanel = new QFrame;
    KehuPanel->setFrameShape(QFrame::Box);
    auto* kl = new QHBoxLayout(KehuPanel);
    FlatEdit1 = new QLineEdit;
    Label12 = new QLabel;
    Label4 = new QLabel(QStringLiteral("0"));
    Label7 = new QLabel(QStringLiteral("0"));
    JiaLabel = new QLabel;
    Label8 = new QLabel;
    Label14 = new QLabel;
    Label5 = new QLabel;
    // These three labels only store the customer's address, contact and phone; FormShow() fills
    // them.
    for (QLabel* hidden : {Label8, Label14, Label5}) hidden->hide();
    kl->addWidget(new QLabel(QStringLiteral("客户：")));
    kl->addWidget(FlatEdit1);
    kl->addWidget(new QLabel(QStringLiteral("客户名称：")));
    kl->addWidget(Label12);
    kl->addWidget(new QLabel(QStringLiteral("客户积分：")));
    kl->addWidget(Label4);
    kl->addWidget(new QLabel(QStringLiteral("往来余额：")));
    kl->addWidget(Label7);
    kl->addWidget(new QLabel(QStringLiteral("价格类型：")));
    kl->addWidget(JiaLabel);
    kl->addWidget(Label8);
    kl->addWidget(Label14);
    kl->addWidget(Label5);
    KehuPanel->hide();
    v->addWidget(KehuPanel);

    QPushButton *close5, *close3, *close7, *close8;
    edit1 = new QComboBox;
    edit1->setEditable(true);
    Panel5 = floatingPanel(central, QStringLiteral("付款方式："), edit1, &close5);
    RzEdit2 = new QLineEdit(QStringLiteral("1"));
    Panel3 = floatingPanel(central, QStringLiteral("统一折扣："), RzEdit2, &close3);
    FlatComboBox2 = new QComboBox;
    FlatComboBox2->setEditable(true);
    Panel7 = floatingPanel(central, QStringLiteral("发货仓库："), FlatComboBox2, &close7);
    FlatComboBox3 = new QComboBox;
    FlatComboBox3->setEditable(true);
    Panel8 = floatingPanel(central, QStringLiteral("打印格式："), FlatComboBox3, &close8);
    for (auto [panel, button] : {std::pair{Panel5, close5}, {Panel3, close3}, {Panel7, close7}, {Panel8, close8}})
        connect(button, &QPushButton::clicked, this, [this, panel = panel] {
            // All four close buttons share this: the panel drops behind and hides, and the focus
            // returns to the barcode box so scanning can go on. The init capture gives each button
            // its own panel pointer.
            panel->lower();
            panel->hide();
            RzButtonEdit2->setFocus();
        });
    Panel11 = new QFrame(central);
    auto* l11 = new QHBoxLayout(Panel11);
    l11->addWidget(new QLabel(QStringLiteral("附加说明:")));
    FlatComboBox4 = new QComboBox;
    FlatComboBox4->setEditable(true);
    l11->addWidget(FlatComboBox4);
    Panel11->hide();
    // Each change of account or warehouse rewrites the caption. Code that refills these boxes
    // blocks their signals, or the caption would change at every step.
    connect(edit1, &QComboBox::currentTextChanged, this, &Tform1::updateCaption);
    connect(FlatComboBox2, &QComboBox::currentTextChanged, this, &Tform1::updateCaption);

    setCentralWidget(central);
    const QString fixed[6] = {QStringLiteral("提示：在商品列表按右键有更多功能。"), QString(), QStringLiteral("客户名称："),
                              QStringLiteral("上次应找："), QStringLiteral("上次总额："), QStringLiteral("上次件数：")};
    // The position matters to other code: index 1 shows the clock and index 2 the customer name.
    // The hint at index 0 gets twice the stretch of the others.
    for (int i = 0; i < 6; ++i) {
        StatusBar1[i] = new QLabel(fixed[i]);
        statusBar()->addWidget(StatusBar1[i], i == 0 ? 2 : 1);
    }
    WindowFit::fit(this, 1000, 700);
}

bool Tform1::FormShow() {
    // The flag is set before the work starts, so a start-up that failed part-way is not run again
    // by a second call.
    if (shown_) return true;
    shown_ = true;
    CashState& s = state_;
    const Db& db = Db::main();
    // Shows the reason, then closes without the exit question because Tag is 1. It returns false
    // so that the caller can return its result directly.
    const auto forcedExit = [this](const QString& text) {
        Msg::info(text);
        state_.Tag = 1;
        close();
        return false;
    };
    try {
        // The print entries and the payment dialog's 优惠金额 follow the rights; the widgets that
        // carry them come with the printing and payment windows.
        const CashStartup::Guard g = CashStartup::guard(db);
        if (g != CashStartup::Guard::Ok) return forcedExit(CashStartup::guardMessage(g));

        // Both loaders add to this list, and the warnings come together once the ini data has been
        // read.
        QStringList problems;
        CashStartup::loadSettings(db, s, &problems);
        RzLabel42->setText(s.CompanyName);
        RzLabel43->setText(QStringLiteral("地址:") + s.CompanyUrl + QStringLiteral(" 电话:") + s.CompanyPhone);
        // The first beat comes a full interval from now; until then the stamp written by the login
        // check holds.
        OnLineTime->start();

        if (!CashStartup::clockIn(db, s)) {
            Msg::info(QStringLiteral("没有上班时间，可能没有进行上班登记。"));
            return false;
        }

        FlatEdit3->clear();
        FlatEdit3->addItems(CashStartup::staffNames(db));
        FlatEdit3->setEditText(s.CurrentUser);

        if (CashStartup::loadDataIni(s, &problems) == CashStartup::IniResult::Missing) {
            Msg::info(QStringLiteral("请先打开进销存系统，有更新调整未完成。"));
            close();
            return false;
        }
        for (const QString& p : problems) Msg::warn(p);
        if (loadSkin) loadSkin();
        // The mere presence of this file switches on table mode, which shows the ↑ button and
        // turns the summary box into a table number.
        s.TableMode = QFileInfo::exists(dataDir() + QStringLiteral("/zhuohao.ini"));
        FlatButton18->setVisible(s.TableMode);
        if (s.TableMode) summaryLabel->setText(QStringLiteral("桌号:"));
        RzPageControl1->setVisible(!s.OptPosHideProductPanel);
        // isHidden() reports only the explicit hide set just above, whether or not the window is
        // on screen. Without the page the quick-pick lists need no loading.
        if (!RzPageControl1->isHidden()) loadrexiaoSp();

        FlatComboBox4->clear();
        FlatComboBox4->addItems(ListValues::texts(db, QStringLiteral("销售单附加说明")));
        FlatComboBox1->setEditText(s.TableMode ? QString() : QStringLiteral("收银台"));
        // Clearing and filling would otherwise fire currentTextChanged several times; the caption
        // is written once by updateCaption() below.
        FlatComboBox2->blockSignals(true);
        FlatComboBox2->clear();
        FlatComboBox2->addItems(CashStartup::warehouses(db));
        // The user's department is the preset warehouse. Without right 38 the box is disabled and
        // this choice stands.
        FlatComboBox2->setEditText(s.UserDepartment);
        FlatComboBox2->blockSignals(false);
        FlatComboBox2->setEnabled(s.hasRight(38));

        const CashStartup::Customer c = CashStartup::defaultCustomer(db, s);
        Label12->setText(c.name);
        StatusBar1[2]->setText(QStringLiteral("客户名称：") + c.name);
        FlatEdit1->setText(c.code);
        Label14->setText(c.contact);
        Label8->setText(c.address);
        Label5->setText(c.phone);
        Label4->setText(QStringLiteral("0"));
        Label7->setText(QStringLiteral("0"));
        JiaLabel->setText(c.priceType);
        JiaLabel->setToolTip(c.priceType);

        RadioButton1->setText(s.RetailPriceCaption);
        RadioButton2->setText(s.WholesalePriceCaption);
        RadioButton3->setText(s.MemberPriceCaption);
        // The match is by caption, so the three texts have to be set first. If no caption equals
        // the customer's price type, the button checked earlier stays checked.
        for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
            if (b->text() == c.priceType) b->setChecked(true);
        RadioButton2->setEnabled(s.OptPosPriceTiers);
        RadioButton3->setEnabled(s.OptPosPriceTiers);
        // Both are needed for a discount on the whole sale: the user's right and the till's
        // option.
        RzEdit2->setEnabled(s.hasRight(40) && s.OptPosEditPrices);
        setUpCartGrid();

        edit1->blockSignals(true);
        edit1->clear();
        edit1->addItems(CashStartup::accounts(db));
        edit1->setEditText(s.PosAccount);
        edit1->blockSignals(false);
        if (edit1->currentText().isEmpty()) Msg::info(QStringLiteral("收银台的付款方式，有错误。"));
        updateCaption();

        // The date comes first, because Makenewdanhao() reserves the number for the date in this
        // box.
        RzDateTimeEdit1->setDate(Clock::today());
        Makenewdanhao();
        FlatComboBox3->clear();
        for (const QString& f : GetAllFile(dataDir() + QStringLiteral("/销售单格式"), QStringLiteral(".fr3")))
            FlatComboBox3->addItem(QFileInfo(f).fileName());
        // The stored template is set as text, so it shows even when no file of that name was
        // found.
        FlatComboBox3->setEditText(s.PosReceiptTemplate);
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("读取数据库出错，收银台不能开始工作。\n") + e.message());
        return false;
    }
    // Called once by hand so the time shows at once instead of after a second; this call already
    // counts as a fold tick.
    Timer2Timer();
    Timer2->start();
    if (refreshHeldCount) refreshHeldCount();
    // The till is ready for the first scan.
    RzButtonEdit2->setFocus();
    return true;
}

void Tform1::updateCaption() {
    setWindowTitle(QStringLiteral("收银台 发货仓库为：") + FlatComboBox2->currentText() + QStringLiteral(" 付款方式为：") +
                   edit1->currentText());
}

void Tform1::LoadSysset_Ini() {
    QStringList problems;
    if (CashStartup::loadDataIni(state_, &problems) == CashStartup::IniResult::Missing) {
        Msg::info(QStringLiteral("请先打开进销存系统，有更新调整未完成。"));
        close();
        return;
    }
    for (const QString& p : problems) Msg::warn(p);
}

// The leading :: picks the global AddLog; without it the name would find this method.
bool Tform1::AddLog(const QString& text) {
    QString error;
    if (::AddLog(Db::main(), state_.CurrentUser, text, &error)) return true;
    Msg::error(QStringLiteral("操作日志写入失败。\n") + error);
    return false;
}

void Tform1::Makenewdanhao(bool keep) {
    // A held order being loaded keeps the number on screen.
    if (state_.HeldOrderLoading) return;
    const QString current = RzEdit1->text();
    bool ok = false;
    const int width = state_.DocNumberWidth.trimmed().toInt(&ok);
    // Text that is no number falls back to a width of 6: "8" gives 8, while an empty text or "abc"
    // gives 6.
    const DocNumberUser user{state_.CurrentUser, state_.UserJobNumber, state_.OptDailyDocNumbers, ok ? width : 6};
    try {
        // The number on screen does not change in the middle of a sale while it is still ours.
        if (keep && !current.isEmpty() &&
            DocNumber::stillReserved(Db::main(), QStringLiteral("销售记录表"), QStringLiteral("运费"), current))
            return;
        // A number already on screen is passed along as this program's earlier reservation; an
        // empty label passes none. If the reservation throws, setText() is not reached and the
        // label keeps its old text.
        RzEdit1->setText(DocNumber::reserve(Db::main(), QStringLiteral("销售记录表"), RzDateTimeEdit1->date(),
                                            QStringLiteral("运费"), QStringLiteral("日期"), user,
                                            current.isEmpty() ? std::optional<QString>() : std::optional<QString>(current)));
    } catch (const DbError& e) {
        Msg::error(QStringLiteral("单号生成失败。\n") + e.message());
    }
}

void Tform1::ClearEmptyDan() {
    // Only this program's own reservation: another program of the same user keeps its placeholder.
    CashStartup::dropReservation(Db::main(), RzEdit1->text(), state_.CurrentUser);
}

void Tform1::Timer2Timer() {
    StatusBar1[1]->setText(Clock::nowText());
    // Between sales, now and then: the stock changes the sales left pending go into the kept stock.
    if (++foldTicks_ >= kFoldEveryTicks) {
        foldTicks_ = 0;
        if (Db::main().isOpen()) Stock::foldPendingWhenIdle(Db::main());
    }
}

void Tform1::OnLineTimeTimer() {
    // With keep set, a number that is still reserved stays as it is; one whose reservation has
    // gone is replaced.
    Makenewdanhao(true);
    CashLogin::heartbeat(Db::main(), state_.CurrentUser);
}

void Tform1::closeEvent(QCloseEvent* e) {
    // A repeated close passes straight through, so the clean-up and the closed() signal happen
    // only once.
    if (closed_) {
        e->accept();
        return;
    }
    // Only a Tag of 0 asks. Cancel ignores the event and leaves the timers and the reservation
    // untouched.
    if (state_.Tag == 0 &&
        !Msg::okCancel(QStringLiteral("确定退出收银台吗?"))) {
        e->ignore();
        return;
    }
    closed_ = true;
    // The timers stop before the release: a late beat would stamp the user online again and could
    // reserve a new number.
    Timer2->stop();
    OnLineTime->stop();
    // Before a login there is no stamp or number to give back.
    if (state_.LoggedIn && Db::main().isOpen()) {
        CashLogin::release(Db::main(), state_.CurrentUser);
        ClearEmptyDan();
        DBGridEh1->saveLayout(QStringLiteral("QRV-EXE"));
    }
    e->accept();
    // main() connects this to quit(), and closing the last window does not end the program by
    // itself, so the event loop ends through this signal.
    emit closed();
}

}  // namespace Cash
