/*
 * Locks the checkout window by disabling its widgets, its shortcuts and the cart windows, and
 * enables them again once the typed password's MD5 matches the digest in the state.
 * installScreenLock has to run first: it creates the LockGuard that remembers what was turned off,
 * and without one N19Click does nothing. The Esc shortcut stays active during the lock and brings
 * up Tjiesuo, whose RzBitBtn2Click calls unlockScreen. ScreenLocked in the window's state is the
 * flag that these parts share.
 */
#include "cashdesk/jiesuo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "cashdesk/kehuadd.h"
#include "cashdesk/mainform.h"
#include "cashdesk/readguadan.h"
#include "cashdesk/selectkehu.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "common/md5.h"
#include "platform/msg.h"
#include "platform/ui/windowfit.h"
#include "platform/windowlife.h"

namespace Cash {
namespace {
// Keeps the shortcuts the lock turned off, and refuses to close the program while locked.
class LockGuard : public QObject {
public:
    explicit LockGuard(Tform1& main) : QObject(&main), main_(main) {
        // guardOf finds the guard by this name, because LockGuard has no Q_OBJECT and so no type
        // of its own for findChild.
        setObjectName(QStringLiteral("screenLock"));
        main.installEventFilter(this);
    }
    QList<QPointer<QShortcut>> keys;
    // QPointer turns null when a window is deleted during the lock, which is why unlockScreen
    // tests each entry.
    QList<QPointer<QWidget>> windows;

protected:
    // Returning true keeps the close event from reaching the window, so its own close handling
    // does not run while locked.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &main_ && e->type() == QEvent::Close && main_.state().ScreenLocked) {
            e->ignore();
            return true;
        }
        return false;
    }

private:
    Tform1& main_;
};

LockGuard* guardOf(Tform1& main) {
    return static_cast<LockGuard*>(main.findChild<QObject*>(QStringLiteral("screenLock"), Qt::FindDirectChildrenOnly));
}
}  // namespace

namespace {
QPointer<Tjiesuo> g_jiesuo;
}
Tjiesuo& JiesuoForm() {
    return onceWindow(g_jiesuo, [] { return new Tjiesuo(CheckoutForm()); });
}

Tjiesuo::Tjiesuo(Tform1& main) : QDialog(&main, Qt::Dialog | Qt::WindowStaysOnTopHint), main_(main) {
    setWindowTitle(QStringLiteral("请输入登录密码来解锁。"));
    WindowFit::keepInside(this);
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("请输入正确的登录密码来解锁。"));
    v->addWidget(Label1);
    auto* f = new QFormLayout;
    Edit2 = new QLineEdit;
    Edit2->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("登录密码："), Edit2);
    v->addLayout(f);
    RzBitBtn2 = new QPushButton(QStringLiteral("确  定  解  锁 (&O K)"));
    RzBitBtn2->setAutoDefault(false);
    v->addWidget(RzBitBtn2);
    connect(RzBitBtn2, &QPushButton::clicked, this, &Tjiesuo::RzBitBtn2Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tjiesuo::Edit2KeyPress);
}

void Tjiesuo::Edit2KeyPress() { RzBitBtn2Click(); }

void Tjiesuo::RzBitBtn2Click() {
    if (Md5Hex(Edit2->text()) != main_.state().PasswordDigest) {
        Tag = 0;
        main_.AddLog(QStringLiteral("收银台解锁，密码错误"));
        Msg::warn(QStringLiteral("密码错误，请重新输入。"));
        Edit2->setFocus();
        return;
    }
    unlockScreen(main_);
    Edit2->clear();
    // Must be set before close(), which runs closeEvent at once: with Tag at 0 that would warn and
    // keep the window open.
    Tag = 1;
    main_.AddLog(QStringLiteral("收银台解锁，密码正确"));
    close();
    main_.show();
    main_.activateWindow();
}

void Tjiesuo::closeEvent(QCloseEvent* e) {
    if (Tag == 0) {
        Msg::warn(QStringLiteral("请输入密码！"));
        e->ignore();
        return;
    }
    e->accept();
}

// Esc in a dialog closes it: the same rule as the close button.
void Tjiesuo::reject() { close(); }

// Qt's topLevelWidgets also lists hidden windows, so one that was built earlier and closed is
// covered too.
QList<QWidget*> cartWindows() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TSales_SelectPro*>(w) || qobject_cast<TShowPrice*>(w) || qobject_cast<TSelectKeHuForm*>(w) ||
            qobject_cast<TQRV_KehuADD*>(w) || qobject_cast<TReadGuaDan*>(w))
            out << w;
    return out;
}

void N19Click(Tform1& main) {
    LockGuard* g = guardOf(main);
    // A second lock must stop here: it would clear the lists, find everything already disabled and
    // record nothing, and unlocking would then leave the shortcuts and cart windows dead.
    if (!g || main.state().ScreenLocked) return;
    main.state().ScreenLocked = true;
    if (QWidget* c = main.centralWidget()) c->setEnabled(false);
    if (QWidget* m = main.menuWidget()) m->setEnabled(false);
    g->keys.clear();
    for (auto it = main.keyMap.cbegin(); it != main.keyMap.cend(); ++it) {
        // Esc must stay on to reach the unlock window. A shortcut that is already off is not
        // recorded, so unlocking does not turn it on.
        if (it.key() == QLatin1String("Esc") || !it.value()->isEnabled()) continue;
        it.value()->setEnabled(false);
        g->keys << it.value();
    }
    g->windows.clear();
    for (QWidget* w : cartWindows()) {
        if (!w->isEnabled()) continue;
        w->setEnabled(false);
        g->windows << w;
    }
    main.RzLabel5->setText(QStringLiteral("已锁(按ESC解锁)"));
    main.RzLabel5->setStyleSheet(QStringLiteral("color: red;"));
    main.RzLabel5->raise();
    main.RzEdit1->hide();
}

void unlockScreen(Tform1& main) {
    LockGuard* g = guardOf(main);
    main.RzLabel5->setText(QStringLiteral("单号："));
    main.RzLabel5->setStyleSheet(QStringLiteral("color: black;"));
    main.RzEdit1->show();
    if (QWidget* c = main.centralWidget()) c->setEnabled(true);
    if (QWidget* m = main.menuWidget()) m->setEnabled(true);
    if (g) {
        for (const auto& k : g->keys)
            if (k) k->setEnabled(true);
        for (const auto& w : g->windows)
            if (w) w->setEnabled(true);
        g->keys.clear();
        g->windows.clear();
    }
    main.state().ScreenLocked = false;
}

void installScreenLock(Tform1& main) {
    new LockGuard(main);
    main.lockScreen = [&main] { N19Click(main); };
    if (QShortcut* esc = main.keyMap.value(QStringLiteral("Esc"))) {
        // This handler is added to whatever else Esc is connected to, so it has to do nothing
        // while the window is not locked.
        QObject::connect(esc, &QShortcut::activated, &main, [&main] {
            if (!main.state().ScreenLocked) return;
            Tjiesuo& w = JiesuoForm();
            WindowFit::showRestored(&w);
            // Centres one window on the other: for a 1000 x 600 window at 0,0 and a 300 x 120
            // dialog, (499,299) less (149,59) gives (350,240).
            w.move(main.geometry().center() - w.rect().center());
            w.Edit2->setFocus();
        });
    }
}
}  // namespace Cash
