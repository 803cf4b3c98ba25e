#pragma once
// Windows on the smallest screen a shop's computer has, 1366x768: a window opens inside the
// screen and shows every button and label whole. Header only: only the window tests use it.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

#include "platform/ui/grid.h"

namespace ScreenFit {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
// What a window manager's title bar takes above a window.
constexpr int kTitleBar = 30;
// And a task bar.
constexpr int kTaskBar = 40;

inline bool onSmallScreen() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == QSize(kWidth, kHeight);
}

// Runs the current test again in a child process whose offscreen screen is 1366x768 (the
// offscreen platform's own screen is 800x600). False, with the child's output, when it fails.
inline bool runOnSmallScreen(QString* output) {
    if (qEnvironmentVariableIsSet("SCREENFIT_CHILD")) {
        *output = QStringLiteral("the offscreen platform did not take the screen size from its configuration file");
        return false;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) {
        *output = QStringLiteral("cannot write ") + config;
        return false;
    }
    // No frame of its own: the check allows for a window manager's title bar instead.
    f.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "shop", "x": 0, "y": 0, "width": %1, "height": %2,
                                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(kWidth)
                .arg(kHeight)
                .toUtf8());
    f.close();
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("SCREENFIT_CHILD"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(t->test_suite_name()), QString::fromUtf8(t->name()))});
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        *output = QStringLiteral("timed out\n") + QString::fromUtf8(p.readAll());
        return false;
    }
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           output->contains(QStringLiteral("[  PASSED  ] 1 test"));
}

namespace detail {
inline QString describe(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString name = w->objectName();
    return QStringLiteral("%1 \"%2\"%3").arg(QString::fromLatin1(w->metaObject()->className()), text.left(30),
                                               name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')'));
}

inline QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a box needs to show its text whole: a push or tool button its text (a style's wider
// default is not needed), any other widget its minimum size.
inline int textWidth(const QWidget* w) {
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        return b->fontMetrics().horizontalAdvance(text) + (b->icon().isNull() ? 0 : b->iconSize().width()) + 4;
    }
    return w->minimumSizeHint().width();
}

// Inside a scroll area a widget is reached by scrolling: only the area itself must show.
inline bool scrolled(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

inline void checkShown(QWidget* window, QStringList& out) {
    const QRect inside = window->rect();
    const auto check = [&](QWidget* w, bool needsWholeText) {
        if (!w->isVisible() || w->window() != window || scrolled(w, window)) return;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(r)) {
            out << QStringLiteral("%1 at %2 lies outside the window (%3)").arg(describe(w), rectText(r), rectText(inside));
            return;
        }
        if (w->visibleRegion() != QRegion(w->rect()))
            out << QStringLiteral("%1 at %2 is partly hidden").arg(describe(w), rectText(r));
        else if (needsWholeText && w->width() < textWidth(w))
            out << QStringLiteral("%1 is %2 wide, its text needs %3").arg(describe(w)).arg(w->width()).arg(textWidth(w));
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->height() < l->heightForWidth(l->width()))
            out << QStringLiteral("%1 is %2 high, its lines need %3").arg(describe(w)).arg(w->height()).arg(l->heightForWidth(l->width()));
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) check(b, true);
    // A grid with rows and spare width shows its columns' texts whole (up to a long text's share).
    for (DataGrid* g : window->findChildren<DataGrid*>()) {
        if (!g->isVisible() || g->rowCount() == 0 || g->autoFit()) continue;
        QTableView* view = g->view();
        QHeaderView* h = view->horizontalHeader();
        int used = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c)) used += h->sectionSize(c);
        const int spare = view->viewport()->width() - used;
        if (spare <= 0) continue;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            const int want = std::min(360, std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c), h->sectionSizeHint(c)));
            if (h->sectionSize(c) < want)
                out << QStringLiteral("grid %1 column \"%2\" is %3 wide, its texts need %4, with %5 spare")
                           .arg(g->objectName(), g->caption(c))
                           .arg(h->sectionSize(c))
                           .arg(want)
                           .arg(spare);
        }
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->pixmap().isNull()) check(l, !l->wordWrap());
}
}  // namespace detail

// What does not fit in a shown window: the window beyond the screen, a button or label outside
// the window or partly covered or clipped, a text wider than its box. Every page of every tab
// widget is looked at; the pages shown at the start are shown again.
inline QStringList problems(QWidget* window) {
    QStringList out;
    QCoreApplication::processEvents();
    const QScreen* screen = window->screen();
    // A window manager puts a title bar above a window that is not maximised, and a shop's screen
    // has a task bar at its foot; a maximised window takes the area the system gives it.
    const bool maximised = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
    if (!maximised) avail.setBottom(std::min(avail.bottom(), kHeight - 1 - kTaskBar));
    // Without a frame of its own the window is looked at with a title bar above it.
    QRect frame = window->frameGeometry();
    if (!maximised && frame == window->geometry()) frame.setTop(frame.top() - kTitleBar);
    if (!avail.contains(frame))
        out << QStringLiteral("window at %1 (with its title bar) is not inside the screen %2").arg(detail::rectText(frame), detail::rectText(avail));
    else if (!maximised && !window->testAttribute(Qt::WA_Moved))
        out << QStringLiteral("window opens where the window manager puts it, maybe partly below the screen");
    (void)window->grab();
    detail::checkShown(window, out);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int start = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == start || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            (void)window->grab();
            QStringList page;
            detail::checkShown(window, page);
            for (const QString& p : page)
                if (!out.contains(p)) out << QStringLiteral("[%1] ").arg(tabs->tabText(i)) + p;
        }
        tabs->setCurrentIndex(start);
    }
    out.removeDuplicates();
    return out;
}

}  // namespace ScreenFit
