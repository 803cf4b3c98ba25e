/*
 * Lets a user sign in to the back office and prepares the program around that. FormCreate settles
 * which database is in use, offers to convert an old file and sets the titles; FormShow fills the
 * boxes from that database and handles files waiting in the update folder. A login goes through
 * checkLogin, and success shows the main window and hides this one. Before that, another data file
 * can be chosen, behind a check of user, password and permission. These steps share the main
 * window's state object and the one main database.
 */
#include "backoffice/core/loginform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "backoffice/core/login.h"
#include "backoffice/core/mainform.h"
#include "backoffice/core/migration.h"
#include "backoffice/core/settingsload.h"
#include "backoffice/core/windows.h"
#include "common/datafile.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/oldlayout.h"
#include "common/schema.h"
#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"
#include "platform/ui/windowfit.h"

namespace {
// Kept relative: the box and DataFilePath take it in this form, while ConnString ends up with the
// absolute one.
const QString kDataFile = QStringLiteral("data/data.mdb");

// An absolute path comes back unchanged; a relative one such as data/data.mdb goes through
// appPath.
QString absoluteDataFile(const QString& text) {
    return QDir::isAbsolutePath(text) ? text : appPath(text);
}

// Step 8: a data file of the older generation. Yes converts it, with the progress in a status bar;
// false when the conversion is done and the program ends (the user starts it again).
bool offerConversion(const QString& file) {
    // Anything but Yes counts as a no and returns true: the program goes on, but without a usable
    // database.
    if (Msg::ask(Migration::loginQuestion(), QStringLiteral("提示"), Msg::Buttons::YesNo, Msg::Icon::Question) !=
        Msg::Answer::Yes)
        return true;
    QWidget window;
    window.setWindowTitle(QStringLiteral("转接数据"));
    auto* label = new QLabel(QStringLiteral("正在把数据转接到新的数据库，请不要有其他操作。"), &window);
    auto* bar = new QStatusBar(&window);
    auto* v = new QVBoxLayout(&window);
    v->addWidget(label);
    v->addWidget(bar);
    window.resize(460, 90);
    window.show();
    // Processes events by hand so that the new text is painted between the steps. User input is
    // left out, so a click cannot start something else midway; Qt holds it back until later.
    const auto progress = [bar](const QString& text) {
        bar->showMessage(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Only a finished conversion gives false; any other outcome is treated like a declined one.
    return Migration::run(file, progress) != Migration::Outcome::Done;
}
}  // namespace

namespace {
QPointer<TLoginForm> g_login;
}
TLoginForm& LoginForm() { return onceWindow(g_login, WindowLife::End::Last); }

TLoginForm::TLoginForm() {
    setWindowTitle(QStringLiteral("欢迎登陆>>"));
    RzLabel1 = new QLabel(this);
    RzLabel1->setAlignment(Qt::AlignCenter);
    QFont f = RzLabel1->font();
    f.setPointSize(16);
    f.setBold(true);
    RzLabel1->setFont(f);
    ComboBox1 = new QComboBox(this);
    // Editable, so a name missing from the list can be typed as well; checkLogin judges whatever
    // text stands here.
    ComboBox1->setEditable(true);
    Edit2 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    RzButtonEdit1 = new QLineEdit(this);
    // Another data file is taken only through the button, after the password and permission checks.
    RzButtonEdit1->setReadOnly(true);
    RzButtonEdit1Button = new QToolButton(this);
    RzButtonEdit1Button->setText(QStringLiteral("..."));
    RzCheckBox15 = new QCheckBox(QStringLiteral("记住密码"), this);
    FlatButton1 = new QPushButton(QStringLiteral("登录"), this);
    FlatButton1->setDefault(true);
    Label1 = new QLabel(this);
    Label2 = new QLabel(QStringLiteral("版本 1.0"), this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(RzButtonEdit1);
    fileRow->addWidget(RzButtonEdit1Button);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("姓 名："), ComboBox1);
    form->addRow(QStringLiteral("密 码："), Edit2);
    form->addRow(QStringLiteral("套 账："), fileRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzCheckBox15);
    buttons->addStretch();
    buttons->addWidget(FlatButton1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(Label1);
    foot->addStretch();
    foot->addWidget(Label2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzLabel1);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addLayout(foot);
    WindowFit::fit(this, 420, 260);

    connect(FlatButton1, &QPushButton::clicked, this, &TLoginForm::FlatButton1Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TLoginForm::FlatButton1Click);
    connect(RzButtonEdit1Button, &QToolButton::clicked, this, &TLoginForm::RzButtonEdit1ButtonClick);
}

// False comes back in three cases: the clock is wrong, a conversion has just finished, or no
// server is set and data/data.mdb is missing. A database that does not answer otherwise still
// gives true, and the window opens with a title that says so.
bool TLoginForm::FormCreate() {
    MainState& s = Form1().state();
    s.ConnString = kDataFile;
    RzButtonEdit1->setText(kDataFile);
    s.DataFilePath = kDataFile;
    s.ConnString = absoluteDataFile(kDataFile);
    // A shop on a server: the box names the server and its database, not a file.
    const bool server = DbIni::usesServer();
    if (server) {
        // On a server ConnString holds the text shown to the user, not a path; chooseDataFile has
        // to tell the two apart when it reopens the former database.
        s.ConnString = DbIni::server().shown();
        RzButtonEdit1->setText(s.ConnString);
    }

    if (!checkClock()) return false;
    const Db& db = Db::main();
    const QString file = appPath(QStringLiteral("data/data.mdb"));
    // An old file left in data/ is no concern of a shop on a server.
    if (!server && !db.isOpen() && OldLayout::detect(file) != OldLayout::Kind::None) {
        if (!offerConversion(file)) return false;
        // Not converted: this file cannot be used.
        RzLabel1->setText(QStringLiteral("加载中..."));
        setApplicationTitle(QStringLiteral("无法连接..."));
        return true;
    }
    // Asks for more than an open connection: the settings table must answer too, since the titles
    // below are read from it.
    if (!databaseAnswers(db)) {
        // The start has said why the server does not answer; data/data.mdb is not in use there.
        if (!server && !QFileInfo::exists(appPath(QStringLiteral("data/data.mdb")))) {
            Msg::info(QStringLiteral("DATA文件夹里面的data.mdb文件不存在，请尝试手动Rewinna库，或者使用[Rewinna]程序"));
            return false;
        }
        RzLabel1->setText(QStringLiteral("加载中..."));
        setApplicationTitle(QStringLiteral("无法连接..."));
        return true;
    }
    // One key from the settings file serves all four stored texts; getstr turns each back with it.
    const QString key = DbIni::value(DbIni::kBrandingKey);
    const auto oem = [&](const char* k) { return getstr(Settings::read(db, QString::fromUtf8(k)), key); };
    s.LoginTitle = oem("OEM软件名称");
    s.OemCompanyName = oem("OEM公司名称");
    s.OemWebAddress = oem("OEM公司网址");
    s.OemContact = oem("OEM联系方式");
    Label1->setText(s.OemCompanyName);
    // Without a company name the title just read from the database is dropped for the default one
    // of the settings file, so this has to follow the reads above.
    if (s.OemCompanyName.isEmpty()) s.LoginTitle = DbIni::value(DbIni::kDefaultTitle);
    RzLabel1->setText(s.LoginTitle);
    setApplicationTitle(s.LoginTitle);
    return true;
}

// Also runs after a switch of data file, hence the clearing first. When the read fails, the
// message shows and the list stays empty.
void TLoginForm::fillUsers() {
    ComboBox1->clear();
    try {
        ComboBox1->addItems(loginUsers(Db::main()));
    } catch (const DbError& e) {
        Msg::error(e.message());
    }
    // loginUsers sorts by 上线时间, latest first, so entry 0 is the user with the newest stamp.
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
}

void TLoginForm::FormShow() {
    const Db& db = Db::main();
    // Without an open database, as after a declined conversion, the boxes stay empty and the
    // update files are left alone.
    if (!db.isOpen()) return;
    MainState& s = Form1().state();
    fillUsers();
    const QString remembered = rememberedPassword(db, &offeredClear_);
    Edit2->setText(remembered);
    // Ticked only when a password came back. The tick matters at the next login: checkLogin stores
    // the password again when it is set and writes 否 when it is not.
    RzCheckBox15->setChecked(!remembered.isEmpty());
    loadLoginSettings(db, s);
    // Has to follow loadLoginSettings, as the option is read from the same state. Qt keeps the
    // state of a hidden window until it is shown, here in FlatButton1Click.
    Form1().setWindowState(s.opt.OptStartMaximised ? Qt::WindowMaximized : Qt::WindowNoState);
    // The test keeps a repeated show from adding the prefix twice: 版本 1.0 becomes 单机版本 1.0 and
    // then stays so.
    if (!Label2->text().startsWith(QStringLiteral("单机"))) Label2->setText(QStringLiteral("单机") + Label2->text());
    // Goes before replaceUpdater: it takes the new Renwold out of the update folder itself, and
    // replaceUpdater then finds nothing to do.
    if (QFileInfo::exists(appPath(QStringLiteral("data/UpdateOK.ini")))) updateMarker();
    QDir().mkpath(appPath(QStringLiteral("update")));
    if (!replaceUpdater()) return;  // cancelled: the rest of the show is skipped
    const QString voucher = appPath(QStringLiteral("update/会员充值凭证.fr3"));
    // Copied only where data/ has no such file yet, so a copy already in use there is kept.
    if (QFileInfo::exists(voucher) && !QFileInfo::exists(appPath(QStringLiteral("data/会员充值凭证.fr3"))))
        QFile::copy(voucher, appPath(QStringLiteral("data/会员充值凭证.fr3")));
}

void TLoginForm::updateMarker() {
    MainState& s = Form1().state();
    s.DogTimerInterval = 5000;
    // The marker is removed before the other steps, so this work is not repeated at the next show.
    QFile::remove(appPath(QStringLiteral("data/UpdateOK.ini")));
    QFile::remove(appPath(QStringLiteral("update/update_list.txt")));
    const QString fresh = appPath(QStringLiteral("update/Renwold")), current = appPath(QStringLiteral("Renwold"));
    if (QFileInfo::exists(fresh)) {
        // QFile::copy does not overwrite, so the old file has to go first.
        QFile::remove(current);
        QFile::copy(fresh, current);
        QFile::remove(fresh);
    }
    Form1().N41Click();
    const QString other = appPath(QStringLiteral("data/otherset.ini"));
    const QString today = Clock::todayText();
    QStringList lines;
    if (QFileInfo::exists(other)) {
        lines = Gbk::readLines(other);
        while (lines.size() < 2) lines << QString();
        // Only the second line changes; the first and any after the second are kept. A shorter
        // file was padded to two lines above, so index 1 exists.
        lines[1] = today;
    } else {
        // A new file gets the day before yesterday and today: on 20 May, 18 May and 20 May.
        lines = {Clock::dateText(Clock::today().addDays(-2)), today};
    }
    Gbk::writeLines(other, lines);
}

bool TLoginForm::replaceUpdater() {
    const QString fresh = appPath(QStringLiteral("update/Renwold")), current = appPath(QStringLiteral("Renwold"));
    const QFileInfo fi(fresh);
    if (!fi.exists()) return true;
    // No file has size -1, so a missing current file counts as different.
    const qint64 currentSize = QFileInfo::exists(current) ? QFileInfo(current).size() : -1;
    // Sizes alone decide, not contents. With 800000 bytes waiting, a current file of 800000 is
    // kept and one of 790000 is replaced; a waiting file of 700000 bytes or less is ignored.
    if (fi.size() <= 700000 || fi.size() == currentSize) return true;
    const auto closeUpdater = [] {
        if (SingleInstance::isRunning(QStringLiteral("Renwold"))) SingleInstance::requestClose(QStringLiteral("Renwold"));
    };
    closeUpdater();
    QFile::remove(current);
    QThread::msleep(50);
    // The copy is tried again at the head of each round. It fails while the target exists, so
    // every round asks the running program to close, removes the old file and waits before the
    // user is asked. Any answer but Retry leaves the new file in the update folder, where the next
    // show finds it again.
    while (!QFile::copy(fresh, current)) {
        closeUpdater();
        QFile::remove(current);
        QThread::msleep(100);
        if (Msg::ask(QStringLiteral("更新替换旧的[ Renwold ]文件失败，请检查是否退出了软件，再重试"),
                     QStringLiteral("提示：文件可能在使用中"), Msg::Buttons::RetryCancel,
                     Msg::Icon::Warning) != Msg::Answer::Retry)
            return false;
    }
    // Reached only after a successful copy.
    QFile::remove(fresh);
    return true;
}

void TLoginForm::FlatButton1Click() {
    setWindowTitle(QStringLiteral("验证中,请稍候"));
    const Db& db = Db::main();
    MainState& s = Form1().state();
    LoginResult r;
    try {
        // The caption tells what the box says while it is open.
        r = checkLogin(db, s, ComboBox1->currentText(), Edit2->text(), RzCheckBox15->isChecked(), [this](LoginResult lr) {
            if (lr == LoginResult::WrongPassword) setWindowTitle(QStringLiteral("密码错误！"));
        });
    } catch (const DbError& e) {
        Msg::error(e.message());
        return;
    }
    // checkLogin has already shown the reason for a refusal.
    if (r != LoginResult::Ok) return;
    // A successful login has overwritten the stored clear value, with the protected form or with
    // 否.
    offeredClear_ = false;
    // A second click would meet the 上线时间 stamp just written and be refused as already logged in.
    FlatButton1->setEnabled(false);
    setWindowTitle(QStringLiteral("验证通过，请稍候"));
    writeDataPathIni(RzButtonEdit1->text(), Db::main().isServer());
    // For a file the title takes the name alone, data.mdb for data/data.mdb; for a server it takes
    // the whole text of the box.
    Form1().setBaseTitle(Db::main().isServer() ? RzButtonEdit1->text() : QFileInfo(RzButtonEdit1->text()).fileName());
    // Shown before this window goes, so one of them is on screen throughout. Hiding, unlike
    // closing, does not run closeEvent.
    Form1().show();
    hide();
}

void TLoginForm::RzButtonEdit1ButtonClick() {
    try {
        chooseDataFile();
    } catch (const DbError& e) {
        // No usable database to check the user against: nothing is switched.
        Msg::error(QStringLiteral("数据库无法连接，不能更改套帐。\n") + e.message());
    }
}

// The current database stays open through all the checks and questions, so each early return
// leaves the program as it was; only then is it closed and the chosen file opened.
void TLoginForm::chooseDataFile() {
    const Db& db = Db::main();
    const QString name = ComboBox1->currentText();
    const QList<Row> rows = fileSwitchUser(db, name);
    if (rows.isEmpty()) {
        Msg::info(QStringLiteral("该用户不存在或者没有在人员管理里面选中[可登录]的选项。"));
        return;
    }
    const Row& row = rows.first();
    // The lookup ignores the case of Latin letters, so the exact name is compared here: abc typed
    // for ABC finds the row but gets the same answer as a wrong password.
    if (row.value(QStringLiteral("姓名")).toString() != name ||
        Md5Hex(Edit2->text()) != row.value(QStringLiteral("密码")).toString()) {
        Msg::info(QStringLiteral("密码错误！请输入正确密码再点击按钮更改套帐。"));
        return;
    }
    const QString rights = row.value(QStringLiteral("权限")).toString();
    // One character stands for each permission, counted from 1 for the user and from 0 in the
    // string: number 91 is at index 90. The size test keeps the index in range.
    if (rights.size() >= 91 && rights.at(90) == QLatin1Char('0')) {
        Msg::info(QStringLiteral("您没有91号权限!"));
        return;
    }
    // A shop on a server is shared by every computer: a file instead is this computer's alone, and
    // only for this run (data/db.ini still names the server). Said, and asked, before the chooser.
    const bool server = Db::main().isServer();
    if (server && Msg::ask(switchFromServerQuestion(Db::main().shownName()), QStringLiteral("提示"), Msg::Buttons::YesNo,
                           Msg::Icon::Warning) != Msg::Answer::Yes)
        return;
    const QString file = Msg::openFile(QStringLiteral("打开"), appPath(QStringLiteral("data/")), QStringLiteral("*.mdb (*.mdb)"));
    if (file.isEmpty()) return;
    // A file of the older generation is converted only in place of data/data.mdb, at the start:
    // opened as it is, the upgrade would drop its old tables before their data was carried over.
    if (OldLayout::detect(file) != OldLayout::Kind::None) {
        Msg::error(QStringLiteral("数据文件 %1 是旧版本的数据库，不能直接使用。请把它改名为data.mdb放到DATA文件夹里面，"
                                  "重新打开软件时会提示把数据转接到新的数据库。")
                       .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Another program's database or a damaged file is refused before anything is opened on it.
    QString error;
    const DataFile::Problem problem = DataFile::inspect(file, &error);
    if (problem != DataFile::Problem::None) {
        const bool folder = problem == DataFile::Problem::ReadOnlyFolder;
        // For a read-only folder the message names the folder, D:/shop for D:/shop/a.mdb; for
        // other problems it names the file.
        Msg::error(DataFile::message(problem, folder ? QFileInfo(file).absolutePath() : file));
        return;
    }
    // Db::main() is one shared object, so the database in use must be closed before the same
    // object opens the file.
    Db::main().close();
    // The chosen file itself, also where data/db.ini names a server.
    if (!Db::main().openFile(file, &error)) {
        Msg::error(DataFile::message(DataFile::Problem::CannotOpen, file) + QLatin1Char('\n') + DbError::technicalLabel() +
                   error);
        // ConnString changes only after a successful open, so for a data file it still holds the
        // former path. On a server it is display text and cannot serve as a path.
        if (server) Db::main().open(QString());
        else Db::main().open(Form1().state().ConnString);
        return;
    }
    RzButtonEdit1->setText(file);
    Form1().state().ConnString = file;
    // The names now come from the new file, whose staff table the next login is checked against.
    fillUsers();
}

// The quit is queued, so this event finishes before the program's event loop ends. Once LoggedIn
// is set, closing this window leaves the program running.
void TLoginForm::closeEvent(QCloseEvent* e) {
    e->accept();
    // Closing the login window before a login ends the program.
    if (!Form1().state().LoggedIn) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
