/*
 * Sends text messages to a list of mobiles through an HTTP gateway, and shows the account's
 * credit, replies and send records. A command checks its boxes and hands its fields to start,
 * which locks the window and posts them. The answer arrives in finished, which shows it, writes
 * the send log or the inbox, and starts ReleaseTimer, whose timeout unlocks the buttons. One
 * request at a time is under way, held in pending_. Showing the window loads account, mobiles and
 * text from the database; Save writes them back.
 */
#include "backoffice/partners/smsform.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/rights.h"
#include "backoffice/core/windows.h"
#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/partnerui.h"
#include "common/db.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/http.h"
#include "platform/launcher.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace {
// A QPointer turns null by itself when the form is deleted, so hasSMSForm stays right however the
// form goes away.
QPointer<TSMSForm> g_form;
// Empty means desktopViewer opens the files. It lives outside the form, so a viewer set once
// outlasts any single window.
TSMSForm::Viewer g_viewer;
// Read when a request starts, so a change does not affect one already under way.
int g_readTimeoutMs = 60000;

const QString kTitle = QStringLiteral("短信群发管理");
// Doubles as the lock flag: isLocked compares the window title with this text, so nothing else may
// set the title while the window waits.
const QString kWaitTitle = QStringLiteral("请稍后5秒钟...");
constexpr int kMaxContent = 999;

// False when xdg-open is not installed or cannot be started; openFile then tells staff which file
// could not be opened.
bool desktopViewer(const QString& file) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && startProgram(opener, {file});
}
}  // namespace

TSMSForm& SMSForm() { return onceWindow(g_form); }
bool hasSMSForm() { return !g_form.isNull(); }
void destroySMSForm() { delete g_form.data(); }

void TSMSForm::setViewer(Viewer viewer) { g_viewer = std::move(viewer); }
void TSMSForm::resetViewer() { g_viewer = nullptr; }
void TSMSForm::setReadTimeoutMs(int ms) { g_readTimeoutMs = ms; }

// Builds the boxes, the two hidden panels and the button rows, then connects them. The HTTP client
// is a child of the form and goes with it.
TSMSForm::TSMSForm() : client_(new Http::Client(this)) {
    setWindowTitle(kTitle);
    WindowFit::fit(this, 820, 600);

    Heading = new QLabel(QStringLiteral(" 短信群发管理"), this);
    QFont hf = Heading->font();
    hf.setPointSize(14);
    hf.setBold(true);
    Heading->setFont(hf);

    AccountEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    MobileMemo = new QPlainTextEdit(this);
    MobileMemo->setMaximumHeight(110);
    MobileCount = new QLabel(QStringLiteral("0"), this);
    MobileCount->setStyleSheet(QStringLiteral("color: red;"));
    FlatMemo1 = new QPlainTextEdit(this);
    ContentCount = new QLabel(QStringLiteral("0"), this);

    SaveButton = new QPushButton(QStringLiteral("保  存"), this);
    CreditButton = new QPushButton(QStringLiteral("查询余额"), this);
    PasswordButton = new QPushButton(QStringLiteral("修改密码"), this);
    RepliesButton = new QPushButton(QStringLiteral("查询回复"), this);
    LogButton = new QPushButton(QStringLiteral("发送记录"), this);
    SendButton = new QPushButton(QStringLiteral("开始发送"), this);
    ClearButton = new QPushButton(QStringLiteral("清空内容"), this);
    CleanButton = new QPushButton(QStringLiteral("群发手机号过滤和修正"), this);

    auto* account = new QHBoxLayout;
    account->addWidget(new QLabel(QStringLiteral("帐号："), this));
    account->addWidget(AccountEdit);
    account->addWidget(new QLabel(QStringLiteral("密码："), this));
    account->addWidget(PasswordEdit);
    account->addWidget(SaveButton);
    account->addStretch();

    auto* note = new QLabel(QStringLiteral("群发手机号之间需用逗号间隔，如：13800000000,13900000000,15800000000"), this);
    note->setStyleSheet(QStringLiteral("color: gray;"));
    auto* mobiles = new QGridLayout;
    mobiles->addWidget(note, 0, 1);
    mobiles->addWidget(new QLabel(QStringLiteral("手机号："), this), 1, 0, Qt::AlignTop);
    mobiles->addWidget(MobileMemo, 1, 1);
    mobiles->addWidget(MobileCount, 1, 2, Qt::AlignTop);
    mobiles->addWidget(new QLabel(QStringLiteral("内  容："), this), 2, 0, Qt::AlignTop);
    mobiles->addWidget(FlatMemo1, 2, 1);
    mobiles->addWidget(ContentCount, 2, 2, Qt::AlignTop);

    // The password panel and the log panel take the message box's place when shown.
    PasswordPanel = new QFrame(this);
    PasswordPanel->setFrameShape(QFrame::StyledPanel);
    OldPasswordEdit = new QLineEdit(PasswordPanel);
    NewPasswordEdit = new QLineEdit(PasswordPanel);
    OldPasswordEdit->setEchoMode(QLineEdit::Password);
    NewPasswordEdit->setEchoMode(QLineEdit::Password);
    PanelChangeButton = new QPushButton(QStringLiteral("修改密码"), PasswordPanel);
    PanelCancelButton = new QPushButton(QStringLiteral("取消"), PasswordPanel);
    auto* pp = new QGridLayout(PasswordPanel);
    pp->addWidget(new QLabel(QStringLiteral("老密码："), PasswordPanel), 0, 0);
    pp->addWidget(OldPasswordEdit, 0, 1);
    pp->addWidget(new QLabel(QStringLiteral("新密码："), PasswordPanel), 1, 0);
    pp->addWidget(NewPasswordEdit, 1, 1);
    auto* ppb = new QHBoxLayout;
    ppb->addWidget(PanelChangeButton);
    ppb->addWidget(PanelCancelButton);
    pp->addLayout(ppb, 2, 0, 1, 2);
    PasswordPanel->hide();

    LogPanel = new QFrame(this);
    LogPanel->setFrameShape(QFrame::StyledPanel);
    LogList = new QListWidget(LogPanel);
    ViewLogButton = new QPushButton(QStringLiteral("查看记录"), LogPanel);
    CancelLogButton = new QPushButton(QStringLiteral("取消查看"), LogPanel);
    auto* lp = new QVBoxLayout(LogPanel);
    lp->addWidget(new QLabel(QStringLiteral("文件名"), LogPanel));
    lp->addWidget(LogList);
    auto* lpb = new QHBoxLayout;
    lpb->addWidget(ViewLogButton);
    lpb->addWidget(CancelLogButton);
    lpb->addStretch();
    lp->addLayout(lpb);
    LogPanel->hide();
    // Both panels have grid rows of their own below the message box; hidden ones take no space
    // there.
    mobiles->addWidget(PasswordPanel, 3, 1);
    mobiles->addWidget(LogPanel, 4, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CreditButton, PasswordButton, RepliesButton, LogButton, SendButton, ClearButton, CleanButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* notice = new QVBoxLayout;
    notice->addWidget(new QLabel(QStringLiteral("注意："), this));
    for (const char* line : {"1.每条短信最多60字符,超出按多条计算费用，每次最多发送给500个手机号。",
                             "2.短信内容会因为敏感禁发词而被服务商屏蔽，请先测试发给自己收到再群发。",
                             "3.根据短信服务商的服务器繁忙不同，接收的短信有时会有延迟。"})
        notice->addWidget(new QLabel(QString::fromUtf8(line), this));

    auto* main = new QVBoxLayout(this);
    main->addWidget(Heading);
    main->addLayout(account);
    main->addLayout(mobiles, 1);
    main->addLayout(buttons);
    main->addLayout(notice);

    // Single shot, 5000 ms: the five seconds that the waiting title promises. It starts when an
    // answer has been handled, not when the request leaves.
    ReleaseTimer = new QTimer(this);
    ReleaseTimer->setSingleShot(true);
    ReleaseTimer->setInterval(5000);
    connect(ReleaseTimer, &QTimer::timeout, this, &TSMSForm::Release);

    connect(SaveButton, &QPushButton::clicked, this, &TSMSForm::Save);
    connect(CreditButton, &QPushButton::clicked, this, &TSMSForm::QueryCredit);
    connect(PasswordButton, &QPushButton::clicked, this, &TSMSForm::TogglePassword);
    connect(RepliesButton, &QPushButton::clicked, this, &TSMSForm::QueryReplies);
    connect(LogButton, &QPushButton::clicked, this, &TSMSForm::ToggleLogs);
    connect(SendButton, &QPushButton::clicked, this, &TSMSForm::Send);
    connect(ClearButton, &QPushButton::clicked, this, &TSMSForm::ClearContent);
    connect(CleanButton, &QPushButton::clicked, this, &TSMSForm::CleanRecipients);
    connect(PanelChangeButton, &QPushButton::clicked, this, &TSMSForm::ChangePassword);
    connect(PanelCancelButton, &QPushButton::clicked, this, &TSMSForm::CancelPassword);
    connect(ViewLogButton, &QPushButton::clicked, this, &TSMSForm::ViewLog);
    connect(CancelLogButton, &QPushButton::clicked, this, &TSMSForm::CancelLogs);
    // The clicked item is not passed on: ViewLog reads the list's current item, which a double
    // click has already set.
    connect(LogList, &QListWidget::itemDoubleClicked, this, [this] { ViewLog(); });
    connect(FlatMemo1, &QPlainTextEdit::textChanged, this, &TSMSForm::contentChanged);
    // No text has changed yet, so the first count and its colour are set by hand: 0 in blue.
    contentChanged();
}

TSMSForm::~TSMSForm() {
    // A request still on its way ends without an answer to show.
    if (pending_) {
        // Disconnecting comes first, so that a finished signal raised by the abort cannot run
        // finished on a form being destroyed.
        disconnect(pending_, nullptr, this, nullptr);
        pending_->abort();
    }
}

// 清空内容 and the number clean-up are left out because they touch only the boxes and stay usable
// while a request is under way.
QList<QPushButton*> TSMSForm::lockable() const {
    return {SaveButton, CreditButton, PasswordButton, RepliesButton, LogButton, SendButton};
}

bool TSMSForm::isLocked() const { return windowTitle() == kWaitTitle; }
bool TSMSForm::isBusy() const { return pending_ && !pending_->isFinished(); }

// Blocks until the transfer has ended; returns at once when none is under way.
void TSMSForm::waitForReply() {
    if (pending_ && !pending_->isFinished()) pending_->wait();
}

// The timer is stopped so that a release still due from the previous answer cannot unlock the
// window in the middle of this request.
void TSMSForm::lock() {
    ReleaseTimer->stop();
    setWindowTitle(kWaitTitle);
    for (QPushButton* b : lockable()) b->setEnabled(false);
}

// Runs from the timer, and directly after a failed request or on showing. It enables every
// lockable button, so a caller that wants the account commands off must disable them afterwards.
void TSMSForm::Release() {
    ReleaseTimer->stop();
    setWindowTitle(kTitle);
    for (QPushButton* b : lockable()) b->setEnabled(true);
}

void TSMSForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Reloading then would overwrite texts not yet saved.
    if (e->spontaneous()) return;
    // A request still on its way keeps the lock; its answer releases it.
    if (!isBusy()) Release();
    try {
        const Sms::Account a = Sms::load(Db::main());
        AccountEdit->setText(a.uid);
        PasswordEdit->setText(a.password);
        MobileMemo->setPlainText(a.mobiles);
        FlatMemo1->setPlainText(a.content);
    } catch (const DbError& err) {
        Msg::error(PartnerUi::dbErrorText(err));
    }
    // This must follow Release, which enables the buttons. After a failed load the test sees
    // whatever the account box already held.
    if (AccountEdit->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("您没有开通短信功能，请联系软件客服充值。"));
        enableAccountCommands(false);
    }
}

// Save is not in this list, so a user without an account can still type one in and store it.
void TSMSForm::enableAccountCommands(bool on) {
    for (QPushButton* b : {CreditButton, PasswordButton, RepliesButton, LogButton, SendButton}) b->setEnabled(on);
}

// Puts the message box back in place of the panels, so the next show does not open on an old log
// list.
void TSMSForm::closeEvent(QCloseEvent* e) {
    LogPanel->hide();
    PasswordPanel->hide();
    FlatMemo1->show();
    QWidget::closeEvent(e);
}

// Runs on each change of the message text: enforces the length limit, then updates the count and
// its colour.
void TSMSForm::contentChanged() {
    QString text = FlatMemo1->toPlainText();
    if (text.size() > kMaxContent) {
        // The box holds at most 999 characters: a longer paste is cut there.
        const QSignalBlocker block(FlatMemo1);
        text.truncate(kMaxContent);
        FlatMemo1->setPlainText(text);
        FlatMemo1->moveCursor(QTextCursor::End);
    }
    // The number counts characters while the colour depends on bytes: 30 Chinese characters take
    // two bytes each in GBK, so the label shows 30 and is already red.
    ContentCount->setText(QString::number(text.size()));
    // Red once the text fills a message: the gateway counts 60 bytes of the local code page.
    ContentCount->setStyleSheet(Gbk::byteLength(text) >= 60 ? QStringLiteral("color: red;")
                                                            : QStringLiteral("color: blue;"));
}

// Shared first step of the gateway commands. Blanks alone count as empty, but the texts are passed
// on untrimmed.
bool TSMSForm::checkAccount() {
    if (AccountEdit->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("帐号不能为空。"));
        return false;
    }
    if (PasswordEdit->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("密码不能为空。"));
        return false;
    }
    return true;
}

// True means the request is on its way and finished will follow; false means nothing was sent and
// the window is not locked by this call.
bool TSMSForm::start(Sms::Request kind, const Http::Fields& fields) {
    // The password panel's own button is not among the lockable ones, so a click can get here
    // while a request is still running.
    if (isBusy()) return false;
    const QUrl url = Sms::address(Sms::gatewayBase(), kind);
    if (!url.isValid()) {
        Msg::warn(QStringLiteral("短信平台的地址没有设置或不正确，请联系软件客服。"));
        return false;
    }
    lock();
    pending_ = client_->post(url, Sms::formBody(fields), Sms::kContentType, g_readTimeoutMs);
    // The transfer is captured because finished clears pending_. It is released with deleteLater,
    // since it is still emitting its signal at that point.
    Http::Transfer* t = pending_;
    connect(t, &Http::Transfer::finished, this, [this, kind, t] {
        finished(kind);
        t->deleteLater();
    });
    return true;
}

void TSMSForm::finished(Sms::Request kind) {
    const Http::Result r = pending_ ? pending_->result() : Http::Result{};
    // Cleared before any message appears, so isBusy is already false and the form no longer refers
    // to a transfer about to be deleted.
    pending_ = nullptr;
    if (!r.ok) {
        if (kind == Sms::Request::Credit) {
            Msg::warn(QStringLiteral("查询出错，请稍后再试。"));
            // A failed credit query keeps the buttons locked for the five seconds; the other kinds
            // unlock immediately.
            ReleaseTimer->start();
        } else {
            // Nothing was done: the window is usable again at once.
            Release();
            Msg::warn(QStringLiteral("连接短信平台失败：") + r.error + QStringLiteral("，请稍后再试。"));
        }
        return;
    }
    const QString reply = Sms::replyText(r.body);
    switch (kind) {
    case Sms::Request::Credit:
        if (auto m = Sms::creditMessage(reply)) Msg::info(*m);
        break;
    case Sms::Request::Send:
        if (auto m = Sms::sendMessage(reply)) Msg::info(*m);
        // The log is written only when the reply counts as a success. The && skips the append for
        // a refused send, so that case gives no log warning either.
        if (Sms::sendSucceeded(reply) && !Sms::appendSendLog(Clock::now(), sentMobiles_, sentContent_))
            Msg::warn(QStringLiteral("短信已发送，但发送记录无法写入：") + Sms::logFile(Clock::today()));
        break;
    case Sms::Request::Replies: {
        const Sms::RepliesAnswer a = Sms::readReplies(reply);
        if (!a.message.isEmpty()) Msg::info(a.message);
        bool written = true;
        // appendInbox stands left of && on purpose: the other way round, one failed write would
        // skip all records after it. One warning covers any number of failures.
        for (const Sms::ReplyRecord& rec : a.records) written = Sms::appendInbox(rec) && written;
        if (!written) Msg::warn(QStringLiteral("回复记录无法写入：") + Sms::inboxFile());
        // The inbox also opens when there is nothing new, so earlier replies can be read. Other
        // kinds of answer end with their message.
        if (a.kind == Sms::RepliesAnswer::Kind::NewReplies || a.kind == Sms::RepliesAnswer::Kind::NoReplies)
            openFile(Sms::inboxFile());
        break;
    }
    case Sms::Request::Password:
        if (auto m = Sms::passwordMessage(reply)) Msg::info(*m);
        break;
    }
    // Reached after any answer the gateway gave, refusals included; the buttons return five
    // seconds later.
    ReleaseTimer->start();
}

void TSMSForm::openFile(const QString& file) {
    const bool ok = g_viewer ? g_viewer(file) : desktopViewer(file);
    if (!ok) Msg::warn(QStringLiteral("无法打开文件：") + file);
}

void TSMSForm::Save() {
    if (!Sms::ensureFolder()) {
        Msg::warn(QStringLiteral("无法建立文件夹：") + Sms::folder());
        return;
    }
    QFile::remove(Sms::retiredSettingsFile());
    try {
        // An empty result means the settings were stored; otherwise the text says why not, and the
        // success message is skipped.
        const QString problem = Sms::save(
            Db::main(), {AccountEdit->text(), PasswordEdit->text(), MobileMemo->toPlainText(), FlatMemo1->toPlainText()});
        if (!problem.isEmpty()) {
            Msg::warn(problem);
            return;
        }
    } catch (const DbError& e) {
        Msg::error(PartnerUi::dbErrorText(e));
        return;
    }
    // The account's commands follow the saved account now, not at the next show.
    if (!isLocked()) enableAccountCommands(!AccountEdit->text().trimmed().isEmpty());
    Msg::info(QStringLiteral("保存成功！"));
}

void TSMSForm::QueryCredit() {
    if (!checkAccount()) return;
    start(Sms::Request::Credit, Sms::creditFields(AccountEdit->text(), PasswordEdit->text()));
}

void TSMSForm::Send() {
    if (!checkAccount()) return;
    if (MobileMemo->toPlainText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("手机号不能为空。"));
        return;
    }
    if (FlatMemo1->toPlainText().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("内容不能为空。"));
        return;
    }
    // The log records what was sent, even when the boxes change while the gateway answers.
    const QString mobiles = MobileMemo->toPlainText();
    const QString content = FlatMemo1->toPlainText();
    // The copies are stored only once start has accepted, so a refused start leaves those of the
    // earlier send untouched.
    if (!start(Sms::Request::Send, Sms::sendFields(AccountEdit->text(), PasswordEdit->text(), mobiles, content))) return;
    sentMobiles_ = mobiles;
    sentContent_ = content;
}

void TSMSForm::QueryReplies() {
    if (!checkAccount()) return;
    // Prepared before asking, because finished appends the fetched replies to this file.
    if (!Sms::ensureInbox()) {
        Msg::warn(QStringLiteral("回复记录无法写入：") + Sms::inboxFile());
        return;
    }
    start(Sms::Request::Replies, Sms::repliesFields(AccountEdit->text(), PasswordEdit->text()));
}

void TSMSForm::ChangePassword() {
    if (!checkAccount()) return;
    if (OldPasswordEdit->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("老密码不能为空。"));
        return;
    }
    if (NewPasswordEdit->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("新密码不能为空。"));
        return;
    }
    // Compared exactly, without trimming. The request then sends the password from the upper box,
    // which this test has shown to be the same text.
    if (OldPasswordEdit->text() != PasswordEdit->text()) {
        Msg::info(QStringLiteral("老密码和上面的密码不相同。"));
        return;
    }
    // The panel closes only when the request went out; after a refused start the typed passwords
    // stay for another try.
    if (start(Sms::Request::Password,
              Sms::passwordFields(AccountEdit->text(), PasswordEdit->text(), NewPasswordEdit->text())))
        PasswordPanel->hide();
}

void TSMSForm::TogglePassword() {
    if (PasswordPanel->isVisible()) {
        PasswordPanel->hide();
        return;
    }
    PasswordPanel->show();
    PasswordPanel->raise();
    OldPasswordEdit->setFocus();
}

void TSMSForm::CancelPassword() { PasswordPanel->hide(); }

// The file names are read again on every opening, so logs written since then appear. The first row
// is selected so that 查看记录 works at once.
void TSMSForm::ToggleLogs() {
    if (LogPanel->isVisible()) {
        CancelLogs();
        return;
    }
    FlatMemo1->hide();
    PasswordPanel->hide();
    LogList->clear();
    LogList->addItems(Sms::logFileNames());
    if (LogList->count() > 0) LogList->setCurrentRow(0);
    LogPanel->show();
    ViewLogButton->setFocus();
}

void TSMSForm::ViewLog() {
    QListWidgetItem* item = LogList->currentItem();
    if (!item) return;
    // The list holds bare file names, so the folder is put in front again here.
    openFile(Sms::folder() + QLatin1Char('/') + item->text());
}

void TSMSForm::CancelLogs() {
    LogPanel->hide();
    FlatMemo1->show();
}

void TSMSForm::ClearContent() {
    MobileMemo->clear();
    FlatMemo1->clear();
}

// Box and count are set from the same result, so the number matches the cleaned list.
void TSMSForm::CleanRecipients() {
    const Sms::Recipients r = Sms::cleanRecipients(MobileMemo->toPlainText());
    MobileMemo->setPlainText(r.text);
    MobileCount->setText(QString::number(r.count));
}

void registerSmsWindow() {
    WindowRegistry::add(QStringLiteral("TSMSForm"), [](const QVariantMap& args) {
        TSMSForm& w = SMSForm();
        // Shown first, because showEvent fills the boxes from the database and would overwrite the
        // values passed in. FlatMemo1 arrives as a list of lines: "a" and "b" become two lines of
        // text.
        WindowFit::showRestored(&w);
        if (args.contains(QStringLiteral("mobiles"))) {
            w.MobileMemo->setPlainText(args.value(QStringLiteral("mobiles")).toString());
            w.CleanRecipients();
        }
        if (args.contains(QStringLiteral("FlatMemo1")))
            w.FlatMemo1->setPlainText(args.value(QStringLiteral("FlatMemo1")).toStringList().join(QLatin1Char('\n')));
    });
}

void openSmsManager() {
    // The permission is tested here because the registered opener makes no check of its own.
    if (!checkRight(27, QStringLiteral("您没有权限!"))) return;
    WindowRegistry::open(QStringLiteral("TSMSForm"));
}

// Contacts are trimmed and blank ones dropped: " 111 ", "" and "222" give "111,222". The window's
// own clean-up then runs over the joined text.
void smsToListedPartners(const QStringList& contacts) {
    QStringList numbers;
    for (const QString& c : contacts)
        if (!c.trimmed().isEmpty()) numbers << c.trimmed();
    const QString joined = numbers.join(QLatin1Char(','));
    // The clipboard gets the numbers even without the permission.
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(joined);
    if (!checkRight(27, QStringLiteral("您没有权限!"))) return;
    WindowRegistry::open(QStringLiteral("TSMSForm"), {{QStringLiteral("mobiles"), joined}});
}
