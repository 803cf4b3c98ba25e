/*
 * Builds the back office's main window, completes the login on its first show and winds the run
 * down on close. The constructor creates the widgets and idle timers; the first show event then
 * runs FormShow, which upgrades an outdated database, loads settings and pick lists into state_
 * and starts the timers last. Area buttons go through showArea, which swaps panels and refills the
 * quick list. Tool buttons have no layout, so resize events of their panels lead to FormResize.
 * Minimising may hide the window behind the tray icon, and closing releases the login once and
 * quits the application.
 */
#include "backoffice/core/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/commands.h"
#include "backoffice/core/dataini.h"
#include "backoffice/core/login.h"
#include "backoffice/core/logform.h"
#include "backoffice/core/loginform.h"
#include "backoffice/core/options.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/settingsload.h"
#include "backoffice/core/summarypanel.h"
#include "backoffice/core/windows.h"
#include "common/db.h"
#include "common/docnumber.h"
#include "common/heartbeat.h"
#include "common/dbini.h"
#include "common/nongli.h"
#include "common/oplog.h"
#include "common/schema.h"
#include "common/upgrade.h"
#include "platform/launcher.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/windowfit.h"

namespace {
// The panel size that the ButtonPlace coordinates refer to; FormResize scales from it to the real
// panel size.
constexpr int kDesignWidth = 581, kDesignHeight = 393;

// One tool button: name becomes the object name and the key in toolButtons, and x and y are the
// top left corner on a panel of the design size.
struct ButtonPlace {
    const char* name;
    const char* caption;
    int x, y;
};

QFrame* panel(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QListWidget* navList(QWidget* parent, const QStringList& items) {
    auto* l = new QListWidget(parent);
    l->addItems(items);
    return l;
}
}  // namespace

namespace {
// A QPointer turns null by itself when the window is destroyed, so no dangling address stays
// behind.
QPointer<TForm1> g_form1;
}
// The main window ends after every other window: they may still reach it while they close.
TForm1& Form1() { return onceWindow(g_form1, WindowLife::End::Last); }

TForm1::TForm1() {
    setWindowTitle(QStringLiteral("进销存系统"));
    WindowFit::fit(this, 1024, 700);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);

    Panel3 = new QFrame(central);
    Panel3->setFixedHeight(70);
    Panel3->setStyleSheet(QStringLiteral("QFrame{background:#2f6fb0;} QLabel{color:white;}"));
    auto* banner = new QHBoxLayout(Panel3);
    Image2 = new QLabel(Panel3);
    RzLabel1 = new QLabel(Panel3);
    QFont bf = RzLabel1->font();
    bf.setPointSize(18);
    bf.setBold(true);
    RzLabel1->setFont(bf);
    RzLabel53 = new QLabel(QStringLiteral("Ambrel 软件"), Panel3);
    RzBitBtn1 = new QPushButton(QStringLiteral("点击了解"), Panel3);
    RzBitBtn1->setFlat(true);
    banner->addWidget(Image2);
    banner->addWidget(RzLabel1);
    banner->addStretch();
    banner->addWidget(RzLabel53);
    banner->addWidget(RzBitBtn1);
    outer->addWidget(Panel3);

    Panel5 = new QFrame(central);
    auto* work = new QHBoxLayout(Panel5);
    outer->addWidget(Panel5, 1);

    // Left: area heading, the area's tool panel and navigation list.
    auto* areaBox = new QVBoxLayout;
    RzPanel4 = new QLabel(Panel5);
    QFont hf = RzPanel4->font();
    hf.setPointSize(13);
    hf.setBold(true);
    RzPanel4->setFont(hf);
    areaBox->addWidget(RzPanel4);
    auto* toolsRow = new QHBoxLayout;
    JinHuoPanel1 = panel(Panel5);
    SalesPanel1 = panel(Panel5);
    KucunPanel1 = panel(Panel5);
    CaiwuPanel1 = panel(Panel5);
    SysPanel1 = panel(Panel5);
    JinHuoPanel2 = panel(Panel5);
    SalesPanel2 = panel(Panel5);
    KucunPanel2 = panel(Panel5);
    CaiwuPanel2 = panel(Panel5);
    SysPanel2 = panel(Panel5);
    JinhuoList1 = navList(JinHuoPanel2, {"进货明细", "供应商管理", "进货汇总", "进货月报"});
    SalesList1 = navList(SalesPanel2, {"销售明细", "会员管理", "销售日报", "销量查询"});
    KucunList1 = navList(KucunPanel2, {"调拨明细", "拆装明细", "盘点明细"});
    CaiwuList1 = navList(CaiwuPanel2, {"收支明细", "固定资产"});
    Qitalist1 = navList(SysPanel2, {"员工资料", "操作日志", "自动提醒"});
    for (auto [l, name] : {std::pair{JinhuoList1, "JinhuoList1"}, {SalesList1, "SalesList1"}, {KucunList1, "KucunList1"},
                           {CaiwuList1, "CaiwuList1"}, {Qitalist1, "Qitalist1"}})
        l->setObjectName(QString::fromLatin1(name));
    for (auto [p, l] : {std::pair{JinHuoPanel2, JinhuoList1}, {SalesPanel2, SalesList1}, {KucunPanel2, KucunList1},
                        {CaiwuPanel2, CaiwuList1}, {SysPanel2, Qitalist1}}) {
        auto* lay = new QVBoxLayout(p);
        lay->setContentsMargins(2, 2, 2, 2);
        lay->addWidget(l);
        p->setFixedWidth(150);
    }
    for (QFrame* p : {JinHuoPanel2, SalesPanel2, KucunPanel2, CaiwuPanel2, SysPanel2}) toolsRow->addWidget(p);
    for (QFrame* p : {JinHuoPanel1, SalesPanel1, KucunPanel1, CaiwuPanel1, SysPanel1}) {
        toolsRow->addWidget(p, 1);
        p->setMinimumSize(200, 140);
        // The tool panels place their buttons without a layout, so eventFilter has to see each
        // resize to move them.
        p->installEventFilter(this);
    }
    areaBox->addLayout(toolsRow, 1);
    // One area at a time; all of them at once would make the window wider than the screen.
    for (QFrame* p : {SalesPanel1, KucunPanel1, CaiwuPanel1, SysPanel1, SalesPanel2, KucunPanel2, CaiwuPanel2, SysPanel2})
        p->setVisible(false);

    const struct {
        QFrame* panel;
        std::initializer_list<ButtonPlace> buttons;
    } places[] = {
        {SalesPanel1, {{"FlatButton14", "新建销售单", 72, 148}, {"FlatButton16", "往来单位", 256, 148}, {"FlatButton30", "收 银 台", 440, 148}}},
        {JinHuoPanel1, {{"FlatButton23", "新建商品", 72, 148}, {"FlatButton8", "商品档案", 256, 148}, {"FlatButton6", "新建进货单", 440, 148}}},
        {KucunPanel1, {{"FlatButton18", "新建调拨单", 72, 68}, {"FlatButton11", "库存信息", 256, 68}, {"FlatButton12", "新建盘点单", 440, 68}, {"FlatButton9", "新建拆装单", 256, 220}}},
        {CaiwuPanel1, {{"FlatButton19", "新建收支单", 56, 156}, {"FlatButton7", "营业分析", 240, 156}, {"FlatButton20", "资金银行", 424, 156}}},
        {SysPanel1, {{"FlatButton17", "基础设置", 143, 150}, {"FlatButton15", "权限设置", 320, 150}}},
    };
    for (const auto& p : places)
        for (const ButtonPlace& b : p.buttons) {
            // The panel has to be the button's parent: eventFilter and FormResize find the panel
            // through parent().
            auto* btn = new QPushButton(QString::fromUtf8(b.caption), p.panel);
            btn->setObjectName(QString::fromLatin1(b.name));
            // The design position is kept on the button, so each resize is computed from the
            // original numbers and rounding errors do not add up.
            btn->setProperty("designX", b.x);
            btn->setProperty("designY", b.y);
            btn->resize(96, 72);
            toolButtons.insert(btn->objectName(), btn);
        }

    // Area buttons.
    auto* areaButtons = new QHBoxLayout;
    FlatButton1 = new QPushButton(QStringLiteral(" 进货管理"), Panel5);
    FlatButton3 = new QPushButton(QStringLiteral(" 销售管理"), Panel5);
    FlatButton2 = new QPushButton(QStringLiteral(" 库存管理"), Panel5);
    FlatButton5 = new QPushButton(QStringLiteral(" 财务管理"), Panel5);
    FlatButton4 = new QPushButton(QStringLiteral(" 系统设置"), Panel5);
    for (QPushButton* b : {FlatButton1, FlatButton3, FlatButton2, FlatButton5, FlatButton4}) {
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent act as one group, so checking one area
        // button releases the others.
        b->setAutoExclusive(true);
        areaButtons->addWidget(b);
    }
    areaBox->addLayout(areaButtons);
    work->addLayout(areaBox, 1);

    // Right: the quick list.
    auto* quick = new QVBoxLayout;
    quick->addWidget(new QLabel(QStringLiteral("快 捷 栏 目"), Panel5));
    ListView1 = new QListWidget(Panel5);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFixedWidth(200);
    quick->addWidget(ListView1, 1);
    Panel6 = new SummaryPanel(Panel5);
    Panel6->heading->setToolTip(QStringLiteral("点击这里刷新销售信息"));
    Panel6->setFixedWidth(200);
    quick->addWidget(Panel6);
    work->addLayout(quick);

    statusDate = new QLabel(this);
    statusWelcome = new QLabel(this);
    statusLastLogin = new QLabel(this);
    RzStatusPane1 = new QLabel(this);
    // Each text in its own sunken pane, a little apart, never shortened.
    for (QLabel* l : {statusDate, RzStatusPane1, statusWelcome, statusLastLogin}) {
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
    }
    statusBar()->addWidget(statusDate);
    statusBar()->addWidget(RzStatusPane1);
    statusBar()->addWidget(statusWelcome, 1);
    statusBar()->addWidget(statusLastLogin);
    // The button belongs to the summary panel's class but is displayed in the status bar, which
    // becomes its parent widget here.
    statusBar()->addPermanentWidget(Panel6->SpeedButton1);
    connect(Panel6, &SummaryPanel::headingClicked, this, &TForm1::RzPanel3Click);

    MiniMenu = new QMenu(this);
    connect(MiniMenu->addAction(QStringLiteral("显示软件界面")), &QAction::triggered, this, &TForm1::MenuItem3Click);
    connect(MiniMenu->addAction(QStringLiteral("最小化")), &QAction::triggered, this, &TForm1::N58Click);
    connect(MiniMenu->addAction(QStringLiteral("退出软件")), &QAction::triggered, this, &TForm1::MenuItem7Click);
    // This entry has no handler; choosing it just closes the menu.
    MiniMenu->addAction(QStringLiteral("取消"));
    // The icon is created hidden. changeEvent shows it when the window goes to the tray, and
    // MenuItem3Click hides it again.
    RzTrayIcon1 = new QSystemTrayIcon(this);
    RzTrayIcon1->setContextMenu(MiniMenu);
    RzTrayIcon1->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    connect(RzTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) MenuItem3Click();
    });

    // The timers are only prepared here. They must not tick before the login has filled state_, so
    // FormShow starts them through startTimers() at its end.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    DogTimer = new QTimer(this);
    DogTimer->setInterval(Heartbeat::kIntervalMs);
    FoldTimer = new QTimer(this);
    FoldTimer->setInterval(kFoldIntervalMs);
    TixingTimer = new QTimer(this);
    TixingTimer->setSingleShot(true);

    connect(FlatButton1, &QPushButton::clicked, this, &TForm1::FlatButton1Click);
    connect(FlatButton2, &QPushButton::clicked, this, &TForm1::FlatButton2Click);
    connect(FlatButton3, &QPushButton::clicked, this, &TForm1::FlatButton3Click);
    connect(FlatButton4, &QPushButton::clicked, this, &TForm1::FlatButton4Click);
    connect(FlatButton5, &QPushButton::clicked, this, &TForm1::FlatButton5Click);
    // Menus, tool buttons, lists and banner: the command table.
    Commands::install(*this);
}

// The leading :: is needed because the member function hides the free function of the same name.
void TForm1::AddLog(const QString& text) { ::AddLog(Db::main(), state_.CurrentUser, text); }

// The number's width comes from state_.numberUser(): a setting of 12 is cut to 8, and an empty one
// gives 6. Without a reserved number the box is not touched.
void TForm1::Makenewdanhao(const QString& table, QLineEdit* numberBox, const QDate& date, const QString& markerColumn,
                           const QString& dateColumn) {
    // An empty or unreadable 单号长度 (a raw edit; the settings window refuses it) counts as its
    // default, else no number could ever be reserved and every save would find its number taken.
    if (const auto number = ::Makenewdanhao(Db::main(), table, date, markerColumn, dateColumn, state_.numberUser()))
        numberBox->setText(*number);
}

void TForm1::ClearEmptyDan(const QString& table, const QString& markerColumn) {
    ::ClearEmptyDan(Db::main(), table, markerColumn, state_.CurrentUser);
}

// Runs FormShow on the first show that the program itself causes. Spontaneous events come from the
// window system, for example when a minimised window is restored.
void TForm1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Once per login: coming back from the tray or a hide is not a new login.
    if (e->spontaneous() || formShown_) return;
    // Set before the call because FormShow can open message boxes, whose event loop may deliver
    // another show event in the meantime.
    formShown_ = true;
    FormShow();
}

// Completes the login in a fixed order: database layout first, then the option flags and settings,
// then the pick lists, then the ini values, and the timers last. The login window stays up
// meanwhile and its caption serves as the progress display.
void TForm1::FormShow() {
    const Db& db = Db::main();
    MainState& s = state_;
    TLoginForm& login = LoginForm();
    Panel5->raise();
    if (s.OemWebAddress == QStringLiteral("about:bank")) N36->setVisible(false);
    bool brand = false;
    // Only first characters are compared, so a title 甲乙 matches an entry 甲丙. An empty title
    // matches nothing and the label stays hidden.
    for (const QString& t : DbIni::value(DbIni::kBrandTitles).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.LoginTitle.isEmpty() && s.LoginTitle.at(0) == t.trimmed().at(0)) brand = true;
    RzLabel53->setVisible(brand);
    // The layout has to be brought up to date before the loads below read the tables. If the
    // upgrade fails, N41Click reports it and the login still continues.
    if (!layoutCurrent(db)) N41Click();
    const struct {
        const QString& formula;
        const char* warning;
    } formulas[] = {
        {s.RetailPriceFormula, "注意：单价公式有问题，请进入基础设置修改，否则新建商品时会出错。"},
        {s.WholesalePriceFormula, "注意：批发价公式有问题，请进入基础设置修改，否则新建商品时会出错。"},
        {s.MemberPriceFormula, "注意：会员价公式有问题，请进入基础设置修改，否则新建商品时会出错。"},
    };
    // Only the second character counts: "a*2" brings the warning, "*1.2" does not. The size test
    // keeps at(1) inside the string.
    for (const auto& f : formulas)
        if (f.formula.size() >= 2 && f.formula.at(1) == QLatin1Char('*')) Msg::warn(QString::fromUtf8(f.warning));
    RzLabel1->setVisible(false);
    Panel3->setVisible(true);
    Image2->setVisible(true);
    // Replaces the interval set in the constructor and has to happen before startTimers().
    DogTimer->setInterval(s.DogTimerInterval);
    statusDate->setText(QStringLiteral("今天是：") + Clock::todayText() + QStringLiteral("  ") + GetWeek());
    if (!s.OemCompanyName.isEmpty()) {
        RzLabel1->setText(s.OemCompanyName);
        RzLabel1->setVisible(true);
    }
    RzStatusPane1->setText(QStringLiteral("农历") + LunarDateText(Clock::today()));
    statusWelcome->setText(QStringLiteral("欢迎 ") + s.UserDepartment + QLatin1Char(' ') + s.CurrentUser + QLatin1Char(' ') +
                           s.UserPosition + QStringLiteral(" 登陆本系统"));
    statusLastLogin->setText(QStringLiteral("您上次登陆时间是：") + s.LastOnlineTime);
    AddLog(QStringLiteral("登录系统"));
    // Called directly, without a click, to open the purchase area as the start page.
    FlatButton1Click();

    login.setWindowTitle(QStringLiteral("正在登录>>>"));
    // Unpacks the option string into s.opt, which the tray setting further down and the document
    // numbering depend on.
    Loadsysformset(s.OptionString, s.opt);
    loadMainSettings(db, s, [&login](const QString& c) { login.setWindowTitle(c); });
    // The title needs the company name, so it can only be put together after loadMainSettings.
    setWindowTitle(s.CompanyName + QStringLiteral(" - ") + baseTitle_ + QStringLiteral(" - ") + s.UserDepartment);
    // One try block covers all the lists: the first DbError skips the loads after it, and the
    // login goes on with whatever was loaded until then.
    try {
        LoadCategoryTree(db, s);
        LoadSalesmanCombo(db, s);
        LoadAccountCombo(db, s);
        login.setWindowTitle(QStringLiteral("正在登录>>>>>>>>>>>>>>"));
        LoadWarehouseCombo(db, s);
        LoadList_other(db, s);
        LoadList_pinpai(db, s);
        LoadList_danwei(db, s);
        LoadList_guige(db, s);
        FlatButton1->setChecked(true);
        LoadList_pinming(db, s);
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
    login.setWindowTitle(QStringLiteral("正在登录>>>>>>>>>>>>>>>"));
    // Without these values the program does not go on. The close is queued because this code still
    // runs inside the show event, and returning here leaves the timers unstarted.
    if (!LoadSysset_Ini(db, s)) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // A banner picture takes the place of the company name. It is scaled to 64 pixels to fit the
    // banner's fixed height of 70.
    if (QFileInfo::exists(appPath(QStringLiteral("data/main.jpg")))) {
        Image2->setPixmap(QPixmap(appPath(QStringLiteral("data/main.jpg"))).scaledToHeight(64));
        RzLabel1->setVisible(false);
    }
    if (s.SalesDocTemplate.trimmed().isEmpty())
        Msg::warn(QStringLiteral("注意：销售单的打印格式文件为空，请在[基础设置]->[单据设置]中指定一个文件。"));
    if (s.PosAccount.trimmed().isEmpty())
        Msg::warn(QStringLiteral("注意：收银台的资金帐号不能为空，请在[基础设置]->[其它设置]中给收银台选定一个资金帐号。"));
    // Until this line trayEnabled_ is false, so minimising during the login leaves the window in
    // the task bar.
    trayEnabled_ = s.opt.OptTrayIcon;
    startTimers();
}

// Handles two state changes: minimising to the tray and becoming the active window. Without an
// available system tray the window is not hidden, since no icon would be there to bring it back.
void TForm1::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // With the tray option a minimised window leaves the task bar for the tray icon.
    if (e->type() == QEvent::WindowStateChange && trayEnabled_ && isMinimized() &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        RzTrayIcon1->show();
        // Hiding is put off until the event loop runs again, so that the state change is finished
        // first.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// Runs each time the window becomes active. It puts the login window away and, once logged in,
// checks that the last stock-take time is readable, either as a full date and time or as a text
// that IsDateText accepts.
void TForm1::FormActivate() {
    TLoginForm& login = LoginForm();
    if (login.isVisible()) login.hide();
    if (!state_.LoggedIn) return;
    if (!QDateTime::fromString(state_.LastStockTakeTime.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() &&
        !IsDateText(state_.LastStockTakeTime)) {
        // The replacement is stored before the message because closing the message activates this
        // window again. The check then finds a valid time and the message does not repeat.
        state_.LastStockTakeTime = QStringLiteral("2001-01-01 00:00:01");
        Msg::info(QStringLiteral("盘点时间错误，点击确定跳过。"));
    }
}

// Watches the tool panels for resizes. The result comes from the base class, so the panel still
// gets its event.
bool TForm1::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        for (QPushButton* b : toolButtons)
            if (b->parent() == o) FormResize();
    }
    return QMainWindow::eventFilter(o, e);
}

// Moves the buttons in proportion to their panel while their size stays 96 by 72. On a panel of
// 1162 by 786, twice the design size, FlatButton18 goes from 72, 68 to 144, 136.
void TForm1::FormResize() {
    for (QPushButton* b : toolButtons) {
        auto* p = static_cast<QWidget*>(b->parent());
        const int x = int(double(p->width()) / kDesignWidth * b->property("designX").toInt());
        const int y = int(double(p->height()) / kDesignHeight * b->property("designY").toInt());
        b->move(x, y);
    }
}

// Refills the quick list for one area. The name must match a key of the map exactly; an unknown
// name leaves the list empty.
void TForm1::LoadListItem(const QString& area) {
    FormResize();
    ListView1->clear();
    // These texts are also what the user sees in the list, and the map is built once, on the first
    // call.
    static const QMap<QString, QStringList> entries = {
        {QStringLiteral("进货管理"), {"未清款进货单列表", "未清款进货单付款", "进货每月成本表", "商品进货汇总表", "商品进货排行榜", "供货单位汇总表"}},
        {QStringLiteral("销售管理"), {"未清款销售单列表", "未清款客户回款", "销售每日利润表", "销售每月利润表", "销售明细利润表", "销售单据利润表", "商品销售汇总表", "热销商品排行榜", "销售业绩排行榜"}},
        {QStringLiteral("库存管理"), {"盘点明细汇总表", "调拨明细汇总表", "拆装明细汇总表"}},
        {QStringLiteral("财务管理"), {"其他收支汇总表", "其他收支明细表"}},
        {QStringLiteral("系统设置"), {"员工管理", "在线帮助", "Renwold"}},
    };
    ListView1->addItems(entries.value(area));
}

// Shows the two panels of one area and hides the other eight. The four arguments must belong to
// the same area, because nothing here checks that they match.
void TForm1::showArea(QFrame* tools, QFrame* list, QListWidget* nav, QPushButton* button) {
    for (QFrame* p : {JinHuoPanel1, SalesPanel1, KucunPanel1, CaiwuPanel1, SysPanel1, JinHuoPanel2, SalesPanel2,
                      KucunPanel2, CaiwuPanel2, SysPanel2})
        p->setVisible(p == tools || p == list);
    // Button captions begin with a space that the map keys lack: " 进货管理" becomes "进货管理". A caption
    // without that space would lose its first character and find no entries.
    LoadListItem(button->text().mid(1));
    nav->update();
    RzPanel4->setText(button->text());
    // A click has already checked the button, but FormShow calls the handler directly and needs
    // this line.
    button->setChecked(true);
}

void TForm1::FlatButton1Click() { showArea(JinHuoPanel1, JinHuoPanel2, JinhuoList1, FlatButton1); }
void TForm1::FlatButton3Click() { showArea(SalesPanel1, SalesPanel2, SalesList1, FlatButton3); }
void TForm1::FlatButton2Click() { showArea(KucunPanel1, KucunPanel2, KucunList1, FlatButton2); }
void TForm1::FlatButton5Click() { showArea(CaiwuPanel1, CaiwuPanel2, CaiwuList1, FlatButton5); }
void TForm1::FlatButton4Click() { showArea(SysPanel1, SysPanel2, Qitalist1, FlatButton4); }

void TForm1::Qitalist1DblClick() {
    // currentItem() is null while no entry is selected; then nothing happens.
    if (QListWidgetItem* item = Qitalist1->currentItem()) Commands::runEntry(QStringLiteral("Qitalist1"), item->text());
}

// Brings the window back from the tray. The show event this causes does not repeat the login
// steps, because formShown_ is already set.
void TForm1::MenuItem3Click() {
    RzTrayIcon1->hide();
    showNormal();
    raise();
    activateWindow();
}

// With the tray option on, changeEvent picks up this minimising and hides the window as well.
void TForm1::N58Click() { showMinimized(); }

// Goes through closeEvent, so leaving from the tray does the same clean-up as closing the window.
void TForm1::MenuItem7Click() { close(); }

void TForm1::UpdateLabel() { Panel6->refresh(); }

void TForm1::RefreshSummary() { UpdateLabel(); }

void TForm1::RzPanel3Click() {
    RefreshSummary();
    Msg::info(QStringLiteral("已刷新销售信息数据。"));
}

// Runs the database upgrade, both from FormShow when the layout is outdated and as a handler of
// its own. Warnings are always shown after a successful run; N41Tag set to 1 suppresses only the
// completion question.
void TForm1::N41Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Leftovers of an update: the marker has done its work once the back office runs this.
    if (QFileInfo::exists(appPath(QStringLiteral("data/UpdateOK.ini"))) &&
        !QFileInfo::exists(appPath(QStringLiteral("data/Storvane"))))
        QFile::remove(appPath(QStringLiteral("data/UpdateOK.ini")));
    // A missing file is no problem: remove() just returns false.
    QFile::remove(appPath(QStringLiteral("update/update_list.txt")));
    Upgrade::Result r;
    try {
        r = Upgrade::run(Db::main(), Upgrade::OldLayoutContext{state_.UserDepartment});
    } catch (const DbError& e) {
        // Override cursors are stacked, so each way out has to take back the one set above, and
        // before the message so that the user does not answer it under a wait cursor.
        QApplication::restoreOverrideCursor();
        Msg::error(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    for (const QString& w : r.warnings) Msg::info(w);
    if (N41Tag == 1) return;
    const QString text = QStringLiteral("恭喜，更新调整完毕，累积更新如下：\n") + DbIni::value(DbIni::kReleaseNotes) +
                         QStringLiteral("\n访问官方网站了解更多？");
    if (Msg::ask(text, QStringLiteral("提示"), Msg::Buttons::OkCancel, Msg::Icon::Information) != Msg::Answer::Ok) return;
    const QString vendor = DbIni::value(DbIni::kVendorUrl);
    // With an OEM company name its own web address is used; otherwise the news page below the
    // vendor's address. If the chosen address is empty, nothing is opened.
    const QString url = state_.OemCompanyName.isEmpty()
                            ? (vendor.isEmpty() ? QString() : vendor + QStringLiteral("/news.asp"))
                            : state_.OemWebAddress;
    if (!url.isEmpty()) openUrlOrFolder(url);
}

// Closing this window ends the whole program, even with other windows open. quit is queued so that
// the close event is completed before the event loop stops.
void TForm1::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Releases the login and asks the companion programs to close. The closed_ flag makes a second
// close event harmless, so neither step is repeated.
void TForm1::FormClose() {
    if (closed_) return;
    closed_ = true;
    // A database error is swallowed here on purpose: a lost connection must not keep the window
    // from closing.
    try {
        // The heartbeat one day back frees the user for an immediate new login.
        if (state_.LoggedIn && Db::main().isOpen())
            releaseLogin(Db::main(), state_.CurrentUser);
    } catch (const DbError&) {
    }
    // Each of the two programs is asked only if it is running, and neither one's answer affects
    // the close.
    for (const QString& p : {QStringLiteral("Renwold"), QStringLiteral("Renwold2")})
        if (SingleInstance::isRunning(p)) SingleInstance::requestClose(p, 500);
}
