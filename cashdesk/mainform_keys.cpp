// The checkout window's key map.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>

#include "cashdesk/cart.h"
#include "cashdesk/mainform.h"
#include "cashdesk/checkout.h"
#include "cashdesk/kehuadd.h"
#include "cashdesk/receipts.h"
#include "cashdesk/selectpro.h"
#include "cashdesk/showprice.h"
#include "common/db.h"
#include "common/documents/sales.h"
#include "common/utils.h"
#include "platform/msg.h"
#include "platform/ui/grid.h"

namespace Cash {

namespace {
// Keys that act whatever modifier is held with them: Delete and the keys acted on at key up.
bool actsWithAnyModifier(int key) {
    switch (key) {
    case Qt::Key_Delete: case Qt::Key_End: case Qt::Key_Escape: case Qt::Key_Insert: case Qt::Key_PageDown:
    case Qt::Key_Home: case Qt::Key_Pause:
        return true;
    default:
        // Qt numbers F1 to F12 consecutively, so a range test is enough. Keys accepted here
        // without a binding, such as Insert or F7, are let through later by the keyMap test.
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Sees every key of the application before the focused box takes it (Shift+Delete would cut the
// barcode box's text): with a modifier held, such a key runs its action of the window's key map.
// Without one the key map's own shortcut takes it.
class AnyModifierKeys : public QObject {
public:
    // The window is also the parent, so the filter is deleted with it and window_ cannot dangle.
    // Qt drops a deleted filter from the application by itself.
    explicit AnyModifierKeys(Tform1* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Qt hands a key to the native window object before the widget. That object is no QWidget,
        // so the cast gives null and the action runs once, not twice.
        auto* w = qobject_cast<QWidget*>(o);
        // Ctrl+Pause reaches us as Break: X11's keysym Break, Cancel where the system names it so.
        constexpr quint32 kX11Break = 0xff6b;
        const int key = k->key() == Qt::Key_Cancel || k->nativeVirtualKey() == kX11Break ? int(Qt::Key_Pause) : k->key();
        // Keys going to another top-level window, such as the payment dialog, are left alone, and
        // so are those of a disabled window.
        if (k->modifiers() == Qt::NoModifier || !actsWithAnyModifier(key) || !w || w->window() != window_ ||
            !window_->isEnabled())
            return false;
        // Gives Qt's portable spelling, for example Del for Qt::Key_Delete. The names registered
        // in setUpKeys() must be spelled the same way; an entry called Delete would never be found
        // here.
        const QString name = QKeySequence(key).toString();
        if (!window_->keyMap.contains(name)) return false;
        window_->runKey(name);
        // Swallows the key, so Shift+Delete removes the cart line and leaves the text in the
        // barcode box uncut.
        return true;
    }

private:
    Tform1* window_;
};
}  // namespace

// Handles keys and focus changes of the single boxes and the grid. Returning true keeps the event
// from the widget; the focus-out branches fall through, because the widget must still process its
// own loss of focus.
bool Tform1::eventFilter(QObject* o, QEvent* e) {
    if (o == RzButtonEdit2 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && k->modifiers() == Qt::ControlModifier) {
            SpeedButton1Click();
            return true;
        }
        if (enter) {
            // Enter on an empty box goes on to payment; with text in it, the text is entered as a
            // product or quantity.
            if (RzButtonEdit2->text().trimmed().isEmpty()) SpeedButton1Click();
            else SpeedButton2Click();
            return true;
        }
        // Down leaves the box for the grid; Up on the grid's first row, handled below, comes back.
        if (k->key() == Qt::Key_Down) {
            DBGridEh1->view()->setFocus();
            return true;
        }
    }
    // The window sees every key first, edit boxes included: Delete and End act on the sale even
    // while the cashier types in the barcode box.
    if (o == RzButtonEdit2 && e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_End) {
            // A line edit would accept this event and so claim the key for editing. Left ignored
            // and kept from the box, it lets Qt fire the window's shortcut instead.
            e->ignore();
            return true;
        }
    }
    // Leaving the box ends the wait for a quantity: the next entry is a product again, not a
    // number for the last line.
    if (o == RzButtonEdit2 && e->type() == QEvent::FocusOut) BarcodeTag = 0;
    if (o == FlatComboBox2 && e->type() == QEvent::FocusOut) FlatComboBox2Exit();
    // Enter or Esc in the payment account box, Esc in the template box close their panels.
    if ((o == edit1 || o == FlatComboBox3) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_Escape || (o == edit1 && enter)) {
            QFrame* panel = o == edit1 ? Panel5 : Panel8;
            panel->lower();
            panel->hide();
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    if (o == RzEdit2 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter applies the discount and leaves the panel open; Esc closes it without applying
            // what was typed.
            CHangeAllZhekou();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Panel3->hide();
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    if (o == DBGridEh1->view() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Compares the typed text, not the key code, so the plus of the main keyboard and that of
        // the keypad both work.
        if (k->text() == QLatin1String("+")) {
            N2Click();
            return true;
        }
        // Also covers a grid without a current row, where the index is below 0.
        if (k->key() == Qt::Key_Up && DBGridEh1->currentRow() <= 0) {
            RzButtonEdit2->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// Call it once, after the widgets exist. A second call would register each shortcut twice, and Qt
// does not fire activated for an ambiguous key.
void Tform1::setUpKeys() {
    RzButtonEdit2->installEventFilter(this);
    FlatComboBox2->installEventFilter(this);
    edit1->installEventFilter(this);
    FlatComboBox3->installEventFilter(this);
    RzEdit2->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &Tform1::SpeedButton1Click);
    // A price or quantity typed into the grid is a post too: the totals follow.
    connect(MemTableEh1, &QAbstractItemModel::dataChanged, this, [this] { cartChanged(); });
    // Installed on the application, so it runs before filters set on single widgets, including the
    // ones above.
    qApp->installEventFilter(new AnyModifierKeys(this));
    connect(RadioButton1, &QRadioButton::clicked, this, &Tform1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tform1::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &Tform1::RadioButton3Click);
    // Registers a shortcut and stores it under the very text given, which AnyModifierKeys looks
    // up. The window context keeps the keys from acting while another window is active.
    const auto key = [this](const char* seq, std::function<void()> f) {
        auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(seq)), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, std::move(f));
        keyMap.insert(QString::fromLatin1(seq), sc);
    };
    // The lambdas below hold copies of this helper, since they run long after setUpKeys() has
    // returned.
    const auto toggle = [this](QFrame* panel, QWidget* focus) {
        if (panel->isVisible()) {
            panel->hide();
            RzButtonEdit2->setFocus();
        } else {
            panel->show();
            panel->raise();
            // A disabled box cannot take the focus, so it then stays where it was.
            if (focus->isEnabled()) focus->setFocus();
        }
    };
    key("F1", [this] { RzButtonEdit2AltBtnClick(); });
    key("F2", [this, toggle] { toggle(KehuPanel, FlatEdit1); });
    key("F3", [this] { FlatEdit3->setFocus(); });
    key("F4", [this, toggle] { toggle(Panel3, RzEdit2); });
    key("F5", [this] { editLastQuantity(); });
    key("F6", [this, toggle] { toggle(Panel5, edit1); });
    key("F9", [this] { N3Click(); });
    key("F11", [this] {
        // Asks no confirmation, unlike End. A false answer may also mean that the pending sale was
        // saved, in which case finishSale() has already emptied the cart.
        if (mayLeaveCart()) FlatButton1Click();
    });
    key("F12", [this] { SpeedButton1Click(); });
    key("End", [this] {
        // The question comes first, so Cancel neither contacts the server nor touches a pending
        // commit.
        if (Msg::okCancel(QStringLiteral("确认清空此单吗?")) && mayLeaveCart()) FlatButton1Click();
    });
    key("Esc", [this] { RzButtonEdit2->setFocus(); });
    key("Del", [this] { N011Click(); });
    key("Alt+C", [this, toggle] { toggle(Panel7, FlatComboBox2); });
    key("Alt+A", [this] { toggleProductPage(); });
    // Alt+1 to Alt+3 switch the price type of the cart, while Alt+Q, Alt+W and Alt+E change only
    // the entry mode: Q is wholesale, W retail, E member.
    key("Alt+1", [this] { N8Click(); });
    key("Alt+2", [this] { N9Click(); });
    key("Alt+3", [this] { N10Click(); });
    key("Alt+Q", [this] { RadioButton2Click(); });
    key("Alt+W", [this] { RadioButton1Click(); });
    key("Alt+E", [this] { RadioButton3Click(); });
    key("Alt+P", [this] { N17Click(*this); });
    key("Alt+B", [] {
        TQRV_KehuADD& add = KehuAddForm();
        add.show();
        add.raise();
    });
    // Return is the main Enter key and Enter the keypad's; Qt treats them as different keys, so
    // both are bound.
    key("Ctrl+Return", [this] { N4Click(*this); });
    key("Ctrl+Enter", [this] { N4Click(*this); });
    key("F10", [this] { RzBitBtn13Click(*this); });
    key("Home", [this] { N5Click(*this); });
    key("Pause", [this] { RzBitBtn12Click(*this); });
}

}  // namespace Cash
