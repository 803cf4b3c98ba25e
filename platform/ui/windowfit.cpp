#include "platform/ui/windowfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowFit {
namespace {
// The screen's area for windows. Where the system tells of no task bar (the whole screen is
// available), one may still stand at an edge: leave room for it.
QRect usable(const QScreen* s) {
    if (!s) return QRect(0, 0, 1366, 768 - kTaskBar);
    QRect a = s->availableGeometry();
    if (a == s->geometry()) a.setBottom(a.bottom() - kTaskBar);
    return a;
}

class Keeper : public QObject {
public:
    explicit Keeper(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) place(w);
        }
        return false;
    }
    static void place(QWidget* w) {
        const QRect avail = usable(w->screen() ? w->screen() : QGuiApplication::primaryScreen());
        // The frame as the window manager draws it; before it is known, a title bar.
        const QRect frame = w->frameGeometry(), inner = w->geometry();
        QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                   frame.bottom() - inner.bottom());
        if (m.isNull()) m.setTop(kTitleBar);
        const QSize room(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
        const QSize size = w->size().boundedTo(room).expandedTo(w->minimumSize());
        if (size != w->size()) w->resize(size);
        const int fw = size.width() + m.left() + m.right(), fh = size.height() + m.top() + m.bottom();
        // Left to itself a window manager may put a window partly below the screen: a window
        // nobody placed opens in the middle of the screen.
        const bool known = frame != inner;
        const QPoint corner = known ? frame.topLeft() : inner.topLeft() - QPoint(m.left(), m.top());
        QPoint pos = w->testAttribute(Qt::WA_Moved)
                         ? corner
                         : QPoint(avail.left() + (avail.width() - fw) / 2, avail.top() + (avail.height() - fh) / 2);
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - fw)));
        pos.setY(std::clamp(pos.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - fh)));
        // Before the window manager has drawn a frame, a position is the window's own corner and
        // the title bar goes above it.
        if (!known) pos += QPoint(m.left(), m.top());
        if (pos != (known ? w->pos() : inner.topLeft()) || !w->testAttribute(Qt::WA_Moved)) w->move(pos);
    }
};
}  // namespace

QRect room(const QWidget* window) {
    const QScreen* s = window ? window->screen() : nullptr;
    QRect a = usable(s ? s : QGuiApplication::primaryScreen());
    a.setTop(a.top() + kTitleBar);
    return a;
}

void resize(QWidget* window, int width, int height) {
    const QRect r = room(window);
    window->resize(std::min(width, r.width()), std::min(height, r.height()));
}

void keepInside(QWidget* window) {
    if (window->property("windowFitKeeps").toBool()) return;
    window->setProperty("windowFitKeeps", true);
    window->installEventFilter(new Keeper(window));
}

void fit(QWidget* window, int width, int height) {
    resize(window, width, height);
    keepInside(window);
}

void showRestored(QWidget* window) {
    if (window->windowState() & Qt::WindowMinimized) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace WindowFit
