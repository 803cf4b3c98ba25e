/*
 * Shows the login window and hands control to the checkout window once a user is accepted.
 * FormShow() fills the user list and loads the first settings into the shared CashState; the
 * button, the Enter key and doit() all end in FlatButton1Click(), which runs the check. Success
 * hides this window and starts the checkout, while closing it before a login closes the checkout
 * window too, and with it the program.
 */
#include "cashdesk/loginform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cashdesk/cashstate.h"
#include "cashdesk/connection.h"
#include "cashdesk/login.h"
#include "cashdesk/mainform.h"
#include "common/db.h"
#include "common/dbini.h"
#include "common/scramble.h"
#include "common/settings.h"
#include "platform/appdir.h"
#include "platform/msg.h"
#include "platform/secret.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {

namespace {
// A QPointer turns null when the window is deleted, so it never dangles.
QPointer<TLoginForm> g_login;
}
TLoginForm& LoginForm() { return onceWindow(g_login, WindowLife::End::Last); }

TLoginForm::TLoginForm() {
    setWindowTitle(QStringLiteral("欢迎登陆>>"));
    WindowFit::keepInside(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* g = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("现金销售收银台"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    g->addWidget(title, 0, 0, 1, 2);
    ComboBox1 = new QComboBox;
    ComboBox1->setEditable(true);
    Edit2 = new QLineEdit;
    Edit2->setEchoMode(QLineEdit::Password);
    // Key presses in the password box pass through eventFilter() first, which lets Enter log in.
    Edit2->installEventFilter(this);
    RzButtonEdit1 = new QLineEdit;
    RzButtonEdit1->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("姓 名：")), 1, 0);
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("密 码：")), 2, 0);
    g->addWidget(Edit2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("套 账：")), 3, 0);
    g->addWidget(RzButtonEdit1, 3, 1);
    FlatButton1 = new QPushButton(QStringLiteral("登录"));
    g->addWidget(FlatButton1, 4, 1);
    Label1 = new QLabel;
    g->addWidget(Label1, 5, 0, 1, 2);
    connect(FlatButton1, &QPushButton::clicked, this, &TLoginForm::FlatButton1Click);
}

bool TLoginForm::FormShow() {
    Tform1& main = CheckoutForm();
    CashState& s = main.state();
    const Db& db = Db::main();
    RzButtonEdit1->setText(CashConnection::shownDatabase(db));
    ComboBox1->clear();
    try {
        ComboBox1->addItems(CashLogin::users(db));
    } catch (const DbError&) {
        setWindowTitle(QStringLiteral("连接数据库出错"));
        Msg::error(QStringLiteral("连接数据库失败。"));
        main.close();
        return false;
    }
    // The first user is preselected; with an empty list the box stays blank and a name can still
    // be typed.
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    // The back office keeps a remembered password only in protected form; only that is offered.
    const QString remembered = Settings::read(db, QStringLiteral("记住密码"));
    Edit2->clear();
    // 否 and unprotected text leave the box empty, and so does a value that cannot be unprotected.
    if (!remembered.isEmpty() && remembered != QStringLiteral("否") && Secret::isProtected(remembered))
        Edit2->setText(Secret::unprotect(remembered).value_or(QString()));
    s.MinDiscount = Settings::read(db, QStringLiteral("最低打折")).trimmed();
    s.OptionString = Settings::read(db, QStringLiteral("系统设置"));
    // Takes no argument, so OptionString has to be set first.
    s.unpackOptions();
    // The company name is stored enciphered, as the back office writes it.
    const QString stored = Settings::read(db, QStringLiteral("OEM公司名称")).trimmed();
    const QString oem = stored.isEmpty() ? QString() : getstr(stored, DbIni::value(DbIni::kBrandingKey)).trimmed();
    Label1->setText(oem);
    // The name shows only when one is stored and the named program file is not in the application
    // folder.
    Label1->setVisible(!oem.isEmpty() && !QFileInfo::exists(appPath(QStringLiteral("Kestrum进销存系统.exe"))));
    return true;
}

void TLoginForm::FlatButton1Click() {
    Tform1& main = CheckoutForm();
    setWindowTitle(QStringLiteral("验证中,请稍候"));
    // Starts as Refused, so no path can count as a login without an answer from check().
    CashLogin::Result r = CashLogin::Result::Refused;
    try {
        r = CashLogin::check(Db::main(), main.state(), ComboBox1->currentText(), Edit2->text());
    } catch (const DbError&) {
        setWindowTitle(QStringLiteral("连接数据库出错"));
        Msg::error(QStringLiteral("连接数据库失败。"));
        return;
    }
    switch (r) {
    case CashLogin::Result::AlreadyOnline:
        Msg::info(QStringLiteral("该用户已登录，不能重复登录，如是意外关闭，请等待3分钟再登录。"));
        setWindowTitle(QStringLiteral("欢迎登陆>>"));
        return;
    case CashLogin::Result::Refused:
        setWindowTitle(QStringLiteral("姓名或密码错误！"));
        Msg::info(QStringLiteral("密码或用户名错误！"));
        return;
    case CashLogin::Result::Ok: break;
    }
    // Stops a second click from running the check again, which would now meet the fresh stamp and
    // report the user as already online.
    FlatButton1->setEnabled(false);
    setWindowTitle(QStringLiteral("验证通过，请稍候"));
    // While this is set, closeEvent() accepts a close without ending the program.
    closingForLogin_ = true;
    hide();
    closingForLogin_ = false;
    // The checkout window is shown before its FormShow() runs, because that start-up may show
    // messages or close the window again.
    if (main.state().OptMaximised) main.showMaximized();
    else main.show();
    main.FormShow();
}

// Fills the boxes and takes the same path as a click, so a direct login passes the same guard and
// password check.
void TLoginForm::doit(const QString& name, const QString& password) {
    ComboBox1->setEditText(name);
    Edit2->setText(password);
    FlatButton1Click();
}

bool TLoginForm::eventFilter(QObject* o, QEvent* e) {
    if (o == Edit2 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FlatButton1Click();
            // The key is used up here and does not reach the edit box.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TLoginForm::closeEvent(QCloseEvent* e) {
    e->accept();
    if (closingForLogin_) return;
    // Closing the login ends the program without a question.
    Tform1& main = CheckoutForm();
    if (!main.state().LoggedIn) {
        // A Tag other than 0 makes the checkout window's closeEvent() skip its question. Since
        // LoggedIn is still false, it also skips the release of a stamp and of a number.
        main.state().Tag = 1;
        main.close();
    }
}

}  // namespace Cash
