#pragma once
// Hint popups: a speech balloon with a line or two of text beside a control; it closes itself
// six seconds after it shows, on Esc, and (TBalloon) on a click.
#include <QWidget>

class QLabel;
class QTimer;
class QPainterPath;

class TBalloonBase : public QWidget {
    Q_OBJECT
public:
    explicit TBalloonBase(bool pointerAtTop);

    QLabel* Label1;
    QTimer* Timer1;
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    QPainterPath outline() const;
    bool pointerAtTop_;
};

// Pointer at the top left; a click closes it; each close leaves "← " for the next showing.
class TBalloon : public TBalloonBase {
    Q_OBJECT
public:
    TBalloon();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// Pointer at the bottom left.
class TBalloonDown : public TBalloonBase {
    Q_OBJECT
public:
    TBalloonDown();
};

TBalloon& Balloon();
TBalloonDown& BalloonDown();

// The hint on a grid's top-left corner, where the columns are hidden and shown.
inline const QString kGridColumnsHint = QStringLiteral("提示：点击这里可隐藏或显示其他列。\n这个功能在很多地方都会用到");
// Shows the balloon with `text` at the caller window's left and top plus the offsets; the caller
// closes it when the hint no longer applies.
TBalloon& showBalloon(const QWidget& caller, const QString& text, int dx, int dy);
