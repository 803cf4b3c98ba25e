/*
 * Shows short hints in a frameless window shaped like a speech balloon and takes them down again.
 * The base class builds a label and a single-shot timer; showing the window starts the timer, and
 * the timeout, Esc or, on TBalloon, a mouse press ends in close(). outline() is the one source of
 * the shape, used for painting and for the window mask, so the two agree. showBalloon() sets the
 * text first, then sizes, places and shows the shared balloon.
 */
#include "backoffice/core/balloon.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/core/windows.h"

namespace {
constexpr int kPointer = 12;   // height of the pointer
constexpr int kIndent = 15;    // pointer's distance from the left edge
constexpr int kRound = 20;     // corner ellipse
}  // namespace

TBalloonBase::TBalloonBase(bool pointerAtTop) : pointerAtTop_(pointerAtTop) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    Label1 = new QLabel(QStringLiteral("← 请点击这里选择一个客户。"), this);
    Label1->setWordWrap(true);
    auto* v = new QVBoxLayout(this);
    // The side with the pointer gets 12 + 6 = 18 pixels of margin and the opposite side 6, so the
    // text stays inside the body.
    v->setContentsMargins(10, pointerAtTop ? kPointer + 6 : 6, 10, pointerAtTop ? 6 : kPointer + 6);
    v->addWidget(Label1);
    resize(260, 60 + kPointer);
    Timer1 = new QTimer(this);
    Timer1->setInterval(6000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TBalloonBase::Timer1Timer);
}

void TBalloonBase::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A showing within the running six seconds keeps the timer that runs.
    if (!Timer1->isActive()) Timer1->start();
}

void TBalloonBase::Timer1Timer() {
    Timer1->stop();
    close();
}

QPainterPath TBalloonBase::outline() const {
    // The half pixels centre the 1-pixel pen on whole pixels. At 260 by 72 with the pointer on top
    // the body runs from y 12.5 to 71.5.
    const QRectF r(0.5, pointerAtTop_ ? kPointer + 0.5 : 0.5, width() - 1.0, height() - kPointer - 1.0);
    QPainterPath body;
    body.addRoundedRect(r, kRound / 2.0, kRound / 2.0);
    QPainterPath tip;
    if (pointerAtTop_) {
        // The tip starts 1 pixel inside the body, so united() merges both into one outline with no
        // line between them.
        tip.moveTo(kIndent, r.top() + 1);
        tip.lineTo(kIndent, 0.5);
        tip.lineTo(kIndent + kPointer, r.top() + 1);
    } else {
        tip.moveTo(kIndent, r.bottom() - 1);
        tip.lineTo(kIndent, height() - 0.5);
        tip.lineTo(kIndent + kPointer, r.bottom() - 1);
    }
    tip.closeSubpath();
    return body.united(tip);
}

void TBalloonBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(outline());
}

void TBalloonBase::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The mask does not follow the size by itself: without a new one a longer text would be cut to
    // the old shape.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void TBalloonBase::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) close();
    else QWidget::keyReleaseEvent(e);
}

TBalloon::TBalloon() : TBalloonBase(true) {}

void TBalloon::mousePressEvent(QMouseEvent* e) {
    QWidget::mousePressEvent(e);
    close();
}

void TBalloon::closeEvent(QCloseEvent* e) {
    Label1->setText(QStringLiteral("← "));
    QWidget::closeEvent(e);
}

TBalloonDown::TBalloonDown() : TBalloonBase(false) {}

TBalloon& Balloon() {
    static QPointer<TBalloon> w;
    return onceWindow(w);
}

TBalloonDown& BalloonDown() {
    static QPointer<TBalloonDown> w;
    return onceWindow(w);
}

TBalloon& showBalloon(const QWidget& caller, const QString& text, int dx, int dy) {
    TBalloon& b = Balloon();
    b.Label1->setText(text);
    b.adjustSize();
    b.move(caller.x() + dx, caller.y() + dy);
    b.show();
    return b;
}
